#include "CanvasFixture.h"

#include "support/LogCapture.h"

#include "platform/canvas/CanvasButton.h"
#include "platform/canvas/CanvasImage.h"
#include "platform/canvas/CanvasScrollView.h"
#include "platform/canvas/CanvasText.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A 720 x 1280 window at scale 1, so window pixels are canvas units: the
// centre is (360, 640), y up as Input reports touches.
class CanvasEventSystemTest : public CanvasFixture {
protected:
    CanvasEventSystemTest() { events = world().createObject("events").addComponent<engine::CanvasEventSystem>(); }

    // A 200 x 100 button with an image, centred at `position` from the canvas centre.
    engine::CanvasButton& button(const std::string& name, engine::SceneObject& parent, glm::vec2 position = {0, 0})
    {
        auto& rt = element(name, parent, {200, 100}, position);
        rt.sceneObject().addComponent<engine::CanvasImage>();
        auto* b = rt.sceneObject().addComponent<engine::CanvasButton>();
        b->onPointerDown.add([this, name] { log.push_back(name + " down"); });
        b->onPointerUp.add([this, name] { log.push_back(name + " up"); });
        b->onClick.add([this, name] { log.push_back(name + " click"); });
        return *b;
    }

    engine::CanvasEventSystem* events = nullptr;
    std::vector<std::string> log;
};

// Catches events in the wrong order, a click without a release over the
// button, or a pressed look that does not follow the pointer.
TEST_F(CanvasEventSystemTest, APressAndReleaseOverTheButtonClicks)
{
    engine::Canvas& canvas = makeCanvas("canvas");
    auto& b = button("play", canvas.sceneObject());
    auto* image = b.getComponent<engine::CanvasImage>();
    press({360, 640});
    EXPECT_TRUE(b.isPressed());
    EXPECT_EQ(image->tint(), b.pressedTint);
    EXPECT_TRUE(events->ownsTouch(0));
    release();
    EXPECT_EQ(log, std::vector<std::string>({"play down", "play up", "play click"}));
    EXPECT_FALSE(b.isPressed());
    EXPECT_EQ(image->tint(), b.normalTint);

    // Down on the button, up away from it: up, but no click.
    log.clear();
    press({360, 640});
    moveTo({360, 100});
    release();
    EXPECT_EQ(log, std::vector<std::string>({"play down", "play up"}));

    // Off the button: nothing, and the touch is left to the game.
    log.clear();
    press({100, 100});
    EXPECT_FALSE(events->ownsTouch(0));
    release();
    EXPECT_TRUE(log.empty());
}

// Catches a canvas that records while nothing collects the 2D layer
// (headless), touches that stop reaching buttons when it records nothing,
// or a canvas that stays blank once collection is back on.
TEST_F(CanvasEventSystemTest, UncollectedCanvasRecordsNothingButStillTakesTouches)
{
    engine::Canvas& canvas = makeCanvas("canvas");
    button("play", canvas.sceneObject());
    engine::Canvas2D::setCollected(false);
    runFrames(1);
    EXPECT_TRUE(engine::Canvas2D::layers().empty());
    tap({360, 640});
    EXPECT_EQ(log, std::vector<std::string>({"play down", "play up", "play click"}));
    EXPECT_TRUE(engine::Canvas2D::layers().empty());

    engine::Canvas2D::setCollected(true);
    runFrames(1);
    const auto layers = engine::Canvas2D::layers();
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_FALSE(layers[0].second->commands().empty());
}

