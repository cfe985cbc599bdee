/*
 * Puts the file type bits of a stat mode into words, so that callers can refuse anything but a
 * regular file.
 */
#include "platform/core/FileKind.h"

#include <sys/stat.h>

#include <cerrno>

namespace engine {

std::string FileKind::ofMode(unsigned mode)
{
    if (S_ISREG(mode))
        return "";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

std::string FileKind::of(const std::filesystem::path& file)
{
    struct stat info {};
    // ENOTDIR means a parent in the path is not a folder, so nothing can stand there.
    if (::stat(file.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "missing" : "";
    return ofMode(info.st_mode);
}

} // namespace engine
