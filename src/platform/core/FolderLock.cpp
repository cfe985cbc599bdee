/*
 * Keeps a data folder to one holder by means of an flock on a file inside it. The open descriptor
 * is the whole state: acquire stores it only once lock and note are done, and release closes it. A
 * process that loses the race reads the winner's process id from the same file for its message.
 */
#include "platform/core/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

FolderLock::~FolderLock()
{
    release();
}

void FolderLock::release()
{
    if (fd_ < 0)
        return;
    ::close(fd_); // closing lets go of the lock
    fd_ = -1;
}

FolderLock::Result FolderLock::acquire(const std::filesystem::path& folder, std::string& error)
{
    // Needed even for the same folder: flock treats a second open of the file as a rival, so our
    // own older descriptor would make this Busy.
    release();
    const std::filesystem::path file = folder / fileName;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = "cannot make the lock file " + file.string() + ": " + std::strerror(errno);
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, as pread and close may change errno.
        const int cause = errno;
        char text[32] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        ::close(fd);
        if (cause != EWOULDBLOCK) {
            error = "cannot lock " + file.string() + ": " + std::strerror(cause);
            return Result::Unavailable;
        }
        std::string holder(text, n > 0 ? static_cast<std::size_t>(n) : 0);
        // "4242\n" becomes "4242"; text that starts with no digit becomes empty, and the message
        // then leaves the process out.
        holder = holder.substr(0, holder.find_first_not_of("0123456789"));
        error = "the data folder " + folder.string() + " is in use by another running game" +
                (holder.empty() ? std::string() : " (process " + holder + ")") + "; only one may use it at a time";
        return Result::Busy;
    }
    // Who holds it, for the message of the next one to try.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied only under the lock, so a loser never wipes the holder's id.
    if (::ftruncate(fd, 0) == 0) {
        const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
        (void)written; // the lock holds without its note
    }
    fd_ = fd;
    return Result::Held;
}

} // namespace engine
