#include "support/ViewFixture.h"

#include "support/LogCapture.h"

#include "platform/canvas/CanvasEventSystem.h"
#include "platform/canvas/CanvasImage.h"
#include "widgets/CustomButton.h"

#include <stdexcept>
#include <vector>

namespace {

// A 200 x 100 button at the window's centre (360, 640).
const char* const buttonView = R"(
    <object name="btn_start">
      <component type="RectLayout" sizeDelta="200 100"/>
      <component type="CanvasImage"/>
      <component type="CustomButton" pressedTint="0.5 0.5 0.5 1"/>
    </object>)";

class CustomButtonTest : public ViewFixture {
protected:
    CustomButton& button()
    {
        engine::SceneObject* root = view("ui_button", buttonView);
        EXPECT_NE(root, nullptr);
        CustomButton* b = root->find("btn_start")->getComponent<CustomButton>();
        EXPECT_NE(b, nullptr);
        return *b;
    }

    // Records each event with whether the button was pressed when told.
    void listen(CustomButton& b)
    {
        auto pressed = [&b] { return b.isPressed() ? " pressed" : " released"; };
        b.onPointerDown.add([this, pressed] { log.push_back(std::string("down") + pressed()); });
        b.onPointDown.add([this, pressed] { log.push_back(std::string("pointDown") + pressed()); });
        b.onPointerUp.add([this, pressed] { log.push_back(std::string("up") + pressed()); });
        b.onPointUp.add([this, pressed] { log.push_back(std::string("pointUp") + pressed()); });
        b.onClick.add([this] { log.push_back("click"); });
    }

    std::vector<std::string> log;
};

// Catches the widget's events told before the button's own handling (a
// point-down listener that sees the button not yet pressed), told twice or
// not at all, and a widget that loses the click or its template fields.
TEST_F(CustomButtonTest, PointEventsFollowTheButtonsOwnHandling)
{
    CustomButton& b = button();
    EXPECT_EQ(b.pressedTint, glm::vec4(0.5f, 0.5f, 0.5f, 1)); // the engine button's field, from the template
    listen(b);
    press({360, 640});
    EXPECT_EQ(log, std::vector<std::string>({"down pressed", "pointDown pressed"}));
    EXPECT_EQ(b.getComponent<engine::CanvasImage>()->tint(), b.pressedTint);
    release();
    EXPECT_EQ(log, std::vector<std::string>(
                       {"down pressed", "pointDown pressed", "up released", "pointUp released", "click"}));

    // Up away from the button: up events, no click.
    log.clear();
    press({360, 640});
    moveTo({360, 100});
    release();
    EXPECT_EQ(log, std::vector<std::string>({"down pressed", "pointDown pressed", "up released", "pointUp released"}));

    // A scripted click by name goes through the same handlers.
    log.clear();
    EXPECT_TRUE(engine::CanvasEventSystem::clickNamed(world(), "btn_start"));
    EXPECT_EQ(log, std::vector<std::string>(
                       {"down pressed", "pointDown pressed", "up released", "pointUp released", "click"}));
}

// Catches a widget without listeners that behaves otherwise than the engine
// button (no pressed look, no click), and one that reacts while not
// interactable.
TEST_F(CustomButtonTest, WithoutListenersOrInteractionItIsTheEngineButton)
{
    CustomButton& b = button();
    int clicks = 0;
    b.onClick.add([&clicks] { ++clicks; });
    press({360, 640});
    EXPECT_TRUE(b.isPressed());
    release();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b.getComponent<engine::CanvasImage>()->tint(), b.normalTint);

    listen(b);
    b.setInteractable(false);
    tap({360, 640});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(clicks, 1);
}

// Catches the widget telling its listeners after a listener of the button's
// own event destroyed it (a read of a freed button), and a throwing
// listener that silences the others.
TEST_F(CustomButtonTest, ListenersMayDestroyTheButtonOrThrow)
{
    CustomButton& b = button();
    b.onPointDown.add([] { throw std::runtime_error("bad listener"); });
    b.onPointDown.add([this] { log.push_back("after"); });
    LogCapture capture;
    press({360, 640});
    EXPECT_EQ(log, std::vector<std::string>({"after"}));
    EXPECT_EQ(capture.of(engine::LogLevel::Exception).size(), 1u);
    release();

    int told = 0;
    b.onPointerDown.add([this, &b] { world().destroyImmediate(b.sceneObject()); });
    b.onPointDown.add([&told] { ++told; });
    press({360, 640});
    release();
    EXPECT_EQ(told, 0);
    EXPECT_EQ(log, std::vector<std::string>({"after"}));
    EXPECT_EQ(world().find("ui_button/btn_start"), nullptr);
}

} // namespace
