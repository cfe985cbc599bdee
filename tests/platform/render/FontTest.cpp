#include "platform/render/Font.h"
#include "support/Prerequisite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using engine::Font;
using engine::TextAlign;

class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        font_ = Font::defaultFont();
        if (!font_)
            CRUST_MISSING_PREREQUISITE() << "the system font " << Font::defaultFontFile()
                                         << " is not installed (fonts-dejavu-core)";
    }
    std::shared_ptr<Font> font_;
};

// Catches wrapping that measures, or looks for the end of, the whole rest of
// a word for each line piece it breaks off (a 1.2 M-character word took
// 32 s): the characters
// measured stay a small multiple of the text's, for one long word and for
// many words alike, and every piece still fits.
TEST_F(FontTest, WrappingMeasuresEachCharacterAFewTimes)
{
    const float size = 20.0f;
    const float width = 200.0f;
    const std::string word(60000, 'm');
    std::string words;
    for (int i = 0; i < 6000; ++i)
        words += "pizza tower ";
    for (const std::string* text : {&word, static_cast<const std::string*>(&words)}) {
        const std::uint64_t before = font_->wrapMeasureCount();
        const engine::TextLayout layout = font_->layout(*text, size, width);
        const std::uint64_t measured = font_->wrapMeasureCount() - before;
        // Each character is scanned once for its word's end and measured at
        // most twice, plus one more at each line break.
        EXPECT_LE(measured, 4 * text->size()) << text->substr(0, 12);
        EXPECT_GT(layout.lines.size(), 100u);
        for (const auto& line : layout.lines)
            EXPECT_LE(line.width, width);
    }
}

