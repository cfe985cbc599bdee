/*
 * Tells the component registry which canvas component types exist, the name each goes by and which
 * members can be set by name. field() takes a data member, while setter() takes a member function
 * where setting a value must do more than store it or the member is private. A static flag makes
 * the whole registration happen once.
 */
#include "platform/canvas/CanvasComponents.h"

#include "platform/canvas/Canvas.h"
#include "platform/canvas/CanvasButton.h"
#include "platform/canvas/CanvasEventSystem.h"
#include "platform/canvas/CanvasImage.h"
#include "platform/canvas/CanvasScaling.h"
#include "platform/canvas/CanvasScrollView.h"
#include "platform/canvas/CanvasText.h"
#include "platform/canvas/SizeFitter.h"
#include "platform/canvas/RectLayout.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/render/Camera.h"

namespace engine {

void registerCanvasComponents()
{
    static bool done = false;
    if (done)
        return;
    // Set before the first add, so a nested call would return at once instead of registering the
    // types twice.
    done = true;
    // The order goes through its setter because sortingOrder_ is private. The range 0 to 2 covers
    // the three RenderMode values.
    ComponentRegistry::add<Canvas>("Canvas")
        .field("renderMode", &Canvas::renderMode)
        .setter("sortingOrder", &Canvas::setSortingOrder)
        .field("overrideSorting", &Canvas::overrideSorting)
        .field("worldCamera", &Canvas::worldCamera)
        .range("renderMode", 0, 2);
    ComponentRegistry::add<CanvasScaling>("CanvasScaling")
        .field("referenceResolution", &CanvasScaling::referenceResolution);
    ComponentRegistry::add<RectLayout>("RectLayout")
        .field("anchorMin", &RectLayout::anchorMin)
        .field("anchorMax", &RectLayout::anchorMax)
        .field("pivot", &RectLayout::pivot)
        .field("sizeDelta", &RectLayout::sizeDelta);
    // The sprite goes through setSpritePath() because that call also loads the texture; writing
    // the path alone would leave the image without one. The member type is registered under the
    // name imageType.
    ComponentRegistry::add<CanvasImage>("CanvasImage")
        .field("color", &CanvasImage::color)
        .field("raycastTarget", &CanvasImage::raycastTarget)
        .setter("sprite", &CanvasImage::setSpritePath)
        .field("imageType", &CanvasImage::type)
        .field("border", &CanvasImage::border)
        .range("imageType", 0, 1);
    ComponentRegistry::add<CanvasText>("CanvasText")
        .field("color", &CanvasText::color)
        .field("raycastTarget", &CanvasText::raycastTarget)
        .field("text", &CanvasText::text)
        .field("fontSize", &CanvasText::fontSize)
        .field("align", &CanvasText::align)
        .field("verticalAlign", &CanvasText::verticalAlign)
        .field("wrap", &CanvasText::wrap)
        .range("align", 0, 2)
        .range("verticalAlign", 0, 2);
    ComponentRegistry::add<SizeFitter>("SizeFitter")
        .field("horizontalFit", &SizeFitter::horizontalFit)
        .field("verticalFit", &SizeFitter::verticalFit)
        .range("horizontalFit", 0, 1)
        .range("verticalFit", 0, 1);
    // setInteractable() also releases a held press and updates the tint, which a plain field write
    // would skip. The tints are plain fields, so setting one changes nothing on the graphic until
    // the next applyTint(), which onCreate() runs.
    ComponentRegistry::add<CanvasButton>("CanvasButton")
        .setter("interactable", &CanvasButton::setInteractable)
        .field("targetGraphic", &CanvasButton::targetGraphic)
        .field("normalTint", &CanvasButton::normalTint)
        .field("pressedTint", &CanvasButton::pressedTint)
        .field("disabledTint", &CanvasButton::disabledTint);
    ComponentRegistry::add<CanvasScrollView>("CanvasScrollView")
        .field("content", &CanvasScrollView::content)
        .field("horizontal", &CanvasScrollView::horizontal)
        .field("vertical", &CanvasScrollView::vertical)
        .field("clip", &CanvasScrollView::clip);
    // The threshold is in window pixels, not canvas units, so it does not grow with the canvas
    // scale.
    ComponentRegistry::add<CanvasEventSystem>("CanvasEventSystem")
        .field("dragThreshold", &CanvasEventSystem::dragThreshold);
}

} // namespace engine
