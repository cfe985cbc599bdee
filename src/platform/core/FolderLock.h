#pragma once
#include <filesystem>
#include <string>

namespace engine {

// Keeps a folder to one process at a time: a lock file in it, locked for as
// long as this lives (or the process does; the system lets go of a crashed
// holder's lock). Two games on one data folder would each save over what
// the other saved.
class FolderLock {
public:
    enum class Result {
        Held,        // this process has the folder
        Busy,        // another process has it; `error` names the folder and that process
        Unavailable, // no lock file could be made (a read-only or missing folder); `error` says why
    };

    // The lock file's name in the folder; it holds the holder's process id.
    static constexpr const char* fileName = "instance.lock";

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes `folder`, letting go of any folder held before. Never waits.
    Result acquire(const std::filesystem::path& folder, std::string& error);
    // Lets go; nothing when nothing is held. The lock file stays.
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace engine
