#pragma once
#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

enum class TextAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

// Text laid out in a block whose top-left is (0, 0), y growing downwards.
struct TextLayout {
    struct Glyph {
        std::uint32_t codepoint = 0;
        glm::vec2 pen{0.0f}; // x of the glyph origin, y of the line's baseline
    };
    struct Line {
        std::size_t firstGlyph = 0;
        std::size_t glyphCount = 0;
        float width = 0.0f;
    };
    std::vector<Glyph> glyphs;
    std::vector<Line> lines;
    glm::vec2 size{0.0f}; // widest line, and lines x line height
    float lineHeight = 0.0f;
};

// A TrueType font. Measuring and laying out text needs no graphics context,
// so UI layout works headless; glyph bitmaps for drawing are rasterised on
// demand into one shared 8-bit atlas that the renderer uploads.
//
// Sizes are in pixels (the height from the lowest descender to the highest
// ascender, as TrueType scales). Text is UTF-8; bytes that do not decode
// show as U+FFFD. Lines break at '\n' and, when a width is given, between
// words; a word wider than the width breaks between characters.
//
// One thread at a time: measuring fills the font's caches of glyph metrics
// and kerning, and drawing fills the atlas.
class Font {
public:
    struct GlyphImage {
        glm::vec2 uvMin{0.0f}, uvMax{0.0f};
        glm::vec2 offset{0.0f}; // top-left of the bitmap from the pen, pixels at the raster size
        glm::vec2 size{0.0f};   // bitmap size, pixels at the raster size
        float rasterSize = 0.0f;
    };

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // nullptr (with `error`) if the file is missing or not a font.
    static std::shared_ptr<Font> load(const std::filesystem::path& file, std::string& error);
    // DejaVu Sans from the system fonts, loaded once, with WenQuanYi Micro
    // Hei as the fallback for Chinese; nullptr if DejaVu is not installed.
    static std::shared_ptr<Font> defaultFont();
    static const char* defaultFontFile();
    // The rounded display face for big friendly lettering (Comfortaa Bold
    // from the system fonts), loaded once, with the same Chinese fallback.
    // Without it installed: one warning, and defaultFont() in its place.
    static std::shared_ptr<Font> displayFont();
    static const char* displayFontFile();
    static const char* fallbackFontFile();

    // Glyphs this font lacks are taken from `file` (the first face of a
    // collection). False, with `error`, if it is not a font; nothing changes then.
    bool addFallback(const std::filesystem::path& file, std::string& error);
    // True if this font or its fallback draws the codepoint.
    bool hasGlyph(std::uint32_t codepoint) const;

    float lineHeight(float size) const;
    float ascent(float size) const;
    float advance(std::uint32_t codepoint, float size) const;
    float kerning(std::uint32_t left, std::uint32_t right, float size) const;

    // maxWidth <= 0: no wrapping. Lines are aligned within maxWidth when it
    // is given, otherwise within the widest line. Takes time linear in the
    // text: glyph indices, advances and kerning pairs are looked up in the
    // faces once and kept. Callers that draw the same text every frame keep
    // the result (TextBlock) instead of laying it out again.
    TextLayout layout(std::string_view text, float size, float maxWidth = 0.0f,
                      TextAlign align = TextAlign::Left) const;
    // The preferred width and height of the text at that size (a layout).
    glm::vec2 measure(std::string_view text, float size, float maxWidth = 0.0f) const;
    // Layouts made so far by layout() and measure(), for checking that text
    // is not laid out again when nothing about it changed.
    std::uint64_t layoutCount() const;
    // Characters looked at while wrapping (scanned for a word's end or
    // measured), so far: a few per character of the text, however long its
    // words, so wrapping stays linear.
    std::uint64_t wrapMeasureCount() const;

    // The bitmap of a glyph at `size`, rasterised at rasterSize(size).
    const GlyphImage& glyph(std::uint32_t codepoint, float size);
    // The size glyphs are rasterised at for text drawn at `size` pixels:
    // the nearest quarter pixel, so a bitmap lands on the screen's pixels
    // within an eighth of a pixel per size, from 1 to 256 (larger text
    // scales the 256-pixel bitmaps).
    static float rasterSize(float size);
    static constexpr int atlasSize = 1024;
    // The atlasSize x atlasSize 8-bit atlas. It is made at the first glyph
    // or the first call here, so a font that only measures text (headless)
    // never fills a megabyte of it.
    const std::vector<std::uint8_t>& atlasPixels() const;
    // Grows whenever the atlas changes; when it fills up it is cleared and
    // every GlyphImage obtained before is invalid.
    std::uint64_t atlasRevision() const { return atlasRevision_; }
    // Grows only when the atlas is cleared (full, or a fallback added): the
    // GlyphImages obtained at an earlier generation are invalid.
    std::uint64_t atlasGeneration() const { return atlasGeneration_; }

    static std::vector<std::uint32_t> decodeUtf8(std::string_view text);

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    mutable std::vector<std::uint8_t> atlas_; // empty until atlasPixels() is first needed
    std::unordered_map<std::uint64_t, GlyphImage> glyphs_;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    std::uint64_t atlasRevision_ = 1;
    std::uint64_t atlasGeneration_ = 1;
};

} // namespace engine
