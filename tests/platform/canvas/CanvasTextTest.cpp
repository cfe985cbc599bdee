#include "CanvasFixture.h"

#include "platform/anim/Tweens.h"
#include "platform/canvas/CanvasImage.h"
#include "platform/canvas/CanvasText.h"
#include "platform/canvas/SizeFitter.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/Font.h"
#include "support/Prerequisite.h"

#include <gtest/gtest.h>

namespace {

class CanvasTextTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        font = engine::Font::defaultFont();
        if (!font)
            CRUST_MISSING_PREREQUISITE() << "the default font is not installed";
    }

    engine::CanvasText& label(const std::string& text, glm::vec2 size, float fontSize = 20.0f)
    {
        engine::Canvas& canvas = makeCanvas("canvas");
        auto* t = element("label", canvas.sceneObject(), size).sceneObject().addComponent<engine::CanvasText>();
        t->text = text;
        t->fontSize = fontSize;
        return *t;
    }

    std::shared_ptr<engine::Font> font;
};

// Catches preferred sizes that are not the font's measure: the width is the
// unwrapped line, the height wraps at the label's width.
TEST_F(CanvasTextTest, PreferredSizesComeFromTheFont)
{
    const std::string text = "Deliver every pizza before the bell";
    auto& t = label(text, {120, 30});
    EXPECT_FLOAT_EQ(t.preferredWidth(), font->measure(text, 20.0f).x);
    EXPECT_FLOAT_EQ(t.preferredHeight(), font->measure(text, 20.0f, 120.0f).y);
    EXPECT_GT(t.preferredHeight(), font->lineHeight(20.0f) * 1.5f); // more than one line
    t.wrap = false;
    EXPECT_FLOAT_EQ(t.preferredHeight(), font->measure(text, 20.0f).y);
}

// Catches a size fitter that does not follow the text, or that measures the
// height before the width it wraps at (the toast label sizes itself so).
TEST_F(CanvasTextTest, SizeFitterKeepsThePreferredSize)
{
    auto& t = label("Level 12", {10, 10}, 24.0f);
    auto* fitter = t.sceneObject().addComponent<engine::SizeFitter>();
    fitter->verticalFit = engine::SizeFitter::Fit::PreferredSize;
    auto* rt = t.sceneObject().getComponent<engine::RectLayout>();
    rt->setSize({t.preferredWidth() + 10, 24 + 10});
    EXPECT_FLOAT_EQ(rt->size().y, t.preferredHeight()); // one line at this width
    EXPECT_FLOAT_EQ(rt->size().x, t.preferredWidth() + 10);

    fitter->horizontalFit = engine::SizeFitter::Fit::PreferredSize;
    t.text = "Level 12 of 40";
    EXPECT_FLOAT_EQ(rt->size().x, font->measure(t.text, 24.0f).x);
    EXPECT_FLOAT_EQ(rt->size().y, font->measure(t.text, 24.0f).y);
    // The layout applies it too.
    const engine::Rect2D drawn = screenRect(t.sceneObject());
    EXPECT_FLOAT_EQ(drawn.width, font->measure(t.text, 24.0f).x);
}

// Catches text drawn at its logical size on a large window (blurred when
// scaled up) instead of at the window's pixel size.
TEST_F(CanvasTextTest, TextIsDrawnAtTheWindowsPixelSize)
{
    engine::Screen::setSize(1440, 2560);
    auto& t = label("Tap to start", {300, 60}, 30.0f);
    t.align = 1;
    t.verticalAlign = 1;
    runFrames(1);
    const auto layers = engine::Canvas2D::layers();
    ASSERT_EQ(layers.size(), 1u);
    const auto& c = layers[0].second->commands().at(0);
    EXPECT_EQ(c.kind, engine::DrawCommand2D::Kind::Text);
    ASSERT_TRUE(c.text);
    EXPECT_EQ(c.text->text(), "Tap to start");
    EXPECT_EQ(c.text->fontSize(), 60.0f);
    EXPECT_NEAR(c.rect.width, 600.0f, 0.5f);              // the label's 300 units, wrapping slack aside
    EXPECT_FLOAT_EQ(c.rect.x + c.rect.width / 2, 720.0f); // centred
    EXPECT_EQ(c.text->align(), engine::TextAlign::Center);
    EXPECT_EQ(c.verticalAlign, engine::VerticalAlign::Middle);
}

