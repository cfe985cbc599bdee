// Laying out and drawing a full canvas screen: 60 elements (20 buttons with
// a sliced image and a label, 20 labels, 20 images, the label of one button
// moved by a running tween), at 1080 x 1920, against recording the same
// rectangles, slices and texts straight into a 2D draw list, in the same run
// (the baseline works the slices out with the image's own draw).
// Counters: ours_us, baseline_us, ratio (ours / baseline) and
// allocs_per_frame in steady state (target 0).

#include "AllocationCounter.h"

#include "platform/anim/TweenManager.h"
#include "platform/anim/Tweens.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/CanvasButton.h"
#include "platform/canvas/CanvasImage.h"
#include "platform/canvas/CanvasScaling.h"
#include "platform/canvas/CanvasText.h"
#include "platform/canvas/RectLayout.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/Texture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float frameSeconds = 1.0f / 60.0f;
constexpr glm::vec2 screen{1080.0f, 1920.0f};

// Creates a child of parent and returns its layout component. The object belongs to the world, so
// the reference is good only while that object exists; callers reach the object through it to add
// the visible components.
engine::RectLayout& element(engine::World& world, const std::string& name, engine::SceneObject& parent, glm::vec2 size,
                            glm::vec2 position)
{
    engine::SceneObject& object = world.createObject(name, &parent);
    auto* rt = object.addComponent<engine::RectLayout>();
    rt->sizeDelta = size;
    rt->setAnchoredPosition(position);
    return *rt;
}

