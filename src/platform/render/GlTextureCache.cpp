/*
 * Keeps one GL texture per CPU image or font, keyed by the object's address. A lookup drops a
 * stale entry, creates the texture if there is none, binds it, and uploads the pixels when the
 * recorded revision differs from the source's. Entries hold weak pointers, so caching does not
 * keep an image alive; collect() frees the textures of those that are gone.
 */
#include "platform/render/GlTextureCache.h"

#include "platform/render/Font.h"
#include "platform/render/Texture.h"

#include <epoxy/gl.h>

namespace engine {
namespace {

GLuint createTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // No mipmaps are uploaded, and GL's default minifying filter needs them; without this the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

} // namespace

GlTextureCache::~GlTextureCache()
{
    clear();
}

unsigned int GlTextureCache::texture(const std::shared_ptr<Texture>& image)
{
    if (!image)
        return 0;
    Entry& entry = entries_[image.get()];
    // A new image can be allocated at the address of a destroyed one. The expired owner reveals
    // this, and the old texture is deleted rather than passed off as the new image's. A fresh
    // entry is expired too, but has no name yet.
    if (entry.owner.expired() && entry.name) {
        glDeleteTextures(1, &entry.name);
        entry.name = 0;
    }
    if (!entry.name) {
        entry.name = createTexture();
        entry.owner = image;
        entry.revision = 0;
    }
    glBindTexture(GL_TEXTURE_2D, entry.name);
    if (entry.revision != image->revision()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width(), image->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image->pixels().data());
        entry.revision = image->revision();
    }
    return entry.name;
}

unsigned int GlTextureCache::fontAtlas(const std::shared_ptr<Font>& font)
{
    if (!font)
        return 0;
    Entry& entry = entries_[font.get()];
    if (entry.owner.expired() && entry.name) {
        glDeleteTextures(1, &entry.name);
        entry.name = 0;
    }
    if (!entry.name) {
        entry.name = createTexture();
        entry.owner = font;
        // Atlas revisions start at 1, so 0 forces the first upload.
        entry.revision = 0;
    }
    glBindTexture(GL_TEXTURE_2D, entry.name);
    if (entry.revision != font->atlasRevision()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::atlasSize, Font::atlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     font->atlasPixels().data());
        entry.revision = font->atlasRevision();
    }
    return entry.name;
}

void GlTextureCache::collect()
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.owner.expired()) {
            if (it->second.name)
                glDeleteTextures(1, &it->second.name);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlTextureCache::clear()
{
    for (auto& [key, entry] : entries_) {
        if (entry.name)
            glDeleteTextures(1, &entry.name);
    }
    entries_.clear();
}

} // namespace engine
