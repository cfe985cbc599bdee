#include "platform/render/DrawList2D.h"
#include "platform/render/Font.h"
#include "platform/render/Overlay2DGeometry.h"
#include "platform/render/Texture.h"
#include "support/Prerequisite.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using engine::DrawList2D;
using engine::Overlay2DGeometry;
using engine::Rect2D;
using engine::Transform2D;
using Vertex = Overlay2DGeometry::Vertex;

std::shared_ptr<engine::Texture> texture(int w, int h)
{
    return std::make_shared<engine::Texture>(w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4), 255));
}

const std::vector<Vertex>& build(Overlay2DGeometry& geometry, const DrawList2D& list)
{
    geometry.build({{0, &list}}, 540, 960);
    return geometry.vertices();
}

// The corners of the quad that starts at vertex `first` (two triangles
// a b c, a c d): top-left, top-right, bottom-right, bottom-left.
std::vector<glm::vec2> corners(const std::vector<Vertex>& v, std::size_t first)
{
    return {v[first].pos, v[first + 1].pos, v[first + 2].pos, v[first + 5].pos};
}

void expectNear(glm::vec2 actual, glm::vec2 expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Catches an untransformed rectangle, gradient or image whose triangles do
// not cover exactly its rectangle, or whose colours and texture corners
// land on the wrong vertices.
TEST(Overlay2DGeometryTest, UntransformedQuadsCoverTheirRectangleExactly)
{
    const glm::vec4 top(1, 0, 0, 1), bottom(0, 0, 1, 1);
    DrawList2D list;
    list.fillRect({10.25f, 20.5f, 30, 40}, top);
    list.gradientRect({0, 100, 50, 10}, top, bottom, true);
    list.gradientRect({0, 200, 50, 10}, top, bottom, false);
    list.image({5, 300, 64, 32}, texture(4, 4), glm::vec4(1), {0.1f, 0.2f, 0.9f, 0.8f});
    Overlay2DGeometry geometry;
    const auto& v = build(geometry, list);
    ASSERT_EQ(v.size(), 24u);
    const glm::vec2 rect[6] = {{10.25f, 20.5f}, {40.25f, 20.5f}, {40.25f, 60.5f},
                               {10.25f, 20.5f}, {40.25f, 60.5f}, {10.25f, 60.5f}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].pos, rect[i]) << i;
        EXPECT_EQ(v[i].color, top);
    }
    // Vertical gradient: top corners `from`, bottom ones `to`; horizontal: left and right.
    const glm::vec4 vertical[6] = {top, top, bottom, top, bottom, bottom};
    const glm::vec4 horizontal[6] = {top, bottom, bottom, top, bottom, top};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[6 + i].color, vertical[i]) << i;
        EXPECT_EQ(v[12 + i].color, horizontal[i]) << i;
    }
    const glm::vec2 uv[6] = {{0.1f, 0.2f}, {0.9f, 0.2f}, {0.9f, 0.8f}, {0.1f, 0.2f}, {0.9f, 0.8f}, {0.1f, 0.8f}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v[18 + i].uv, uv[i]) << i;
    ASSERT_EQ(geometry.runs().size(), 2u) << "colour quads share a run, the image has its own";
    EXPECT_EQ(geometry.runs()[0].count, 18u);
}

