#include "UiTestSupport.h"
#include "platform/core/Screen.h"
#include "support/EngineFixture.h"

#include "platform/anim/TweenManager.h"
#include "platform/anim/Tweens.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/input/TouchTracker.h"
#include "platform/render/Canvas2D.h"
#include "platform/resources/Template.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiController.h"
#include "platform/ui/UiFade.h"
#include "platform/ui/UiPanel.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiTextField.h"
#include "platform/ui/UiTransition.h"

#include <gtest/gtest.h>

namespace {

using engine::LogLevel;
using engine::UiPanel;

// The real loop with input and tweens, the shipped resources and the demo package.
class UiPanelTest : public EngineFixture {
protected:
    UiPanelTest()
    {
        engine::Resources::resetRoots();
        engine::UiPackages::clear();
        engine::UiRoot::reset();
        engine::Input::reset();
        engine::Canvas2D::clear();
        engine::registerUiComponents();
        engine.addSystem(input);
        engine.addSystem(tweens);
        engine::Screen::setSize(720, 1280);
    }
    ~UiPanelTest() override
    {
        engine::UiPackages::clear();
        engine::UiRoot::reset();
        engine::Input::reset();
    }

    UiPanel& panel(const std::string& package, int order = 0, const std::string& name = "panel")
    {
        engine::SceneObject& object = world().createObject(name);
        auto* p = object.addComponent<UiPanel>();
        p->setSortingOrder(order);
        p->setPackagePath(package);
        return *p;
    }

    // Presses and releases at a UI point, one frame each, through the window's touches.
    void tap(glm::vec2 ui)
    {
        const glm::vec2 window = engine::UiRoot::toWindow(ui);
        const glm::vec2 bottomLeft{window.x, static_cast<float>(engine::Screen::height()) - window.y};
        engine::Input::tracker().press(0, bottomLeft);
        runFrames(1);
        engine::Input::tracker().release(0);
        runFrames(1);
    }

    engine::InputSystem input;
    engine::TweenManager tweens;
};

// The demo package shows its main component; a touch on GO selects the
// page "start" (showing the group) and plays "pulse" to its end.
TEST_F(UiPanelTest, TapOnTheDemoButtonChangesPageAndPlaysTransition)
{
    UiPanel& p = panel("Panels/demo");
    ASSERT_TRUE(p.ui());
    EXPECT_EQ(p.packageName(), "demo");
    auto* button = p.ui()->childAs<engine::UiButton>("btn_go");
    ASSERT_TRUE(button);
    auto* state = p.ui()->controller("state");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->selectedPage(), "idle");
    EXPECT_FALSE(p.ui()->child("group_start")->visible());
    runFrames(1);
    tap(button->position() + button->size() * 0.5f);
    EXPECT_EQ(state->selectedPage(), "start");
    EXPECT_TRUE(p.ui()->child("group_start")->visible());
    EXPECT_EQ(p.ui()->childAs<engine::UiTextField>("text_state")->text(), "Started!");
    engine::UiTransition* pulse = p.ui()->transition("pulse");
    ASSERT_TRUE(pulse);
    EXPECT_TRUE(pulse->playing());
    runFrames(60);
    EXPECT_FALSE(pulse->playing());
    EXPECT_EQ(button->scale(), glm::vec2(1.0f));
}

// The UI follows the finger that pressed: a second finger neither clicks
// nor steals the press, and a second finger on a button while the first
// is down is the game's.
TEST_F(UiPanelTest, FollowsThePressingFingerOnly)
{
    UiPanel& p = panel("Panels/demo");
    runFrames(1);
    auto* button = p.ui()->childAs<engine::UiButton>("btn_go");
    const glm::vec2 onButton = engine::UiRoot::toWindow(button->position() + button->size() * 0.5f);
    const glm::vec2 onButtonFromBottom{onButton.x, 1280.0f - onButton.y};
    auto& tracker = engine::Input::tracker();
    tracker.press(0, onButtonFromBottom);
    runFrames(1);
    EXPECT_TRUE(button->pressed());
    tracker.press(1, {5, 5});
    runFrames(1);
    tracker.release(1);
    runFrames(1);
    EXPECT_TRUE(button->pressed()) << "another finger's release is not the press's";
    EXPECT_EQ(p.ui()->controller("state")->selectedPage(), "idle");
    tracker.release(0);
    runFrames(1);
    EXPECT_EQ(p.ui()->controller("state")->selectedPage(), "start");

    p.ui()->controller("state")->setSelectedPage("idle");
    tracker.press(0, {5, 5});
    runFrames(1);
    tracker.press(1, onButtonFromBottom);
    runFrames(1);
    EXPECT_FALSE(button->pressed());
    tracker.release(0);
    runFrames(1);
    tracker.release(1);
    runFrames(1);
    EXPECT_EQ(p.ui()->controller("state")->selectedPage(), "idle");
}

// On a wider window the same UI point is found where the fitted UI puts it.
TEST_F(UiPanelTest, TouchesAreMappedThroughTheFit)
{
    engine::Screen::setSize(1920, 1080);
    UiPanel& p = panel("Panels/demo");
    runFrames(1);
    auto* button = p.ui()->childAs<engine::UiButton>("btn_go");
    tap(button->position() + button->size() * 0.5f);
    EXPECT_EQ(p.ui()->controller("state")->selectedPage(), "start");
}

