#pragma once
#include "framework/Delegate.h"
#include "framework/common/ViewData.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Routine;
}

namespace qvo {
class DataBundle;
}

namespace qvo::UI {

class BaseUI;
class uiParam;

// The view manager: one per load of the game scene, on a scene object of its
// own. Turns a view id into a new view through the loader chain, keeps the
// open views on a stack whose top is the focus view, loads full views (which
// close every open view first) and dialogs (stacked on top), closes views
// through their exit animations and hands out canvas sorting orders.
//
// The static operations act on the live manager. Without one they log an
// error and do nothing (queries answer none); loadView and setNextView do
// nothing silently. The view table, the loader chain, the sorting counter and
// next_TemplateView live for the whole process.
//
// Every view opened or closed is traced as kind "view" with id, name (the
// table row's name) and op ("open", "close").
class UIManager : public engine::Component {
public:
    // Makes a new, instantiated scene object for a view id, or nullptr when
    // it cannot make that view. A plain function, so that a loader can be
    // removed again by its address.
    using ViewLoader = engine::SceneObject* (*)(int viewId);
    // Told before every load with the id about to be loaded.
    using ViewWillLoad = qvo::Delegate<int>;

    UIManager();
    ~UIManager() override;

    // The loader chain, asked in list order.
    static std::vector<ViewLoader> m_onViewLoadDelegate;
    // A view id that the next manager to be created loads at once; -1 none.
    static int next_TemplateView;
    // The next canvas sorting order to hand out; never below 0.
    static int m_maxCanvasSortLayer;

    // Replaces the will-load event.
    static void setViewWillLoadDelegate(ViewWillLoad delegate);
    static void addViewLoader(ViewLoader loader);
    // Removes the first occurrence.
    static void removeViewLoader(ViewLoader loader);

    // The live manager, or nullptr.
    static UIManager* current();

    static void setNextView(int view);
    static void setNextDialg(int dialg);
    // A full view: closes every open view without exit animation, resets the
    // sorting counter, loads the next view and pushes it with focus. nullptr
    // (with the open views already closed and the pending id kept) when the
    // view cannot be made; nullptr, touching nothing, with no pending id.
    static BaseUI* loadView(int vtype, std::shared_ptr<uiParam> param = nullptr);
    static BaseUI* loadView(std::shared_ptr<uiParam> param = nullptr);
    // A dialog over the open views, which stay open without focus.
    static BaseUI* LoadDialg(int vtype, std::shared_ptr<uiParam> param = nullptr);
    static BaseUI* LoadDialg(std::shared_ptr<uiParam> param = nullptr);
    // Fades `bui` out over `time`, then loads `next_View` as a full view and
    // leaves `back_View` as the next view.
    static void loadViewWithFade(int next_View, int back_View, BaseUI* bui, float time,
                                 std::shared_ptr<uiParam> param = nullptr);
    // The top view's object, or nullptr on an empty stack.
    static engine::SceneObject* GetCurrViewObj();
    // Pops the top view at once and destroys it after its exit animation;
    // the new top then gets the focus.
    static void DestoryCurActived();
    // Closes `view`: as DestoryCurActived when it has the focus, otherwise
    // removes it from the stack and destroys it at the end of the frame.
    static void DestoryView(BaseUI* view);
    static void DestoryTopWithType(int type, bool loop = false);
    static void DestoryAllByType(int type);

    // Presses the button of that name on the top view: an element of its UI
    // panel, or else a canvas button below it. False when there is no
    // manager, no view, or no such name on the top view.
    static bool clickOnTopView(const std::string& name);

    // Hands the back key to the top view (BaseUI::onBackKey); false with an
    // empty stack or no manager. The frame hook calls it when "escape" is
    // pressed.
    static bool BackKey();

    int NextView() const { return mNextView; }
    // Closes every view at once, without exit animations; counter to 0.
    void clearAllViews();
    bool isTopView(const BaseUI* view) const;
    // Moves `bui` to the top when it is on the stack; the old top loses the
    // focus in any case. Does not give `bui` the focus.
    void setToTop(BaseUI* bui);

    // The open views, bottom first (tests, the trace).
    std::vector<BaseUI*> views() const;
    // The top open view, or nullptr when none is open; copies nothing, so
    // a query every step costs no allocation.
    BaseUI* topView() const;

    // The view table's row name for an id, "" for none.
    static std::string viewName(int viewId);
    // The views (id, what it is) the game cannot go without: when the view
    // table is read, a missing row, or one naming no template that exists,
    // is refused with the row and the run ends with status 3.
    static void requireViews(std::vector<std::pair<int, std::string>> views);
    // Forgets the process-wide state: table, chain, counter, next view (tests).
    static void resetForTests();

protected:
    void onCreate() override;
    void onFrame() override;
    void onDestroy() override;

private:
    static engine::SceneObject* InternalViewLoader(int viewId);
    // The resource path of the view's template, or "" with the problem
    // ("xmlData/view: view 2 ('ui_settlement'): template ... does not exist").
    static std::string viewResource(int viewId, std::string& problem);
    static std::vector<std::pair<int, std::string>>& requiredViews();
    static engine::SceneObject* loadViewFromViewLoader(int viewid);
    void BroadcaseListener(const std::string& broadcastName, const std::shared_ptr<DataBundle>& bundle);
    void cheackResetMaxSortLayer();
    engine::Routine FadeComplete(float time, int backView, std::shared_ptr<uiParam> param);

    BaseUI* loadViewNow(std::shared_ptr<uiParam> param);
    BaseUI* loadDialogNow(std::shared_ptr<uiParam> param);
    BaseUI* makeView(int viewId);
    // Makes the view, hands it its parameters and focus, and stacks it; nullptr when it cannot be made.
    BaseUI* openView(int viewId, std::shared_ptr<uiParam> param);
    void destroyCurActived();
    void destroyView(BaseUI* view);
    void destroyTopWithType(int type, bool loop);
    void destroyAllByType(int type);
    void push(BaseUI& view);

    static ViewWillLoad m_viewWillLoadDelegate;
    static std::unique_ptr<std::map<int, ViewData>> m_viewDatas;
    static engine::Ref<UIManager> instance;

    int mNextView = -1;
    int mNextDialg = -1;
    std::vector<engine::Ref<BaseUI>> m_views;
};

} // namespace qvo::UI
