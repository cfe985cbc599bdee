/*
 * Presents the result of an attempt and leads on from it. onCreate fixes the outcome in isVictory,
 * and the page, the jingle, the report, the required button and the back key all follow that
 * field. Next and back hand over to the game manager, while the restart button waits for
 * AdsScript::mVideoCallback, whose answer reaches adsCallBack. A rewarded video only broadcasts
 * Contiune; the screen closes itself when DestroyView arrives on the bus, which onStart joins and
 * onDestroy leaves.
 */
#include "screens/ui_settlement.h"

#include "audio/AudioManager.h"
#include "data/PlayerData.h"
#include "framework/common/DataError.h"
#include "framework/ui/UIManager.h"
#include "game/GameManager.h"
#include "game/MyEvent.h"
#include "platform/core/Platform.h"
#include "platform/core/Ref.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiController.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiPackages.h"
#include "platform/ui/UiTextField.h"
#include "platform/ui/UiTransition.h"
#include "screens/ScreenWidgets.h"
#include "services/AdsScript.h"
#include "services/NativeMethd.h"

namespace {

// Names the level for analytics: level 7 gives "mission:7". Success and failure share it, so both
// count against the same mission.
std::string missionId()
{
    return "mission:" + std::to_string(PlayerData::mCurLevel);
}

} // namespace

ui_settlement* ui_settlement::showView(int viewid)
{
    return dynamic_cast<ui_settlement*>(qvo::UI::UIManager::loadView(viewid));
}

ui_settlement* ui_settlement::showDialog(int viewid)
{
    return dynamic_cast<ui_settlement*>(qvo::UI::UIManager::LoadDialg(viewid));
}

void ui_settlement::onCreate()
{
    PackageBaseUI::onCreate();
    mPackageName = ScreenWidgets::packageName(*this);
    // Read once at creation, so the screen keeps to one outcome while it is open. Without a game
    // manager isVictory keeps its default, true.
    if (const GameManager* gm = GameManager::Instance())
        isVictory = gm->IsVictory();
}

void ui_settlement::initView(std::shared_ptr<qvo::UI::uiParam> param)
{
    PackageBaseUI::initView(std::move(param));
}

void ui_settlement::onStart()
{
    engine::UiElement* root = ScreenWidgets::takeMainView(*this);

    btn_ads5 = ScreenWidgets::bind<engine::UiButton>(*this, root, "btn_ads5", "button");
    btn_next = ScreenWidgets::bind<engine::UiButton>(*this, root, "btn_next", "button");
    btn_restart = ScreenWidgets::bind<engine::UiButton>(*this, root, "btn_restart", "button");
    btn_back = ScreenWidgets::bind<engine::UiButton>(*this, root, "btn_back", "button");
    text_wincoin = ScreenWidgets::bind<engine::UiTextField>(*this, root, "text_wincoin", "text");
    mState = ScreenWidgets::controller(*this, root, "state");
    mAdsTipBg = ScreenWidgets::bind<engine::UiElement>(*this, root, "ads_tip_bg", "element");
    mTextAdsTip = ScreenWidgets::bind<engine::UiElement>(*this, root, "text_ads_tip", "element");
    // The tip stays hidden until showAdsFailTips needs it.
    ScreenWidgets::show(mAdsTipBg, false);
    ScreenWidgets::show(mTextAdsTip, false);

    if (isVictory) {
        // A package without the "state" controller loses only the page change; the jingle and the
        // report still go out.
        if (mState)
            mState->setSelectedPage("success");
        AudioManager::playAudio(AudioManager::m_weatherPlayer, "victory");
        NativeMethd::onMissionSuccess(missionId());
    } else {
        if (mState)
            mState->setSelectedPage("fail");
        AudioManager::playAudio(AudioManager::m_weatherPlayer, "fail");
        NativeMethd::onMissionFaild(missionId(), "Lose_level_" + std::to_string(PlayerData::mCurLevel));
    }

    PackageBaseUI::onStart();
    ScreenWidgets::coverWindow(root ? root->child("full_bg") : nullptr);

    ScreenWidgets::onClick(*this, btn_ads5, [this] { AdsButtonEvent(); });
    ScreenWidgets::onClick(*this, btn_next, [this] { NextButtonEvent(); });
    ScreenWidgets::onClick(*this, btn_restart, [this] { RestartButtonEvent(); });
    ScreenWidgets::onClick(*this, btn_back, [this] { BackButtonEvent(); });

    SetWinCoinText();

    // The bus is given this object, so the listener must be removed before the object goes;
    // subscribed_ records that there is one to remove.
    MyEvent::AddListener(EventId::DestroyView, this, &ui_settlement::DestroyThis);
    subscribed_ = true;

    // This screen is the only way on from a result: without the button that
    // goes on (next level after a victory, play again after a failure) the
    // run could never go on, so it ends, naming the package.
    const char* const goOn = isVictory ? "btn_next" : "btn_back";
    // Only the button this outcome needs is tested: a missing btn_back does not matter after a
    // victory, nor a missing btn_next after a failure.
    if (!(isVictory ? btn_next : btn_back)) {
        qvo::Common::DataError::report(
            ScreenWidgets::packageFile(*this),
            std::string(root ? "has no button '" + std::string(goOn) + "'" : "could not be built") +
                ", so the settlement screen cannot go on from the " + (isVictory ? "victory" : "failure"));
        engine::Platform::quitWithStatus(qvo::Common::DataError::kExitStatus);
    }
}

