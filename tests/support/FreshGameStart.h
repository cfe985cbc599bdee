#pragma once
// Puts the game's process-wide state back to what a new process has, for a
// test that runs the whole game in-process more than once (or after other
// tests): no boot done, no level table, no screens or packages, the
// headless screen, sound on at full volume, level 0.
#include "audio/AudioManager.h"
#include "data/PlayerData.h"
#include "framework/Global.h"
#include "framework/common/DataError.h"
#include "framework/common/GameConfigData.h"
#include "framework/ui/UIManager.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"
#include "platform/ui/UiPackages.h"
#include "platform/ui/UiRoot.h"

inline void prepareFreshGameStart()
{
    qvo::Global::mInitRes = false;
    qvo::Global::mIsShowLogo = false;
    qvo::Global::mIsCanOperate = false;
    qvo::Global::mWritePath.clear();
    qvo::Common::GameConfigData::m_levelDatas.clear();
    qvo::Common::DataError::clear();
    qvo::UI::UIManager::resetForTests();
    engine::Resources::resetRoots();
    engine::Resources::unloadAll();
    engine::UiPackages::clear();
    engine::UiRoot::reset();
    engine::Input::reset();
    engine::Screen::setSize(540, 960);
    AudioManager::m_musicEnable = true;
    AudioManager::m_soundEnable = true;
    AudioManager::m_musicVolume = 1.0f;
    AudioManager::m_soundVolume = 1.0f;
    AudioManager::mDicAudio.clear();
    engine::Preferences::reload();
    PlayerData::mCurLevel = 0;
}
