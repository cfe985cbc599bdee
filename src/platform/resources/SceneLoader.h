#pragma once
#include <string>

namespace engine {

class Engine;

// Builds scenes from "Scenes/<name>.scene" resources.
class SceneLoader {
public:
    // Makes `engine` load scenes from the resources.
    static void install(Engine& engine);
    // Instantiates the scene into the engine's world; false (error logged)
    // if the scene file is missing or malformed.
    static bool build(Engine& engine, const std::string& sceneName);
};

} // namespace engine
