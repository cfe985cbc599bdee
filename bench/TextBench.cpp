// The demo scene's frame with 100 static labels of 43 characters against the
// same frame without them, in the same run: headless (engine frame only) and
// windowed (engine frame, render and glFinish, under xvfb-run as RenderBench
// is). The labels hang under one object that is switched on and off between
// blocks of frames; the frames right after a switch are not counted.
// A third case runs headless but collects the 2D layer every frame, as the
// renderer does, so the labels record their commands.
// Counters: with_us, without_us (mean frame), ratio (with / without; target
// at most 1.2), cpu_with_us, cpu_without_us, cpu_ratio (the main thread's
// CPU time), allocs_with, allocs_without (allocations per frame), and,
// headless, demo_realtime_x and labels_realtime_x (game seconds per CPU
// second without and with the labels).

#include "AllocationCounter.h"

#include "app/demo/DemoComponents.h"
#include "platform/anim/AnimComponents.h"
#include "platform/anim/TweenManager.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/device/SdlDevice.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/Font.h"
#include "platform/render/OverlayText.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Renderer.h"
#include "platform/resources/SceneLoader.h"
#include "platform/ui/UiComponents.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int labelCount = 100;
constexpr int framesPerBlock = 40;
constexpr int settleFrames = 3;
constexpr float frameSeconds = 1.0f / 60.0f;

// The demo as the game runs it: the same systems and scene.
struct Demo {
    engine::InputSystem input;
    engine::PhysicsWorld physics;
    engine::TweenManager tweens;
    engine::AudioSystem audio;
    engine::Engine engine;
    engine::SceneObject* labels = nullptr;

    Demo()
    {
        engine::registerPhysicsComponents();
        engine::registerAudioComponents();
        registerDemoComponents();
        engine::registerRenderComponents();
        engine::registerAnimComponents();
        engine::registerUiComponents();
        engine.addSystem(input);
        engine.addSystem(physics);
        engine.addSystem(tweens);
        engine.addSystem(audio);
        engine::SceneLoader::install(engine);
    }

    bool load()
    {
        if (!engine.loadSceneNow("Demo"))
            return false;
        labels = &engine.world().createObject("labels");
        for (int i = 0; i < labelCount; ++i) {
            auto& object = engine.world().createObject("label");
            object.transform().setParent(&labels->transform());
            auto* label = object.addComponent<engine::OverlayText>();
            // 43 characters, different per label so no two share a layout.
            char text[64];
            std::snprintf(text, sizeof text, "Deliver %03d pizzas to the tables on the end", i);
            label->text = text;
            // Two columns of 50 rows fill the 540x960 window as a dense HUD would.
            label->size = 12.0f;
            label->position = {4.0f + static_cast<float>(i % 2) * 268.0f, 8.0f + static_cast<float>(i / 2) * 19.0f};
        }
        return true;
    }
};

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Side {
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;
    std::uint64_t allocations = 0;
    std::uint64_t frames = 0;
};

// Runs blocks of frames, alternately with and without the labels, until the
// benchmark's iterations are used up; `frame` runs one frame.
template <class Frame>
void alternate(benchmark::State& state, Demo& demo, Frame frame)
{
    using Clock = std::chrono::steady_clock;
    Side with, without;
    bool labelsOn = true;
    for (auto _ : state) {
        labelsOn = !labelsOn;
        demo.labels->setActive(labelsOn);
        for (int i = 0; i < settleFrames; ++i)
            frame();
        Side& side = labelsOn ? with : without;
        const std::uint64_t allocationsBefore = bench::allocationCount();
        const double cpuBefore = threadCpuSeconds();
        const auto start = Clock::now();
        for (int i = 0; i < framesPerBlock; ++i)
            frame();
        side.wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        side.cpuSeconds += threadCpuSeconds() - cpuBefore;
        side.allocations += bench::allocationCount() - allocationsBefore;
        side.frames += framesPerBlock;
    }
    if (!with.frames || !without.frames) {
        state.SkipWithError("run at least two iterations");
        return;
    }
    const auto perFrame = [](double total, const Side& s) { return total / static_cast<double>(s.frames); };
    const double withUs = perFrame(with.wallSeconds, with) * 1e6;
    const double withoutUs = perFrame(without.wallSeconds, without) * 1e6;
    state.counters["with_us"] = withUs;
    state.counters["without_us"] = withoutUs;
    state.counters["ratio"] = withUs / withoutUs;
    // The main thread's own time: what the frame costs before the rasteriser's threads.
    const double cpuWithUs = perFrame(with.cpuSeconds, with) * 1e6;
    const double cpuWithoutUs = perFrame(without.cpuSeconds, without) * 1e6;
    state.counters["cpu_with_us"] = cpuWithUs;
    state.counters["cpu_without_us"] = cpuWithoutUs;
    state.counters["cpu_ratio"] = cpuWithUs / cpuWithoutUs;
    state.counters["allocs_with"] = static_cast<double>(with.allocations) / static_cast<double>(with.frames);
    state.counters["allocs_without"] = static_cast<double>(without.allocations) / static_cast<double>(without.frames);
    state.counters["demo_realtime_x"] = static_cast<double>(without.frames) * frameSeconds / without.cpuSeconds;
    state.counters["labels_realtime_x"] = static_cast<double>(with.frames) * frameSeconds / with.cpuSeconds;
}

