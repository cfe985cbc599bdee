/*
 * Checks canvas components as view templates use them: parse the XML, instantiate the result into
 * the fixture's world, then read the components back through object paths. One test compares the
 * values set in the markup with the live components, another feeds single bad attributes and
 * expects a null template plus a located message, and the last runs the documentation's own
 * example through layout, touch, scripted click and tween. They share a temporary resource folder
 * that the fixture fills before each test and detaches from the resource system afterwards.
 */
#include "CanvasFixture.h"

#include "platform/core/Screen.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include "platform/anim/Tweens.h"
#include "platform/canvas/CanvasButton.h"
#include "platform/canvas/CanvasImage.h"
#include "platform/canvas/CanvasScrollView.h"
#include "platform/canvas/CanvasText.h"
#include "platform/canvas/SizeFitter.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"

#include <gtest/gtest.h>

namespace {

// A label whose text comes from elsewhere, as the game derives its own
// widgets from the canvas ones.
class KeyedText : public engine::CanvasText {
public:
    // Set from the template's key attribute through the field registration, and kept apart from
    // the inherited text, so the test can tell the subclass's field from the base's.
    std::string key;
};

// Points resource lookup at a private folder holding one known sprite. The resource roots are
// static state, so the destructor has to put them back or the next test would look in a deleted
// folder.
class CanvasComponentsTest : public CanvasFixture {
protected:
    CanvasComponentsTest()
    {
        engine::registerRenderComponents();
        std::filesystem::create_directories(root / "UI");
        std::string error;
        // The buffer is 30 * 30 pixels of four bytes, 3600 in all, each 200. The result is not
        // checked here; a failed write shows up later as a null sprite in the field test.
        engine::Texture::writePng(root / "UI/frame.png", 30, 30, std::vector<std::uint8_t>(30 * 30 * 4, 200), error);
        engine::Resources::setRoots({root.path()});
    }
    ~CanvasComponentsTest() override
    {
        // This body runs before the root member is destroyed, so loaded resources are dropped and
        // the roots reset while the folder still exists.
        engine::Resources::unloadAll();
        engine::Resources::resetRoots();
    }

    TempFolder root;
};

// Catches a component or field that view templates cannot set (a missing or
// misnamed registration), and a subclass that loses its base's fields.
TEST_F(CanvasComponentsTest, ViewTemplatesSetEveryField)
{
    // Must come before the parse, which meets KeyedText as a component type. Only key is
    // registered here; text, fontSize, align and the rest have to arrive through the inherited
    // CanvasText registration.
    engine::ComponentRegistry::add<KeyedText>("KeyedText")
        .inherit<engine::CanvasText>("CanvasText")
        .field("key", &KeyedText::key);
    std::string error;
    auto view = engine::Template::parse(R"(<template>
      <object name="view">
        <component type="Canvas" renderMode="1" sortingOrder="4" overrideSorting="true" worldCamera="view/cam"/>
        <component type="CanvasScaling" referenceResolution="360 640"/>
        <component type="CanvasEventSystem" dragThreshold="12"/>
        <object name="cam"><component type="Camera"/></object>
        <object name="frame" position="0 -100 0">
          <component type="RectLayout" anchorMin="0 0" anchorMax="1 0" pivot="0.5 0" sizeDelta="-20 80"/>
          <component type="CanvasImage" sprite="UI/frame" imageType="1" border="4 5 6 7" color="1 0 0 0.5"
                     raycastTarget="false"/>
          <component type="CanvasButton" interactable="false" targetGraphic="view/frame"
                     normalTint="1 1 1 1" pressedTint="0.5 0.5 0.5 1" disabledTint="0.2 0.2 0.2 0.2"/>
          <object name="label">
            <component type="RectLayout"/>
            <component type="KeyedText" key="TextKey_Idx_title" text="Crust" fontSize="30" align="1"
                       verticalAlign="2" wrap="false" color="0 0 1 1"/>
            <component type="SizeFitter" horizontalFit="1" verticalFit="1"/>
          </object>
        </object>
        <object name="list">
          <component type="RectLayout" sizeDelta="100 200"/>
          <component type="CanvasScrollView" content="view/list/content" horizontal="true" vertical="false"
                     clip="false"/>
          <object name="content"><component type="RectLayout"/></object>
        </object>
      </object>
    </template>)",
                                        "view.template", error);
    ASSERT_NE(view, nullptr) << error;
    engine::SceneObject* root = view->instantiate(world());
    ASSERT_NE(root, nullptr);

