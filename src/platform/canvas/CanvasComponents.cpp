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
namespace {

// A check that an enumeration's stored number is one of its `count` values.
ComponentRegistry::FieldCheck oneOf(int count, const char* what)
{
    return [count, what](const FieldValue& value, std::string& problem) {
        const int v = std::get<int>(value);
        if (v >= 0 && v < count)
            return true;
        problem = std::string(what) + " must be 0 to " + std::to_string(count - 1) + ", not " + std::to_string(v);
        return false;
    };
}

} // namespace

void registerCanvasComponents()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ComponentRegistry::add<Canvas>("Canvas")
        .field("renderMode", &Canvas::renderMode)
        .setter("sortingOrder", &Canvas::setSortingOrder)
        .field("overrideSorting", &Canvas::overrideSorting)
        .field("worldCamera", &Canvas::worldCamera)
        .check("renderMode", oneOf(3, "renderMode"));
    ComponentRegistry::add<CanvasScaling>("CanvasScaling")
        .field("referenceResolution", &CanvasScaling::referenceResolution);
    ComponentRegistry::add<RectLayout>("RectLayout")
        .field("anchorMin", &RectLayout::anchorMin)
        .field("anchorMax", &RectLayout::anchorMax)
        .field("pivot", &RectLayout::pivot)
        .field("sizeDelta", &RectLayout::sizeDelta);
    ComponentRegistry::add<CanvasImage>("CanvasImage")
        .field("color", &CanvasImage::color)
        .field("raycastTarget", &CanvasImage::raycastTarget)
        .setter("sprite", &CanvasImage::setSpritePath)
        .field("imageType", &CanvasImage::type)
        .field("border", &CanvasImage::border)
        .check("imageType", oneOf(2, "imageType"));
    ComponentRegistry::add<CanvasText>("CanvasText")
        .field("color", &CanvasText::color)
        .field("raycastTarget", &CanvasText::raycastTarget)
        .field("text", &CanvasText::text)
        .field("fontSize", &CanvasText::fontSize)
        .field("align", &CanvasText::align)
        .field("verticalAlign", &CanvasText::verticalAlign)
        .field("wrap", &CanvasText::wrap)
        .check("align", oneOf(3, "align"))
        .check("verticalAlign", oneOf(3, "verticalAlign"));
    ComponentRegistry::add<SizeFitter>("SizeFitter")
        .field("horizontalFit", &SizeFitter::horizontalFit)
        .field("verticalFit", &SizeFitter::verticalFit)
        .check("horizontalFit", oneOf(2, "horizontalFit"))
        .check("verticalFit", oneOf(2, "verticalFit"));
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
    ComponentRegistry::add<CanvasEventSystem>("CanvasEventSystem")
        .field("dragThreshold", &CanvasEventSystem::dragThreshold);
}

} // namespace engine
