#include "game/PanDevice.h"

#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Frame lengths the device must give the same motion under, up to one
// frame's move.
const float frameTimes[] = {1.0f / 60.0f, 1.0f / 30.0f, 1.0f / 120.0f, 0.1f};

// Where the device is after each frame.
struct Track {
    float dt = 0.0f;
    std::vector<glm::vec3> positions; // after frame 1, 2, ...

    float x(std::size_t frame) const { return positions[frame].x; }
    // x after `seconds` of game time.
    float xAt(float seconds) const { return x(static_cast<std::size_t>(std::lround(seconds / dt)) - 1); }
    float step(std::size_t frame) const { return frame == 0 ? x(0) : x(frame) - x(frame - 1); }
};

// The position where the device turned back (the frame before its step
// changes sign) and the time of that frame. Zero steps (pauses) are skipped.
struct Turn {
    float x;
    float time;
};

std::vector<Turn> turnsOf(const Track& track)
{
    std::vector<Turn> turns;
    float lastSign = 0.0f;
    std::size_t lastMoving = 0;
    for (std::size_t i = 0; i < track.positions.size(); ++i) {
        const float s = track.step(i);
        if (s == 0.0f)
            continue;
        const float sign = s > 0.0f ? 1.0f : -1.0f;
        if (lastSign != 0.0f && sign != lastSign) {
            const std::size_t at = lastMoving;
            turns.push_back({track.x(at), static_cast<float>(at + 1) * track.dt});
        }
        lastSign = sign;
        lastMoving = i;
    }
    return turns;
}

// The lengths, in frames, of the runs of frames in which the device did not move.
std::vector<int> stillRuns(const Track& track)
{
    std::vector<int> runs;
    int run = 0;
    for (std::size_t i = 0; i < track.positions.size(); ++i) {
        if (track.step(i) == 0.0f) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    if (run > 0)
        runs.push_back(run);
    return runs;
}

// Distance travelled from the start of a variable-mode leg of length
// `displace` at peak `speed`, after `t` seconds: a symmetric speed ramp.
float rampDistance(float speed, float displace, float t)
{
    const float a = speed * speed / displace;
    const float half = speed / a;
    if (t <= half)
        return 0.5f * a * t * t;
    const float u = std::min(t, 2.0f * half) - half;
    return 0.5f * displace + speed * u - 0.5f * a * u * u;
}

// A device on an object "pan" under "track", at the origin, frames run
// through the real loop.
class PanDeviceTest : public EngineFixture {
protected:
    PanDevice& device(const std::function<void(PanDevice&)>& setup)
    {
        engine::SceneObject& track = world().createObject("track");
        engine::SceneObject& object = world().createObject("pan", &track);
        auto* pan = object.addComponent<PanDevice>();
        setup(*pan);
        return *pan;
    }

    Track run(PanDevice& pan, float dt, float seconds)
    {
        Track track;
        track.dt = dt;
        const int frames = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < frames; ++i) {
            engine.runFrame(dt);
            track.positions.push_back(pan.transform().position());
        }
        return track;
    }
};

void constantDefaults(PanDevice& pan)
{
    pan.moveType = PanDeviceMoveType_constant;
    pan.moveDirect = glm::vec3(1.0f, 0.0f, 0.0f);
}

void variableDefaults(PanDevice& pan)
{
    pan.moveDirect = glm::vec3(1.0f, 0.0f, 0.0f);
}

