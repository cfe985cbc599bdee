#pragma once
#include "platform/render/Font.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Text that is laid out once and kept: update() lays it out again only when
// the text, font, size, wrap width or alignment differs from what it holds,
// so drawing or measuring the same label every frame costs no layout. The
// glyph quads for drawing are looked up in the font's atlas on first use and
// again only after the atlas has been cleared.
class TextBlock {
public:
    // A placed glyph bitmap: its top-left is (origin + pen) + offset, both
    // already scaled to the text's size; uv in the font's atlas.
    struct Quad {
        glm::vec2 pen{0.0f};
        glm::vec2 offset{0.0f};
        glm::vec2 size{0.0f};
        glm::vec2 uvMin{0.0f}, uvMax{0.0f};
    };

    // maxWidth <= 0: no wrapping (as Font::layout). A null font lays out to
    // nothing. True if the text was laid out again.
    bool update(std::string_view text, std::shared_ptr<Font> font, float size, float maxWidth = 0.0f,
                TextAlign align = TextAlign::Left);

    const TextLayout& layout() const { return layout_; }
    // The preferred width and height, as Font::measure gives them.
    glm::vec2 size() const { return layout_.size; }
    const std::string& text() const { return text_; }
    const std::shared_ptr<Font>& font() const { return font_; }
    float fontSize() const { return size_; }
    float maxWidth() const { return maxWidth_; }
    TextAlign align() const { return align_; }
    // How many times update() has laid the text out.
    std::uint64_t layoutCount() const { return layouts_; }

    // The glyphs that have a bitmap, in layout order, for the text drawn
    // `drawScale` times its size (a transform's scale): the bitmaps are
    // rasterised for fontSize() * drawScale pixels, while pen, offset and
    // size stay in the block's own units. Rasterises what the atlas lacks,
    // so it is for the renderer; the reference holds until the next
    // update() or quads() call. Asking at another draw scale takes them again.
    const std::vector<Quad>& quads(float drawScale = 1.0f) const;

private:
    std::string text_;
    std::shared_ptr<Font> font_;
    float size_ = 0.0f;
    float maxWidth_ = 0.0f;
    TextAlign align_ = TextAlign::Left;
    bool laidOut_ = false;
    TextLayout layout_;
    std::uint64_t layouts_ = 0;
    mutable std::vector<Quad> quads_;
    mutable std::uint64_t quadsGeneration_ = 0; // the atlas generation of quads_, 0: none
    mutable float quadsRaster_ = 0.0f;          // the raster size of quads_
};

} // namespace engine
