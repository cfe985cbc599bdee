// A full screen of package UI, 60 elements (20 buttons with titles, 20
// text fields, 20 images) and one transition running, laid out and drawn
// into a 2D draw list headless, against recording the same rectangles and
// texts straight into a draw list, in the same run. Counters: ours_us,
// baseline_us, ratio (ours / baseline), and for whole engine frames with the
// screen shown and idle, allocs_per_frame (target 0). BM_UiScreenVertices
// compares building the screen's vertices (transformed) with the baseline's.

#include "AllocationCounter.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/Font.h"
#include "platform/render/Overlay2DGeometry.h"
#include "platform/resources/Resources.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiPackage.h"
#include "platform/ui/UiPackageReader.h"
#include "platform/ui/UiPackages.h"
#include "platform/ui/UiPanel.h"
#include "platform/ui/UiRoot.h"
#include "platform/ui/UiTextField.h"
#include "platform/ui/UiTransition.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each benchmark here builds one screen from the same package XML and compares or counts work on
// it in its own setup. The first two create the component themselves, record it into a draw list
// and time it against a second list filled by direct calls, one timing the recording and the other
// the vertex building. The third writes the XML to a temporary folder and lets a panel load it
// through the resource roots, so whole engine frames can be counted. UiRoot, UiPackages, Resources
// and Input hold state shared across the process, so a benchmark resets what it uses before
// building and again once it has measured.
constexpr float frameSeconds = 1.0f / 60.0f;

// Builds 20 rows of image, text and button, 60 units apart and 50 high. Row i starts at y = 20 + i
// * 60, so the last runs from 1160 to 1210 and stays inside the 1280-high component. The names i0,
// t0, b0 and so on are what the transition's target and findDescendant("b3") rely on.
std::string screenPackage()
{
    std::string xml = "<package><component name=\"Main\" size=\"720 1280\">"
                      "<transition name=\"spin\"><key target=\"b0\" at=\"0\" scale=\"1\"/>"
                      "<key target=\"b0\" at=\"3600\" scale=\"2\"/></transition>";
    for (int i = 0; i < 20; ++i) {
        const std::string y = std::to_string(20 + i * 60);
        xml += "<image name=\"i" + std::to_string(i) + "\" position=\"10 " + y +
               "\" size=\"200 50\" radius=\"10\" color=\"#335577\"/>";
        xml += "<text name=\"t" + std::to_string(i) + "\" position=\"220 " + y + "\" size=\"250 50\" text=\"Level " +
               std::to_string(i) + "\" fontSize=\"28\"/>";
        xml += "<button name=\"b" + std::to_string(i) + "\" position=\"480 " + y + "\" size=\"220 50\" title=\"Go " +
               std::to_string(i) + "\"/>";
    }
    return xml + "</component></package>";
}

// What the baseline records for one element: the same calls the screen makes.
struct Straight {
    // In window coordinates, with the UI scale already applied, like radius and size below.
    engine::Rect2D rect;
    glm::vec4 color;
    // Zero means no background is recorded, as for the text fields.
    float radius;
    // Empty means no text call is made, as for the images; size and the alignments are then
    // unused.
    std::string text;
    float size;
    engine::TextAlign align;
    engine::VerticalAlign verticalAlign;
};

