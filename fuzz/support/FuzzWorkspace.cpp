/*
 * Builds the private folder once, points the engine's resource roots and data path into it, and
 * lets targets swap files there between inputs. The folder lasts as long as the process-wide
 * instance, whose destructor deletes it.
 */
#include "support/FuzzWorkspace.h"

#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/resources/Resources.h"

#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <stdexcept>
#include <system_error>

FuzzWorkspace& FuzzWorkspace::instance()
{
    static FuzzWorkspace workspace;
    return workspace;
}

FuzzWorkspace::FuzzWorkspace()
{
    // A memory-backed folder when there is one: the atomic writer syncs
    // every file it writes, which on a disk costs more than the reader.
    std::error_code ec;
    const std::filesystem::path memory = "/dev/shm";
    // A /dev/shm that exists but cannot be written falls back to the temporary folder too.
    const std::filesystem::path parent =
        std::filesystem::is_directory(memory, ec) && ::access(memory.c_str(), W_OK) == 0
            ? memory
            : std::filesystem::temp_directory_path();
    std::string pattern = (parent / "crust-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern must be a writable string and holds the real
    // path afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    folder_ = pattern;
    std::filesystem::create_directories(resources());
    std::filesystem::create_directories(folder_ / "data");
    engine::Log::setStderrLevel(engine::LogLevel::Assertion);
    engine::Resources::setRoots({CRUST_BUILTIN_RESOURCES, resources()});
    engine::Platform::setPersistentDataPath(folder_ / "data");
}

FuzzWorkspace::~FuzzWorkspace()
{
    // Errors go into ec and are dropped, since a destructor must not throw.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::filesystem::path FuzzWorkspace::writeFile(const std::string& relative, std::string_view bytes)
{
    // Pass a relative path: joining an absolute one would discard folder_ and write elsewhere.
    const std::filesystem::path file = folder_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the bytes, so a reader opening the returned path sees the whole file.
    out.close();
    engine::Resources::unloadAll();
    return file;
}

void FuzzWorkspace::remove(const std::string& relative)
{
    std::error_code ec;
    std::filesystem::remove_all(folder_ / relative, ec);
}
