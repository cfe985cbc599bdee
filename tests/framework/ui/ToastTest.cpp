#include "platform/canvas/CanvasFixture.h"
#include "support/Prerequisite.h"
#include "support/TempFolder.h"

#include "framework/ui/BaseUI.h"
#include "framework/ui/Toast.h"
#include "platform/canvas/CanvasImage.h"
#include "platform/canvas/CanvasText.h"
#include "platform/canvas/SizeFitter.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Font.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using qvo::UI::Toast;

// An area of 720 x 1280 (the whole canvas, its pivot at the centre) and a
// nine-slice background sprite in a resource root of the test's own.
class ToastTest : public CanvasFixture {
protected:
    ToastTest()
    {
        std::filesystem::create_directories(root / "UI");
        std::string error;
        engine::Texture::writePng(root / "UI/toast_bg.png", 24, 24, std::vector<std::uint8_t>(24 * 24 * 4, 255), error);
        engine::Resources::setRoots({root.path()});
        engine::Canvas& canvas = makeCanvas("scene_canvas");
        area = &element("area", canvas.sceneObject(), {0, 0}, {0, 0}, {0, 0}, {1, 1});
    }
    ~ToastTest() override
    {
        engine::Resources::unloadAll();
        engine::Resources::resetRoots();
    }

    engine::SceneObject* part(const char* name) const { return area->sceneObject().findChild(name); }
    float y(const char* name) const { return part(name)->transform().localPosition().y; }
    glm::vec2 size(const char* name) const { return part(name)->getComponent<engine::RectLayout>()->size(); }
    // Runs whole frames for `seconds` of game time.
    void run(float seconds) { runFrames(static_cast<int>(seconds / frameTime + 0.5f)); }

    TempFolder root;
    engine::RectLayout* area = nullptr;
    const glm::vec4 white{1.0f};
};

struct Form {
    const char* name;
    std::function<void(engine::RectLayout*, const std::string&, const glm::vec4&)> show;
    bool background;
    bool fitter;
    bool unscaled;
    bool fromTop;
};

// A view of its own, as a screen would call the toasts through its base.
qvo::UI::BaseUI& aView()
{
    return *engine::World::current()->createObject("view").addComponent<qvo::UI::BaseUI>();
}

const Form forms[] = {
    {"plain", [](auto* a, const auto& s, const auto& c) { Toast::ShowToast(a, s, c); }, false, false, false, false},
    {"background", [](auto* a, const auto& s, const auto& c) { Toast::ShowToast(a, s, c, "UI/toast_bg"); }, true, true,
     true, false},
    {"background and font",
     [](auto* a, const auto& s, const auto& c) { Toast::ShowToast(a, s, c, "UI/toast_bg", nullptr); }, true, true, true,
     false},
    {"top message", [](auto* a, const auto& s, const auto& c) { Toast::ShowTopMsg(a, s, c, "UI/toast_bg"); }, true,
     false, false, true},
    // The same forms called through a view.
    {"view's plain", [](auto* a, const auto& s, const auto& c) { aView().ShowToast(a, s, c); }, false, false, false,
     false},
    {"view's background", [](auto* a, const auto& s, const auto& c) { aView().ShowToast(a, s, c, "UI/toast_bg"); },
     true, true, true, false},
    {"view's background and font",
     [](auto* a, const auto& s, const auto& c) { aView().ShowToast(a, s, c, "UI/toast_bg", nullptr); }, true, true,
     true, false},
    {"view's top message", [](auto* a, const auto& s, const auto& c) { aView().ShowTopMsg(a, s, c, "UI/toast_bg"); },
     true, false, false, true},
};

