#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// What every fuzz target runs in: a private folder under /dev/shm, or the
// temporary folder when there is none (removed when the process ends normally), the engine's log kept
// off stderr so that only sanitizer reports and libFuzzer's lines show, and
// the built-in resources as the bottom resource root with the folder's
// "Resources" on top of it.
class FuzzWorkspace {
public:
    // Made on first use.
    static FuzzWorkspace& instance();

    const std::filesystem::path& folder() const { return folder_; }
    // The resource root on top of the built-in one: folder() / "Resources".
    std::filesystem::path resources() const { return folder_ / "Resources"; }

    // Writes `bytes` to folder() / `relative` (folders made as needed),
    // replacing what was there, and drops every cached resource so the next
    // load reads it. Returns the file's path.
    std::filesystem::path writeFile(const std::string& relative, std::string_view bytes);
    // Removes folder() / `relative` and everything under it; no error if absent.
    void remove(const std::string& relative);

    // The fuzzer's bytes as text.
    static std::string_view text(const std::uint8_t* data, std::size_t size)
    {
        return {reinterpret_cast<const char*>(data), size};
    }

    FuzzWorkspace(const FuzzWorkspace&) = delete;
    FuzzWorkspace& operator=(const FuzzWorkspace&) = delete;

private:
    FuzzWorkspace();
    ~FuzzWorkspace();

    std::filesystem::path folder_;
};
