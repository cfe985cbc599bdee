#include "platform/core/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

bool crashBeforeRename = false;

std::string describeErrno()
{
    return std::strerror(errno);
}

} // namespace

void AtomicFile::simulateCrashBeforeRename(bool enabled)
{
    crashBeforeRename = enabled;
}

bool AtomicFile::write(const std::filesystem::path& target, std::string_view bytes, std::string& error)
{
    std::error_code ec;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    const std::filesystem::path temporary = target.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + temporary.string() + ": " + describeErrno();
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = "cannot write " + temporary.string() + ": " + describeErrno();
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        error = "cannot sync " + temporary.string() + ": " + describeErrno();
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    ::close(fd);
    if (crashBeforeRename)
        return true;
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = "cannot replace " + target.string() + ": " + describeErrno();
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool AtomicFile::read(const std::filesystem::path& source, std::string& bytes)
{
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
    return !in.bad();
}

std::filesystem::path AtomicFile::keepAside(const std::filesystem::path& damaged)
{
    const std::filesystem::path aside = damaged.string() + ".damaged";
    std::error_code ec;
    std::filesystem::rename(damaged, aside, ec);
    return aside;
}

} // namespace engine
