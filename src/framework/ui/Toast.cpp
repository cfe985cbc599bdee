/*
 * Shows short messages that remove themselves: a label, with or without an image behind it, is
 * created under the given area, sized to its text, moved and faded out. Image and label are
 * separate siblings rather than parent and child, so each step has to treat both alike to keep
 * them together. Measuring comes after the text, font size and font are set, and the animation
 * comes last because its distances may depend on the measured height. Nothing is kept between
 * calls, so several messages can be on screen at once.
 */
#include "framework/ui/Toast.h"

#include "platform/anim/Tweens.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/CanvasImage.h"
#include "platform/canvas/CanvasText.h"
#include "platform/canvas/SizeFitter.h"
#include "platform/canvas/RectLayout.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qvo::UI {
namespace {

// Plain pointers to components that belong to the scene. They are used only while a message is
// being set up; what runs later holds a checked reference instead.
struct Parts {
    engine::CanvasImage* image = nullptr; // absent for the plain toast
    engine::CanvasText* label = nullptr;
};

engine::RectLayout& makeElement(engine::RectLayout& area, const char* name)
{
    engine::SceneObject& object = area.world().createObject(name, &area.sceneObject());
    engine::RectLayout& rt = *object.addComponent<engine::RectLayout>();
    object.transform().setLocalScale(glm::vec3(1.0f));
    return rt;
}

// The image first, so the label draws over it.
Parts build(engine::RectLayout& area, const std::string& str, const glm::vec4& c, const std::string* bgPath,
            int fontsize, bool fitter)
{
    Parts parts;
    if (bgPath) {
        engine::RectLayout& rt = makeElement(area, "toastbg");
        parts.image = rt.sceneObject().addComponent<engine::CanvasImage>();
        // A sliced image keeps its borders undistorted when it is stretched to the width of the
        // text.
        parts.image->type = engine::CanvasImage::Type::Sliced;
        parts.image->setSpritePath(*bgPath);
    }
    engine::RectLayout& rt = makeElement(area, "toastText");
    parts.label = rt.sceneObject().addComponent<engine::CanvasText>();
    parts.label->text = str;
    parts.label->fontSize = static_cast<float>(fontsize);
    parts.label->color = c;
    parts.label->align = 1;
    parts.label->verticalAlign = 1;
    if (fitter)
        rt.sceneObject().addComponent<engine::SizeFitter>()->verticalFit = engine::SizeFitter::Fit::PreferredSize;
    return parts;
}

// The label's preferred width plus `extraWidth`, set on the label first so
// its preferred height is measured at the width it will have.
float fitWidth(const Parts& parts, float extraWidth)
{
    const float width = parts.label->preferredWidth() + extraWidth;
    // The height given here is provisional, since setSize replaces it once the final height is
    // known. A text 180 wide with 10 extra gives a width of 190.
    engine::RectLayout::of(parts.label->sceneObject()).setSize({width, parts.label->fontSize});
    return width;
}

// Image and label get the same size, so the background covers exactly the label's box.
void setSize(const Parts& parts, glm::vec2 size)
{
    if (parts.image)
        engine::RectLayout::of(parts.image->sceneObject()).setSize(size);
    engine::RectLayout::of(parts.label->sceneObject()).setSize(size);
}

std::vector<engine::CanvasGraphic*> graphics(const Parts& parts)
{
    std::vector<engine::CanvasGraphic*> list;
    if (parts.image)
        list.push_back(parts.image);
    list.push_back(parts.label);
    return list;
}

} // namespace

void Toast::exitToast(engine::SceneObject& go)
{
    go.world().destroy(go);
}

namespace {

// Moves each element from `fromY` to `toY` in 1 s, fades it after 1.5 s and
// destroys it when the fade ends. The tweens belong to the element, so they
// stop with it (and with the area).
template <class Exit>
void animate(const Parts& parts, float fromY, float toY, bool unscaled, Exit exit)
{
    // Image and label get identical tweens from the same start, which makes them move and fade as
    // one. Each destroys only its own object.
    for (engine::CanvasGraphic* g : graphics(parts)) {
        engine::Transform& t = g->transform();
        t.setLocalPosition({0.0f, fromY, 0.0f});
        engine::Tweens::moveLocalAxisTo(t, 1, toY, Toast::riseSeconds).setUnscaled(unscaled);
        // The object may be destroyed before the fade ends, so the completion holds a reference it
        // can test rather than a plain pointer.
        const engine::Ref<engine::SceneObject> go(&g->sceneObject());
        engine::Tweens::alphaTo(*g, 0.0f, Toast::fadeSeconds)
            .setDelay(Toast::fadeDelaySeconds)
            .setUnscaled(unscaled)
            .onComplete([go, exit] {
                if (engine::SceneObject* object = go.get())
                    exit(*object);
            });
    }
}

} // namespace

