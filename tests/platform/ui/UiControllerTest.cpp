#include "UiTestSupport.h"

#include "platform/ui/UiController.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiTextField.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using engine::LogLevel;
using engine::UiController;

struct Fixture {
    Fixture()
    {
        target->setName("target");
        text->setName("text");
        controller.addSetting(
            0, UiController::Setting{target, {false, glm::vec2(1, 2), {}, {}, {}, {}, std::string("idle")}});
        controller.addSetting(1, UiController::Setting{target, {true, glm::vec2(3, 4), 0.5f, {}, {}, {}, {}}});
        controller.addSetting(1, UiController::Setting{text, {{}, {}, {}, {}, {}, {}, std::string("started")}});
        controller.addSetting(0, UiController::Setting{text, {{}, {}, {}, {}, {}, {}, std::string("idle")}});
        controller.selectInitial(0);
    }
    std::shared_ptr<engine::UiElement> target = std::make_shared<engine::UiElement>();
    std::shared_ptr<engine::UiTextField> text = std::make_shared<engine::UiTextField>();
    UiController controller{"state", {"idle", "start"}};
};

// Selecting a page applies what it declares and tells the listeners once.
TEST(UiControllerTest, PageAppliesItsSettingsAndTellsListeners)
{
    Fixture f;
    EXPECT_FALSE(f.target->visible());
    EXPECT_EQ(f.text->text(), "idle");
    int told = 0;
    f.controller.addListener([&](UiController& c) {
        ++told;
        EXPECT_EQ(c.selectedPage(), "start") << "listeners see the new page";
    });
    ASSERT_TRUE(f.controller.setSelectedPage("start"));
    EXPECT_TRUE(f.target->visible());
    EXPECT_EQ(f.target->position(), glm::vec2(3, 4));
    EXPECT_FLOAT_EQ(f.target->alpha(), 0.5f);
    EXPECT_EQ(f.text->text(), "started");
    EXPECT_EQ(f.controller.previousIndex(), 0);
    EXPECT_EQ(told, 1);
    // The page already selected changes nothing: a screen's own changes since stay.
    f.target->setVisible(false);
    ASSERT_TRUE(f.controller.setSelectedPage("start"));
    EXPECT_FALSE(f.target->visible());
    EXPECT_EQ(told, 1);
}

// An unknown page or index is a warning and leaves everything as it was.
TEST(UiControllerTest, UnknownPageChangesNothing)
{
    Fixture f;
    LogCapture log;
    int told = 0;
    f.controller.addListener([&](UiController&) { ++told; });
    EXPECT_FALSE(f.controller.setSelectedPage("nope"));
    EXPECT_FALSE(f.controller.setSelectedIndex(7));
    EXPECT_FALSE(f.controller.setSelectedIndex(-1));
    EXPECT_EQ(f.controller.selectedPage(), "idle");
    EXPECT_EQ(told, 0);
    EXPECT_EQ(log.count(LogLevel::Warning), 3);
    EXPECT_NE(log.last(LogLevel::Warning).find("state"), std::string::npos);
}

// A listener that throws is logged as an exception and the next one still runs.
TEST(UiControllerTest, ThrowingListenerDoesNotStopTheOthers)
{
    Fixture f;
    LogCapture log;
    bool second = false;
    f.controller.addListener([](UiController&) { throw std::runtime_error("boom"); });
    const std::size_t id = f.controller.addListener([&](UiController&) { second = true; });
    f.controller.setSelectedIndex(1);
    EXPECT_TRUE(second);
    EXPECT_EQ(log.count(LogLevel::Exception), 1);
    second = false;
    f.controller.removeListener(id);
    f.controller.setSelectedIndex(0);
    EXPECT_FALSE(second);
}

// A page setting on an element that has left memory is skipped, not followed.
TEST(UiControllerTest, SettingOnAGoneElementIsSkipped)
{
    Fixture f;
    f.target.reset();
    f.text.reset();
    EXPECT_TRUE(f.controller.setSelectedIndex(1));
}

} // namespace
