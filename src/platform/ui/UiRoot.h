#pragma once
#include "platform/core/Screen.h"
#include "platform/input/Touch.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class UiElement;
class UiTransition;

// The UI root: the logical screen of 720 x 1280 units that package UI is
// laid out on, fitted into the window (scaled to fit, centred), the stack
// of shown layers (one per UI panel, by sorting order) and the routing of
// touches and scripted clicks to them.
//
// A wider window than 9:16 shows the logical screen at full height with
// bands left and right; a taller one shows it at full width with bands above
// and below. The bands show what lies behind the UI (the 3D scene).
//
// Touches: the first touch that begins on a touchable element of a layer
// (topmost layer first) belongs to the UI until it ends; the element gets
// its pointer events (a button press, a slider drag). Every other touch is
// left to the game; touchTaken() tells the game which case it is.
class UiRoot {
public:
    static constexpr float logicalWidth = Screen::referenceWidth;
    static constexpr float logicalHeight = Screen::referenceHeight;
    static glm::vec2 logicalSize() { return {logicalWidth, logicalHeight}; }

    // The window in pixels; Input's screen size is taken at every frame().
    static void setWindowSize(int width, int height);
    static glm::ivec2 windowSize();
    // Window pixels per UI unit, and where the UI's top-left lies in the window.
    static float scale();
    static glm::vec2 offset();
    // A window pixel from the bottom-left (as touches come) to UI units.
    static glm::vec2 toUi(glm::vec2 windowFromBottomLeft);
    // A UI point to window pixels from the top-left (as the 2D layer draws).
    static glm::vec2 toWindow(glm::vec2 ui);
    // The UI-to-window mapping as a 2D affine matrix.
    static glm::mat3 uiToWindow();

    // Shown layers. A layer with a higher sorting order lies above; of
    // equal orders the one added later. The root element is held weakly.
    static std::uint64_t addLayer(std::shared_ptr<UiElement> root, int sortingOrder, std::string label);
    static void removeLayer(std::uint64_t id);
    static void setLayerOrder(std::uint64_t id, int sortingOrder);
    static std::size_t layerCount();
    // The root of the topmost live layer, or nullptr.
    static UiElement* topLayer();
    // The deepest visible touchable element under a UI point, on the topmost
    // layer that has one; nullptr when the point is the game's.
    static UiElement* elementAt(glm::vec2 ui);
    // Whether a touch at that window pixel (from the bottom-left, as Input
    // reports) lands on the UI. Stateless, so game code may ask it anywhere,
    // also in a physics step that runs before the panels' frame hooks.
    static bool isOnUi(glm::vec2 windowFromBottomLeft);

    // Once per frame (the first UI panel to run calls it; later calls in the
    // same frame do nothing): takes the window size, routes the first touch
    // and advances the playing transitions.
    static void frame();
    // The parts of frame(), for callers that drive the UI themselves.
    static void handleTouch(TouchPhase phase, glm::vec2 ui);
    static void advance(float deltaTime, float unscaledDeltaTime);
    // The first touch began on the UI and has not ended yet.
    static bool touchTaken();

    // Presses the element of that name on the topmost layer as a person
    // would: it must be visible, touchable and (a button) enabled. A refused
    // click logs a warning saying why and returns true (the name was found);
    // false when the topmost layer has no such element. Traced as "ui_click".
    static bool clickNamed(const std::string& name);
    // Makes Input's scripted clicks come here, replacing any handler. A
    // layer added while Input has no handler installs this one; one that a
    // program installed (which may call clickNamed itself) is kept.
    static void installClickHandler();

    // A transition started playing; the root advances it until it stops.
    static void notePlaying(const std::shared_ptr<UiTransition>& transition);
    static std::size_t playingCount();

    // Forgets layers, touches and transitions (tests, shutdown).
    static void reset();
};

} // namespace engine
