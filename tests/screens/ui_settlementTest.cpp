#include "ScreenFixture.h"

#include "game/EventId.h"
#include "game/MyEvent.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiController.h"
#include "platform/ui/UiTextField.h"
#include "platform/ui/UiTransition.h"
#include "screens/ui_main.h"
#include "screens/ui_settlement.h"

namespace {

class ui_settlementTest : public ScreenFixture {
protected:
    // The main screen, then the settlement dialog as the game manager opens
    // it after the outcome.
    ui_settlement& open(bool victory, int score)
    {
        gm->setIsGameStart(true);
        gm->setIsVictory(victory);
        gm->setCurLevelScore(score);
        main_ = ui_main::showView();
        runFrames(1);
        ui_settlement* dialog = ui_settlement::showDialog();
        EXPECT_NE(dialog, nullptr);
        runFrames(1);
        return *dialog;
    }
    void closeAll()
    {
        qvo::UI::UIManager::current()->clearAllViews();
        runFrames(1);
    }
    ui_main* main_ = nullptr;
};

// Catches a settlement package without the button that goes on from the
// outcome (or one that cannot be built) leaving a run that can never go on:
// the run ends with status 3 and one line naming the package.
TEST_F(ui_settlementTest, APackageThatCannotGoOnEndsTheRun)
{
    struct Case {
        const char* what;
        bool victory;
        const char* package;
        const char* problem;
    };
    const Case cases[] = {
        {"victory without next", true,
         R"(<package main="Main"><component name="Main" size="720 1280"><button name="btn_back"/></component></package>)",
         "has no button 'btn_next', so the settlement screen cannot go on from the victory"},
        {"failure without back", false,
         R"(<package main="Main"><component name="Main" size="720 1280"><button name="btn_next"/></component></package>)",
         "has no button 'btn_back', so the settlement screen cannot go on from the failure"},
        {"not a package", true, "<package", "could not be built"},
    };
    std::size_t quits = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder overlay;
        std::filesystem::create_directories(overlay / "Panels");
        std::ofstream(overlay / "Panels/ui_settlement.xml") << c.package;
        engine::Resources::addRoot(overlay.path());
        engine::UiPackages::clear();
        qvo::Common::DataError::clear();
        open(c.victory, 0);
        EXPECT_EQ(engine.exitCode(), 3);
        EXPECT_EQ(traced({"\"kind\":\"quit\"", "\"status\":3"}).size(), ++quits) << "this case asked to quit";
        EXPECT_NE(qvo::Common::DataError::message().find("ui_settlement.xml: " + std::string(c.problem)),
                  std::string::npos)
            << qvo::Common::DataError::message();
        closeAll();
        engine::Resources::resetRoots();
        engine::UiPackages::clear();
    }
}

// Catches the wrong page, jingle or source for an outcome, or a score text
// that is not "Score " and the attempt's score.
TEST_F(ui_settlementTest, OutcomeSelectsPageJingleAndScore)
{
    struct Case {
        bool victory;
        int score;
        const char* page;
        const char* jingle;
    };
    for (const Case c : {Case{true, 12, "success", "victory"}, Case{false, 0, "fail", "fail"}}) {
        SCOPED_TRACE(c.page);
        ui_settlement& s = open(c.victory, c.score);
        ASSERT_NE(s.mState, nullptr);
        EXPECT_EQ(s.mState->selectedPage(), c.page);
        ASSERT_NE(s.text_wincoin, nullptr);
        EXPECT_EQ(s.text_wincoin->text(), "Score " + std::to_string(c.score));
        EXPECT_EQ(traced({"\"op\":\"oneshot\"", "\"source\":\"Jingles\"", std::string("\"clip\":\"") + c.jingle + "\""})
                      .size(),
                  1u);
        EXPECT_FALSE(s.mAdsTipBg->visible());
        EXPECT_FALSE(s.mTextAdsTip->visible());
        closeAll();
    }
    EXPECT_TRUE(logs.of(engine::LogLevel::Error).empty()) << logs.of(engine::LogLevel::Error).front();
}

