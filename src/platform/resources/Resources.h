#pragma once
#include "platform/resources/Asset.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

// Loads assets by resource path without extension ("xmlData/level",
// "Prefabs/player/player", "audios/bgm_home"); the asset type decides the
// extension. Roots are layered: a file in a later root hides the same file
// in an earlier one. By default the roots are the built-in assets and the
// build's generated assets; the command line may add more on top, each over
// the ones before it.
//
// A path that would leave its root (absolute, "..", a backslash or a
// drive) is refused with an error naming it, and so is a file that a
// symbolic link inside the root leads out of it (the real paths of file and
// root are compared). A path that finds nothing loads as nullptr with no
// message; callers decide whether that matters.
class Resources {
public:
    static void resetRoots();
    static void addRoot(std::filesystem::path root);
    // Replaces every root, bottom first; for tests that need a resource
    // to be absent.
    static void setRoots(std::vector<std::filesystem::path> roots);
    static const std::vector<std::filesystem::path>& roots();

    // True if `path` is a relative resource path that stays inside its root.
    static bool isSafePath(std::string_view path);
    // The file that `path` names with one of `extensions`, searching the
    // roots from the top. Refused or missing paths give nothing; a refusal
    // is logged as an error, or only handed back in `refusal` when given.
    static std::optional<std::filesystem::path>
    locate(std::string_view path, const std::vector<std::string>& extensions, std::string* refusal = nullptr);
    // True if a root holds a file for `path`, also one that locate would
    // refuse for leading out of its root; logs nothing. False for a path
    // that is not safe.
    static bool exists(std::string_view path, const std::vector<std::string>& extensions);

    // Cached per type and path until unloaded.
    template <class T>
    static std::shared_ptr<T> load(std::string_view path);
    static void unload(std::string_view path);
    // Drops every cached asset that nothing else holds.
    static void unloadUnused();
    static void unloadAll();
    static std::size_t cachedCount();

private:
    static std::shared_ptr<Asset> cached(const std::string& key);
    static void store(const std::string& key, std::shared_ptr<Asset> asset);
};

template <class T>
std::shared_ptr<T> Resources::load(std::string_view path)
{
    const std::string key = std::string(typeid(T).name()) + '|' + std::string(path);
    if (auto hit = cached(key))
        return std::static_pointer_cast<T>(hit);
    const auto file = locate(path, T::fileExtensions());
    if (!file)
        return nullptr;
    std::shared_ptr<T> asset = T::loadFile(*file, std::string(path));
    if (!asset)
        return nullptr;
    asset->setOrigin(std::string(path), *file);
    store(key, asset);
    return asset;
}

} // namespace engine
