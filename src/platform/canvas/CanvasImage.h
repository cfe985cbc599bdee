#pragma once
#include "platform/canvas/CanvasGraphic.h"

#include <memory>
#include <string>

namespace engine {

class Texture;

// An image of a canvas: a sprite (a PNG by resource path) stretched over the
// element (simple), or cut into nine slices whose corners keep their size
// (sliced, with `border` left, top, right, bottom in sprite pixels). One
// sprite pixel is one unit of the canvas. With no sprite path it paints its
// colour over the rectangle (a backdrop or veil); with a path that loads
// nothing it paints nothing.
class CanvasImage : public CanvasGraphic {
public:
    enum class Type { Simple = 0, Sliced = 1 };

    // "imageType" in templates, where "type" names the component.
    Type type = Type::Simple;
    glm::vec4 border{0.0f};

    // Loads the sprite now; "" clears it. A path that finds nothing, leaves
    // its root or is not a PNG logs one warning naming the path and the
    // object, and leaves the image without a sprite.
    void setSpritePath(const std::string& path);
    const std::string& spritePath() const { return spritePath_; }
    // nullptr while there is none.
    const std::shared_ptr<Texture>& sprite() const { return sprite_; }
    // Shows `sprite` (nullptr: none) and keeps `path` as its name.
    void setSprite(std::shared_ptr<Texture> sprite, std::string path = {});

    // Sizes the element to the sprite's pixel size; nothing without a sprite.
    void setNativeSize();

    glm::vec2 preferredSize(float width) const override;
    void draw(DrawList2D& list, const Rect2D& screen, float unitScale) const override;

private:
    std::string spritePath_;
    std::shared_ptr<Texture> sprite_;
};

} // namespace engine
