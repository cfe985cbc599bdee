#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Whole-file writes that a crash cannot leave half done: the bytes go to a
// temporary file in the same folder, which is flushed, synced and renamed
// over the target. Readers see the old file or the new one, never a mix.
class AtomicFile {
public:
    // False (with `error` set) when any step fails; the old file is untouched then.
    static bool write(const std::filesystem::path& target, std::string_view bytes, std::string& error);
    // The whole file, or false if it cannot be read.
    static bool read(const std::filesystem::path& source, std::string& bytes);
    // Moves a damaged file aside as "<name>.damaged" (replacing an older one)
    // so that it is kept for inspection and never silently overwritten.
    static std::filesystem::path keepAside(const std::filesystem::path& damaged);

    // Test seam: when set, write() stops after writing and syncing the
    // temporary file, before the rename, as a crash there would.
    static void simulateCrashBeforeRename(bool enabled);
};

} // namespace engine
