// A preloaded library (LD_PRELOAD) that injects faults into the file calls a
// program makes inside one folder, for the crash-at-every-write harness
// (tests/app/CrashAtEveryWriteTest.cpp). It sits between the program and the
// C library, so it sees every writer of the game (the atomic file writer,
// the event file's stdio appends, streams), not only the ones that go
// through a seam of ours.
//
// Environment:
//   CRUST_FAULT_DIR    only calls on files under this folder count (required)
//   CRUST_FAULT_FAMILY "write" (open for writing, write, sync, rename,
//                      unlink, truncate, mkdir, stdio writes) or "read"
//                      (open for reading, read, stdio reads)
//   CRUST_FAULT_AT     the counted call, from 1, that meets the fault; 0 or
//                      unset: none, only counting
//   CRUST_FAULT_KIND   "kill": the process kills itself with SIGKILL just
//                      before that call; otherwise an errno name the call
//                      fails with from then on ("EIO", "ENOSPC")
//   CRUST_FAULT_LOG    when set, every counted call is appended to this
//                      file as "<n> <call> <path>" (outside the folder)
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>

namespace {

// Filled once by settings() and only read after that. While ready is false, which is how it stays
// when no folder is given, insideFolder and faulted turn every call away and the wrappers simply
// forward to the C library.
struct Settings {
    char folder[PATH_MAX] = {};
    std::size_t folderLength = 0;
    bool writeFamily = true;
    long at = 0;
    bool kill = false;
    // Stands for any kind other than "kill" and "ENOSPC", so an unknown errno name also fails with
    // EIO.
    int errorNumber = EIO;
    char log[PATH_MAX] = {};
    bool ready = false;
};

Settings& settings()
{
    // The environment is read at the first call that needs it; changing it later in the process
    // has no effect.
    static Settings s = [] {
        Settings made;
        const char* folder = getenv("CRUST_FAULT_DIR");
        if (!folder || !*folder)
            return made;
        // Symbolic links are resolved because fdInsideFolder compares this text with the resolved
        // paths that /proc gives. A folder that cannot be resolved, for example one not made yet,
        // is kept as it was written.
        if (!realpath(folder, made.folder)) {
            strncpy(made.folder, folder, sizeof made.folder - 1);
        }
        made.folderLength = strlen(made.folder);
        const char* family = getenv("CRUST_FAULT_FAMILY");
        // Only the exact word "read" selects the read family; unset or anything else means writes.
        made.writeFamily = !family || strcmp(family, "read") != 0;
        // Text that is not a number gives 0, which means counting without a fault.
        if (const char* at = getenv("CRUST_FAULT_AT"))
            made.at = strtol(at, nullptr, 10);
        const char* kind = getenv("CRUST_FAULT_KIND");
        // An unset kind also means kill, though that matters only when a positive call number is
        // set.
        made.kill = !kind || strcmp(kind, "kill") == 0;
        if (kind && strcmp(kind, "ENOSPC") == 0)
            made.errorNumber = ENOSPC;
        if (const char* log = getenv("CRUST_FAULT_LOG"))
            strncpy(made.log, log, sizeof made.log - 1);
        made.ready = true;
        return made;
    }();
    return s;
}

// One count for the whole process, shared by its threads; being atomic, it gives no two calls the
// same number.
std::atomic<long> counted{0};

// RTLD_NEXT searches the libraries after this one, so it finds the C library's function and not
// the wrapper of the same name here, which would call itself forever. Callers keep the result in a
// static, so each looks it up once.
template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool insideFolder(const char* path)
{
    const Settings& s = settings();
    if (!s.ready || !path)
        return false;
    char absolute[PATH_MAX];
    // A relative path is put behind the working directory: "x" in /tmp/a becomes /tmp/a/x.
    if (path[0] != '/') {
        if (!getcwd(absolute, sizeof absolute))
            return false;
        const std::size_t length = strlen(absolute);
        snprintf(absolute + length, sizeof absolute - length, "/%s", path);
        path = absolute;
    }
    // The character after the prefix must be a slash or the end, so with the folder /tmp/a both
    // /tmp/a and /tmp/a/x match, but /tmp/ab does not.
    return strncmp(path, s.folder, s.folderLength) == 0 && (path[s.folderLength] == '/' || path[s.folderLength] == 0);
}

// Finds the path of an open descriptor through its link in /proc and leaves it in `path`, where
// faultedFd takes it for the log. A descriptor that is not open has no link, so the call goes on
// uncounted and the C library reports the error.
bool fdInsideFolder(int fd, char* path, std::size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, size - 1);
    if (n <= 0)
        return false;
    // readlink writes no terminator; the size - 1 above keeps room for this one.
    path[n] = 0;
    return insideFolder(path);
}

