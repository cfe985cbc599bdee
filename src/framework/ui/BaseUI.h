#pragma once
#include "framework/Delegate.h"
#include "framework/ui/Toast.h"
#include "framework/ui/ViewTweenType.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Canvas;
class RectLayout;
class Routine;
} // namespace engine

namespace qvo::UI {

class UIManager;
class uiParam;

// The base of every view: a component on the root object of a view
// template, loaded, stacked and closed by UIManager.
//
// Order of calls: the template is instantiated (creation hooks); the manager
// sets ParamSession, setManager, IsFocusView = true and m_uiType, and pushes
// the view; the start hook runs the start sequence (canvas, sorting order,
// initView, entry offset); one frame later the enter tween starts. To close a
// view the manager clears its focus and calls showExitAnimation with a
// completion that destroys the view's object; the destruction hook tells the
// exit listeners.
class BaseUI : public engine::Component {
public:
    using ExitTweenCallback = std::function<void()>;
    // Listeners told when a view is destroyed, with that view.
    using UIExitEvent = qvo::Delegate<BaseUI&>;

    BaseUI();
    ~BaseUI() override;

    // The view id under which the manager loaded the view; never changed
    // after the push.
    int m_uiType = 0;

    // Template fields. The element the enter and exit tweens move or scale;
    // absent: no tween and no backdrop handling.
    engine::Ref<engine::RectLayout> m_tweenTransform;
    ViewTweenType m_tweenType = ViewTweenType_upTodown;
    // Play the exit tween before the view is destroyed.
    bool m_exitWithTweener = false;
    // Render mode given to the view's canvas at start: 0 screen overlay,
    // 1 screen with camera (the main camera), 2 world.
    int canvasRenderMode = 0;

    // The sorting order of the view's canvas. Without a canvas, setSortOrder
    // does nothing and getSortOrder is 0: package views without a canvas
    // take their order from their UI panel.
    void setSortOrder(int orderId);
    int getSortOrder() const;

    void setManager(UIManager* manager);
    UIManager* manager() const;

    bool IsFocusView() const { return m_hasFocus; }
    // true: requestFocus(); false: clears the flag and calls onDisAppear(),
    // also when the flag was already clear.
    void setIsFocusView(bool focus);
    // Raises this view to the top of its manager's stack (the old top loses
    // focus), takes the focus and calls onReAppear(). Nothing when focused.
    void requestFocus();

    // Absent (nullptr) unless the manager handed a bag.
    const std::shared_ptr<uiParam>& ParamSession() const { return m_paramSession; }
    void setParamSession(std::shared_ptr<uiParam> param) { m_paramSession = std::move(param); }

    // Token for UIExitEvent::remove.
    UIExitEvent::Token addExitListener(std::function<void(BaseUI&)> ua);

    // Fades the images and text labels of `trs` and its descendants to alpha
    // 0 over `t` seconds; an object inactive by its own flag is skipped with
    // its subtree. Nothing is deactivated or destroyed.
    void fadeOut(float t, engine::SceneObject& trs);

    // isConChild false: `name` is a "a/b" path from `parent`. true: the first
    // descendant of that name, depth-first pre-order. nullptr for none.
    static engine::SceneObject* Find(engine::SceneObject& parent, std::string_view name, bool isConChild = false);
    // The first component T on an object of that name below `parent` (with
    // isConChild false, a path is tried first at each level); nullptr for none.
    template <class T>
    static T* FindCompontent(engine::SceneObject& parent, std::string_view name, bool isConChild = false)
    {
        return FindT<T>(parent, name, isConChild);
    }

    // Plays the exit animation and calls `exitTweenCallback` (may be empty)
    // when it is over, or at once when there is none.
    virtual void showExitAnimation(ExitTweenCallback exitTweenCallback);

    // The back key (Esc) was pressed while this view is the top view; the
    // view manager calls it. A screen overrides it to close itself as its own
    // close or continue button would. Nothing here.
    virtual void onBackKey() {}

    // The canvas found by the start sequence or a later requestFocus; absent
    // for a view without one.
    engine::Canvas* canvas() const;

    // Every view can put a toast over an area of its canvas UI; see Toast for
    // the forms, their sizes and their times.
    void ShowToast(engine::RectLayout* mCanvas, const std::string& str, const glm::vec4& c, int fontsize = 20)
    {
        Toast::ShowToast(mCanvas, str, c, fontsize);
    }
    void ShowToast(engine::RectLayout* mCanvas, const std::string& str, const glm::vec4& c, const std::string& bgPath,
                   int fontsize = 20, bool heightWithText = false, bool showInTop = false)
    {
        Toast::ShowToast(mCanvas, str, c, bgPath, fontsize, heightWithText, showInTop);
    }
    void ShowToast(engine::RectLayout* mCanvas, const std::string& str, const glm::vec4& c, const std::string& bgPath,
                   std::shared_ptr<engine::Font> font, int fontsize = 24, bool heightWithText = false,
                   bool showInTop = false)
    {
        Toast::ShowToast(mCanvas, str, c, bgPath, std::move(font), fontsize, heightWithText, showInTop);
    }
    void ShowTopMsg(engine::RectLayout* mCanvas, const std::string& str, const glm::vec4& c, const std::string& bgPath,
                    int fontsize = 20)
    {
        Toast::ShowTopMsg(mCanvas, str, c, bgPath, fontsize);
    }

protected:
    void onStart() override;
    void onDestroy() override;

    // Reads the parameter bag; empty here.
    virtual void initView(std::shared_ptr<uiParam> param) {}
    // Deferred: one frame after the start sequence, plays the enter tween.
    virtual engine::Routine initViewFinish();
    // Focus lost / gained; empty here.
    virtual void onDisAppear() {}
    virtual void onReAppear() {}

    // The start sequence of a view; the start hook runs it.
    void runStartSequence();

    // Finds a canvas button below `widgetRoot` by name (registButtonEvent,
    // any depth) or by path first (registButtonEventByPath) and adds `ua` to
    // its clicks. Wires nothing, with a warning, when there is none.
    void registButtonEvent(engine::SceneObject& widgetRoot, std::string_view widgetName, std::function<void()> ua);
    void registButtonEventByPath(engine::SceneObject& widgetRoot, std::string_view widgetPath,
                                 std::function<void()> ua);

    engine::Ref<engine::Canvas> m_Canvas;
    engine::Ref<UIManager> m_manager;
    // Called when the enter tween completes; a subclass may set it.
    std::function<void()> m_initTweenerCallback;

private:
    template <class T>
    static T* FindT(engine::SceneObject& parent, std::string_view name, bool isConChild);
    // The "Panel" child of the canvas's object with an image, or nullptr.
    engine::Component* backdrop() const;

    std::shared_ptr<uiParam> m_paramSession;
    bool m_hasFocus = false;
    UIExitEvent m_exitListener;
    // The entry offset and the enter routine are applied once, however often
    // the start sequence runs.
    bool m_enterPrepared = false;
};

template <class T>
T* BaseUI::FindT(engine::SceneObject& parent, std::string_view name, bool isConChild)
{
    if (!isConChild) {
        if (engine::SceneObject* byPath = parent.find(name); byPath && byPath != &parent) {
            if (T* found = byPath->getComponent<T>())
                return found;
        }
    }
    for (const auto& child : parent.children()) {
        if (child->name() == name) {
            if (T* found = child->getComponent<T>())
                return found;
        }
        if (T* found = FindT<T>(*child, name, isConChild))
            return found;
    }
    return nullptr;
}

} // namespace qvo::UI