// Catches a touch that reaches the element below the topmost one, across
// canvases by sorting order and within a canvas by drawing order; and a
// non-interactable button that lets the touch through to what it covers.
TEST_F(CanvasEventSystemTest, TheTopmostElementTakesTheTouch)
{
    struct Case {
        const char* name;
        int lowOrder, highOrder;
        const char* expected;
    };
    const Case cases[] = {
        {"higher order wins", 0, 1, "high click"},
        {"made later wins a tie", 2, 2, "high click"},
        {"lower order loses whatever it was made", 3, -1, "low click"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        engine::Canvas& low = makeCanvas("lowCanvas", c.lowOrder);
        engine::Canvas& high = makeCanvas("highCanvas", c.highOrder);
        button("low", low.sceneObject());
        button("high", high.sceneObject());
        tap({360, 640});
        EXPECT_EQ(log.back(), c.expected);
        world().destroyImmediate(low.sceneObject());
        world().destroyImmediate(high.sceneObject());
    }

    engine::Canvas& canvas = makeCanvas("canvas");
    button("under", canvas.sceneObject());
    auto& over = button("over", canvas.sceneObject()); // drawn later, on top
    log.clear();
    tap({360, 640});
    EXPECT_EQ(log, std::vector<std::string>({"over down", "over up", "over click"}));

    over.setInteractable(false);
    EXPECT_EQ(over.getComponent<engine::CanvasImage>()->tint(), over.disabledTint);
    log.clear();
    press({360, 640});
    EXPECT_FALSE(events->ownsTouch(0));
    release();
    EXPECT_TRUE(log.empty());

    // A label on a button still presses the button.
    over.setInteractable(true);
    auto& text = element("label", over.sceneObject(), {150, 40});
    text.sceneObject().addComponent<engine::CanvasText>()->text = "Go";
    log.clear();
    tap({360, 640});
    EXPECT_EQ(log.back(), "over click");
}

// Catches a listener's exception that stops the other listeners or escapes
// the frame, and a listener destroying its own button mid-event.
TEST_F(CanvasEventSystemTest, ThrowingAndDestroyingListenersAreContained)
{
    engine::Canvas& canvas = makeCanvas("canvas");
    auto& b = button("quit", canvas.sceneObject());
    b.onClick.add([] { throw std::runtime_error("no network"); });
    b.onClick.add([this] { log.push_back("after"); });
    LogCapture capture;
    tap({360, 640});
    EXPECT_EQ(log, std::vector<std::string>({"quit down", "quit up", "quit click", "after"}));
    const auto errors = capture.of(engine::LogLevel::Exception);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("click listener of"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("no network"), std::string::npos);

    b.onPointerDown.add([this, &b] { world().destroyImmediate(b.sceneObject()); });
    log.clear();
    press({360, 640});
    release();
    EXPECT_EQ(world().find("canvas/quit"), nullptr);
    EXPECT_EQ(log, std::vector<std::string>({"quit down"}));
}

// Catches drag events without the pointer's window position, a content that
// does not follow the pointer or leaves its edges, and a press that still
// clicks after it turned into a drag.
TEST_F(CanvasEventSystemTest, DraggingAScrollViewMovesItsContentAndCancelsTheClick)
{
    engine::Canvas& canvas = makeCanvas("canvas");
    auto& viewport = element("list", canvas.sceneObject(), {300, 400});
    viewport.sceneObject().addComponent<engine::CanvasImage>();
    auto* scroll = viewport.sceneObject().addComponent<engine::CanvasScrollView>();
    // 300 x 1000 content, its top on the viewport's top.
    auto& content = element("content", viewport.sceneObject(), {300, 1000}, {0, 0}, {0.5f, 1}, {0.5f, 1}, {0.5f, 1});
    scroll->content = &content;
    button("row", content.sceneObject(), {0, 450}); // near the content's top
    std::vector<std::string> drags;
    scroll->onBeginDrag.add(
        [&](glm::vec2 p) { drags.push_back("begin " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y))); });
    scroll->onEndDrag.add(
        [&](glm::vec2 p) { drags.push_back("end " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y))); });
    EXPECT_EQ(scroll->normalizedPosition(), glm::vec2(0, 1)); // top showing

    // Press on the row (content top 840, row centre at 790), drag up 150.
    press({360, 790});
    moveTo({360, 795}); // under the threshold: still a press
    EXPECT_FALSE(scroll->isDragging());
    moveTo({360, 940});
    EXPECT_TRUE(scroll->isDragging());
    release();
    EXPECT_EQ(drags, std::vector<std::string>({"begin 360,940", "end 360,940"}));
    EXPECT_EQ(log, std::vector<std::string>({"row down", "row up"})); // no click
    EXPECT_NEAR(content.anchoredPosition().y, 150.0f, 1e-3f);         // the whole way from the press
    EXPECT_NEAR(scroll->normalizedPosition().y, 1.0f - 150.0f / 600.0f, 1e-4f);

    // A long drag stops at the content's bottom edge.
    press({360, 700});
    moveTo({360, 1250});
    release();
    EXPECT_NEAR(content.anchoredPosition().y, 600.0f, 1e-3f);
    EXPECT_NEAR(scroll->normalizedPosition().y, 0.0f, 1e-4f);
    // Horizontal is off: no sideways move.
    press({360, 700});
    moveTo({100, 700});
    release();
    EXPECT_EQ(content.anchoredPosition().x, 0.0f);
}

