// What the game's screens cost a headless frame of the game, and whether
// opening and closing them leaves anything behind.
//
// BM_ScreenFrames: the scene of the run with no view, with the main screen's
// in-run overlay, and with the overlay and the settlement dialog over it
// (its "open" transition played again whenever it ends, so the dialog is
// always animating). The three are run in alternation in the same process,
// 120 frames at a time, and each is the median of its rounds. Counters:
// none_us, overlay_us, settlement_us per frame; ratio_overlay (target at
// most 1.15) and ratio_settlement (at most 1.3), both against none_us.
//
// BM_SettlementOpenClose: the settlement dialog opened over the main screen
// and closed through its close transition, 1,000 times after 50 to warm up.
// Counters: objects_growth (scene objects), packages_growth (registered UI
// packages), heap_growth_bytes (bytes in use on the heap, from the
// allocator), all between the end of the warm-up and the end (target 0),
// and allocs_per_cycle.
#include "AllocationCounter.h"

#include "app/demo/DemoComponents.h"
#include "audio/AudioManager.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/ViewComponents.h"
#include "game/EventId.h"
#include "game/GameComponents.h"
#include "game/GameManager.h"
#include "game/MyEvent.h"
#include "localization/LocalizationComponents.h"
#include "platform/anim/TweenManager.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/canvas/CanvasComponents.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderComponents.h"
#include "platform/resources/SceneLoader.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiPackages.h"
#include "platform/ui/UiTransition.h"
#include "screens/ScreenComponents.h"
#include "screens/ui_main.h"
#include "screens/ui_settlement.h"
#include "widgets/WidgetComponents.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float frameSeconds = 1.0f / 60.0f;
// The scene the run plays in.
const char* const runScene = "Demo";

void registerEverything()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    engine::registerPhysicsComponents();
    engine::registerAudioComponents();
    registerDemoComponents();
    engine::registerRenderComponents();
    engine::registerUiComponents();
    engine::registerCanvasComponents();
    qvo::UI::registerViewComponents();
    registerScreenComponents();
    registerGameComponents();
    registerWidgetComponents();
    registerLocalizationComponents();
}

// The application's systems and loop, headless, with the run's scene, a
// view manager and what the game manager would set up for the screens (the
// two audio sources; the manager itself with its hooks off, so the screens'
// flags are steered here).
class Game {
public:
    Game()
    {
        registerEverything();
        engine.addSystem(input);
        engine.addSystem(physics);
        engine.addSystem(tweens);
        engine.addSystem(audio);
        engine::SceneLoader::install(engine);
        engine::Input::setScreenSize(720, 1280);
        ok = engine.loadSceneNow(runScene);
        engine::World& world = engine.world();
        AudioManager::m_defaultPlayer = world.createObject("Main Camera Audio").addComponent<engine::AudioSource>();
        AudioManager::m_weatherPlayer = world.createObject("Jingles").addComponent<engine::AudioSource>();
        engine::GameObject& holder = world.createObject("GameManager");
        holder.setActive(false);
        GameManager::mInstance = holder.addComponent<GameManager>();
        GameManager::mInstance->setIsGameStart(true);
        world.createObject("UIRoot").addComponent<qvo::UI::UIManager>();
        frames(2);
    }
    ~Game()
    {
        GameManager::mInstance.reset();
        AudioManager::m_defaultPlayer.reset();
        AudioManager::m_weatherPlayer.reset();
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            engine.runFrame(frameSeconds);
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

    enum class Views { None, Overlay, Settlement };
    void show(Views views)
    {
        qvo::UI::UIManager::current()->clearAllViews();
        settlement = nullptr;
        frames(1);
        if (views == Views::None)
            return;
        ui_main::showView();
        frames(1);
        MyEvent::Broadcast(EventId::HideStartGroup);
        if (views == Views::Settlement) {
            GameManager::mInstance->setIsVictory(false);
            settlement = ui_settlement::showDialog();
        }
        frames(10);
    }

    engine::InputSystem input;
    engine::PhysicsWorld physics;
    engine::TweenManager tweens;
    engine::AudioSystem audio;
    engine::Engine engine;
    ui_settlement* settlement = nullptr;
    bool ok = false;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_ScreenFrames(benchmark::State& state)
{
    auto game = std::make_unique<Game>();
    if (!game->ok) {
        state.SkipWithError("the run's scene did not load");
        return;
    }
    std::vector<double> none, overlay, settlement;
    for (auto _ : state) {
        for (int round = 0; round < 15; ++round) {
            game->show(Game::Views::None);
            none.push_back(game->timeFrames(120));
            game->show(Game::Views::Overlay);
            overlay.push_back(game->timeFrames(120));
            game->show(Game::Views::Settlement);
            settlement.push_back(game->timeFrames(120));
        }
    }
    const double n = median(none), o = median(overlay), s = median(settlement);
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
    if (!game->ok) {
        state.SkipWithError("the run's scene did not load");
        return;
    }
    game->show(Game::Views::Overlay);
    const auto cycle = [&] {
        GameManager::mInstance->setIsVictory(false);
        ui_settlement* dialog = ui_settlement::showDialog();
        game->frames(3);
        qvo::UI::UIManager::DestoryView(dialog);
        game->frames(30); // the close transition, then the end-of-frame destruction
    };
    constexpr int warmUp = 50, cycles = 1000;
    std::size_t objects0 = 0, packages0 = 0, heap0 = 0;
    std::uint64_t allocs0 = 0;
    std::size_t objects1 = 0, packages1 = 0, heap1 = 0;
    std::uint64_t allocs1 = 0;
    for (auto _ : state) {
        for (int i = 0; i < warmUp; ++i)
            cycle();
        objects0 = game->engine.world().objectCount();
        packages0 = engine::UiPackages::paths().size();
        heap0 = heapInUse();
        allocs0 = bench::allocationCount();
        for (int i = 0; i < cycles; ++i)
            cycle();
        allocs1 = bench::allocationCount();
        heap1 = heapInUse();
        objects1 = game->engine.world().objectCount();
        packages1 = engine::UiPackages::paths().size();
    }
    state.counters["objects"] = static_cast<double>(objects1);
    state.counters["objects_growth"] = static_cast<double>(objects1) - static_cast<double>(objects0);
    state.counters["packages_growth"] = static_cast<double>(packages1) - static_cast<double>(packages0);
    state.counters["heap_growth_bytes"] = static_cast<double>(heap1) - static_cast<double>(heap0);
    state.counters["allocs_per_cycle"] = static_cast<double>(allocs1 - allocs0) / cycles;
}

} // namespace

BENCHMARK(BM_ScreenFrames)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettlementOpenClose)->Iterations(1)->Unit(benchmark::kMillisecond);
