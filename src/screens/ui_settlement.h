#pragma once
#include "framework/ui/PackageBaseUI.h"

#include <string>

namespace engine {
class UiButton;
class UiController;
class UiElement;
class UiTextField;
} // namespace engine

// The end-of-level screen, opened by the game manager as a dialog over the
// main screen after a victory or a failure (GameManager::IsVictory).
//
// - creation hook: the base sequence, mPackageName, isVictory.
// - start hook: binds the package's children, hides the ad tip, selects
//   the page "success" or "fail" of "state", plays the jingle on the
//   second audio source, reports the outcome to analytics, wires the
//   buttons, shows "Score " + the attempt's score, and closes itself on
//   the bus event DestroyView. After a victory the score counts up from 0
//   over kCountUpSeconds, the stars beyond the attempt's grade
//   (GameManager::starCount) are dimmed, and "text_best" (when the package
//   has it) shows the level's best score, or that this one is a new best.
// - next: GameManager::nextLevel; back: GameManager::GameRestart.
// - restart (the continue paid by a video): asks the ad manager for a
//   rewarded video; rewarded, it reports "Relive" and broadcasts Contiune;
//   not available, it shows the tip ("adsTip") and stays open.
// - Esc: after a victory as next, after a failure as back; a key never
//   starts a video, and does nothing while one plays.
// - destruction hook: tells the exit listeners, removes the package, leaves
//   the bus.
class ui_settlement : public qvo::UI::PackageBaseUI {
public:
    // Loads the screen as a full view / as a dialog; nullptr when the view
    // manager cannot make it.
    static ui_settlement* showView(int viewid = 2);
    static ui_settlement* showDialog(int viewid = 2);

    std::string mPackageName;
    engine::UiButton* btn_ads5 = nullptr;
    engine::UiButton* btn_next = nullptr;
    engine::UiButton* btn_restart = nullptr;
    engine::UiButton* btn_back = nullptr;
    engine::UiTextField* text_wincoin = nullptr;
    engine::UiElement* mAdsTipBg = nullptr;
    engine::UiElement* mTextAdsTip = nullptr;
    bool isVictory = true;
    engine::UiController* mState = nullptr;

protected:
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;
    void onFrame() override;
    void initView(std::shared_ptr<qvo::UI::uiParam> param) override;
    void onBackKey() override;

private:
    void SetWinCoinText();
    void AdsButtonEvent();
    void NextButtonEvent();
    void RestartButtonEvent();
    void adsCallBack(bool issuccess, std::string paltom);
    void showAdsFailTips();
    void BackButtonEvent();
    void DestroyThis();
    void adsRewardCallBack(bool success, std::string paltom);

    // The score text as it counts up: "Score " + the share shown so far.
    void showCountedScore();
    // The card's score text for `score`, in the player's language.
    static std::string scoreText(int score);

    bool subscribed_ = false;
    int mScore = 0;
    float mCountUpTime = 0.0f;
    bool mCountingUp = false;

public:
    static constexpr float kCountUpSeconds = 1.0f;
    static constexpr float kDimmedStarAlpha = 0.22f;
};
