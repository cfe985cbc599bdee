#pragma once
#include <cstdint>
#include <istream>
#include <memory>
#include <string>

namespace qvo {

// Reads what BinaryWriter writes. A read past the end or a malformed string
// length makes the reader fail: that read and every later one return 0,
// false or "", and failed() stays true, so a caller checks once at the end.
class BinaryReader {
public:
    explicit BinaryReader(std::unique_ptr<std::istream> stream);

    bool readBool();
    std::uint8_t readByte();
    std::int32_t readInt32();
    std::int64_t readInt64();
    std::string readString();

    bool failed() const { return failed_; }
    // Releases the stream; later reads fail.
    void close();

private:
    bool readBytes(char* out, std::size_t count);

    std::unique_ptr<std::istream> stream_;
    bool failed_ = false;
};

} // namespace qvo
