/*
 * Holds an image element's texture and the path it came from, and draws it as one stretched
 * picture or as nine slices. The path matters even without a texture: with neither, the element is
 * a plain coloured rectangle, while a path whose texture is absent draws nothing. The texture's
 * pixel size is also the preferred size and the native size.
 */
#include "platform/canvas/CanvasImage.h"

#include "platform/canvas/RectLayout.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"

#include <algorithm>

namespace engine {

void CanvasImage::setSpritePath(const std::string& path)
{
    spritePath_ = path;
    // Cleared first, so an empty, refused or failed path does not leave the previous picture
    // showing.
    sprite_.reset();
    if (path.empty())
        return;
    const std::string where = "image on '" + sceneObject().name() + "': sprite '" + path + "'";
    // Checked before loading, so a path that leads out of the resource folders is never opened.
    // spritePath_ keeps it all the same, and draw() then paints nothing.
    if (!Resources::isSafePath(path)) {
        Log::warning(where + " leaves the resource folders");
        return;
    }
    sprite_ = Resources::load<Texture>(path);
    // A file that is there but not a PNG has been reported, with its name, by
    // the loader.
    if (!sprite_ && !Resources::exists(path, Texture::fileExtensions()))
        Log::warning(where + " not found");
}

void CanvasImage::setSprite(std::shared_ptr<Texture> sprite, std::string path)
{
    sprite_ = std::move(sprite);
    spritePath_ = std::move(path);
}

void CanvasImage::setNativeSize()
{
    if (!sprite_)
        return;
    RectLayout::of(sceneObject())
        .setSize({static_cast<float>(sprite_->width()), static_cast<float>(sprite_->height())});
}

glm::vec2 CanvasImage::preferredSize(float) const
{
    return sprite_ ? glm::vec2(static_cast<float>(sprite_->width()), static_cast<float>(sprite_->height()))
                   : glm::vec2(0.0f);
}

void CanvasImage::draw(DrawList2D& list, const Rect2D& screen, float unitScale) const
{
    const glm::vec4 paint = paintColour();
    if (screen.empty() || paint.a <= 0.0f)
        return;
    if (!sprite_) {
        if (spritePath_.empty())
            list.fillRect(screen, paint);
        return;
    }
    if (type != Type::Sliced) {
        list.image(screen, sprite_, paint);
        return;
    }
    // Nine slices: the corners keep their size (scaled with the canvas),
    // shrunk in proportion when the rectangle is smaller than the borders.
    const float tw = static_cast<float>(sprite_->width()), th = static_cast<float>(sprite_->height());
    // The border is left, top, right, bottom in texture pixels; each is held between 0 and the
    // texture's width or height.
    const glm::vec4 b = glm::clamp(border, glm::vec4(0.0f), glm::vec4(tw, th, tw, th));
    float left = b.x * unitScale, top = b.y * unitScale, right = b.z * unitScale, bottom = b.w * unitScale;
    if (left + right > screen.width) {
        // Borders of 20 and 20 pixels in a width of 30 give k = 0.75, so both become 15 and the
        // middle column has no width left.
        const float k = screen.width / (left + right);
        left *= k;
        right *= k;
    }
    if (top + bottom > screen.height) {
        const float k = screen.height / (top + bottom);
        top *= k;
        bottom *= k;
    }
    const float xs[4] = {screen.x, screen.x + left, screen.right() - right, screen.right()};
    const float ys[4] = {screen.y, screen.y + top, screen.bottom() - bottom, screen.bottom()};
    // Texture fractions use the unscaled, unshrunk borders: 16 pixels on each side of a 64 pixel
    // texture give 0, 0.25, 0.75 and 1. A shrunk corner therefore still shows its whole part of
    // the picture.
    const float us[4] = {0.0f, b.x / tw, 1.0f - b.z / tw, 1.0f};
    const float vs[4] = {0.0f, b.y / th, 1.0f - b.w / th, 1.0f};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const Rect2D cell{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
            // Skips cells without area, such as the middle ones when the borders fill the
            // rectangle, or the edges when a border is 0.
            if (!cell.empty())
                list.image(cell, sprite_, paint, {us[col], vs[row], us[col + 1], vs[row + 1]});
        }
    }
}

} // namespace engine
