#pragma once
#include "platform/canvas/CanvasImage.h"
#include "platform/core/Platform.h"

#include <string>

// A canvas image whose sprite has a version per language. The sprite it was
// authored with lives at `m_defaultImgpath`, a resource path with the code
// of `m_defaultanguage` as one of its segments ("UI/en/title"); in another
// language the creation hook shows the same path with that segment replaced
// by the current code ("UI/zh_TW/title").
class CustomImage : public engine::CanvasImage {
public:
    // The language of the authored sprite (a number in templates).
    engine::DeviceLanguage m_defaultanguage = engine::DeviceLanguage::English;
    // Resource path of the authored sprite.
    std::string m_defaultImgpath;
    // The sprite has per-language versions.
    bool m_isLocationSprite = false;

    // Shows the current language's version of the sprite when the widget
    // has versions and the language's code differs from the authored one,
    // releasing the sprite it showed before from the resource cache. A
    // version that does not exist leaves the image without a sprite (the
    // image's own warning names the path). In every case the element takes
    // its sprite's pixel size (nothing without a sprite).
    void cheackLocationSprite();

    void onCreate() override;
};
