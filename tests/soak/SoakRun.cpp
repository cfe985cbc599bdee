#include "soak/SoakRun.h"

#include "app/Application.h"
#include "app/CommandLine.h"
#include "data/PlayerData.h"
#include "game/EventId.h"
#include "game/GameManager.h"
#include "game/MyEvent.h"
#include "game/Player.h"
#include "platform/core/Engine.h"
#include "platform/core/Platform.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/resources/Resources.h"
#include "platform/sdk/Ads.h"
#include "platform/ui/UiPackages.h"
#include "standins/HouseAdNetwork.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <chrono>
#include <fstream>

namespace {

// What the run presses for each kind of ride, chosen by scene load in turn.
enum class Ride { WinNext, FallContinueReplay, FallRetry, WinReplay, WinNextAgain };
constexpr int rideKinds = 5;

// Seconds into a ride when the counts are taken: the level is built and
// the home screen is up, and no ride has fallen or picked up yet.
constexpr double countAfter = 1.0;
// Seconds into a ride when a falling ride pushes the courier off the road.
constexpr double pushAfter = 6.0;
// Seconds after an outcome before its button is pressed: the settlement
// card is open and has settled (its entry takes 1.6 s; until then a press
// is refused), so its buttons take clicks.
constexpr double pressAfter = 2.0;
// Seconds a button may refuse before the run gives up on it.
constexpr double pressPatience = 10.0;

void countComponents(const engine::SceneObject& object, std::size_t& objects, std::size_t& components)
{
    ++objects;
    components += object.components().size();
    for (std::size_t i = 0; i < object.childCount(); ++i)
        countComponents(*object.child(i), objects, components);
}

class Driver {
public:
    SoakRun::Options options;
    SoakRun::Result result;

