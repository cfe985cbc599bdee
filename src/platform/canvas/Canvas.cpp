/*
 * Keeps a list of created canvases and works out the order, scale and size of each from its place
 * among its parents. Nested canvases take their scale from the root, and their order too unless
 * they override it. After each frame a root canvas builds its layout and draws it into the
 * Canvas2D layers, provided those are being collected.
 */
#include "platform/canvas/Canvas.h"

#include "platform/canvas/CanvasScaling.h"
#include "platform/canvas/RectLayout.h"
#include "platform/core/Screen.h"
#include "platform/render/Canvas2D.h"

#include <algorithm>

namespace engine {
namespace {

std::vector<Canvas*>& registry()
{
    static std::vector<Canvas*> canvases;
    return canvases;
}

glm::vec2 screenPixels()
{
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// The search starts at the parent, so a canvas on the object itself is not found.
const Canvas* canvasAbove(const SceneObject& object)
{
    for (const SceneObject* at = object.parent(); at; at = at->parent()) {
        if (const Canvas* c = at->getComponent<Canvas>())
            return c;
    }
    return nullptr;
}

} // namespace

Canvas::Canvas() = default;

void Canvas::onCreate()
{
    if (std::find(registry().begin(), registry().end(), this) == registry().end())
        registry().push_back(this);
}

Canvas::~Canvas()
{
    std::erase(registry(), this);
}

std::vector<Canvas*> Canvas::canvasesOf(const World& world)
{
    std::vector<Canvas*> out;
    for (Canvas* c : registry()) {
        // A removed canvas stays registered until its destructor runs, so it has to be filtered
        // out here.
        if (!c->isRemoved() && &c->world() == &world)
            out.push_back(c);
    }
    return out;
}

bool Canvas::isRootCanvas() const
{
    return canvasAbove(sceneObject()) == nullptr;
}

const Canvas* Canvas::rootCanvas() const
{
    const Canvas* root = this;
    while (const Canvas* up = canvasAbove(root->sceneObject()))
        root = up;
    return root;
}

int Canvas::sortingOrder() const
{
    const Canvas* at = this;
    // Climbs to the nearest canvas that overrides sorting, or to the root: under a root of order
    // 5, a nested canvas without override gets 5, whatever its own value.
    while (!at->overrideSorting) {
        const Canvas* up = canvasAbove(at->sceneObject());
        if (!up)
            break;
        at = up;
    }
    return at->sortingOrder_;
}

float Canvas::scaleFactor(glm::vec2 screen) const
{
    if (renderMode == RenderMode::World)
        return 1.0f;
    const Canvas* root = rootCanvas();
    const CanvasScaling* scaler = root->sceneObject().getComponent<CanvasScaling>();
    return scaler && scaler->enabled() ? scaler->scaleFor(screen) : 1.0f;
}

glm::vec2 Canvas::size(glm::vec2 screen) const
{
    if (renderMode == RenderMode::World || !isRootCanvas())
        return RectLayout::placeIn(sceneObject(), RectLayout::parentSizeOf(sceneObject())).size;
    // Screen pixels become canvas units: 1920 x 1080 at a factor of 1.5 is 1280 x 720.
    return screen / scaleFactor(screen);
}

glm::vec2 Canvas::size() const
{
    return size(screenPixels());
}

const CanvasLayout& Canvas::layout(glm::vec2 screen)
{
    // Clearing matters when a root has been moved under another canvas: its old layout must not
    // linger.
    if (isRootCanvas())
        layout_.build(*this, screen);
    else
        layout_.clear();
    return layout_;
}

void Canvas::onAfterFrame()
{
    if (!Canvas2D::isCollected() || !isRootCanvas())
        return;
    layout(screenPixels()).draw([](int order) -> DrawList2D& { return Canvas2D::layer(order); });
}

} // namespace engine
