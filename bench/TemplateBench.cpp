// Instantiating and destroying a 50-object template (a root, 7 children,
// 6 grandchildren each; every object with a component holding a float, a
// vector and a reference), against building and destroying the same tree
// by hand in code, in the same run.
// Counters: template_us (instantiate + destroy; target under 100),
// by_hand_us and ratio (template / by hand).

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/resources/Template.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

// Together these give 1 + 7 * (1 + 6) = 50 objects. The text builder, the hand builder and the
// node count check all use them, but the check's error message spells out 50.
constexpr int childCount = 7;
constexpr int grandchildCount = 6;

class BenchMover : public engine::Component {
public:
    float speed = 0.0f;
    glm::vec3 offset{0.0f};
    engine::Ref<engine::SceneObject> target;
    void onFrame() override { transform().translate(offset * speed); }
};

std::string templateText()
{
    std::string text = "<template>\n  <object name=\"root\">\n"
                       "    <component type=\"BenchMover\" speed=\"1\" offset=\"0 1 0\" target=\".\"/>\n";
    for (int c = 0; c < childCount; ++c) {
        const std::string child = "g" + std::to_string(c);
        text += "    <object name=\"" + child + "\" position=\"" + std::to_string(c) +
                " 0 0\">\n"
                "      <component type=\"BenchMover\" speed=\"2\" offset=\"1 0 0\" target=\"root\"/>\n";
        for (int g = 0; g < grandchildCount; ++g) {
            text += "      <object name=\"k" + std::to_string(g) + "\" position=\"0 " + std::to_string(g) +
                    " 0\"><component type=\"BenchMover\" speed=\"3\" offset=\"0 0 1\" target=\"root/" + child +
                    "\"/></object>\n";
        }
        text += "    </object>\n";
    }
    return text + "  </object>\n</template>\n";
}

engine::SceneObject& buildByHand(engine::World& world)
{
    auto mover = [](engine::SceneObject& object, float speed, glm::vec3 offset, engine::SceneObject& target) {
        auto* component = object.addComponent<BenchMover>();
        component->speed = speed;
        component->offset = offset;
        component->target = engine::Ref<engine::SceneObject>(target);
    };
    engine::SceneObject& root = world.createObject("root");
    mover(root, 1.0f, {0, 1, 0}, root);
    for (int c = 0; c < childCount; ++c) {
        engine::SceneObject& child = world.createObject("g" + std::to_string(c), &root);
        child.transform().setLocalPosition({static_cast<float>(c), 0, 0});
        mover(child, 2.0f, {1, 0, 0}, root);
        for (int g = 0; g < grandchildCount; ++g) {
            engine::SceneObject& grandchild = world.createObject("k" + std::to_string(g), &child);
            grandchild.transform().setLocalPosition({0, static_cast<float>(g), 0});
            mover(grandchild, 3.0f, {0, 0, 1}, child);
        }
    }
    return root;
}

void BM_TemplateInstantiate(benchmark::State& state)
{
    engine::ComponentRegistry::add<BenchMover>("BenchMover")
        .field("speed", &BenchMover::speed)
        .field("offset", &BenchMover::offset)
        .field("target", &BenchMover::target);
    std::string error;
    const auto parsed = engine::Template::parse(templateText(), "bench.template", error);
    if (!parsed) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Engine engine;
    engine::World& world = engine.world();
    if (world.objectCount() != 0 || parsed->nodes().size() != 1 + childCount * (1 + grandchildCount)) {
        state.SkipWithError("the template does not hold 50 objects");
        return;
    }

    using Clock = std::chrono::steady_clock;
    Clock::duration fromTemplate{};
    Clock::duration byHand{};
    std::uint64_t rounds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        engine::SceneObject* copy = parsed->instantiate(world);
        world.destroyImmediate(*copy);
        const auto middle = Clock::now();
        world.destroyImmediate(buildByHand(world));
        const auto end = Clock::now();
        fromTemplate += middle - start;
        byHand += end - middle;
        ++rounds;
        // Untimed: a frame, as the game would run between spawns, settles
        // the world's lists of components waiting to start.
        engine.runFrame(1.0f / 60.0f);
    }

    const double templateUs =
        std::chrono::duration<double, std::micro>(fromTemplate).count() / static_cast<double>(rounds);
    const double byHandUs = std::chrono::duration<double, std::micro>(byHand).count() / static_cast<double>(rounds);
    state.counters["template_us"] = templateUs;
    state.counters["by_hand_us"] = byHandUs;
    state.counters["ratio"] = templateUs / byHandUs;
}

// A template of n objects, each holding a reference to another one by path.
std::string referencesText(int n)
{
    std::string text = "<template>\n  <object name=\"root\">\n";
    for (int i = 0; i < n; ++i)
        text += "    <object name=\"n" + std::to_string(i) + "\"><component type=\"BenchMover\" target=\"root/n" +
                std::to_string(n - 1 - i) + "\"/></object>\n";
    return text + "  </object>\n</template>\n";
}

// Parsing a template of 20,000 references against one of 2,000, in the same
// run: ratio is the large one's time per reference over the small one's
// (about 1 when each reference is found through the index; about 10 when
// each walked every object of the file, as it once did).
void BM_TemplateReferencesAreLinear(benchmark::State& state)
{
    engine::ComponentRegistry::add<BenchMover>("BenchMover")
        .field("speed", &BenchMover::speed)
        .field("offset", &BenchMover::offset)
        .field("target", &BenchMover::target);
    constexpr int small = 2000, large = 20000;
    const std::string smallText = referencesText(small), largeText = referencesText(large);
    using Clock = std::chrono::steady_clock;
    Clock::duration smallTime{}, largeTime{};
    for (auto _ : state) {
        std::string error;
        const auto start = Clock::now();
        const bool smallOk = engine::Template::parse(smallText, "small.template", error) != nullptr;
        const auto middle = Clock::now();
        const bool largeOk = engine::Template::parse(largeText, "large.template", error) != nullptr;
        largeTime += Clock::now() - middle;
        smallTime += middle - start;
        if (!smallOk || !largeOk) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    const double smallUs =
        std::chrono::duration<double, std::micro>(smallTime).count() / static_cast<double>(small * state.iterations());
    const double largeUs =
        std::chrono::duration<double, std::micro>(largeTime).count() / static_cast<double>(large * state.iterations());
    state.counters["small_us_per_reference"] = smallUs;
    state.counters["large_us_per_reference"] = largeUs;
    state.counters["ratio"] = largeUs / smallUs;
}

} // namespace

BENCHMARK(BM_TemplateInstantiate);
BENCHMARK(BM_TemplateReferencesAreLinear)->Iterations(3)->Unit(benchmark::kMillisecond);
