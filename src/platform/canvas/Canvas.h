#pragma once
#include "platform/canvas/CanvasLayout.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

class Camera;

// The root of a tree of canvas elements, drawn on the engine's 2D layer
// above the 3D scene at its sorting order (higher orders over lower ones).
//
// - Screen overlay (0): the canvas is the whole window; with a CanvasScaling
//   on the same object its units are logical, otherwise pixels.
// - Screen with camera (1): laid out and drawn as the overlay; `worldCamera`
//   is kept for code that converts between the canvas and the scene.
// - World (2): the canvas's own RectLayout gives its size; its object's
//   Transform places it in the scene (one canvas unit is one unit of that
//   object), and each element is drawn over the screen rectangle that its
//   corners project to through `worldCamera` (or the main camera). Not drawn
//   without a camera.
//
// A canvas below another one draws as part of it, unless it has
// `overrideSorting`: then its subtree draws at its own sorting order. A
// disabled canvas hides its subtree. A root canvas lays out and draws in its
// after-frame hook, at the screen size Input reports, while the 2D layer is
// collected (Canvas2D::isCollected; not headless).
class Canvas : public Component {
public:
    enum class RenderMode { ScreenOverlay = 0, ScreenCamera = 1, World = 2 };

    RenderMode renderMode = RenderMode::ScreenOverlay;
    bool overrideSorting = false;
    Ref<Camera> worldCamera;

    // The order given, for a root canvas or one with override sorting;
    // otherwise that of the canvas it draws in.
    int sortingOrder() const;
    void setSortingOrder(int order) { sortingOrder_ = order; }
    // The order as set on this canvas, whatever draws it.
    int ownSortingOrder() const { return sortingOrder_; }

    // No enabled canvas above it.
    bool isRootCanvas() const;
    // The canvas it draws in: itself for a root; nullptr when destroyed.
    const Canvas* rootCanvas() const;
    Canvas* rootCanvas() { return const_cast<Canvas*>(static_cast<const Canvas*>(this)->rootCanvas()); }

    // Screen pixels per canvas unit for a window of `screen` pixels.
    float scaleFactor(glm::vec2 screen) const;
    // The canvas's size in its units: the window divided by the scale for the
    // screen modes, its RectLayout's size for world mode.
    glm::vec2 size(glm::vec2 screen) const;
    // At the screen size Input reports.
    glm::vec2 size() const;

    // Lays out this root canvas's tree for a window of `screen` pixels;
    // nothing for a canvas that is not a root (its elements are in the
    // root's layout).
    const CanvasLayout& layout(glm::vec2 screen);
    // The result of the last layout().
    const CanvasLayout& lastLayout() const { return layout_; }

    // Every canvas of `world` whose object has been active, in creation order.
    static std::vector<Canvas*> canvasesOf(const World& world);

    Canvas();
    ~Canvas() override;

    void onCreate() override;
    void onAfterFrame() override;

private:
    int sortingOrder_ = 0;
    CanvasLayout layout_;
};

} // namespace engine
