#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Checks text that came from a file and makes it safe to show: a file's
// bytes never reach the terminal or the trace as they are.
class Utf8Text {
public:
    // Length of the well-formed UTF-8 character at `text[at]` (overlong
    // forms, surrogates and values past U+10FFFF are not), or 0 when the
    // byte there starts none. `at` must be inside `text`.
    static std::size_t characterLength(std::string_view text, std::size_t at);

    // Offset of the first byte that is not part of well-formed UTF-8, or
    // std::string_view::npos when the whole text is well-formed.
    static std::size_t invalidAt(std::string_view text);
    static bool isValid(std::string_view text) { return invalidAt(text) == std::string_view::npos; }

    // `text` with every byte of a control character (C0, DEL and C1), and
    // every byte that is not UTF-8, written as \xNN; other characters,
    // letters of any script included, stay as they are.
    static std::string printable(std::string_view text);

    // Appends `byte` as \xNN.
    static void appendEscaped(std::string& out, unsigned char byte);
};

} // namespace engine