// Catches a label sized to its text that wraps on another window size, by
// the rounding of measuring at the logical size and drawing at the pixel size.
TEST_F(CanvasTextTest, AFittedLabelStaysOnOneLineAtEveryWindowSize)
{
    auto& t = label("Level 12 of 40, deliver 7 pizzas", {10, 10}, 23.0f);
    auto* fitter = t.sceneObject().addComponent<engine::SizeFitter>();
    fitter->horizontalFit = engine::SizeFitter::Fit::PreferredSize;
    fitter->verticalFit = engine::SizeFitter::Fit::PreferredSize;
    for (const auto& [w, h] : {std::pair{720, 1280}, {1080, 1920}, {1000, 1777}, {333, 592}, {1441, 2562}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::Screen::setSize(w, h);
        runFrames(1);
        const auto& c = engine::Canvas2D::layers().at(0).second->commands().at(0);
        ASSERT_TRUE(c.text);
        EXPECT_EQ(font->layout(c.text->text(), c.text->fontSize(), c.rect.width).lines.size(), 1u);
        EXPECT_EQ(c.text->layout().lines.size(), 1u) << "the block drawn is laid out on one line too";
    }
}

// Catches a label that an alpha tween cannot fade, or a fade that changes
// the colour itself.
TEST_F(CanvasTextTest, AlphaTweenFadesTheLabel)
{
    auto& t = label("toast", {100, 30});
    t.color = {1, 0.5f, 0, 1};
    engine::Tweens::alphaTo(t, 0.0f, 0.6f).setDelay(0.2f).setEase(engine::Ease::Linear);
    runFrames(12);
    EXPECT_FLOAT_EQ(t.colour().a, 1.0f); // still waiting
    runFrames(60);
    EXPECT_EQ(t.colour(), glm::vec4(1, 0.5f, 0, 0));
    runFrames(1);
    EXPECT_TRUE(engine::Canvas2D::layers().empty()); // nothing left to see
}

// Catches a world-space label laid out again every frame because its
// projected size changes as the camera moves (wrapping or not): the block
// keeps its layout at the label's own font size and width, and the draw
// transform maps it onto the projected rectangle.
TEST_F(CanvasTextTest, AWorldLabelKeepsItsLayoutWhileItsProjectedSizeChanges)
{
    for (const bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrapping" : "not wrapping");
        engine::SceneObject& sign = world().createObject("sign");
        auto* canvas = sign.addComponent<engine::Canvas>();
        canvas->renderMode = engine::Canvas::RenderMode::World;
        sign.addComponent<engine::RectLayout>()->sizeDelta = {260, 100};
        sign.transform().setLocalScale(glm::vec3(0.01f));
        sign.transform().setLocalPosition({0, 0, 10});
        engine::SceneObject& labelObject = element("label", sign, {260, 100}).sceneObject();
        auto* t = labelObject.addComponent<engine::CanvasText>();
        t->text = "+5";
        t->fontSize = 84.0f;
        t->align = 1;
        t->wrap = wrap;
        engine::SceneObject& camera = world().createObject("camera");
        camera.addComponent<engine::Camera>();

        // Not held: the list lays a block out afresh when someone else holds it.
        const engine::TextBlock* first = nullptr;
        std::uint64_t layouts = 0;
        float lastHeight = 0.0f;
        for (const float z : {0.0f, 1.5f, 3.0f, 4.5f}) {
            SCOPED_TRACE("camera at z " + std::to_string(z));
            camera.transform().setLocalPosition({0.3f, 0.2f, z});
            runFrames(1);
            const auto* e = canvas->lastLayout().find(labelObject);
            ASSERT_NE(e, nullptr);
            const auto& c = engine::Canvas2D::layers().at(0).second->commands().at(0);
            ASSERT_EQ(c.kind, engine::DrawCommand2D::Kind::Text);
            ASSERT_TRUE(c.text);
            EXPECT_EQ(c.text->fontSize(), 84.0f);
            // Drawn at the projected size, over the projected rectangle.
            ASSERT_TRUE(c.transformed);
            EXPECT_NEAR(c.text->fontSize() * c.transform.linear[1][1], 84.0f * e->unitScale, 1e-3f);
            const engine::Rect2D drawn = c.windowBounds();
            EXPECT_NEAR(drawn.y, e->screen.y, 0.01f);
            EXPECT_NEAR(drawn.height, e->screen.height, 0.01f);
            EXPECT_NEAR(drawn.x + drawn.width / 2, e->screen.x + e->screen.width / 2, 0.01f); // centred
            EXPECT_GT(e->screen.height, lastHeight);                                          // the camera comes closer
            lastHeight = e->screen.height;
            if (!first) {
                first = c.text.get();
                layouts = first->layoutCount();
            }
            EXPECT_EQ(c.text.get(), first);
            EXPECT_EQ(c.text->layoutCount(), layouts);
        }
        t->text = "+6";
        runFrames(1);
        EXPECT_EQ(engine::Canvas2D::layers().at(0).second->commands().at(0).text->text(), "+6");
        world().destroy(sign);
        world().destroy(camera);
        runFrames(1);
    }
}

} // namespace
