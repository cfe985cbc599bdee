#include "ViewTestSupport.h"

#include "platform/canvas/Canvas.h"
#include "platform/canvas/CanvasImage.h"
#include "platform/canvas/CanvasText.h"
#include "platform/canvas/RectLayout.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

namespace {

using qvo::UI::BaseUI;
using qvo::UI::UIManager;

class BaseUITest : public ViewFixture {
protected:
    // Loads a canvas view of this tween style as a full view and runs the
    // frame its start hook runs in.
    RecordingView& load(int tweenType, bool exitWithTweener, bool withTweenElement = true)
    {
        writeTable({{0, "view", "Assets/Resources/Prefabs/ui/view.template"}});
        writeCanvasView("Prefabs/ui/view", "view", tweenType, exitWithTweener, withTweenElement);
        makeManager();
        auto* v = dynamic_cast<RecordingView*>(UIManager::loadView(0));
        EXPECT_NE(v, nullptr);
        runFrames(1);
        return *v;
    }
    engine::Transform& frame(BaseUI& v) { return v.sceneObject().find("frame")->transform(); }
    float veil(BaseUI& v) { return v.sceneObject().find("Panel")->getComponent<engine::CanvasImage>()->color.a; }
};

// Catches the entry offset, the enter tween or the veil for a style being
// wrong, the element not ending where the template placed it, or the enter
// callback not called exactly once.
TEST_F(BaseUITest, EnterTweensStartOffsetAndEndAtTheTemplatePlace)
{
    struct Case {
        int type;
        glm::vec3 entryPosition;
        glm::vec3 entryScale;
        bool tweens;
    } cases[] = {
        {qvo::UI::ViewTweenType_upTodown, {10, 20 + 2 * 1280.0f / 3, 0}, {1, 1, 1}, true},
        {qvo::UI::ViewTweenType_sale, {10, 20, 0}, {0, 0, 0}, true},
        {qvo::UI::ViewTweenType_lTor, {10 - 360.0f, 20, 0}, {1, 1, 1}, true},
        {qvo::UI::ViewTweenType_rTol, {10 + 360.0f, 20, 0}, {1, 1, 1}, true},
        {qvo::UI::ViewTweenType_none, {10, 20, 0}, {1, 1, 1}, false},
        {qvo::UI::ViewTweenType_max, {10, 20, 0}, {1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        RecordingView& v = load(c.type, false);
        // Start hook has run; the tween starts one frame later.
        EXPECT_NEAR(frame(v).localPosition().x, c.entryPosition.x, 1e-3);
        EXPECT_NEAR(frame(v).localPosition().y, c.entryPosition.y, 1e-3);
        EXPECT_NEAR(frame(v).localScale().x, c.entryScale.x, 1e-6);
        EXPECT_EQ(veil(v), 0.0f);
        runFrames(1);
        runFrames(40);
        EXPECT_NEAR(frame(v).localPosition().x, 10.0f, 1e-3);
        EXPECT_NEAR(frame(v).localPosition().y, 20.0f, 1e-3);
        EXPECT_NEAR(frame(v).localScale().x, 1.0f, 1e-6);
        EXPECT_NEAR(veil(v), 0.8f, 1e-4);
        EXPECT_EQ(v.enterDone, c.tweens ? 1 : 0);
        world().destroyAllExceptKept();
        runFrames(1);
    }
}

// Catches a view without a tween element getting an offset, a veil change
// or an enter callback, and its exit waiting.
TEST_F(BaseUITest, WithoutATweenElementNothingMovesAndExitIsImmediate)
{
    RecordingView& v = load(qvo::UI::ViewTweenType_upTodown, true, false);
    EXPECT_NEAR(frame(v).localPosition().y, 20.0f, 1e-4);
    EXPECT_EQ(veil(v), 1.0f);
    runFrames(40);
    EXPECT_EQ(v.enterDone, 0);
    EXPECT_EQ(veil(v), 1.0f);
    bool done = false;
    v.showExitAnimation([&] { done = true; });
    EXPECT_TRUE(done);
}

// Catches the exit waiting when it should not, or not waiting for its tween.
TEST_F(BaseUITest, ExitCallsBackAtOnceOrAfterItsTween)
{
    struct Case {
        int type;
        bool exitWithTweener;
        bool atOnce;
    } cases[] = {
        {qvo::UI::ViewTweenType_upTodown, false, true},
        {qvo::UI::ViewTweenType_none, true, true},
        {qvo::UI::ViewTweenType_upTodown, true, false},
        {qvo::UI::ViewTweenType_sale, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.exitWithTweener ? " exit tween" : ""));
        RecordingView& v = load(c.type, c.exitWithTweener);
        runFrames(40);
        bool done = false;
        v.showExitAnimation([&] { done = true; });
        EXPECT_EQ(done, c.atOnce);
        runFrames(20);
        EXPECT_EQ(done, c.atOnce);
        runFrames(15);
        EXPECT_TRUE(done);
        if (!c.atOnce) {
            EXPECT_NEAR(veil(v), 0.0f, 1e-4);
        }
        if (c.type == qvo::UI::ViewTweenType_upTodown && !c.atOnce) {
            EXPECT_NEAR(frame(v).localPosition().y, 20 + 2 * 1280.0f / 3, 1e-2);
        }
        world().destroyAllExceptKept();
        runFrames(1);
    }
}

// Catches views started in turn sharing a sorting order, or the counter
// not advancing per canvas.
TEST_F(BaseUITest, CanvasViewsTakeSuccessiveSortingOrders)
{
    writeTable({{0, "a", "Assets/Resources/Prefabs/ui/a.template"},
                {1, "b", "Assets/Resources/Prefabs/ui/b.template"},
                {2, "plain", "Assets/Resources/Prefabs/ui/plain.template"}});
    writeCanvasView("Prefabs/ui/a", "a", -1, false);
    writeCanvasView("Prefabs/ui/b", "b", -1, false);
    writePlainView("Prefabs/ui/plain", "plain");
    makeManager();
    BaseUI* a = UIManager::loadView(0);
    UIManager::m_maxCanvasSortLayer = 5;
    runFrames(1);
    BaseUI* plain = UIManager::LoadDialg(2);
    runFrames(1);
    BaseUI* b = UIManager::LoadDialg(1);
    runFrames(1);
    EXPECT_EQ(a->getSortOrder(), 5);
    EXPECT_EQ(b->getSortOrder(), 6);
    EXPECT_EQ(UIManager::m_maxCanvasSortLayer, 7);
    // Without a canvas the order is neither kept nor a failure.
    plain->setSortOrder(3);
    EXPECT_EQ(plain->getSortOrder(), 0);
    EXPECT_EQ(plain->canvas(), nullptr);
}

// Catches a nested match losing to a later direct child, a path lookup
// that ignores the component type, or a missing button wiring anything.
TEST_F(BaseUITest, FindSearchesDepthFirstAndByPath)
{
    engine::SceneObject& root = world().createObject("root");
    engine::SceneObject& first = world().createObject("first", &root);
    engine::SceneObject& nested = world().createObject("target", &first);
    engine::SceneObject& later = world().createObject("target", &root);
    later.addComponent<engine::CanvasButton>();
    EXPECT_EQ(BaseUI::Find(root, "target", true), &nested);
    EXPECT_EQ(BaseUI::Find(root, "first/target", false), &nested);
    EXPECT_EQ(BaseUI::Find(root, "none", true), nullptr);
    // The typed search skips the nested object without a button.
    EXPECT_EQ(BaseUI::FindCompontent<engine::CanvasButton>(root, "target", true),
              later.getComponent<engine::CanvasButton>());
    EXPECT_EQ(BaseUI::FindCompontent<engine::CanvasButton>(root, "first/target", false), nullptr);
}

// Catches fading an object inactive by its own flag, or its children.
TEST_F(BaseUITest, FadeOutSkipsInactiveSubtrees)
{
    RecordingView& v = load(qvo::UI::ViewTweenType_none, false);
    engine::SceneObject& hidden = world().createObject("hidden", &v.sceneObject());
    auto* hiddenImage = world().createObject("img", &hidden).addComponent<engine::CanvasImage>();
    hidden.setActive(false);
    engine::SceneObject& label = world().createObject("label", &v.sceneObject());
    auto* text = label.addComponent<engine::CanvasText>();
    v.fadeOut(0.2f, v.sceneObject());
    runFrames(20);
    EXPECT_NEAR(v.sceneObject().find("frame")->getComponent<engine::CanvasImage>()->color.a, 0.0f, 1e-4);
    EXPECT_NEAR(text->color.a, 0.0f, 1e-4);
    EXPECT_EQ(hiddenImage->color.a, 1.0f);
    EXPECT_TRUE(label.activeSelf());
}

// Catches exit listeners not told, or told before the view is really gone.
TEST_F(BaseUITest, ExitListenersHearTheDestruction)
{
    RecordingView& v = load(qvo::UI::ViewTweenType_none, false);
    std::vector<BaseUI*> heard;
    v.addExitListener([&](BaseUI& gone) { heard.push_back(&gone); });
    world().destroy(v.sceneObject());
    EXPECT_TRUE(heard.empty());
    BaseUI* expected = &v;
    runFrames(1);
    EXPECT_EQ(heard, std::vector<BaseUI*>{expected});
}

} // namespace