// Catches a first leg that runs along the template's direction instead of
// against it, a speed that depends on the frame length, turning before the
// leg is longer than `displace` or long after it, and a leg that starts from
// the first start instead of where the previous leg turned.
TEST_F(PanDeviceTest, ConstantModeOscillatesAtItsSpeedWhateverTheFrameLength)
{
    for (const float dt : frameTimes) {
        SCOPED_TRACE(dt);
        world().destroyAllExceptKept();
        PanDevice& pan = device(constantDefaults);
        const Track track = run(pan, dt, 45.0f);
        const float move = pan.speed * dt;

        EXPECT_NEAR(track.x(0), -move, 1e-5f) << "the first frame moves, towards the object's -x";
        for (std::size_t i = 0; i < track.positions.size(); ++i)
            ASSERT_NEAR(std::abs(track.step(i)), move, 1e-3f) << "frame " << i;

        const std::vector<Turn> turns = turnsOf(track);
        ASSERT_EQ(turns.size(), 4u);
        float legStart = 0.0f;
        for (std::size_t k = 0; k < turns.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(turns[k].x < legStart, k % 2 == 0) << "legs alternate, the first towards -x";
            const float leg = std::abs(turns[k].x - legStart);
            EXPECT_GT(leg, pan.displace);
            EXPECT_LE(leg, pan.displace + move + 1e-3f) << "overshoots by at most one frame's move";
            const float ideal = static_cast<float>(k + 1) * pan.displace / pan.speed;
            EXPECT_NEAR(turns[k].time, ideal, static_cast<float>(k + 1) * dt + 1e-3f);
            legStart = turns[k].x;
        }
        // 45 s: four legs of 10 s, then 5 s of the fifth towards -x.
        EXPECT_NEAR(track.xAt(45.0f), -50.0f, 6.0f * move + 1e-2f);
    }
}

// Catches a ramp that is not symmetric (braking faster or slower than it
// sped up), an acceleration other than speed²/displace, a speed that keeps
// growing past its peak, a device that stops at the end of a leg instead of
// coming back, and motion that depends on the frame length by more than one
// frame's move.
TEST_F(PanDeviceTest, VariableModeRampsUpAndDownOverEachLeg)
{
    for (const float dt : frameTimes) {
        SCOPED_TRACE(dt);
        world().destroyAllExceptKept();
        PanDevice& pan = device(variableDefaults);
        const Track track = run(pan, dt, 40.0f);
        const float tolerance = 2.0f * pan.speed * dt;

        EXPECT_FLOAT_EQ(std::abs(pan.mAccelerated), 1.0f) << "speed² / displace";
        for (const float t : {1.0f, 4.0f, 9.0f, 10.0f, 12.0f, 16.0f, 19.0f}) {
            SCOPED_TRACE(t);
            EXPECT_NEAR(track.xAt(t), -rampDistance(10.0f, 100.0f, t), tolerance);
        }
        float fastest = 0.0f;
        float fastestAt = 0.0f;
        for (std::size_t i = 0; i < track.positions.size(); ++i) {
            const float speed = std::abs(track.step(i)) / dt;
            if (speed > fastest) {
                fastest = speed;
                fastestAt = static_cast<float>(i + 1) * dt;
            }
        }
        EXPECT_LE(fastest, pan.speed + 1e-3f) << "never faster than its peak";
        EXPECT_GE(fastest, pan.speed - 2.0f * dt);
        EXPECT_NEAR(fastestAt, 10.0f, 2.0f * dt + 1e-3f);

        const std::vector<Turn> turns = turnsOf(track);
        ASSERT_GE(turns.size(), 1u);
        EXPECT_NEAR(turns[0].x, -100.0f, tolerance) << "comes to rest near the end of the leg";
        // Near rest a distance error e is a time error of sqrt(2 e / a).
        EXPECT_NEAR(turns[0].time, 20.0f, std::sqrt(2.0f * tolerance));
        // The way back is the same ramp from where it turned.
        for (const float t : {25.0f, 30.0f, 35.0f}) {
            SCOPED_TRACE(t);
            EXPECT_NEAR(track.xAt(t), turns[0].x + rampDistance(10.0f, 100.0f, t - turns[0].time), 2.0f * tolerance);
        }
    }
}

// Catches a pause at the very start, a pause of the wrong length (or one
// that depends on the frame length), and a pause missing at some turns.
TEST_F(PanDeviceTest, HoldTimePausesAtEveryTurningPointOnly)
{
    struct Case {
        const char* name;
        void (*setup)(PanDevice&);
        float seconds;
        std::size_t turns; // turning points within `seconds`
    };
    const Case cases[] = {
        {"constant", constantDefaults, 45.0f, 3}, // turns at about 10, 22, 34
        {"variable", variableDefaults, 60.0f, 2}, // turns at about 20, 42
    };
    for (const Case& c : cases) {
        for (const float dt : {1.0f / 60.0f, 1.0f / 30.0f}) {
            SCOPED_TRACE(std::string(c.name) + " dt " + std::to_string(dt));
            world().destroyAllExceptKept();
            PanDevice& pan = device([&](PanDevice& p) {
                c.setup(p);
                p.mHoldTime = 2.0f;
            });
            const Track track = run(pan, dt, c.seconds);
            EXPECT_NE(track.step(0), 0.0f) << "no pause before the first leg";

            std::vector<int> pauses;
            for (const int run : stillRuns(track)) {
                if (static_cast<float>(run) * dt >= 0.5f)
                    pauses.push_back(run);
            }
            ASSERT_EQ(pauses.size(), c.turns);
            for (const int frames : pauses)
                EXPECT_NEAR(static_cast<float>(frames) * dt, 2.0f, 2.0f * dt + 1e-4f);
        }
    }
}