// Times a full pass of the retained tree (advance, then draw) against replaying a flat array of
// precomputed calls. The tree's cost is therefore what it adds on top of recording the commands.
void BM_UiScreenDraw(benchmark::State& state)
{
    engine::UiRoot::reset();
    engine::UiRoot::setWindowSize(540, 960);
    std::string error;
    auto package = engine::UiPackageReader::parse(screenPackage(), "Panels/bench", "bench.xml", error);
    if (!package) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto root = package->create("Main");
    engine::UiTransition* spin = root->transition("spin");
    // Started before the loop, so each timed advance() has a running transition to step; its last
    // key is far out at 3600, and a check after the loop confirms it never ended.
    spin->play();
    auto font = engine::Font::defaultFont();

    // The baseline's commands, from the same layout, recorded without the tree.
    std::vector<Straight> straight;
    const float s = engine::UiRoot::scale();
    for (const auto& child : root->children()) {
        // The product applies the child's own transform first and the UI-to-window mapping second.
        // It is taken once, before the first advance, so the baseline does not pay for any layout.
        const engine::Rect2D r = child->windowRect(engine::UiRoot::uiToWindow() * child->localToParent(false));
        switch (child->kind()) {
        case engine::UiElement::Kind::Image:
            // The colour is the package's #335577 as fractions: 0x33 / 255 = 0.2, 0x55 / 255 =
            // 0.33, 0x77 / 255 = 0.47. The radius of 10 is in UI units, hence the scale.
            straight.push_back({r, {0.2f, 0.33f, 0.47f, 1}, 10 * s, {}, 0, {}, {}});
            break;
        case engine::UiElement::Kind::TextField:
            straight.push_back(
                {r, {1, 1, 1, 1}, 0, "Level", 28 * s, engine::TextAlign::Left, engine::VerticalAlign::Top});
            break;
        // The package holds only three kinds of element, so what lands here is a button: a rounded
        // background and a centred title, two calls where the other kinds make one.
        default:
            straight.push_back({r,
                                {1, 0.55f, 0.2f, 1},
                                18 * s,
                                "Go",
                                28 * s,
                                engine::TextAlign::Center,
                                engine::VerticalAlign::Middle});
            break;
        }
    }

    // Both lists outlive the loop, so the last frame's commands are still there for the count
    // check below.
    engine::DrawList2D ours;
    engine::DrawList2D baseline;
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{};
    Clock::duration baselineTime{};
    std::uint64_t frames = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        ours.clear();
        // Counted as part of our side, because stepping the transition is work the screen needs
        // each frame.
        engine::UiRoot::advance(frameSeconds, frameSeconds);
        root->draw(ours, engine::UiRoot::uiToWindow(), 1.0f);
        // One reading ends our span and starts the baseline's, so nothing falls between the two.
        const auto middle = Clock::now();
        baseline.clear();
        for (const Straight& e : straight) {
            // Over the whole array this makes 80 calls: 20 for images, 20 for text fields and 40
            // for buttons.
            if (e.radius > 0.0f)
                baseline.fillRoundedRect(e.rect, e.radius, e.color);
            if (!e.text.empty())
                baseline.text(e.rect, e.text, e.size, glm::vec4(1), e.align, e.verticalAlign, false, font);
        }
        const auto end = Clock::now();
        // Keeps the compiler from dropping the recording as unused; it runs after the last clock
        // reading, so it is not timed.
        benchmark::DoNotOptimize(ours.commands().data());
        benchmark::DoNotOptimize(baseline.commands().data());
        oursTime += middle - start;
        baselineTime += end - middle;
        ++frames;
    }
    if (!spin->playing())
        state.SkipWithError("the transition ended during the benchmark");
    // The ratio only means something if both sides record equal work, so a change to what an
    // element draws must be mirrored in the baseline.
    if (ours.commands().size() != baseline.commands().size())
        state.SkipWithError("the screen and the baseline record different numbers of commands");
    const double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / static_cast<double>(frames);
    const double baselineUs =
        std::chrono::duration<double, std::micro>(baselineTime).count() / static_cast<double>(frames);
    state.counters["ours_us"] = oursUs;
    state.counters["baseline_us"] = baselineUs;
    state.counters["ratio"] = oursUs / baselineUs;
    state.counters["commands"] = static_cast<double>(ours.commands().size());
    engine::UiRoot::reset();
}

