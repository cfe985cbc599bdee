/*
 * Runs the home screen from its idle state into a running game. onCreate() notes the package name,
 * and onStart() binds the controls, sets the idle state and subscribes to the HideStartGroup
 * event. That event swaps the idle look and music for those of a run, and the controller's "start"
 * page then serves as the sign that a run is on. onDestroy() undoes the subscription and removes
 * the package. Controls may be nullptr throughout, so uses of them are guarded here or in
 * ScreenWidgets.
 */
#include "screens/ui_main.h"

#include "audio/AudioManager.h"
#include "data/PlayerData.h"
#include "framework/Global.h"
#include "framework/ui/UIManager.h"
#include "game/GameManager.h"
#include "game/MyEvent.h"
#include "platform/core/Routine.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiController.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiPackages.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiTextField.h"
#include "platform/ui/UiTransition.h"
#include "screens/ScreenWidgets.h"
#include "screens/ui_setting.h"
#include "services/NativeMethd.h"

#include <cstdint>

namespace {
// Seconds between the run's start, when the home music stops, and the game music.
constexpr float gameMusicDelay = 2.5f;
// The logo sits this many units under the window's top edge, at most this
// share of the window's height tall, so the rider below stays clear of it.
constexpr float logoMargin = 36.0f;
constexpr float logoHeightShare = 0.27f;
} // namespace

// Gives nullptr when the view loaded for `viewid` is not a ui_main, so callers must check the
// result.
ui_main* ui_main::showView(int viewid)
{
    return dynamic_cast<ui_main*>(qvo::UI::UIManager::loadView(viewid));
}

ui_main* ui_main::showDialog(int viewid)
{
    return dynamic_cast<ui_main*>(qvo::UI::UIManager::LoadDialg(viewid));
}

void ui_main::onCreate()
{
    PackageBaseUI::onCreate();
    // Kept in a member so that onDestroy() needn't ask the panel for it.
    mPackageName = ScreenWidgets::packageName(*this);
}

void ui_main::initView(std::shared_ptr<qvo::UI::uiParam> param)
{
    PackageBaseUI::initView(std::move(param));
}

void ui_main::onStart()
{
    engine::UiElement* root = ScreenWidgets::takeMainView(*this);

    btn_ads = ScreenWidgets::bind<engine::UiButton>(*this, root, "btn_ads", "button");
    btn_setting = ScreenWidgets::bind<engine::UiButton>(*this, root, "btn_setting", "button");
    // Must come before the flag is cleared further down: while the logo intro is due, the button
    // stays hidden until HideStartGroup() shows it.
    ScreenWidgets::show(btn_setting, !qvo::Global::mIsShowLogo);

    text_topcoin = ScreenWidgets::bind<engine::UiTextField>(*this, root, "text_topcoin", "text");
    text_slidernum = ScreenWidgets::bind<engine::UiTextField>(*this, root, "text_num", "text");
    text_sliderlevel = ScreenWidgets::bind<engine::UiTextField>(*this, root, "text_level", "text");
    slider_progress = ScreenWidgets::bind<engine::UiSlider>(*this, root, "slider_progress", "slider");

    mUiState = ScreenWidgets::controller(*this, root, "state");
    if (mUiState)
        mUiState->setSelectedPage("idle");

    group_ads = ScreenWidgets::bind<engine::UiElement>(*this, root, "group_ads", "group");
    group_slider = ScreenWidgets::bind<engine::UiElement>(*this, root, "group_slider", "group");
    group_topcoin = ScreenWidgets::bind<engine::UiElement>(*this, root, "group_topcoin", "group");
    ScreenWidgets::show(group_ads, false);
    ScreenWidgets::show(group_slider, false);
    ScreenWidgets::show(group_topcoin, false);

    mLogo = ScreenWidgets::bind<engine::UiElement>(*this, root, "Logo", "component");
    // The flag is global and cleared here, so a home screen opened later skips the intro unless
    // the flag is set again.
    if (qvo::Global::mIsShowLogo) {
        qvo::Global::mIsShowLogo = false;
        ScreenWidgets::show(mLogo, true);
        if (engine::UiTransition* show = ScreenWidgets::transition(*this, mLogo, "showLogo1"))
            show->play();
    }

    // The level the player is on, counted from 1 for the eye.
    SetGText(ScreenWidgets::bind<engine::UiTextField>(*this, root, "text_level_badge", "text"),
             ScreenWidgets::localized("TextKey_Idx_levelBadge", "LEVEL {0}",
                                      {std::to_string(static_cast<std::int64_t>(PlayerData::mCurLevel) + 1)}));
    // Done here as well as in onFrame(), so the logo is already placed before the first frame
    // callback.
    ScreenWidgets::fitUnderWindowTop(mLogo, logoMargin, logoHeightShare);
    if (engine::UiTransition* hint = homeHint())
        hint->play();

    ScreenWidgets::onClick(*this, btn_setting, [this] { SettingBtnEvent(); });
    ScreenWidgets::onClick(*this, btn_ads, [this] { AdsButtonEvent(); });

    MyEvent::AddListener(EventId::HideStartGroup, this, &ui_main::HideStartGroup);
    // Tells onDestroy() whether there is a listener to remove, as a screen may be destroyed
    // without having started.
    subscribed_ = true;

    PackageBaseUI::onStart();

    AudioManager::playMusic(AudioManager::m_defaultPlayer, "bgm_home", true);
    qvo::Global::mIsCanOperate = true;
}

