/*
 * Gives the engine a callback that loads a scene asset by name and instantiates its contents into
 * the engine's world.
 */
#include "platform/resources/SceneLoader.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"

namespace engine {

void SceneLoader::install(Engine& engine)
{
    // The engine is captured by reference, so the callback must not run after that engine is
    // destroyed.
    engine.setSceneBuilder([&engine](const std::string& sceneName) { return build(engine, sceneName); });
}

bool SceneLoader::build(Engine& engine, const std::string& sceneName)
{
    const std::string path = "Scenes/" + sceneName;
    auto scene = Resources::load<SceneAsset>(path);
    if (!scene) {
        // Reports only the silent case, a missing file; refused paths and files that fail to load
        // have already been logged.
        if (Resources::isSafePath(path) && !Resources::exists(path, SceneAsset::fileExtensions()))
            Log::error("scene '" + sceneName + "' not found (looked for " + path + ".scene in the resource roots)");
        return false;
    }
    scene->instantiateAll(engine.world());
    return true;
}

} // namespace engine