void BM_LabelsHeadless(benchmark::State& state)
{
    Demo demo;
    if (!demo.load()) {
        state.SkipWithError("the Demo scene did not load");
        return;
    }
    for (int i = 0; i < 120; ++i)
        demo.engine.runFrame(frameSeconds);
    alternate(state, demo, [&] { demo.engine.runFrame(frameSeconds); });
}

// Headless, but with the 2D layer collected every frame as the renderer
// collects it: the labels record their commands, so this is what recording
// 100 static labels costs on the CPU, without any GL.
void BM_LabelsRecorded(benchmark::State& state)
{
    Demo demo;
    if (!demo.load()) {
        state.SkipWithError("the Demo scene did not load");
        return;
    }
    auto frame = [&] {
        demo.engine.runFrame(frameSeconds);
        benchmark::DoNotOptimize(engine::Canvas2D::layers().size());
    };
    for (int i = 0; i < 120; ++i)
        frame();
    alternate(state, demo, frame);
}

void BM_LabelsWindowed(benchmark::State& state)
{
    if (!std::getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Demo demo;
    engine::SdlDevice::Options options;
    options.vsync = false;
    std::string error;
    auto device = engine::SdlDevice::create(options, demo.engine, error);
    if (!device) {
        state.SkipWithError(("no display for the renderer: " + error).c_str());
        return;
    }
    if (!demo.load()) {
        state.SkipWithError("the Demo scene did not load");
        return;
    }
    auto frame = [&] {
        device->pollEvents();
        demo.engine.runFrame(frameSeconds);
        device->renderer().finish();
    };
    for (int i = 0; i < 30; ++i)
        frame(); // warm-up: shader variants, buffers, glyphs
    alternate(state, demo, frame);
    state.counters.erase("demo_realtime_x");
    state.counters.erase("labels_realtime_x");
}

// One paragraph of 400 words laid out in lines of about 10 words and in
// lines of about 100, in the same run: ratio is the wide layout's time over
// the narrow one's (about 1 when layout is linear in the text; about 10 when
// each word measured the whole line again, as it once did).
void BM_LayoutIsLinear(benchmark::State& state)
{
    auto font = engine::Font::defaultFont();
    if (!font) {
        state.SkipWithError("no system font");
        return;
    }
    std::string text, tenWords, hundredWords;
    for (int i = 0; i < 400; ++i) {
        text += i % 3 == 0 ? "pizza " : i % 3 == 1 ? "delivered " : "fast ";
        if (i == 9)
            tenWords = text;
        if (i == 99)
            hundredWords = text;
    }
    const float narrow = font->measure(tenWords, 16.0f).x;
    const float wide = font->measure(hundredWords, 16.0f).x;
    using Clock = std::chrono::steady_clock;
    Clock::duration narrowTime{}, wideTime{};
    std::size_t lines = 0, narrowLines = 0, wideLines = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        narrowLines = font->layout(text, 16.0f, narrow).lines.size();
        const auto middle = Clock::now();
        wideLines = font->layout(text, 16.0f, wide).lines.size();
        wideTime += Clock::now() - middle;
        narrowTime += middle - start;
        lines += narrowLines + wideLines;
    }
    benchmark::DoNotOptimize(lines);
    const double perChar = 1e9 / static_cast<double>(text.size()) / static_cast<double>(state.iterations());
    state.counters["narrow_ns_per_char"] = std::chrono::duration<double>(narrowTime).count() * perChar;
    state.counters["wide_ns_per_char"] = std::chrono::duration<double>(wideTime).count() * perChar;
    state.counters["narrow_lines"] = static_cast<double>(narrowLines);
    state.counters["wide_lines"] = static_cast<double>(wideLines);
    state.counters["ratio"] =
        std::chrono::duration<double>(wideTime).count() / std::chrono::duration<double>(narrowTime).count();
}

// One word of 200,000 characters against one of 20,000, each wrapped to
// lines of 200 pixels, in the same run: ratio is the long word's time per
// character over the short one's (about 1 when wrapping is linear; about 10
// when each line piece measured the whole rest of the word, as it once did).
void BM_LongWordWrapIsLinear(benchmark::State& state)
{
    auto font = engine::Font::defaultFont();
    if (!font) {
        state.SkipWithError("no system font");
        return;
    }
    const std::string shortWord(20000, 'm');
    const std::string longWord(200000, 'm');
    using Clock = std::chrono::steady_clock;
    Clock::duration shortTime{}, longTime{};
    std::size_t lines = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        lines += font->layout(shortWord, 16.0f, 200.0f).lines.size();
        const auto middle = Clock::now();
        lines += font->layout(longWord, 16.0f, 200.0f).lines.size();
        longTime += Clock::now() - middle;
        shortTime += middle - start;
    }
    benchmark::DoNotOptimize(lines);
    const double shortPerChar = std::chrono::duration<double, std::nano>(shortTime).count() /
                                static_cast<double>(shortWord.size() * state.iterations());
    const double longPerChar = std::chrono::duration<double, std::nano>(longTime).count() /
                               static_cast<double>(longWord.size() * state.iterations());
    state.counters["short_ns_per_char"] = shortPerChar;
    state.counters["long_ns_per_char"] = longPerChar;
    state.counters["ratio"] = longPerChar / shortPerChar;
}

} // namespace

BENCHMARK(BM_LayoutIsLinear);
BENCHMARK(BM_LongWordWrapIsLinear)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelsHeadless)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelsRecorded)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelsWindowed)->Iterations(16)->Unit(benchmark::kMillisecond);
