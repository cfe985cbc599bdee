#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderComponents.h"
#include "platform/resources/Template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::ParticleEmitter;

class ParticleEmitterTest : public ::testing::Test {
protected:
    static constexpr float frame = 0.125f;

    ParticleEmitterTest()
    {
        engine_.setSceneBuilder([](const std::string&) { return true; });
    }

    ParticleEmitter& emitterAt(glm::vec3 position, glm::vec3 euler = glm::vec3(0.0f))
    {
        auto& object = engine_.world().createObject("confetti");
        object.transform().setPosition(position);
        object.transform().setEulerAngles(euler);
        auto* emitter = object.addComponent<ParticleEmitter>();
        emitter->playOnStart = false;
        emitter->seed = 11;
        return *emitter;
    }

    engine::Engine engine_;
};

// Catches directions outside the spread cone (or around the wrong axis:
// the cone follows the object's up axis) and speeds outside their range.
TEST_F(ParticleEmitterTest, BurstStaysInsideItsConeAndSpeedRange)
{
    struct Case {
        glm::vec3 euler;
        glm::vec3 up;
        float spread;
    };
    // Pitching 90 degrees forward tips the up axis to the front.
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 0}, 30.0f}, {{90, 0, 0}, {0, 0, 1}, 10.0f}, {{0, 0, 0}, {0, 1, 0}, 180.0f}};
    for (const Case& c : cases) {
        ParticleEmitter& e = emitterAt({1, 2, 3}, c.euler);
        e.spread = c.spread;
        e.speedMin = 2.0f;
        e.speedMax = 5.0f;
        e.burst(200);
        ASSERT_EQ(e.particles().size(), 200u);
        float widest = 0.0f;
        for (const auto& p : e.particles()) {
            EXPECT_EQ(p.position, glm::vec3(1, 2, 3));
            const float speed = glm::length(p.velocity);
            EXPECT_GE(speed, 2.0f - 1e-4f);
            EXPECT_LE(speed, 5.0f + 1e-4f);
            const float angle = glm::degrees(std::acos(std::clamp(glm::dot(p.velocity / speed, c.up), -1.0f, 1.0f)));
            EXPECT_LE(angle, c.spread + 0.05f);
            widest = std::max(widest, angle);
        }
        // The draws do cover the cone rather than all going straight up.
        EXPECT_GT(widest, c.spread * 0.5f);
    }
}

// Catches particles that never fall, never die, or die too soon, on the
// real frame loop: gravity bends them down, all are gone after the longest
// lifetime (lifetime x 1.2), and none before the shortest (x 0.8).
TEST_F(ParticleEmitterTest, FallAndExpireWithGameTime)
{
    ParticleEmitter& e = emitterAt({0, 0, 0});
    e.lifetime = 1.0f;
    e.gravity = 10.0f;
    e.drag = 0.0f;
    e.spread = 0.0f;
    e.speedMin = e.speedMax = 5.0f;
    e.burst(50);
    engine_.runFrame(frame); // start
    engine_.runFrame(frame);
    for (int i = 0; i < 4; ++i)
        engine_.runFrame(frame); // 0.75 s simulated since the first frame hooks ran
    ASSERT_EQ(e.particles().size(), 50u);
    EXPECT_LT(e.particles().front().velocity.y, 5.0f - 10.0f * 0.5f);
    for (int i = 0; i < 4; ++i)
        engine_.runFrame(frame);
    EXPECT_TRUE(e.particles().empty());
}

// Catches confetti that draws from (and so shifts) the game's seeded
// random numbers, and emitters with the same seed that differ.
TEST_F(ParticleEmitterTest, OwnSeededDrawsLeaveTheGamesRandomAlone)
{
    engine::Random::seed(5);
    const float expected = engine::Random::value();
    engine::Random::seed(5);
    ParticleEmitter& a = emitterAt({0, 0, 0});
    ParticleEmitter& b = emitterAt({0, 0, 0});
    a.burst(20);
    b.burst(20);
    EXPECT_EQ(engine::Random::value(), expected);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(a.particles()[i].velocity, b.particles()[i].velocity);
        EXPECT_EQ(a.particles()[i].color, b.particles()[i].color);
    }
}

