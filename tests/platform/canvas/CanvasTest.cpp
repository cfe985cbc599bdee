#include "CanvasFixture.h"

#include "platform/canvas/CanvasImage.h"
#include "platform/canvas/CanvasScrollView.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList2D.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Kind = engine::DrawCommand2D::Kind;

class CanvasTest : public CanvasFixture {
protected:
    engine::CanvasImage& image(const std::string& name, engine::SceneObject& parent, glm::vec4 colour,
                               glm::vec2 size = {100, 100})
    {
        auto& rt = element(name, parent, size);
        auto* img = rt.sceneObject().addComponent<engine::CanvasImage>();
        img->color = colour;
        return *img;
    }

    // The fill colours recorded this frame, by sorting order, in painting order.
    std::map<int, std::vector<glm::vec4>> fills()
    {
        std::map<int, std::vector<glm::vec4>> out;
        for (const auto& [order, list] : engine::Canvas2D::layers()) {
            for (const auto& c : list->commands()) {
                if (c.kind == Kind::Rect)
                    out[order].push_back(c.color);
            }
        }
        return out;
    }
};

const glm::vec4 red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, grey{0.5f, 0.5f, 0.5f, 1};

// Catches canvases drawn at the wrong order, a nested canvas that does not
// draw with its parent, or override sorting that does not move its subtree
// to its own order (the toast above every view).
TEST_F(CanvasTest, DrawsBySortingOrderWithOverrideSortingOnNestedCanvases)
{
    engine::Canvas& back = makeCanvas("back", 0);
    engine::Canvas& front = makeCanvas("front", 5);
    image("b", back.sceneObject(), red);
    image("f", front.sceneObject(), green);
    auto& nested = image("nested", front.sceneObject(), blue);
    nested.sceneObject().addComponent<engine::Canvas>()->setSortingOrder(-3); // no override: draws at 5
    auto& toast = image("toast", back.sceneObject(), grey);
    auto* own = toast.sceneObject().addComponent<engine::Canvas>();
    own->overrideSorting = true;
    own->setSortingOrder(99);
    runFrames(1);

    const auto drawn = fills();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn.at(0), std::vector<glm::vec4>({red}));
    EXPECT_EQ(drawn.at(5), std::vector<glm::vec4>({green, blue}));
    EXPECT_EQ(drawn.at(99), std::vector<glm::vec4>({grey}));
    EXPECT_EQ(nested.getComponent<engine::Canvas>()->sortingOrder(), 5);
    EXPECT_EQ(own->sortingOrder(), 99);

    back.setSortingOrder(7); // now above the front canvas
    runFrames(1);
    const auto again = engine::Canvas2D::layers();
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0].first, 5);
    EXPECT_EQ(again[1].first, 7);
}

// Catches hidden elements that still draw: an inactive object, a disabled
// canvas or a disabled graphic, and a fully faded one.
TEST_F(CanvasTest, HiddenAndTransparentElementsDrawNothing)
{
    engine::Canvas& canvas = makeCanvas("canvas");
    auto& a = image("inactive", canvas.sceneObject(), red);
    a.sceneObject().setActive(false);
    auto& b = image("disabled", canvas.sceneObject(), red);
    b.setEnabled(false);
    image("faded", canvas.sceneObject(), {1, 0, 0, 0});
    auto& holder = image("holder", canvas.sceneObject(), green);
    image("child", holder.sceneObject(), blue);
    runFrames(1);
    EXPECT_EQ(fills()[0], std::vector<glm::vec4>({green, blue}));

    auto* off = holder.sceneObject().addComponent<engine::Canvas>();
    off->setEnabled(false);
    runFrames(1);
    EXPECT_TRUE(fills().empty());
}

// Catches the scroll view's viewport not clipping what lies below it, or a
// clip left pushed on the shared layer after the canvas has drawn.
TEST_F(CanvasTest, ScrollViewClipsItsContentAndPopsTheClip)
{
    engine::Canvas& canvas = makeCanvas("canvas");
    auto& view = element("view", canvas.sceneObject(), {200, 100});
    view.sceneObject().addComponent<engine::CanvasScrollView>();
    image("item", view.sceneObject(), red, {300, 300});
    runFrames(1);
    const auto layers = engine::Canvas2D::layers();
    ASSERT_EQ(layers.size(), 1u);
    const auto& commands = layers[0].second->commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].kind, Kind::PushClip);
    EXPECT_EQ(commands[0].rect.x, 260.0f);
    EXPECT_EQ(commands[0].rect.width, 200.0f);
    EXPECT_EQ(commands[0].rect.height, 100.0f);
    EXPECT_EQ(commands[1].kind, Kind::Rect);
    EXPECT_EQ(commands[2].kind, Kind::PopClip);
}

// Catches a world canvas placed without its object's pose or the camera: an
// element at the canvas's centre, in front of the camera, lands on the middle
// of the window; without any camera it draws nothing.
TEST_F(CanvasTest, WorldCanvasProjectsThroughTheCamera)
{
    engine::SceneObject& canvasObject = world().createObject("sign");
    auto* canvas = canvasObject.addComponent<engine::Canvas>();
    canvas->renderMode = engine::Canvas::RenderMode::World;
    auto& rt = *canvasObject.addComponent<engine::RectLayout>();
    rt.sizeDelta = {400, 200};
    canvasObject.transform().setLocalScale(glm::vec3(0.01f)); // 4 x 2 world units
    canvasObject.transform().setLocalPosition({0, 0, 10});
    image("panel", canvasObject, red, {200, 100});
    runFrames(1);
    EXPECT_TRUE(fills().empty());

    world().createObject("camera").addComponent<engine::Camera>();
    runFrames(1);
    const auto* e = canvas->lastLayout().find(*world().find("sign/panel"));
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->screen.x + e->screen.width / 2, 360.0f, 0.01f);
    EXPECT_NEAR(e->screen.y + e->screen.height / 2, 640.0f, 0.01f);
    // 1 world unit high, 10 away, 60 degrees of view over 1280 pixels.
    const float expected = 1280.0f / (2.0f * 10.0f * std::tan(glm::radians(30.0f)));
    EXPECT_NEAR(e->screen.height, expected, 0.5f);
    EXPECT_EQ(fills()[0], std::vector<glm::vec4>({red}));
}

} // namespace