// Catches a transform that leaks into commands recorded without one, and
// an identity transform that changes a single bit of what is drawn: the
// same content recorded plainly, under a pushed identity, and under two
// transforms that cancel gives the same vertices and runs.
TEST(Overlay2DGeometryTest, UntransformedContentDrawsExactlyAsWithoutTransforms)
{
    auto font = engine::Font::defaultFont();
    auto sprite = texture(32, 16);
    auto content = [&](DrawList2D& list) {
        list.fillRoundedRect({100, 100, 200, 80}, 18.7f, {0, 1, 0, 0.5f});
        list.pushClip({0, 0, 300.5f, 700});
        list.nineSlice({20, 620, 200, 90}, sprite, {6, 4, 6, 4}, {1, 0.5f, 0.5f, 1});
        if (font) {
            list.text({0, 0, 540, 60}, "Crust Courier", 44, glm::vec4(1), engine::TextAlign::Center,
                      engine::VerticalAlign::Middle);
            list.text({13.3f, 100.7f, 200, 300}, "Drag, or hold the arrow keys", 22.4f, glm::vec4(1),
                      engine::TextAlign::Right, engine::VerticalAlign::Bottom, true);
        }
        list.popClip();
        list.fillRect({1, 1, 2, 2}, glm::vec4(1));
    };
    const std::function<void(DrawList2D&)> ways[] = {
        [&](DrawList2D& list) { content(list); },
        [&](DrawList2D& list) {
            list.pushTransform(Transform2D());
            content(list);
            list.popTransform();
        },
        [&](DrawList2D& list) {
            list.pushTransform(Transform2D::translation({64, -32}));
            list.pushTransform(Transform2D::translation({-64, 32}));
            content(list);
            list.popTransform();
            list.popTransform();
        },
        [&](DrawList2D& list) {
            list.pushTransform(Transform2D::rotation(30));
            list.popTransform();
            content(list);
        },
    };
    DrawList2D plainList;
    ways[0](plainList);
    Overlay2DGeometry plain;
    const auto& expected = build(plain, plainList);
    ASSERT_GT(expected.size(), 100u);
    for (const auto& way : ways) {
        DrawList2D list;
        way(list);
        Overlay2DGeometry geometry;
        const auto& v = build(geometry, list);
        ASSERT_EQ(v.size(), expected.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            ASSERT_EQ(v[i].pos, expected[i].pos) << i;
            ASSERT_EQ(v[i].uv, expected[i].uv) << i;
            ASSERT_EQ(v[i].color, expected[i].color) << i;
        }
        ASSERT_EQ(geometry.runs().size(), plain.runs().size());
        for (std::size_t i = 0; i < plain.runs().size(); ++i) {
            EXPECT_EQ(geometry.runs()[i].count, plain.runs()[i].count);
            EXPECT_EQ(geometry.runs()[i].clipped, plain.runs()[i].clipped);
        }
    }
}

struct QuadCase {
    const char* what;
    Transform2D transform;
    Rect2D rect;
    glm::vec2 expected[4]; // top-left, top-right, bottom-right, bottom-left
};

// Catches turned and scaled rectangles drawn unturned, turned the wrong
// way, or scaled about the wrong point; the corners are worked out by hand.
TEST(Overlay2DGeometryTest, TransformedRectanglesTurnAndScale)
{
    const QuadCase cases[] = {
        {"moved, turned a quarter and doubled",
         Transform2D::translation({200, 300}) * Transform2D::rotation(90) * Transform2D::scaling({2, 2}),
         {0, 0, 100, 40},
         {{200, 300}, {200, 500}, {120, 500}, {120, 300}}},
        {"turned a half about its centre",
         Transform2D::rotation(180, {50, 20}),
         {0, 0, 100, 40},
         {{100, 40}, {0, 40}, {0, 0}, {100, 0}}},
        {"scaled by the UI root, 0.75 from the top-left",
         Transform2D::scaling({0.75f, 0.75f}),
         {40, 80, 100, 40},
         {{30, 60}, {105, 60}, {105, 90}, {30, 90}}},
    };
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList2D list;
        list.pushTransform(c.transform);
        list.fillRect(c.rect, glm::vec4(1));
        list.popTransform();
        Overlay2DGeometry geometry;
        const auto& v = build(geometry, list);
        ASSERT_EQ(v.size(), 6u);
        const auto got = corners(v, 0);
        for (int i = 0; i < 4; ++i)
            expectNear(got[i], c.expected[i]);
    }
}

// Catches nested transforms applied in the wrong order or not restored by
// a pop: the inner one acts first, and after the pops the list draws plainly.
TEST(Overlay2DGeometryTest, NestedTransformsComposeInnerFirst)
{
    DrawList2D list;
    list.pushTransform(Transform2D::translation({100, 0}));
    list.pushTransform(Transform2D::scaling({2, 3}));
    list.fillRect({10, 10, 10, 10}, glm::vec4(1)); // scaled, then moved
    list.popTransform();
    list.fillRect({10, 10, 10, 10}, glm::vec4(1)); // moved only
    list.popTransform();
    list.fillRect({10, 10, 10, 10}, glm::vec4(1)); // as it is
    Overlay2DGeometry geometry;
    const auto& v = build(geometry, list);
    ASSERT_EQ(v.size(), 18u);
    expectNear(v[0].pos, {120, 30});
    expectNear(v[2].pos, {140, 60});
    expectNear(v[6].pos, {110, 10});
    expectNear(v[8].pos, {120, 20});
    EXPECT_EQ(v[12].pos, glm::vec2(10, 10));
    EXPECT_EQ(v[14].pos, glm::vec2(20, 20));
}

