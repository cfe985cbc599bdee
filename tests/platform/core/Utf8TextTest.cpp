#include "platform/core/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using engine::Utf8Text;
constexpr std::size_t valid = std::string_view::npos;

// Catches: malformed sequences taken for text (so garbled keys pass
// silently), or good text of other scripts refused.
TEST(Utf8TextTest, FindsTheFirstByteThatIsNotUtf8)
{
    struct Case {
        std::string text;
        std::size_t invalidAt;
    };
    const std::vector<Case> cases{
        {"", valid},
        {"plain", valid},
        {"简体中文", valid},
        {"caf\xc3\xa9 \xf0\x9f\x8d\x95", valid}, // é and a four-byte character
        {"\xef\xbf\xbf", valid},                 // U+FFFF
        {"\xf4\x8f\xbf\xbf", valid},             // U+10FFFF, the last
        {"caf\xe9", 3},                          // Latin-1
        {"ab\xc3", 2},                           // cut short
        {"\xc0\xaf", 0},                         // overlong "/"
        {"\xe0\x80\xaf", 0},                     // overlong "/"
        {"\xed\xa0\x80", 0},                     // a surrogate
        {"\xf4\x90\x80\x80", 0},                 // past U+10FFFF
        {"\xff\xfe<\0", 0},                      // UTF-16 byte-order mark
        {"ok\x80", 2},                           // a lone continuation byte
        {"\xe4\xb8", 0},                         // a Chinese character cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8Text::printable(c.text));
        EXPECT_EQ(Utf8Text::invalidAt(c.text), c.invalidAt);
        EXPECT_EQ(Utf8Text::isValid(c.text), c.invalidAt == valid);
    }
}

// Catches: bytes that steer a terminal (escape sequences, C1 controls) or
// are not text reaching a message as they are, or letters escaped.
TEST(Utf8TextTest, PrintableEscapesControlsAndBadBytesOnly)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"plain text", "plain text"},
        {"简体中文=Start", "简体中文=Start"},
        {"\x1b[2Jcleared", "\\x1b[2Jcleared"},
        {"bell\x07 tab\t nul", std::string("bell\\x07 tab\\x09 nul")},
        {std::string("a\0b", 3), "a\\x00b"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b", "c1 \\xc2\\x9b"},
        {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},
        {"caf\xe9", "caf\\xe9"},
        {"\xff\xfe", "\\xff\\xfe"},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(Utf8Text::printable(text), shown);
    }
}

} // namespace
