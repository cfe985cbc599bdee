#pragma once
#include "framework/ui/BaseUI.h"

#include <memory>

namespace engine {
class UiElement;
}

namespace qvo::UI {

// A view whose content is a UI package shown by a UiPanel on its root. The
// base start sequence runs at creation (before the manager has handed the
// bag, so that initView gets none) and again at start; a canvas below such a
// view therefore takes two sorting orders. Opened as a dialog, the view takes
// presses only once its "open" transition has finished.
class PackageBaseUI : public BaseUI {
public:
    // The root UI component of the view's package; absent until a screen
    // sets it in its start hook, and absent again once the panel that holds
    // the tree is gone.
    engine::UiElement* MainView() const;
    void setMainView(const std::shared_ptr<engine::UiElement>& view);

    // Plays the main view's "close" transition and calls back at its end;
    // at once without a main view or without that transition. From then on
    // the view takes no presses.
    void showExitAnimation(ExitTweenCallback exitTweenCallback) override;

protected:
    // Screens extend these and call them first.
    void onCreate() override;
    void onStart() override;
    // Stretches the main view's child "full_bg" over the whole UI root;
    // nothing without it.
    virtual void setFullScreen();

private:
    // Opened as a dialog over another view (not the bottom of the stack).
    bool isOverAnotherView() const;

    std::weak_ptr<engine::UiElement> mMainView;
};

} // namespace qvo::UI