    explicit Driver(SoakRun::Options o) : options(std::move(o))
    {
        MyEvent::AddListener(EventId::GameVictory, this, &Driver::victory);
        MyEvent::AddListener(EventId::GameFailed, this, &Driver::failed);
        MyEvent::AddListener(EventId::Contiune, this, &Driver::continued);
    }
    ~Driver()
    {
        MyEvent::RemoveListener(EventId::GameVictory, this, &Driver::victory);
        MyEvent::RemoveListener(EventId::GameFailed, this, &Driver::failed);
        MyEvent::RemoveListener(EventId::Contiune, this, &Driver::continued);
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // After every frame of the application's loop.
    void frame(engine::Engine& engine)
    {
        const double now = engine::Time::time();
        GameManager* manager = GameManager::Instance();
        // A new scene's manager may be made where the old one was: told
        // apart by reference, which reads as absent once the old one is gone.
        if (manager && manager != manager_.get()) {
            manager_ = manager;
            sceneLoaded(engine, now);
        }
        closeFinishedAd();
        if (!manager)
            return;
        if (!counted_ && now - rideStart_ >= countAfter) {
            counted_ = true;
            compareCounts(countNow(engine));
        }
        if (outcome_ == Outcome::None) {
            if (falls() && !pushed_ && now - rideStart_ >= pushAfter)
                push(*manager);
            return;
        }
        if (now - outcomeTime_ < pressAfter)
            return;
        const char* button = buttonFor();
        if (engine::Input::clickNamed(button)) {
            outcome_ = Outcome::None;
            if (result.levels >= options.levels)
                engine::Platform::quit();
        } else if (now - outcomeTime_ > pressAfter + pressPatience) {
            result.mismatches.push_back("the settlement screen's " + std::string(button) + " could not be pressed");
            engine::Platform::quitWithStatus(1);
        }
    }

private:
    enum class Outcome { None, Victory, Failure };

    Ride ride() const { return static_cast<Ride>((result.sceneLoads - 1) % rideKinds); }
    bool falls() const { return ride() == Ride::FallContinueReplay || ride() == Ride::FallRetry; }

    void sceneLoaded(engine::Engine& engine, double now)
    {
        ++result.sceneLoads;
        rideStart_ = now;
        pushed_ = false;
        continued_ = false;
        outcome_ = Outcome::None;
        counted_ = false;
    }

    // Each kind of ride has run once by the sixth load: from there on every
    // load of a level must count what that level's first load from there
    // counted (levels differ in size, so each has its own), except that the
    // resource cache may hold what the last ride used (the jingle its outcome
    // played) as long as it holds no more than it did in the first cycle.
    void compareCounts(SoakRun::Counts counts)
    {
        if (result.sceneLoads <= rideKinds) {
            mostResources_ = std::max(mostResources_, counts.resources);
            return;
        }
        const bool cacheBounded = counts.resources <= mostResources_;
        if (cacheBounded)
            counts.resources = mostResources_;
        const auto [first, isNew] = baselines_.try_emplace(PlayerData::mCurLevel, counts);
        if (result.sceneLoads == rideKinds + 1)
            result.baseline = counts;
        if (isNew)
            return;
        ++result.comparedLoads;
        if (!(counts == first->second) && result.mismatches.size() < 20) {
            result.mismatches.push_back("scene load " + std::to_string(result.sceneLoads) + " (level index " +
                                        std::to_string(PlayerData::mCurLevel) + "): " + SoakRun::describe(counts) +
                                        "; at its first load after the first cycle " +
                                        SoakRun::describe(first->second));
        }
    }

    static SoakRun::Counts countNow(engine::Engine& engine)
    {
        SoakRun::Counts counts;
        for (const auto& root : engine.world().roots())
            countComponents(*root, counts.objects, counts.components);
        for (const auto& [id, list] : MyEvent::Listeners())
            counts.busHandlers += list.size();
        counts.packages = engine::UiPackages::paths().size();
        counts.resources = engine::Resources::cachedCount();
        return counts;
    }

    // In a window nobody else closes an ad: the run does, as a player would,
    // once the video's count-down has run out (headless they close themselves).
    static void closeFinishedAd()
    {
        auto* ads = dynamic_cast<engine::HouseAdNetwork*>(engine::Ads::installed());
        if (!ads || ads->showing() == engine::HouseAdNetwork::Showing::None)
            return;
        if (ads->showing() != engine::HouseAdNetwork::Showing::RewardedVideo || ads->rewardEarned())
            ads->pressClose();
    }

    void push(GameManager& manager)
    {
        pushed_ = true;
        if (Player* player = manager.mPlayer.get()) {
            engine::Transform& transform = player->transform();
            transform.setPosition(transform.position() + glm::vec3(30.0f, 0.0f, 0.0f));
        }
    }

    const char* buttonFor() const
    {
        if (outcome_ == Outcome::Failure)
            return ride() == Ride::FallContinueReplay && !continued_ ? "btn_restart" : "btn_back";
        return ride() == Ride::WinNext || ride() == Ride::WinNextAgain ? "btn_next" : "btn_back";
    }

    void ended(Outcome outcome)
    {
        ++result.levels;
        outcome_ = outcome;
        outcomeTime_ = engine::Time::time();
        result.residentAtEnd = SoakRun::residentBytes();
        if (result.levels == 5)
            result.residentAt5 = SoakRun::residentBytes();
        if (result.levels == 100)
            result.residentAt100 = SoakRun::residentBytes();
    }
    void victory()
    {
        ++result.victories;
        ended(Outcome::Victory);
    }
    void failed()
    {
        ++result.failures;
        ended(Outcome::Failure);
    }
    void continued()
    {
        ++result.continues;
        continued_ = true;
        outcome_ = Outcome::None;
    }

    engine::Ref<GameManager> manager_;
    double rideStart_ = 0.0;
    bool pushed_ = false;
    bool continued_ = false;
    bool counted_ = false;
    std::size_t mostResources_ = 0;
    // Each level's counts at its first load after the first cycle.
    std::map<int, SoakRun::Counts> baselines_;
    Outcome outcome_ = Outcome::None;
    double outcomeTime_ = 0.0;
};

} // namespace

std::string SoakRun::describe(const Counts& c)
{
    return std::to_string(c.objects) + " objects, " + std::to_string(c.components) + " components, " +
           std::to_string(c.busHandlers) + " bus handlers, " + std::to_string(c.packages) + " packages, " +
           std::to_string(c.resources) + " cached resources";
}

std::int64_t SoakRun::residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
}

SoakRun::Result SoakRun::run(const Options& options)
{
    std::vector<std::string> arguments{"--autoplay", "--data-dir", options.dataFolder.string()};
    if (!options.window)
        arguments.push_back("--headless");
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    CommandLine commandLine;
    std::string error;
    Result failed;
    if (!commandLine.parse(arguments, error)) {
        failed.mismatches.push_back("bad arguments: " + error);
        return failed;
    }
    Driver driver(options);
    Application application(std::move(commandLine));
    application.setWindowBackend(options.windowBackend);
    const auto start = std::chrono::steady_clock::now();
    double gameSeconds = 0.0;
    application.setFrameObserver([&driver, &options, start, &gameSeconds](engine::Engine& engine) {
        driver.frame(engine);
        gameSeconds = engine::Time::time();
        if (options.wallSeconds > 0.0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= options.wallSeconds)
            engine::Platform::quit();
    });
    driver.result.exitCode = application.run();
    driver.result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    driver.result.gameSeconds = gameSeconds;
    return driver.result;
}
