#pragma once
#include "framework/ui/PackageBaseUI.h"

#include <string>

namespace engine {
class UiButton;
class UiElement;
class UiSlider;
} // namespace engine

// The settings and pause dialog. The main screen's settings button pauses
// the run (GameManager::stopGame) and opens it over the main screen.
//
// - start hook: binds the package's children; before the run it shows
//   group_contiune, during the run group_contiunewin and group_back; sets
//   the sliders (0 ... 100) from the music source's volume and the saved
//   sound volume before listening to them, so opening changes no volume.
// - continue (either button, and Esc): closes the dialog; the run resumes
//   when the "close" transition reaches its label "resumeGame".
// - restart: reloads the level (GameManager::GameRestart) and reports the
//   give-up to analytics.
// - sliders: set the music volume (applied to the music at once) and the
//   effect volume, and keep both for the next start of the program
//   (PlayerData and the preferences "musicVolume" and "soundVolume",
//   written when the dialog goes).
// - destruction hook: writes the volumes if they changed, tells the exit
//   listeners, removes the package "Panels/" + mPackageName.
class ui_setting : public qvo::UI::PackageBaseUI {
public:
    // Loads the screen as a full view / as a dialog; nullptr when the view
    // manager cannot make it.
    static ui_setting* showView(int viewid = 1);
    static ui_setting* showDialog(int viewid = 1);

    std::string mPackageName;
    engine::UiButton* btn_contiunewin = nullptr;
    engine::UiButton* btn_back = nullptr;
    engine::UiButton* btn_contiune = nullptr;
    engine::UiButton* btn_shock = nullptr;
    engine::UiSlider* slider_music = nullptr;
    engine::UiSlider* slider_sound = nullptr;
    engine::UiElement* group_contiunewin = nullptr;
    engine::UiElement* group_back = nullptr;
    engine::UiElement* group_contiune = nullptr;

protected:
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;
    void onFrame() override;
    void initView(std::shared_ptr<qvo::UI::uiParam> param) override;
    // As the continue button.
    void onBackKey() override;

private:
    void contiuneButtonEvent();
    void ContiuneButtonEvent();
    void restartButtonEvent();
    void ShockButtonEvent();
    void MusicSliderEvent();
    void SoundSliderEvent();
    // Both continue buttons: close, then resume at the "resumeGame" label.
    void closeAndResume();
    void saveVolumes();

    bool closing_ = false;
    bool volumesChanged_ = false;
};
