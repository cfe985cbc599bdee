/*
 * Checks how the text notation for animator controllers is parsed and how a track's keys are
 * sampled. A parameterised suite feeds broken texts to the parser and expects a null result plus
 * an error that gives the file name, the line and the problem. One test then parses a valid text
 * covering the notation and inspects the resulting controller, while another builds a track by
 * hand and samples it without the parser.
 */
#include "platform/anim/AnimatorController.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using engine::AnimatorController;

struct BadText {
    const char* name;
    const char* text;
    // Lines count from 1; 0 marks an error that belongs to the whole text, such as a controller
    // without a clip.
    int line;
    const char* mentions;
};

// GoogleTest finds this overload when it prints a parameter, so a failing case shows its name
// instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const BadText& c)
{
    return out << c.name;
}

class ControllerErrors : public ::testing::TestWithParam<BadText> {};

// Catches a broken controller text being accepted (and then animating
// nonsense), or an error that does not lead the author to the line.
TEST_P(ControllerErrors, NameTheLineAndTheProblem)
{
    std::string error;
    EXPECT_EQ(AnimatorController::parse(GetParam().text, "rider.anim", error), nullptr);
    const std::string where =
        GetParam().line > 0 ? "rider.anim:" + std::to_string(GetParam().line) + ":" : "rider.anim:";
    EXPECT_NE(error.find(where), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Parse, ControllerErrors,
    ::testing::Values(BadText{"UnknownLine", "clip a\nwobble 3\n", 2, "wobble"},
                      BadText{"KeyOutsideClip", "key 0 pos 0 0 0\n", 1, "outside a clip"},
                      BadText{"ShortVector", "clip a\nkey 0 pos 1 2\n", 2, "three numbers"},
                      BadText{"WordForNumber", "clip a\nkey 0 scale 1 x 1\n", 2, "three numbers"},
                      BadText{"UnknownChannel", "clip a\nkey 0 colour 1 1 1\n", 2, "colour"},
                      BadText{"NegativeTime", "clip a\nkey -1 pos 0 0 0\n", 2, "time"},
                      BadText{"KeysOutOfOrder", "clip a\nkey 1 pos 0 0 0\nkey 0.5 pos 1 0 0\n", 3, "time order"},
                      BadText{"ClipTwice", "clip a\nclip a\n", 2, "twice"},
                      BadText{"BadLoopWord", "clip a forever\n", 1, "loop|once"},
                      BadText{"TransitionToNowhere", "clip a\ntransition a -> b\n", 2, "'b'"},
                      BadText{"UndeclaredParameter", "clip a\nclip b\ntransition a -> b when isDrift\n", 3, "isDrift"},
                      BadText{"MissingArrow", "clip a\ntransition a b\n", 2, "FROM -> TO"},
                      BadText{"NoClip", "param isDead\n", 0, "no clip"},
                      BadText{"StartUnknown", "clip a\nstart b\n", 2, "'b'"},
                      BadText{"SemicolonLines", "clip a; key 0 pos 0 0; ", 2, "three numbers"}),
    [](const ::testing::TestParamInfo<BadText>& param) { return std::string(param.param.name); });

// Catches lost parts of the notation: parameters with defaults, the start
// state defaulting to the first clip, inline ';' lines, comments, "any",
// negated and "done" conditions and blend times.
TEST(AnimatorControllerTest, ReadsEveryPartOfTheNotation)
{
    std::string error;
    auto c = AnimatorController::parse("param isDrift; param isDead true # starts dead\n"
                                       "clip idle loop\n  track Body/Wheel\n    key 0 pos 0 1 0 rot 0 90 0\n"
                                       "clip dead once; key 0.5 scale 2 2 2\n"
                                       "transition any -> dead when isDead !isDrift blend 0.25\n"
                                       "transition dead -> idle when done\n",
                                       "inline", error);
    ASSERT_NE(c, nullptr) << error;
    ASSERT_EQ(c->parameters().size(), 2u);
    EXPECT_FALSE(c->parameters()[0].value);
    EXPECT_TRUE(c->parameters()[1].value);
    // The text has no start line, so the first clip, idle, is expected.
    EXPECT_EQ(c->startState(), "idle");
    ASSERT_NE(c->clip("idle"), nullptr);
    EXPECT_TRUE(c->clip("idle")->loop);
    EXPECT_EQ(c->clip("idle")->tracks.at(0).path, "Body/Wheel");
    // A key with no track line before it lands in a track whose path is empty.
    EXPECT_EQ(c->clip("dead")->tracks.at(0).path, "");
    EXPECT_FLOAT_EQ(c->clip("dead")->length, 0.5f);
    ASSERT_EQ(c->transitions().size(), 2u);
    const auto& t = c->transitions()[0];
    // The word "any" is stored as an empty source state.
    EXPECT_EQ(t.from, "");
    ASSERT_EQ(t.conditions.size(), 2u);
    EXPECT_TRUE(t.conditions[0].value);
    EXPECT_FALSE(t.conditions[1].value);
    EXPECT_FLOAT_EQ(t.blend, 0.25f);
    EXPECT_TRUE(c->transitions()[1].whenDone);
}

// Catches interpolation that mixes channels (a key that sets only scale
// must not pin the position) or runs past the end keys.
TEST(AnimatorControllerTest, SamplesEachChannelFromTheKeysThatSetIt)
{
    AnimatorController::Track track;
    AnimatorController::Key a, b, c;
    a.time = 0.0f;
    a.position = glm::vec3(0.0f);
    // This key has no position, so at time 1 the position must come from a and c: 0 + (4 - 0) * (1
    // - 0) / (2 - 0) = 2.
    b.time = 1.0f;
    b.scale = glm::vec3(3.0f);
    c.time = 2.0f;
    c.position = glm::vec3(4.0f, 0.0f, 0.0f);
    track.keys = {a, b, c};
    using Channel = AnimatorController::Channel;
    struct Probe {
        Channel channel;
        float time;
        // Empty when no key of the track sets the channel.
        std::optional<glm::vec3> expected;
    };
    const Probe probes[] = {
        {Channel::Position, 1.0f, glm::vec3(2, 0, 0)}, // halfway between its own keys at 0 and 2
        {Channel::Position, -1.0f, glm::vec3(0.0f)},   {Channel::Position, 5.0f, glm::vec3(4, 0, 0)},
        {Channel::Scale, 0.0f, glm::vec3(3.0f)}, // only one key: constant
        {Channel::Rotation, 1.0f, std::nullopt},
    };
    for (const Probe& p : probes) {
        const auto got = AnimatorController::sample(track, p.channel, p.time);
        // Stops the test on a mismatch, because the comparison below dereferences both optionals
        // after checking only one.
        ASSERT_EQ(got.has_value(), p.expected.has_value()) << p.time;
        if (got) {
            EXPECT_EQ(*got, *p.expected) << p.time;
        }
    }
}

} // namespace
