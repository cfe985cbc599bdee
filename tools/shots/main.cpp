// crust_shots WIDTHxHEIGHT SECONDS OUT.png [--scene NAME] [--input FILE]
//             [--resources DIR] [--data-dir DIR] [--victory-at S]
//             [--language CODE]
//
// Runs the game as crust-courier does, in a window of the given size, and
// writes the frame at game time SECONDS to OUT.png through the window
// device's own screenshot, then ends. The game's --screenshot always opens
// its window at the phone size; this is for the other shapes (a wide
// desktop window). --victory-at sends the level's victory event on the bus
// at game time S, so the settlement card after a win can be pictured
// without playing the level through. --language reports that device
// language, as the game's own option does. Exit 0 when the picture was written, 2 for bad
// arguments, 3 when the window, the scene or the script could not be had.
#include "app/AppComponents.h"
#include "framework/ui/UIManager.h"
#include "game/EventId.h"
#include "game/GameManager.h"
#include "game/MyEvent.h"
#include "platform/anim/TweenManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/canvas/CanvasEventSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Platform.h"
#include "platform/core/Time.h"
#include "platform/device/SdlDevice.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/resources/Resources.h"
#include "platform/resources/SceneLoader.h"
#include "platform/ui/UiRoot.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: crust_shots WIDTHxHEIGHT SECONDS OUT.png [--scene NAME] [--input FILE] "
                 "[--resources DIR] [--data-dir DIR] [--victory-at S] [--language CODE]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return usage();
    int width = 0, height = 0;
    double at = 0.0;
    if (std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width < 160 || height < 160 || width > 8192 ||
        height > 8192)
        return usage();
    try {
        at = std::stod(argv[2]);
    } catch (...) {
        return usage();
    }
    if (!(at >= 0.0 && at <= 3600.0))
        return usage();
    const std::string out = std::filesystem::absolute(argv[3]).string();
    std::string scene = "Game", inputFile, resources, dataDir;
    double victoryAt = -1.0;
    for (int i = 4; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--scene")
            scene = value;
        else if (option == "--input")
            inputFile = std::filesystem::absolute(value).string();
        else if (option == "--resources")
            resources = std::filesystem::absolute(value).string();
        else if (option == "--data-dir")
            dataDir = std::filesystem::absolute(value).string();
        else if (option == "--language")
            engine::Platform::setDeviceLanguage(engine::Platform::languageFromLocale(value));
        else if (option == "--victory-at") {
            try {
                victoryAt = std::stod(value);
            } catch (...) {
                return usage();
            }
        } else
            return usage();
    }
    if ((argc - 4) % 2 != 0)
        return usage();

    if (!resources.empty())
        engine::Resources::addRoot(resources);
    if (!dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        engine::Platform::setPersistentDataPath(dataDir);
        std::filesystem::current_path(dataDir, ec);
    }

    registerAppComponents();

    engine::InputSystem input;
    engine::PhysicsWorld physics;
    engine::TweenManager tweens;
    engine::AudioSystem audio;
    engine::Engine engine;
    engine.addSystem(input);
    engine.addSystem(physics);
    engine.addSystem(tweens);
    engine.addSystem(audio);
    engine::SceneLoader::install(engine);
    engine::Input::setClickHandler([&engine](const std::string& name) {
        return qvo::UI::UIManager::clickOnTopView(name) || engine::UiRoot::clickNamed(name) ||
               engine::CanvasEventSystem::clickNamed(engine.world(), name);
    });

    engine::InputScript script;
    std::string error;
    if (!inputFile.empty()) {
        if (!script.load(inputFile, error)) {
            std::cerr << "crust_shots: " << error << "\n";
            return 3;
        }
        input.setScript(&script);
    }

    engine::SdlDevice::Options window;
    window.width = width;
    window.height = height;
    window.screenshotFile = out;
    window.screenshotAt = at;
    auto device = engine::SdlDevice::create(window, engine, error);
    if (!device) {
        std::cerr << "crust_shots: no window: " << error << "\n";
        return 3;
    }
    if (!engine.loadSceneNow(scene)) {
        std::cerr << "crust_shots: the scene " << scene << " did not load\n";
        return 3;
    }
    while (!engine.quitRequested() && device->pollEvents()) {
        engine.runFrame(device->frameDelta());
        if (victoryAt >= 0.0 && engine::Time::time() >= victoryAt && GameManager::Instance()) {
            victoryAt = -1.0;
            MyEvent::Broadcast(EventId::GameVictory);
        }
        device->present();
        if (device->finished())
            break;
    }
    return std::filesystem::exists(out) ? 0 : 3;
}
