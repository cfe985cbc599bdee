#include "ViewTestSupport.h"

#include "platform/core/Engine.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::LogLevel;
using qvo::UI::BaseUI;
using qvo::UI::UIManager;

bool contains(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Three canvas views (0 main without tweens, 1 and 3 dialogs with a 0.5 s
// exit tween) and a plain view 2 without a canvas.
class UIManagerTest : public ViewFixture {
protected:
    UIManagerTest()
    {
        writeTable({{0, "main", "Assets/Resources/Prefabs/ui/main.template"},
                    {1, "dialog", "Assets/Resources/Prefabs/ui/dialog.template"},
                    {2, "plain", "Assets/Resources/Prefabs/ui/plain.template"},
                    {3, "other", "Assets/Resources/Prefabs/ui/other.template"}});
        writeCanvasView("Prefabs/ui/main", "main", -1, false, false);
        writeCanvasView("Prefabs/ui/dialog", "dialog", 0, true);
        writePlainView("Prefabs/ui/plain", "plain");
        writeCanvasView("Prefabs/ui/other", "other", 1, true);
    }

    std::vector<std::string> stackNames(const UIManager& m) const
    {
        std::vector<std::string> names;
        for (BaseUI* v : m.views())
            names.push_back(v->sceneObject().name());
        return names;
    }
    // Loads and starts the views (start hooks run in the next frame).
    UIManager& managerWith(const std::vector<std::pair<int, bool>>& views)
    {
        UIManager& m = makeManager();
        for (auto [id, dialog] : views) {
            if (dialog)
                UIManager::LoadDialg(id);
            else
                UIManager::loadView(id);
            runFrames(1);
        }
        runFrames(40); // enter tweens over
        viewLog().clear();
        return m;
    }
};

// Catches a screen the game cannot go without left out of the view table,
// or named by a row whose template does not exist: the screen would never
// appear and the run never end. Refused when the table is read, naming the
// row; a view nobody requires is not checked then.
TEST_F(UIManagerTest, AViewTheGameNeedsMustBeInTheTable)
{
    struct Case {
        int required;
        const char* problem;
    };
    const Case cases[] = {
        {7, "xmlData/view.xml: no row for view id 7; the game cannot go without the result screen"},
        {2, ""},
    };
    writeTable({{0, "main", "Assets/Resources/Prefabs/ui/main.template"},
                {2, "plain", "Assets/Resources/Prefabs/ui/plain.template"},
                {5, "gone", "Assets/Resources/Prefabs/ui/gone.template"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.required);
        UIManager::resetForTests();
        qvo::Common::DataError::clear();
        UIManager::requireViews({{c.required, "the result screen"}});
        engine::Engine fresh;
        engine::SceneLoader::install(fresh);
        fresh.world().createObject("UIRoot").addComponent<UIManager>();
        EXPECT_EQ(qvo::Common::DataError::message(), c.problem);
        EXPECT_EQ(fresh.quitRequested(), *c.problem != '\0');
        fresh.world().destroyAllExceptKept();
    }
    UIManager::resetForTests();
    qvo::Common::DataError::clear();
    UIManager::requireViews({{5, "the lost screen"}});
    engine::Engine fresh;
    fresh.world().createObject("UIRoot").addComponent<UIManager>();
    EXPECT_EQ(qvo::Common::DataError::message(),
              "xmlData/view.xml: view 5 ('gone'): template 'Prefabs/ui/gone.template' "
              "does not exist; the game cannot go without the lost screen");
    EXPECT_EQ(fresh.exitCode(), 3);
    fresh.world().destroyAllExceptKept();
    UIManager::requireViews({});
}

// Catches a full view that keeps the views below it, plays exit tweens on a
// full-view switch, or leaves the sorting counter where it was.
TEST_F(UIManagerTest, FullViewClosesEverythingAtOnceDialogStacks)
{
    UIManager& m = makeManager();
    BaseUI* main = UIManager::loadView(0);
    ASSERT_NE(main, nullptr);
    runFrames(1);
    EXPECT_EQ(main->getSortOrder(), 0);
    EXPECT_EQ(UIManager::m_maxCanvasSortLayer, 1);
    viewLog().clear();

    BaseUI* dialog = UIManager::LoadDialg(1);
    ASSERT_NE(dialog, nullptr);
    // The main screen loses focus before the dialog takes it.
    EXPECT_EQ(viewLog(), (std::vector<std::string>{"main:onDisAppear", "dialog:onReAppear"}));
    EXPECT_EQ(stackNames(m), (std::vector<std::string>{"main", "dialog"}));
    EXPECT_FALSE(main->IsFocusView());
    EXPECT_TRUE(dialog->IsFocusView());
    EXPECT_EQ(dialog->m_uiType, 1);
    runFrames(1);
    EXPECT_EQ(dialog->getSortOrder(), 1);

    engine::Ref<engine::SceneObject> oldMain(&main->sceneObject()), oldDialog(&dialog->sceneObject());
    BaseUI* plain = UIManager::loadView(2);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(UIManager::m_maxCanvasSortLayer, 0);
    runFrames(1); // no exit tween: both are gone at the end of this frame
    EXPECT_FALSE(alive(oldMain));
    EXPECT_FALSE(alive(oldDialog));
    EXPECT_EQ(stackNames(m), (std::vector<std::string>{"plain"}));
    EXPECT_TRUE(plain->IsFocusView());
    EXPECT_EQ(m.NextView(), -1);
}

// Catches loadView without a pending id closing the open views.
TEST_F(UIManagerTest, LoadViewWithoutPendingIdTouchesNothing)
{
    UIManager& m = managerWith({{0, false}, {1, true}});
    EXPECT_EQ(UIManager::loadView(), nullptr);
    runFrames(1);
    EXPECT_EQ(stackNames(m), (std::vector<std::string>{"main", "dialog"}));
    EXPECT_TRUE(viewLog().empty());
}

// Catches the dialog's object going before its exit tween ends, focus
// returning too early, or the counter not reset for the remaining view.
TEST_F(UIManagerTest, ClosingADialogPlaysItsExitThenGivesFocusBack)
{
    UIManager& m = managerWith({{0, false}, {1, true}});
    BaseUI* main = m.views()[0];
    BaseUI* dialog = m.views()[1];
    engine::Ref<engine::SceneObject> dialogObject(&dialog->sceneObject());

    UIManager::DestoryView(dialog);
    EXPECT_EQ(stackNames(m), (std::vector<std::string>{"main"}));
    EXPECT_EQ(main->getSortOrder(), 0);
    EXPECT_EQ(UIManager::m_maxCanvasSortLayer, 1);
    EXPECT_EQ(viewLog(), (std::vector<std::string>{"dialog:onDisAppear"}));
    EXPECT_FALSE(main->IsFocusView());

    runFrames(20); // a third of a second: still leaving
    EXPECT_TRUE(alive(dialogObject));
    EXPECT_FALSE(main->IsFocusView());

    runFrames(20);
    EXPECT_FALSE(alive(dialogObject));
    EXPECT_TRUE(main->IsFocusView());
    EXPECT_EQ(viewLog(), (std::vector<std::string>{"dialog:onDisAppear", "main:onReAppear", "dialog:destroy"}));
}

// Catches a second close of a view that is already leaving destroying it
// twice or handing the focus out twice.
TEST_F(UIManagerTest, ClosingAViewAgainDuringItsExitTweenDoesNothingMore)
{
    UIManager& m = managerWith({{0, false}, {1, true}});
    BaseUI* dialog = m.views()[1];
    int exits = 0;
    dialog->addExitListener([&](BaseUI&) { ++exits; });
    UIManager::DestoryView(dialog);
    runFrames(5);
    UIManager::DestoryView(dialog);
    UIManager::DestoryTopWithType(1, true);
    runFrames(40);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(std::count(viewLog().begin(), viewLog().end(), "main:onReAppear"), 1);
    EXPECT_EQ(stackNames(m), (std::vector<std::string>{"main"}));
}

// Catches removing a covered view touching the focus or reordering the rest.
TEST_F(UIManagerTest, DestoryViewOfACoveredViewRemovesOnlyIt)
{
    UIManager& m = managerWith({{0, false}, {1, true}, {3, true}});
    BaseUI* middle = m.views()[1];
    engine::Ref<engine::SceneObject> middleObject(&middle->sceneObject());
    UIManager::DestoryView(middle);
    EXPECT_EQ(stackNames(m), (std::vector<std::string>{"main", "other"}));
    EXPECT_TRUE(m.views()[1]->IsFocusView());
    runFrames(1); // no exit animation
    EXPECT_FALSE(alive(middleObject));
    EXPECT_EQ(viewLog(), (std::vector<std::string>{"dialog:destroy"}));
}

// Catches the loop flag ignored, or a top of another id closed.
TEST_F(UIManagerTest, DestoryTopWithTypeClosesOnlyMatchingTops)
{
    struct Case {
        int type;
        bool loop;
        std::vector<std::string> left;
    } cases[] = {
        {1, true, {"main"}},
        {1, false, {"main", "dialog"}},
        {3, true, {"main", "dialog", "dialog"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.loop ? " loop" : ""));
        UIManager& m = managerWith({{0, false}, {1, true}, {1, true}});
        UIManager::DestoryTopWithType(c.type, c.loop);
        EXPECT_EQ(stackNames(m), c.left);
        world().destroy(m.sceneObject());
        runFrames(40);
    }
}

// Catches DestoryAllByType moving the focus when the top stays, or leaving
// the new top without focus when the top went.
TEST_F(UIManagerTest, DestoryAllByTypeKeepsOrMovesTheFocus)
{
    {
        UIManager& m = managerWith({{0, false}, {1, true}, {3, true}});
        UIManager::DestoryAllByType(1);
        EXPECT_EQ(stackNames(m), (std::vector<std::string>{"main", "other"}));
        EXPECT_TRUE(m.views()[1]->IsFocusView());
        EXPECT_EQ(std::count(viewLog().begin(), viewLog().end(), "other:onReAppear"), 0);
        world().destroy(m.sceneObject());
        runFrames(40);
    }
    {
        UIManager& m = managerWith({{0, false}, {3, true}, {1, true}});
        UIManager::DestoryAllByType(1);
        EXPECT_EQ(stackNames(m), (std::vector<std::string>{"main", "other"}));
        EXPECT_TRUE(m.views()[1]->IsFocusView());
        EXPECT_EQ(viewLog().back(), "other:onReAppear");
    }
}

// Catches setToTop losing or reordering the other views.
TEST_F(UIManagerTest, RequestFocusOfTheBottomViewRaisesItKeepingTheOrder)
{
    UIManager& m = managerWith({{0, false}, {1, true}, {3, true}});
    BaseUI* bottom = m.views()[0];
    bottom->requestFocus();
    EXPECT_EQ(stackNames(m), (std::vector<std::string>{"dialog", "other", "main"}));
    EXPECT_TRUE(bottom->IsFocusView());
    EXPECT_FALSE(m.views()[1]->IsFocusView());
    EXPECT_EQ(viewLog(), (std::vector<std::string>{"other:onDisAppear", "main:onReAppear"}));
}

// Catches the resource path cut at the first "." instead of the last one.
TEST_F(UIManagerTest, ResourcePathRunsFromResourcesToTheLastDot)
{
    writeTable({{5, "dotted", "Game/Resources/Prefabs/ui/v1.2/dotted.template"}});
    writePlainView("Prefabs/ui/v1.2/dotted", "dotted");
    makeManager();
    BaseUI* view = UIManager::loadView(5);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->sceneObject().name(), "dotted");
}

// Catches a bad table row or template crashing, pushing something, or
// failing silently; the error names the table or the template file.
TEST_F(UIManagerTest, ViewsThatCannotBeMadeGiveNoneAndNameTheProblem)
{
    writeTable({{0, "main", "Assets/Resources/Prefabs/ui/main.template"},
                {4, "missing", "Assets/Resources/Prefabs/ui/missing.template"},
                {5, "broken", "Assets/Resources/Prefabs/ui/broken.template"},
                {6, "noview", "Assets/Resources/Prefabs/ui/noview.template"},
                {7, "outside", "Assets/Prefabs/ui/main.template"},
                {8, "noext", "Assets/Resources/Prefabs/ui/main"},
                {9, "escape", "Assets/Resources/../../../etc/passwd.template"},
                {10, "empty", "Assets/Resources/Prefabs/ui/empty.template"}});
    write("Prefabs/ui/broken.template", "<?xml version=\"1.0\"?>\n<template><object name=\"x\">");
    write("Prefabs/ui/noview.template", "<?xml version=\"1.0\"?>\n<template><object name=\"bare\"/></template>\n");
    write("Prefabs/ui/empty.template", "");
    struct Case {
        int id;
        std::string expected;
    } cases[] = {
        {4, "Prefabs/ui/missing.template' does not exist"},  {5, "Prefabs/ui/broken.template' cannot be loaded"},
        {6, "template root 'bare' has no view component"},   {7, "names no template under a Resources folder"},
        {8, "names no template under a Resources folder"},   {9, "leaves the resource folders"},
        {10, "Prefabs/ui/empty.template' cannot be loaded"}, {42, "xmlData/view: no row for view id 42"},
    };
    UIManager& m = makeManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(UIManager::loadView(0), nullptr);
        runFrames(1);
        LogCapture log;
        EXPECT_EQ(UIManager::loadView(c.id), nullptr);
        EXPECT_TRUE(contains(log.of(LogLevel::Error), c.expected))
            << (log.of(LogLevel::Error).empty() ? "" : log.of(LogLevel::Error)[0]);
        EXPECT_EQ(m.NextView(), c.id); // kept for a later try
        EXPECT_TRUE(m.views().empty());
        EXPECT_EQ(UIManager::LoadDialg(c.id), nullptr);
        runFrames(1);
        EXPECT_EQ(world().find("bare"), nullptr);
    }
}

// Catches the fade load not waiting, or not leaving the way back pending.
TEST_F(UIManagerTest, FadeLoadSwitchesAfterTheFadeAndLeavesTheBackView)
{
    UIManager& m = managerWith({{0, false}});
    BaseUI* main = m.views()[0];
    UIManager::loadViewWithFade(2, 0, main, 0.5f);
    runFrames(15);
    EXPECT_EQ(stackNames(m), (std::vector<std::string>{"main"}));
    auto* frame = main->sceneObject().find("frame")->getComponent<engine::CanvasImage>();
    EXPECT_LT(frame->color.a, 1.0f);
    EXPECT_GT(frame->color.a, 0.0f);
    runFrames(20);
    EXPECT_EQ(stackNames(m), (std::vector<std::string>{"plain"}));
    EXPECT_EQ(m.NextView(), 0);
}

// Catches operations that need a manager crashing without one.
TEST_F(UIManagerTest, WithoutAManagerOperationsDoNothing)
{
    EXPECT_EQ(UIManager::loadView(0), nullptr);
    EXPECT_EQ(UIManager::LoadDialg(1), nullptr);
    EXPECT_EQ(UIManager::GetCurrViewObj(), nullptr);
    UIManager::DestoryCurActived();
    UIManager::DestoryView(nullptr);
    UIManager::DestoryAllByType(1);
    UIManager::DestoryTopWithType(1, true);
    EXPECT_FALSE(UIManager::clickOnTopView("btn_close"));
    EXPECT_TRUE(contains(logs.of(LogLevel::Error), "LoadDialg: no view manager"));
}

// Catches a scripted click pressing a button of a covered view.
TEST_F(UIManagerTest, ScriptedClicksGoToTheTopView)
{
    UIManager& m = managerWith({{0, false}, {1, true}});
    int mainClicks = 0, dialogClicks = 0;
    m.views()[0]->sceneObject().find("frame/btn_close")->getComponent<engine::CanvasButton>()->onClick.add([&] {
        ++mainClicks;
    });
    m.views()[1]->sceneObject().find("frame/btn_close")->getComponent<engine::CanvasButton>()->onClick.add([&] {
        ++dialogClicks;
    });
    EXPECT_TRUE(UIManager::clickOnTopView("btn_close"));
    EXPECT_EQ(dialogClicks, 1);
    EXPECT_EQ(mainClicks, 0);
    EXPECT_FALSE(UIManager::clickOnTopView("btn_nothing"));
}

// Catches the back key reaching a covered view, or none at all.
TEST_F(UIManagerTest, TheBackKeyGoesToTheTopViewOnly)
{
    managerWith({{0, false}, {1, true}});
    engine::Input::setKey("escape", true);
    runFrames(1);
    engine::Input::setKey("escape", false);
    runFrames(1);
    EXPECT_EQ(viewLog(), (std::vector<std::string>{"dialog:onBackKey"}));
}

// Catches views left behind, a dangling manager, or a re-read view table
// when the game scene is loaded again, also in the middle of an exit tween.
TEST_F(UIManagerTest, ReloadingTheSceneTakesTheViewsAndStartsAFreshManager)
{
    write("Scenes/Game.scene", "<?xml version=\"1.0\"?>\n<scene>\n  <object name=\"UIRoot\">\n"
                               "    <component type=\"UIManager\"/>\n  </object>\n</scene>\n");
    engine::SceneLoader::install(engine);
    UIManager::next_TemplateView = 0;
    engine.loadScene("Game");
    runFrames(2);
    UIManager* first = UIManager::current();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->views().size(), 1u); // loaded at creation
    UIManager::LoadDialg(1);
    runFrames(40);
    UIManager::DestoryCurActived(); // the dialog starts leaving
    runFrames(5);
    engine::Ref<engine::SceneObject> leftMain(&first->views()[0]->sceneObject());
    // By its object, not its address: a new manager may be made where the old one was.
    engine::Ref<engine::SceneObject> firstRoot(&first->sceneObject());

    engine.loadScene("Game");
    runFrames(40);
    EXPECT_FALSE(alive(leftMain));
    UIManager* second = UIManager::current();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(alive(firstRoot)) << "the first manager went with its scene";
    EXPECT_TRUE(second->views().empty());
    EXPECT_EQ(UIManager::m_maxCanvasSortLayer, 0);
    EXPECT_EQ(UIManager::m_onViewLoadDelegate.size(), 1u);
    ASSERT_NE(UIManager::loadView(0), nullptr);
    EXPECT_EQ(second->views().size(), 1u);
}