// Catches corners and borders that keep their pixel size under a scale (a
// nine-slice frame that stays thick on a small window, a rounded corner
// drawn with as few segments as a tiny one) and content drawn through a
// transform that squashes it to a line.
TEST(Overlay2DGeometryTest, LengthsScaleWithTheTransform)
{
    DrawList2D list;
    list.pushTransform(Transform2D::scaling({0.75f, 0.75f}));
    list.nineSlice({0, 0, 200, 100}, texture(32, 32), {8, 8, 8, 8});
    list.popTransform();
    Overlay2DGeometry geometry;
    const auto& v = build(geometry, list);
    ASSERT_EQ(v.size(), 54u);
    // Column lines at 0, 8, 192, 200 units: 0, 6, 144, 150 pixels.
    std::vector<float> xs;
    for (const Vertex& vertex : v)
        xs.push_back(vertex.pos.x);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    ASSERT_EQ(xs.size(), 4u);
    EXPECT_FLOAT_EQ(xs[1], 6.0f);
    EXPECT_FLOAT_EQ(xs[2], 144.0f);

    auto roundedVertices = [&](float scale) {
        DrawList2D rounded;
        rounded.pushTransform(Transform2D::scaling({scale, scale}));
        rounded.fillRoundedRect({0, 0, 40, 40}, 10, glm::vec4(1));
        Overlay2DGeometry g;
        return build(g, rounded).size();
    };
    EXPECT_EQ(roundedVertices(1.0f), 4u * 6u * 3u) << "5 segments per arc at 10 pixels";
    EXPECT_EQ(roundedVertices(4.0f), 4u * 21u * 3u) << "20 segments per arc at 40 pixels";

    DrawList2D flat;
    flat.pushTransform(Transform2D::scaling({0, 1}));
    flat.fillRect({0, 0, 10, 10}, glm::vec4(1));
    flat.text({0, 0, 10, 10}, "x", 20, glm::vec4(1));
    Overlay2DGeometry g;
    EXPECT_TRUE(build(g, flat).empty());
}

// Catches text under a scale drawn from bitmaps of the unscaled size
// (blurred on a large window): text of size 20 doubled draws the very
// quads of text of size 40, on whole pixels, texel for pixel; turned, its
// glyphs keep the drawn size and turn with the rectangle.
TEST(Overlay2DGeometryTest, TextUnderATransformIsRasterisedAtItsDrawnSize)
{
    auto font = engine::Font::defaultFont();
    if (!font)
        CRUST_MISSING_PREREQUISITE() << "the system font is not installed";
    DrawList2D doubled, large;
    doubled.pushTransform(Transform2D::translation({30, 40}) * Transform2D::scaling({2, 2}));
    doubled.text({0, 0, 0, 0}, "Pizza 12", 20, glm::vec4(1));
    large.text({30, 40, 0, 0}, "Pizza 12", 40, glm::vec4(1));
    Overlay2DGeometry a, b;
    const auto& va = build(a, doubled);
    const auto& vb = build(b, large);
    ASSERT_EQ(va.size(), vb.size());
    ASSERT_FALSE(va.empty());
    for (std::size_t i = 0; i < va.size(); ++i) {
        EXPECT_EQ(va[i].pos, vb[i].pos) << i;
        EXPECT_EQ(va[i].uv, vb[i].uv) << i;
    }
    const engine::Font::GlyphImage& p = font->glyph('P', 40);
    EXPECT_EQ(va[1].pos.x - va[0].pos.x, p.size.x) << "one texel per pixel";
    EXPECT_EQ(va[0].pos, glm::round(va[0].pos)) << "on a whole pixel";

    DrawList2D turned;
    turned.pushTransform(Transform2D::rotation(90) * Transform2D::scaling({1.5f, 1.5f}));
    turned.text({0, 0, 0, 0}, "P", 20, glm::vec4(1));
    Overlay2DGeometry c;
    const auto& vc = build(c, turned);
    ASSERT_EQ(vc.size(), 6u);
    const engine::Font::GlyphImage& p30 = font->glyph('P', 30);
    const auto q = corners(vc, 0);
    expectNear(q[1] - q[0], {0, p30.size.x}, 1e-3f); // the top edge points down
    expectNear(q[3] - q[0], {-p30.size.y, 0}, 1e-3f);
}

} // namespace
