// The renderer on a track scene of 500 objects at the phone's 540x960:
// the batched frame against the same scene drawn one call per object and
// against a frame that only clears, all measured in the same run. Needs a
// display: run under xvfb-run, or without DISPLAY SDL's off-screen driver
// is tried.
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/device/SdlDevice.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

constexpr int width = 540;
constexpr int height = 960;
constexpr int objectCount = 500;

// Lays 40 rows of one road slab and two rails, 120 objects, then fills up with small props until
// the scene holds objectCount. Adding another fixed piece therefore lowers the number of props,
// not the total.
void buildTrack(engine::World& world)
{
    auto& eye = world.createObject("camera");
    eye.transform().setPosition({0, 6, -8});
    eye.transform().setEulerAngles({22, 0, 0});
    auto* camera = eye.addComponent<engine::Camera>();
    camera->fogStart = 30.0f;
    camera->fogEnd = 150.0f;
    world.createObject("sun").addComponent<engine::Light>()->transform().setEulerAngles({50, -35, 0});

    // Counts the pieces made by add; the prop loop below stops on it, so each piece has to go
    // through add.
    int made = 0;
    auto add = [&](engine::PrimitiveShape shape, glm::vec3 position, glm::vec3 scale, glm::vec4 color, bool shadow) {
        auto& object = world.createObject("piece");
        object.transform().setPosition(position);
        object.transform().setLocalScale(scale);
        auto* renderer = object.addComponent<engine::MeshRenderer>();
        renderer->setShape(shape);
        renderer->color = color;
        renderer->castShadow = shadow;
        ++made;
    };
    // Road, rails and props in the proportions of a level.
    for (int i = 0; i < 40; ++i) {
        // Rows are 5 apart and each piece is 5 long, so the 40 rows join without gaps.
        const float z = static_cast<float>(i) * 5.0f;
        add(engine::PrimitiveShape::Box, {0, -0.25f, z}, {6, 0.5f, 5}, {0.42f, 0.45f, 0.52f, 1}, false);
        add(engine::PrimitiveShape::Box, {-3.2f, 0, z}, {0.4f, 0.6f, 5}, {0.95f, 0.95f, 0.97f, 1}, false);
        add(engine::PrimitiveShape::Box, {3.2f, 0, z}, {0.4f, 0.6f, 5}, {0.95f, 0.95f, 0.97f, 1}, false);
    }
    const engine::PrimitiveShape props[] = {engine::PrimitiveShape::Box, engine::PrimitiveShape::Cone,
                                            engine::PrimitiveShape::Cylinder, engine::PrimitiveShape::RoundedBox,
                                            engine::PrimitiveShape::Sphere};
    for (int i = 0; made < objectCount; ++i) {
        const float z = 2.0f + static_cast<float>(i) * 0.53f;
        // Since 7 and 10 share no factor, ten props in a row take ten different lanes: i = 0, 1, 2
        // give lanes 0, 7, 4, or x = -2.4, 1.31, -0.28. The last lane is at 2.37, inside the rails
        // at 3.2.
        const float x = -2.4f + static_cast<float>((i * 7) % 10) * 0.53f;
        const auto shape = props[i % 5];
        const glm::vec4 color(0.3f + 0.07f * static_cast<float>(i % 10), 0.5f,
                              0.9f - 0.06f * static_cast<float>(i % 12), 1.0f);
        // One prop in four casts a shadow. The shapes repeat every five, so the casters cover all
        // five shapes.
        add(shape, {x, 0.3f, z}, glm::vec3(0.5f), color, i % 4 == 0);
    }
}

// Takes a copy, so sorting leaves the caller's samples in order. An even count gives the upper of
// the two middle values: index 100 of 200.
double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

void BM_TrackFrame(benchmark::State& state)
{
    // Has to happen before the device is created. The final 0 keeps a driver already set in the
    // environment.
    if (!std::getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Declared before the device, so it is destroyed after the device that was created with it.
    engine::Engine engine;
    engine.setSceneBuilder([](const std::string&) { return true; });
    engine::SdlDevice::Options options;
    options.vsync = false;
    std::string error;
    auto device = engine::SdlDevice::create(options, engine, error);
    if (!device) {
        state.SkipWithError(("no display for the renderer: " + error).c_str());
        return;
    }
    engine::Renderer& renderer = device->renderer();

    // The batching switch is set before the clock starts, while finish() is inside the timed span
    // and counts towards the frame.
    auto timeFrame = [&](bool batching) {
        renderer.setBatching(batching);
        const auto start = std::chrono::steady_clock::now();
        renderer.renderFrame(width, height);
        renderer.finish();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };

    // The clear-only frame first, on the empty world.
    std::vector<double> clearOnly;
    for (int i = 0; i < 30; ++i)
        clearOnly.push_back(timeFrame(true));

    // Must come after the clear-only samples, which need the world still empty.
    buildTrack(engine.world());
    engine.runFrame(1.0f / 60.0f); // starts the components
    for (int i = 0; i < 5; ++i)
        timeFrame(true); // warm-up: shader variants, buffers

    std::vector<double> batched, unbatched;
    for (auto _ : state) {
        const double ms = timeFrame(true);
        batched.push_back(ms);
        // The sample is in milliseconds, but SetIterationTime expects seconds.
        state.SetIterationTime(ms / 1000.0);
        state.PauseTiming();
        // Drawn in the same iteration as the batched frame, so both sides see similar machine
        // conditions; its time goes only into the unbatched samples.
        unbatched.push_back(timeFrame(false));
        state.ResumeTiming();
    }
    // The loop ends on an unbatched frame, so one more batched frame is drawn, outside the
    // samples, for lastStats() to describe the batched case.
    renderer.setBatching(true);
    timeFrame(true);
    const double b = median(batched), u = median(unbatched), c = median(clearOnly);
    state.counters["objects"] = static_cast<double>(renderer.lastStats().objects);
    state.counters["draw_calls"] = static_cast<double>(renderer.lastStats().drawCalls);
    state.counters["median_ms"] = b;
    state.counters["unbatched_median_ms"] = u;
    state.counters["clear_only_median_ms"] = c;
    // Below 1 means batching is faster; a zero median gives 0 instead of a division by zero.
    state.counters["ratio_vs_unbatched"] = u > 0.0 ? b / u : 0.0;
    state.counters["ratio_vs_clear_only"] = c > 0.0 ? b / c : 0.0;
    state.counters["target_ms"] = 8.0;
}

} // namespace

// The fixed count gives 200 samples of each kind, and the reported time is the batched frame's
// alone.
BENCHMARK(BM_TrackFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