void Toast::ShowToast(engine::RectLayout* mCanvas, const std::string& str, const glm::vec4& c, int fontsize)
{
    if (!mCanvas)
        return;
    const Parts parts = build(*mCanvas, str, c, nullptr, fontsize, false);
    const float width = fitWidth(parts, 10.0f);
    // One line of text is assumed: font size 20 gives a box 30 high, however long the text is.
    setSize(parts, {width, static_cast<float>(fontsize) + 10.0f});
    const float h = mCanvas->size().y;
    // Heights count from the middle of the area, so -h / 2 is its lower edge. In an area 1000 high
    // the toast rises from -300 to -100.
    animate(parts, -h / 2 + 200.0f, -h / 2 + 400.0f, false, [](engine::SceneObject& go) { exitToast(go); });
}

void Toast::ShowToast(engine::RectLayout* mCanvas, const std::string& str, const glm::vec4& c,
                      const std::string& bgPath, int fontsize, bool heightWithText, bool showInTop)
{
    showWithBackground(mCanvas, str, c, bgPath, nullptr, fontsize, heightWithText, showInTop, 10.0f, 10.0f);
}

void Toast::ShowToast(engine::RectLayout* mCanvas, const std::string& str, const glm::vec4& c,
                      const std::string& bgPath, std::shared_ptr<engine::Font> font, int fontsize, bool heightWithText,
                      bool showInTop)
{
    // The variant with a font differs only in its margins: 100 extra in width and 15 in height,
    // against 10 and 10.
    showWithBackground(mCanvas, str, c, bgPath, std::move(font), fontsize, heightWithText, showInTop, 100.0f, 15.0f);
}

void Toast::showWithBackground(engine::RectLayout* mCanvas, const std::string& str, const glm::vec4& c,
                               const std::string& bgPath, std::shared_ptr<engine::Font> font, int fontsize,
                               bool heightWithText, bool showInTop, float extraWidth, float extraHeight)
{
    // An empty text shows nothing here, whereas the plain toast and the top message still build
    // their elements for it.
    if (!mCanvas || str.empty())
        return;
    const Parts parts = build(*mCanvas, str, c, &bgPath, fontsize, true);
    // The font has to be in place before fitWidth, because the preferred width and height are
    // measured with it.
    if (font)
        parts.label->setFont(std::move(font));
    const float width = fitWidth(parts, extraWidth);
    // A text lower than what is taken off gives an empty box, not a negative one.
    const float height = heightWithText ? std::max(0.0f, parts.label->preferredHeight() - extraHeight)
                                        : static_cast<float>(fontsize) + extraHeight;
    // With extraHeight 15, font size 24 gives a fixed height of 39. With heightWithText, a
    // preferred height of 60 gives 45, and one of 10 gives 0.
    setSize(parts, {width, height});
    // A canvas of its own with overridden sorting takes each element out of the area's drawing
    // order. Both elements need one, or the image and its label would be sorted apart.
    if (showInTop) {
        for (engine::CanvasGraphic* g : graphics(parts)) {
            auto* canvas = g->sceneObject().addComponent<engine::Canvas>();
            canvas->overrideSorting = true;
            canvas->setSortingOrder(topSortingOrder);
        }
    }
    const float h = mCanvas->size().y;
    // These tweens run on unscaled time, so the toast still moves and disappears while game time
    // is slowed or stopped.
    animate(parts, -h / 2 + 200.0f, -h / 2 + 400.0f, true, [](engine::SceneObject& go) { exitToast(go); });
}

void Toast::ShowTopMsg(engine::RectLayout* mCanvas, const std::string& str, const glm::vec4& c,
                       const std::string& bgPath, int fontsize)
{
    if (!mCanvas)
        return;
    const Parts parts = build(*mCanvas, str, c, &bgPath, fontsize, false);
    const float width = fitWidth(parts, 10.0f);
    // The preferred height is read after fitWidth has set the width, so wrapped lines are counted.
    const float height = parts.label->preferredHeight() + 10.0f;
    setSize(parts, {width, height});
    const float h = mCanvas->size().y;
    // Slides in from just above the upper edge until the box touches it from inside. In an area
    // 1000 high, a box 30 high moves from 515 to 485.
    animate(parts, h / 2 + height / 2, h / 2 - height / 2, false, [](engine::SceneObject& go) { exitToast(go); });
}

} // namespace qvo::UI
