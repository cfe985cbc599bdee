/*
 * Describes the two localized widgets to the component registry, each as its canvas base plus
 * fields of its own. A static flag makes later calls return at once. The language number of an
 * image is also range-checked, and a bad one is refused with a text that names the allowed range.
 */
#include "localization/LocalizationComponents.h"

#include "localization/CustomImage.h"
#include "localization/CustomText.h"
#include "platform/canvas/CanvasComponents.h"
#include "platform/core/ComponentRegistry.h"

void registerLocalizationComponents()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Comes first because both entries below name a canvas type as their base.
    engine::registerCanvasComponents();
    engine::ComponentRegistry::add<CustomText>("CustomText")
        .inherit<engine::CanvasText>("CanvasText")
        .field("m_msgTextKey", &CustomText::m_msgTextKey);
    engine::ComponentRegistry::add<CustomImage>("CustomImage")
        .inherit<engine::CanvasImage>("CanvasImage")
        .field("m_defaultanguage", &CustomImage::m_defaultanguage)
        .field("m_defaultImgpath", &CustomImage::m_defaultImgpath)
        .field("m_isLocationSprite", &CustomImage::m_isLocationSprite)
        .check("m_defaultanguage", [](const engine::FieldValue& value, std::string& problem) {
            const int v = std::get<int>(value);
            const int last = static_cast<int>(engine::DeviceLanguage::Unknown);
            // Unknown itself is accepted, so both ends of the range count as valid.
            if (v >= 0 && v <= last)
                return true;
            problem = "m_defaultanguage must be a language number 0 to " + std::to_string(last) + ", not " +
                      std::to_string(v);
            return false;
        });
}
