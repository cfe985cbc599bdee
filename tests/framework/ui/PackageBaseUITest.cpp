#include "ViewTestSupport.h"

#include "platform/ui/UiButton.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiTransition.h"

#include <gtest/gtest.h>

namespace {

using qvo::UI::BaseUI;
using qvo::UI::UIManager;

class PackageBaseUITest : public ViewFixture {
protected:
    RecordingPackageView& load(bool transitions, bool fullBg = true, bool withCanvas = false)
    {
        // Each case writes its own files: forget what was read before.
        engine::UiPackages::clear();
        engine::Resources::unloadAll();
        writeTable({{0, "pkg", "Assets/Resources/Prefabs/ui/pkg.template"}});
        writePackage("Panels/pkgtest", transitions, 0.3f, fullBg);
        writePackageView("Prefabs/ui/pkg", "pkg", "Panels/pkgtest", withCanvas);
        makeManager();
        auto* v = dynamic_cast<RecordingPackageView*>(UIManager::loadView(0, std::make_shared<qvo::UI::uiParam>()));
        EXPECT_NE(v, nullptr);
        runFrames(1);
        return *v;
    }
};

// Catches the open transition not played at start, the close transition
// not awaited, or a package without them waiting for nothing.
TEST_F(PackageBaseUITest, OpenAndCloseTransitionsFrameTheView)
{
    for (bool transitions : {true, false}) {
        SCOPED_TRACE(transitions);
        RecordingPackageView& v = load(transitions);
        ASSERT_NE(v.MainView(), nullptr);
        engine::UiTransition* open = v.MainView()->transition("open");
        EXPECT_EQ(open != nullptr && open->playing(), transitions);
        runFrames(30);
        bool done = false;
        v.showExitAnimation([&] { done = true; });
        EXPECT_EQ(done, !transitions);
        runFrames(30);
        EXPECT_TRUE(done);
        world().destroyAllExceptKept();
        runFrames(1);
    }
}

// Catches the exit waiting forever on a view whose main view is absent.
TEST_F(PackageBaseUITest, WithoutAMainViewExitIsImmediate)
{
    RecordingPackageView& v = load(true);
    v.setMainView(nullptr);
    bool done = false;
    v.showExitAnimation([&] { done = true; });
    EXPECT_TRUE(done);
}

// Catches full_bg not stretched to the UI root, or a package without it failing.
TEST_F(PackageBaseUITest, FullScreenStretchesTheBackgroundWhenThereIsOne)
{
    RecordingPackageView& v = load(false);
    engine::UiElement* bg = v.MainView()->child("full_bg");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->size(), engine::UiRoot::logicalSize());
    world().destroyAllExceptKept();
    runFrames(1);
    RecordingPackageView& w = load(false, false);
    EXPECT_EQ(w.MainView()->child("full_bg"), nullptr);
}

// Catches the start sequence running once only: the first initView comes
// before the bag, and a canvas takes two sorting orders.
TEST_F(PackageBaseUITest, StartSequenceRunsAtCreationAndAtStart)
{
    RecordingPackageView& v = load(false, true, true);
    EXPECT_EQ(v.bagsSeen, (std::vector<bool>{false, true}));
    EXPECT_EQ(v.getSortOrder(), 1);
    EXPECT_EQ(UIManager::m_maxCanvasSortLayer, 2);
}

// Catches a scripted click missing an element of the top package view.
TEST_F(PackageBaseUITest, ScriptedClickPressesAnElementOfTheTopView)
{
    RecordingPackageView& v = load(false);
    int clicks = 0;
    auto* ok = dynamic_cast<engine::UiButton*>(v.MainView()->findDescendant("btn_ok"));
    ASSERT_NE(ok, nullptr);
    ok->addClickListener([&] { ++clicks; });
    EXPECT_TRUE(UIManager::clickOnTopView("btn_ok"));
    EXPECT_EQ(clicks, 1);
}

} // namespace
