#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qvo {

// Builds a binary file in memory and writes it in one piece on close():
// integers little-endian, bool as one byte (1 or 0), strings as their UTF-8
// bytes preceded by the byte count as unsigned LEB128 (7 bits a byte, low
// group first, top bit set on all but the last byte).
//
// close() replaces the target atomically (temporary file in the same folder,
// fsync, rename), so a crash leaves the old file or the new one, never a
// part. Nothing touches the disk before close(); a writer dropped without
// close() writes nothing.
class BinaryWriter {
public:
    explicit BinaryWriter(std::string path);

    void writeBool(bool value);
    void writeByte(std::uint8_t value);
    void writeInt32(std::int32_t value);
    void writeInt64(std::int64_t value);
    void writeString(std::string_view utf8);

    // Writes the file; false with error() set when it could not be written,
    // in which case the old file is untouched. A second close() does nothing
    // and returns the first result.
    bool close();

    const std::string& path() const { return path_; }
    const std::string& bytes() const { return bytes_; }
    const std::string& error() const { return error_; }

private:
    std::string path_;
    std::string bytes_;
    std::string error_;
    bool closed_ = false;
    bool result_ = false;
};

} // namespace qvo