// Catches a moveOnce device that turns back, or that starts again later.
TEST_F(PanDeviceTest, MoveOnceStopsForGoodAfterTheFirstLeg)
{
    struct Case {
        const char* name;
        void (*setup)(PanDevice&);
        float legSeconds;
    };
    for (const Case& c : {Case{"constant", constantDefaults, 10.0f}, Case{"variable", variableDefaults, 20.0f}}) {
        SCOPED_TRACE(c.name);
        world().destroyAllExceptKept();
        PanDevice& pan = device([&](PanDevice& p) {
            c.setup(p);
            p.moveOnce = true;
        });
        const float dt = 1.0f / 60.0f;
        const Track track = run(pan, dt, 4.0f * c.legSeconds);
        for (std::size_t i = 0; i < track.positions.size(); ++i)
            ASSERT_LE(track.step(i), 0.0f) << "frame " << i << " moved back";
        EXPECT_FALSE(pan.mCanMove);
        EXPECT_NEAR(track.positions.back().x, -100.0f, 2.0f * pan.speed * dt);
        EXPECT_EQ(track.xAt(c.legSeconds + 1.0f), track.positions.back().x) << "still from the end of the leg on";
    }
}

// Catches IsStop that freezes the object but lets the pause or the speed
// ramp run on (so the device jumps on, or cuts its pause short, when it is
// cleared), or that loses the device's place.
TEST_F(PanDeviceTest, IsStopFreezesTheDeviceAndItsTimers)
{
    const float dt = 1.0f / 60.0f;
    {
        SCOPED_TRACE("stopped one second into a two-second pause");
        PanDevice& pan = device([](PanDevice& p) {
            constantDefaults(p);
            p.mHoldTime = 2.0f;
        });
        run(pan, dt, 11.0f);
        ASSERT_TRUE(pan.bStartHold);
        const glm::vec3 at = pan.transform().position();
        const float paused = pan.mHoleAccumulateTime;
        pan.setIsStop(true);
        EXPECT_TRUE(pan.IsStop());
        run(pan, dt, 5.0f);
        EXPECT_EQ(pan.transform().position(), at);
        EXPECT_EQ(pan.mHoleAccumulateTime, paused);

        pan.setIsStop(false);
        const Track rest = run(pan, dt, 3.0f);
        std::size_t firstMove = 0;
        while (firstMove < rest.positions.size() && rest.positions[firstMove] == at)
            ++firstMove;
        EXPECT_NEAR(static_cast<float>(firstMove) * dt, 2.0f - paused, 2.0f * dt) << "the rest of the pause";
    }
    {
        SCOPED_TRACE("stopped half way up the speed ramp");
        world().destroyAllExceptKept();
        PanDevice& pan = device(variableDefaults);
        run(pan, dt, 5.0f);
        const float speed = pan.mUseSpeed;
        pan.setIsStop(true);
        run(pan, dt, 7.0f);
        EXPECT_EQ(pan.mUseSpeed, speed);
        pan.setIsStop(false);
        const Track rest = run(pan, dt, 20.0f);
        const std::vector<Turn> turns = turnsOf(rest);
        ASSERT_GE(turns.size(), 1u);
        EXPECT_NEAR(turns[0].time, 15.0f, 3.0f * dt) << "the leg ends 20 s of motion after its start";
    }
}

