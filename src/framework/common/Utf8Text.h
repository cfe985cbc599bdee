#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qvo::Common {

// Checks text read from the game's files and makes it safe to show in a
// message: a file's bytes never reach the terminal as they are.
class Utf8Text {
public:
    // Offset of the first byte that is not part of well-formed UTF-8
    // (overlong forms, surrogates and values past U+10FFFF are not), or
    // std::string_view::npos when the whole text is well-formed.
    static std::size_t invalidAt(std::string_view text);
    static bool isValid(std::string_view text) { return invalidAt(text) == std::string_view::npos; }

    // `text` with every byte of a control character (C0, DEL and C1), and
    // every byte that is not UTF-8, written as \xNN; other characters,
    // letters of any script included, stay as they are.
    static std::string printable(std::string_view text);
};

} // namespace qvo::Common
