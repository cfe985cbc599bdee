/*
 * Replaces files through a synced temporary and a rename, reads them with the cause of any
 * failure, and moves damaged ones to a free name. The public reads all end in readPart, which
 * opens the path once and judges the file by that descriptor. Simulated faults sit in one
 * process-wide record without a lock; write, readPart and keepAside consult it, and it stays in
 * force until changed or cleared.
 */
#include "platform/core/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

// The defaults mean "no fault", which clearFaults relies on when it assigns a fresh record.
struct Faults {
    bool crashBeforeRename = false;
    std::filesystem::path readFile;
    int readError = 0;
    std::size_t readAfter = 0;
    int keepAsideError = 0;
};

Faults& faults()
{
    static Faults f;
    return f;
}

// Reads errno, so callers build their message before close() or unlink() can overwrite it.
std::string describeErrno()
{
    return std::strerror(errno);
}

// Makes "a/../b.txt" and "b.txt" compare equal without needing the file to exist. Symbolic links
// are not followed, so two names for one file through a link still differ.
std::filesystem::path comparable(const std::filesystem::path& file)
{
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(file, ec);
    return (ec ? file : full).lexically_normal();
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// rename() that fails with EEXIST instead of replacing `to`.
int renameNoReplace(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    // These errors mean the flag is not supported. Others, EEXIST among them, go back to the
    // caller, who reads errno to decide what to do next.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
    // A file system without that flag: a hard link cannot replace either.
    if (::link(from, to) != 0)
        return -1;
    // Both names exist at this point. If the old one cannot be removed, the new one is taken back,
    // and errno is saved because that unlink() may change it.
    if (::unlink(from) != 0) {
        const int saved = errno;
        ::unlink(to);
        errno = saved;
        return -1;
    }
    return 0;
}

// A temporary name no other writer uses at the same time: this process's
// id and a count, "<target>.tmp.<pid>.<n>".
std::filesystem::path temporaryFor(const std::filesystem::path& target)
{
    static std::atomic<unsigned> count{0};
    // The atomic increment gives threads writing at once different numbers: the first temporary of
    // process 1234 ends in ".tmp.1234.1".
    const std::string suffix = ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++count);
    // A target whose name leaves no room for the suffix gets a temporary
    // named after nothing but the suffix, in the same folder.
    if (target.filename().string().size() + suffix.size() > NAME_MAX)
        return target.parent_path() / suffix;
    return target.string() + suffix;
}

// Removes the temporaries of `target` that writers which have ended (a
// crash before their rename) left behind; those of live writers stay.
void removeAbandonedTemporaries(const std::filesystem::path& target)
{
    const std::string prefix = target.filename().string() + ".tmp.";
    std::error_code ec;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        const std::string rest = name.substr(prefix.size());
        const long pid = std::strtol(rest.c_str(), nullptr, 10);
        // For "save.tmp.1234.7" the rest is "1234.7", and strtol stops at the dot with 1234. Zero
        // and negative numbers are left out because kill() takes them as process groups. Signal 0
        // delivers nothing and only tests; ESRCH alone proves the process gone, as EPERM would
        // mean it runs under another user.
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove(entry.path(), ec);
    }
}

} // namespace

void AtomicFile::simulateCrashBeforeRename(bool enabled)
{
    faults().crashBeforeRename = enabled;
}

void AtomicFile::simulateReadError(const std::filesystem::path& file, int errorNumber, std::size_t afterBytes)
{
    Faults& f = faults();
    f.readFile = comparable(file);
    f.readError = errorNumber;
    f.readAfter = afterBytes;
}

void AtomicFile::simulateKeepAsideError(int errorNumber)
{
    faults().keepAsideError = errorNumber;
}

void AtomicFile::clearFaults()
{
    faults() = Faults{};
}

