#pragma once
#include <filesystem>
#include <vector>

namespace engine {

// Where the game's own files are. An installed game keeps them beside its
// binary, in <prefix>/share/crust-courier/Resources for <prefix>/bin; a game
// run from its build tree uses the source assets and the clips the build
// generated. Decided once, from the running binary's own location, so an
// installed game runs from any folder and never needs the source tree.
class InstallPaths {
public:
    // The built-in resource roots, lowest first: the installed Resources
    // folder alone, or the source assets and the generated tree.
    static const std::vector<std::filesystem::path>& resourceRoots();
    // The installed Resources folder beside `executable`, or empty when
    // there is none (a build-tree binary).
    static std::filesystem::path installedResources(const std::filesystem::path& executable);
    // The window module (WindowModule) the binary `executable` opens for a
    // window run: <prefix>/<libdir>/crust-courier/<moduleFile> when the
    // binary is installed, else beside the binary.
    static std::filesystem::path windowModule(const std::filesystem::path& executable,
                                              const std::filesystem::path& moduleFile);
};

} // namespace engine
