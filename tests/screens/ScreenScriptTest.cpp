// The screens on the whole game, headless, through the application itself:
// a script of clicks, touches and keys drives every button of every screen,
// and the trace shows the views and the clicks.
#include "support/PinnedLevel.h"
#include "support/FreshGameStart.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include "app/Application.h"
#include "audio/AudioManager.h"
#include "app/CommandLine.h"
#include "data/PlayerData.h"
#include "framework/Global.h"
#include "framework/common/DataError.h"
#include "framework/common/GameConfigData.h"
#include "framework/ui/BaseUI.h"
#include "framework/ui/UIManager.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"
#include "platform/ui/UiPackages.h"
#include "platform/ui/UiRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

class ScreenScriptTest : public ::testing::Test {
protected:
    // Runs the game headless for `seconds` with `script`; `observer` sees
    // every frame. The process-wide state is as a fresh start of the
    // program leaves it.
    // Plays the pinned level (support/PinnedLevel.h) unless `shippedLevels`,
    // then the game's own level table. The data folder stays from one play
    // to the next, as it would between two starts of the game.
    int play(const std::string& script, double seconds, std::function<void(const engine::Engine&)> observer = {},
             bool autoplay = false, bool shippedLevels = false)
    {
        prepareFreshGameStart();
        std::ofstream(folder / "script.txt") << script;
        CommandLine options;
        std::string error;
        std::vector<std::string> arguments{"--headless",
                                           "--seconds",
                                           std::to_string(seconds),
                                           "--data-dir",
                                           (folder / "data").string(),
                                           "--input",
                                           (folder / "script.txt").string(),
                                           "--trace",
                                           (folder / "trace.jsonl").string()};
        if (!shippedLevels) {
            arguments.push_back("--resources");
            arguments.push_back(pinned_level::writeOverlay(folder / "pinned").string());
        }
        if (autoplay)
            arguments.push_back("--autoplay");
        EXPECT_TRUE(options.parse(arguments, error)) << error;
        Application application(options);
        if (observer)
            application.setFrameObserver(std::move(observer));
        return application.run();
    }

    // The trace lines that contain every one of `parts`, in order.
    std::vector<std::string> traced(std::initializer_list<std::string> parts) const
    {
        return linesContaining(folder / "trace.jsonl", parts);
    }
    // "name op" of each view line, in order.
    std::vector<std::string> viewLines() const
    {
        std::vector<std::string> out;
        for (const std::string& line : traced({"\"kind\":\"view\""})) {
            const auto field = [&](const std::string& key) {
                const std::size_t at = line.find("\"" + key + "\":\"") + key.size() + 4;
                return line.substr(at, line.find('"', at) - at);
            };
            out.push_back(field("name") + " " + field("op"));
        }
        return out;
    }
    std::size_t pressed(const std::string& button, const std::string& view) const
    {
        return traced({"\"kind\":\"button\"", "\"name\":\"" + button + "\"", "\"view\":\"" + view + "\""}).size();
    }

    TempFolder folder;
};

