#include "framework/ui/PackageBaseUI.h"

#include "platform/ui/UiElement.h"
#include "platform/ui/UiRoot.h"
#include "platform/ui/UiTransition.h"

namespace qvo::UI {

engine::UiElement* PackageBaseUI::MainView() const
{
    return mMainView.lock().get();
}

void PackageBaseUI::setMainView(const std::shared_ptr<engine::UiElement>& view)
{
    mMainView = view;
}

void PackageBaseUI::onCreate()
{
    runStartSequence();
}

void PackageBaseUI::onStart()
{
    runStartSequence();
    if (engine::UiElement* view = MainView()) {
        if (engine::UiTransition* open = view->transition("open"))
            open->play();
    }
    setFullScreen();
}

void PackageBaseUI::showExitAnimation(ExitTweenCallback exitTweenCallback)
{
    engine::UiElement* view = MainView();
    engine::UiTransition* close = view ? view->transition("close") : nullptr;
    if (!close) {
        if (exitTweenCallback)
            exitTweenCallback();
        return;
    }
    close->play([cb = std::move(exitTweenCallback)] {
        if (cb)
            cb();
    });
}

void PackageBaseUI::setFullScreen()
{
    engine::UiElement* view = MainView();
    if (!view)
        return;
    if (engine::UiElement* bg = view->child("full_bg"))
        bg->setSize(engine::UiRoot::logicalSize());
}

} // namespace qvo::UI
