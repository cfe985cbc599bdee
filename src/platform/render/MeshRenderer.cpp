/*
 * Sets a renderer's shape by name and loads its texture lazily, on the first texture() call after
 * the path changes.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"

namespace engine {

void MeshRenderer::setMesh(const std::string& name)
{
    if (auto parsed = Mesh::parseShape(name))
        shape_ = *parsed;
    else
        Log::warning("MeshRenderer: unknown mesh '" + name + "', keeping " + Mesh::shapeName(shape_));
}

void MeshRenderer::setTexturePath(const std::string& path)
{
    texturePath_ = path;
    texture_.reset();
    textureLoaded_ = false;
}

const std::shared_ptr<Texture>& MeshRenderer::texture()
{
    if (!textureLoaded_) {
        // Set before loading, so a missing file is looked up and logged once rather than on each
        // call; setTexturePath clears it for another try.
        textureLoaded_ = true;
        if (!texturePath_.empty()) {
            texture_ = Resources::load<Texture>(texturePath_);
            if (!texture_)
                Log::warning("MeshRenderer: texture '" + texturePath_ + "' not found");
        }
    }
    return texture_;
}

} // namespace engine
