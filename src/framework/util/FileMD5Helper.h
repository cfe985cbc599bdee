#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qvo {

// MD5 digests of files as upper-case hexadecimal text, for checking that a
// downloaded or uploaded file is whole.
class FileMD5Helper {
public:
    // The MD5 of the file at path `url` as 32 upper-case hexadecimal
    // digits; "" when no regular file is there or it cannot be read.
    static std::string GenerateFileMD5Upper(const std::string& url);
    // Each byte as two upper-case hexadecimal digits, in order.
    static std::string byteArrayToString(const std::vector<std::uint8_t>& arrInput);
};

} // namespace qvo
