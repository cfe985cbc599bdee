// What the game's screens cost a headless frame of the game, and whether
// opening and closing them leaves anything behind.
//
// BM_ScreenFrames: the game scene with the player running, from 1 s to 5 s
// after the tap (before the first level's first fall), with no view, with
// the main screen's in-run overlay (the page "start", as the tap leaves
// it), and with the overlay and the settlement dialog over it (its "open"
// transition played again whenever it ends, so the dialog is always
// animating). Each round loads the scene again and taps, so the three
// measure the same stretch of the same run; they take turns, and each is
// the median of its rounds. Counters: none_us, overlay_us, settlement_us
// per frame; ratio_overlay (target at most 1.15) and ratio_settlement (at
// most 1.3), both against none_us. The main screen starts the music (the
// effect "game_start" at the tap, "bgm_game" 2.5 s later); without views
// nobody would, so the baseline plays the same sounds at the same times and
// the ratios are what the views themselves cost. silent_us is the frame
// with no view and no sound, so none_us - silent_us is the mixing of that
// music.
//
// BM_SettlementOpenClose: on the game scene before the tap, the settlement
// dialog opened over the main screen and closed through its close
// transition, 1,000 times after 50 to warm up.
// Counters: objects_growth (scene objects), packages_growth (registered UI
// packages), heap_growth_bytes (bytes in use on the heap, from the
// allocator), all between the end of the warm-up and the end (target 0);
// heap_growth_second_half_bytes over the last 500 cycles alone, which tells
// a few bytes kept once from a leak; and allocs_per_cycle.
#include "AllocationCounter.h"

#include "app/AppComponents.h"
#include "audio/AudioManager.h"
#include "framework/ui/UIManager.h"
#include "game/EventId.h"
#include "game/GameManager.h"
#include "game/MyEvent.h"
#include "platform/anim/TweenManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Platform.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/resources/SceneLoader.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiPackages.h"
#include "platform/ui/UiTransition.h"
#include "screens/ui_main.h"
#include "screens/ui_settlement.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float frameSeconds = 1.0f / 60.0f;

// The application's systems and loop, headless, on the game scene in a
// data folder of its own.
class Game {
public:
    enum class Views { Silent, None, Overlay, Settlement };

    Game()
    {
        registerAppComponents();
        std::error_code ec;
        previousFolder_ = std::filesystem::current_path(ec);
        std::filesystem::create_directories(data_);
        engine::Platform::setPersistentDataPath(data_);
        std::filesystem::current_path(data_, ec);
        engine.addSystem(input);
        engine.addSystem(physics);
        engine.addSystem(tweens);
        engine.addSystem(audio);
        engine::SceneLoader::install(engine);
        engine::Screen::setSize(540, 960);
        input.setScript(&script);
    }

    ~Game()
    {
        engine.world().destroyAllExceptKept();
        std::error_code ec;
        std::filesystem::current_path(previousFolder_, ec);
        std::filesystem::remove_all(data_, ec);
    }

    // Loads the scene again and shows `views`; with `tap` the run starts.
    bool start(Views views, bool tap)
    {
        settlement = nullptr;
        if (!engine.loadSceneNow("Game"))
            return false;
        frames(1);
        musicAt_ = -1.0;
        startEffectPlayed_ = false;
        if (tap) {
            const double t = engine::Time::time() + 0.05;
            if (views == Views::None)
                musicAt_ = t;
            std::string error;
            script.parse(std::to_string(t) + " down 270 480\n" + std::to_string(t + 0.05) + " up\n", "tap", error);
        }
        frames(6);
        if (views == Views::Silent || views == Views::None)
            AudioManager::stopMusic(AudioManager::m_defaultPlayer);
        if (views == Views::None || views == Views::Silent) {
            qvo::UI::UIManager::current()->clearAllViews();
        } else if (views == Views::Settlement) {
            GameManager::Instance()->setIsVictory(false);
            settlement = ui_settlement::showDialog();
        }
        frames(1);
        return GameManager::Instance() != nullptr;
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            engine.runFrame(frameSeconds);
            // The main screen's sounds, for the baseline that has no main screen.
            if (musicAt_ >= 0.0 && engine::Time::time() >= musicAt_) {
                if (!startEffectPlayed_) {
                    startEffectPlayed_ = true;
                    AudioManager::playAudio("game_start");
                }
                if (engine::Time::time() >= musicAt_ + 2.5) {
                    AudioManager::playMusic(AudioManager::m_defaultPlayer, "bgm_game", true);
                    musicAt_ = -1.0;
                }
            }
            if (settlement && settlement->MainView()) {
                engine::UiTransition* open = settlement->MainView()->transition("open");
                if (open && !open->playing())
                    open->play();
            }
        }
    }
    // Microseconds per frame over `count` frames.
    double timeFrames(int count)
    {
        const auto start = std::chrono::steady_clock::now();
        frames(count);
        const auto end = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::micro>(end - start).count() / count;
    }

    engine::InputScript script;
    engine::InputSystem input;
    engine::PhysicsWorld physics;
    engine::TweenManager tweens;
    engine::AudioSystem audio;
    engine::Engine engine;
    ui_settlement* settlement = nullptr;