// Catches a toast that is built with the wrong parts, starts or ends in the
// wrong place, does not fade, or is not destroyed once its fade is over
// (2.1 s after it was shown).
TEST_F(ToastTest, EachFormRisesFadesAndDestroysItself)
{
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        f.show(area, "Saved!", {1, 0.5f, 0, 1});
        ASSERT_NE(part("toastText"), nullptr);
        auto* label = part("toastText")->getComponent<engine::CanvasText>();
        EXPECT_EQ(label->text, "Saved!");
        EXPECT_EQ(label->color, glm::vec4(1, 0.5f, 0, 1));
        EXPECT_EQ(label->align, 1);
        EXPECT_EQ(label->verticalAlign, 1);
        EXPECT_EQ(part("toastText")->getComponent<engine::SizeFitter>() != nullptr, f.fitter);
        EXPECT_EQ(part("toastbg") != nullptr, f.background);
        if (f.background) {
            auto* bg = part("toastbg")->getComponent<engine::CanvasImage>();
            EXPECT_EQ(bg->type, engine::CanvasImage::Type::Sliced);
            EXPECT_NE(bg->sprite(), nullptr);
            // The label draws over the image: it comes later among the area's children.
            EXPECT_LT(part("toastbg")->siblingIndex(), part("toastText")->siblingIndex());
            EXPECT_EQ(size("toastbg").x, size("toastText").x);
        }
        const float h = size("toastText").y;
        const float start = f.fromTop ? 640 + h / 2 : -640 + 200;
        const float end = f.fromTop ? 640 - h / 2 : -640 + 400;
        EXPECT_FLOAT_EQ(y("toastText"), start);
        run(1.0f);
        EXPECT_NEAR(y("toastText"), end, 1e-3f);
        EXPECT_EQ(label->color.a, 1.0f); // the fade waits 1.5 s
        run(0.9f);
        EXPECT_GT(label->color.a, 0.0f);
        EXPECT_LT(label->color.a, 1.0f);
        run(0.3f); // 2.2 s
        EXPECT_EQ(part("toastText"), nullptr);
        EXPECT_EQ(part("toastbg"), nullptr);
    }
}