// Serves both the button and the back key. The game is stopped before the dialog opens; without a
// GameManager the dialog still opens.
void ui_main::SettingBtnEvent()
{
    AudioManager::playAudio("btn_click");
    if (GameManager* gm = GameManager::Instance())
        gm->stopGame();
    ui_setting::showDialog(1);
}

void ui_main::HideStartGroup()
{
    if (engine::UiTransition* hint = homeHint())
        hint->stop();
    ScreenWidgets::show(btn_setting, true);
    ScreenWidgets::show(mLogo, false);
    if (mUiState)
        mUiState->setSelectedPage("start");

    AudioManager::stopMusic(AudioManager::m_defaultPlayer);
    AudioManager::playAudio("game_start");

    // Takes no clicks while "adsHide" plays, until its "openClick" label enables the button again.
    if (btn_ads)
        btn_ads->setEnabled(false);
    if (engine::UiTransition* adsHide = ScreenWidgets::transition(*this, MainView(), "adsHide")) {
        engine::UiButton* ads = btn_ads;
        engine::Ref<ui_main> self(this);
        // Set before play(), because a label at time 0 fires inside play() itself. The hook checks
        // `self` before touching the button, and setting it again replaces the earlier one.
        adsHide->setHook("openClick", [self, ads] {
            if (self && ads)
                ads->setEnabled(true);
        });
        adsHide->play();
    }

    // The level goes out as stored, one less than the number shown on the badge.
    NativeMethd::onMissionBegin("mission:" + std::to_string(PlayerData::mCurLevel));
    startRoutine(PlayGameMusic());
}

// A coroutine: it gives control back during the wait, so HideStartGroup() isn't held up by the
// delay.
engine::Routine ui_main::PlayGameMusic()
{
    co_await engine::WaitSeconds{gameMusicDelay};
    AudioManager::playMusic(AudioManager::m_defaultPlayer, "bgm_game", true);
}

// Asks the root directly instead of through ScreenWidgets::transition(), so a package without this
// hint logs no error.
engine::UiTransition* ui_main::homeHint() const
{
    engine::UiElement* root = MainView();
    return root ? root->transition("homeHint") : nullptr;
}

// Repeated each frame so the logo follows a change of the window's size.
void ui_main::onFrame()
{
    ScreenWidgets::fitUnderWindowTop(mLogo, logoMargin, logoHeightShare);
}

void ui_main::AdsButtonEvent() {}

void ui_main::adsCallBack(bool, std::string) {}

void ui_main::SetGText(engine::UiTextField* target, const std::string& targetText)
{
    if (target)
        target->setText(targetText);
}

// The slider clamps the value to its range and tells no change listener.
void ui_main::ChangeSliderValue(float value)
{
    if (slider_progress)
        slider_progress->setValue(value);
}

// This also turns off the back key, since onBackKey() asks whether the button is enabled.
void ui_main::disablesSettingButton()
{
    if (btn_setting)
        btn_setting->setEnabled(false);
}

void ui_main::enableSettingButton()
{
    if (btn_setting)
        btn_setting->setEnabled(true);
}

void ui_main::onBackKey()
{
    // Back acts only during a run and only when the settings button could itself be pressed, so it
    // can't open the dialog where the button is disabled or hidden.
    const bool running = mUiState && mUiState->selectedPage() == "start";
    if (running && btn_setting && btn_setting->enabled() && btn_setting->visibleInTree())
        SettingBtnEvent();
}

void ui_main::onDestroy()
{
    // The event holds a pointer to this screen, so the listener has to go before the screen does.
    if (subscribed_)
        MyEvent::RemoveListener(EventId::HideStartGroup, this, &ui_main::HideStartGroup);
    PackageBaseUI::onDestroy();
    // An empty name means the screen had no panel when it was created, so there is no package path
    // to build.
    if (!mPackageName.empty())
        engine::UiPackages::removePackage("Panels/" + mPackageName);
}
