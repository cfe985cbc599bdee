/*
 * Swaps an image's sprite for the current language's version when the widget is created, by
 * rewriting the language segment of its resource path.
 */
#include "localization/CustomImage.h"

#include "localization/Language.h"
#include "platform/resources/Resources.h"

#include <memory>

namespace {

// `path` with every "/"-separated segment equal to `from` replaced by `to`.
std::string swapSegment(const std::string& path, const std::string& from, const std::string& to)
{
    // Compares whole segments, so with "en" to "zh_TW", "UI/menu/en" becomes "UI/menu/zh_TW" and
    // "menu" stays intact. An empty segment is kept, so leading or doubled slashes survive.
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        out += segment == from ? to : segment;
        if (slash == std::string::npos)
            return out;
        out += '/';
        start = slash + 1;
    }
}

} // namespace

void CustomImage::cheackLocationSprite()
{
    // Both are read before setSpritePath replaces them: the release below compares the old texture
    // with the new one and needs the old path to unload it.
    const std::shared_ptr<engine::Texture> before = sprite();
    const std::string beforePath = spritePath();
    if (m_isLocationSprite && !m_defaultImgpath.empty()) {
        const std::string from = Language::getLanguageCode(m_defaultanguage);
        const std::string to = Language::getLanguageCode();
        if (from != to) {
            setSpritePath(swapSegment(m_defaultImgpath, from, to));
            setNativeSize();
            // Other holders of the old texture keep it; the cache lets go.
            if (before && before != sprite() && !beforePath.empty())
                engine::Resources::unload(beforePath);
        }
    }
    setNativeSize();
}

void CustomImage::onCreate()
{
    engine::CanvasImage::onCreate();
    cheackLocationSprite();
}
