/*
 * Loads an image's sprite by resource path and draws the image as that sprite or, without one, as
 * a plain or rounded rectangle. drawSelf passes the element's own colour to drawBackground, which
 * derived classes can call with another colour.
 */
#include "platform/ui/UiImage.h"

#include "platform/core/Log.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"

namespace engine {

bool UiImage::setSprite(const std::string& resourcePath)
{
    if (resourcePath.empty()) {
        texture_.reset();
        spritePath_.clear();
        return true;
    }
    std::string refusal;
    // Locating first gives the reason for a refused path; a failed load gives just a null texture.
    if (!Resources::locate(resourcePath, Texture::fileExtensions(), &refusal)) {
        Log::warning("UI " + std::string(kindName(kind())) + " '" + name() +
                     "': " + (refusal.empty() ? "no image '" + resourcePath + "'" : refusal));
        return false;
    }
    auto texture = Resources::load<Texture>(resourcePath);
    if (!texture) {
        Log::warning("UI " + std::string(kindName(kind())) + " '" + name() + "': cannot read the image '" +
                     resourcePath + "'");
        return false;
    }
    // Texture and path change together and only after both checks, so a failed call leaves the old
    // pair in place.
    texture_ = std::move(texture);
    spritePath_ = resourcePath;
    return true;
}

void UiImage::drawSelf(DrawList2D& list, float alpha) const
{
    drawBackground(list, alpha, color);
}

void UiImage::drawBackground(DrawList2D& list, float alpha, const glm::vec4& colour) const
{
    const Rect2D rect{0.0f, 0.0f, width(), height()};
    if (rect.empty())
        return;
    // The two alphas multiply: a colour alpha of 0.5 drawn at 0.5 gives 0.25.
    const glm::vec4 tinted(glm::vec3(colour), colour.a * alpha);
    if (tinted.a <= 0.0f)
        return;
    if (texture_) {
        if (border != glm::vec4(0.0f))
            list.nineSlice(rect, texture_, border, tinted);
        else
            list.image(rect, texture_, tinted);
    } else if (radius > 0.0f) {
        list.fillRoundedRect(rect, radius, tinted);
    } else {
        list.fillRect(rect, tinted);
    }
}

} // namespace engine
