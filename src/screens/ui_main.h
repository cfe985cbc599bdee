#pragma once
#include "framework/ui/PackageBaseUI.h"

#include <string>

namespace engine {
class Routine;
class UiButton;
class UiController;
class UiElement;
class UiSlider;
class UiTextField;
class UiTransition;
} // namespace engine

// The main screen: the home screen over the level before the run, then the
// in-run overlay. The game manager loads it as the full view of every load
// of the game scene, so it is always the bottom view; the settings dialog
// and the settlement screen open over it.
//
// - creation hook: the base sequence, then mPackageName from the panel.
// - start hook: binds the package's children, page "idle" of "state", the
//   logo once per process (Global::mIsShowLogo), the home music, and lets
//   the player take input (Global::mIsCanOperate).
// - HideStartGroup (bus, the player's first touch): page "start", the
//   start effect, the ads button held until the "openClick" label of
//   "adsHide", the level start for analytics, the game music 2.5 s later.
// - destruction hook: leaves the bus, tells the exit listeners, removes the
//   package "Panels/" + mPackageName.
//
// The UI fields point into the panel's tree on the same object; they are
// nullptr when the package lacks the child (logged at start).
class ui_main : public qvo::UI::PackageBaseUI {
public:
    // Loads the screen as a full view / as a dialog; nullptr when the view
    // manager cannot make it.
    static ui_main* showView(int viewid = 0);
    static ui_main* showDialog(int viewid = 0);

    std::string mPackageName;
    engine::UiButton* btn_ads = nullptr;
    engine::UiButton* btn_setting = nullptr;
    engine::UiTextField* text_topcoin = nullptr;
    engine::UiTextField* text_slidernum = nullptr;
    engine::UiTextField* text_sliderlevel = nullptr;
    engine::UiSlider* slider_progress = nullptr;
    engine::UiElement* group_ads = nullptr;
    engine::UiElement* group_slider = nullptr;
    engine::UiElement* group_topcoin = nullptr;
    engine::UiController* mUiState = nullptr;
    engine::UiElement* mLogo = nullptr;

    // Disables btn_setting: visible, ignoring clicks. The level calls it on
    // the top view during the end approach.
    void disablesSettingButton();
    void enableSettingButton();

protected:
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;
    void initView(std::shared_ptr<qvo::UI::uiParam> param) override;
    // At home nothing; during the run it pauses as the settings button
    // does, while that button may be pressed.
    void onBackKey() override;
    // Keeps the logo under the window's top edge as the window changes shape.
    void onFrame() override;

private:
    void SettingBtnEvent();
    void HideStartGroup();
    void AdsButtonEvent();
    void adsCallBack(bool success, std::string paltom);
    void SetGText(engine::UiTextField* target, const std::string& targetText);
    void ChangeSliderValue(float value);
    engine::Routine PlayGameMusic();
    // The home hint's animation ("homeHint"), when the package has one.
    engine::UiTransition* homeHint() const;

    bool subscribed_ = false;
};
