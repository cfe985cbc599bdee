#include "ScreenFixture.h"

#include "game/EventId.h"
#include "game/MyEvent.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiController.h"
#include "platform/core/Screen.h"
#include "platform/ui/UiRoot.h"
#include "platform/ui/UiTextField.h"
#include "platform/ui/UiTransition.h"
#include "screens/ui_main.h"
#include "screens/ui_setting.h"

#include <limits>
#include <string>

namespace {

class ui_mainTest : public ScreenFixture {
protected:
    ui_main& open(bool firstOfProcess)
    {
        qvo::Global::mIsShowLogo = firstOfProcess;
        ui_main* view = ui_main::showView();
        EXPECT_NE(view, nullptr);
        runFrames(1);
        return *view;
    }
};

// Catches the logo played on a later home screen (or not on the first), the
// settings button shown while the logo plays, groups the package shows left
// visible, or input not released to the player.
TEST_F(ui_mainTest, HomeScreenShowsTheLogoOncePerProcess)
{
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first);
        ui_main& v = open(first);
        ASSERT_NE(v.MainView(), nullptr);
        ASSERT_NE(v.mUiState, nullptr);
        EXPECT_EQ(v.mUiState->selectedPage(), "idle");
        ASSERT_NE(v.btn_setting, nullptr);
        EXPECT_EQ(v.btn_setting->visible(), !first);
        ASSERT_NE(v.mLogo, nullptr);
        EXPECT_TRUE(v.mLogo->visibleInTree());
        EXPECT_EQ(v.mLogo->transition("showLogo1")->playing(), first);
        EXPECT_FALSE(qvo::Global::mIsShowLogo);
        for (engine::UiElement* g : {v.group_ads, v.group_slider, v.group_topcoin}) {
            ASSERT_NE(g, nullptr);
            EXPECT_FALSE(g->visible()) << g->name();
        }
        EXPECT_TRUE(qvo::Global::mIsCanOperate);
        world().destroyImmediate(v.sceneObject());
        // A new load of the scene brings a new music source.
        AudioManager::stopMusic(AudioManager::m_defaultPlayer);
    }
    EXPECT_EQ(traced({"\"kind\":\"audio\"", "\"op\":\"play\"", "\"clip\":\"bgm_home\""}).size(), 2u);
    EXPECT_TRUE(logs.of(engine::LogLevel::Error).empty()) << logs.of(engine::LogLevel::Error).front();
}