// Catches a touch claimed only after the game's frame hook has read it: the
// question is answered whatever hook asks first.
TEST_F(CanvasEventSystemTest, OwnershipIsKnownBeforeTheEventSystemsHook)
{
    struct Asker : engine::Component {
        std::vector<bool> answers;
        void onFrame() override
        {
            if (engine::Input::touchCount() > 0)
                answers.push_back(engine::CanvasEventSystem::touchIsUi(engine::Input::getTouch(0).fingerId));
        }
    };
    world().destroyImmediate(events->sceneObject());
    auto* asker = world().createObject("game").addComponent<Asker>();
    events = world().createObject("events").addComponent<engine::CanvasEventSystem>();
    engine::Canvas& canvas = makeCanvas("canvas");
    button("pause", canvas.sceneObject(), {0, 500});
    press({360, 1140});
    release();
    press({360, 300});
    release();
    EXPECT_EQ(asker->answers, std::vector<bool>({true, true, false, false}));
    EXPECT_EQ(log, std::vector<std::string>({"pause down", "pause up", "pause click"}));
}

// Catches a scripted click that presses what a person could not: a hidden or
// disabled button is refused with a warning; one behind another canvas is
// still found by name on the topmost canvas that has it.
TEST_F(CanvasEventSystemTest, ClickByNamePressesOnlyWhatCanBePressed)
{
    engine::Canvas& main = makeCanvas("main", 0);
    engine::Canvas& dialog = makeCanvas("dialog", 1);
    button("btn_next", main.sceneObject());
    button("btn_next", dialog.sceneObject(), {0, 300}).onClick.add([this] { log.push_back("dialog"); });
    auto& off = button("btn_off", dialog.sceneObject(), {0, -300});
    off.setInteractable(false);
    auto& hidden = button("btn_hidden", dialog.sceneObject(), {0, -450});
    hidden.sceneObject().setActive(false);
    runFrames(1);

    LogCapture capture;
    EXPECT_TRUE(engine::CanvasEventSystem::clickNamed(world(), "btn_next"));
    // The dialog's, which is on top.
    EXPECT_EQ(log, std::vector<std::string>({"btn_next down", "btn_next up", "btn_next click", "dialog"}));
    EXPECT_TRUE(capture.of(engine::LogLevel::Warning).empty());
    log.clear();
    dialog.setSortingOrder(-1);
    EXPECT_TRUE(engine::CanvasEventSystem::clickNamed(world(), "btn_next"));
    EXPECT_EQ(log, std::vector<std::string>({"btn_next down", "btn_next up", "btn_next click"}));

    log.clear();
    EXPECT_TRUE(engine::CanvasEventSystem::clickNamed(world(), "btn_off")) << "found, and refused";
    EXPECT_TRUE(engine::CanvasEventSystem::clickNamed(world(), "btn_hidden")) << "found, and refused";
    EXPECT_FALSE(engine::CanvasEventSystem::clickNamed(world(), "nothing"));
    EXPECT_TRUE(log.empty());
    const auto warnings = capture.of(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("'btn_off' is not interactable"), std::string::npos);
    EXPECT_NE(warnings[1].find("'btn_hidden' is hidden"), std::string::npos);
}

} // namespace

