/*
 * Decodes a binary stream into bytes, little-endian integers and length-prefixed strings. All
 * reads go through readBytes, which keeps one sticky failure flag: once a read comes up short,
 * later reads no longer touch the stream. Callers can therefore read a whole record and ask
 * failed() afterwards.
 */
#include "framework/util/BinaryReader.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace qvo {

BinaryReader::BinaryReader(std::unique_ptr<std::istream> stream) : stream_(std::move(stream))
{
    failed_ = !stream_;
}

bool BinaryReader::readBytes(char* out, std::size_t count)
{
    if (failed_ || !stream_)
        return failed_ = true, false;
    stream_->read(out, static_cast<std::streamsize>(count));
    if (static_cast<std::size_t>(stream_->gcount()) != count)
        failed_ = true;
    return !failed_;
}

std::uint8_t BinaryReader::readByte()
{
    char byte = 0;
    return readBytes(&byte, 1) ? static_cast<std::uint8_t>(byte) : 0;
}

bool BinaryReader::readBool()
{
    return readByte() != 0;
}

std::int32_t BinaryReader::readInt32()
{
    unsigned char bytes[4] = {};
    if (!readBytes(reinterpret_cast<char*>(bytes), sizeof bytes))
        return 0;
    std::uint32_t bits = 0;
    // Starting at the highest byte leaves bytes[0] lowest: 01 02 00 00 gives 0x0201, or 513.
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | bytes[i];
    return static_cast<std::int32_t>(bits);
}

std::int64_t BinaryReader::readInt64()
{
    unsigned char bytes[8] = {};
    if (!readBytes(reinterpret_cast<char*>(bytes), sizeof bytes))
        return 0;
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | bytes[i];
    return static_cast<std::int64_t>(bits);
}

std::string BinaryReader::readString()
{
    // The count is at most five groups and must fit a 32-bit signed int.
    std::uint64_t count = 0;
    for (int shift = 0;; shift += 7) {
        // Shifts 0, 7, 14, 21 and 28 are the five groups; AC 02 decodes as 0x2C + (2 << 7) = 300.
        if (shift > 28)
            return failed_ = true, std::string();
        const std::uint8_t group = readByte();
        if (failed_)
            return {};
        count |= static_cast<std::uint64_t>(group & 0x7f) << shift;
        if ((group & 0x80) == 0)
            break;
    }
    // Five groups can hold 35 bits, which is why count is 64 bits wide and its range is checked
    // once complete.
    if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return failed_ = true, std::string();
    // Grow in steps so a damaged count cannot ask for gigabytes up front.
    std::string text;
    std::size_t left = static_cast<std::size_t>(count);
    while (left > 0) {
        const std::size_t step = std::min<std::size_t>(left, 64 * 1024);
        const std::size_t at = text.size();
        text.resize(at + step);
        if (!readBytes(text.data() + at, step))
            return {};
        left -= step;
    }
    return text;
}

void BinaryReader::close()
{
    // failed() is unchanged by this; the next read finds no stream and sets the flag.
    stream_.reset();
}

} // namespace qvo
