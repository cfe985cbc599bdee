/*
 * Maps window pixels to a fixed logical screen, keeps the layers shown on it, and passes touches,
 * scripted clicks and time on to elements and transitions. One State object holds all shared data
 * and refers to elements and transitions weakly, so they are locked before use and may have gone.
 * frame() sets the order: window size first, because converting touches depends on it, then the
 * followed or new touch, then the transitions.
 */
#include "platform/ui/UiRoot.h"

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/input/Input.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiTransition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace engine {

namespace {

struct Layer {
    std::uint64_t id = 0;
    // A layer whose tree has gone stays in the list, and is skipped by the walk, until it is
    // removed by its id.
    std::weak_ptr<UiElement> root;
    int order = 0;
    std::string label;
};

struct State {
    glm::ivec2 window{540, 960};
    std::vector<Layer> layers;
    std::vector<std::weak_ptr<UiTransition>> playing;
    std::vector<std::weak_ptr<UiTransition>> advancing; // kept to spare an allocation per frame
    // Ids start at 1, which leaves 0 free for UiPanel to mean "no layer".
    std::uint64_t nextLayer = 1;
    // The largest value stands for "no frame yet", so the first call of frame() is not taken for a
    // repeat.
    std::uint64_t lastFrame = std::numeric_limits<std::uint64_t>::max();
    // The element that took the press; it gets the moves and the release even when the finger has
    // left it.
    std::weak_ptr<UiElement> captured;
    // Set by a press that misses the UI too, whereas touchTaken is set only when an element was
    // hit.
    bool touchDown = false;
    bool touchTaken = false;
    int finger = 0;
};

State& state()
{
    static State s;
    return s;
}

glm::vec2 toLocal(const UiElement& element, glm::vec2 ui)
{
    const glm::mat3 toRoot = element.localToRoot(true);
    // An element scaled to nothing has no usable inverse. The point (-1, -1) is returned instead,
    // which a slider, for one, clamps to its left end.
    if (std::abs(glm::determinant(toRoot)) < 1e-12f)
        return glm::vec2(-1.0f);
    const glm::vec3 local = glm::inverse(toRoot) * glm::vec3(ui, 1.0f);
    return {local.x, local.y};
}

} // namespace

void UiRoot::setWindowSize(int width, int height)
{
    // At least one pixel each way, since toUi divides by a scale worked out from this size.
    state().window = {std::max(1, width), std::max(1, height)};
}

glm::ivec2 UiRoot::windowSize()
{
    return state().window;
}

float UiRoot::scale()
{
    const glm::vec2 w(state().window);
    return Screen::pixelsPerReferenceUnit(w.x, w.y);
}

glm::vec2 UiRoot::offset()
{
    const glm::vec2 w(state().window);
    return (w - logicalSize() * scale()) * 0.5f;
}

glm::vec2 UiRoot::toUi(glm::vec2 windowFromBottomLeft)
{
    // Touches count y from the bottom, the UI from the top. In a window of 800 x 1280 the scale is
    // 1 and the offset (40, 0), so a touch at (40, 1280) becomes the UI point (0, 0).
    const glm::vec2 topLeft(windowFromBottomLeft.x, static_cast<float>(state().window.y) - windowFromBottomLeft.y);
    return (topLeft - offset()) / scale();
}

glm::vec2 UiRoot::toWindow(glm::vec2 ui)
{
    return offset() + ui * scale();
}

glm::mat3 UiRoot::uiToWindow()
{
    glm::mat3 m(1.0f);
    m[0][0] = m[1][1] = scale();
    // glm matrices are indexed by column, so m[2] is the translation; the result maps a point just
    // as toWindow does.
    m[2] = glm::vec3(offset(), 1.0f);
    return m;
}

std::uint64_t UiRoot::addLayer(std::shared_ptr<UiElement> root, int sortingOrder, std::string label)
{
    // Scripted clicks come here only when nobody above has claimed them: the
    // application's handler tries the view manager's top view first.
    if (!Input::clickHandler())
        installClickHandler();
    const std::uint64_t id = state().nextLayer++;
    state().layers.push_back(Layer{id, root, sortingOrder, std::move(label)});
    return id;
}

void UiRoot::removeLayer(std::uint64_t id)
{
    std::erase_if(state().layers, [id](const Layer& l) { return l.id == id; });
}

void UiRoot::setLayerOrder(std::uint64_t id, int sortingOrder)
{
    for (Layer& l : state().layers) {
        if (l.id == id)
            l.order = sortingOrder;
    }
}

std::size_t UiRoot::layerCount()
{
    return state().layers.size();
}

namespace {

// Calls f(root, layer) for the live layers, topmost first, until it returns true.
template <class F>
void eachLayerFromTop(F&& f)
{
    // Pointers into the layer vector are sorted, not copies of the layers, so f must not add or
    // remove layers. Up to 64 of them fit on the stack without an allocation.
    auto& layers = state().layers;
    const Layer* visited[64];
    std::size_t count = 0;
    std::vector<const Layer*> many;
    const Layer** list = visited;
    if (layers.size() > 64) {
        many.resize(layers.size());
        list = many.data();
    }
    for (const Layer& l : layers)
        list[count++] = &l;
    std::stable_sort(list, list + count, [](const Layer* a, const Layer* b) {
        // Ids rise with each layer added, so the larger id is the newer layer. Orders 0, 5, 5 with
        // ids 1, 2, 3 are visited as 3, 2, 1.
        return a->order != b->order ? a->order > b->order : a->id > b->id;
    });
    for (std::size_t i = 0; i < count; ++i) {
        if (auto root = list[i]->root.lock()) {
            if (f(*root, *list[i]))
                return;
        }
    }
}

} // namespace

// The pointer does not keep the root alive; its owner must.
UiElement* UiRoot::topLayer()
{
    UiElement* top = nullptr;
    eachLayerFromTop([&](UiElement& root, const Layer&) {
        top = &root;
        return true;
    });
    return top;
}

UiElement* UiRoot::elementAt(glm::vec2 ui)
{
    UiElement* hit = nullptr;
    eachLayerFromTop([&](UiElement& root, const Layer&) {
        // A layer without a hit lets the point fall through to the next one below.
        hit = root.hitTest(ui);
        return hit != nullptr;
    });
    return hit;
}

bool UiRoot::isOnUi(glm::vec2 windowFromBottomLeft)
{
    return elementAt(toUi(windowFromBottomLeft)) != nullptr;
}

void UiRoot::handleTouch(TouchPhase phase, glm::vec2 ui)
{
    State& s = state();
    switch (phase) {
    case TouchPhase::Began: {
        // A press that arrives while an element is still held cancels that element first, so it is
        // not left pressed.
        if (auto old = s.captured.lock())
            old->pointerCancel();
        s.captured.reset();
        s.touchDown = true;
        UiElement* hit = elementAt(ui);
        s.touchTaken = hit != nullptr;
        if (hit) {
            s.captured = hit->weak_from_this();
            hit->pointerDown(toLocal(*hit, ui));
        }
        break;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        // The flag tells the element whether the finger is still over it and it is still visible;
        // the move is sent either way.
        if (auto element = s.captured.lock())
            element->pointerMove(toLocal(*element, ui), element->visibleInTree() && element->containsRootPoint(ui));
        break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
        // The touch state is cleared before the element is told, so code run by its release
        // already sees the touch as over. The local pointer keeps the element alive through the
        // call.
        auto element = s.captured.lock();
        s.captured.reset();
        s.touchDown = false;
        s.touchTaken = false;
        if (!element)
            break;
        if (phase == TouchPhase::Cancelled)
            element->pointerCancel();
        else
            element->pointerUp(toLocal(*element, ui), element->visibleInTree() && element->containsRootPoint(ui));
        break;
    }
    }
}

bool UiRoot::touchTaken()
{
    return state().touchTaken;
}

void UiRoot::advance(float deltaTime, float unscaledDeltaTime)
{
    State& s = state();
    std::erase_if(s.playing, [](const auto& weak) {
        auto t = weak.lock();
        return !t || !t->playing();
    });
    // The loop runs over a copy, because a transition started during it makes notePlaying append
    // to s.playing, which could invalidate the iteration. Such a transition first advances on the
    // next call.
    s.advancing.assign(s.playing.begin(), s.playing.end());
    for (const auto& weak : s.advancing) {
        if (auto t = weak.lock())
            t->advance(t->unscaled() ? unscaledDeltaTime : deltaTime);
    }
    s.advancing.clear();
}

void UiRoot::frame()
{
    State& s = state();
    if (s.lastFrame == Time::frameCount())
        return;
    // Noted before any routing, so a call of frame() from within an event handler returns at once.
    s.lastFrame = Time::frameCount();
    setWindowSize(Screen::width(), Screen::height());
    // The finger followed since its press, wherever it is in the list now.
    const Touch* followed = nullptr;
    if (s.touchDown) {
        for (const Touch& touch : Input::touches()) {
            if (touch.fingerId == s.finger)
                followed = &touch;
        }
        // A finger that has vanished from the list without an end counts as cancelled; the
        // position is not used then.
        if (followed)
            handleTouch(followed->phase, toUi(followed->position));
        else
            handleTouch(TouchPhase::Cancelled, glm::vec2(0.0f));
    }
    // A new first touch; one that began before any layer was shown is the game's.
    if (!s.touchDown && Input::touchCount() > 0 && Input::getTouch(0).phase == TouchPhase::Began &&
        (!followed || followed->fingerId != Input::getTouch(0).fingerId)) {
        const Touch touch = Input::getTouch(0);
        // The finger is followed to its end even if it missed the UI, so sliding onto an element
        // later does not press it.
        s.finger = touch.fingerId;
        handleTouch(TouchPhase::Began, toUi(touch.position));
    }
    // Runs after the touches, so a transition started by a press already advances in this frame.
    advance(Time::deltaTime(), Time::unscaledDeltaTime());
}

void UiRoot::notePlaying(const std::shared_ptr<UiTransition>& transition)
{
    auto& playing = state().playing;
    // A transition listed twice would advance twice per frame.
    for (const auto& weak : playing) {
        if (weak.lock() == transition)
            return;
    }
    playing.push_back(transition);
}

std::size_t UiRoot::playingCount()
{
    std::size_t count = 0;
    for (const auto& weak : state().playing) {
        auto t = weak.lock();
        // Stopped transitions stay listed until the next advance(), so each is asked again here.
        if (t && t->playing())
            ++count;
    }
    return count;
}

bool UiRoot::clickNamed(const std::string& name)
{
    UiElement* target = nullptr;
    std::string layerLabel;
    eachLayerFromTop([&](UiElement& root, const Layer& layer) {
        target = root.name() == name ? &root : root.findDescendant(name);
        layerLabel = layer.label;
        return true; // only the topmost layer counts
    });
    if (!target)
        return false;
    const std::string refusal = target->clickRefusal();
    // Recorded before the click runs, so this entry precedes whatever the click itself records.
    Trace::record("ui_click")
        .field("name", name)
        .field("layer", layerLabel)
        .field("result", refusal.empty() ? std::string("pressed") : "refused: " + refusal)
        .write();
    if (!refusal.empty()) {
        Log::warning("click: '" + name + "' on " + layerLabel + " is refused, " + refusal +
                     "; a player could not press it");
        return true;
    }
    target->click();
    return true;
}

void UiRoot::installClickHandler()
{
    Input::setClickHandler([](const std::string& name) { return UiRoot::clickNamed(name); });
}

void UiRoot::reset()
{
    State& s = state();
    s.layers.clear();
    s.playing.clear();
    s.captured.reset();
    s.touchDown = false;
    s.touchTaken = false;
    // Lets frame() run again even within the same frame number. nextLayer is left alone, so an id
    // kept from before the reset cannot match a newer layer.
    s.lastFrame = std::numeric_limits<std::uint64_t>::max();
}

} // namespace engine