// Catches the level badge counted wrongly, or overflowing on the largest
// level index a save file can hold.
TEST_F(ui_mainTest, TheLevelBadgeCountsFromOne)
{
    for (const int saved : {0, 41, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(saved);
        PlayerData::mCurLevel = saved;
        ui_main& v = open(false);
        ASSERT_NE(v.MainView(), nullptr);
        auto* badge = dynamic_cast<engine::UiTextField*>(v.MainView()->findDescendant("text_level_badge"));
        ASSERT_NE(badge, nullptr);
        // In whatever language the text tables give: the number, never negative.
        const std::string number = std::to_string(static_cast<long long>(saved) + 1);
        EXPECT_NE(badge->text().find(" " + number), std::string::npos) << badge->text();
        EXPECT_EQ(badge->text().find('-'), std::string::npos) << badge->text();
        world().destroyImmediate(v.sceneObject());
        AudioManager::stopMusic(AudioManager::m_defaultPlayer);
    }
    PlayerData::mCurLevel = 0;
}

// Catches the run's page not selected, the logo left over the run, the ads
// button enabled before "openClick" (or never again), the start effect
// missing, or the game music started at once instead of 2.5 s later.
TEST_F(ui_mainTest, StartOfTheRunSwitchesToTheOverlay)
{
    ui_main& v = open(true);
    MyEvent::Broadcast(EventId::HideStartGroup);
    EXPECT_EQ(v.mUiState->selectedPage(), "start");
    EXPECT_TRUE(v.btn_setting->visible());
    EXPECT_FALSE(v.mLogo->visible());
    EXPECT_FALSE(v.btn_ads->enabled());
    EXPECT_EQ(traced({"\"op\":\"oneshot\"", "\"clip\":\"game_start\""}).size(), 1u);
    EXPECT_EQ(traced({"\"op\":\"stop\"", "\"source\":\"Main Camera\""}).size(), 1u);
    engine::UiTransition* adsHide = v.MainView()->transition("adsHide");
    ASSERT_NE(adsHide, nullptr);
    EXPECT_TRUE(adsHide->playing());
    runFrames(30); // 0.5 s, before the label
    EXPECT_FALSE(v.btn_ads->enabled());
    runFrames(60);
    EXPECT_TRUE(v.btn_ads->enabled());
    EXPECT_TRUE(traced({"\"clip\":\"bgm_game\""}).empty());
    runFrames(70); // past 2.5 s
    EXPECT_EQ(traced({"\"op\":\"play\"", "\"clip\":\"bgm_game\""}).size(), 1u);
}

// Catches the settings button not pausing the run or opening the dialog
// under the main screen, or its click missing from the trace.
TEST_F(ui_mainTest, SettingsButtonPausesAndOpensTheDialog)
{
    ui_main& v = open(false);
    ASSERT_TRUE(click("btn_setting"));
    EXPECT_TRUE(gm->IsStopGame());
    const auto views = openViews();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_NE(dynamic_cast<ui_setting*>(views.back()), nullptr);
    EXPECT_FALSE(v.IsFocusView());
    EXPECT_EQ(traced({"\"kind\":\"button\"", "\"name\":\"btn_setting\"", "\"view\":\"ui_main\""}).size(), 1u);
    EXPECT_EQ(traced({"\"kind\":\"view\"", "\"name\":\"ui_setting\"", "\"op\":\"open\""}).size(), 1u);
}

// Catches Esc doing something at home, not pausing during the run, or
// pausing while the settings button is disabled (the end approach).
TEST_F(ui_mainTest, BackKeyPausesOnlyWhenTheSettingsButtonCould)
{
    ui_main& v = open(false);
    EXPECT_TRUE(qvo::UI::UIManager::BackKey());
    EXPECT_FALSE(gm->IsStopGame());
    EXPECT_EQ(openViews().size(), 1u);

    MyEvent::Broadcast(EventId::HideStartGroup);
    v.disablesSettingButton();
    qvo::UI::UIManager::BackKey();
    EXPECT_FALSE(gm->IsStopGame());
    EXPECT_EQ(openViews().size(), 1u);
    EXPECT_FALSE(click("btn_setting") && gm->IsStopGame()); // refused, still visible

    v.enableSettingButton();
    qvo::UI::UIManager::BackKey();
    EXPECT_TRUE(gm->IsStopGame());
    EXPECT_EQ(openViews().size(), 2u);
}

// Catches a screen that stays on the bus after it is gone (a later start of
// the run would reach freed memory) or keeps its package registered.
TEST_F(ui_mainTest, DestructionLeavesTheBusAndRemovesThePackage)
{
    ui_main& v = open(false);
    EXPECT_NE(engine::UiPackages::find("Panels/ui_main"), nullptr);
    world().destroyImmediate(v.sceneObject());
    EXPECT_EQ(engine::UiPackages::find("Panels/ui_main"), nullptr);
    MyEvent::Broadcast(EventId::HideStartGroup);
    runFrames(200);
    EXPECT_TRUE(traced({"\"clip\":\"game_start\""}).empty());
    EXPECT_TRUE(traced({"\"clip\":\"bgm_game\""}).empty());
}

} // namespace

namespace {

class ui_mainShapeTest : public ui_mainTest {};

// Catches the logo left where the 720 x 1280 layout puts it: a tall window
// has bands above that layout and pushed it down over the rider, whose head
// sits at about 38 % of the window's height whatever its shape. The logo's
// bottom must stay above a third of the window, its top inside it.
TEST_F(ui_mainShapeTest, TheLogoSitsUnderTheWindowsTopAtAnyShape)
{
    struct Case {
        int width, height;
    };
    const Case cases[] = {{540, 960}, {720, 960}, {432, 960}, {1280, 720}, {360, 1200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        engine::Screen::setSize(c.width, c.height);
        engine::UiRoot::setWindowSize(c.width, c.height);
        ui_main& v = open(false);
        ASSERT_NE(v.mLogo, nullptr);
        const float rootScale = engine::UiRoot::scale();
        const glm::vec2 offset = engine::UiRoot::offset();
        const glm::vec2 size = v.mLogo->size();
        const glm::vec2 scale = v.mLogo->scale();
        const glm::vec2 centre = v.mLogo->position() + size * 0.5f; // pivot at the centre
        const float top = (centre.y - size.y * scale.y * 0.5f) * rootScale + offset.y;
        const float bottom = (centre.y + size.y * scale.y * 0.5f) * rootScale + offset.y;
        const float left = (centre.x - size.x * scale.x * 0.5f) * rootScale + offset.x;
        const float right = (centre.x + size.x * scale.x * 0.5f) * rootScale + offset.x;
        EXPECT_GT(top, 0.0f);
        EXPECT_LT(bottom, c.height / 3.0f);
        EXPECT_GE(left, 0.0f);
        EXPECT_LE(right, static_cast<float>(c.width));
        EXPECT_NEAR((left + right) / 2, c.width / 2.0f, 1.0f);
        world().destroyImmediate(v.sceneObject());
    }
}

} // namespace
