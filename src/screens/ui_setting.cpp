/*
 * Runs the settings and pause dialog. The continue buttons and the back key meet in
 * closeAndResume, which ties resuming the game to a label of the closing transition, so that play
 * goes on only when the dialog is on its way out. The sliders write to AudioManager and PlayerData
 * while they move and set volumesChanged_; the preferences are written later, by saveVolumes from
 * onDestroy. The restart button leaves by another road, through the game manager's restart.
 */
#include "screens/ui_setting.h"

#include "audio/AudioManager.h"
#include "data/PlayerData.h"
#include "framework/ui/UIManager.h"
#include "game/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiPackages.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiTransition.h"
#include "screens/ScreenWidgets.h"
#include "services/NativeMethd.h"

namespace {

// Keys of the stored volumes. Renaming one would leave the values already saved by players behind
// under the old key.
constexpr const char* musicVolumeKey = "musicVolume";
constexpr const char* soundVolumeKey = "soundVolume";

// A free function, so the transition's hook can call it without the dialog. With no game manager
// there is no run to resume and it does nothing.
void resumeRun()
{
    if (GameManager* gm = GameManager::Instance())
        gm->resumeGame();
}

// A view of that kind is on the view manager's stack.
bool anotherOfKindShows(int kind)
{
    const qvo::UI::UIManager* manager = qvo::UI::UIManager::current();
    if (!manager)
        return false;
    // The match is by kind alone, so a closing dialog still in this list would count as well.
    for (const qvo::UI::BaseUI* view : manager->views()) {
        if (view->m_uiType == kind)
            return true;
    }
    return false;
}

} // namespace

ui_setting* ui_setting::showView(int viewid)
{
    // A null view or one of another class both come out of the cast as nullptr.
    return dynamic_cast<ui_setting*>(qvo::UI::UIManager::loadView(viewid));
}

ui_setting* ui_setting::showDialog(int viewid)
{
    return dynamic_cast<ui_setting*>(qvo::UI::UIManager::LoadDialg(viewid));
}

void ui_setting::onCreate()
{
    PackageBaseUI::onCreate();
    // Kept in a field because onDestroy needs the name to remove the package.
    mPackageName = ScreenWidgets::packageName(*this);
}

void ui_setting::initView(std::shared_ptr<qvo::UI::uiParam> param)
{
    PackageBaseUI::initView(std::move(param));
}

void ui_setting::onStart()
{
    engine::UiElement* root = ScreenWidgets::takeMainView(*this);

    btn_contiunewin = ScreenWidgets::bind<engine::UiButton>(*this, root, "btn_contiunewin", "button");
    btn_back = ScreenWidgets::bind<engine::UiButton>(*this, root, "btn_back", "button");
    btn_contiune = ScreenWidgets::bind<engine::UiButton>(*this, root, "btn_contiune", "button");
    btn_shock = ScreenWidgets::bind<engine::UiButton>(*this, root, "btn_shock", "button");
    slider_music = ScreenWidgets::bind<engine::UiSlider>(*this, root, "slider_music", "slider");
    slider_sound = ScreenWidgets::bind<engine::UiSlider>(*this, root, "slider_sound", "slider");
    group_contiunewin = ScreenWidgets::bind<engine::UiElement>(*this, root, "group_contiunewin", "group");
    group_back = ScreenWidgets::bind<engine::UiElement>(*this, root, "group_back", "group");
    group_contiune = ScreenWidgets::bind<engine::UiElement>(*this, root, "group_contiune", "group");

    const GameManager* gm = GameManager::Instance();
    // With no game manager the run counts as not started, so the dialog shows group_contiune
    // alone.
    const bool started = gm && gm->IsGameStart();
    ScreenWidgets::show(group_contiunewin, started);
    ScreenWidgets::show(group_back, started);
    ScreenWidgets::show(group_contiune, !started);

    if (slider_music) {
        // The playing source's own volume wins; m_musicVolume stands in only while there is no
        // source. Volumes run from 0 to 1 and the slider from 0 to 100, so 0.6 sets it to 60.
        const engine::AudioSource* music = AudioManager::m_defaultPlayer.get();
        slider_music->setValue((music ? music->volume() : AudioManager::m_musicVolume) * 100.0f);
    }
    if (slider_sound)
        slider_sound->setValue(PlayerData::m_soundVolume * 100.0f);

    // Two handlers differ only in the case of their first letter: contiuneButtonEvent serves
    // btn_contiunewin, ContiuneButtonEvent serves btn_contiune. Both end in closeAndResume.
    ScreenWidgets::onClick(*this, btn_contiunewin, [this] { contiuneButtonEvent(); });
    ScreenWidgets::onClick(*this, btn_back, [this] { restartButtonEvent(); });
    ScreenWidgets::onClick(*this, btn_shock, [this] { ShockButtonEvent(); });
    ScreenWidgets::onClick(*this, btn_contiune, [this] { ContiuneButtonEvent(); });
    if (slider_music)
        slider_music->addChangeListener([this](engine::UiSlider&) { MusicSliderEvent(); });
    if (slider_sound) {
        slider_sound->addChangeListener([this](engine::UiSlider&) { SoundSliderEvent(); });
        // Letting go plays a short note at the volume just chosen.
        slider_sound->addReleaseListener([](engine::UiSlider&) { AudioManager::playAudio("slider_blip"); });
    }

    PackageBaseUI::onStart();
    ScreenWidgets::coverWindow(root ? root->child("full_bg") : nullptr);
}

