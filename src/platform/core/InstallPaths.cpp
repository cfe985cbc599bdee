/*
 * Works out from the running binary's path whether the game is installed, and picks resource roots
 * and module path to match. Both choices rest on installedResources, so they agree for the same
 * binary. The roots are computed once and kept; the module path is worked out on each call.
 */
#include "platform/core/InstallPaths.h"

#include <system_error>

#ifndef CRUST_BUILTIN_RESOURCES
#define CRUST_BUILTIN_RESOURCES "assets/Resources"
#endif
#ifndef CRUST_INSTALLED_MODULE_DIR
#define CRUST_INSTALLED_MODULE_DIR "lib/crust-courier"
#endif
#ifndef CRUST_GENERATED_RESOURCES
#define CRUST_GENERATED_RESOURCES "generated/Resources"
#endif

namespace engine {

std::filesystem::path InstallPaths::installedResources(const std::filesystem::path& executable)
{
    // A folder of tables marks a real resource tree, not a stray folder name.
    const std::filesystem::path candidate =
        executable.parent_path().parent_path() / "share" / "crust-courier" / "Resources";
    // With an error code, a missing or unreadable folder reads as not installed instead of
    // throwing.
    std::error_code ec;
    if (std::filesystem::is_directory(candidate / "xmlData", ec))
        return candidate;
    return {};
}

std::filesystem::path InstallPaths::windowModule(const std::filesystem::path& executable,
                                                 const std::filesystem::path& moduleFile)
{
    if (installedResources(executable).empty())
        return executable.parent_path() / moduleFile;
    // /opt/game/bin/play gives /opt/game, then the module folder. An absolute module folder would
    // replace that prefix, as path's / operator does.
    return executable.parent_path().parent_path() / CRUST_INSTALLED_MODULE_DIR / moduleFile;
}

const std::vector<std::filesystem::path>& InstallPaths::resourceRoots()
{
    static const std::vector<std::filesystem::path> roots = [] {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            if (std::filesystem::path installed = installedResources(self); !installed.empty())
                return std::vector<std::filesystem::path>{installed};
        }
        // Also reached when the link cannot be read. Relative roots here depend on the working
        // directory.
        return std::vector<std::filesystem::path>{CRUST_BUILTIN_RESOURCES, CRUST_GENERATED_RESOURCES};
    }();
    return roots;
}

} // namespace engine