// Catches a screen button that a player could not press from a script, one
// that does the wrong thing, a pause that does not stop the player or a
// continue that does not let it go on, and views, presses or reports
// missing from the trace. In order: the pause during the run (continue,
// then Esc), the failure's card with its continue when no video can be
// shown (the tip), when the video is closed early (nothing) and when it
// pays (the run goes on), the restart from the pause, the settings at home,
// the replay from the card, Esc at home.
TEST_F(ScreenScriptTest, EveryButtonOfTheFailurePathFromAScript)
{
    const std::string script = "0.30 click btn_setting\n" // hidden while the first logo plays: refused
                               "1.20 down 270 480\n"      // the run starts
                               "1.25 up\n"
                               "2.00 click btn_setting\n"     // paused
                               "2.50 click btn_contiunewin\n" // resumes at the close's label
                               "3.00 click btn_setting\n"
                               "3.20 key escape down\n" // Esc continues as the button would
                               "3.25 key escape up\n"
                               "12.00 click btn_next\n" // the failure's card (open since the fall): next is not offered
                               "12.10 ad nofill\n"
                               "12.20 click btn_restart\n" // no video: the tip
                               "12.50 ad closed\n"
                               "12.60 click btn_restart\n" // closed before the reward: nothing
                               "14.00 ad fill\n"
                               "14.10 click btn_restart\n" // rewarded 5 s later: the run goes on
                               "20.00 click btn_setting\n"
                               "20.50 click btn_back\n"    // restart from the pause
                               "21.50 click btn_setting\n" // home: the settings dialog
                               "22.00 click btn_shock\n"
                               "22.20 click btn_contiune\n"
                               "22.80 down 270 480\n"
                               "22.85 up\n"
                               "31.00 click btn_back\n"    // the card after the second fall, settled: replay
                               "32.00 click btn_setting\n" // home again; Esc closes it
                               "32.50 key escape down\n"
                               "32.55 key escape up\n";
    struct Sample {
        double t;
        bool stopped;
        float z;
    };
    std::vector<Sample> samples;
    const int status = play(script, 33.0, [&](const engine::Engine&) {
        const GameManager* gm = GameManager::Instance();
        const Player* player = gm ? gm->mPlayer.get() : nullptr;
        if (player)
            samples.push_back({engine::Time::time(), gm->IsStopGame(), player->transform().position().z});
    });
    ASSERT_EQ(status, 0) << readFile(folder / "trace.jsonl");

    EXPECT_EQ(viewLines(), (std::vector<std::string>{
                               "ui_main open",       "ui_setting open",     "ui_setting close", // pause, continue
                               "ui_setting open",    "ui_setting close",                        // pause, Esc
                               "ui_settlement open", "ui_settlement close", // the fall; the paid continue
                               "ui_setting open",    "ui_setting close",    "ui_main close", // restart from the pause
                               "ui_main open",       "ui_setting open",     "ui_setting close", // home settings
                               "ui_settlement open", "ui_settlement close", "ui_main close",    // the fall; replay
                               "ui_main open",       "ui_setting open",     "ui_setting close", // Esc at home
                           }));
    EXPECT_EQ(traced({"\"kind\":\"ui_click\"", "\"name\":\"btn_setting\"", "hidden"}).size(), 1u);
    // Every click went through the view manager's top view, never round it.
    EXPECT_EQ(traced({"\"kind\":\"ui_click\"", "\"view\":"}).size(), traced({"\"kind\":\"click\""}).size());
    EXPECT_TRUE(traced({"\"kind\":\"ui_click\"", "\"layer\":"}).empty());
    EXPECT_EQ(pressed("btn_setting", "ui_main"), 5u);
    EXPECT_EQ(pressed("btn_contiunewin", "ui_setting"), 1u);
    EXPECT_EQ(pressed("btn_back", "ui_setting"), 1u);
    EXPECT_EQ(pressed("btn_shock", "ui_setting"), 1u);
    EXPECT_EQ(pressed("btn_contiune", "ui_setting"), 1u);
    EXPECT_EQ(pressed("btn_next", "ui_settlement"), 0u);
    EXPECT_EQ(traced({"\"kind\":\"ui_click\"", "\"name\":\"btn_next\"", "hidden"}).size(), 1u);
    EXPECT_EQ(pressed("btn_restart", "ui_settlement"), 3u);
    EXPECT_EQ(pressed("btn_back", "ui_settlement"), 1u);

    // The three continues: one video asked for after the no-fill (none
    // available, so none shown), two shown, one paid.
    EXPECT_EQ(traced({"\"kind\":\"ad\"", "\"call\":\"showRewardedVideo\""}).size(), 2u);
    EXPECT_EQ(traced({"\"kind\":\"analytics\"", "\"name\":\"Relive\""}).size(), 1u);
    EXPECT_EQ(traced({"\"kind\":\"bus\"", "\"id\":\"Contiune\""}).size(), 1u);
    EXPECT_EQ(traced({"\"kind\":\"continue\"", "\"ok\":true"}).size(), 1u);

    // What analytics heard: two starts, two lost levels, one give-up.
    EXPECT_EQ(traced({"\"kind\":\"analytics\"", "missionBegin", "mission:0"}).size(), 2u);
    EXPECT_EQ(traced({"\"kind\":\"analytics\"", "missionFailed", "\"cause\":\"Lose_level_0\""}).size(), 2u);
    EXPECT_EQ(traced({"\"kind\":\"analytics\"", "missionFailed", "\"cause\":\"player giveup!\""}).size(), 1u);
    EXPECT_EQ(traced({"\"kind\":\"scene\"", "\"name\":\"Game\""}).size(), 3u);

    // Paused from 2.0 s to the close's label, then held by the countdown
    // (which the pause at 3.0 s cuts short; the Esc at 3.2 s starts it
    // again, to about 4.95 s): the player stands still, and it moves again
    // after.
    float pausedAt = -1.0f;
    bool movedWhilePaused = false, stoppedSeen = false, movedInCountdown = false, movedAfter = false;
    for (const Sample& s : samples) {
        if (s.t > 2.05 && s.t < 2.45) {
            stoppedSeen = stoppedSeen || s.stopped;
            if (pausedAt < 0.0f)
                pausedAt = s.z;
            movedWhilePaused = movedWhilePaused || s.z != pausedAt;
        }
        if (s.t > 2.8 && s.t < 4.8)
            movedInCountdown = movedInCountdown || s.z != pausedAt;
        if (s.t > 5.1 && s.t < 5.15)
            movedAfter = s.z > pausedAt + 0.1f;
    }
    EXPECT_TRUE(stoppedSeen);
    EXPECT_FALSE(movedWhilePaused);
    EXPECT_FALSE(movedInCountdown);
    EXPECT_TRUE(movedAfter);
    EXPECT_EQ(traced({"\"kind\":\"countdown\""}).size(), 3u) << "the two resumes of the run and the continue";
}

