#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

namespace {

using engine::HttpClient;

// Catches query keys and values that could break out of their place in a
// URL: every byte other than letters, digits and "-._~" must be escaped,
// bytes above 0x7F (UTF-8) and zero bytes included.
TEST(HttpClientTest, PercentEncodeEscapesAllButUnreserved)
{
    struct Case {
        std::string text;
        const char* encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"k=v&x", "k%3Dv%26x"},
        {"?#/+%", "%3F%23%2F%2B%25"},
        {"../etc/passwd", "..%2Fetc%2Fpasswd"},
        {"\r\nHost: x", "%0D%0AHost%3A%20x"},
        {std::string("a\0b", 3), "a%00b"},
        {"\xe6\x8a\xab", "%E6%8A%AB"},
        {"\xff", "%FF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpClient::percentEncode(c.text), c.encoded) << c.text;
}

} // namespace
