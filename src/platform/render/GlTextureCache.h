#pragma once
#include <cstdint>
#include <map>
#include <memory>

namespace engine {

class Font;
class Texture;

// GL textures for the engine's CPU images: uploaded on first use and again
// when the image's revision changes; dropped once the image is gone. Needs
// the GL context current.
class GlTextureCache {
public:
    ~GlTextureCache();
    // The GL name of `texture` (RGBA, linear filtering, clamped).
    unsigned int texture(const std::shared_ptr<Texture>& texture);
    // The GL name of the font's glyph atlas (one red channel = coverage).
    unsigned int fontAtlas(const std::shared_ptr<Font>& font);
    // Frees the textures of images that no longer exist.
    void collect();
    void clear();

private:
    struct Entry {
        std::weak_ptr<const void> owner;
        unsigned int name = 0;
        std::uint64_t revision = 0;
    };
    std::map<const void*, Entry> entries_;
};

} // namespace engine
