#include "platform/render/Font.h"

#include "platform/core/Log.h"
#include "platform/render/FontFile.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace engine {

struct Font::Impl {
    std::shared_ptr<const FontFile> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    // Glyphs this face lacks (Chinese, say) come from the fallback face.
    std::shared_ptr<const FontFile> fallbackData;
    stbtt_fontinfo fallback{};
    bool hasFallback = false;

    const stbtt_fontinfo& faceFor(std::uint32_t codepoint) const
    {
        const int cp = static_cast<int>(codepoint);
        if (hasFallback && stbtt_FindGlyphIndex(&info, cp) == 0 && stbtt_FindGlyphIndex(&fallback, cp) != 0)
            return fallback;
        return info;
    }
};

Font::~Font() = default;

const char* Font::defaultFontFile()
{
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

namespace {

// True if the table directory at `offset` and every table it lists lie
// inside the file. The TrueType reader trusts them, so a cut file would
// otherwise be read past its end.
bool tablesInside(const FontFile& file, int offset)
{
    const auto be = [&](std::size_t at, int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | file.data()[at + static_cast<std::size_t>(i)];
        return v;
    };
    const auto start = static_cast<std::size_t>(offset);
    if (start + 12 > file.size())
        return false;
    const std::size_t tables = be(start + 4, 2);
    if (start + 12 + 16 * tables > file.size())
        return false;
    for (std::size_t t = 0; t < tables; ++t) {
        const std::size_t record = start + 12 + 16 * t;
        const std::uint64_t tableOffset = be(record + 8, 4), tableLength = be(record + 12, 4);
        if (tableOffset + tableLength > file.size())
            return false;
    }
    return true;
}

// Maps a TrueType file (the first face of a collection), shared with every
// other font on the same file, and sets `info` up on its bytes; false, with
// `error`, if it is not a font.
bool readFace(const std::filesystem::path& file, std::shared_ptr<const FontFile>& data, stbtt_fontinfo& info,
              std::string& error)
{
    data = FontFile::open(file, error);
    if (!data)
        return false;
    const int offset = data->size() < 16 ? -1 : stbtt_GetFontOffsetForIndex(data->data(), 0);
    if (offset < 0 || !tablesInside(*data, offset) || !stbtt_InitFont(&info, data->data(), offset)) {
        data.reset();
        error = file.string() + " is not a TrueType font";
        return false;
    }
    return true;
}

} // namespace

std::shared_ptr<Font> Font::load(const std::filesystem::path& file, std::string& error)
{
    auto impl = std::make_unique<Impl>();
    if (!readFace(file, impl->data, impl->info, error))
        return nullptr;
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    std::shared_ptr<Font> font(new Font());
    font->impl_ = std::move(impl);
    font->atlas_.assign(static_cast<std::size_t>(atlasSize) * atlasSize, 0);
    return font;
}

const char* Font::fallbackFontFile()
{
    return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
}

bool Font::addFallback(const std::filesystem::path& file, std::string& error)
{
    // Read into spares first, so a file that is not a font changes nothing.
    std::shared_ptr<const FontFile> data;
    stbtt_fontinfo info{};
    if (!readFace(file, data, info, error))
        return false;
    // `info` points into the mapping, which the moved pointer keeps alive.
    impl_->fallbackData = std::move(data);
    impl_->fallback = info;
    impl_->hasFallback = true;
    glyphs_.clear();
    std::fill(atlas_.begin(), atlas_.end(), 0);
    shelfX_ = shelfY_ = 1;
    shelfHeight_ = 0;
    ++atlasRevision_;
    return true;
}

bool Font::hasGlyph(std::uint32_t codepoint) const
{
    return stbtt_FindGlyphIndex(&impl_->faceFor(codepoint), static_cast<int>(codepoint)) != 0;
}

std::shared_ptr<Font> Font::defaultFont()
{
    static std::once_flag once;
    static std::shared_ptr<Font> font;
    std::call_once(once, [] {
        std::string error;
        font = load(defaultFontFile(), error);
        if (!font) {
            Log::error(error + " (install fonts-dejavu-core)");
            return;
        }
        if (!font->addFallback(fallbackFontFile(), error))
            Log::warning(error + "; Chinese texts will show as boxes (install fonts-wqy-microhei)");
    });
    return font;
}

namespace {
float scaleFor(const stbtt_fontinfo& info, float size)
{
    return stbtt_ScaleForPixelHeight(&info, size);
}
} // namespace

float Font::lineHeight(float size) const
{
    return static_cast<float>(impl_->ascent - impl_->descent + impl_->lineGap) * scaleFor(impl_->info, size);
}

float Font::ascent(float size) const
{
    return static_cast<float>(impl_->ascent) * scaleFor(impl_->info, size);
}

float Font::advance(std::uint32_t codepoint, float size) const
{
    const stbtt_fontinfo& face = impl_->faceFor(codepoint);
    int advanceWidth = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&face, static_cast<int>(codepoint), &advanceWidth, &bearing);
    return static_cast<float>(advanceWidth) * scaleFor(face, size);
}