// Catches a direction read in world axes instead of the object's own, a
// direction used without normalising (a faster device for a longer vector),
// and the first leg running along the direction instead of against it.
TEST_F(PanDeviceTest, MovesAlongItsOwnAxesAtItsSpeed)
{
    struct Case {
        const char* name;
        glm::vec3 rotation;
        glm::vec3 direction;
        glm::vec3 firstLeg; // world direction of the first leg
    };
    const float r = std::sqrt(0.5f);
    const Case cases[] = {
        {"long vector", {0, 0, 0}, {3, 0, 0}, {-1, 0, 0}},
        {"turned a quarter about y", {0, 90, 0}, {1, 0, 0}, {0, 0, 1}},
        {"diagonal", {0, 0, 0}, {0, 2, -2}, {0, -r, r}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().destroyAllExceptKept();
        PanDevice& pan = device([&](PanDevice& p) {
            constantDefaults(p);
            p.moveDirect = c.direction;
            p.transform().setEulerAngles(c.rotation);
        });
        run(pan, 1.0f / 60.0f, 3.0f);
        const glm::vec3 at = pan.transform().position();
        EXPECT_NEAR(at.x, 30.0f * c.firstLeg.x, 1e-3f);
        EXPECT_NEAR(at.y, 30.0f * c.firstLeg.y, 1e-3f);
        EXPECT_NEAR(at.z, 30.0f * c.firstLeg.z, 1e-3f);
    }
}

// Catches settings with nothing to move over (no direction, no speed, no
// leg) sending the object off, or to infinity (a variable-mode leg of 0
// makes an infinite acceleration), and such a device going unreported.
TEST_F(PanDeviceTest, DegenerateSettingsLeaveTheDeviceInPlace)
{
    struct Case {
        const char* name;
        PanDeviceMoveType type;
        float speed;
        float displace;
        glm::vec3 direction;
        float reach;   // the farthest it may get from its start
        bool reported; // an error names the object
    };
    const float dt = 1.0f / 60.0f;
    const Case cases[] = {
        {"constant, no direction", PanDeviceMoveType_constant, 10, 100, {0, 0, 0}, 0, false},
        {"variable, no direction", PanDeviceMoveType_variable, 10, 100, {0, 0, 0}, 0, false},
        {"constant, no speed", PanDeviceMoveType_constant, 0, 100, {1, 0, 0}, 0, false},
        {"variable, no speed", PanDeviceMoveType_variable, 0, 100, {1, 0, 0}, 0, false},
        {"constant, no leg", PanDeviceMoveType_constant, 10, 0, {1, 0, 0}, 10 * dt + 1e-4f, false},
        {"variable, no leg", PanDeviceMoveType_variable, 10, 0, {1, 0, 0}, 0, true},
        {"variable, negative leg", PanDeviceMoveType_variable, 10, -5, {1, 0, 0}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().destroyAllExceptKept();
        LogCapture log;
        PanDevice& pan = device([&](PanDevice& p) {
            p.moveType = c.type;
            p.speed = c.speed;
            p.displace = c.displace;
            p.moveDirect = c.direction;
        });
        const Track track = run(pan, dt, 30.0f);
        float farthest = 0.0f;
        for (const glm::vec3& at : track.positions) {
            ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
            farthest = std::max(farthest, glm::length(at));
        }
        EXPECT_LE(farthest, c.reach);
        const auto errors = log.of(engine::LogLevel::Error);
        if (c.reported) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("PanDevice on 'track/pan'"), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find("displace must be greater than 0"), std::string::npos) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty());
        }
    }
}

// Catches a variable-mode device with no direction that stops running its
// ramp: its speed and state still change, only the object stays.
TEST_F(PanDeviceTest, VariableModeWithoutDirectionStillRunsItsRamp)
{
    PanDevice& pan = device([](PanDevice& p) { p.moveDirect = glm::vec3(0.0f); });
    run(pan, 1.0f / 60.0f, 5.0f);
    EXPECT_NEAR(pan.mUseSpeed, 5.0f, 0.05f);
    EXPECT_EQ(pan.variableMoveState, PanDeviceVariableMoveState_speedUp);
    run(pan, 1.0f / 60.0f, 7.0f);
    EXPECT_EQ(pan.variableMoveState, PanDeviceMoveType_constant_speedCut);
    EXPECT_EQ(pan.transform().position(), glm::vec3(0.0f));
}

} // namespace