// Builds the screen once, then in each iteration times the canvas path and the hand-written path
// back to back, so both see the same machine conditions. Sums are kept by hand because the
// benchmark's own timer would cover both halves together.
void BM_CanvasScreen(benchmark::State& state)
{
    engine::TweenManager tweens;
    engine::Engine engine;
    engine::World& world = engine.world();
    // 32 * 32 pixels at 4 bytes each make 4,096 bytes, all 255. The one texture is shared by all
    // 40 images.
    auto sprite = std::make_shared<engine::Texture>(32, 32, std::vector<std::uint8_t>(32 * 32 * 4, 255));
    engine::SceneObject& root = world.createObject("screen");
    auto* canvas = root.addComponent<engine::Canvas>();
    root.addComponent<engine::CanvasScaling>();
    engine::RectLayout* moving = nullptr;
    for (int i = 0; i < 20; ++i) {
        // Three columns, with each button 56 units further along than the last: button 0 is at
        // (-200, -560), button 4 at (0, -336) and button 19 at (0, 504). A button is 48 high, so
        // neighbours in the sequence do not overlap.
        const glm::vec2 at(-200.0f + 200.0f * static_cast<float>(i % 3), -560.0f + 56.0f * static_cast<float>(i));
        auto& button = element(world, "button" + std::to_string(i), root, {180, 48}, at);
        auto* image = button.sceneObject().addComponent<engine::CanvasImage>();
        image->setSprite(sprite, "bench/button");
        image->type = engine::CanvasImage::Type::Sliced;
        image->border = glm::vec4(8.0f);
        button.sceneObject().addComponent<engine::CanvasButton>();
        auto& label = element(world, "label", button.sceneObject(), {160, 40}, {0, 0});
        auto* text = label.sceneObject().addComponent<engine::CanvasText>();
        text->text = "Button " + std::to_string(i);
        text->align = 1;
        // Only the first button's label is kept for the tween. It is set on the first pass, so the
        // pointer is not null when it is used below.
        if (i == 0)
            moving = &label;
    }
    for (int i = 0; i < 20; ++i) {
        // Labels and icons follow the same 56-unit steps, in columns of their own at 250 and -320.
        auto& label = element(world, "text" + std::to_string(i), root, {200, 30}, {250, -560.0f + 56.0f * i});
        label.sceneObject().addComponent<engine::CanvasText>()->text = "Score " + std::to_string(i * 10);
        auto& icon = element(world, "icon" + std::to_string(i), root, {40, 40}, {-320, -560.0f + 56.0f * i});
        icon.sceneObject().addComponent<engine::CanvasImage>()->setSprite(sprite, "bench/icon");
    }
    // A million seconds at 1/60 second a step is 60 million frames, so the tween is still running
    // when the measurement ends and the layout has a change to deal with in each frame.
    engine::Tweens::moveLocalAxisTo(moving->transform(), 0, 1.0e6f, 1.0e6f);

    engine::DrawList2D oursList, baselineList;
    // The baseline records what the canvas records, from the same layout.
    const engine::CanvasLayout& first = canvas->layout(screen);
    // The pointers are borrowed from components in the world and are null where an element lacks
    // that component, hence the tests in the baseline loop.
    struct Item {
        engine::Rect2D rect;
        const engine::CanvasImage* image;
        const engine::CanvasText* text;
        float scale;
    };
    std::vector<Item> items;
    // Rectangles and scales are copied, so the baseline keeps this first layout's positions while
    // the canvas follows the moving label. The pointers are looked up here to keep that search out
    // of the timed part.
    for (const auto& e : first.elements())
        items.push_back({e.screen, e.object->getComponent<engine::CanvasImage>(),
                         e.object->getComponent<engine::CanvasText>(), e.unitScale});
    // Ten frames outside the measurement, so that storage which grows on first use does so before
    // allocations are counted.
    for (int i = 0; i < 10; ++i) {
        tweens.animate(frameSeconds, frameSeconds);
        oursList.clear();
        canvas->layout(screen).draw([&](int) -> engine::DrawList2D& { return oursList; });
    }

    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, baseline{};
    std::uint64_t allocations = 0, frames = 0;
    for (auto _ : state) {
        // Advanced before the clock and the allocation count are read, so the tween's own cost is
        // in neither figure.
        tweens.animate(frameSeconds, frameSeconds);
        const std::uint64_t before = bench::allocationCount();
        const auto start = Clock::now();
        oursList.clear();
        // The callback ignores its number and hands back the same list each time, so everything
        // the canvas draws ends up in one list that can be compared with the baseline's.
        canvas->layout(screen).draw([&](int) -> engine::DrawList2D& { return oursList; });
        const auto middle = Clock::now();
        // Read before the baseline starts, so its allocations are left out.
        allocations += bench::allocationCount() - before;
        baselineList.clear();
        for (const Item& item : items) {
            if (item.image)
                item.image->draw(baselineList, item.rect, item.scale);
            if (item.text)
                baselineList.text(item.rect, item.text->text, item.text->fontSize * item.scale, item.text->color,
                                  engine::TextAlign::Center, engine::VerticalAlign::Top, true, item.text->font());
        }
        const auto end = Clock::now();
        // Makes the recorded commands count as used, so the optimiser cannot drop the work that
        // produced them.
        benchmark::DoNotOptimize(oursList.commands().data());
        benchmark::DoNotOptimize(baselineList.commands().data());
        ours += middle - start;
        baseline += end - middle;
        ++frames;
    }
    // Compares the last frame's command counts, not their contents: the tweened label may sit
    // elsewhere in the two lists, but moving it should not change how many commands there are.
    if (oursList.commands().size() != baselineList.commands().size())
        state.SkipWithError("the canvas and the baseline recorded different lists");
    // Mean microseconds per frame: 3,000 us over 100 frames gives 30.
    const double oursUs = std::chrono::duration<double, std::micro>(ours).count() / static_cast<double>(frames);
    const double baselineUs = std::chrono::duration<double, std::micro>(baseline).count() / static_cast<double>(frames);
    state.counters["ours_us"] = oursUs;
    state.counters["baseline_us"] = baselineUs;
    state.counters["ratio"] = oursUs / baselineUs;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

} // namespace

BENCHMARK(BM_CanvasScreen);
