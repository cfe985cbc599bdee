#include "ScreenFixture.h"

#include "platform/audio/AudioClip.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiTextField.h"
#include "platform/ui/UiTransition.h"
#include "screens/ui_main.h"
#include "screens/ui_setting.h"

#include <functional>

namespace {

class ui_settingTest : public ScreenFixture {
protected:
    // The main screen, then the dialog over it as its settings button opens
    // it (paused), with the run started or not.
    ui_setting& open(bool runStarted, const std::function<void()>& beforeDialog = {})
    {
        gm->setIsGameStart(runStarted);
        main_ = ui_main::showView();
        runFrames(1);
        if (beforeDialog)
            beforeDialog();
        EXPECT_TRUE(click("btn_setting"));
        auto* dialog = dynamic_cast<ui_setting*>(topView());
        EXPECT_NE(dialog, nullptr);
        runFrames(1);
        return *dialog;
    }
    // Moves a slider to `value` as a finger would: pressed there, released.
    static void drag(engine::UiSlider& slider, float value)
    {
        const float x = slider.width() * (value - slider.min()) / (slider.max() - slider.min());
        slider.pointerDown(glm::vec2(x, slider.height() / 2));
        slider.pointerUp(glm::vec2(x, slider.height() / 2), true);
    }
    ui_main* main_ = nullptr;
};

// Catches the wrong continue offered before or during the run, or the
// restart offered before the run has started.
TEST_F(ui_settingTest, GroupsFollowWhetherTheRunHasStarted)
{
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started);
        ui_setting& d = open(started);
        ASSERT_NE(d.group_contiune, nullptr);
        EXPECT_EQ(d.group_contiune->visible(), !started);
        EXPECT_EQ(d.group_contiunewin->visible(), started);
        EXPECT_EQ(d.group_back->visible(), started);
        qvo::UI::UIManager::current()->clearAllViews();
        runFrames(1);
    }
    EXPECT_TRUE(logs.of(engine::LogLevel::Error).empty()) << logs.of(engine::LogLevel::Error).front();
}

// Catches the run resumed at the click (before the closing animation
// reaches "resumeGame"), never resumed, or the dialog left on screen; for
// each way out: both continue buttons and Esc.
TEST_F(ui_settingTest, ContinueResumesAtTheLabelOfTheClose)
{
    struct Case {
        bool started;
        const char* press; // a button name, or "" for Esc
    };
    for (const Case c : {Case{false, "btn_contiune"}, Case{true, "btn_contiunewin"}, Case{true, ""}}) {
        SCOPED_TRACE(c.press);
        ui_setting& d = open(c.started);
        engine::Ref<engine::SceneObject> object(&d.sceneObject());
        ASSERT_TRUE(gm->IsStopGame());
        if (*c.press)
            ASSERT_TRUE(click(c.press));
        else
            ASSERT_TRUE(qvo::UI::UIManager::BackKey());
        EXPECT_TRUE(gm->IsStopGame());
        EXPECT_EQ(openViews().size(), 1u);
        engine::UiTransition* close = d.MainView()->transition("close");
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(close->playing());
        runFrames(6); // 0.1 s of 0.25 s
        EXPECT_TRUE(gm->IsStopGame());
        runFrames(30);
        EXPECT_FALSE(gm->IsStopGame());
        EXPECT_FALSE(object.get());
        EXPECT_TRUE(main_->IsFocusView());
        qvo::UI::UIManager::current()->clearAllViews();
        runFrames(1);
    }
}

// Catches a slider that changes no volume until later, music that does not
// follow at once, or values lost when the program starts again.
TEST_F(ui_settingTest, SlidersSetTheVolumesAtOnceAndKeepThem)
{
    ui_setting& d = open(true);
    ASSERT_NE(d.slider_music, nullptr);
    ASSERT_NE(d.slider_sound, nullptr);
    drag(*d.slider_music, 50);
    EXPECT_NEAR(AudioManager::m_musicVolume, 0.5f, 0.01f);
    EXPECT_NEAR(AudioManager::m_defaultPlayer->volume(), 0.5f, 0.01f);
    drag(*d.slider_sound, 0);
    EXPECT_EQ(AudioManager::m_soundVolume, 0.0f);
    EXPECT_TRUE(AudioManager::m_soundEnable);

    ASSERT_TRUE(click("btn_contiunewin"));
    runFrames(40);
    // What a new start of the program reads.
    engine::Preferences::reload();
    EXPECT_NEAR(engine::Preferences::getFloat("musicVolume", -1), 0.5f, 0.01f);
    EXPECT_EQ(engine::Preferences::getFloat("soundVolume", -1), 0.0f);

    // Opened again, the sliders show what was set.
    ASSERT_TRUE(click("btn_setting"));
    auto* again = dynamic_cast<ui_setting*>(topView());
    ASSERT_NE(again, nullptr);
    runFrames(1);
    EXPECT_NEAR(again->slider_music->value(), 50.0f, 1.0f);
    EXPECT_EQ(again->slider_sound->value(), 0.0f);
}

