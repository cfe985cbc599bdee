#include "app/Application.h"

#include "app/AppComponents.h"
#include "app/WindowDeviceFactory.h"
#include "data/PlayerData.h"
#include "framework/Global.h"
#include "framework/common/GameConfigData.h"
#include "framework/ui/UIManager.h"
#include "app/LevelCheck.h"
#include "app/LevelReload.h"
#include "game/GameLoader.h"
#include "game/MyEvent.h"
#include "localization/Language.h"
#include "autoplay/AutoplayDriver.h"
#include "platform/anim/TweenManager.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioClip.h"
#include "platform/canvas/CanvasEventSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/FolderLock.h"
#include "platform/core/Log.h"
#include "platform/core/OutputFile.h"
#include "platform/core/Platform.h"
#include "platform/core/Random.h"
#include "platform/core/StopSignals.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/core/WallClock.h"
#include "platform/device/HeadlessDevice.h"
#include "platform/device/WindowBackend.h"
#include "platform/input/Input.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/Canvas2D.h"
#include "platform/resources/Resources.h"
#include "platform/resources/SceneLoader.h"
#include "platform/sdk/Ads.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/BuildSettings.h"
#include "standins/HouseAdNetwork.h"
#include "platform/sdk/MainThreadQueue.h"
#include "platform/ui/UiRoot.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int badArguments = 2;
constexpr int dataError = 3;
const char* const firstScene = "Game";

// What a run changes of the process beyond its own objects, put back when
// the run ends, so a process can run the game more than once (tests do)
// and find itself as it was.
class ProcessState {
public:
    ProcessState()
        : platform_(engine::Platform::platform()),
          language_(engine::Platform::languageOverride()),
          dataFolder_(engine::Platform::persistentDataPathSetting()),
          roots_(engine::Resources::roots()),
          deterministicClock_(engine::WallClock::deterministic()),
          seed_(engine::Random::currentSeed()),
          clickHandler_(engine::Input::clickHandler()),
          startLevel_(qvo::Common::GameLoader::startLevelId()),
          saveHeld_(PlayerData::saveFileHeld()),
          gameBooted_(qvo::Global::mInitRes),
          levels_(qvo::Common::GameConfigData::m_levelDatas)
    {}
    ~ProcessState()
    {
        // A run's boot read this run's tables; the next run reads its own.
        qvo::Global::mInitRes = gameBooted_;
        qvo::Common::GameConfigData::m_levelDatas = levels_;
        engine::Input::setClickHandler(clickHandler_);
        qvo::Common::GameLoader::setStartLevel(startLevel_);
        PlayerData::holdSaveFile(saveHeld_);
        engine::Random::seed(seed_);
        engine::WallClock::setDeterministic(deterministicClock_);
        engine::Resources::setRoots(roots_);
        engine::Platform::setPersistentDataPath(dataFolder_);
        if (language_)
            engine::Platform::setDeviceLanguage(*language_);
        else
            engine::Platform::clearLanguageOverride();
        engine::Platform::setPlatform(platform_);
    }
    ProcessState(const ProcessState&) = delete;
    ProcessState& operator=(const ProcessState&) = delete;

private:
    engine::DevicePlatform platform_;
    std::optional<engine::DeviceLanguage> language_;
    std::filesystem::path dataFolder_;
    std::vector<std::filesystem::path> roots_;
    bool deterministicClock_;
    std::uint32_t seed_;
    engine::Input::ClickHandler clickHandler_;
    std::optional<int> startLevel_;
    bool saveHeld_;
    bool gameBooted_;
    std::map<int, qvo::Common::LevelData> levels_;
};

std::string absolute(const std::string& path)
{
    if (path.empty())
        return path;
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec);
    return ec ? path : full.string();
}

// --exit-at-outcome: the game time of the first outcome, and how long the
// run goes on after it (the settlement screen opens, an interstitial may be
// asked for 2 s later).
std::optional<double> outcomeAt;
constexpr double kSecondsAfterOutcome = 3.0;

void noteOutcome()
{
    if (!outcomeAt)
        outcomeAt = engine::Time::time();
}

void watchOutcome(bool on)
{
    outcomeAt.reset();
    if (on) {
        MyEvent::AddListener(EventId::GameVictory, &noteOutcome);
        MyEvent::AddListener(EventId::GameFailed, &noteOutcome);
    } else {
        MyEvent::RemoveListener(EventId::GameVictory, &noteOutcome);
        MyEvent::RemoveListener(EventId::GameFailed, &noteOutcome);
    }
}

