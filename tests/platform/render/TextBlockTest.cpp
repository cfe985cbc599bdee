#include "platform/render/TextBlock.h"
#include "support/Prerequisite.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using engine::Font;
using engine::TextAlign;
using engine::TextBlock;

class TextBlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        font_ = Font::defaultFont();
        if (!font_)
            CRUST_MISSING_PREREQUISITE() << "the system font " << Font::defaultFontFile()
                                         << " is not installed (fonts-dejavu-core)";
        block_.update("Deliver the pizzas", font_, 20.0f, 300.0f, TextAlign::Center);
    }
    std::shared_ptr<Font> font_;
    TextBlock block_;
};

// Catches a block that lays out again when nothing changed (a label would
// cost a layout every frame), and one that keeps a stale layout when one of
// its inputs changed: each change is one layout, a repeat is none.
TEST_F(TextBlockTest, LaysOutAgainOnlyWhenAnInputChanges)
{
    std::string error;
    auto other = Font::load(Font::defaultFontFile(), error);
    ASSERT_NE(other, nullptr) << error;
    struct Case {
        const char* name;
        std::function<bool(TextBlock&)> update;
        bool relayout;
    };
    const Case cases[] = {
        {"same again",
         [&](TextBlock& b) { return b.update("Deliver the pizzas", font_, 20.0f, 300.0f, TextAlign::Center); }, false},
        {"text", [&](TextBlock& b) { return b.update("Deliver the pizza", font_, 20.0f, 300.0f, TextAlign::Center); },
         true},
        {"font", [&](TextBlock& b) { return b.update("Deliver the pizza", other, 20.0f, 300.0f, TextAlign::Center); },
         true},
        {"size", [&](TextBlock& b) { return b.update("Deliver the pizza", other, 21.0f, 300.0f, TextAlign::Center); },
         true},
        {"width", [&](TextBlock& b) { return b.update("Deliver the pizza", other, 21.0f, 120.0f, TextAlign::Center); },
         true},
        {"align", [&](TextBlock& b) { return b.update("Deliver the pizza", other, 21.0f, 120.0f, TextAlign::Right); },
         true},
        {"same again",
         [&](TextBlock& b) { return b.update("Deliver the pizza", other, 21.0f, 120.0f, TextAlign::Right); }, false},
        // Negative widths mean no wrapping, as 0 does: not a change.
        {"no width", [&](TextBlock& b) { return b.update("Deliver the pizza", other, 21.0f, 0.0f, TextAlign::Right); },
         true},
        {"negative width",
         [&](TextBlock& b) { return b.update("Deliver the pizza", other, 21.0f, -5.0f, TextAlign::Right); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t blockBefore = block_.layoutCount();
        const std::uint64_t fontsBefore = font_->layoutCount() + other->layoutCount();
        EXPECT_EQ(c.update(block_), c.relayout);
        EXPECT_EQ(block_.layoutCount() - blockBefore, c.relayout ? 1u : 0u);
        EXPECT_EQ(font_->layoutCount() + other->layoutCount() - fontsBefore, c.relayout ? 1u : 0u);
    }
    // What it holds is the font's layout of what it was given last.
    const engine::TextLayout expected = other->layout("Deliver the pizza", 21.0f, 0.0f, TextAlign::Right);
    EXPECT_EQ(block_.size(), expected.size);
    ASSERT_EQ(block_.layout().glyphs.size(), expected.glyphs.size());
    for (std::size_t i = 0; i < expected.glyphs.size(); ++i)
        EXPECT_EQ(block_.layout().glyphs[i].pen, expected.glyphs[i].pen);
}

// Catches quads that are looked up again on every draw, and quads kept
// after the atlas was cleared (they would show other glyphs): the second
// call takes nothing new from the font, a cleared atlas gives fresh quads.
TEST_F(TextBlockTest, QuadsAreTakenOnceAndAgainAfterTheAtlasIsCleared)
{
    std::string error;
    auto font = Font::load(Font::defaultFontFile(), error);
    ASSERT_NE(font, nullptr) << error;
    TextBlock block;
    block.update("Pizza, fast", font, 24.0f);
    const std::size_t first = block.quads().size();
    EXPECT_EQ(first, 10u) << "every glyph but the space has a bitmap";
    const std::uint64_t revision = font->atlasRevision();
    const auto uv = block.quads().front().uvMin;
    EXPECT_EQ(block.quads().size(), first);
    EXPECT_EQ(font->atlasRevision(), revision);

    // Adding a fallback clears the atlas; the quads must follow it.
    const std::uint64_t generation = font->atlasGeneration();
    ASSERT_TRUE(font->addFallback(Font::fallbackFontFile(), error)) << error;
    EXPECT_GT(font->atlasGeneration(), generation);
    EXPECT_EQ(block.quads().size(), first);
    EXPECT_GT(font->atlasRevision(), revision) << "the glyphs were rasterised again";
    EXPECT_EQ(block.quads().front().uvMin, uv) << "the same first glyph lands in the same empty atlas";

    // The quads sit where the layout puts the glyphs, scaled to the size.
    const Font::GlyphImage& p = font->glyph('P', 24.0f);
    EXPECT_EQ(block.quads().front().pen, block.layout().glyphs.front().pen);
    EXPECT_EQ(block.quads().front().size, p.size * (24.0f / static_cast<float>(p.rasterSize)));
}

// Catches quads kept from another draw scale (text scaled up would draw
// blurred bitmaps of the small size): at twice the scale the bitmaps are
// those of twice the size, in the block's units; back at 1 they are the
// plain ones again.
TEST_F(TextBlockTest, QuadsFollowTheDrawScale)
{
    std::string error;
    auto font = Font::load(Font::defaultFontFile(), error);
    ASSERT_NE(font, nullptr) << error;
    TextBlock block;
    block.update("Go", font, 24.0f);
    const glm::vec2 plain = block.quads().front().size;
    const glm::vec2 doubled = block.quads(2.0f).front().size;
    EXPECT_EQ(doubled * 2.0f, font->glyph('G', 48.0f).size);
    EXPECT_EQ(block.quads(2.0f).front().pen, block.layout().glyphs.front().pen) << "the layout is not scaled";
    EXPECT_EQ(block.quads().front().size, plain);
    EXPECT_EQ(plain, font->glyph('G', 24.0f).size);
}

// Catches a block without a font (no system font, say) that crashes
// instead of laying out to nothing.
TEST(TextBlockNoFontTest, NullFontIsEmpty)
{
    TextBlock block;
    EXPECT_TRUE(block.update("abc", nullptr, 20.0f));
    EXPECT_TRUE(block.layout().glyphs.empty());
    EXPECT_EQ(block.size(), glm::vec2(0.0f));
    EXPECT_TRUE(block.quads().empty());
    EXPECT_FALSE(block.update("abc", nullptr, 20.0f));
}

} // namespace
