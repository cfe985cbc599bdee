/*
 * Maps font files read-only and lets holders of the same file version share one mapping. Opening
 * rejects anything but a non-empty regular file within maxBytes, then looks up the file's identity
 * in a process-wide table of weak pointers and maps it only if no live entry is found. The table
 * keeps no file alive: when the last holder lets go, the destructor unmaps the bytes.
 */
#include "platform/render/FontFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace engine {
namespace {

// Identifies one version of one file.
using FileKey = std::tuple<dev_t, ino_t, off_t, std::int64_t, long>;

struct OpenFiles {
    std::mutex mutex;
    std::map<FileKey, std::weak_ptr<const FontFile>> files;
};

OpenFiles& openFiles()
{
    static OpenFiles* files = new OpenFiles; // never destroyed: fonts may outlive static destruction
    return *files;
}

} // namespace

FontFile::~FontFile()
{
    ::munmap(const_cast<unsigned char*>(data_), size_);
}

std::shared_ptr<const FontFile> FontFile::open(const std::filesystem::path& file, std::string& error)
{
    // Non-blocking, so that a pipe in the font's place is refused instead of
    // waiting for a writer; it changes nothing for regular files.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot read the font " + file.string() + " (" + std::strerror(errno) + ")";
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        error = "cannot read the font " + file.string() + " (not a regular file)";
        return nullptr;
    }
    if (status.st_size <= 0) {
        ::close(fd);
        error = "cannot read the font " + file.string() + " (empty)";
        return nullptr;
    }
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        ::close(fd);
        error = "cannot read the font " + file.string() + " (larger than " + std::to_string(maxBytes >> 20) + " MiB)";
        return nullptr;
    }

    // Taken from the open descriptor rather than the path, so the key describes the very file that
    // gets mapped even if the path is replaced meanwhile.
    const FileKey key{status.st_dev, status.st_ino, status.st_size, static_cast<std::int64_t>(status.st_mtim.tv_sec),
                      status.st_mtim.tv_nsec};
    OpenFiles& open = openFiles();
    // Held until return, so two threads opening the same file cannot both miss the table and map
    // it twice.
    std::lock_guard<std::mutex> lock(open.mutex);
    if (auto it = open.files.find(key); it != open.files.end()) {
        if (auto shared = it->second.lock()) {
            ::close(fd);
            return shared;
        }
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // Saved before close(), which may overwrite errno. The mapping itself outlasts the descriptor.
    const int mapError = errno;
    ::close(fd);
    if (mapped == MAP_FAILED) {
        error = "cannot read the font " + file.string() + " (" + std::strerror(mapError) + ")";
        return nullptr;
    }
    std::shared_ptr<const FontFile> made(new FontFile(static_cast<const unsigned char*>(mapped), size));
    // The destructor leaves its entry behind, so expired ones are swept out whenever a new mapping
    // is added.
    for (auto it = open.files.begin(); it != open.files.end();)
        it = it->second.expired() ? open.files.erase(it) : std::next(it);
    open.files[key] = made;
    return made;
}

} // namespace engine
