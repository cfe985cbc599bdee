/*
 * Hashes a file and spells the digest as upper-case hex; an empty path and a failed hash both give
 * the empty string.
 */
#include "framework/util/FileMD5Helper.h"

#include "platform/net/Md5.h"

namespace qvo {

std::string FileMD5Helper::GenerateFileMD5Upper(const std::string& url)
{
    if (url.empty())
        return "";
    const auto digest = engine::Md5::ofFile(url);
    if (!digest)
        return "";
    return byteArrayToString(std::vector<std::uint8_t>(digest->begin(), digest->end()));
}

std::string FileMD5Helper::byteArrayToString(const std::vector<std::uint8_t>& arrInput)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(arrInput.size() * 2);
    for (const std::uint8_t byte : arrInput) {
        // High half first, so 0x3C becomes "3C" and 0x05 keeps its leading zero.
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

} // namespace qvo
