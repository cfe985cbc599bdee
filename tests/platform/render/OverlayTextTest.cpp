#include "platform/core/Screen.h"
#include "platform/render/OverlayText.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/Font.h"
#include "platform/render/TextBlock.h"
#include "support/EngineFixture.h"
#include "support/Prerequisite.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using engine::Canvas2D;
using engine::DrawCommand2D;

class OverlayTextTest : public EngineFixture {
protected:
    void SetUp() override
    {
        font_ = engine::Font::defaultFont();
        if (!font_)
            CRUST_MISSING_PREREQUISITE() << "the system font " << engine::Font::defaultFontFile()
                                         << " is not installed";
        engine.setSceneBuilder([](const std::string&) { return true; });
        Canvas2D::clear();
        engine::Screen::setSize(540, 960);
        object_ = &world().createObject("label");
        label_ = object_->addComponent<engine::OverlayText>();
        label_->text = "Level 3";
        label_->position = {10, 20};
        label_->size = 30.0f;
    }
    void TearDown() override { Canvas2D::clear(); }

    // The frame as the renderer sees it: run, then collect the 2D layer.
    // Returns this frame's text commands of the label's sorting order.
    std::vector<const DrawCommand2D*> frame()
    {
        runFrames(1);
        std::vector<const DrawCommand2D*> texts;
        for (const auto& [order, list] : Canvas2D::layers())
            for (const DrawCommand2D& c : list->commands())
                if (c.kind == DrawCommand2D::Kind::Text)
                    texts.push_back(&c);
        return texts;
    }

    std::shared_ptr<engine::Font> font_;
    engine::SceneObject* object_ = nullptr;
    engine::OverlayText* label_ = nullptr;
};

// Catches a label laid out every frame (the cost that made text dominate a
// frame), and one that does not follow a change of its text, size, width or
// alignment; other fields change the drawing without a layout.
TEST_F(OverlayTextTest, LaysOutOnlyWhenTheTextChanges)
{
    ASSERT_EQ(frame().size(), 1u);
    struct Case {
        const char* name;
        std::function<void(engine::OverlayText&)> change;
        bool relayout;
    };
    const Case cases[] = {
        {"nothing", [](engine::OverlayText&) {}, false},
        {"text", [](engine::OverlayText& l) { l.text = "Level 4"; }, true},
        {"size", [](engine::OverlayText& l) { l.size = 32.0f; }, true},
        {"width", [](engine::OverlayText& l) { l.width = 200.0f; }, true},
        {"align", [](engine::OverlayText& l) { l.align = 2; }, true},
        {"colour", [](engine::OverlayText& l) { l.color = glm::vec4(1, 0, 0, 1); }, false},
        {"position",
         [](engine::OverlayText& l) {
             l.position = {30, 40};
         },
         false},
        {"background", [](engine::OverlayText& l) { l.backgroundColor = glm::vec4(0, 0, 0, 0.5f); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(*label_);
        const std::uint64_t before = font_->layoutCount();
        for (int i = 0; i < 5; ++i) {
            const auto texts = frame();
            ASSERT_EQ(texts.size(), 1u) << "one text per frame, however often it is drawn";
            EXPECT_EQ(texts[0]->text->text(), label_->text);
            EXPECT_EQ(texts[0]->color, label_->color);
            EXPECT_EQ(texts[0]->text->fontSize(), label_->size);
        }
        EXPECT_EQ(font_->layoutCount() - before, c.relayout ? 1u : 0u);
    }
    // Right-aligned in its 200-pixel box at (30, 40): the box is the width,
    // and as high as the drawn layout.
    const auto texts = frame();
    ASSERT_EQ(texts.size(), 1u);
    const engine::TextLayout drawn = texts[0]->text->layout();
    EXPECT_EQ(texts[0]->rect.x, 30.0f);
    EXPECT_EQ(texts[0]->rect.width, 200.0f);
    EXPECT_EQ(texts[0]->rect.height, drawn.size.y);
    EXPECT_EQ(drawn.size, font_->measure("Level 4", 32.0f, 200.0f));
    EXPECT_FLOAT_EQ(drawn.glyphs.front().pen.x, 200.0f - drawn.lines.front().width);
}

// Catches hidden labels that still draw, destroyed labels that are still
// reached (a crash), and a label drawn twice when the layer is collected
// twice in a frame.
TEST_F(OverlayTextTest, DrawsOnlyWhileActiveAndOncePerFrame)
{
    EXPECT_EQ(frame().size(), 1u);
    EXPECT_EQ(Canvas2D::layers().front().second->commands().size(), 1u) << "collected again, recorded once";

    object_->setActive(false);
    EXPECT_TRUE(frame().empty());
    object_->setActive(true);
    EXPECT_EQ(frame().size(), 1u);
    label_->setEnabled(false);
    EXPECT_TRUE(frame().empty());
    label_->setEnabled(true);
    label_->text.clear();
    EXPECT_TRUE(frame().empty()) << "no text, nothing drawn";
    label_->text = "back";
    EXPECT_EQ(frame().size(), 1u);

    world().destroy(*object_);
    EXPECT_TRUE(frame().empty());
    EXPECT_TRUE(frame().empty());
}

// Catches negative positions not counting from the far edges, and a
// background that is not painted behind (before) the text.
TEST_F(OverlayTextTest, NegativePositionsCountFromTheFarEdges)
{
    label_->position = {-10, -20};
    label_->backgroundColor = glm::vec4(0, 0, 0, 0.5f);
    runFrames(1);
    const auto& layers = Canvas2D::layers();
    ASSERT_EQ(layers.size(), 1u);
    const auto& commands = layers.front().second->commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].kind, DrawCommand2D::Kind::Rect);
    EXPECT_EQ(commands[1].kind, DrawCommand2D::Kind::Text);
    const glm::vec2 size = font_->measure("Level 3", 30.0f);
    EXPECT_FLOAT_EQ(commands[1].rect.right(), 540.0f - 10.0f);
    EXPECT_FLOAT_EQ(commands[1].rect.bottom(), 960.0f - 20.0f);
    EXPECT_EQ(commands[1].rect.width, size.x);
}

} // namespace