// A scripted click presses the named button on the topmost panel through
// Input, as the input script does; a hidden one is refused with a warning.
TEST_F(UiPanelTest, ScriptedClickGoesToTheTopmostPanel)
{
    UiPanel& below = panel("Panels/demo", 0, "below");
    UiPanel& above = panel("Panels/demo", 3, "above");
    runFrames(1);
    EXPECT_TRUE(engine::Input::clickNamed("btn_go"));
    EXPECT_EQ(above.ui()->controller("state")->selectedPage(), "start");
    EXPECT_EQ(below.ui()->controller("state")->selectedPage(), "idle");
    LogCapture log;
    above.ui()->child("btn_go")->setVisible(false);
    EXPECT_TRUE(engine::Input::clickNamed("btn_go"));
    EXPECT_NE(log.last(LogLevel::Warning).find("refused, it is hidden"), std::string::npos)
        << log.last(LogLevel::Warning);
    // Once the top panel is gone, the one below is the top.
    world().destroyImmediate(above.sceneObject());
    EXPECT_TRUE(engine::Input::clickNamed("btn_go"));
    EXPECT_EQ(below.ui()->controller("state")->selectedPage(), "start");
}

// An input script's "click NAME" line reaches the panel through the loop's input step.
TEST_F(UiPanelTest, InputScriptClickPressesTheButton)
{
    UiPanel& p = panel("Panels/demo");
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("0.1 click btn_go\n", "clicks.txt", error)) << error;
    input.setScript(&script);
    runFrames(10);
    input.setScript(nullptr);
    EXPECT_EQ(p.ui()->controller("state")->selectedPage(), "start");
}

// A panel draws its tree into the 2D layer of its sorting order each frame,
// and nothing while its object is inactive.
TEST_F(UiPanelTest, DrawsIntoItsSortingOrderWhileActive)
{
    UiPanel& p = panel("Panels/demo", 7);
    runFrames(1);
    bool found = false;
    for (const auto& [order, list] : engine::Canvas2D::layers()) {
        if (order == 7) {
            found = true;
            bool sawTitle = false;
            for (const auto& command : list->commands())
                sawTitle = sawTitle || (command.text && command.text->text() == "GO");
            EXPECT_TRUE(sawTitle);
        }
    }
    EXPECT_TRUE(found);
    p.sceneObject().setActive(false);
    runFrames(1);
    for (const auto& [order, list] : engine::Canvas2D::layers())
        EXPECT_NE(order, 7);
    EXPECT_FALSE(engine::Input::clickNamed("btn_go")) << "an inactive panel takes no clicks";
}

// Catches a panel that draws while nothing collects the 2D layer
// (headless), one that then takes no clicks, or one that stays blank once
// collection is back on.
TEST_F(UiPanelTest, UncollectedPanelRecordsNothingButTakesClicks)
{
    UiPanel& p = panel("Panels/demo", 7);
    engine::Canvas2D::setCollected(false);
    runFrames(1);
    EXPECT_TRUE(engine::Canvas2D::layers().empty());
    EXPECT_TRUE(engine::Input::clickNamed("btn_go"));
    runFrames(10);
    EXPECT_EQ(p.ui()->controller("state")->selectedPage(), "start");

    engine::Canvas2D::setCollected(true);
    runFrames(1);
    const auto layers = engine::Canvas2D::layers();
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].first, 7);
}

// A package that cannot be read leaves the panel empty with one error, and the loop runs on.
TEST_F(UiPanelTest, BrokenPackageLeavesAnEmptyPanel)
{
    LogCapture log;
    UiPanel& p = panel("Panels/none");
    EXPECT_EQ(p.ui(), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    runFrames(3);
    EXPECT_EQ(engine::UiRoot::layerCount(), 0u);
}

// Templates hold panels with their fields, and a package path that leaves
// the roots is refused when the template is read.
TEST_F(UiPanelTest, TemplatesHoldPanels)
{
    std::string error;
    auto scene = engine::SceneAsset::parse(R"(<scene>
      <object name="hud"><component type="UiPanel" package="Panels/demo" component="Main" sortingOrder="4"/></object>
    </scene>)",
                                           "hud.scene", error);
    ASSERT_TRUE(scene) << error;
    auto roots = scene->instantiateAll(world());
    ASSERT_EQ(roots.size(), 1u);
    auto* p = roots[0]->getComponent<UiPanel>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->sortingOrder(), 4);
    EXPECT_TRUE(p->ui());
    EXPECT_FALSE(engine::SceneAsset::parse(
        R"(<scene><object name="x"><component type="UiPanel" package=""/></object></scene>)", "bad.scene", error));
    EXPECT_NE(error.find("package"), std::string::npos) << error;
    EXPECT_FALSE(engine::SceneAsset::parse(
        R"(<scene><object name="x"><component type="UiPanel" package="../x"/></object></scene>)", "bad.scene", error));
    EXPECT_NE(error.find("leaves the resource root"), std::string::npos) << error;
}

// Alpha fades through the tween library: an element by UiFade, the whole
// panel by the ordinary alpha tween; a faded element's tween dies with it.
TEST_F(UiPanelTest, AlphaFadesThroughTheTweenLibrary)
{
    UiPanel& p = panel("Panels/demo");
    engine::UiElement* title = p.ui()->child("text_title");
    engine::UiFade::fadeTo(*title, 0.0f, 0.5f, &p);
    engine::Tweens::alphaTo(p, 0.25f, 0.5f);
    runFrames(40);
    EXPECT_FLOAT_EQ(title->alpha(), 0.0f);
    EXPECT_FLOAT_EQ(p.colour().a, 0.25f);

    auto loose = std::make_shared<engine::UiImage>();
    engine::UiFade::fadeTo(*loose, 0.0f, 1.0f);
    loose.reset();
    runFrames(70); // must not touch the freed element
    EXPECT_EQ(tweens.activeCount(), 0u);
}

} // namespace