// Catches a view opened or closed without its trace line, or one naming
// the wrong view.
TEST_F(UIManagerTest, OpeningAndClosingIsTraced)
{
    const std::filesystem::path file = root / "trace.jsonl";
    ASSERT_TRUE(engine::Trace::open(file.string()));
    makeManager();
    UIManager::loadView(0);
    runFrames(1);
    UIManager::LoadDialg(1);
    runFrames(1);
    UIManager::DestoryCurActived();
    engine::Trace::close();
    std::ifstream in(file);
    std::vector<std::string> views;
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"kind\":\"view\"") != std::string::npos)
            views.push_back(line.substr(line.find("\"id\"")));
    }
    EXPECT_EQ(views, (std::vector<std::string>{
                         "\"id\":0,\"name\":\"main\",\"op\":\"open\"}",
                         "\"id\":1,\"name\":\"dialog\",\"op\":\"open\"}",
                         "\"id\":1,\"name\":\"dialog\",\"op\":\"close\"}",
                     }));
}

// Catches a view whose object goes another way (destroyed from outside, or
// by the scene unloading before the manager) left on the stack as a dead
// entry with no close line, or closed twice.
TEST_F(UIManagerTest, ViewsDestroyedFromOutsideAreClosedOnce)
{
    const std::filesystem::path file = root / "trace.jsonl";
    ASSERT_TRUE(engine::Trace::open(file.string()));
    UIManager& m = makeManager();
    UIManager::loadView(0);
    runFrames(1);
    BaseUI* dialog = UIManager::LoadDialg(1);
    ASSERT_NE(dialog, nullptr);
    runFrames(1);
    world().destroyImmediate(dialog->sceneObject());
    EXPECT_EQ(m.views().size(), 1u);
    world().destroyAllExceptKept();
    engine::Trace::close();
    std::ifstream in(file);
    std::vector<std::string> closes;
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"kind\":\"view\"") != std::string::npos && line.find("\"op\":\"close\"") != std::string::npos)
            closes.push_back(line.substr(line.find("\"id\"")));
    }
    EXPECT_EQ(closes, (std::vector<std::string>{
                          "\"id\":1,\"name\":\"dialog\",\"op\":\"close\"}",
                          "\"id\":0,\"name\":\"main\",\"op\":\"close\"}",
                      }));
}

} // namespace