// Catches the victory's card without its next button (or with the paid
// continue), a next that does not load the scene again, the score not on
// the card, or Esc on the card doing something else. The autoplay driver
// rides level 1 to its tables; the script only clicks and presses keys.
TEST_F(ScreenScriptTest, VictoryCardGoesOnWithNextAndWithEsc)
{
    const std::string script = "37.00 click btn_restart\n" // the video is not offered after a victory
                               "38.00 click btn_next\n"    // once the card has settled
                               "76.00 key escape down\n"   // the second victory's card: Esc as next
                               "76.05 key escape up\n";
    const int status = play(script, 77.0, {}, true);
    ASSERT_EQ(status, 0) << readFile(folder / "trace.jsonl");
    const auto victories = traced({"\"kind\":\"outcome\"", "\"result\":\"victory\""});
    ASSERT_EQ(victories.size(), 2u) << readFile(folder / "trace.jsonl");
    EXPECT_EQ(viewLines(), (std::vector<std::string>{
                               "ui_main open",
                               "ui_settlement open",
                               "ui_settlement close",
                               "ui_main close",
                               "ui_main open",
                               "ui_settlement open",
                               "ui_settlement close",
                               "ui_main close",
                               "ui_main open",
                           }));
    EXPECT_EQ(pressed("btn_next", "ui_settlement"), 1u);
    EXPECT_EQ(pressed("btn_restart", "ui_settlement"), 0u);
    EXPECT_EQ(traced({"\"kind\":\"ui_click\"", "\"name\":\"btn_restart\"", "hidden"}).size(), 1u);
    EXPECT_EQ(traced({"\"kind\":\"analytics\"", "missionCompleted", "mission:0"}).size(), 2u);
    EXPECT_EQ(traced({"\"kind\":\"audio\"", "\"op\":\"oneshot\"", "\"clip\":\"victory\""}).size(), 2u);
    EXPECT_TRUE(traced({"\"kind\":\"ad\"", "showRewardedVideo"}).empty());
    EXPECT_EQ(traced({"\"kind\":\"scene\"", "\"name\":\"Game\""}).size(), 3u);
}

