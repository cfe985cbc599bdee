#pragma once
#include "platform/core/FrameTimes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class EngineSystem;
class World;

// The main loop: owns the world and runs one frame at a time in a fixed
// order (see runFrame).
class Engine {
public:
    using SceneBuilder = std::function<bool(const std::string& sceneName)>;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The newest engine still alive, whatever order engines die in;
    // nullptr when none is.
    static Engine* current();

    World& world() { return *world_; }
    // Systems are driven in the order added; the engine does not own them.
    void addSystem(EngineSystem& system);
    void removeSystem(EngineSystem& system);
    // The systems in the order they are driven.
    const std::vector<EngineSystem*>& systems() const { return systems_; }

    void setMaxStepsPerFrame(int steps) { maxStepsPerFrame_ = steps < 1 ? 1 : steps; }
    int maxStepsPerFrame() const { return maxStepsPerFrame_; }
    int stepsLastFrame() const { return stepsLastFrame_; }
    // Physics steps run since the engine was made.
    std::int64_t physicsSteps() const { return physicsSteps_; }

    // How long each frame took to make: filled by the loop that drives the
    // engine (events, the frame and showing it, without the waits that pace
    // the loop), read by the debug overlay and the end-of-run report.
    FrameTimes& frameTimes() { return frameTimes_; }
    const FrameTimes& frameTimes() const { return frameTimes_; }

    void runFrame(float unscaledDeltaTime);

    // Asks for the scene to be loaded at the end of the current frame. If it
    // cannot be built (error logged), the loop ends after that frame with
    // exit status 3.
    void loadScene(std::string sceneName);
    // A scene load has been asked for and will happen at the end of this
    // frame. Presses on the UI do nothing from then on: what they would act
    // on is about to go.
    bool sceneLoadPending() const { return hasPendingScene_; }
    // The same for the engine running the current frame; false without one.
    static bool currentSceneLoadPending();
    const std::string& sceneName() const { return sceneName_; }
    // How a scene name becomes objects; the resource layer installs one.
    void setSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
    // Loads now, outside any frame; false if the builder failed.
    bool loadSceneNow(const std::string& sceneName);

    // The loop ends after the current frame and the process exits with
    // `exitCode` (0 normal, 3 a resource or data error).
    void requestQuit(int exitCode = 0)
    {
        quitRequested_ = true;
        if (exitCode != 0)
            exitCode_ = exitCode;
    }
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }

private:
    void runPhysicsSteps();

    std::unique_ptr<World> world_;
    std::vector<EngineSystem*> systems_;
    SceneBuilder sceneBuilder_;
    std::string pendingScene_;
    std::string sceneName_;
    double accumulator_ = 0.0;
    int maxStepsPerFrame_ = 8;
    int stepsLastFrame_ = 0;
    std::int64_t physicsSteps_ = 0;
    FrameTimes frameTimes_;
    bool hasPendingScene_ = false;
    bool quitRequested_ = false;
    int exitCode_ = 0;
};

} // namespace engine