// Catches sizes off their own rule: the label's preferred width plus 10
// (plus 100 with a font), and a height from the font size, or from the
// measured text when heightWithText is set.
TEST_F(ToastTest, SizesFollowTheLabel)
{
    if (!engine::Font::defaultFont())
        CRUST_MISSING_PREREQUISITE() << "the default font is not installed: labels measure 0";
    struct Case {
        const char* name;
        std::function<void()> show;
        float extraWidth;
        std::function<float(const engine::CanvasText&)> height;
    };
    const Case cases[] = {
        {"plain", [this] { Toast::ShowToast(area, "Level 3", white, 30); }, 10, [](auto&) { return 40.0f; }},
        {"background", [this] { Toast::ShowToast(area, "Level 3", white, "UI/toast_bg", 30); }, 10,
         [](auto&) { return 40.0f; }},
        {"background, height with text", [this] { Toast::ShowToast(area, "Level 3", white, "UI/toast_bg", 30, true); },
         10, [](const engine::CanvasText& l) { return l.preferredHeight() - 10; }},
        {"font", [this] { Toast::ShowToast(area, "Level 3", white, "UI/toast_bg", nullptr); }, 100,
         [](auto&) { return 24.0f + 15; }},
        {"font, height with text",
         [this] { Toast::ShowToast(area, "Level 3", white, "UI/toast_bg", nullptr, 30, true); }, 100,
         [](const engine::CanvasText& l) { return l.preferredHeight() - 15; }},
        // A text lower than what is taken off gives an empty box, not a negative one.
        {"tiny text, height with text", [this] { Toast::ShowToast(area, "ok", white, "UI/toast_bg", 4, true); }, 10,
         [](const engine::CanvasText& l) { return std::max(0.0f, l.preferredHeight() - 10); }},
        {"top message", [this] { Toast::ShowTopMsg(area, "Level 3", white, "UI/toast_bg", 30); }, 10,
         [](const engine::CanvasText& l) { return l.preferredHeight() + 10; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        auto* label = part("toastText")->getComponent<engine::CanvasText>();
        const auto* rt = part("toastText")->getComponent<engine::RectLayout>();
        EXPECT_FLOAT_EQ(rt->sizeDelta.x, label->preferredWidth() + c.extraWidth);
        if (engine::SceneObject* bg = part("toastbg"))
            EXPECT_EQ(bg->getComponent<engine::RectLayout>()->sizeDelta,
                      glm::vec2(label->preferredWidth() + c.extraWidth, c.height(*label)));
        else
            EXPECT_FLOAT_EQ(rt->sizeDelta.y, c.height(*label));
        world().destroyImmediate(*part("toastText"));
        if (engine::SceneObject* bg = part("toastbg"))
            world().destroyImmediate(*bg);
    }
}

// Catches the forms with a background that stop when the game is paused
// (time scale 0), and the plain toast and top message that move anyway.
TEST_F(ToastTest, OnlyTheBackgroundFormsRunWhileTheGameIsPaused)
{
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        engine::Time::setTimeScale(0.0f);
        f.show(area, "Paused", white);
        const float start = y("toastText");
        run(3.0f);
        if (f.unscaled) {
            EXPECT_EQ(part("toastText"), nullptr);
        } else {
            ASSERT_NE(part("toastText"), nullptr);
            EXPECT_EQ(y("toastText"), start);
            world().destroyImmediate(*part("toastText"));
            if (engine::SceneObject* bg = part("toastbg"))
                world().destroyImmediate(*bg);
        }
        engine::Time::setTimeScale(1.0f);
    }
}

// Catches an empty text that still shows a background, an absent area
// that is dereferenced, and showInTop elements that draw within the view
// instead of above every view below order 99.
TEST_F(ToastTest, EmptyTextsAbsentAreasAndTopToasts)
{
    Toast::ShowToast(area, "", white, "UI/toast_bg");
    Toast::ShowToast(area, "", white, "UI/toast_bg", nullptr);
    EXPECT_EQ(area->sceneObject().childCount(), 0u);
    Toast::ShowToast(nullptr, "x", white);
    Toast::ShowToast(nullptr, "x", white, "UI/toast_bg");
    Toast::ShowToast(nullptr, "x", white, "UI/toast_bg", nullptr);
    Toast::ShowTopMsg(nullptr, "x", white, "UI/toast_bg");

    makeCanvas("dialog", 98);
    Toast::ShowToast(area, "On top", white, "UI/toast_bg", 20, false, true);
    for (const char* name : {"toastbg", "toastText"}) {
        SCOPED_TRACE(name);
        auto* canvas = part(name)->getComponent<engine::Canvas>();
        ASSERT_NE(canvas, nullptr);
        EXPECT_TRUE(canvas->overrideSorting);
        EXPECT_EQ(canvas->sortingOrder(), 99);
    }
    // Without showInTop a toast draws at its area's order.
    Toast::ShowToast(area, "Inline", white, "UI/toast_bg");
    EXPECT_EQ(area->sceneObject().child(3)->getComponent<engine::Canvas>(), nullptr);
}

// Catches a toast tied to the view that asked for it (gone when the view
// closes), and one whose area is destroyed under it leaving tweens behind.
TEST_F(ToastTest, AToastOutlivesItsViewAndGoesWithItsArea)
{
    engine::SceneObject& view = world().createObject("ui_setting");
    struct Asker : engine::Component {
        engine::RectLayout* where = nullptr;
        void onStart() override { Toast::ShowToast(where, "Bye", glm::vec4(1), "UI/toast_bg"); }
    };
    view.addComponent<Asker>()->where = area;
    runFrames(1);
    world().destroy(view);
    run(1.0f);
    ASSERT_NE(part("toastText"), nullptr);
    run(1.2f);
    EXPECT_EQ(part("toastText"), nullptr);

    Toast::ShowToast(area, "Mid-way", white, "UI/toast_bg");
    run(0.5f);
    world().destroy(area->sceneObject());
    run(2.0f);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

} // namespace