// Catches the game's levels not following each other as a player meets
// them in one sitting, or the progress not kept: level 1 won by a rider who
// only taps to start, NEXT; level 2 lost the same way (its road steps
// aside), continued by a rewarded video from the nearest rebirth point, past
// the step, and won; NEXT saves index 2. A fresh start of the game resumes
// at level 3 (index 2), and its failure is followed by an interstitial 2 s
// later, as on index 2 and from 4 on; none came on indexes 0 and 1. The
// script's times follow the levels' own: a change of a level's length or of
// the finale's timing moves them.
TEST_F(ScreenScriptTest, ThePlayerGoesFromLevelToLevelAndResumesWhereTheyStopped)
{
    const std::string sitting = "1.00 down 270 400\n" // level 1: tap and let it ride
                                "1.10 up\n"
                                "41.50 click btn_next\n" // won at about 39.5 s; the card settles 1.6 s later
                                "43.00 down 270 400\n"   // level 2
                                "43.10 up\n"
                                "71.00 ad fill\n" // lost at about 68.9 s: the video pays
                                "71.10 click btn_restart\n"
                                "101.00 click btn_next\n"; // won after the continue and its countdown
    ASSERT_EQ(play(sitting, 103.0, {}, false, true), 0) << readFile(folder / "trace.jsonl");
    const auto outcome = [&](const char* result, int level) {
        return traced({"\"kind\":\"outcome\"", std::string("\"result\":\"") + result + "\"",
                       "\"level\":" + std::to_string(level) + ","});
    };
    EXPECT_EQ(outcome("victory", 0).size(), 1u) << readFile(folder / "trace.jsonl");
    EXPECT_EQ(outcome("failure", 1).size(), 1u);
    EXPECT_EQ(traced({"\"kind\":\"continue\"", "\"ok\":true"}).size(), 1u);
    EXPECT_EQ(traced({"\"kind\":\"analytics\"", "\"name\":\"Relive\""}).size(), 1u);
    EXPECT_EQ(outcome("victory", 1).size(), 1u);
    EXPECT_EQ(pressed("btn_next", "ui_settlement"), 2u);
    const auto saves = traced({"\"kind\":\"save\"", "\"ok\":true"});
    ASSERT_EQ(saves.size(), 3u) << "the first boot's, then one per NEXT";
    EXPECT_NE(saves.back().find("\"level\":2"), std::string::npos) << saves.back();
    EXPECT_TRUE(traced({"\"kind\":\"ad\"", "\"call\":\"showInterstitial\""}).empty())
        << "no interstitial after outcomes on level indexes 0 and 1";
    EXPECT_EQ(traced({"\"kind\":\"scene\"", "\"name\":\"Game\""}).size(), 3u);

    // The game starts again: the same data folder, a new process's state.
    ASSERT_EQ(play("1.00 down 270 400\n1.10 up\n", 26.0, {}, false, true), 0) << readFile(folder / "trace.jsonl");
    EXPECT_EQ(traced({"\"kind\":\"analytics\"", "missionBegin", "mission:2"}).size(), 1u)
        << readFile(folder / "trace.jsonl");
    const auto failed = outcome("failure", 2);
    ASSERT_EQ(failed.size(), 1u) << readFile(folder / "trace.jsonl");
    const auto interstitials = traced({"\"kind\":\"ad\"", "\"call\":\"showInterstitial\""});
    ASSERT_EQ(interstitials.size(), 1u);
    const auto timeOf = [](const std::string& line) { return std::stod(line.substr(line.find("\"t\":") + 4)); };
    EXPECT_NEAR(timeOf(interstitials[0]) - timeOf(failed[0]), 2.0, 0.05);
}

// Window pixels (540 x 960, from the bottom-left) of the failure card's
// CONTINUE button and of a point of the card between the buttons.
constexpr const char* continueButton = "270 351";
constexpr const char* onTheCard = "270 243";

// Catches a tap that goes through the rewarded video's card (RETRY beneath
// it reloaded the level mid-video and the reward was dropped), a closing
// card whose CONTINUE still starts a second video, and a touch begun while
// the card moved in (a steering thumb) pressing CONTINUE once it settled.
TEST_F(ScreenScriptTest, TouchesLandOnlyOnWhatIsSettledAndOnTop)
{
    // The rider falls and the card opens at about 7.2 s; it settles 1.6 s later.
    const std::string c = continueButton;
    const std::string script = "1.20 down 270 480\n" // the run starts
                               "1.25 up\n"
                               "8.50 down " +
                               c + "\n" +                                // while the card moves in ...
                               "10.50 up\n" +                            // ... released once it settled: no press
                               "10.80 down " + c + "\n" + "10.85 up\n" + // a tap on it now: the 5 s video
                               "12.00 down " + std::string(onTheCard) + "\n" + "12.05 up\n" + // on the video's card
                               "16.02 down " + c + "\n" + "16.07 up\n"; // the card closing after the reward
    ASSERT_EQ(play(script, 18.0), 0) << readFile(folder / "trace.jsonl");
    EXPECT_EQ(traced({"\"kind\":\"ad\"", "\"call\":\"showRewardedVideo\""}).size(), 1u)
        << readFile(folder / "trace.jsonl");
    EXPECT_EQ(traced({"\"kind\":\"continue\"", "\"ok\":true"}).size(), 1u) << "the reward is kept";
    EXPECT_EQ(traced({"\"kind\":\"scene\"", "\"name\":\"Game\""}).size(), 1u) << "nothing reloaded the level";
    EXPECT_EQ(pressed("btn_back", "ui_settlement"), 0u);
    EXPECT_EQ(pressed("btn_restart", "ui_settlement"), 1u);
    EXPECT_EQ(traced({"\"kind\":\"ad\"", "\"event\":\"rewardedVideoAdClicked\""}).size(), 1u) << "the tap was the ad's";
}

