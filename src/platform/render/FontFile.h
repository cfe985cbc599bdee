#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

// The bytes of a font file, mapped read-only, never copied. Opening a file
// that is open already (the same device, inode, size and modification time)
// while a holder is alive gives the same FontFile, so every font on one face
// file shares one mapping. Only the pages that glyph lookups touch are read
// into memory, and the system may drop them again under pressure.
//
// A file replaced by a new one (as packages and editors do, by rename) keeps
// the old bytes for as long as the FontFile lives; the next open maps the new
// file. A file cut shorter in place while mapped ends the program when a
// glyph beyond the new end is read, as with any mapped file.
class FontFile {
public:
    // Larger files are refused: the TrueType reader works in 32-bit offsets.
    static constexpr std::size_t maxBytes = std::size_t{256} << 20;

    // nullptr, with `error` naming the file, when it cannot be opened, is not
    // a regular file, is empty or is larger than maxBytes. Safe to call from
    // any thread.
    static std::shared_ptr<const FontFile> open(const std::filesystem::path& file, std::string& error);

    ~FontFile();
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    FontFile(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    const unsigned char* data_;
    std::size_t size_;
};

} // namespace engine
