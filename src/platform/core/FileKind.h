#pragma once
#include <filesystem>
#include <string>

namespace engine {

// What stands at a path, told without opening it (so never blocking on a
// pipe or a device), for readers and writers that take regular files only.
class FileKind {
public:
    // "" for a regular file; "missing" when nothing is there; else its kind:
    // "a folder", "a named pipe", "a character device", "a block device",
    // "a socket". "" too when it cannot be told (the open that follows
    // then says why).
    static std::string of(const std::filesystem::path& file);
    // The kind of a file of stat mode `mode`, as of() names it; "" for a
    // regular file.
    static std::string ofMode(unsigned mode);
};

} // namespace engine
