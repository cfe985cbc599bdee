/*
 * Keeps one process-wide clock with scaled game time beside real time. beginFrame advances both
 * once per frame, and the physics step calls only switch which delta deltaTime() reports.
 */
#include "platform/core/Time.h"

#include <algorithm>

namespace engine {
namespace {

struct State {
    float delta = 0.0f;
    float unscaledDelta = 0.0f;
    float fixedDelta = 0.02f;
    float scale = 1.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    std::uint64_t frame = 0;
    bool inPhysicsStep = false;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

float Time::deltaTime()
{
    // Code shared by frame and physics hooks can thus use deltaTime() in both.
    return state().inPhysicsStep ? state().fixedDelta : state().delta;
}
float Time::unscaledDeltaTime()
{
    return state().unscaledDelta;
}
float Time::fixedDeltaTime()
{
    return state().fixedDelta;
}
float Time::timeScale()
{
    return state().scale;
}
double Time::time()
{
    return state().time;
}
double Time::unscaledTime()
{
    return state().unscaledTime;
}
std::uint64_t Time::frameCount()
{
    return state().frame;
}
bool Time::inPhysicsStep()
{
    return state().inPhysicsStep;
}

void Time::setTimeScale(float scale)
{
    state().scale = std::max(0.0f, scale);
}
void Time::setFixedDeltaTime(float seconds)
{
    state().fixedDelta = std::max(0.0001f, seconds);
}

void Time::beginFrame(float unscaledDelta)
{
    State& s = state();
    ++s.frame;
    s.unscaledDelta = unscaledDelta;
    // A real delta of 0.5 at scale 0.5 adds 0.25 to game time and 0.5 to unscaled time. At scale 0
    // game time stands still while frames still count.
    s.delta = unscaledDelta * s.scale;
    s.time += s.delta;
    s.unscaledTime += unscaledDelta;
}

void Time::beginPhysicsStep()
{
    state().inPhysicsStep = true;
}
void Time::endPhysicsStep()
{
    state().inPhysicsStep = false;
}

void Time::reset()
{
    // Also restores the default time scale and fixed step.
    state() = State{};
}

} // namespace engine