void ui_settlement::onFrame()
{
    if (engine::UiElement* root = MainView())
        ScreenWidgets::coverWindow(root->child("full_bg"));
}

void ui_settlement::SetWinCoinText()
{
    const GameManager* gm = GameManager::Instance();
    // Without a game manager the score reads 0. The number replaces {0}, so 250 with the English
    // text reads "Score 250".
    if (text_wincoin)
        text_wincoin->setText(
            ScreenWidgets::localized("TextKey_Idx_score", "Score {0}", {std::to_string(gm ? gm->CurLevelScore() : 0)}));
}

void ui_settlement::AdsButtonEvent() {}

void ui_settlement::NextButtonEvent()
{
    AudioManager::playAudio("btn_click");
    if (GameManager* gm = GameManager::Instance())
        gm->nextLevel();
}

void ui_settlement::BackButtonEvent()
{
    AudioManager::playAudio("btn_click");
    if (GameManager* gm = GameManager::Instance())
        gm->GameRestart();
}

void ui_settlement::RestartButtonEvent()
{
    AudioManager::playAudio("btn_click");
    // False while a video with a waiting callback is on. Otherwise the call also clears any
    // leftover callback, so the one added below is alone; asking after the add would erase it.
    if (!AdsScript::canplayVideo())
        return;
    // The answer may come after this screen has gone (the scene reloaded
    // while a video played): then it is dropped.
    engine::Ref<ui_settlement> self(this);
    // The callback has to be in place before RequestVideo, which can answer within the call
    // itself: true in an editor run, false when no video can be served.
    AdsScript::mVideoCallback.add([self](bool issuccess, std::string paltom) {
        if (ui_settlement* s = self.get())
            s->adsCallBack(issuccess, std::move(paltom));
        else
            AdsScript::mVideoCallback.clear();
    });
    AdsScript::RequestVideo("");
}

void ui_settlement::adsCallBack(bool issuccess, std::string)
{
    if (issuccess) {
        NativeMethd::onEvent("Relive", "param,1");
        // The screen does not close here; it waits for DestroyView on the bus.
        MyEvent::Broadcast(EventId::Contiune);
    } else {
        showAdsFailTips();
    }
    // One request gets one answer. The ad events test the callback before they call it, so with it
    // dropped a later event cannot pay for this request again.
    AdsScript::mVideoCallback.clear();
}

void ui_settlement::showAdsFailTips()
{
    engine::UiElement* root = MainView();
    if (!root)
        return;
    // Looked up again in the current tree, replacing what onStart bound.
    mAdsTipBg = root->findDescendant("ads_tip_bg");
    mTextAdsTip = root->findDescendant("text_ads_tip");
    ScreenWidgets::show(mTextAdsTip, true);
    ScreenWidgets::show(mAdsTipBg, true);
    // Shown before the animation is asked for, so a package without "adsTip" still displays the
    // tip.
    if (engine::UiTransition* tip = ScreenWidgets::transition(*this, root, "adsTip"))
        tip->play();
}

void ui_settlement::DestroyThis()
{
    // Runs as the bus listener for DestroyView.
    qvo::UI::UIManager::DestoryView(this);
}

void ui_settlement::adsRewardCallBack(bool, std::string) {}

void ui_settlement::onBackKey()
{
    // While a video plays over the card, the key is the video's: a replay
    // now would throw away the reward being watched for.
    if (AdsScript::m_hasVideo)
        return;
    // Goes through the button handlers, so the key also gets their click sound.
    if (isVictory)
        NextButtonEvent();
    else
        BackButtonEvent();
}

void ui_settlement::onDestroy()
{
    PackageBaseUI::onDestroy();
    if (!mPackageName.empty())
        engine::UiPackages::removePackage("Panels/" + mPackageName);
    // Takes the same event, object and method as the AddListener call in onStart. Left in place,
    // the listener would point to a destroyed screen.
    if (subscribed_)
        MyEvent::RemoveListener(EventId::DestroyView, this, &ui_settlement::DestroyThis);
}
