#pragma once
#include "support/HookRecorder.h"

#include "platform/core/Engine.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

// A fresh engine (and so fresh Time) per test, with the shared hook log
// emptied. Frames are 1/60 s unless a test says otherwise.
class EngineFixture : public ::testing::Test {
protected:
    static constexpr float frameTime = 1.0f / 60.0f;

    EngineFixture() { HookRecorder::log().clear(); }

    engine::World& world() { return engine.world(); }

    void runFrames(int count, float unscaledDeltaTime = frameTime)
    {
        for (int i = 0; i < count; ++i)
            engine.runFrame(unscaledDeltaTime);
    }

    // A new active object carrying one recorder.
    HookRecorder& recorded(const std::string& name, engine::SceneObject* parent = nullptr)
    {
        return *world().createObject(name, parent).addComponent<HookRecorder>();
    }

    engine::Engine engine;
};
