#pragma once
// The real loop with input, tweens and audio, the shipped resources (the
// real view table, templates and packages), a view manager, the two audio
// sources the game manager would set up, and a game manager whose hooks do
// not run (its object is inactive), so that a screen test steers the
// attempt's flags itself. The trace goes to a file of the test's own.
#include "platform/core/Screen.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include "audio/AudioManager.h"
#include "data/PlayerData.h"
#include "framework/Global.h"
#include "localization/Msg.h"
#include "framework/common/DataError.h"
#include "framework/ui/PackageBaseUI.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/ViewComponents.h"
#include "game/GameComponents.h"
#include "game/GameManager.h"
#include "localization/Msg.h"
#include "platform/anim/TweenManager.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/canvas/CanvasComponents.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Platform.h"
#include "platform/core/Trace.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiPackageReader.h"
#include "platform/ui/UiPackages.h"
#include "platform/ui/UiPanel.h"
#include "platform/ui/UiRoot.h"
#include "screens/ScreenComponents.h"
#include "services/AdsScript.h"

#include <utility>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

class ScreenFixture : public EngineFixture {
protected:
    static void forgetTextTable()
    {
        Msg::mInstance.reset();
        Msg::mIsInit = false;
        engine::UiPackageReader::setTextResolver({});
    }

    ScreenFixture()
    {
        // No text table, as before the boot: the screens read in the
        // English their packages and code carry, whatever table an earlier
        // test of the process loaded.
        forgetTextTable();
        qvo::UI::UIManager::resetForTests();
        qvo::Common::DataError::clear();
        engine::Resources::resetRoots();
        engine::Resources::unloadAll();
        engine::UiPackages::clear();
        engine::UiRoot::reset();
        engine::Input::reset();
        engine::Platform::setPersistentDataPath(data.path());
        engine::Preferences::reload();
        engine::registerUiComponents();
        engine::registerCanvasComponents();
        engine::registerAudioComponents();
        qvo::UI::registerViewComponents();
        registerScreenComponents();
        registerGameComponents();
        engine.addSystem(input);
        engine.addSystem(tweens);
        engine.addSystem(audio);
        // The screens' own size; the process's comes back afterwards.
        screenBefore = {engine::Screen::width(), engine::Screen::height()};
        engine::Screen::setSize(720, 1280);

        // The screens in English, whatever table an earlier test of the
        // process left loaded (a booted game reads the device's language).
        Msg::init("xmlData/msg_en");

        qvo::Global::mIsShowLogo = false;
        qvo::Global::mIsCanOperate = false;
        PlayerData::mCurLevel = 0;
        PlayerData::m_musicVolume = 1.0f;
        PlayerData::m_soundVolume = 1.0f;
        AudioManager::mDicAudio.clear();
        AudioManager::m_musicEnable = true;
        AudioManager::m_soundEnable = true;
        AudioManager::m_musicVolume = 1.0f;
        AudioManager::m_soundVolume = 1.0f;
        AdsScript::mVideoCallback.clear();

        engine::SceneObject& camera = world().createObject("Main Camera");
        AudioManager::m_defaultPlayer = camera.addComponent<engine::AudioSource>();
        engine::SceneObject& holder = world().createObject("GameManager");
        holder.setActive(false);
        gm = holder.addComponent<GameManager>();
        GameManager::mInstance = gm;
        AudioManager::m_weatherPlayer = world().createObject("Jingles").addComponent<engine::AudioSource>();

        EXPECT_TRUE(engine::Trace::open((data / "trace.jsonl").string()));
        world().createObject("UIRoot").addComponent<qvo::UI::UIManager>();
    }
    ~ScreenFixture() override
    {
        world().destroyAllExceptKept();
        runFrames(1);
        forgetTextTable();
        engine::Trace::close();
        GameManager::mInstance.reset();
        AudioManager::m_defaultPlayer.reset();
        AudioManager::m_weatherPlayer.reset();
        AudioManager::mDicAudio.clear();
        AdsScript::mVideoCallback.clear();
        qvo::UI::UIManager::resetForTests();
        engine::Resources::unloadAll();
        engine::UiPackages::clear();
        engine::UiRoot::reset();
        engine::Input::reset();
        engine::Preferences::reload();
        engine::Screen::setSize(screenBefore.first, screenBefore.second);
        qvo::Global::mIsCanOperate = false;
        qvo::Global::mIsShowLogo = false;
    }

    std::pair<int, int> screenBefore;

    // The trace lines written so far that contain every one of `parts`.
    std::vector<std::string> traced(std::initializer_list<std::string> parts)
    {
        return linesContaining(data / "trace.jsonl", parts);
    }

    // Presses a name on the view manager's top view as a script would.
    // A view takes presses once its entry has finished, so the frames up to
    // then run first (a player's finger would wait for the card too).
    bool click(const std::string& name)
    {
        settle();
        return qvo::UI::UIManager::clickOnTopView(name);
    }
    // Runs frames (at most 3 s) until the top view's package has finished
    // its entry and takes presses.
    void settle()
    {
        for (int i = 0; i < 180; ++i) {
            auto* view = dynamic_cast<qvo::UI::PackageBaseUI*>(topView());
            if (!view || !view->MainView() || view->MainView()->childrenTakeTouches())
                return;
            runFrames(1);
        }
    }

    std::vector<qvo::UI::BaseUI*> openViews() const
    {
        const qvo::UI::UIManager* m = qvo::UI::UIManager::current();
        return m ? m->views() : std::vector<qvo::UI::BaseUI*>{};
    }

    // The top view, or nullptr with none open.
    qvo::UI::BaseUI* topView() const
    {
        const auto views = openViews();
        return views.empty() ? nullptr : views.back();
    }

    TempFolder data;
    engine::InputSystem input;
    engine::TweenManager tweens;
    engine::AudioSystem audio;
    LogCapture logs;
    GameManager* gm = nullptr;
};
