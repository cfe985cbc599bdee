/*
 * Adapts the view life cycle to content made of UI package elements, whose "open" and "close"
 * transitions take the place of the canvas tweens. The main view is held weakly, so each step
 * looks it up again and does nothing to it once it is gone. Touches are switched off while a
 * dialog opens and from the moment a view starts to close.
 */
#include "framework/ui/PackageBaseUI.h"

#include "framework/ui/UIManager.h"

#include "platform/ui/UiElement.h"
#include "platform/ui/UiRoot.h"
#include "platform/ui/UiTransition.h"

namespace qvo::UI {

engine::UiElement* PackageBaseUI::MainView() const
{
    // The temporary owner ends with this statement, so the pointer keeps nothing alive: use it at
    // once and do not store it.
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
        if (engine::UiTransition* open = view->transition("open")) {
            if (isOverAnotherView()) {
                // A card takes presses once it stands still: a touch that
                // lands while it moves in (a steering thumb) presses nothing.
                view->setChildrenTakeTouches(false);
                // A weak reference lets the tree be destroyed during the transition; the
                // completion then finds nothing and does nothing.
                std::weak_ptr<engine::UiElement> settled = view->weak_from_this();
                open->play([settled] {
                    if (auto v = settled.lock())
                        v->setChildrenTakeTouches(true);
                });
            } else {
                open->play();
            }
        }
    }
    setFullScreen();
}

bool PackageBaseUI::isOverAnotherView() const
{
    const UIManager* m = manager();
    if (!m)
        return false;
    const std::vector<BaseUI*> open = m->views();
    // The front of the list is the bottom of the stack. With a main screen and a card open, the
    // card gives true and the main screen false; a view alone on the stack gives false.
    return open.size() > 1 && open.front() != this;
}

void PackageBaseUI::showExitAnimation(ExitTweenCallback exitTweenCallback)
{
    engine::UiElement* view = MainView();
    // A view that has left the stack takes no presses while it goes.
    if (view)
        view->setChildrenTakeTouches(false);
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
    // The size is taken once, when this runs, and does not follow later changes of the root's
    // size.
    if (engine::UiElement* bg = view->child("full_bg"))
        bg->setSize(engine::UiRoot::logicalSize());
}

} // namespace qvo::UI