// Catches measurements that drift: the same text must measure the same
// before and after its glyphs are rasterised into the atlas, and on every
// call, or UI layout would shift from frame to frame.
TEST_F(FontTest, MeasurementIsStable)
{
    const std::string text = "Deliver 12 pizzas, then tap NEXT";
    const glm::vec2 first = font_->measure(text, 28.0f);
    for (std::uint32_t cp : Font::decodeUtf8(text))
        font_->glyph(cp, 28.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(font_->measure(text, 28.0f), first);
    EXPECT_GT(first.x, 0.0f);
    EXPECT_FLOAT_EQ(first.y, font_->lineHeight(28.0f));
}

// Catches a width that is not the sum of the advances (with kerning), and
// sizes that do not scale: twice the size is twice as wide and as high.
TEST_F(FontTest, WidthIsTheAdvancesAndScalesWithSize)
{
    const float size = 20.0f;
    const float expected = font_->advance('A', size) + font_->kerning('A', 'V', size) + font_->advance('V', size);
    EXPECT_FLOAT_EQ(font_->measure("AV", size).x, expected);
    const glm::vec2 small = font_->measure("Crust Courier", 16.0f);
    const glm::vec2 big = font_->measure("Crust Courier", 32.0f);
    EXPECT_NEAR(big.x, small.x * 2.0f, 0.01f);
    EXPECT_NEAR(big.y, small.y * 2.0f, 0.01f);
}

struct WrapCase {
    const char* name;
    const char* text;
    float maxWidthInMs; // the width limit, in widths of "M"
    std::size_t lines;
};

class FontWrapping : public FontTest, public ::testing::WithParamInterface<WrapCase> {};

// Catches lines wider than the limit, lost or extra lines, and words that
// never break when they alone are too wide.
TEST_P(FontWrapping, KeepsLinesWithinTheWidth)
{
    const float size = 18.0f;
    const float maxWidth = GetParam().maxWidthInMs * font_->advance('M', size);
    const engine::TextLayout layout = font_->layout(GetParam().text, size, maxWidth);
    EXPECT_EQ(layout.lines.size(), GetParam().lines);
    for (const auto& line : layout.lines)
        EXPECT_LE(line.width, maxWidth + 0.01f);
    EXPECT_FLOAT_EQ(layout.size.y, static_cast<float>(GetParam().lines) * font_->lineHeight(size));
    // Every visible character is placed exactly once.
    std::size_t visible = 0;
    for (std::uint32_t cp : Font::decodeUtf8(GetParam().text))
        visible += cp != ' ' && cp != '\n' && cp != '\r';
    std::size_t placed = 0;
    for (const auto& g : layout.glyphs)
        placed += g.codepoint != ' ';
    EXPECT_EQ(placed, visible);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, FontWrapping,
    ::testing::Values(WrapCase{"NoWrapNeeded", "one two", 20.0f, 1},
                      WrapCase{"BreaksBetweenWords", "aa bb cc dd", 3.0f, 4},
                      WrapCase{"NewlinesAlwaysBreak", "a\nb\n\nc", 20.0f, 4},
                      WrapCase{"LongWordBreaksBetweenCharacters", "MMMMMMMMMM", 3.0f, 4},
                      // Chinese glyphs are about 1.2 "M" wide: one fits in 1.5, two do not.
                      WrapCase{"TextWithoutSpaces", "\xe7\xbb\xa7\xe7\xbb\xad\xe6\xb8\xb8\xe6\x88\x8f", 1.5f, 4},
                      WrapCase{"EmptyIsOneLine", "", 5.0f, 1},
                      // The spaces at a break go, whatever their number.
                      WrapCase{"SpacesAtABreakAreDropped", "aa     bb", 3.0f, 2},
                      WrapCase{"CarriageReturnsAreNotBreaks", "a\r\nb\rc", 20.0f, 2},
                      WrapCase{"ChineseAfterLatin", "Go \xe7\xbb\xa7\xe7\xbb\xad", 2.5f, 2},
                      WrapCase{"ManyWords", "the quick brown fox jumps over the lazy dog again and again", 8.0f, 6}),
    [](const ::testing::TestParamInfo<WrapCase>& param) { return std::string(param.param.name); });

// Catches a measurement that differs from what is drawn: measure() is the
// size of the layout the renderer draws, at every alignment, wrapped or not.
TEST_F(FontTest, MeasurementIsTheDrawnLayoutsSize)
{
    const char* texts[] = {"Pizza", "Deliver 12 pizzas, then tap NEXT", "a\nbb\n", "AVAVAV  ",
                           "\xe7\xbb\xa7\xe7\xbb\xad Go"};
    for (const char* text : texts) {
        for (float width : {0.0f, 60.0f, 500.0f}) {
            const glm::vec2 measured = font_->measure(text, 22.0f, width);
            for (TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
                const engine::TextLayout layout = font_->layout(text, 22.0f, width, align);
                EXPECT_EQ(layout.size, measured) << text << " at " << width;
                float widest = 0.0f;
                for (const auto& line : layout.lines)
                    widest = std::max(widest, line.width);
                EXPECT_EQ(layout.size.x, widest) << text << " at " << width;
            }
        }
    }
}

// Catches kerning or advances that go wrong once they are kept: a word
// measures the same alone and inside a line, placed from the same pens.
TEST_F(FontTest, PensAreTheAdvancesAndKerningOfThePrecedingCharacters)
{
    const std::string text = "AVAWAY To";
    const engine::TextLayout layout = font_->layout(text, 26.0f);
    const auto cps = Font::decodeUtf8(text);
    ASSERT_EQ(layout.glyphs.size(), cps.size());
    float x = 0.0f;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        EXPECT_FLOAT_EQ(layout.glyphs[i].pen.x, x) << "glyph " << i;
        x += font_->advance(cps[i], 26.0f);
        if (i + 1 < cps.size())
            x += font_->kerning(cps[i], cps[i + 1], 26.0f);
    }
    EXPECT_LT(font_->kerning('A', 'V', 26.0f), 0.0f) << "DejaVu kerns AV, so the test sees kerning";
}

