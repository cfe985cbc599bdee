/*
 * Generates the built-in shapes as triangle lists and maps shapes to and from their names.
 * Mesh::primitive() looks in a cache and calls build() on a miss, which chooses a generator and
 * its side and ring counts. Cylinders, cones, spheres and capsules all go through lathe(), which
 * turns a profile around the y axis; the other shapes are put together from flat faces. All of
 * them end in addTriangle(), which also keeps the bounds, and the generators are responsible for
 * outward winding.
 */
#include "platform/render/Mesh.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace engine {
namespace {

constexpr float pi = glm::pi<float>();

MeshVertex vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv = glm::vec2(0.0f))
{
    return MeshVertex{p, n, uv};
}

// Surface of revolution around y from a profile of (radius, y) points,
// bottom to top. Flat caps close the ends where the radius is not zero.
Mesh lathe(const std::vector<glm::vec2>& profile, int sides, bool capBottom, bool capTop)
{
    Mesh mesh;
    // Side 0 lies towards +z and sides advance towards +x. Side == sides comes back to the start
    // but with u = 1 instead of 0, so the texture does not run backwards across the last strip. v
    // divides by the ring count less one, so a profile needs at least two points.
    auto at = [&](std::size_t ring, int side) {
        const float angle = 2.0f * pi * static_cast<float>(side) / static_cast<float>(sides);
        const glm::vec2 rp = profile[ring];
        const glm::vec3 p(rp.x * std::sin(angle), rp.y, rp.x * std::cos(angle));
        // On the axis there is no radial direction to normalise, so the normal points straight up
        // or down by the sign of y.
        const glm::vec3 n = glm::length(glm::vec2(p.x, p.z)) > 1e-6f ? glm::normalize(glm::vec3(p.x, 0.0f, p.z))
                                                                     : glm::vec3(0.0f, rp.y > 0 ? 1.0f : -1.0f, 0.0f);
        return vertex(p, n,
                      glm::vec2(static_cast<float>(side) / static_cast<float>(sides),
                                static_cast<float>(ring) / static_cast<float>(profile.size() - 1)));
    };
    for (std::size_t ring = 0; ring + 1 < profile.size(); ++ring) {
        for (int side = 0; side < sides; ++side) {
            const MeshVertex a = at(ring, side), b = at(ring, side + 1);
            const MeshVertex c = at(ring + 1, side + 1), d = at(ring + 1, side);
            // Skip degenerate triangles at poles.
            if (profile[ring].x > 1e-6f)
                mesh.addTriangle(a, b, c);
            // With a zero radius at the upper ring c and d coincide, as a and b do at a zero lower
            // ring. A cone therefore gets one triangle per side here, a cylinder two.
            if (profile[ring + 1].x > 1e-6f)
                mesh.addTriangle(a, c, d);
        }
    }
    auto cap = [&](std::size_t ring, bool top) {
        const float y = profile[ring].y;
        const glm::vec3 n(0.0f, top ? 1.0f : -1.0f, 0.0f);
        const MeshVertex centre = vertex(glm::vec3(0.0f, y, 0.0f), n, glm::vec2(0.5f));
        for (int side = 0; side < sides; ++side) {
            MeshVertex a = at(ring, side), b = at(ring, side + 1);
            a.normal = b.normal = n;
            // Sides run anticlockwise seen from above, so centre, a, b faces up; the bottom cap
            // swaps a and b to face down.
            if (top)
                mesh.addTriangle(centre, a, b);
            else
                mesh.addTriangle(centre, b, a);
        }
    };
    if (capBottom && profile.front().x > 1e-6f)
        cap(0, false);
    if (capTop && profile.back().x > 1e-6f)
        cap(profile.size() - 1, true);
    return mesh;
}

Mesh box()
{
    Mesh mesh;
    // Each face: normal, and two axes spanning it (u x v = normal).
    const std::array<std::array<glm::vec3, 3>, 6> faces = {{
        {glm::vec3(1, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0)},
        {glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0)},
        {glm::vec3(0, 1, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, -1)},
        {glm::vec3(0, -1, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, 1)},
        {glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)},
        {glm::vec3(0, 0, -1), glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0)},
    }};
    for (const auto& face : faces) {
        const glm::vec3 n = face[0], u = face[1], v = face[2];
        const glm::vec3 c = n * 0.5f;
        // Order the corners so that the winding points along n.
        const bool flip = glm::dot(glm::cross(u, v), n) < 0.0f;
        // The corners go round the face in the order a, b, d, e, which is why the quads below list
        // d before e.
        MeshVertex a = vertex(c - u * 0.5f - v * 0.5f, n, {0, 0});
        MeshVertex b = vertex(c + u * 0.5f - v * 0.5f, n, {1, 0});
        MeshVertex d = vertex(c + u * 0.5f + v * 0.5f, n, {1, 1});
        MeshVertex e = vertex(c - u * 0.5f + v * 0.5f, n, {0, 1});
        if (flip)
            mesh.addQuad(a, e, d, b);
        else
            mesh.addQuad(a, b, d, e);
    }
    return mesh;
}

