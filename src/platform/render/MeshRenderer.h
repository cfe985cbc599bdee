#pragma once
#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace engine {

class Texture;

// Draws one built-in shape with a simple material at its object's pose.
// The material: a base colour (alpha below 1 draws it see-through, after
// the solid objects), an optional texture multiplied with it, and lit or
// unlit shading. Objects with the same shape and material are drawn
// together in one call.
class MeshRenderer : public Component {
public:
    glm::vec4 color{1.0f};
    bool lit = true;
    // A soft dark blob on the surface below the object.
    bool castShadow = false;
    // Whether blob shadows of other objects land on this one.
    bool receiveShadow = true;

    PrimitiveShape shape() const { return shape_; }
    void setShape(PrimitiveShape shape) { shape_ = shape; }
    // By name (see Mesh::parseShape); an unknown name logs a warning and keeps
    // the shape it had (a box by default).
    void setMesh(const std::string& name);

    // A ".png" resource path; "" for none. Loaded on first draw.
    const std::string& texturePath() const { return texturePath_; }
    void setTexturePath(const std::string& path);
    // The loaded texture, or nullptr (none set, or the file was missing).
    const std::shared_ptr<Texture>& texture();

    bool isTransparent() const { return color.a < 0.999f; }

private:
    PrimitiveShape shape_ = PrimitiveShape::Box;
    std::string texturePath_;
    std::shared_ptr<Texture> texture_;
    bool textureLoaded_ = false;
};

} // namespace engine
