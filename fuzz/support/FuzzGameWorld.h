#pragma once
#include <memory>

namespace engine {
class Engine;
}

// A headless engine with the physics and tween systems, scene loading from
// the resources and every component type the game registers: what a
// template or a scene meets when the game builds it.
class FuzzGameWorld {
public:
    // Made on first use; lives for the process.
    static FuzzGameWorld& instance();

    engine::Engine& engine();
    // Runs `frames` frames of one physics step each.
    void run(int frames);
    // Destroys every object, kept ones included, and drops cached resources,
    // so that one input leaves nothing behind for the next.
    void clear();

    FuzzGameWorld(const FuzzGameWorld&) = delete;
    FuzzGameWorld& operator=(const FuzzGameWorld&) = delete;

private:
    FuzzGameWorld();
    ~FuzzGameWorld();

    struct Parts;
    std::unique_ptr<Parts> parts_;
};