private:
    const std::filesystem::path data_ =
        std::filesystem::temp_directory_path() / ("crust-bench-screens-" + std::to_string(::getpid()));
    std::filesystem::path previousFolder_;
    double musicAt_ = -1.0;
    bool startEffectPlayed_ = false;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_ScreenFrames(benchmark::State& state)
{
    auto game = std::make_unique<Game>();
    std::vector<double> silent, none, overlay, settlement;
    const auto measure = [&](Game::Views views, std::vector<double>& into) {
        if (!game->start(views, true))
            return false;
        game->frames(60);                      // 1 s into the run
        into.push_back(game->timeFrames(240)); // to 5 s
        return true;
    };
    for (auto _ : state) {
        for (int round = 0; round < 9; ++round) {
            if (!measure(Game::Views::Silent, silent) || !measure(Game::Views::None, none) ||
                !measure(Game::Views::Overlay, overlay) || !measure(Game::Views::Settlement, settlement)) {
                state.SkipWithError("the game scene did not start");
                return;
            }
        }
    }
    const double n = median(none), o = median(overlay), s = median(settlement);
    state.counters["silent_us"] = median(silent);
    state.counters["none_us"] = n;
    state.counters["overlay_us"] = o;
    state.counters["settlement_us"] = s;
    state.counters["ratio_overlay"] = n > 0.0 ? o / n : 0.0;
    state.counters["ratio_settlement"] = n > 0.0 ? s / n : 0.0;
}

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void BM_SettlementOpenClose(benchmark::State& state)
{
    auto game = std::make_unique<Game>();
    if (!game->start(Game::Views::Overlay, false)) {
        state.SkipWithError("the game scene did not start");
        return;
    }
    const auto cycle = [&] {
        GameManager::Instance()->setIsVictory(false);
        ui_settlement* dialog = ui_settlement::showDialog();
        game->frames(3);
        qvo::UI::UIManager::DestoryView(dialog);
        game->frames(30); // the close transition, then the end-of-frame destruction
    };
    constexpr int warmUp = 50, cycles = 1000;
    std::size_t objects0 = 0, packages0 = 0, heap0 = 0;
    std::uint64_t allocs0 = 0;
    std::size_t objects1 = 0, packages1 = 0, heap1 = 0, heapHalf = 0;
    std::uint64_t allocs1 = 0;
    for (auto _ : state) {
        for (int i = 0; i < warmUp; ++i)
            cycle();
        objects0 = game->engine.world().objectCount();
        packages0 = engine::UiPackages::paths().size();
        heap0 = heapInUse();
        allocs0 = bench::allocationCount();
        for (int i = 0; i < cycles; ++i) {
            cycle();
            if (i + 1 == cycles / 2)
                heapHalf = heapInUse();
        }
        allocs1 = bench::allocationCount();
        heap1 = heapInUse();
        objects1 = game->engine.world().objectCount();
        packages1 = engine::UiPackages::paths().size();
    }
    state.counters["objects"] = static_cast<double>(objects1);
    state.counters["objects_growth"] = static_cast<double>(objects1) - static_cast<double>(objects0);
    state.counters["packages_growth"] = static_cast<double>(packages1) - static_cast<double>(packages0);
    state.counters["heap_growth_bytes"] = static_cast<double>(heap1) - static_cast<double>(heap0);
    state.counters["heap_growth_second_half_bytes"] = static_cast<double>(heap1) - static_cast<double>(heapHalf);
    state.counters["allocs_per_cycle"] = static_cast<double>(allocs1 - allocs0) / cycles;
}

} // namespace

BENCHMARK(BM_ScreenFrames)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettlementOpenClose)->Iterations(1)->Unit(benchmark::kMillisecond);
