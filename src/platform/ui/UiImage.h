#pragma once
#include "platform/ui/UiElement.h"

#include <memory>
#include <string>

namespace engine {

class Texture;

// An image (kind image) or a loader (kind loader, whose sprite code sets
// by resource path at run time). Without a sprite it draws its colour as a
// rectangle with rounded corners of `radius` units (nothing when the colour
// is fully transparent). With a sprite the colour tints it; a non-zero
// border draws it nine-sliced (left, top, right, bottom in image pixels,
// which are UI units: the frame is drawn that thick on the 720 x 1280
// logical screen and scales with the window and the element).
class UiImage : public UiElement {
public:
    explicit UiImage(Kind kind = Kind::Image) : UiElement(kind) {}

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
    const std::string& spritePath() const { return spritePath_; }
    // Loads the PNG at that resource path ("Panels/common/button"). False,
    // with a warning, when it cannot be found or read; the old sprite stays.
    // "" clears the sprite.
    bool setSprite(const std::string& resourcePath);

    glm::vec4 color{1.0f};
    glm::vec4 border{0.0f};
    float radius = 0.0f;

protected:
    void drawSelf(DrawList2D& list, float alpha) const override;
    // Draws the sprite or the shape in `colour` instead of `color`.
    void drawBackground(DrawList2D& list, float alpha, const glm::vec4& colour) const;
    glm::vec3 tint() const override { return glm::vec3(color); }
    void setTint(const glm::vec3& rgb) override { color = glm::vec4(rgb, color.a); }

private:
    std::shared_ptr<Texture> texture_;
    std::string spritePath_;
};

} // namespace engine
