/*
 * Plays a level by running the whole application loop in this process and measuring it from a
 * per-frame observer. A ride writes a one-row level table, clears what an earlier run left behind,
 * subscribes handlers to the event bus and then runs the application until it quits. The handlers
 * are plain functions without a context argument, so they leave what they hear in one file-wide
 * record that the observer reads; rides must therefore run one after another.
 */
#include "RideRunner.h"

#include "app/Application.h"
#include "app/CommandLine.h"
#include "framework/Global.h"
#include "framework/common/GameConfigData.h"
#include "game/EventId.h"
#include "game/MyEvent.h"
#include "platform/core/Engine.h"
#include "platform/core/Platform.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/resources/Resources.h"

#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace bench {
namespace {

namespace fs = std::filesystem;

// Where the ride is, as the bus tells it.
struct Heard {
    std::int64_t startFrame = -1; // the run started (HideStartGroup)
    std::int64_t endLineFrame = -1;
    bool won = false;
    bool failed = false;
};
Heard heard;

void heardStart()
{
    // Only the first start counts, as a later one would shift the stretch being timed; -1 means
    // not heard yet.
    if (heard.startFrame < 0)
        heard.startFrame = static_cast<std::int64_t>(engine::Time::frameCount());
}
void heardEndLine(engine::Collider*)
{
    if (heard.endLineFrame < 0)
        heard.endLineFrame = static_cast<std::int64_t>(engine::Time::frameCount());
}
void heardVictory()
{
    heard.won = true;
    // Ends the loop, so that run() returns at the outcome instead of playing on to the time limit.
    engine::Platform::quit();
}
void heardFailure()
{
    heard.failed = true;
    engine::Platform::quit();
}

} // namespace

RideRunner::RideRunner(fs::path root) : root_(std::move(root))
{
    // ride() opens its table here with an ofstream, which does not create folders.
    fs::create_directories(root_ / "xmlData");
}

double RideRunner::cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::vector<std::string> RideRunner::shippedLevels()
{
    // Read from the platform's data path, not from `root_`, where ride() writes its own table. A
    // file that can't be opened gives an empty list.
    std::ifstream file(engine::Platform::dataPath() / "xmlData" / "level.xml");
    std::stringstream text;
    text << file.rdbuf();
    const std::string table = text.str();
    std::vector<std::string> levels;
    // The \b after "level" keeps <levelData> from matching, and [^>]* keeps the search inside one
    // tag: <level id="0" prefab="a/b"/> yields a/b.
    const std::regex row(R"re(<level\b[^>]*\bprefab="([^"]+)")re");
    for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it)
        levels.push_back((*it)[1].str());
    return levels;
}

// The observer overwrites the running figures every frame, so the last frame's values remain; the
// outcome comes from the bus, the total from the clock around the block.
RideRunner::Figures RideRunner::ride(const std::string& levelTemplate, engine::PhysicsRecording* recording)
{
    // The temporary stream closes at the end of this statement, so the table is on disk before the
    // application starts.
    std::ofstream(root_ / "xmlData" / "level.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<levelData>\n  <level id=\"0\" name=\"Level\" prefab=\""
        << levelTemplate << "\"/>\n</levelData>\n";
    const fs::path data = root_ / "data";
    std::error_code ec;
    fs::remove_all(data, ec);
    // As a fresh process would: the boot runs again, nothing is cached.
    qvo::Global::mInitRes = false;
    qvo::Common::GameConfigData::m_levelDatas.clear();
    engine::Resources::resetRoots();
    engine::Resources::unloadAll();

    const std::vector<std::string> arguments{"--headless",  "--autoplay", "--seconds", "600",         "--data-dir",
                                             data.string(), "--scene",    "Game",      "--resources", root_.string()};
    CommandLine options;
    std::string error;
    // Nothing is subscribed yet, so there is nothing to undo; the caller sees exitCode -1.
    if (!options.parse(arguments, error))
        return {};

    heard = Heard{};
    MyEvent::AddListener(EventId::HideStartGroup, &heardStart);
    MyEvent::AddListener(EventId::CheckEndPoint, &heardEndLine);
    MyEvent::AddListener(EventId::GameVictory, &heardVictory);
    MyEvent::AddListener(EventId::GameFailed, &heardFailure);

    Figures figures;
    double ridingFromCpu = -1.0;
    double ridingFromGame = 0.0;
    const double startCpu = cpuSeconds();
    {
        // The inner block destroys the application before the total is read, so its shutdown is
        // counted too.
        Application application(options);
        application.setFrameObserver([&](const engine::Engine& engine) {
            const std::int64_t frame = engine.frameTimes().frames();
            if (frame == 1 && recording) {
                // No step has run yet: the first frame is shorter than one.
                if (engine::PhysicsWorld* physics = engine::PhysicsWorld::current())
                    physics->record(recording);
            }
            figures.frames = frame;
            if (frame == 1)
                figures.startCpuSeconds = cpuSeconds() - startCpu;
            figures.physicsSteps = engine.physicsSteps();
            figures.gameSeconds = engine::Time::time();
            // With the start heard at frame 30, timing begins at the first observed frame from 90
            // on.
            if (ridingFromCpu < 0.0 && heard.startFrame >= 0 && frame >= heard.startFrame + 60) {
                ridingFromCpu = cpuSeconds();
                ridingFromGame = engine::Time::time();
            }
            // Zero doubles as "not taken yet", so only the first frame after the end line sets
            // these. A ride that never gets there leaves both at 0, which the long-level benchmark
            // checks for.
            if (ridingFromCpu >= 0.0 && figures.ridingCpuSeconds == 0.0 && heard.endLineFrame >= 0) {
                figures.ridingCpuSeconds = cpuSeconds() - ridingFromCpu;
                figures.ridingGameSeconds = engine::Time::time() - ridingFromGame;
            }
        });
        figures.exitCode = application.run(); // the physics world, and its recording, end with it
    }
    figures.cpuSeconds = cpuSeconds() - startCpu;
    // Both stay false when the time limit ended the run.
    figures.won = heard.won;
    figures.failed = heard.failed;

    MyEvent::RemoveListener(EventId::HideStartGroup, &heardStart);
    MyEvent::RemoveListener(EventId::CheckEndPoint, &heardEndLine);
    MyEvent::RemoveListener(EventId::GameVictory, &heardVictory);
    MyEvent::RemoveListener(EventId::GameFailed, &heardFailure);
    // And leaves the process as it found it, for the runs after it.
    engine::Resources::resetRoots();
    engine::Resources::unloadAll();
    qvo::Global::mInitRes = false;
    qvo::Common::GameConfigData::m_levelDatas.clear();
    return figures;
}

} // namespace bench