void ui_setting::onFrame()
{
    // The window may change size while the dialog is open.
    if (engine::UiElement* root = MainView())
        ScreenWidgets::coverWindow(root->child("full_bg"));
}

void ui_setting::contiuneButtonEvent()
{
    closeAndResume();
}

void ui_setting::ContiuneButtonEvent()
{
    closeAndResume();
}

void ui_setting::onBackKey()
{
    closeAndResume();
}

void ui_setting::closeAndResume()
{
    // The click sounds before the closing_ test, so a repeated press is heard but does not start a
    // second close.
    AudioManager::playAudio("btn_click");
    if (closing_)
        return;
    // Nothing sets this back to false: one dialog object closes once.
    closing_ = true;
    // The hook goes on before the close starts, so that a label at the very
    // start of the transition is not missed.
    engine::UiElement* root = MainView();
    // A missing root or transition gives nullptr here, which leaves hooked false and leads to the
    // immediate resume below.
    engine::UiTransition* close = root ? root->transition("close") : nullptr;
    bool hooked = false;
    if (close && close->hasLabel("resumeGame")) {
        // The label acts only while no later dialog of this kind shows: a
        // second back press during the close may have paused again.
        const int kind = m_uiType;
        // The hook captures the kind by value and not this, so it can run during the close without
        // touching the dialog.
        hooked = close->setHook("resumeGame", [kind] {
            if (!anotherOfKindShows(kind))
                resumeRun();
        });
    }
    qvo::UI::UIManager::DestoryView(this);
    if (!hooked) {
        // Waiting for a label that will never come would leave the run
        // paused for good.
        engine::Log::error(ScreenWidgets::packageFile(*this) +
                           ": no transition 'close' with the label 'resumeGame'; the run resumes at once");
        resumeRun();
    }
}

void ui_setting::restartButtonEvent()
{
    AudioManager::playAudio("btn_click");
    if (GameManager* gm = GameManager::Instance())
        gm->GameRestart();
    // A give-up is reported as a failed mission, under the same form of id as the settlement
    // screen uses: level 12 gives "mission:12".
    NativeMethd::onMissionFaild("mission:" + std::to_string(PlayerData::mCurLevel), "player giveup!");
}

void ui_setting::ShockButtonEvent()
{
    AudioManager::playAudio("btn_click");
}

void ui_setting::MusicSliderEvent()
{
    if (!slider_music)
        return;
    // Back from the slider's scale: 45 becomes 0.45.
    const float volume = slider_music->value() / 100.0f;
    AudioManager::m_musicVolume = volume;
    // A volume saved at 0 turned music off for the process; raising the
    // slider is the player asking for it back.
    if (volume > 0.0f)
        AudioManager::enableMusic();
    // changeBGVal takes no volume, so m_musicVolume has to be set before this call. Without a
    // source there is nothing to adjust.
    if (AudioManager::m_defaultPlayer)
        AudioManager::changeBGVal();
    // saveVolumes writes the PlayerData copy. Moving the slider only marks it as changed, which
    // spares a write to the preferences at each step.
    PlayerData::m_musicVolume = volume;
    volumesChanged_ = true;
}

void ui_setting::SoundSliderEvent()
{
    if (!slider_sound)
        return;
    const float volume = slider_sound->value() / 100.0f;
    AudioManager::m_soundVolume = volume;
    // At 0 the volume is still recorded below; only a value above 0 switches the sounds back on.
    if (volume > 0.0f)
        AudioManager::enableSound();
    PlayerData::m_soundVolume = volume;
    volumesChanged_ = true;
}

void ui_setting::saveVolumes()
{
    // A dialog closed with its sliders untouched leaves the stored values alone.
    if (!volumesChanged_)
        return;
    volumesChanged_ = false;
    // One flag covers both sliders, so both volumes are written even if one moved; the other is
    // stored with its current PlayerData value.
    engine::Preferences::setFloat(musicVolumeKey, PlayerData::m_musicVolume);
    engine::Preferences::setFloat(soundVolumeKey, PlayerData::m_soundVolume);
    engine::Preferences::flush();
}

void ui_setting::onDestroy()
{
    saveVolumes();
    PackageBaseUI::onDestroy();
    // An empty name would ask for the removal of "Panels/" alone, so it is skipped.
    if (!mPackageName.empty())
        engine::UiPackages::removePackage("Panels/" + mPackageName);
}