// The folders a resource root may hold: what the game loads from.
const char* const knownFolders[] = {"Prefabs", "xmlData", "Scenes", "Panels", "UI", "audios", "Settings"};

bool holdsResourceFolder(const std::filesystem::path& root)
{
    std::error_code ec;
    for (const char* folder : knownFolders) {
        if (std::filesystem::is_directory(root / folder, ec))
            return true;
    }
    return false;
}

std::string knownFoldersText()
{
    std::string text;
    for (const char* folder : knownFolders)
        text += (text.empty() ? "" : ", ") + std::string(folder);
    return text;
}

} // namespace

std::string Application::keptDataFile(const std::string& file)
{
    if (file.empty())
        return "";
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(engine::Platform::persistentDataPath(), ec);
    const std::filesystem::path target = std::filesystem::weakly_canonical(file, ec);
    if (ec || target.parent_path() != folder)
        return "";
    // The files the game keeps there, with their temporary, damaged and
    // older copies ("prefs.xml.tmp.12.1", "gamedata.assets.damaged").
    const std::pair<std::string, const char*> kept[] = {
        {PlayerData::saveFileName, "save file"},
        {engine::Preferences::filePath().filename().string(), "preferences file"},
        {engine::Analytics::eventFile().filename().string(), "analytics event file"},
        {engine::Attribution::eventFile().filename().string(), "attribution event file"},
        {"analytics-device-id", "analytics device id"},
        {"window.txt", "window size file"},
        {engine::FolderLock::fileName, "lock file"},
    };
    const std::string name = target.filename().string();
    for (const auto& [keptName, what] : kept) {
        if (name == keptName || name.starts_with(keptName + "."))
            return std::string(what) + " (" + keptName + ")";
    }
    return "";
}

bool Application::configurePlatform(std::string& error)
{
    engine::Random::seed(options_.seed);
    if (!options_.platform.empty()) {
        engine::DevicePlatform platform;
        engine::Platform::parsePlatform(options_.platform, platform);
        engine::Platform::setPlatform(platform);
    }
    if (!options_.language.empty()) {
        const engine::DeviceLanguage language = engine::Platform::languageFromLocale(options_.language);
        engine::Platform::setDeviceLanguage(language);
        const std::string used = Language::getLanguageCode(language);
        if (language == engine::DeviceLanguage::Unknown)
            engine::Log::warning("--language " + options_.language +
                                 ": not a language code the game knows; it runs in " + used);
        else if (used == "en" && language != engine::DeviceLanguage::English)
            engine::Log::warning("--language " + options_.language + ": the game has no texts in " +
                                 engine::Platform::languageName(language) + "; it runs in " + used);
    }

    // Paths given on the command line are relative to where we were started,
    // not to the data folder we may move into.
    options_.inputFile = absolute(options_.inputFile);
    options_.traceFile = absolute(options_.traceFile);
    options_.recordFile = absolute(options_.recordFile);
    options_.screenshotFile = absolute(options_.screenshotFile);
    for (std::string& root : options_.resourcesDirs) {
        root = absolute(root);
        std::error_code ec;
        if (!std::filesystem::is_directory(root, ec)) {
            error = "--resources " + root + " is not a folder";
            return false;
        }
        if (!holdsResourceFolder(root))
            engine::Log::warning("--resources " + root + " holds none of the resource folders (" + knownFoldersText() +
                                 "); nothing in it will be found");
        // Later roots lie over earlier ones.
        engine::Resources::addRoot(root);
    }
    qvo::Common::GameLoader::setStartLevel(options_.level);
    if (!options_.dataDir.empty()) {
        std::error_code ec;
        const std::filesystem::path folder = absolute(options_.dataDir);
        std::filesystem::create_directories(folder, ec);
        if (!std::filesystem::is_directory(folder, ec)) {
            error = "--data-dir " + folder.string() + " cannot be created";
            return false;
        }
        engine::Platform::setPersistentDataPath(folder);
    }
    // One game per data folder, or each would save over the other's
    // progress; taken before anything there (or the trace) is touched. A
    // folder that cannot take the lock file cannot take the save either;
    // the game says so when it tries to save. The level check keeps nothing
    // there: each of its rides has a data folder of its own.
    if (!options_.checkLevels) {
        std::error_code ec;
        std::filesystem::create_directories(engine::Platform::persistentDataPath(), ec);
        if (dataLock_.acquire(engine::Platform::persistentDataPath(), error) == engine::FolderLock::Result::Busy) {
            dataFolderBusy_ = true;
            return false;
        }
        error.clear();
    }
    for (const auto& [option, file] :
         {std::pair{"--trace", options_.traceFile}, std::pair{"--screenshot", options_.screenshotFile},
          std::pair{"--record", options_.recordFile}}) {
        if (const std::string kept = keptDataFile(file); !kept.empty()) {
            error = std::string(option) + " " + file + " is the game's own " + kept +
                    " in the data folder; writing there would destroy it";
            return false;
        }
    }
    if (!options_.inputFile.empty()) {
        // A folder, a pipe or a device is no script: refused before anything
        // reads from it or waits on it.
        const std::string why = engine::InputScript::whyNotARegularFile(options_.inputFile);
        if (!why.empty()) {
            error = "--input " + options_.inputFile +
                    (why == "missing" ? std::string(" does not exist") : " is " + why + ", not a regular file");
            return false;
        }
    }
    if (!options_.screenshotFile.empty()) {
        // Refused now, not when the picture is due: a pipe would block the
        // game then.
        if (const std::string other = engine::OutputFile::whatElse(options_.screenshotFile); !other.empty()) {
            error = "--screenshot " + options_.screenshotFile + " is " + other + ", not a regular file";
            return false;
        }
    }
    if (!options_.traceFile.empty()) {
        // Compared as files, not names: a link or another spelling of the
        // script must not be truncated by opening the trace.
        std::error_code ec;
        if (!options_.inputFile.empty() && std::filesystem::equivalent(options_.traceFile, options_.inputFile, ec)) {
            error = "--trace " + options_.traceFile + " is the --input file; the trace would overwrite it";
            return false;
        }
        // A pipe or a folder is refused as an argument; a regular file that
        // cannot be opened is a data error (run() opens it).
        if (const std::string other = engine::OutputFile::whatElse(options_.traceFile); !other.empty()) {
            error = "--trace " + options_.traceFile + " is " + other + ", not a regular file";
            return false;
        }
    }
    return true;
}

