#include "UiTestSupport.h"

#include "platform/core/Trace.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiRoot.h"
#include "platform/ui/UiSlider.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using engine::LogLevel;
using engine::TouchPhase;
using engine::UiRoot;

struct FitCase {
    const char* what;
    glm::ivec2 window;
    float scale;
    glm::vec2 offset;
};

// The logical screen is scaled to fit and centred: a wider window gets
// bands left and right, a taller one above and below.
TEST(UiRootFitTest, ScalesToFitAndCentres)
{
    const FitCase cases[] = {
        {"exact", {720, 1280}, 1.0f, {0, 0}},
        {"half", {360, 640}, 0.5f, {0, 0}},
        {"wider: bands left and right", {1920, 1080}, 1080.0f / 1280.0f, {(1920 - 720 * 1080.0f / 1280.0f) / 2, 0}},
        {"taller: bands above and below", {720, 1600}, 1.0f, {0, 160}},
        {"one pixel", {1, 1}, 1.0f / 1280.0f, {(1 - 720.0f / 1280.0f) / 2, 0}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        UiRoot::setWindowSize(c.window.x, c.window.y);
        EXPECT_NEAR(UiRoot::scale(), c.scale, 1e-5f);
        EXPECT_NEAR(UiRoot::offset().x, c.offset.x, 1e-3f);
        EXPECT_NEAR(UiRoot::offset().y, c.offset.y, 1e-3f);
        // The UI's corners land on the fitted rectangle, and back.
        const glm::vec2 bottomRight = UiRoot::toWindow(UiRoot::logicalSize());
        EXPECT_NEAR(bottomRight.x, c.offset.x + 720 * c.scale, 1e-3f);
        const glm::vec2 back = UiRoot::toUi({bottomRight.x, static_cast<float>(c.window.y) - bottomRight.y});
        EXPECT_NEAR(back.x, 720.0f, 1e-2f);
        EXPECT_NEAR(back.y, 1280.0f, 1e-2f);
    }
    UiRoot::setWindowSize(720, 1280);
    EXPECT_EQ(UiRoot::toUi({10, 1270}), glm::vec2(10, 10))
        << "touches come from the bottom-left, the UI counts from the top";
}

class UiRootTest : public UiFixture {
public:
    UiRootTest()
    {
        root->setSize({720, 1280});
        button->setName("btn");
        button->setPosition({100, 100});
        button->setSize({200, 100});
        button->addClickListener([this] { ++clicks; });
        slider->setName("slider");
        slider->setPosition({100, 400});
        slider->setSize({500, 20});
        slider->setRange(0, 100);
        slider->addChangeListener([this](engine::UiSlider& s) { changes.push_back(s.value()); });
        root->addChild(button);
        root->addChild(slider);
        layer = UiRoot::addLayer(root, 0, "test layer");
    }
    std::shared_ptr<engine::UiElement> root = std::make_shared<engine::UiElement>();
    std::shared_ptr<engine::UiButton> button = std::make_shared<engine::UiButton>();
    std::shared_ptr<engine::UiSlider> slider = std::make_shared<engine::UiSlider>();
    std::uint64_t layer = 0;
    int clicks = 0;
    std::vector<float> changes;
};

// A press and release inside clicks once; dragged out and released outside
// it does not; back inside before the release it does.
TEST_F(UiRootTest, ButtonClicksOnlyOnReleaseInside)
{
    UiRoot::handleTouch(TouchPhase::Began, {150, 150});
    EXPECT_TRUE(button->pressed());
    EXPECT_TRUE(UiRoot::touchTaken());
    EXPECT_EQ(clicks, 0) << "a press alone is no click";
    UiRoot::handleTouch(TouchPhase::Ended, {150, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(UiRoot::touchTaken());

    UiRoot::handleTouch(TouchPhase::Began, {150, 150});
    UiRoot::handleTouch(TouchPhase::Moved, {500, 700});
    EXPECT_FALSE(button->pressed()) << "dragged out it shows unpressed";
    UiRoot::handleTouch(TouchPhase::Ended, {500, 700});
    EXPECT_EQ(clicks, 1);

    UiRoot::handleTouch(TouchPhase::Began, {150, 150});
    UiRoot::handleTouch(TouchPhase::Moved, {500, 700});
    UiRoot::handleTouch(TouchPhase::Moved, {160, 160});
    UiRoot::handleTouch(TouchPhase::Ended, {160, 160});
    EXPECT_EQ(clicks, 2);

    UiRoot::handleTouch(TouchPhase::Began, {150, 150});
    UiRoot::handleTouch(TouchPhase::Cancelled, {150, 150});
    EXPECT_EQ(clicks, 2) << "a cancelled touch never clicks";
}

// A touch that lands off every touchable element is the game's; one that
// begins off a button and slides onto it does not press it.
TEST_F(UiRootTest, TouchOffTheUiIsLeftToTheGame)
{
    EXPECT_FALSE(UiRoot::isOnUi({600, 1280 - 1000}));
    EXPECT_TRUE(UiRoot::isOnUi({150, 1280 - 150})) << "window pixels count from the bottom-left";
    UiRoot::handleTouch(TouchPhase::Began, {600, 1000});
    EXPECT_FALSE(UiRoot::touchTaken());
    UiRoot::handleTouch(TouchPhase::Moved, {150, 150});
    UiRoot::handleTouch(TouchPhase::Ended, {150, 150});
    EXPECT_EQ(clicks, 0);
}

// A disabled button takes the touch (it is on the UI) but does not click.
TEST_F(UiRootTest, DisabledButtonTakesTouchWithoutClicking)
{
    button->setEnabled(false);
    UiRoot::handleTouch(TouchPhase::Began, {150, 150});
    EXPECT_TRUE(UiRoot::touchTaken());
    EXPECT_FALSE(button->pressed());
    UiRoot::handleTouch(TouchPhase::Ended, {150, 150});
    EXPECT_EQ(clicks, 0);
}

// Pressing the bar moves the grip there; dragging follows, clamped to the
// ends also outside the bar; listeners hear touches, not code.
TEST_F(UiRootTest, SliderFollowsTheDrag)
{
    slider->setValue(10);
    EXPECT_TRUE(changes.empty()) << "setting from code tells no listener";
    UiRoot::handleTouch(TouchPhase::Began, {350, 410});
    EXPECT_FLOAT_EQ(slider->value(), 50.0f);
    EXPECT_TRUE(slider->dragging());
    UiRoot::handleTouch(TouchPhase::Moved, {475, 600});
    EXPECT_FLOAT_EQ(slider->value(), 75.0f) << "the drag follows x also off the bar";
    UiRoot::handleTouch(TouchPhase::Moved, {900, 410});
    EXPECT_FLOAT_EQ(slider->value(), 100.0f);
    UiRoot::handleTouch(TouchPhase::Moved, {-50, 410});
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    UiRoot::handleTouch(TouchPhase::Ended, {-50, 410});
    EXPECT_FALSE(slider->dragging());
    EXPECT_EQ(changes, (std::vector<float>{50, 75, 100, 0}));
}

// The topmost layer (higher order, then the later one) takes the touch and
// the scripted click; a covered layer's button is not pressed through it.
TEST_F(UiRootTest, TopmostLayerWins)
{
    auto dialog = std::make_shared<engine::UiElement>();
    auto dialogButton = std::make_shared<engine::UiButton>();
    dialogButton->setName("btn");
    dialogButton->setSize({720, 1280});
    int dialogClicks = 0;
    dialogButton->addClickListener([&] { ++dialogClicks; });
    dialog->addChild(dialogButton);
    const auto dialogLayer = UiRoot::addLayer(dialog, 5, "dialog");
    UiRoot::handleTouch(TouchPhase::Began, {150, 150});
    UiRoot::handleTouch(TouchPhase::Ended, {150, 150});
    EXPECT_TRUE(UiRoot::clickNamed("btn"));
    EXPECT_EQ(dialogClicks, 2);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(UiRoot::clickNamed("slider")) << "only the topmost layer is searched";
    UiRoot::setLayerOrder(dialogLayer, -1);
    EXPECT_TRUE(UiRoot::clickNamed("btn"));
    EXPECT_EQ(clicks, 1);
    UiRoot::removeLayer(dialogLayer);
    dialog.reset();
    EXPECT_EQ(UiRoot::topLayer(), root.get());
}

struct ClickCase {
    const char* what;
    std::function<void(UiRootTest&)> prepare;
    bool found;
    int clicks;
    const char* warning; // "" for none
};

// A scripted click presses only what a person could press; a refusal says why.
TEST_F(UiRootTest, ScriptedClicksPressOnlyWhatAPersonCould)
{
    const ClickCase cases[] = {
        {"visible and enabled", [](UiRootTest&) {}, true, 1, ""},
        {"hidden", [](UiRootTest& t) { t.button->setVisible(false); }, true, 0, "it is hidden"},
        {"hidden parent", [](UiRootTest& t) { t.root->setVisible(false); }, true, 0, "it is hidden"},
        {"disabled", [](UiRootTest& t) { t.button->setEnabled(false); }, true, 0, "it is disabled"},
        {"not touchable", [](UiRootTest& t) { t.button->setTouchable(false); }, true, 0, "does not take touches"},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        button->setVisible(true);
        root->setVisible(true);
        button->setEnabled(true);
        button->setTouchable(true);
        clicks = 0;
        c.prepare(*this);
        LogCapture log;
        EXPECT_EQ(engine::Input::clickNamed("btn"), c.found);
        EXPECT_EQ(clicks, c.clicks);
        if (*c.warning) {
            ASSERT_EQ(log.count(LogLevel::Warning), 1);
            EXPECT_NE(log.last(LogLevel::Warning).find(c.warning), std::string::npos) << log.last(LogLevel::Warning);
        } else {
            EXPECT_EQ(log.count(LogLevel::Warning), 0);
        }
    }
    // A name found nowhere is the caller's to report (a script ends its run).
    EXPECT_FALSE(engine::Input::clickNamed("nothing"));
}

// A click listener that throws is logged and the next listener still runs.
TEST_F(UiRootTest, ThrowingClickListenerIsLoggedAndTheRestRun)
{
    button->clearClickListeners();
    bool second = false;
    button->addClickListener([] { throw std::runtime_error("boom"); });
    button->addClickListener([&] { second = true; });
    LogCapture log;
    UiRoot::clickNamed("btn");
    EXPECT_TRUE(second);
    EXPECT_EQ(log.count(LogLevel::Exception), 1);
    EXPECT_NE(log.last(LogLevel::Exception).find("boom"), std::string::npos);
}

// A listener that removes the whole layer while the touch is down leaves
// nothing dangling: the release finds the element gone.
TEST_F(UiRootTest, LayerDroppedDuringATouch)
{
    UiRoot::handleTouch(TouchPhase::Began, {150, 150});
    UiRoot::removeLayer(layer);
    root.reset();
    button.reset();
    slider.reset();
    UiRoot::handleTouch(TouchPhase::Ended, {150, 150});
    EXPECT_EQ(UiRoot::topLayer(), nullptr);
}

} // namespace
