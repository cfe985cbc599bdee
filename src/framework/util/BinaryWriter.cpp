/*
 * Collects encoded values in memory, with the integers built from writeByte, and hands the whole
 * buffer to AtomicFile on the first close().
 */
#include "framework/util/BinaryWriter.h"

#include "platform/core/AtomicFile.h"

namespace qvo {

BinaryWriter::BinaryWriter(std::string path) : path_(std::move(path)) {}

void BinaryWriter::writeBool(bool value)
{
    writeByte(value ? 1 : 0);
}

void BinaryWriter::writeByte(std::uint8_t value)
{
    bytes_.push_back(static_cast<char>(value));
}

void BinaryWriter::writeInt32(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        writeByte(static_cast<std::uint8_t>(bits >> shift));
}

void BinaryWriter::writeInt64(std::int64_t value)
{
    const auto bits = static_cast<std::uint64_t>(value);
    for (int shift = 0; shift < 64; shift += 8)
        writeByte(static_cast<std::uint8_t>(bits >> shift));
}

void BinaryWriter::writeString(std::string_view utf8)
{
    std::uint64_t count = utf8.size();
    // The body runs at least once, so an empty string still writes its zero length byte. A length
    // of 300 becomes AC 02: the low seven bits with the top bit set, then 2.
    do {
        std::uint8_t group = count & 0x7f;
        count >>= 7;
        if (count != 0)
            group |= 0x80;
        writeByte(group);
    } while (count != 0);
    bytes_.append(utf8);
}

bool BinaryWriter::close()
{
    if (closed_)
        return result_;
    // Set before the write, so a failed write is not tried again by a later close().
    closed_ = true;
    result_ = engine::AtomicFile::write(path_, bytes_, error_);
    return result_;
}

} // namespace qvo