// A box with bevelled edges and corners: cheap, and reads as rounded under
// flat shading.
Mesh roundedBox()
{
    // The flat faces stay at 0.5 but end at 0.38 on their other two axes, leaving 0.12 for the
    // bevels. This gives 12 face, 24 edge and 8 corner triangles, 44 in all.
    constexpr float r = 0.12f;
    constexpr float h = 0.5f;
    constexpr float in = h - r;
    Mesh mesh;
    // Callers may pass corners in either winding. The shape is convex and surrounds the origin, so
    // a normal pointing away from the triangle's centre direction is inward, and swapping b and c
    // turns it round. Triangles with almost no area are dropped before the normalise, which would
    // divide by zero.
    auto emit = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        glm::vec3 n = glm::cross(b - a, c - a);
        if (glm::length(n) < 1e-9f)
            return;
        n = glm::normalize(n);
        const glm::vec3 centre = (a + b + c) / 3.0f;
        if (glm::dot(n, centre) < 0.0f) {
            std::swap(b, c);
            n = -n;
        }
        mesh.addTriangle(vertex(a, n), vertex(b, n), vertex(c, n));
    };
    auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        emit(a, b, c);
        emit(a, c, d);
    };
    // Faces inset by r.
    for (int axis = 0; axis < 3; ++axis) {
        // axis, u and v are always three different coordinates, so every component of p is set.
        for (float s : {-1.0f, 1.0f}) {
            glm::vec3 p[4];
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const float corners[4][2] = {{-in, -in}, {in, -in}, {in, in}, {-in, in}};
            for (int k = 0; k < 4; ++k) {
                p[k][axis] = s * h;
                p[k][u] = corners[k][0];
                p[k][v] = corners[k][1];
            }
            quad(p[0], p[1], p[2], p[3]);
        }
    }
    // Edge bevels: between the faces of two axes.
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (float su : {-1.0f, 1.0f}) {
            for (float sv : {-1.0f, 1.0f}) {
                // Points 0 and 1 are at the low end of the edge, 2 and 3 at the high end. 2
                // repeats the cross-section position of 1, and 3 that of 0, so the four go round
                // the bevel and quad() can split it along a diagonal.
                glm::vec3 p[4];
                for (int k = 0; k < 4; ++k)
                    p[k][axis] = (k < 2 ? -in : in);
                p[0][u] = su * h;
                p[0][v] = sv * in;
                p[1][u] = su * in;
                p[1][v] = sv * h;
                p[2][u] = su * in;
                p[2][v] = sv * h;
                p[3][u] = su * h;
                p[3][v] = sv * in;
                quad(p[0], p[1], p[2], p[3]);
            }
        }
    }
    // Corner triangles.
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                emit(glm::vec3(sx * h, sy * in, sz * in), glm::vec3(sx * in, sy * h, sz * in),
                     glm::vec3(sx * in, sy * in, sz * h));
    return mesh;
}

// Builds the profile from two quarter circles, moved down and up by cylinderHalf, and leaves the
// surface to lathe(). An odd `rings` is rounded down, and it must be at least 2 because `half` is
// a divisor.
Mesh sphereLike(float cylinderHalf, float radius, int sides, int rings)
{
    std::vector<glm::vec2> profile;
    const int half = rings / 2;
    for (int i = 0; i <= half; ++i) {
        const float a = -pi / 2 + (pi / 2) * static_cast<float>(i) / static_cast<float>(half);
        profile.emplace_back(radius * std::cos(a), radius * std::sin(a) - cylinderHalf);
    }
    // A capsule needs the equator twice, once for each end of its straight wall; a sphere starts
    // at 1 so as not to repeat it. With 8 rings that makes 10 profile points for a capsule and 9
    // for a sphere.
    for (int i = cylinderHalf > 0.0f ? 0 : 1; i <= half; ++i) {
        const float a = (pi / 2) * static_cast<float>(i) / static_cast<float>(half);
        profile.emplace_back(radius * std::cos(a), radius * std::sin(a) + cylinderHalf);
    }
    // The cosine of a rounded pi / 2 is not exactly zero. Exact poles put all the triangles there
    // on one shared point.
    profile.front().x = 0.0f;
    profile.back().x = 0.0f;
    return lathe(profile, sides, false, false);
}