float Font::kerning(std::uint32_t left, std::uint32_t right, float size) const
{
    const stbtt_fontinfo& face = impl_->faceFor(left);
    if (&face != &impl_->faceFor(right))
        return 0.0f; // no kerning between glyphs of two faces
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&face, static_cast<int>(left), static_cast<int>(right))) *
           scaleFor(face, size);
}

std::vector<std::uint32_t> Font::decodeUtf8(std::string_view text)
{
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int extra = 0;
        std::uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07u;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const std::size_t at = i + static_cast<std::size_t>(k);
            if (at >= n || (s[at] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[at] & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

TextLayout Font::layout(std::string_view text, float size, float maxWidth, TextAlign align) const
{
    TextLayout result;
    result.lineHeight = lineHeight(size);
    const std::vector<std::uint32_t> cps = decodeUtf8(text);

    // Break into lines of codepoints first, then place them.
    std::vector<std::vector<std::uint32_t>> lines;
    auto widthOf = [&](const std::vector<std::uint32_t>& line) {
        float w = 0.0f;
        for (std::size_t i = 0; i < line.size(); ++i) {
            w += advance(line[i], size);
            if (i + 1 < line.size())
                w += kerning(line[i], line[i + 1], size);
        }
        return w;
    };
    std::vector<std::uint32_t> paragraph;
    auto flushParagraph = [&] {
        if (maxWidth <= 0.0f) {
            lines.push_back(paragraph);
            return;
        }
        std::vector<std::uint32_t> line;
        std::size_t i = 0;
        bool any = false;
        while (i < paragraph.size()) {
            // Next word with its leading spaces.
            std::size_t j = i;
            while (j < paragraph.size() && paragraph[j] == ' ')
                ++j;
            while (j < paragraph.size() && paragraph[j] != ' ')
                ++j;
            std::vector<std::uint32_t> candidate = line;
            candidate.insert(candidate.end(), paragraph.begin() + static_cast<std::ptrdiff_t>(i),
                             paragraph.begin() + static_cast<std::ptrdiff_t>(j));
            if (widthOf(candidate) <= maxWidth || line.empty()) {
                if (widthOf(candidate) <= maxWidth) {
                    line = std::move(candidate);
                    i = j;
                    continue;
                }
                // A word alone wider than the line: break between characters.
                std::size_t k = i;
                while (k < paragraph.size() && paragraph[k] == ' ' && line.empty())
                    ++k;
                std::vector<std::uint32_t> piece;
                while (k < j) {
                    piece.push_back(paragraph[k]);
                    if (widthOf(piece) > maxWidth && piece.size() > 1) {
                        piece.pop_back();
                        break;
                    }
                    ++k;
                }
                lines.push_back(piece);
                any = true;
                i = k;
                continue;
            }
            lines.push_back(line);
            any = true;
            line.clear();
            // The spaces that caused the break are dropped.
            while (i < paragraph.size() && paragraph[i] == ' ')
                ++i;
        }
        if (!line.empty() || !any)
            lines.push_back(line);
    };
    for (std::uint32_t cp : cps) {
        if (cp == '\n') {
            flushParagraph();
            paragraph.clear();
        } else if (cp != '\r') {
            paragraph.push_back(cp);
        }
    }
    flushParagraph();

    float widest = 0.0f;
    std::vector<float> widths;
    for (const auto& line : lines) {
        // Trailing spaces do not count towards alignment.
        std::vector<std::uint32_t> trimmed = line;
        while (!trimmed.empty() && trimmed.back() == ' ')
            trimmed.pop_back();
        widths.push_back(widthOf(trimmed));
        widest = std::max(widest, widths.back());
    }
    const float box = maxWidth > 0.0f ? maxWidth : widest;
    const float base = ascent(size);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        TextLayout::Line line;
        line.firstGlyph = result.glyphs.size();
        line.width = widths[li];
        float x = align == TextAlign::Left ? 0.0f : align == TextAlign::Center ? (box - line.width) * 0.5f : box - line.width;
        const float y = base + static_cast<float>(li) * result.lineHeight;
        const auto& cpsLine = lines[li];
        for (std::size_t i = 0; i < cpsLine.size(); ++i) {
            result.glyphs.push_back({cpsLine[i], glm::vec2(x, y)});
            x += advance(cpsLine[i], size);
            if (i + 1 < cpsLine.size())
                x += kerning(cpsLine[i], cpsLine[i + 1], size);
        }
        line.glyphCount = result.glyphs.size() - line.firstGlyph;
        result.lines.push_back(line);
    }
    result.size = glm::vec2(widest, static_cast<float>(lines.size()) * result.lineHeight);
    return result;
}

glm::vec2 Font::measure(std::string_view text, float size, float maxWidth) const
{
    return layout(text, size, maxWidth).size;
}

const Font::GlyphImage& Font::glyph(std::uint32_t codepoint, float size)
{
    const int raster = std::clamp(static_cast<int>(std::lround(size)), 1, 256);
    const std::uint64_t key = (static_cast<std::uint64_t>(raster) << 32) | codepoint;
    if (auto it = glyphs_.find(key); it != glyphs_.end())
        return it->second;

    const stbtt_fontinfo& face = impl_->faceFor(codepoint);
    const float scale = scaleFor(face, static_cast<float>(raster));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&face, static_cast<int>(codepoint), scale, scale, &x0, &y0, &x1, &y1);
    const int w = std::max(0, x1 - x0), h = std::max(0, y1 - y0);
    if (w + 2 >= atlasSize || h + 2 >= atlasSize)
        return glyphs_[key];
    if (shelfX_ + w + 1 >= atlasSize) {
        shelfX_ = 1;
        shelfY_ += shelfHeight_ + 1;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + 1 >= atlasSize) {
        // Full: start again. Callers fetch glyphs per draw, so nothing keeps
        // the old positions for long.
        std::fill(atlas_.begin(), atlas_.end(), 0);
        glyphs_.clear();
        shelfX_ = shelfY_ = 1;
        shelfHeight_ = 0;
    }
    GlyphImage image;
    image.rasterSize = raster;
    image.offset = glm::vec2(static_cast<float>(x0), static_cast<float>(y0));
    image.size = glm::vec2(static_cast<float>(w), static_cast<float>(h));
    if (w > 0 && h > 0) {
        stbtt_MakeCodepointBitmap(&face, atlas_.data() + shelfY_ * atlasSize + shelfX_, w, h, atlasSize, scale,
                                  scale, static_cast<int>(codepoint));
        image.uvMin = glm::vec2(static_cast<float>(shelfX_), static_cast<float>(shelfY_)) / static_cast<float>(atlasSize);
        image.uvMax = glm::vec2(static_cast<float>(shelfX_ + w), static_cast<float>(shelfY_ + h)) / static_cast<float>(atlasSize);
        shelfX_ += w + 1;
        shelfHeight_ = std::max(shelfHeight_, h);
        ++atlasRevision_;
    }
    return glyphs_[key] = image;
}

} // namespace engine
