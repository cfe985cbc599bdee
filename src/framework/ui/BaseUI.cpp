/*
 * Runs the shared life of a canvas view: it gives the canvas a sorting order, hands the parameter
 * bag to the subclass, brings the content in, and later plays the opposite movement before the
 * caller's completion runs. The entry has two halves: the start sequence displaces the element at
 * once, and a routine one frame later tweens it back. Both halves and the exit must use the same
 * distances for each tween type, or the element comes to rest in the wrong place. The remaining
 * methods search the object tree below a view to wire buttons or fade graphics.
 */
#include "framework/ui/BaseUI.h"

#include "framework/ui/UIManager.h"
#include "framework/ui/uiParam.h"
#include "platform/anim/Tweens.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/CanvasButton.h"
#include "platform/canvas/CanvasImage.h"
#include "platform/canvas/CanvasText.h"
#include "platform/canvas/RectLayout.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"

namespace qvo::UI {
namespace {

// The movement and the backdrop's fade share this length, so they end together.
constexpr float tweenSeconds = 0.5f;
constexpr float veilAlpha = 0.8f;

float screenWidth()
{
    return static_cast<float>(engine::Screen::width());
}
float screenHeight()
{
    return static_cast<float>(engine::Screen::height());
}

} // namespace

BaseUI::BaseUI() = default;
BaseUI::~BaseUI() = default;

void BaseUI::setSortOrder(int orderId)
{
    if (engine::Canvas* c = m_Canvas.get())
        c->setSortingOrder(orderId);
}

int BaseUI::getSortOrder() const
{
    const engine::Canvas* c = m_Canvas.get();
    return c ? c->ownSortingOrder() : 0;
}

void BaseUI::setManager(UIManager* manager)
{
    m_manager = manager;
}

UIManager* BaseUI::manager() const
{
    return m_manager.get();
}

engine::Canvas* BaseUI::canvas() const
{
    return m_Canvas.get();
}

void BaseUI::setIsFocusView(bool focus)
{
    if (focus) {
        requestFocus();
        return;
    }
    m_hasFocus = false;
    onDisAppear();
}

void BaseUI::requestFocus()
{
    if (m_hasFocus)
        return;
    // A view without a manager still takes the focus; it just is not raised in a stack.
    if (UIManager* m = m_manager.get())
        m->setToTop(this);
    m_hasFocus = true;
    // The manager gives the focus before the start hook runs, so the canvas may not have been
    // looked up yet. The start sequence later replaces this result with its own.
    if (!m_Canvas)
        m_Canvas = sceneObject().getComponentInChildren<engine::Canvas>(false);
    onReAppear();
}

BaseUI::UIExitEvent::Token BaseUI::addExitListener(std::function<void(BaseUI&)> ua)
{
    return m_exitListener.add(std::move(ua));
}

void BaseUI::onStart()
{
    runStartSequence();
}

void BaseUI::runStartSequence()
{
    engine::Canvas* found = sceneObject().getComponentInChildren<engine::Canvas>(true);
    if (found) {
        found->renderMode = static_cast<engine::Canvas::RenderMode>(canvasRenderMode);
        if (found->renderMode == engine::Canvas::RenderMode::ScreenCamera)
            found->worldCamera = engine::Camera::main();
        // The counter is static and shared between views: with the counter at 7 this canvas gets 7
        // and the next one to start gets 8. A view without a canvas uses up no number.
        found->setSortingOrder(UIManager::m_maxCanvasSortLayer);
        ++UIManager::m_maxCanvasSortLayer;
    }
    // Stored before initView, so that an override can already use canvas() and setSortOrder(). It
    // is stored even when nothing was found, which clears an earlier result.
    m_Canvas = found;

    initView(m_paramSession);

    // A package view runs this twice; offsetting twice would leave the
    // element away from where the template placed it.
    if (m_enterPrepared)
        return;
    // Set before the routine starts, so a second run of this sequence repeats the canvas setup and
    // initView but neither the offset nor the enter tween.
    m_enterPrepared = true;
    startRoutine(initViewFinish());

    engine::RectLayout* element = m_tweenTransform.get();
    if (!element)
        return;
    engine::Transform& t = element->transform();
    glm::vec3 p = t.localPosition();
    // Moves the element away from its template position by the distance initViewFinish will take
    // back. On a screen 1080 high, an element at y = 0 is put at y = 720. A type without a case
    // leaves it in place.
    switch (m_tweenType) {
    case ViewTweenType_upTodown:
        p.y += 2.0f * screenHeight() / 3.0f;
        t.setLocalPosition(p);
        break;
    case ViewTweenType_sale: t.setLocalScale(glm::vec3(0.0f)); break;
    case ViewTweenType_lTor:
        p.x -= screenWidth() / 2.0f;
        t.setLocalPosition(p);
        break;
    case ViewTweenType_rTol:
        p.x += screenWidth() / 2.0f;
        t.setLocalPosition(p);
        break;
    default: break;
    }
    // Starts the veil fully transparent for the fade in initViewFinish. All four channels become
    // 0, so the image's own colour is replaced by black.
    if (auto* veil = dynamic_cast<engine::CanvasImage*>(backdrop()))
        veil->color = glm::vec4(0.0f);
}

engine::Routine BaseUI::initViewFinish()
{
    // The routine is started before the offset is applied. Waiting a frame means the position read
    // below already contains that offset, which the targets rely on.
    co_await engine::NextFrame{};
    engine::RectLayout* element = m_tweenTransform.get();
    if (!element)
        co_return;
    engine::Transform& t = element->transform();
    const glm::vec3 p = t.localPosition();
    engine::Tween tween;
    // Each target undoes the offset: from y = 720 on a screen 1080 high, the tween ends at 720 -
    // 720 = 0. The scale case ends at 1 whatever scale the template had.
    switch (m_tweenType) {
    case ViewTweenType_upTodown:
        tween = engine::Tweens::moveLocalAxisTo(t, 1, p.y - 2.0f * screenHeight() / 3.0f, tweenSeconds);
        break;
    case ViewTweenType_sale: tween = engine::Tweens::scaleTo(t, glm::vec3(1.0f), tweenSeconds); break;
    case ViewTweenType_lTor:
        tween = engine::Tweens::moveLocalAxisTo(t, 0, p.x + screenWidth() / 2.0f, tweenSeconds);
        break;
    case ViewTweenType_rTol:
        tween = engine::Tweens::moveLocalAxisTo(t, 0, p.x - screenWidth() / 2.0f, tweenSeconds);
        break;
    default: break;
    }
    // Id 0 means that no case above made a tween, so there is nothing to configure and
    // m_initTweenerCallback is not called. The completion uses this view, which is why the view is
    // made the tween's owner.
    if (tween.id() != 0) {
        tween.setEase(engine::Ease::OutBack).setOwner(*this).onComplete([this] {
            if (m_initTweenerCallback)
                m_initTweenerCallback();
        });
    }
    if (engine::Component* veil = backdrop())
        engine::Tweens::alphaTo(*veil, veilAlpha, tweenSeconds);
}

void BaseUI::showExitAnimation(ExitTweenCallback exitTweenCallback)
{
    engine::RectLayout* element = m_tweenTransform.get();
    if (m_exitWithTweener && element) {
        engine::Transform& t = element->transform();
        const glm::vec3 p = t.localPosition();
        engine::Tween tween;
        // Leaves toward the side the view came from: where the entry subtracted a distance, the
        // exit adds it, and the other way round. An element resting at y = 0 on a screen 1080 high
        // goes to y = 720.
        switch (m_tweenType) {
        case ViewTweenType_upTodown:
            tween = engine::Tweens::moveLocalAxisTo(t, 1, p.y + 2.0f * screenHeight() / 3.0f, tweenSeconds);
            break;
        case ViewTweenType_sale: tween = engine::Tweens::scaleTo(t, glm::vec3(0.0f), tweenSeconds); break;
        case ViewTweenType_lTor:
            tween = engine::Tweens::moveLocalAxisTo(t, 0, p.x - screenWidth() / 2.0f, tweenSeconds);
            break;
        case ViewTweenType_rTol:
            tween = engine::Tweens::moveLocalAxisTo(t, 0, p.x + screenWidth() / 2.0f, tweenSeconds);
            break;
        default: break;
        }
        if (tween.id() != 0) {
            // The callback is moved away only in this branch, so the branch without a tween still
            // holds it and can call it directly.
            tween.setEase(engine::Ease::InBack).onComplete([cb = std::move(exitTweenCallback)] {
                if (cb)
                    cb();
            });
        } else if (exitTweenCallback) {
            exitTweenCallback();
        }
        if (engine::Component* veil = backdrop())
            engine::Tweens::alphaTo(*veil, 0.0f, tweenSeconds);
        return;
    }
    if (exitTweenCallback)
        exitTweenCallback();
}

engine::Component* BaseUI::backdrop() const
{
    // The panel is looked up afresh on each call, so a canvas found or replaced later is taken
    // into account.
    const engine::Canvas* c = m_Canvas.get();
    if (!c)
        return nullptr;
    engine::SceneObject* panel = c->sceneObject().findChild("Panel");
    return panel ? panel->getComponent<engine::CanvasImage>() : nullptr;
}

void BaseUI::fadeOut(float t, engine::SceneObject& trs)
{
    if (!trs.activeSelf())
        return;
    // An object fades one graphic: its image if it has one, otherwise its text. The children are
    // visited either way, with the same duration, so the whole subtree fades at the same time.
    if (auto* image = trs.getComponent<engine::CanvasImage>())
        engine::Tweens::alphaTo(*image, 0.0f, t);
    else if (auto* text = trs.getComponent<engine::CanvasText>())
        engine::Tweens::alphaTo(*text, 0.0f, t);
    // A snapshot: a fade never changes the tree, but a caller's listener might.
    std::vector<engine::Ref<engine::SceneObject>> children;
    for (const auto& child : trs.children())
        children.emplace_back(child.get());
    // The references are checked again here because a child may be gone by the time its turn
    // comes.
    for (const auto& child : children) {
        if (engine::SceneObject* c = child.get())
            fadeOut(t, *c);
    }
}

engine::SceneObject* BaseUI::Find(engine::SceneObject& parent, std::string_view name, bool isConChild)
{
    if (!isConChild)
        return parent.find(name);
    // A child's whole subtree is searched before its next sibling. With children A and X, where A
    // also has a child X, the result is A's X.
    for (const auto& child : parent.children()) {
        if (child->name() == name)
            return child.get();
        if (engine::SceneObject* found = Find(*child, name, true))
            return found;
    }
    return nullptr;
}

void BaseUI::registButtonEvent(engine::SceneObject& widgetRoot, std::string_view widgetName, std::function<void()> ua)
{
    // The search does not stop at the first object of that name: one without a button is passed
    // over and the search goes on below and after it. This differs from Find, which returns the
    // first match by name.
    if (auto* button = FindT<engine::CanvasButton>(widgetRoot, widgetName, true))
        button->onClick.add(std::move(ua));
    else
        engine::Log::warning("view " + sceneObject().name() + ": no button '" + std::string(widgetName) + "' to wire");
}

void BaseUI::registButtonEventByPath(engine::SceneObject& widgetRoot, std::string_view widgetPath,
                                     std::function<void()> ua)
{
    if (auto* button = FindT<engine::CanvasButton>(widgetRoot, widgetPath, false))
        button->onClick.add(std::move(ua));
    else
        engine::Log::warning("view " + sceneObject().name() + ": no button '" + std::string(widgetPath) + "' to wire");
}

void BaseUI::onDestroy()
{
    // The listeners are told from this hook, so a subclass that overrides it must call it, or they
    // never hear of the destruction.
    m_exitListener(*this);
}

} // namespace qvo::UI