int Application::finish(int status)
{
    // Every way out of a run ends its trace with one quit line, then the end.
    if (engine::Trace::isOpen() && engine::Trace::quitStatus() != status)
        engine::Trace::writeQuit(status);
    engine::Trace::record("end").field("frames", engine::Time::frameCount()).write();
    if (!engine::Trace::close()) {
        engine::Log::error("cannot write the trace file " + options_.traceFile + ": " + engine::Trace::writeError());
        if (status == 0)
            status = dataError;
    }
    return status;
}

void Application::reportPerformance(const engine::Engine& engine, std::int64_t drawCalls) const
{
    const engine::FrameTimes& times = engine.frameTimes();
    const auto ms = [&](double p) { return times.runPercentile(p) * 1000.0; };
    const double frames = static_cast<double>(std::max<std::int64_t>(times.frames(), 1));
    char line[256];
    std::snprintf(line, sizeof line,
                  "perf: %lld frames; frame time p50 %.2f ms, p95 %.2f ms, p99 %.2f ms, max %.2f ms; "
                  "%lld physics steps; %.1f draw calls per frame\n",
                  static_cast<long long>(times.frames()), ms(50), ms(95), ms(99), times.runMax() * 1000.0,
                  static_cast<long long>(engine.physicsSteps()), static_cast<double>(drawCalls) / frames);
    std::cout << line << std::flush;
    engine::Trace::record("perf")
        .field("frames", times.frames())
        .field("p50_ms", ms(50))
        .field("p95_ms", ms(95))
        .field("p99_ms", ms(99))
        .field("max_ms", times.runMax() * 1000.0)
        .field("physics_steps", engine.physicsSteps())
        .field("draw_calls", drawCalls)
        .write();
}

