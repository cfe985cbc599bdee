#pragma once
#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Whole-file writes that a crash cannot leave half done: the bytes go to a
// temporary file in the same folder, which is flushed, synced and renamed
// over the target. Readers see the old file or the new one, never a mix.
// Each write has a temporary name of its own ("<target>.tmp.<pid>.<n>"),
// so writers at the same time never share one; a write removes those that
// writers no longer running left behind.
//
// Whole-file reads that tell "nothing there" from "there but unreadable",
// so that a caller never mistakes a read error for a missing or damaged
// file and replaces what it could not read.
class AtomicFile {
public:
    enum class ReadStatus {
        Read,    // `bytes` holds the whole file
        Missing, // nothing at that path (or a folder on the way is missing)
        Failed,  // something is there but was not read whole; see `error`
    };

    // False (with `error` set) when any step fails; the old file is untouched then.
    static bool write(const std::filesystem::path& target, std::string_view bytes, std::string& error);

    // The whole file. Failed when the path is not a regular file (a folder,
    // a device), the file is larger than `maxBytes`, a read fails, or the
    // reads end before the size the file had when opened. `error` is then
    // the cause, without the file name. `bytes` changes only on Read.
    static ReadStatus read(const std::filesystem::path& source, std::string& bytes, std::string& error,
                           std::size_t maxBytes = std::numeric_limits<std::size_t>::max());
    // True only when the whole file was read.
    static bool read(const std::filesystem::path& source, std::string& bytes);
    // The first `length` bytes of the file (the whole file when it is
    // shorter), and in `fileSize` the size it had when opened. Read, Missing
    // and Failed as for read(), with no limit on the file's size; `bytes` and
    // `fileSize` change only on Read.
    static ReadStatus readStart(const std::filesystem::path& source, std::size_t length, std::string& bytes,
                                std::size_t& fileSize, std::string& error);

    // Moves a damaged file aside, for inspection, as "<name>.damaged", or
    // "<name>.damaged.2", ".3" and so on when earlier copies are kept: an
    // earlier copy is never replaced. The name it was kept as, or nothing
    // (with `error` set) when the move failed and the file is where it was.
    static std::optional<std::filesystem::path> keepAside(const std::filesystem::path& damaged, std::string& error);

    // Test seams. simulateCrashBeforeRename: write() stops after writing and
    // syncing the temporary file, before the rename, as a crash there would.
    static void simulateCrashBeforeRename(bool enabled);
    // Every read() of `file` fails with `errorNumber` once `afterBytes`
    // bytes are read (0: at opening); an `errorNumber` of 0 makes the file
    // end there instead, as one that shrinks under the reader. One file at
    // a time.
    static void simulateReadError(const std::filesystem::path& file, int errorNumber, std::size_t afterBytes = 0);
    // Every keepAside() fails with `errorNumber` and moves nothing.
    static void simulateKeepAsideError(int errorNumber);
    // Ends every simulated fault, the crash before the rename included.
    static void clearFaults();

private:
    static ReadStatus readPart(const std::filesystem::path& source, std::string& bytes, std::string& error,
                               std::size_t maxBytes, std::size_t length, std::size_t& fileSize);
};

} // namespace engine
