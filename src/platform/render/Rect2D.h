#pragma once
#include <glm/glm.hpp>

#include <algorithm>

namespace engine {

// A rectangle of the 2D layer: pixels from the top-left of the window, y
// growing downwards.
struct Rect2D {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    float right() const { return x + width; }
    float bottom() const { return y + height; }
    bool empty() const { return width <= 0.0f || height <= 0.0f; }
    // Half-open: the right and bottom edges are outside.
    bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < right() && p.y < bottom(); }
    Rect2D intersect(const Rect2D& other) const
    {
        const float l = std::max(x, other.x), t = std::max(y, other.y);
        const float r = std::min(right(), other.right()), b = std::min(bottom(), other.bottom());
        return {l, t, std::max(0.0f, r - l), std::max(0.0f, b - t)};
    }
    // Input reports touches from the bottom-left; this turns one into the
    // 2D layer's top-left frame for a screen `screenHeight` pixels high.
    static glm::vec2 fromBottomLeft(glm::vec2 p, float screenHeight) { return {p.x, screenHeight - p.y}; }
};

} // namespace engine
