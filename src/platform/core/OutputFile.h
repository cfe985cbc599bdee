#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

namespace engine {

// Opens a file the game writes to (a trace, a screenshot, an event file),
// refusing anything but a regular file: a pipe would block the writer for
// ever, a device could swallow or never take the bytes.
class OutputFile {
public:
    enum class Mode {
        Replace, // emptied first, as fopen "wb"
        Append,  // written at its end, as fopen "ab"
    };

    // The open stream (the caller closes it), created when missing; nullptr
    // with `error` ("it is a named pipe, not a regular file", or the system's
    // reason) when it cannot be opened or is no regular file. Never waits
    // on the file, and leaves a file it refuses as it was.
    static std::FILE* open(const std::filesystem::path& file, Mode mode, std::string& error);

    // "" when `file` is missing or a regular file, so that it may be
    // written; else what it is (FileKind: "a named pipe", "a folder", ...).
    static std::string whatElse(const std::filesystem::path& file);
};

} // namespace engine
