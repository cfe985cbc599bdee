#include "platform/render/TextBlock.h"

namespace engine {

bool TextBlock::update(std::string_view text, std::shared_ptr<Font> font, float size, float maxWidth, TextAlign align)
{
    if (maxWidth < 0.0f)
        maxWidth = 0.0f;
    if (laidOut_ && text == text_ && font == font_ && size == size_ && maxWidth == maxWidth_ && align == align_)
        return false;
    text_.assign(text.data(), text.size());
    font_ = std::move(font);
    size_ = size;
    maxWidth_ = maxWidth;
    align_ = align;
    layout_ = font_ ? font_->layout(text_, size_, maxWidth_, align_) : TextLayout{};
    laidOut_ = true;
    ++layouts_;
    quads_.clear();
    quadsGeneration_ = 0;
    return true;
}

const std::vector<TextBlock::Quad>& TextBlock::quads(float drawScale) const
{
    if (!font_) {
        quads_.clear();
        return quads_;
    }
    const float pixels = drawScale == 1.0f ? size_ : size_ * drawScale;
    const float raster = Font::rasterSize(pixels);
    if (raster != quadsRaster_) {
        quadsRaster_ = raster;
        quadsGeneration_ = 0;
    }
    // Rasterising may fill the atlas and clear it, which spoils the quads
    // taken before; then they are taken once more.
    for (int attempt = 0; attempt < 2 && quadsGeneration_ != font_->atlasGeneration(); ++attempt) {
        const std::uint64_t generation = font_->atlasGeneration();
        quads_.clear();
        quads_.reserve(layout_.glyphs.size());
        for (const TextLayout::Glyph& g : layout_.glyphs) {
            const Font::GlyphImage& image = font_->glyph(g.codepoint, pixels);
            if (image.size.x <= 0.0f || image.rasterSize <= 0.0f)
                continue;
            // Raster pixels in the block's units: 1 / drawScale when the
            // raster size is the drawn size.
            const float scale = size_ / image.rasterSize;
            quads_.push_back({g.pen, image.offset * scale, image.size * scale, image.uvMin, image.uvMax});
        }
        quadsGeneration_ = font_->atlasGeneration() == generation ? generation : 0;
    }
    return quads_;
}

} // namespace engine