    auto* canvas = root->getComponent<engine::Canvas>();
    // The markup gives enumerations as numbers, so renderMode 1 has to arrive as ScreenCamera.
    EXPECT_EQ(canvas->renderMode, engine::Canvas::RenderMode::ScreenCamera);
    EXPECT_EQ(canvas->sortingOrder(), 4);
    EXPECT_TRUE(canvas->overrideSorting);
    // Paths inside the template start with the top object's own name, as in view/cam, while find
    // on that object takes the path below it, cam.
    EXPECT_EQ(canvas->worldCamera.get(), root->find("cam")->getComponent<engine::Camera>());
    EXPECT_EQ(root->getComponent<engine::CanvasScaling>()->referenceResolution, glm::vec2(360, 640));
    EXPECT_EQ(root->getComponent<engine::CanvasEventSystem>()->dragThreshold, 12.0f);

    engine::SceneObject* frame = root->find("frame");
    auto* rt = frame->getComponent<engine::RectLayout>();
    EXPECT_EQ(rt->anchorMin, glm::vec2(0, 0));
    EXPECT_EQ(rt->anchorMax, glm::vec2(1, 0));
    EXPECT_EQ(rt->pivot, glm::vec2(0.5f, 0));
    EXPECT_EQ(rt->sizeDelta, glm::vec2(-20, 80));
    // The markup sets no anchored position on the RectLayout; it comes from the object's position,
    // 0 -100 0, with z dropped.
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(0, -100));
    auto* image = frame->getComponent<engine::CanvasImage>();
    // The sprite is named without its extension and found under the fixture's root; the width of
    // 30 shows it is the PNG written there.
    ASSERT_NE(image->sprite(), nullptr);
    EXPECT_EQ(image->sprite()->width(), 30);
    EXPECT_EQ(image->type, engine::CanvasImage::Type::Sliced);
    EXPECT_EQ(image->border, glm::vec4(4, 5, 6, 7));
    EXPECT_EQ(image->color, glm::vec4(1, 0, 0, 0.5f));
    EXPECT_FALSE(image->raycastTarget);
    auto* button = frame->getComponent<engine::CanvasButton>();
    EXPECT_FALSE(button->interactable());
    // targetGraphic names an object, and the button must end up with the CanvasImage on it.
    EXPECT_EQ(button->graphic(), image);
    EXPECT_EQ(button->pressedTint, glm::vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(image->tint(), glm::vec4(0.2f)); // the disabled look from the start

    auto* text = root->find("frame/label")->getComponent<KeyedText>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->key, "TextKey_Idx_title");
    EXPECT_EQ(text->text, "Crust");
    EXPECT_EQ(text->fontSize, 30.0f);
    EXPECT_EQ(text->align, 1);
    EXPECT_EQ(text->verticalAlign, 2);
    EXPECT_FALSE(text->wrap);
    EXPECT_EQ(text->color, glm::vec4(0, 0, 1, 1));
    auto* fitter = root->find("frame/label")->getComponent<engine::SizeFitter>();
    EXPECT_EQ(fitter->horizontalFit, engine::SizeFitter::Fit::PreferredSize);
    EXPECT_EQ(fitter->verticalFit, engine::SizeFitter::Fit::PreferredSize);

    auto* scroll = root->find("list")->getComponent<engine::CanvasScrollView>();
    EXPECT_EQ(scroll->content.get(), root->find("list/content")->getComponent<engine::RectLayout>());
    EXPECT_TRUE(scroll->horizontal);
    EXPECT_FALSE(scroll->vertical);
    EXPECT_FALSE(scroll->clip);
}