bool AtomicFile::write(const std::filesystem::path& target, std::string_view bytes, std::string& error)
{
    std::error_code ec;
    // A failure here is not reported by itself: the open() below then fails and supplies the
    // error.
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    removeAbandonedTemporaries(target);
    const std::filesystem::path temporary = temporaryFor(target);
    // O_EXCL makes an existing file of this name an error instead of writing into it.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + temporary.string() + ": " + describeErrno();
        return false;
    }
    std::size_t written = 0;
    // One write() may take fewer bytes than offered: after 10 of 25, the next call offers the
    // remaining 15. With empty `bytes` the loop is skipped and the target becomes an empty file.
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
    // The sync has to come before the rename. Otherwise a power loss could leave the target's name
    // on a file whose data never reached the disk.
    if (::fsync(fd) != 0) {
        error = "cannot sync " + temporary.string() + ": " + describeErrno();
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    ::close(fd);
    // Leaves the finished temporary on disk and the target as it was, yet reports success.
    if (faults().crashBeforeRename)
        return true;
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = "cannot replace " + target.string() + ": " + describeErrno();
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    // The target is already replaced, so a folder that cannot be opened or synced does not change
    // the result.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

AtomicFile::ReadStatus AtomicFile::read(const std::filesystem::path& source, std::string& bytes, std::string& error,
                                        std::size_t maxBytes)
{
    std::size_t size = 0;
    // With no limit on `length`, only `maxBytes` bounds the read; the size found is not passed on.
    return readPart(source, bytes, error, maxBytes, std::numeric_limits<std::size_t>::max(), size);
}

AtomicFile::ReadStatus AtomicFile::readStart(const std::filesystem::path& source, std::size_t length,
                                             std::string& bytes, std::size_t& fileSize, std::string& error)
{
    return readPart(source, bytes, error, std::numeric_limits<std::size_t>::max(), length, fileSize);
}

AtomicFile::ReadStatus AtomicFile::readPart(const std::filesystem::path& source, std::string& bytes, std::string& error,
                                            std::size_t maxBytes, std::size_t length, std::size_t& fileSize)
{
    const Faults& f = faults();
    const bool faulty = !f.readFile.empty() && comparable(source) == f.readFile;
    Descriptor file;
    // Leaves the descriptor at -1 with errno set, so the simulated error takes the same path as a
    // real failed open(). An error number of ENOENT therefore gives Missing.
    if (faulty && f.readAfter == 0 && f.readError != 0)
        errno = f.readError;
    else
        // Never blocks on a pipe or a device; regular files ignore the flag.
        file.fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file.fd < 0) {
        // ENOTDIR means that a part of the path which should be a folder is something else, so
        // nothing can exist below it.
        if (errno == ENOENT || errno == ENOTDIR)
            return ReadStatus::Missing;
        error = describeErrno();
        return ReadStatus::Failed;
    }
    struct stat info {};
    // Asks the descriptor and not the path, so the answers concern the file being read even if a
    // rename gives its name to another meanwhile.
    if (::fstat(file.fd, &info) != 0) {
        error = describeErrno();
        return ReadStatus::Failed;
    }
    if (S_ISDIR(info.st_mode)) {
        error = "it is a folder, not a file";
        return ReadStatus::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "it is not a regular file";
        return ReadStatus::Failed;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size > maxBytes) {
        error =
            "it holds " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " it may have";
        return ReadStatus::Failed;
    }
    // The fewest bytes that count as complete: a file of 100 bytes wants 10 for a `length` of 10,
    // and 100 for a `length` of 500.
    const std::size_t wanted = std::min(size, length);
    std::string content;
    content.reserve(wanted);
    char chunk[64 * 1024];
    // Runs towards `length`, not `wanted`, so a whole-file read goes on to the real end even when
    // the file has grown since fstat().
    while (content.size() < length) {
        std::size_t want = std::min(sizeof chunk, length - content.size());
        // Cuts the read short at the fault: with readAfter at 10 the first read asks for at most
        // 10 bytes, and once 10 are held `want` is 0, which sets off the fault below.
        if (faulty && f.readAfter >= content.size())
            want = std::min(want, f.readAfter - content.size());
        ssize_t n = 0;
        if (faulty && want == 0) {
            // An error number of 0 leaves n at 0, which looks like the end of the file.
            if (f.readError != 0) {
                errno = f.readError;
                n = -1;
            }
        } else {
            n = ::read(file.fd, chunk, want);
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = describeErrno() + " after " + std::to_string(content.size()) + " bytes";
            return ReadStatus::Failed;
        }
        if (n == 0)
            break;
        // The earlier check saw only the size at opening; this one stops a file that grows during
        // the read.
        if (content.size() + static_cast<std::size_t>(n) > maxBytes) {
            error = "it grew past the " + std::to_string(maxBytes) + " bytes it may have";
            return ReadStatus::Failed;
        }
        content.append(chunk, static_cast<std::size_t>(n));
    }
    if (content.size() < wanted) {
        error = "it ended after " + std::to_string(content.size()) + " of its " + std::to_string(size) + " bytes";
        return ReadStatus::Failed;
    }
    // The outputs are assigned only here, so every failure above leaves the caller's values as
    // they were.
    bytes = std::move(content);
    fileSize = size;
    return ReadStatus::Read;
}

bool AtomicFile::read(const std::filesystem::path& source, std::string& bytes)
{
    std::string unusedError;
    return read(source, bytes, unusedError) == ReadStatus::Read;
}

std::optional<std::filesystem::path> AtomicFile::keepAside(const std::filesystem::path& damaged, std::string& error)
{
    if (faults().keepAsideError != 0) {
        error = "cannot move " + damaged.string() + " aside: " + std::strerror(faults().keepAsideError);
        return std::nullopt;
    }
    const std::string base = damaged.string() + ".damaged";
    // Trying a name and claiming it are one step, so two processes moving files aside cannot take
    // the same name.
    for (int copy = 1; copy <= 10000; ++copy) {
        const std::filesystem::path aside = copy == 1 ? base : base + "." + std::to_string(copy);
        if (renameNoReplace(damaged.c_str(), aside.c_str()) == 0)
            return aside;
        // Only a taken name is worth another number; a different error ends the search with its
        // cause.
        if (errno != EEXIST) {
            error = "cannot move " + damaged.string() + " to " + aside.string() + ": " + describeErrno();
            return std::nullopt;
        }
    }
    error = "cannot move " + damaged.string() + " aside: every name up to " + base + ".10000 is taken";
    return std::nullopt;
}

} // namespace engine