void note(long n, const char* call, const char* path)
{
    const Settings& s = settings();
    if (!s.log[0])
        return;
    // The log is written with the C library's own functions, since going through the wrappers
    // would run the fault check again from inside it.
    static auto realOpen = next<int (*)(const char*, int, ...)>("open");
    static auto realWrite = next<ssize_t (*)(int, const void*, size_t)>("write");
    // Opened and closed for each line, with nothing buffered, so the line is already in the file
    // when a kill follows.
    const int fd = realOpen(s.log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char line[PATH_MAX + 64];
    const int length = snprintf(line, sizeof line, "%ld %s %s\n", n, call, path ? path : "?");
    if (length > 0)
        realWrite(fd, line, static_cast<std::size_t>(length));
    close(fd);
}

// Counts a call of `writeFamily` on `path`; true when it must fail (errno
// set). Kills the process when that is the fault.
bool faulted(bool writeFamily, const char* call, const char* path)
{
    const Settings& s = settings();
    if (!s.ready || writeFamily != s.writeFamily)
        return false;
    // Counting comes before the fault is considered, so a run with no fault numbers its calls the
    // same way as one with a fault. The log line also comes first, so the call that is hit is in
    // the log.
    const long n = ++counted;
    note(n, call, path);
    // With CRUST_FAULT_AT=3, calls 1 and 2 pass; an errno fault then fails 3, 4 and all later
    // ones.
    if (s.at <= 0 || n < s.at)
        return false;
    if (s.kill) {
        // SIGKILL cannot be caught, so no destructor runs and no stream is flushed: the folder
        // stays as the calls before this one left it.
        if (n == s.at)
            raise(SIGKILL);
        return false;
    }
    errno = s.errorNumber;
    return true;
}

bool faultedPath(bool writeFamily, const char* call, const char* path)
{
    // The folder test comes first, so calls elsewhere take no number and leave no log line.
    return insideFolder(path) && faulted(writeFamily, call, path);
}

bool faultedFd(bool writeFamily, const char* call, int fd)
{
    char path[PATH_MAX];
    // The order matters: fdInsideFolder fills in the path that faulted logs.
    return fdInsideFolder(fd, path, sizeof path) && faulted(writeFamily, call, path);
}

// O_RDONLY is 0 and cannot be tested for, so a read is an open with none of these flags. O_CREAT
// counts as a write even on a read-only open, as it may make the file.
bool writes(int flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0;
}

// "r" and "rb" are reads; "r+" is a write, as it allows both.
bool streamWrites(const char* mode)
{
    return mode && (strchr(mode, 'w') || strchr(mode, 'a') || strchr(mode, '+'));
}

mode_t modeOf(int flags, va_list args)
{
    // A caller passes the mode only when the flags may create a file, and reading an argument that
    // was not passed is undefined.
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

// Pattern of the wrappers below: ask for a fault, and if there is one return the call's failure
// value with errno already set, without reaching the C library; otherwise pass the arguments on
// unchanged.
int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    if (faultedPath(writes(flags), writes(flags) ? "open-write" : "open-read", path))
        return -1;
    static auto real = next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

// A separate symbol that programs built for large files call; it logs under the same names as
// open.
int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    if (faultedPath(writes(flags), writes(flags) ? "open-write" : "open-read", path))
        return -1;
    static auto real = next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    // insideFolder resolves against the working directory, so a path relative to another directory
    // descriptor cannot be judged and passes uncounted.
    if ((dirfd == AT_FDCWD || path[0] == '/') &&
        faultedPath(writes(flags), writes(flags) ? "open-write" : "open-read", path))
        return -1;
    static auto real = next<int (*)(int, const char*, int, ...)>("openat");
    return real(dirfd, path, flags, mode);
}

int creat(const char* path, mode_t mode)
{
    if (faultedPath(true, "creat", path))
        return -1;
    static auto real = next<int (*)(const char*, mode_t)>("creat");
    return real(path, mode);
}

ssize_t write(int fd, const void* bytes, size_t size)
{
    // A fault writes nothing at all; there are no partial writes.
    if (faultedFd(true, "write", fd))
        return -1;
    static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    return real(fd, bytes, size);
}

ssize_t pwrite64(int fd, const void* bytes, size_t size, off64_t at)
{
    if (faultedFd(true, "pwrite", fd))
        return -1;
    static auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return real(fd, bytes, size, at);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    // Counts as one call however many parts it has.
    if (faultedFd(true, "writev", fd))
        return -1;
    static auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    return real(fd, parts, count);
}

int fsync(int fd)
{
    if (faultedFd(true, "fsync", fd))
        return -1;
    static auto real = next<int (*)(int)>("fsync");
    return real(fd);
}

int fdatasync(int fd)
{
    if (faultedFd(true, "fdatasync", fd))
        return -1;
    static auto real = next<int (*)(int)>("fdatasync");
    return real(fd);
}

int ftruncate(int fd, off_t length)
{
    if (faultedFd(true, "ftruncate", fd))
        return -1;
    static auto real = next<int (*)(int, off_t)>("ftruncate");
    return real(fd, length);
}

int rename(const char* from, const char* to)
{
    // Judged by the destination alone: a move into the folder counts, a move out of it does not.
    // On a fault both names stay as they were.
    if (faultedPath(true, "rename", to))
        return -1;
    static auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    // A destination relative to the working directory is one insideFolder can resolve. The three
    // rename calls share one log name.
    if (toDir == AT_FDCWD && faultedPath(true, "rename", to))
        return -1;
    static auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    if (toDir == AT_FDCWD && faultedPath(true, "rename", to))
        return -1;
    static auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return real(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to)
{
    // The new name decides, as for rename.
    if (faultedPath(true, "link", to))
        return -1;
    static auto real = next<int (*)(const char*, const char*)>("link");
    return real(from, to);
}

int unlink(const char* path)
{
    if (faultedPath(true, "unlink", path))
        return -1;
    static auto real = next<int (*)(const char*)>("unlink");
    return real(path);
}

int mkdir(const char* path, mode_t mode)
{
    if (faultedPath(true, "mkdir", path))
        return -1;
    static auto real = next<int (*)(const char*, mode_t)>("mkdir");
    return real(path, mode);
}

ssize_t read(int fd, void* bytes, size_t size)
{
    // The file behind the descriptor decides, so reads from pipes or files elsewhere do not use up
    // numbers meant for the folder.
    if (faultedFd(false, "read", fd))
        return -1;
    static auto real = next<ssize_t (*)(int, void*, size_t)>("read");
    return real(fd, bytes, size);
}

ssize_t pread64(int fd, void* bytes, size_t size, off64_t at)
{
    if (faultedFd(false, "pread", fd))
        return -1;
    static auto real = next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    return real(fd, bytes, size, at);
}

FILE* fopen(const char* path, const char* mode)
{
    // Stdio inside the C library does not come back through the open, read and write wrappers, so
    // stream calls are counted here in their own right.
    if (faultedPath(streamWrites(mode), streamWrites(mode) ? "fopen-write" : "fopen-read", path))
        return nullptr;
    static auto real = next<FILE* (*)(const char*, const char*)>("fopen");
    return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    if (faultedPath(streamWrites(mode), streamWrites(mode) ? "fopen-write" : "fopen-read", path))
        return nullptr;
    static auto real = next<FILE* (*)(const char*, const char*)>("fopen64");
    return real(path, mode);
}

size_t fwrite(const void* bytes, size_t size, size_t count, FILE* stream)
{
    // Every fwrite counts, even one that only fills the stream's buffer.
    if (faultedFd(true, "fwrite", fileno(stream)))
        return 0;
    static auto real = next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    return real(bytes, size, count, stream);
}

int fflush(FILE* stream)
{
    // A null stream means all open streams and has no single file to judge, so it passes
    // uncounted.
    if (stream && faultedFd(true, "fflush", fileno(stream)))
        return EOF;
    static auto real = next<int (*)(FILE*)>("fflush");
    return real(stream);
}

int fclose(FILE* stream)
{
    // Looked up before the check because the stream is closed on both paths.
    static auto real = next<int (*)(FILE*)>("fclose");
    // A stream's buffered bytes reach the file here.
    if (faultedFd(true, "fclose", fileno(stream))) {
        // The real close still runs so that the stream is released; it may change errno, so the
        // injected error is put back after it.
        const int error = errno;
        real(stream);
        errno = error;
        return EOF;
    }
    return real(stream);
}

size_t fread(void* bytes, size_t size, size_t count, FILE* stream)
{
    // No items read, with the reason in errno.
    if (faultedFd(false, "fread", fileno(stream)))
        return 0;
    static auto real = next<size_t (*)(void*, size_t, size_t, FILE*)>("fread");
    return real(bytes, size, count, stream);
}

} // extern "C"