// Catches enumeration values outside their range that a template could set
// (a render mode or image type nothing handles): the template is refused
// with the file, line and field named.
TEST_F(CanvasComponentsTest, OutOfRangeEnumerationsRefuseTheTemplate)
{
    struct Case {
        const char* component;
        const char* inMessage;
    };
    // The bad numbers lie outside the ranges at either end, such as 3 for 0 to 2 and -1 for 0 to
    // 1. The last case differs: pivot takes two numbers and gets one.
    const Case cases[] = {
        {R"(<component type="Canvas" renderMode="3"/>)", "renderMode must be 0 to 2, not 3"},
        {R"(<component type="CanvasImage" imageType="-1"/>)", "imageType must be 0 to 1, not -1"},
        {R"(<component type="CanvasText" align="7"/>)", "align must be 0 to 2"},
        {R"(<component type="SizeFitter" verticalFit="2"/>)", "verticalFit must be 0 to 1"},
        {R"(<component type="RectLayout" pivot="0.5"/>)", "pivot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        std::string error;
        const std::string text =
            std::string("<template>\n<object name=\"a\">\n") + c.component + "\n</object>\n</template>";
        EXPECT_EQ(engine::Template::parse(text, "bad.template", error), nullptr);
        EXPECT_NE(error.find("bad.template:3"), std::string::npos) << error;
        EXPECT_NE(error.find(c.inMessage), std::string::npos) << error;
    }
}

// Catches a worked example in docs/canvas-ui.md that no longer loads, or
// that does not lay out and click as the page says.
TEST_F(CanvasComponentsTest, TheDocumentedExampleLoadsLaysOutAndClicks)
{
    const std::string page = readFile(std::string(CRUST_SOURCE_DIR) + "/docs/canvas-ui.md");
    // The opening fence with its line break is 7 characters, so begin + 7 is the first character
    // of the XML, and searching from there keeps the opening fence from being found as the closing
    // one.
    const auto begin = page.find("```xml\n"), end = page.find("```", begin + 7);
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::string error;
    auto view = engine::Template::parse(page.substr(begin + 7, end - begin - 7), "canvas-ui.md", error);
    ASSERT_NE(view, nullptr) << error;
    LogCapture log; // the example's sprites are not in this root
    engine::SceneObject* root = view->instantiate(world());
    ASSERT_NE(root, nullptr);
    world().createObject("events").addComponent<engine::CanvasEventSystem>();

    // The veil covers the window; the close button sits 60 above the frame's bottom edge.
    engine::Screen::setSize(1080, 1920);
    // At 1080 x 1920 the scale is 1.5, making the canvas 720 x 1280 logical units; the full 1080
    // pixels show that the veil stretches across the window.
    EXPECT_EQ(screenRect(*root->find("Panel")).width, 1080.0f);
    const engine::Rect2D close = screenRect(*root->find("frame/btn_close"));
    // Frame: 720 high, centred 40 up: bottom at 640 - 360 + 40 = 320 logical.
    EXPECT_FLOAT_EQ(close.bottom(), 1920.0f - (320.0f + 60.0f) * 1.5f);
    // Screen rectangles are in window pixels with y down: the bottom edge is 1920 - 380 * 1.5 =
    // 1350, and the width 240 * 1.5 = 360.
    EXPECT_FLOAT_EQ(close.width, 240.0f * 1.5f);

    int clicks = 0;
    root->find("frame/btn_close")->getComponent<engine::CanvasButton>()->onClick.add([&] { ++clicks; });
    // Touches have y up and the rectangle y down, so the height is flipped against 1920.
    const glm::vec2 centre(close.x + close.width / 2, 1920.0f - (close.y + close.height / 2));
    tap(centre); // on the label, which belongs to the button
    EXPECT_EQ(clicks, 1);
    // The scripted click goes through the same onClick, so the one listener counts both: 1 after
    // the tap, 2 after this.
    EXPECT_TRUE(engine::CanvasEventSystem::clickNamed(world(), "btn_close"));
    EXPECT_EQ(clicks, 2);
    engine::Tweens::alphaTo(*root->find("Panel")->getComponent<engine::CanvasImage>(), 0.8f, 0.5f);
    // Enough frames for the tween to finish, so alpha is compared with its target and not with a
    // value on the way.
    runFrames(40);
    EXPECT_FLOAT_EQ(root->find("Panel")->getComponent<engine::CanvasImage>()->colour().a, 0.8f);
}

} // namespace
