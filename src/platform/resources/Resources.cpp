#include "platform/resources/Resources.h"

#include "platform/core/InstallPaths.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace engine {
namespace {

struct State {
    std::vector<std::filesystem::path> roots = InstallPaths::resourceRoots();
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache;
};

State& state()
{
    // Built on the first call, so it is ready even if another file's static initialiser asks for a
    // resource.
    static State s;
    return s;
}

// True if a folder or the file of `relative` below `root` is a symbolic
// link, or cannot be told not to be one.
bool linkBelowRoot(const std::filesystem::path& root, const std::filesystem::path& relative)
{
    std::filesystem::path at = root;
    for (const std::filesystem::path& part : relative) {
        at /= part;
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::symlink_status(at, ec);
        if (ec || std::filesystem::is_symlink(status))
            return true;
    }
    return false;
}

// True if the real file (every symbolic link followed) lies under the real
// root folder. `relative` is the file's path below the root, without "..".
bool isInsideRoot(const std::filesystem::path& file, const std::filesystem::path& root,
                  const std::filesystem::path& relative)
{
    // With no link on the way down from the root the file is where its path
    // says, below the root, wherever the root itself really is. That is a
    // few look-ups against a dozen for the real paths below.
    if (!linkBelowRoot(root, relative))
        return true;
    std::error_code ec;
    const std::filesystem::path realFile = std::filesystem::canonical(file, ec);
    if (ec)
        return false;
    const std::filesystem::path realRoot = std::filesystem::canonical(root, ec);
    if (ec)
        return false;
    auto f = realFile.begin();
    for (auto r = realRoot.begin(); r != realRoot.end(); ++r, ++f) {
        if (f == realFile.end() || *f != *r)
            return false;
    }
    return f != realFile.end();
}

} // namespace

void Resources::resetRoots()
{
    state().roots = InstallPaths::resourceRoots();
    state().cache.clear();
}

void Resources::addRoot(std::filesystem::path root)
{
    state().roots.push_back(std::move(root));
    state().cache.clear();
}

void Resources::setRoots(std::vector<std::filesystem::path> roots)
{
    state().roots = std::move(roots);
    state().cache.clear();
}

const std::vector<std::filesystem::path>& Resources::roots()
{
    return state().roots;
}

bool Resources::isSafePath(std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find(':') != std::string_view::npos || path.find('\0') != std::string_view::npos)
        return false;
    // Goes through the parts between slashes and refuses only one that is exactly "..": "a/../b"
    // fails, while "a..b" passes.
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash - start);
        if (part == "..")
            return false;
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Resources::locate(std::string_view path,
                                                       const std::vector<std::string>& extensions, std::string* refusal)
{
    auto refuse = [&](const std::string& message) {
        if (refusal)
            *refusal = message;
        else
            Log::error(message);
        return std::nullopt;
    };
    if (!isSafePath(path))
        return refuse("resource path refused, it would leave the resource roots: \"" + std::string(path) + "\"");
    const auto& roots = state().roots;
    for (auto root = roots.rbegin(); root != roots.rend(); ++root) {
        for (const std::string& extension : extensions) {
            const std::filesystem::path relative = std::string(path) + extension;
            std::filesystem::path candidate = *root / relative;
            std::error_code ec;
            if (!std::filesystem::is_regular_file(candidate, ec))
                continue;
            // The text of the path stays inside; a symbolic link on the way
            // may still lead out, so the real file is checked too.
            if (!isInsideRoot(candidate, *root, relative))
                return refuse("resource \"" + std::string(path) + "\" refused: " + candidate.string() +
                              " leads outside its resource root " + root->string());
            return candidate;
        }
    }
    return std::nullopt;
}

bool Resources::exists(std::string_view path, const std::vector<std::string>& extensions)
{
    if (!isSafePath(path))
        return false;
    // The order of the roots doesn't matter here, as any match settles the answer.
    for (const auto& root : state().roots) {
        for (const std::string& extension : extensions) {
            std::error_code ec;
            if (std::filesystem::is_regular_file(root / (std::string(path) + extension), ec))
                return true;
        }
    }
    return false;
}

std::shared_ptr<Asset> Resources::cached(const std::string& key)
{
    auto& cache = state().cache;
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : it->second;
}

void Resources::store(const std::string& key, std::shared_ptr<Asset> asset)
{
    state().cache[key] = std::move(asset);
}

void Resources::unload(std::string_view path)
{
    std::erase_if(state().cache, [&](const auto& entry) {
        const std::string& key = entry.first;
        // Keys are the type name, a bar and the path, so comparing what follows the first bar
        // drops the path for every type it was loaded as.
        const std::size_t bar = key.find('|');
        return std::string_view(key).substr(bar + 1) == path;
    });
}

void Resources::unloadUnused()
{
    // A count of 1 means the cache is the sole owner. An asset held by another cached asset may
    // survive this pass if it is visited before its holder is dropped.
    std::erase_if(state().cache, [](const auto& entry) { return entry.second.use_count() == 1; });
}

void Resources::unloadAll()
{
    // Assets still held elsewhere stay alive, but loading their path again makes a second,
    // separate object.
    state().cache.clear();
}

std::size_t Resources::cachedCount()
{
    return state().cache.size();
}

} // namespace engine
