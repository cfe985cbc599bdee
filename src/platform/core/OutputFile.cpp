/*
 * Opens output files in two checks: by path first, for a clear message, then on the open
 * descriptor, which can no longer be swapped. Nothing is emptied until the second check has
 * passed. Each failure after opening closes the descriptor; on success the stream owns it.
 */
#include "platform/core/OutputFile.h"

#include "platform/core/FileKind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

std::string OutputFile::whatElse(const std::filesystem::path& file)
{
    // A missing file counts as writable, since open creates it.
    const std::string kind = FileKind::of(file);
    return kind == "missing" ? "" : kind;
}

std::FILE* OutputFile::open(const std::filesystem::path& file, Mode mode, std::string& error)
{
    if (const std::string other = whatElse(file); !other.empty()) {
        error = "it is " + other + ", not a regular file";
        return nullptr;
    }
    // Without O_TRUNC, so that what turns out to be no regular file (swapped
    // in since the look above) is left untouched; without waiting on a pipe.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (mode == Mode::Append ? O_APPEND : 0);
    const int fd = ::open(file.c_str(), flags, 0644);
    if (fd < 0) {
        // A non-blocking, write-only open of a pipe without a reader fails with ENXIO.
        error = errno == ENXIO ? std::string("it is a named pipe, not a regular file") : std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "it is " + FileKind::ofMode(info.st_mode) + ", not a regular file";
        ::close(fd);
        return nullptr;
    }
    // Replace empties the file here, in place of O_TRUNC. O_NONBLOCK served only the opening, so
    // it is cleared before the stream writes.
    if ((mode == Mode::Replace && ::ftruncate(fd, 0) != 0) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // Unlike fopen, fdopen with "wb" does not truncate.
    std::FILE* stream = ::fdopen(fd, mode == Mode::Append ? "ab" : "wb");
    if (!stream) {
        error = std::strerror(errno);
        ::close(fd);
    }
    return stream;
}

} // namespace engine