namespace {

// Widgets derived the way the game derives its own: the button reports after
// the base has handled the pointer, the scroll view before.
class ReportingButton : public engine::CanvasButton {
public:
    std::vector<bool> pressedSeen;
    void handlePointerDown(const engine::CanvasPointerEvent& event) override
    {
        engine::CanvasButton::handlePointerDown(event);
        pressedSeen.push_back(isPressed());
    }
    void handlePointerUp(const engine::CanvasPointerEvent& event) override
    {
        engine::CanvasButton::handlePointerUp(event);
        pressedSeen.push_back(isPressed());
    }
};

class ReportingScrollView : public engine::CanvasScrollView {
public:
    std::vector<std::pair<bool, glm::vec2>> seen; // dragging before the base ran, pointer
    void handleBeginDrag(const engine::CanvasPointerEvent& event) override
    {
        seen.emplace_back(isDragging(), event.position);
        engine::CanvasScrollView::handleBeginDrag(event);
    }
    void handleEndDrag(const engine::CanvasPointerEvent& event) override
    {
        seen.emplace_back(isDragging(), event.position);
        engine::CanvasScrollView::handleEndDrag(event);
    }
};

// Catches handlers a subclass cannot extend (not virtual, or not called by
// the event system), and a base that does its work in the wrong place for
// the subclass's order.
TEST_F(CanvasEventSystemTest, SubclassesExtendTheHandlersInTheirOwnOrder)
{
    engine::Canvas& canvas = makeCanvas("canvas");
    auto& b = element("b", canvas.sceneObject(), {200, 100}, {0, 300});
    b.sceneObject().addComponent<engine::CanvasImage>();
    auto* button = b.sceneObject().addComponent<ReportingButton>();
    tap({360, 940});
    EXPECT_EQ(button->pressedSeen, std::vector<bool>({true, false}));

    auto& v = element("v", canvas.sceneObject(), {300, 300}, {0, -200});
    v.sceneObject().addComponent<engine::CanvasImage>();
    auto* view = v.sceneObject().addComponent<ReportingScrollView>();
    press({360, 440});
    moveTo({380, 480});
    moveTo({390, 500});
    release();
    ASSERT_EQ(view->seen.size(), 2u);
    EXPECT_EQ(view->seen[0], std::make_pair(false, glm::vec2(380, 480)));
    EXPECT_EQ(view->seen[1], std::make_pair(true, glm::vec2(390, 500)));
    EXPECT_FALSE(view->isDragging());
}

// Catches fingers mixed up: each touch keeps the element it went down on,
// and a cancelled touch releases without a click.
TEST_F(CanvasEventSystemTest, EachFingerKeepsItsOwnTargetAndCancelNeverClicks)
{
    engine::Canvas& canvas = makeCanvas("canvas");
    button("left", canvas.sceneObject(), {-200, 0});
    button("right", canvas.sceneObject(), {200, 0});
    engine::Input::tracker().press(1, {160, 640});
    engine::Input::tracker().press(2, {560, 640});
    runFrames(1);
    EXPECT_EQ(log, std::vector<std::string>({"left down", "right down"}));
    engine::Input::tracker().cancel(1);
    engine::Input::tracker().release(2);
    runFrames(2);
    EXPECT_EQ(log, std::vector<std::string>({"left down", "right down", "left up", "right up", "right click"}));
}

} // namespace

namespace {

// Catches hit-testing that ignores override sorting: a message on a nested
// canvas at order 99 covers the button of a view at order 5 drawn over its
// parent canvas, as it is drawn.
TEST_F(CanvasEventSystemTest, OverrideSortingAlsoDecidesWhatIsHit)
{
    engine::Canvas& low = makeCanvas("low", 0);
    engine::Canvas& view = makeCanvas("view", 5);
    button("ok", view.sceneObject());
    auto& toast = element("toast", low.sceneObject(), {400, 80});
    toast.sceneObject().addComponent<engine::CanvasImage>();
    tap({360, 640});
    EXPECT_EQ(log.back(), "ok click"); // the toast is still below the view

    auto* own = toast.sceneObject().addComponent<engine::Canvas>();
    own->overrideSorting = true;
    own->setSortingOrder(99);
    log.clear();
    press({360, 640});
    EXPECT_FALSE(events->ownsTouch(0)); // a plain image: the game's touch, but it covers the button
    release();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(events->raycast({360, 640}), &toast.sceneObject());
}

} // namespace
