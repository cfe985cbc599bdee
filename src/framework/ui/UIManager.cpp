/*
 * Runs the stack of open views, from a view id to a live object and back. A load stores the
 * pending id, asks the loader chain for an object, takes its BaseUI, hands over parameters,
 * manager and focus, and pushes it. Closing takes the view off m_views before its object is
 * destroyed, so callbacks see a stack without it. The static operations look up the live manager
 * and pass on to its members. The table, chain and sorting counter are static and outlast a
 * manager, while the stack and pending ids belong to one.
 */
#include "framework/ui/UIManager.h"

#include "framework/DataBundle.h"
#include "framework/common/DataError.h"
#include "framework/common/GameXmlLoader.h"
#include "framework/ui/BaseUI.h"
#include "framework/ui/uiParam.h"
#include "platform/canvas/CanvasButton.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/Routine.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiPanel.h"

#include <algorithm>

namespace qvo::UI {

std::vector<UIManager::ViewLoader> UIManager::m_onViewLoadDelegate;
int UIManager::next_TemplateView = -1;
int UIManager::m_maxCanvasSortLayer = 0;
UIManager::ViewWillLoad UIManager::m_viewWillLoadDelegate;
// Null until the first manager is created, which makes it the mark that the table is still unread
// and the built-in loader not yet in the chain.
std::unique_ptr<std::map<int, ViewData>> UIManager::m_viewDatas;
engine::Ref<UIManager> UIManager::instance;

namespace {

const char* const viewTable = "xmlData/view";

// An id without a table row is still traced, with an empty name.
void traceView(int id, std::string_view op)
{
    engine::Trace::record("view").field("id", id).field("name", UIManager::viewName(id)).field("op", op).write();
}

enum class Closing { AtFrameEnd, Immediately };

// Pops every view, top first, skipping views already gone, and destroys its
// object without exit animation. At the frame's end (clearAllViews) each
// view first loses the focus; immediately (the manager's destruction) the
// views are not told, and objects already on their way out are left to it.
void closeEvery(std::vector<engine::Ref<BaseUI>>& views, Closing how)
{
    // Each entry is popped before its view is touched, so the exit listener set in push no longer
    // finds it and the close is traced once. The list is the manager's own, so a view pushed
    // meanwhile is closed too.
    while (!views.empty()) {
        engine::Ref<BaseUI> ref = views.back();
        views.pop_back();
        BaseUI* v = ref.get();
        if (!v)
            continue;
        if (how == Closing::AtFrameEnd)
            v->setIsFocusView(false);
        traceView(v->m_uiType, "close");
        engine::SceneObject& object = v->sceneObject();
        if (how == Closing::AtFrameEnd)
            object.world().destroy(object);
        else if (!object.isDestroying())
            object.world().destroyImmediate(object);
    }
}

// The manager for an operation that needs one; logs when there is none.
UIManager* required(const char* operation)
{
    UIManager* m = UIManager::current();
    if (!m)
        engine::Log::error(std::string("UIManager.") + operation + ": no view manager in the scene");
    return m;
}

} // namespace

UIManager::UIManager() = default;
UIManager::~UIManager() = default;

void UIManager::setViewWillLoadDelegate(ViewWillLoad delegate)
{
    m_viewWillLoadDelegate = std::move(delegate);
}

// Duplicates are not filtered: a loader added twice is asked twice, and takes two removals to be
// gone.
void UIManager::addViewLoader(ViewLoader loader)
{
    m_onViewLoadDelegate.push_back(loader);
}

void UIManager::removeViewLoader(ViewLoader loader)
{
    auto it = std::find(m_onViewLoadDelegate.begin(), m_onViewLoadDelegate.end(), loader);
    if (it != m_onViewLoadDelegate.end())
        m_onViewLoadDelegate.erase(it);
}

UIManager* UIManager::current()
{
    return instance.get();
}

std::string UIManager::viewName(int viewId)
{
    if (!m_viewDatas)
        return {};
    auto it = m_viewDatas->find(viewId);
    return it == m_viewDatas->end() ? std::string() : it->second.m_name;
}

// Table and chain have to go together: with the table gone the next onCreate adds
// InternalViewLoader again, and a chain left as it was would then hold it twice. The manager
// object itself is not destroyed, only forgotten.
void UIManager::resetForTests()
{
    m_onViewLoadDelegate.clear();
    m_viewWillLoadDelegate.clear();
    m_viewDatas.reset();
    requiredViews().clear();
    next_TemplateView = -1;
    m_maxCanvasSortLayer = 0;
    instance.reset();
}

// --- Loaders ---------------------------------------------------------------

std::string UIManager::viewResource(int viewId, std::string& problem)
{
    if (!m_viewDatas || m_viewDatas->count(viewId) == 0) {
        problem = std::string(viewTable) + ": no row for view id " + std::to_string(viewId);
        return "";
    }
    const ViewData& row = m_viewDatas->at(viewId);
    const std::string& path = row.m_path;
    const std::string where = std::string(viewTable) + ": view " + std::to_string(viewId) + " ('" + row.m_name + "')";
    // The resource name is what lies between "Resources/" and the last dot. For
    // "Assets/Resources/ui/main.template", "Resources" is at 7 and the dot at 24, so 7 characters
    // from 17 are taken: "ui/main". The 10 is the folder name's nine letters and its separator. A
    // dot before that point is refused, as the unsigned length would wrap round.
    const std::size_t at = path.find("Resources");
    const std::size_t dot = path.rfind('.');
    if (at == std::string::npos || dot == std::string::npos || dot < at + 10) {
        problem = where + ": path '" + path + "' names no template under a Resources folder";
        return "";
    }
    const std::string resource = path.substr(at + 10, dot - (at + 10));
    if (!engine::Resources::isSafePath(resource)) {
        problem = where + ": template path '" + resource + "' leaves the resource folders";
        return "";
    }
    if (!engine::Resources::exists(resource, engine::Template::fileExtensions())) {
        problem = where + ": template '" + resource + ".template' does not exist";
        return "";
    }
    return resource;
}

// Replaces the whole list. It takes effect only if called before the first manager is created,
// since the list is checked once, when the table is read.
void UIManager::requireViews(std::vector<std::pair<int, std::string>> views)
{
    requiredViews() = std::move(views);
}

std::vector<std::pair<int, std::string>>& UIManager::requiredViews()
{
    // A local static is built on first use, so the list can be filled even from another file's
    // static initialisation.
    static std::vector<std::pair<int, std::string>> views;
    return views;
}

// The built-in loader: table row to template to instance. Failures in the row or the template are
// logged here, while an absent world gives nullptr without a message.
engine::SceneObject* UIManager::InternalViewLoader(int viewId)
{
    std::string problem;
    const std::string resource = viewResource(viewId, problem);
    if (resource.empty()) {
        engine::Log::error(problem);
        return nullptr;
    }
    // at() cannot throw here, because viewResource has just found the row.
    const std::string where =
        std::string(viewTable) + ": view " + std::to_string(viewId) + " ('" + m_viewDatas->at(viewId).m_name + "')";
    auto asset = engine::Resources::load<engine::Template>(resource);
    if (!asset) {
        engine::Log::error(where + ": template '" + resource + ".template' cannot be loaded");
        return nullptr;
    }
    engine::World* world = engine::World::current();
    return world ? asset->instantiate(*world) : nullptr;
}

engine::SceneObject* UIManager::loadViewFromViewLoader(int viewid)
{
    // A copy: a loader may change the chain.
    const std::vector<ViewLoader> chain = m_onViewLoadDelegate;
    // The first loader to return an object wins and the rest are not asked, so a loader earlier in
    // the list can take over an id from a later one.
    for (ViewLoader loader : chain) {
        if (!loader)
            continue;
        if (engine::SceneObject* object = loader(viewid))
            return object;
    }
    return nullptr;
}

BaseUI* UIManager::makeView(int viewId)
{
    // The delegate is told before the chain is copied, so loaders it adds or removes already count
    // for this load.
    if (m_viewWillLoadDelegate)
        m_viewWillLoadDelegate(viewId);
    engine::SceneObject* object = loadViewFromViewLoader(viewId);
    if (!object)
        return nullptr;
    auto* view = object->getComponent<BaseUI>();
    if (!view) {
        // Nobody would ever close it; it goes rather than stay on screen.
        engine::Log::error(std::string(viewTable) + ": view " + std::to_string(viewId) + " ('" + viewName(viewId) +
                           "'): template root '" + object->name() + "' has no view component");
        object->world().destroyImmediate(*object);
        return nullptr;
    }
    return view;
}

// --- Hooks -----------------------------------------------------------------

void UIManager::onCreate()
{
    // Set before anything else, because the loadView call at the end finds its manager through
    // current().
    instance = this;
    // The static request is used up by this manager, so the one for the next scene load does not
    // open the same view again.
    if (next_TemplateView != -1)
        mNextView = next_TemplateView;
    next_TemplateView = -1;
    if (!m_viewDatas) {
        m_viewDatas = std::make_unique<std::map<int, ViewData>>();
        if (!Common::GameXmlLoader::ParserViewData(*m_viewDatas))
            engine::Platform::quitWithStatus(Common::DataError::kExitStatus);
        // A screen the game cannot go without that would never appear
        // leaves a run that cannot end: refused now, with its row.
        for (const auto& [id, name] : requiredViews()) {
            std::string problem;
            if (viewResource(id, problem).empty()) {
                Common::DataError::report(std::string(viewTable) + ".xml", problem.substr(problem.find(": ") + 2) +
                                                                               "; the game cannot go without " + name);
                engine::Platform::quitWithStatus(Common::DataError::kExitStatus);
                break;
            }
        }
        // Added once per process, behind loaders registered earlier, which are therefore asked
        // first.
        addViewLoader(&UIManager::InternalViewLoader);
    }
    // nullptr converts to the parameter pointer, not to an id, so this loads the pending view, or
    // does nothing when mNextView is -1.
    loadView(nullptr);
}

void UIManager::onDestroy()
{
    closeEvery(m_views, Closing::Immediately);
    // If another manager has put itself in `instance` by now, it stays the current one.
    if (instance.get() == this || !instance)
        instance.reset();
    m_maxCanvasSortLayer = 0;
}

// --- Loading ---------------------------------------------------------------

void UIManager::setNextView(int view)
{
    if (UIManager* m = current())
        m->mNextView = view;
}

void UIManager::setNextDialg(int dialg)
{
    if (UIManager* m = required("setNextDialg"))
        m->mNextDialg = dialg;
}

BaseUI* UIManager::loadView(int vtype, std::shared_ptr<uiParam> param)
{
    setNextView(vtype);
    return loadView(std::move(param));
}

BaseUI* UIManager::loadView(std::shared_ptr<uiParam> param)
{
    UIManager* m = current();
    return m ? m->loadViewNow(std::move(param)) : nullptr;
}

BaseUI* UIManager::LoadDialg(int vtype, std::shared_ptr<uiParam> param)
{
    setNextDialg(vtype);
    return LoadDialg(std::move(param));
}

BaseUI* UIManager::LoadDialg(std::shared_ptr<uiParam> param)
{
    UIManager* m = required("LoadDialg");
    return m ? m->loadDialogNow(std::move(param)) : nullptr;
}

void UIManager::push(BaseUI& view)
{
    m_views.emplace_back(&view);
    traceView(view.m_uiType, "open");
    // A view whose object goes another way (the scene unloading before the
    // manager, a destroy from outside) leaves the stack, and is traced as
    // closed, as it goes. Views the manager closes are off the stack by then.
    engine::Ref<UIManager> self(this);
    // The listener holds a Ref, not `this`, since the view's object may outlive the manager.
    view.addExitListener([self](BaseUI& gone) {
        UIManager* m = self.get();
        if (!m)
            return;
        auto it = std::find_if(m->m_views.begin(), m->m_views.end(),
                               [&](const engine::Ref<BaseUI>& r) { return r.get() == &gone; });
        if (it == m->m_views.end())
            return;
        m->m_views.erase(it);
        traceView(gone.m_uiType, "close");
    });
}

BaseUI* UIManager::loadViewNow(std::shared_ptr<uiParam> param)
{
    // Checked before the stack is cleared, so a call with nothing pending leaves the open views
    // alone.
    if (mNextView == -1)
        return nullptr;
    clearAllViews();
    engine::Resources::unloadUnused();
    BaseUI* view = openView(mNextView, std::move(param));
    // The id is given up only on success. After a failure it stays pending, and a later loadView
    // without an id tries it again.
    if (view)
        mNextView = -1;
    return view;
}

// Unlike a full view, a dialog leaves the stack and the sorting counter as they are.
BaseUI* UIManager::loadDialogNow(std::shared_ptr<uiParam> param)
{
    BaseUI* view = openView(mNextDialg, std::move(param));
    if (view)
        mNextDialg = -1;
    return view;
}

BaseUI* UIManager::openView(int viewId, std::shared_ptr<uiParam> param)
{
    BaseUI* view = makeView(viewId);
    if (!view)
        return nullptr;
    view->setParamSession(std::move(param));
    view->setManager(this);
    view->setIsFocusView(true);
    // Has to be set before push, which traces the view by this id. The closing operations by type
    // compare it as well.
    view->m_uiType = viewId;
    push(*view);
    return view;
}

void UIManager::loadViewWithFade(int next_View, int back_View, BaseUI* bui, float time, std::shared_ptr<uiParam> param)
{
    UIManager* m = required("loadViewWithFade");
    if (!m)
        return;
    if (bui)
        bui->fadeOut(time, bui->sceneObject());
    // Stored now but loaded after the wait, so another setNextView during the fade replaces it.
    setNextView(next_View);
    m->startRoutine(m->FadeComplete(time, back_View, std::move(param)));
}

// The parameters are taken by value so that they live in the coroutine's own frame across the
// wait. With a null `bui` nothing fades, but the wait is the same.
engine::Routine UIManager::FadeComplete(float time, int backView, std::shared_ptr<uiParam> param)
{
    co_await engine::WaitSeconds{time};
    loadView(std::move(param));
    // Must follow the load, which sets the pending id to -1 on success. The back view is not
    // opened here; it waits for the next loadView without an id.
    setNextView(backView);
    co_await engine::NextFrame{};
}

void UIManager::BroadcaseListener(const std::string& broadcastName, const std::shared_ptr<DataBundle>& bundle)
{
    // Without a bundle this opens view id 0 with no parameters.
    const int type = bundle ? bundle->getValue<int>("type", 0) : 0;
    std::shared_ptr<uiParam> param = bundle ? bundle->getValue<std::shared_ptr<uiParam>>("param", nullptr) : nullptr;
    setNextDialg(type);
    LoadDialg(std::move(param));
}

// --- Queries ---------------------------------------------------------------

std::vector<BaseUI*> UIManager::views() const
{
    std::vector<BaseUI*> out;
    for (const auto& ref : m_views) {
        if (BaseUI* v = ref.get())
            out.push_back(v);
    }
    return out;
}

BaseUI* UIManager::topView() const
{
    for (auto it = m_views.rbegin(); it != m_views.rend(); ++it) {
        if (BaseUI* v = it->get())
            return v;
    }
    return nullptr;
}

engine::SceneObject* UIManager::GetCurrViewObj()
{
    UIManager* m = required("GetCurrViewObj");
    if (!m)
        return nullptr;
    BaseUI* top = m->topView();
    return top ? &top->sceneObject() : nullptr;
}

bool UIManager::isTopView(const BaseUI* view) const
{
    return view && topView() == view;
}

// --- Closing ---------------------------------------------------------------

void UIManager::DestoryCurActived()
{
    if (UIManager* m = required("DestoryCurActived"))
        m->destroyCurActived();
}

void UIManager::destroyCurActived()
{
    // A view destroyed behind the manager's back (its object went another
    // way) leaves a dead entry; those are dropped, never popped as views.
    std::erase_if(m_views, [](const engine::Ref<BaseUI>& r) { return !r; });
    if (m_views.empty())
        return;
    BaseUI* view = m_views.back().get();
    // Popped before the animation starts, so the view below is the top at once and a second call
    // closes that one, even while this one is still leaving.
    m_views.pop_back();
    view->setIsFocusView(false);
    // Gives back one sorting order, never going below 0: 3 becomes 2, and 0 stays 0.
    m_maxCanvasSortLayer = std::max(0, m_maxCanvasSortLayer - 1);
    traceView(view->m_uiType, "close");
    engine::Ref<engine::SceneObject> object(&view->sceneObject());
    engine::Ref<UIManager> self(this);
    // The completion may come frames later: the object, the manager or the
    // view below may be gone by then.
    view->showExitAnimation([object, self] {
        if (engine::SceneObject* o = object.get())
            o->world().destroy(*o);
        if (UIManager* m = self.get()) {
            // The top is looked up when the animation ends, so a dialog opened meanwhile gets the
            // request rather than the view that lay below.
            const std::vector<BaseUI*> open = m->views();
            if (!open.empty())
                open.back()->requestFocus();
        }
    });
}

void UIManager::DestoryView(BaseUI* view)
{
    if (UIManager* m = required("DestoryView"))
        m->destroyView(view);
}

void UIManager::destroyView(BaseUI* view)
{
    if (!view)
        return;
    // Both conditions are needed for the exit animation. A view on top without the focus, as
    // setToTop can leave it, takes the other path and goes without one.
    if (view->IsFocusView() && isTopView(view)) {
        destroyCurActived();
    } else {
        std::vector<engine::Ref<BaseUI>> kept;
        for (const auto& ref : m_views) {
            BaseUI* v = ref.get();
            if (!v)
                continue;
            if (v == view) {
                traceView(v->m_uiType, "close");
                v->world().destroy(v->sceneObject());
            } else {
                kept.push_back(ref);
            }
        }
        m_views = std::move(kept);
    }
    // The closed view is off the stack on either path, so it is not counted here even if its
    // animation still runs.
    cheackResetMaxSortLayer();
}

void UIManager::DestoryTopWithType(int type, bool loop)
{
    if (UIManager* m = required("DestoryTopWithType"))
        m->destroyTopWithType(type, loop);
}

void UIManager::destroyTopWithType(int type, bool loop)
{
    // Stops at the first top of another type. With types 1, 5, 5 from the bottom, type 5 and
    // `loop` set, both 5s are closed and 1 remains; without `loop` one 5 remains. Each pass pops a
    // view, so the loop ends.
    do {
        const std::vector<BaseUI*> open = views();
        if (open.empty() || open.back()->m_uiType != type)
            return;
        destroyCurActived();
    } while (loop);
}

void UIManager::DestoryAllByType(int type)
{
    if (UIManager* m = required("DestoryAllByType"))
        m->destroyAllByType(type);
}

void UIManager::destroyAllByType(int type)
{
    const std::vector<BaseUI*> open = views();
    if (open.empty()) {
        m_views.clear();
        m_maxCanvasSortLayer = 0;
        return;
    }
    // Remembered before closing, because the focus is handed on only if the old top itself goes.
    // With types 1, 5, 2, 5 and type 5, the stack becomes 1, 2 and the 2 gets the focus; with 5, 1
    // the top stays and is left alone.
    const int topType = open.back()->m_uiType;
    std::vector<engine::Ref<BaseUI>> kept;
    for (BaseUI* v : open) {
        if (v->m_uiType != type) {
            kept.emplace_back(v);
            continue;
        }
        if (v->IsFocusView())
            v->setIsFocusView(false);
        traceView(v->m_uiType, "close");
        v->world().destroy(v->sceneObject());
    }
    m_views = std::move(kept);
    if (topType == type && !m_views.empty())
        m_views.back()->setIsFocusView(true);
    cheackResetMaxSortLayer();
}

void UIManager::clearAllViews()
{
    m_maxCanvasSortLayer = 0;
    closeEvery(m_views, Closing::AtFrameEnd);
}

// The other views keep their order: A, B, C with A moved becomes B, C, A. Canvas sorting orders
// are not changed here.
void UIManager::setToTop(BaseUI* bui)
{
    const std::vector<BaseUI*> open = views();
    if (open.empty() || open.back() == bui)
        return;
    if (open.back()->IsFocusView())
        open.back()->setIsFocusView(false);
    if (std::find(open.begin(), open.end(), bui) == open.end())
        return;
    std::vector<engine::Ref<BaseUI>> rebuilt;
    for (BaseUI* v : open) {
        if (v != bui)
            rebuilt.emplace_back(v);
    }
    rebuilt.emplace_back(bui);
    m_views = std::move(rebuilt);
}

// A single view left goes back to order 0 and the next order handed out is 1, which keeps the
// numbers from creeping up. With two or more views the counter stays, since their orders are still
// in use.
void UIManager::cheackResetMaxSortLayer()
{
    const std::vector<BaseUI*> open = views();
    if (open.size() == 1) {
        open.front()->setSortOrder(0);
        m_maxCanvasSortLayer = 1;
    } else if (open.empty()) {
        m_maxCanvasSortLayer = 0;
    }
}

// --- Back key --------------------------------------------------------------

void UIManager::onFrame()
{
    // Once a press has started loading the scene, the back key acts no more.
    if (engine::Input::keyPressed("escape") && !engine::Engine::currentSceneLoadPending())
        BackKey();
}

// True means that the key was handed to a view, whatever the view made of it.
bool UIManager::BackKey()
{
    UIManager* m = current();
    if (!m)
        return false;
    const std::vector<BaseUI*> open = m->views();
    if (open.empty())
        return false;
    open.back()->onBackKey();
    return true;
}

// --- Scripted clicks -------------------------------------------------------

bool UIManager::clickOnTopView(const std::string& name)
{
    UIManager* m = current();
    if (!m)
        return false;
    const std::vector<BaseUI*> open = m->views();
    if (open.empty())
        return false;
    BaseUI* top = open.back();
    const std::string viewLabel = viewName(top->m_uiType).empty() ? top->sceneObject().name() : viewName(top->m_uiType);
    if (auto* panel = top->getComponent<engine::UiPanel>(); panel && panel->ui()) {
        engine::UiElement* root = panel->ui();
        engine::UiElement* target = root->name() == name ? root : root->findDescendant(name);
        if (target) {
            const std::string refusal = target->clickRefusal();
            // Written before the click, whose handler may close this very view.
            engine::Trace::record("ui_click")
                .field("name", name)
                .field("view", viewLabel)
                .field("id", top->m_uiType)
                .field("result", refusal.empty() ? std::string("pressed") : "refused: " + refusal)
                .write();
            if (!refusal.empty()) {
                engine::Log::warning("click: '" + name + "' on view " + viewLabel + " is refused, " + refusal +
                                     "; a player could not press it");
                return true;
            }
            target->click();
            return true;
        }
    }
    engine::SceneObject* hit = BaseUI::Find(top->sceneObject(), name, true);
    auto* button = hit ? hit->getComponent<engine::CanvasButton>() : nullptr;
    if (!button)
        return false;
    // Here the press comes before the trace, because its return value is the result to record.
    const bool pressed = button->press();
    engine::Trace::record("ui_click")
        .field("name", name)
        .field("view", viewLabel)
        .field("id", top->m_uiType)
        .field("result", pressed ? std::string("pressed") : std::string("refused: not interactable"))
        .write();
    if (!pressed)
        engine::Log::warning("click: '" + name + "' on view " + viewLabel + " is refused; a player could not press it");
    return true;
}

} // namespace qvo::UI