Mesh plane(bool facingUp)
{
    Mesh mesh;
    if (facingUp) {
        const glm::vec3 n(0, 1, 0);
        mesh.addQuad(vertex({-0.5f, 0, -0.5f}, n, {0, 0}), vertex({-0.5f, 0, 0.5f}, n, {0, 1}),
                     vertex({0.5f, 0, 0.5f}, n, {1, 1}), vertex({0.5f, 0, -0.5f}, n, {1, 0}));
    } else {
        const glm::vec3 n(0, 0, -1);
        mesh.addQuad(vertex({-0.5f, -0.5f, 0}, n, {0, 0}), vertex({-0.5f, 0.5f, 0}, n, {0, 1}),
                     vertex({0.5f, 0.5f, 0}, n, {1, 1}), vertex({0.5f, -0.5f, 0}, n, {1, 0}));
    }
    return mesh;
}

// `detail` indexes the tables below unchecked, so it must already be within 0 to detailLevels - 1;
// Mesh::primitive() clamps it.
Mesh build(PrimitiveShape shape, int detail)
{
    // Low-poly on purpose: the look is flat-shaded, and the software
    // rasteriser pays for every triangle.
    constexpr int lathedSides[Mesh::detailLevels] = {16, 8, 6};
    constexpr int roundSides[Mesh::detailLevels] = {12, 8, 6};
    constexpr int rings[Mesh::detailLevels] = {8, 6, 4};
    const int sides = lathedSides[detail];
    switch (shape) {
    case PrimitiveShape::Box: return box();
    case PrimitiveShape::RoundedBox: return detail == 0 ? roundedBox() : box();
    case PrimitiveShape::Cylinder: return lathe({{0.5f, -0.5f}, {0.5f, 0.5f}}, sides, true, true);
    case PrimitiveShape::Cone: return lathe({{0.5f, -0.5f}, {0.0f, 0.5f}}, sides, true, false);
    case PrimitiveShape::Sphere: return sphereLike(0.0f, 0.5f, roundSides[detail], rings[detail]);
    case PrimitiveShape::Capsule: return sphereLike(0.25f, 0.25f, roundSides[detail], rings[detail]);
    case PrimitiveShape::Plane: return plane(true);
    case PrimitiveShape::Quad: return plane(false);
    }
    return box();
}

} // namespace

void Mesh::addTriangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c)
{
    // The bounds start from the first vertex, because growing them from their zero defaults would
    // always include the origin.
    if (vertices_.empty()) {
        boundsMin_ = boundsMax_ = a.position;
    }
    for (const MeshVertex* v : {&a, &b, &c}) {
        boundsMin_ = glm::min(boundsMin_, v->position);
        boundsMax_ = glm::max(boundsMax_, v->position);
        vertices_.push_back(*v);
    }
}

// The corners must go round the quad in order, as it is split along the diagonal from a to c.
void Mesh::addQuad(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, const MeshVertex& d)
{
    addTriangle(a, b, c);
    addTriangle(a, c, d);
}

const Mesh& Mesh::primitive(PrimitiveShape shape, int detail)
{
    // Out-of-range details take the nearest level: -1 becomes 0 and 7 becomes 2.
    detail = std::clamp(detail, 0, detailLevels - 1);
    // The array never resizes and a filled slot is not replaced, so returned references stay valid
    // while the program runs.
    static std::array<std::array<std::optional<Mesh>, detailLevels>, 8> cache;
    auto& slot = cache[static_cast<std::size_t>(shape)][static_cast<std::size_t>(detail)];
    if (!slot)
        slot = build(shape, detail);
    return *slot;
}

namespace {
// In the order of PrimitiveShape, since the index is cast to the enum and back; a new shape needs
// its name at the same position, and the 8 here and in the cache raised.
constexpr std::array<const char*, 8> shapeNames = {"box",    "roundedBox", "cylinder", "cone",
                                                   "sphere", "capsule",    "plane",    "quad"};
}

std::optional<PrimitiveShape> Mesh::parseShape(std::string_view name)
{
    for (std::size_t i = 0; i < shapeNames.size(); ++i) {
        const std::string_view candidate = shapeNames[i];
        // The sizes are compared first because this form of std::equal reads as many characters of
        // the candidate as `name` has. The unsigned char casts are needed because std::tolower is
        // undefined for negative values other than EOF.
        if (candidate.size() == name.size() &&
            std::equal(name.begin(), name.end(), candidate.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return static_cast<PrimitiveShape>(i);
    }
    return std::nullopt;
}

const char* Mesh::shapeName(PrimitiveShape shape)
{
    return shapeNames[static_cast<std::size_t>(shape)];
}

} // namespace engine