int Application::run()
{
    // The terminal's log level is the process's; a run leaves it as it found it.
    const engine::LogLevel stderrLevel = engine::Log::stderrLevel();
    struct RestoreLevel {
        engine::LogLevel level;
        ~RestoreLevel() { engine::Log::setStderrLevel(level); }
    } restoreLevel{stderrLevel};
    if (options_.quiet)
        engine::Log::setStderrLevel(engine::LogLevel::Warning);
    else if (options_.verbose)
        engine::Log::setStderrLevel(engine::LogLevel::Debug);
    if (options_.showHelp) {
        std::cout << CommandLine::helpText();
        return 0;
    }
    if (options_.showVersion) {
        std::cout << "crust-courier " << engine::Platform::version() << "\n";
        return 0;
    }
    const ProcessState restoredAtTheEnd;
    std::string error;
    if (!configurePlatform(error)) {
        std::cerr << "crust-courier: " << error << "\n";
        return dataFolderBusy_ ? dataError : badArguments;
    }
    for (const auto& root : engine::Resources::roots())
        engine::Log::debug("resource root " + root.string());
    // A trace that cannot be written is a data error, as one that fails
    // later is.
    if (!options_.traceFile.empty() && !engine::Trace::open(options_.traceFile)) {
        std::cerr << "crust-courier: cannot write the trace file " << options_.traceFile << ": "
                  << engine::Trace::writeError() << "\n";
        return dataError;
    }

    if (options_.checkLevels) {
        registerAppComponents();
        LevelCheck::Options check;
        std::error_code ec;
        check.binary = std::filesystem::read_symlink("/proc/self/exe", ec);
        check.resourceRoots = options_.resourcesDirs;
        check.seed = options_.seed;
        if (!options_.dataDir.empty())
            check.workFolder = engine::Platform::persistentDataPath();
        return LevelCheck(check).run();
    }

    // Headless runs stamp dates from the game clock, so that the same input
    // gives the same trace and the same save file.
    engine::WallClock::setDeterministic(options_.headless);

    registerAppComponents();
    // The build's service keys; without them ads and analytics stay off.
    engine::BuildSettings::load();

    // Systems outlive the engine: destroying the world runs destruction
    // hooks that may still reach them.
    engine::MainThreadQueue mainThreadWork;
    engine::InputSystem input;
    engine::PhysicsWorld physics;
    engine::TweenManager tweens;
    engine::AudioSystem audio;
    engine::Engine engine;
    // Work other threads handed over runs first in each frame, before input.
    engine.addSystem(mainThreadWork);
    engine.addSystem(input);
    engine.addSystem(physics);
    engine.addSystem(tweens);
    engine.addSystem(audio);
    engine::SceneLoader::install(engine);
    // A scripted click presses the named element of the view manager's top
    // view; failing that, of the topmost UI panel, or else a button of that
    // name on the canvases.
    engine::Input::setClickHandler([&engine](const std::string& name) {
        return qvo::UI::UIManager::clickOnTopView(name) || engine::UiRoot::clickNamed(name) ||
               engine::CanvasEventSystem::clickNamed(engine.world(), name);
    });

    engine::InputScript script;
    if (!options_.inputFile.empty()) {
        if (!script.load(options_.inputFile, error)) {
            engine::Log::error(error);
            return finish(dataError);
        }
        input.setScript(&script);
    }
    engine::InputRecorder recorder;
    if (!options_.recordFile.empty()) {
        if (!recorder.open(options_.recordFile, error)) {
            engine::Log::error("--record " + error);
            return finish(dataError);
        }
        input.setRecorder(&recorder);
    }
    // With --autoplay the driver makes every touch; a script adds clicks,
    // keys and ad outcomes, and its own touches would fight the driver's.
    std::unique_ptr<AutoplayDriver> driver;
    if (options_.autoplay) {
        for (const engine::InputScript::Event& event : script.events()) {
            if (event.verb == "down" || event.verb == "move" || event.verb == "up") {
                engine::Log::error(options_.inputFile + ":" + std::to_string(event.line) + ": '" + event.verb +
                                   "' cannot go with --autoplay, which makes the touches itself");
                return finish(badArguments);
            }
        }
        driver = std::make_unique<AutoplayDriver>(engine.world(), options_.seed);
        input.setTouchSource(driver.get());
    }

    // A window run loads the window module; a headless one never does, nor
    // SDL or GL with it.
    const engine::WindowBackend* window = nullptr;
    std::unique_ptr<engine::Device> device;
    if (!options_.headless) {
        window = windowBackend_ ? windowBackend_ : openWindowBackend(error);
        if (!window) {
            engine::Log::error(error);
            return finish(dataError);
        }
        device = createWindowDevice(options_, *window, engine);
    }
    if (!device && !options_.screenshotFile.empty()) {
        // Headless, the run would never take its picture and never end.
        engine::Log::error("cannot write the screenshot " + options_.screenshotFile + ": no window could be opened");
        return finish(dataError);
    }
    if (!device) {
        // Without --headless the player asked for a game in real time.
        device = std::make_unique<engine::HeadlessDevice>(1.0f / 60.0f, !options_.headless);
    }
    // Headless, nothing draws the 2D layer: the screens lay out and take
    // clicks as always, but record no drawing. Restored when the run ends.
    struct CollectedFor {
        explicit CollectedFor(bool collected) { engine::Canvas2D::setCollected(collected); }
        ~CollectedFor() { engine::Canvas2D::setCollected(true); }
        CollectedFor(const CollectedFor&) = delete;
        CollectedFor& operator=(const CollectedFor&) = delete;
    } collected(!device->isHeadless());
    // Nor does anyone hear the mixer: the clips load as silence of their
    // length, and the sources play and end as always. Restored likewise.
    struct HeardFor {
        explicit HeardFor(bool heard) { engine::AudioClip::setHeard(heard); }
        ~HeardFor() { engine::AudioClip::setHeard(true); }
        HeardFor(const HeardFor&) = delete;
        HeardFor& operator=(const HeardFor&) = delete;
    } heard(!device->isHeadless());
    // House ads, drawn over everything; headless, nobody is there to close
    // them, so they close themselves. The script's "ad" lines steer them.
    engine::HouseAdNetwork houseAds(device->isHeadless());
    engine.addSystem(houseAds);
    engine::Ads::install(&houseAds);
    // The sound device opens after the first frame is on screen: with no
    // sound card (Xvfb, CI) trying the real drivers takes longer than the
    // whole frame. Until then the mixer runs headless, by real frame time,
    // so what the first frame started plays on from where it got to.
    bool soundPending = !device->isHeadless();

    engine::Trace::record("start")
        .field("version", engine::Platform::version())
        .field("platform", engine::Platform::platformName(engine::Platform::platform()))
        .field("seed", static_cast<std::int64_t>(options_.seed))
        .field("headless", device->isHeadless())
        .write();

    const std::string scene = options_.scene.empty() ? firstScene : options_.scene;
    if (options_.exitAtOutcome)
        watchOutcome(true);
    if (!engine.loadSceneNow(scene)) {
        watchOutcome(false);
        return finish(dataError);
    }

    // Ctrl+C or a polite kill ends the loop normally, so nothing unsaved is
    // lost; a frame that hangs is ended all the same.
    engine::StopSignals stopSignals;
    using Clock = std::chrono::steady_clock;
    std::int64_t drawCalls = 0;
    while (!engine.quitRequested() && !engine::StopSignals::requested()) {
        const auto frameStart = Clock::now();
        if (!device->pollEvents())
            break;
        if (device->isSuspended()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        const auto polled = Clock::now();
        const float delta = device->frameDelta(); // a paced headless device waits here
        const auto frameWorkStart = Clock::now();
        engine.runFrame(delta);
        if (engine::Input::keyPressed(LevelReload::kKey)) {
            std::string why;
            LevelReload::reloadCurrentLevel(engine.world(), why);
        }
        device->present();
        // Frame time is the work of the frame; the waits that pace it are not.
        const auto frameEnd = Clock::now();
        engine.frameTimes().record(
            std::chrono::duration<double>((polled - frameStart) + (frameEnd - frameWorkStart)).count());
        if (soundPending) {
            soundPending = false;
            audio.openDevice(window->createAudioOutput());
        }
        drawCalls += device->drawCallsLastFrame();
        if (frameObserver_)
            frameObserver_(engine);
        if (device->finished())
            break;
        if (options_.seconds && engine::Time::time() + 1e-9 >= *options_.seconds)
            break;
        if (outcomeAt && engine::Time::time() >= *outcomeAt + kSecondsAfterOutcome)
            break;
        device->pace();
    }
    watchOutcome(false);
    if (options_.perf)
        reportPerformance(engine, drawCalls);

    // Quitting never loses what the player changed.
    engine::Preferences::flush();
    int status = engine.exitCode();
    if (!recorder.close(error)) {
        engine::Log::error("--record " + error);
        if (status == 0)
            status = dataError;
    }
    return finish(status);
}
