#pragma once
#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace engine {
class Font;
class SceneObject;
class RectLayout;
} // namespace engine

namespace qvo::UI {

// Short self-destroying messages over an area of the canvas UI (a
// RectLayout below a canvas): a text label "toastText", on a nine-sliced
// image "toastbg" in the forms with a background, that rises 200 units from
// 200 above the area's bottom edge in 1 s, fades out for 0.6 s after 1.5 s
// and then destroys itself (2.1 s in all). Positions are offsets from the
// area's centre. A toast belongs to the area it was put under: it outlives
// the view that asked for it, and goes with the area. Colours are RGBA 0..1.
// The views' ShowToast and ShowTopMsg operations come here.
//
// An absent area shows nothing. Main thread only.
class Toast {
public:
    // A label only, on scaled game time: it stands still while the game's
    // time scale is 0. Size (preferred width + 10, fontsize + 10).
    static void ShowToast(engine::RectLayout* mCanvas, const std::string& str, const glm::vec4& c, int fontsize = 20);
    // A label on the sprite `bgPath`, on unscaled time. Nothing is shown for
    // an empty `str`. Size (preferred width + 10, heightWithText ? preferred
    // height - 10, at least 0 : fontsize + 10); the label keeps its preferred
    // height. showInTop gives both elements a canvas of their own at sorting order
    // 99, over every view below it.
    static void ShowToast(engine::RectLayout* mCanvas, const std::string& str, const glm::vec4& c,
                          const std::string& bgPath, int fontsize = 20, bool heightWithText = false,
                          bool showInTop = false);
    // As the one above, with the label's font (nullptr: the default font);
    // size (preferred width + 100, heightWithText ? preferred height - 15, at
    // least 0 : fontsize + 15).
    static void ShowToast(engine::RectLayout* mCanvas, const std::string& str, const glm::vec4& c,
                          const std::string& bgPath, std::shared_ptr<engine::Font> font, int fontsize = 24,
                          bool heightWithText = false, bool showInTop = false);
    // A label on the sprite `bgPath` that drops in 1 s from just above the
    // area's top edge to lie flush below it, on scaled game time. Size
    // (preferred width + 10, preferred height + 10).
    static void ShowTopMsg(engine::RectLayout* mCanvas, const std::string& str, const glm::vec4& c,
                           const std::string& bgPath, int fontsize = 20);

    static constexpr float riseSeconds = 1.0f;
    static constexpr float fadeDelaySeconds = 1.5f;
    static constexpr float fadeSeconds = 0.6f;
    static constexpr int topSortingOrder = 99;

private:
    static void showWithBackground(engine::RectLayout* mCanvas, const std::string& str, const glm::vec4& c,
                                   const std::string& bgPath, std::shared_ptr<engine::Font> font, int fontsize,
                                   bool heightWithText, bool showInTop, float extraWidth, float extraHeight);
    // Called by the end of each element's fade.
    static void exitToast(engine::SceneObject& go);
};

} // namespace qvo::UI
