#include "platform/render/Font.h"

#include "platform/core/Log.h"
#include "platform/render/FontFile.h"
#include "platform/render/GlyphScratch.h"

// The rasteriser's scratch memory comes from a pool that keeps it between glyphs.
#define STBTT_malloc(size, user) ((void)(user), engine::GlyphScratch::local().take(size))
#define STBTT_free(block, user) ((void)(user), engine::GlyphScratch::local().give(block))
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace engine {

struct Font::Impl {
    std::shared_ptr<const FontFile> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    // Glyphs this face lacks (Chinese, say) come from the fallback face.
    std::shared_ptr<const FontFile> fallbackData;
    stbtt_fontinfo fallback{};
    bool hasFallback = false;

    // What a codepoint resolves to, looked up in the faces once: the face
    // that draws it (0 this one, 1 the fallback), its glyph index there and
    // its advance in that face's units.
    struct Metrics {
        int glyph = 0;
        int advance = 0;
        int face = 0;
        bool known = false;
    };
    static constexpr std::uint32_t directCount = 256;
    Metrics direct[directCount];
    std::unordered_map<std::uint32_t, Metrics> others;
    // Kerning in font units by face and glyph pair.
    std::unordered_map<std::uint64_t, int> kerns;
    static constexpr std::size_t maxKerns = 1u << 16;
    std::uint64_t layouts = 0;
    std::uint64_t measured = 0; // characters measured while wrapping

    const stbtt_fontinfo& face(int which) const { return which == 1 ? fallback : info; }

    const Metrics& metrics(std::uint32_t codepoint)
    {
        Metrics* m = nullptr;
        if (codepoint < directCount) {
            m = &direct[codepoint];
        } else {
            m = &others[codepoint];
        }
        if (m->known)
            return *m;
        const int cp = static_cast<int>(codepoint);
        m->glyph = stbtt_FindGlyphIndex(&info, cp);
        m->face = 0;
        if (hasFallback && m->glyph == 0) {
            if (const int g = stbtt_FindGlyphIndex(&fallback, cp); g != 0) {
                m->glyph = g;
                m->face = 1;
            }
        }
        int bearing = 0;
        stbtt_GetGlyphHMetrics(&face(m->face), m->glyph, &m->advance, &bearing);
        m->known = true;
        return *m;
    }

    // In font units; 0 between glyphs of two faces.
    int kern(const Metrics& left, const Metrics& right)
    {
        if (left.face != right.face)
            return 0;
        const stbtt_fontinfo& f = face(left.face);
        if (!f.kern && !f.gpos)
            return 0;
        const std::uint64_t key = (static_cast<std::uint64_t>(left.face) << 40) |
                                  (static_cast<std::uint64_t>(static_cast<std::uint32_t>(left.glyph)) << 20) |
                                  static_cast<std::uint32_t>(right.glyph);
        if (auto it = kerns.find(key); it != kerns.end())
            return it->second;
        if (kerns.size() >= maxKerns)
            kerns.clear();
        const int k = stbtt_GetGlyphKernAdvance(&f, left.glyph, right.glyph);
        kerns.emplace(key, k);
        return k;
    }

    void forgetMetrics()
    {
        for (Metrics& m : direct)
            m = Metrics{};
        others.clear();
        kerns.clear();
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
    return font;
}

const std::vector<std::uint8_t>& Font::atlasPixels() const
{
    if (atlas_.empty())
        atlas_.assign(static_cast<std::size_t>(atlasSize) * atlasSize, 0);
    return atlas_;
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
    impl_->forgetMetrics();
    glyphs_.clear();
    ++atlasGeneration_;
    std::fill(atlas_.begin(), atlas_.end(), 0);
    shelfX_ = shelfY_ = 1;
    shelfHeight_ = 0;
    ++atlasRevision_;
    return true;
}

bool Font::hasGlyph(std::uint32_t codepoint) const
{
    return impl_->metrics(codepoint).glyph != 0;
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

const char* Font::displayFontFile()
{
    return "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
}

std::shared_ptr<Font> Font::displayFont()
{
    static std::once_flag once;
    static std::shared_ptr<Font> font;
    std::call_once(once, [] {
        std::string error;
        font = load(displayFontFile(), error);
        if (!font) {
            Log::warning(error + "; the UI lettering uses DejaVu Sans instead (install fonts-comfortaa)");
            font = defaultFont();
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
    const Impl::Metrics& m = impl_->metrics(codepoint);
    return static_cast<float>(m.advance) * scaleFor(impl_->face(m.face), size);
}

float Font::kerning(std::uint32_t left, std::uint32_t right, float size) const
{
    const Impl::Metrics l = impl_->metrics(left);
    const Impl::Metrics& r = impl_->metrics(right);
    return static_cast<float>(impl_->kern(l, r)) * scaleFor(impl_->face(l.face), size);
}

std::uint64_t Font::layoutCount() const
{
    return impl_->layouts;
}

std::uint64_t Font::wrapMeasureCount() const
{
    return impl_->measured;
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
    ++impl_->layouts;
    TextLayout result;
    result.lineHeight = lineHeight(size);

    // Each character once: its advance and the kerning towards the next
    // character of the same paragraph, at this size. '\r' is dropped.
    struct Item {
        std::uint32_t codepoint;
        float advance;
        float kernNext;
    };
    const float scales[2] = {scaleFor(impl_->info, size), impl_->hasFallback ? scaleFor(impl_->fallback, size) : 0.0f};
    std::vector<Item> items;
    items.reserve(text.size());
    std::vector<std::size_t> paragraphEnds; // items[end] starts the next paragraph
    {
        const std::vector<std::uint32_t> cps = decodeUtf8(text);
        const Impl::Metrics* previous = nullptr;
        for (std::uint32_t cp : cps) {
            if (cp == '\n') {
                paragraphEnds.push_back(items.size());
                previous = nullptr;
                continue;
            }
            if (cp == '\r')
                continue;
            // Entries stay where they are as others are added.
            const Impl::Metrics& m = impl_->metrics(cp);
            if (previous)
                items.back().kernNext = static_cast<float>(impl_->kern(*previous, m)) * scales[previous->face];
            items.push_back({cp, static_cast<float>(m.advance) * scales[m.face], 0.0f});
            previous = &m;
        }
        paragraphEnds.push_back(items.size());
    }
    const auto isSpace = [&](std::size_t i) { return items[i].codepoint == ' '; };
    // Widths add advance, kerning, advance, ... from the first character on,
    // so a line measures the same however it was built up.
    const auto widthOf = [&](std::size_t begin, std::size_t end) {
        float w = 0.0f;
        for (std::size_t i = begin; i < end; ++i) {
            w += items[i].advance;
            if (i + 1 < end)
                w += items[i].kernNext;
        }
        return w;
    };

    // Lines as ranges of items. Greedy: a word (with the spaces before it)
    // joins the line if the line stays within the width; else it starts the
    // next line, and the spaces that caused the break are dropped. A word
    // alone wider than the line breaks between characters. Each character
    // is measured at most twice, so this is linear in the text.
    struct Range {
        std::size_t begin, end;
    };
    std::vector<Range> lines;
    std::size_t paragraphBegin = 0;
    for (std::size_t paragraphEnd : paragraphEnds) {
        const std::size_t pe = paragraphEnd;
        if (maxWidth <= 0.0f) {
            lines.push_back({paragraphBegin, pe});
            paragraphBegin = pe;
            continue;
        }
        bool lineEmpty = true, any = false;
        std::size_t lineBegin = paragraphBegin;
        float lineWidth = 0.0f;
        std::size_t i = paragraphBegin;
        // The word found last, [wordBegin, wordEnd): a line piece broken
        // off it leaves i inside it, and its end is not looked for again.
        std::size_t wordBegin = pe, wordEnd = pe;
        while (i < pe) {
            std::size_t j = i;
            if (i > wordBegin && i < wordEnd) {
                j = wordEnd;
            } else {
                while (j < pe && isSpace(j))
                    ++j;
                while (j < pe && !isSpace(j))
                    ++j;
                impl_->measured += j - i;
                wordBegin = i;
                wordEnd = j;
            }
            // The line's width with items [i, j) added, measured only as
            // far as it still fits: a word far wider than the line is not
            // measured whole for each of its pieces.
            float w = lineEmpty ? 0.0f : lineWidth;
            for (std::size_t k = i; k < j && w <= maxWidth; ++k) {
                if (k > i || !lineEmpty)
                    w += items[k - 1].kernNext;
                w += items[k].advance;
                ++impl_->measured;
            }
            if (w <= maxWidth) {
                if (lineEmpty)
                    lineBegin = i;
                lineEmpty = false;
                lineWidth = w;
                i = j;
                continue;
            }
            if (lineEmpty) {
                // A word alone wider than the line: as many characters as
                // fit, and always at least one.
                std::size_t k = i;
                while (k < pe && isSpace(k))
                    ++k;
                const std::size_t pieceBegin = k;
                float pieceWidth = 0.0f;
                while (k < j) {
                    const float next =
                        k == pieceBegin ? items[k].advance : pieceWidth + items[k - 1].kernNext + items[k].advance;
                    ++impl_->measured;
                    if (next > maxWidth && k > pieceBegin)
                        break;
                    pieceWidth = next;
                    ++k;
                }
                lines.push_back({pieceBegin, k});
                any = true;
                i = k;
                continue;
            }
            lines.push_back({lineBegin, i});
            any = true;
            lineEmpty = true;
            while (i < pe && isSpace(i))
                ++i;
        }
        if (!lineEmpty)
            lines.push_back({lineBegin, i});
        else if (!any)
            lines.push_back({i, i});
        paragraphBegin = pe;
    }

    // Trailing spaces do not count towards alignment.
    std::vector<float> widths;
    widths.reserve(lines.size());
    float widest = 0.0f;
    for (const Range& line : lines) {
        std::size_t end = line.end;
        while (end > line.begin && isSpace(end - 1))
            --end;
        widths.push_back(widthOf(line.begin, end));
        widest = std::max(widest, widths.back());
    }
    const float box = maxWidth > 0.0f ? maxWidth : widest;
    const float base = ascent(size);
    result.glyphs.reserve(items.size());
    result.lines.reserve(lines.size());
    for (std::size_t li = 0; li < lines.size(); ++li) {
        TextLayout::Line line;
        line.firstGlyph = result.glyphs.size();
        line.width = widths[li];
        float x = align == TextAlign::Left     ? 0.0f
                  : align == TextAlign::Center ? (box - line.width) * 0.5f
                                               : box - line.width;
        const float y = base + static_cast<float>(li) * result.lineHeight;
        for (std::size_t i = lines[li].begin; i < lines[li].end; ++i) {
            result.glyphs.push_back({items[i].codepoint, glm::vec2(x, y)});
            x += items[i].advance;
            if (i + 1 < lines[li].end)
                x += items[i].kernNext;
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

float Font::rasterSize(float size)
{
    // Quarter pixels; NaN goes to the smallest size.
    const float quarters = std::round(size * 4.0f);
    return quarters >= 4.0f ? std::min(quarters, 1024.0f) / 4.0f : 1.0f;
}

const Font::GlyphImage& Font::glyph(std::uint32_t codepoint, float size)
{
    const float raster = rasterSize(size);
    const std::uint64_t key = (static_cast<std::uint64_t>(raster * 4.0f) << 32) | codepoint;
    if (auto it = glyphs_.find(key); it != glyphs_.end())
        return it->second;

    const Impl::Metrics& m = impl_->metrics(codepoint);
    const stbtt_fontinfo& face = impl_->face(m.face);
    const float scale = scaleFor(face, raster);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&face, m.glyph, scale, scale, &x0, &y0, &x1, &y1);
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
        ++atlasGeneration_;
    }
    GlyphImage image;
    image.rasterSize = raster;
    image.offset = glm::vec2(static_cast<float>(x0), static_cast<float>(y0));
    image.size = glm::vec2(static_cast<float>(w), static_cast<float>(h));
    if (w > 0 && h > 0) {
        atlasPixels();
        stbtt_MakeGlyphBitmap(&face, atlas_.data() + shelfY_ * atlasSize + shelfX_, w, h, atlasSize, scale, scale,
                              m.glyph);
        image.uvMin =
            glm::vec2(static_cast<float>(shelfX_), static_cast<float>(shelfY_)) / static_cast<float>(atlasSize);
        image.uvMax =
            glm::vec2(static_cast<float>(shelfX_ + w), static_cast<float>(shelfY_ + h)) / static_cast<float>(atlasSize);
        shelfX_ += w + 1;
        shelfHeight_ = std::max(shelfHeight_, h);
        ++atlasRevision_;
    }
    return glyphs_[key] = image;
}

} // namespace engine