// The vertices of the same screen, as the renderer builds them each frame:
// the package screen (every element under its transform, one button
// turned by 10 degrees) against the baseline's commands recorded without
// transforms, in the same run. Counters: ours_us, baseline_us, ratio,
// allocs_per_frame (building both, after the first frame; target 0).
void BM_UiScreenVertices(benchmark::State& state)
{
    engine::UiRoot::reset();
    engine::UiRoot::setWindowSize(540, 960);
    std::string error;
    auto package = engine::UiPackageReader::parse(screenPackage(), "Panels/bench", "bench.xml", error);
    if (!package) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto root = package->create("Main");
    // Must come before draw(), since the list is recorded once and only rebuilt into vertices from
    // then on.
    root->findDescendant("b3")->setRotation(10.0f);
    auto font = engine::Font::defaultFont();
    engine::DrawList2D ours;
    root->draw(ours, engine::UiRoot::uiToWindow(), 1.0f);
    engine::DrawList2D baseline;
    for (const auto& child : root->children()) {
        const engine::Rect2D r = child->windowRect(engine::UiRoot::uiToWindow() * child->localToParent(false));
        const float s = engine::UiRoot::scale();
        // Text is taken from the elements themselves here, because the number of glyphs decides
        // how many vertices are built.
        if (const auto* text = dynamic_cast<const engine::UiTextField*>(child.get())) {
            baseline.text(r, text->text(), 28 * s, glm::vec4(1), engine::TextAlign::Left, engine::VerticalAlign::Top,
                          false, font);
        } else {
            // The corner radius is 10 for images and 18 for buttons, as in the drawing benchmark,
            // then scaled to the window.
            baseline.fillRoundedRect(r, (child->kind() == engine::UiElement::Kind::Image ? 10 : 18) * s, glm::vec4(1));
            if (const auto* button = dynamic_cast<const engine::UiButton*>(child.get()))
                baseline.text(r, button->title(), 28 * s, glm::vec4(1), engine::TextAlign::Center,
                              engine::VerticalAlign::Middle, false, font);
        }
    }
    // These hold pointers to the two lists, which must stay alive and in place while build() is
    // called.
    const std::vector<std::pair<int, const engine::DrawList2D*>> oursLists{{0, &ours}}, baselineLists{{0, &baseline}};
    engine::Overlay2DGeometry oursGeometry, baselineGeometry;
    // A first build of each, outside the loop, so that one-time allocations are not counted.
    oursGeometry.build(oursLists, 540, 960);
    baselineGeometry.build(baselineLists, 540, 960);
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, baselineTime{};
    std::uint64_t frames = 0, allocations = 0;
    for (auto _ : state) {
        // Read before the clock starts and again after it stops, so the counter calls stay out of
        // the times; the difference covers both builds together.
        const std::uint64_t before = bench::allocationCount();
        const auto start = Clock::now();
        oursGeometry.build(oursLists, 540, 960);
        const auto middle = Clock::now();
        baselineGeometry.build(baselineLists, 540, 960);
        const auto end = Clock::now();
        allocations += bench::allocationCount() - before;
        benchmark::DoNotOptimize(oursGeometry.vertices().data());
        benchmark::DoNotOptimize(baselineGeometry.vertices().data());
        oursTime += middle - start;
        baselineTime += end - middle;
        ++frames;
    }
    const double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / static_cast<double>(frames);
    const double baselineUs =
        std::chrono::duration<double, std::micro>(baselineTime).count() / static_cast<double>(frames);
    state.counters["ours_us"] = oursUs;
    state.counters["baseline_us"] = baselineUs;
    state.counters["ratio"] = oursUs / baselineUs;
    state.counters["vertices"] = static_cast<double>(oursGeometry.vertices().size());
    state.counters["baseline_vertices"] = static_cast<double>(baselineGeometry.vertices().size());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    engine::UiRoot::reset();
}

// Whole engine frames with the screen shown by a UiPanel and idle (no
// transition playing, no touch): what a frame allocates once it is shown.
void BM_UiIdleFrameAllocations(benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "crust-ui-bench";
    std::filesystem::create_directories(folder / "Panels");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the panel loads it.
    std::ofstream(folder / "Panels" / "bench.xml") << screenPackage();
    // Leaves the temporary folder as the root added here, and drops packages and input state left
    // by earlier benchmarks, before the panel asks for its package.
    engine::Resources::resetRoots();
    engine::Resources::addRoot(folder);
    engine::UiPackages::clear();
    engine::UiRoot::reset();
    engine::Input::reset();
    {
        // The inner scope destroys the engine and its panel before the shared state is cleared and
        // the folder removed below. The input system is declared first so that it outlives the
        // engine it is added to.
        engine::InputSystem input;
        engine::Engine engine;
        engine.addSystem(input);
        auto* panel = engine.world().createObject("screen").addComponent<engine::UiPanel>();
        panel->setPackagePath("Panels/bench");
        if (!panel->ui()) {
            state.SkipWithError("the bench package did not load");
            return;
        }
        // Warm-up frames, left out of the count, so that only the settled state is measured.
        for (int i = 0; i < 60; ++i)
            engine.runFrame(frameSeconds);
        std::uint64_t allocations = 0;
        std::uint64_t frames = 0;
        for (auto _ : state) {
            const std::uint64_t before = bench::allocationCount();
            engine.runFrame(frameSeconds);
            allocations += bench::allocationCount() - before;
            ++frames;
        }
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    }
    engine::UiPackages::clear();
    engine::UiRoot::reset();
    engine::Resources::resetRoots();
    std::filesystem::remove_all(folder);
}

} // namespace

// The library may call a benchmark several times with growing iteration counts until the run is
// long enough, so each call sets up from scratch and keeps its totals in locals.
BENCHMARK(BM_UiScreenDraw);
BENCHMARK(BM_UiScreenVertices);
BENCHMARK(BM_UiIdleFrameAllocations);