// Catches alignment placing lines off their box: centred lines are centred
// in the given width and right-aligned ones end at it.
TEST_F(FontTest, AlignsLinesWithinTheWidth)
{
    const float width = 300.0f;
    for (TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        const engine::TextLayout layout = font_->layout("Pizza", 24.0f, width, align);
        ASSERT_EQ(layout.lines.size(), 1u);
        const float start = layout.glyphs.front().pen.x;
        const float expected = align == TextAlign::Left     ? 0.0f
                               : align == TextAlign::Center ? (width - layout.lines[0].width) / 2
                                                            : width - layout.lines[0].width;
        EXPECT_FLOAT_EQ(start, expected);
    }
}

// Catches malformed UTF-8 swallowing the following characters or reading
// past the end of the text.
TEST(FontUtf8Test, BadBytesBecomeReplacementCharacters)
{
    struct Case {
        std::string bytes;
        std::vector<std::uint32_t> codepoints;
    };
    const Case cases[] = {
        {"ab", {'a', 'b'}},         {"\xc3\xa9", {0xE9}},
        {"\xe9\x87\x8d", {0x91CD}}, {"\xf0\x9f\x8d\x95", {0x1F355}},
        {"\xc3", {0xFFFD}},         {"\xe9\x87x", {0xFFFD, 0xFFFD, 'x'}},
        {"\x80z", {0xFFFD, 'z'}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Font::decodeUtf8(c.bytes), c.codepoints);
}

// Catches Chinese texts (the game ships Chinese text tables) drawing as
// empty boxes, and the fallback face leaking into glyphs the main face has.
TEST_F(FontTest, ChineseGlyphsComeFromTheFallbackFace)
{
    std::string error;
    auto plain = Font::load(Font::defaultFontFile(), error);
    ASSERT_NE(plain, nullptr) << error;
    const std::uint32_t zhong = 0x4E2D; // the first character of "Chinese"
    EXPECT_FALSE(plain->hasGlyph(zhong)) << "the main face has no Chinese, so the test shows the fallback";
    ASSERT_TRUE(plain->addFallback(Font::fallbackFontFile(), error)) << error << " (fonts-wqy-microhei)";
    EXPECT_TRUE(plain->hasGlyph(zhong));
    EXPECT_GT(plain->advance(zhong, 32.0f), 20.0f);
    const Font::GlyphImage& image = plain->glyph(zhong, 32.0f);
    EXPECT_GT(image.size.x, 10.0f);
    EXPECT_GT(image.size.y, 10.0f);
    EXPECT_FLOAT_EQ(plain->advance('A', 32.0f), font_->advance('A', 32.0f));
    EXPECT_TRUE(font_->hasGlyph(zhong)) << "the default font brings the fallback along";

    const std::string self = std::string(CRUST_SOURCE_DIR) + "/tests/platform/render/FontTest.cpp";
    EXPECT_FALSE(plain->addFallback(self, error));
    EXPECT_TRUE(plain->hasGlyph(zhong)) << "a failed fallback leaves the old one in place";
}

// Catches a missing or broken font file crashing instead of failing.
TEST(FontLoadTest, NotAFontIsAnError)
{
    std::string error;
    EXPECT_EQ(Font::load("/nonexistent/font.ttf", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    const auto self = std::string(CRUST_SOURCE_DIR) + "/tests/platform/render/FontTest.cpp";
    EXPECT_EQ(Font::load(self, error), nullptr);
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos);
}

} // namespace

namespace {

// Catches raster sizes rounded to whole pixels (text at 25.5 pixels, a
// 34-unit label on a 540-wide window, would be drawn from 26-pixel bitmaps
// shrunk, so blurred), and sizes out of range or not a number reaching the
// rasteriser.
TEST(FontRasterSizeTest, NearestQuarterPixelWithinRange)
{
    const struct {
        float size, raster;
    } cases[] = {{24.0f, 24.0f}, {25.5f, 25.5f},   {16.875f, 17.0f}, {22.4f, 22.5f},       {0.2f, 1.0f},
                 {-3.0f, 1.0f},  {300.0f, 256.0f}, {1e30f, 256.0f},  {std::nanf(""), 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(engine::Font::rasterSize(c.size), c.raster);
    }
}

} // namespace