// Catches two presses in one frame acting twice (two restarts sent the
// give-up twice), and a second back press during the pause dialog's close
// resuming the run under the dialog it opened.
TEST_F(ScreenScriptTest, APressThatLoadsTheSceneOrClosesTheDialogActsOnce)
{
    const std::string script = "1.20 down 270 480\n"
                               "1.25 up\n"
                               "2.00 click btn_setting\n"
                               "2.50 key escape down\n" // closes the dialog ...
                               "2.55 key escape up\n"
                               "2.60 key escape down\n" // ... and pauses again during its close
                               "2.65 key escape up\n"
                               "4.00 click btn_back\n" // restart, twice in one frame
                               "4.00 click btn_back\n";
    bool resumedUnderADialog = false;
    const int status = play(script, 5.0, [&](const engine::Engine&) {
        const GameManager* gm = GameManager::Instance();
        const auto* manager = qvo::UI::UIManager::current();
        if (!gm || !manager || engine::Time::time() < 2.6 || engine::Time::time() > 3.9)
            return;
        bool dialog = false;
        for (const qvo::UI::BaseUI* view : manager->views())
            dialog = dialog || view->m_uiType == 1;
        resumedUnderADialog = resumedUnderADialog || (dialog && !gm->IsStopGame());
    });
    ASSERT_EQ(status, 0) << readFile(folder / "trace.jsonl");
    EXPECT_FALSE(resumedUnderADialog);
    EXPECT_EQ(viewLines(),
              (std::vector<std::string>{"ui_main open", "ui_setting open", "ui_setting close", "ui_setting open",
                                        "ui_setting close", "ui_main close", "ui_main open"}));
    EXPECT_EQ(pressed("btn_back", "ui_setting"), 1u);
    EXPECT_EQ(traced({"\"kind\":\"analytics\"", "missionFailed", "\"cause\":\"player giveup!\""}).size(), 1u);
    EXPECT_EQ(traced({"\"kind\":\"scene\"", "\"name\":\"Game\""}).size(), 2u);
}

// Catches a settings button still live in the frames between the end line
// and the level's next step: a pause then froze the drift while the end
// approach ran on, most pizzas never landed and the victory card opened
// over the pause card.
TEST_F(ScreenScriptTest, ThePauseIsOffFromTheEndLineOn)
{
    bool clicked = false;
    const int status = play(
        "", 45.0,
        [&](const engine::Engine&) {
            const GameManager* gm = GameManager::Instance();
            if (!clicked && gm && gm->mPlayer && gm->mPlayer->IsReachEndPoint()) {
                clicked = true;
                engine::Input::clickNamed("btn_setting");
            }
        },
        true);
    ASSERT_EQ(status, 0) << readFile(folder / "trace.jsonl");
    ASSERT_TRUE(clicked);
    EXPECT_EQ(traced({"\"kind\":\"ui_click\"", "\"name\":\"btn_setting\"", "it is disabled"}).size(), 1u);
    EXPECT_EQ(pressed("btn_setting", "ui_main"), 0u);
    const auto drops = traced({"\"kind\":\"bus\"", "\"id\":\"DropPizzaToTable\""});
    EXPECT_FALSE(drops.empty());
    EXPECT_EQ(traced({"\"kind\":\"bus\"", "\"id\":\"ShowBlast\""}).size(), drops.size()) << "every pizza lands";
    EXPECT_EQ(viewLines(), (std::vector<std::string>{"ui_main open", "ui_settlement open"}));
}

} // namespace