// Catches volumes saved at 0 that keep the game silent after the sliders
// are raised (music and effects stayed off until another restart): raising
// a slider brings its sound back at once, the music that the screen asked
// for while it was off included.
TEST_F(ui_settingTest, RaisingASliderBringsBackASoundSavedAtZero)
{
    // As the boot leaves a process whose saved volumes were 0.
    PlayerData::m_musicVolume = 0.0f;
    PlayerData::m_soundVolume = 0.0f;
    AudioManager::m_musicEnable = false;
    AudioManager::m_soundEnable = false;
    ui_setting& d = open(false, [] { AudioManager::m_defaultPlayer->setVolume(0.0f); });
    ASSERT_FALSE(AudioManager::m_defaultPlayer->isPlaying()) << "the home music did not start";
    AudioManager::playAudio("btn_click");
    const std::size_t clicksBefore = traced({"\"op\":\"oneshot\"", "\"clip\":\"btn_click\""}).size();

    drag(*d.slider_sound, 100);
    EXPECT_TRUE(AudioManager::m_soundEnable);
    AudioManager::playAudio("btn_click");
    EXPECT_EQ(traced({"\"op\":\"oneshot\"", "\"clip\":\"btn_click\""}).size(), clicksBefore + 1);

    drag(*d.slider_music, 100);
    EXPECT_TRUE(AudioManager::m_musicEnable);
    ASSERT_TRUE(AudioManager::m_defaultPlayer->isPlaying());
    EXPECT_EQ(AudioManager::m_defaultPlayer->clip()->name(), "bgm_home");
    EXPECT_NEAR(AudioManager::m_defaultPlayer->volume(), 1.0f, 0.01f);
}

// Catches the dialog's start changing a volume by setting its sliders with
// their listeners already on, or a dialog closed untouched writing the
// preferences.
TEST_F(ui_settingTest, OpeningChangesNoVolume)
{
    PlayerData::m_soundVolume = 0.7f;
    AudioManager::m_soundVolume = 0.7f;
    // The music source's volume differs from the music volume (as after a
    // saved volume of 0): the slider shows the source's.
    ui_setting& d = open(false, [] { AudioManager::m_defaultPlayer->setVolume(0.3f); });
    EXPECT_NEAR(d.slider_music->value(), 30.0f, 0.01f);
    EXPECT_NEAR(d.slider_sound->value(), 70.0f, 0.01f);
    EXPECT_EQ(AudioManager::m_musicVolume, 1.0f);
    EXPECT_NEAR(AudioManager::m_defaultPlayer->volume(), 0.3f, 1e-6f);
    click("btn_contiune");
    runFrames(40);
    EXPECT_FALSE(engine::Preferences::hasKey("musicVolume"));
    EXPECT_TRUE(traced({"\"kind\":\"pref\""}).empty());
}

// Catches the vibration button doing more than its click: closing the
// dialog or resuming the run.
TEST_F(ui_settingTest, VibrationButtonOnlyClicks)
{
    ui_setting& d = open(true);
    ASSERT_TRUE(click("btn_shock"));
    runFrames(30);
    EXPECT_TRUE(gm->IsStopGame());
    EXPECT_EQ(topView(), &d);
    EXPECT_EQ(traced({"\"op\":\"oneshot\"", "\"clip\":\"btn_click\""}).size(),
              2u); // the settings button's, and this one
    EXPECT_EQ(traced({"\"kind\":\"button\"", "\"name\":\"btn_shock\"", "\"view\":\"ui_setting\"", "\"id\":1"}).size(),
              1u);
}

} // namespace

namespace {

class ui_settingSoundTest : public ui_settingTest {};

// Catches a sound slider that blips on every step of a drag (or never), one
// that blips before the new volume is set, and the music slider blipping.
TEST_F(ui_settingSoundTest, LettingGoOfTheSoundSliderPlaysOneBlipAtTheNewVolume)
{
    ui_setting& d = open(true);
    ASSERT_NE(d.slider_sound, nullptr);
    const auto blips = [this] { return traced({"\"op\":\"oneshot\"", "\"clip\":\"slider_blip\""}); };
    engine::UiSlider& sound = *d.slider_sound;
    const float y = sound.height() / 2;
    sound.pointerDown({sound.width() * 0.9f, y});
    sound.pointerMove({sound.width() * 0.6f, y}, true);
    sound.pointerMove({sound.width() * 0.4f, y}, true);
    EXPECT_TRUE(blips().empty()) << "not while the finger is down";
    sound.pointerUp({sound.width() * 0.4f, y}, true);
    const auto heard = blips();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0].find("\"scale\":0.4,"), std::string::npos) << heard[0];

    // A cancelled touch and the music slider play nothing.
    sound.pointerDown({sound.width() * 0.5f, y});
    sound.pointerCancel();
    drag(*d.slider_music, 30);
    EXPECT_EQ(blips().size(), 1u);
}

// Catches the vibration row promising a switch: on this device there is
// none, and the row says so.
TEST_F(ui_settingSoundTest, TheVibrationRowSaysItIsNotOnThisDevice)
{
    ui_setting& d = open(false);
    ASSERT_NE(d.btn_shock, nullptr);
    EXPECT_NE(d.btn_shock->title(), "ON");
    engine::UiElement* root = d.btn_shock->parent();
    ASSERT_NE(root, nullptr);
    auto* note = dynamic_cast<engine::UiTextField*>(root->child("shock_note"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), "not on this device");
}

} // namespace