// Catches a page that shows a button that does not fit the outcome (next
// after a failure, the video after a victory) or hides one that does, and a
// hidden button that can still be pressed. (What next and back do is in
// ScreenScriptTest, on the whole game.)
TEST_F(ui_settlementTest, EachOutcomeOffersItsButtons)
{
    for (const bool victory : {true, false}) {
        SCOPED_TRACE(victory);
        ui_settlement& s = open(victory, 3);
        EXPECT_EQ(s.btn_next->visibleInTree(), victory);
        EXPECT_EQ(s.btn_restart->visibleInTree(), !victory);
        EXPECT_TRUE(s.btn_back->visibleInTree());
        EXPECT_FALSE(s.btn_ads5->visibleInTree());
        const char* hidden = victory ? "btn_restart" : "btn_next";
        EXPECT_TRUE(click(hidden));
        EXPECT_TRUE(traced({"\"kind\":\"button\""}).empty()) << hidden;
        EXPECT_EQ(traced({"\"kind\":\"ui_click\"", hidden, "refused"}).size(), 1u);
        closeAll();
        // Each round's lines are counted afresh.
        engine::Trace::close();
        ASSERT_TRUE(engine::Trace::open((data / "trace.jsonl").string()));
    }
}

// Catches a continue without a video that closes the screen, continues the
// run, shows no tip, or leaves its handler waiting on the ad manager.
TEST_F(ui_settlementTest, ContinueWithoutAVideoShowsTheTip)
{
    ui_settlement& s = open(false, 0);
    ASSERT_TRUE(click("btn_restart"));
    EXPECT_TRUE(s.mAdsTipBg->visible());
    EXPECT_TRUE(s.mTextAdsTip->visible());
    ASSERT_NE(s.MainView()->transition("adsTip"), nullptr);
    EXPECT_TRUE(s.MainView()->transition("adsTip")->playing());
    EXPECT_FALSE(AdsScript::mVideoCallback);
    EXPECT_TRUE(traced({"\"kind\":\"bus\"", "Contiune"}).empty());
    runFrames(200);
    EXPECT_EQ(topView(), &s);
    // The tip has gone again, and a second press shows it again.
    EXPECT_FALSE(s.mAdsTipBg->visible());
    ASSERT_TRUE(click("btn_restart"));
    EXPECT_TRUE(s.mAdsTipBg->visible());
}

// Catches a second request while a video is already running for someone.
TEST_F(ui_settlementTest, ContinueWhileAVideoRunsIsIgnored)
{
    ui_settlement& s = open(false, 0);
    AdsScript::m_hasVideo = true;
    int earlier = 0;
    AdsScript::mVideoCallback.add([&](bool, std::string) { ++earlier; });
    ASSERT_TRUE(click("btn_restart"));
    AdsScript::m_hasVideo = false;
    EXPECT_EQ(AdsScript::mVideoCallback.size(), 1u);
    EXPECT_EQ(earlier, 0);
    EXPECT_FALSE(s.mAdsTipBg->visible());
}

// Catches the screen not closing on the bus's DestroyView, or staying
// subscribed once gone.
TEST_F(ui_settlementTest, DestroyViewClosesTheScreen)
{
    ui_settlement& s = open(false, 0);
    engine::Ref<engine::SceneObject> object(&s.sceneObject());
    MyEvent::Broadcast(EventId::DestroyView);
    EXPECT_EQ(openViews().size(), 1u);
    runFrames(40);
    EXPECT_FALSE(object.get());
    EXPECT_TRUE(main_->IsFocusView());
    MyEvent::Broadcast(EventId::DestroyView); // nobody left to hear it
    EXPECT_EQ(openViews().size(), 1u);
    EXPECT_EQ(engine::UiPackages::find("Panels/ui_settlement"), nullptr);
}

// Catches the ads button doing anything.
TEST_F(ui_settlementTest, AdsButtonDoesNothing)
{
    ui_settlement& s = open(true, 5);
    s.btn_ads5->setVisible(true);
    ASSERT_TRUE(click("btn_ads5"));
    runFrames(5);
    EXPECT_EQ(topView(), &s);
    EXPECT_FALSE(AdsScript::mVideoCallback);
    EXPECT_TRUE(traced({"\"clip\":\"btn_click\""}).empty());
}

// Catches Esc replaying the level under a video that is playing for the
// continue (the reward being watched for would be lost).
TEST_F(ui_settlementTest, BackKeyWaitsWhileAVideoPlays)
{
    ui_settlement& s = open(false, 0);
    AdsScript::m_hasVideo = true;
    EXPECT_TRUE(qvo::UI::UIManager::BackKey());
    AdsScript::m_hasVideo = false;
    EXPECT_TRUE(traced({"\"clip\":\"btn_click\""}).empty());
    runFrames(2);
    ASSERT_FALSE(openViews().empty());
    EXPECT_EQ(topView(), &s);
}

} // namespace
