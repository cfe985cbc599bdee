#pragma once
#include "platform/render/Rect2D.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

// An affine map of the 2D layer's plane (y down): p -> linear * p + offset.
// Angles are degrees, clockwise on screen. Composition reads as matrices do:
// (outer * inner).apply(p) == outer.apply(inner.apply(p)).
struct Transform2D {
    glm::mat2 linear{1.0f};
    glm::vec2 offset{0.0f};

    static Transform2D translation(glm::vec2 t) { return {glm::mat2(1.0f), t}; }
    // Scale about `pivot`, which stays where it is.
    static Transform2D scaling(glm::vec2 s, glm::vec2 pivot = glm::vec2(0.0f))
    {
        const glm::mat2 m(s.x, 0.0f, 0.0f, s.y);
        return {m, pivot - m * pivot};
    }
    // Turn about `pivot`, clockwise on screen.
    static Transform2D rotation(float degrees, glm::vec2 pivot = glm::vec2(0.0f))
    {
        const float r = glm::radians(degrees);
        const float c = std::cos(r), s = std::sin(r);
        const glm::mat2 m(c, s, -s, c);
        return {m, pivot - m * pivot};
    }
    // From a 3 x 3 affine matrix (third row 0 0 1), as UI elements keep theirs.
    static Transform2D fromMatrix(const glm::mat3& m)
    {
        return {glm::mat2(m[0][0], m[0][1], m[1][0], m[1][1]), glm::vec2(m[2][0], m[2][1])};
    }
    glm::mat3 matrix() const
    {
        glm::mat3 m(1.0f);
        m[0] = glm::vec3(linear[0], 0.0f);
        m[1] = glm::vec3(linear[1], 0.0f);
        m[2] = glm::vec3(offset, 1.0f);
        return m;
    }

    glm::vec2 apply(glm::vec2 p) const { return linear * p + offset; }
    Transform2D operator*(const Transform2D& inner) const
    {
        return {linear * inner.linear, linear * inner.offset + offset};
    }

    bool isIdentity() const { return linear == glm::mat2(1.0f) && offset == glm::vec2(0.0f); }
    // No rotation or shear: an upright rectangle stays upright (mirroring
    // and unequal scales are allowed).
    bool axisAligned() const { return linear[0][1] == 0.0f && linear[1][0] == 0.0f; }
    float determinant() const { return glm::determinant(linear); }
    // How many times longer lengths are drawn, on average: sqrt(|det|).
    float scaleFactor() const { return std::sqrt(std::abs(determinant())); }
    // False when the map folds the plane to a line or a point (or is not
    // finite): nothing drawn through it covers any area.
    bool invertible() const
    {
        const float d = determinant();
        return std::isfinite(d) && std::abs(d) > 1e-12f && std::isfinite(offset.x) && std::isfinite(offset.y);
    }
    // Only meaningful when invertible().
    Transform2D inverse() const
    {
        const glm::mat2 inv = glm::inverse(linear);
        return {inv, -(inv * offset)};
    }
    // The smallest upright rectangle holding the mapped rectangle.
    Rect2D bounds(const Rect2D& r) const
    {
        const glm::vec2 corners[4] = {apply({r.x, r.y}), apply({r.right(), r.y}), apply({r.x, r.bottom()}),
                                      apply({r.right(), r.bottom()})};
        glm::vec2 lo = corners[0], hi = corners[0];
        for (const glm::vec2& c : corners) {
            lo = glm::min(lo, c);
            hi = glm::max(hi, c);
        }
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
};

} // namespace engine