// Catches size and alpha over life running the wrong way or past their ends.
TEST_F(ParticleEmitterTest, SizeAndAlphaFollowTheLifetime)
{
    ParticleEmitter& e = emitterAt({0, 0, 0});
    e.sizeStart = 0.4f;
    e.sizeEnd = 0.1f;
    e.endAlpha = 0.0f;
    ParticleEmitter::Particle p;
    p.lifetime = 2.0f;
    const struct {
        float age, size, alpha;
    } table[] = {{0.0f, 0.4f, 1.0f}, {1.0f, 0.25f, 0.5f}, {2.0f, 0.1f, 0.0f}, {3.0f, 0.1f, 0.0f}};
    for (const auto& row : table) {
        p.age = row.age;
        EXPECT_FLOAT_EQ(e.sizeOf(p), row.size);
        EXPECT_FLOAT_EQ(e.alphaOf(p), row.alpha);
    }
}

// Catches repeat bursts that drift off their interval or fire without one.
TEST_F(ParticleEmitterTest, RepeatsAtItsInterval)
{
    ParticleEmitter& e = emitterAt({0, 0, 0});
    e.count = 3;
    e.lifetime = 100.0f;
    e.playOnStart = true;
    e.repeatInterval = 0.5f;
    engine_.runFrame(frame);
    EXPECT_EQ(e.particles().size(), 3u);
    for (int i = 0; i < 8; ++i)
        engine_.runFrame(frame); // 1 s of frame hooks
    EXPECT_EQ(e.particles().size(), 9u);
}

// Catches a huge count allocating without bound (an abort on a count of two
// billion) and repeated bursts piling up past the cap, or a silent cut.
TEST_F(ParticleEmitterTest, BurstsStopAtTheCapWithOneWarning)
{
    std::vector<std::string> warnings;
    const std::size_t hook =
        engine::Log::subscribe([&](engine::LogLevel level, const std::string& message, const std::string&) {
            if (level == engine::LogLevel::Warning)
                warnings.push_back(message);
        });
    ParticleEmitter& e = emitterAt({0, 0, 0});
    e.lifetime = 100.0f;
    e.count = 2000000000;
    e.burst();
    e.burst(ParticleEmitter::maxParticles);
    engine::Log::unsubscribe(hook);
    EXPECT_EQ(e.particles().size(), static_cast<std::size_t>(ParticleEmitter::maxParticles));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'confetti'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("2000000000"), std::string::npos) << warnings[0];
}

// Catches a template's out-of-range count being accepted (and so aborting
// the game when the confetti goes off) instead of refused with the file,
// the line and the limit.
TEST_F(ParticleEmitterTest, TemplateCountOutsideTheCapIsRefused)
{
    engine::registerRenderComponents();
    for (const char* count : {"2000000000", "-1", "10001"}) {
        SCOPED_TRACE(count);
        std::string error;
        const std::string text =
            std::string("<template>\n  <object name=\"c\">\n    <component type=\"ParticleEmitter\" count=\"") + count +
            "\"/>\n  </object>\n</template>\n";
        EXPECT_EQ(engine::Template::parse(text, "confetti.template", error), nullptr);
        EXPECT_EQ(error.rfind("confetti.template:3: field 'count': ", 0), 0u) << error;
        EXPECT_NE(error.find("0..10000"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_NE(
        engine::Template::parse("<template><object name=\"c\"><component type=\"ParticleEmitter\" count=\"10000\"/>"
                                "</object></template>",
                                "confetti.template", error),
        nullptr)
        << error;
}

} // namespace
