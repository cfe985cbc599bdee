/*
 * Decodes just enough UTF-8 to tell well-formed characters from stray bytes. characterLength()
 * holds all the rules; invalidAt() and printable() step through a text by its result and treat 0
 * as a bad byte.
 */
#include "platform/core/Utf8Text.h"

namespace engine {

std::size_t Utf8Text::characterLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // The range allowed for the second byte. Some lead bytes narrow it below; the later bytes use
    // the full 0x80 to 0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        if (lead == 0xF4)
            high = 0x8F; // past U+10FFFF
    } else {
        // Continuation bytes, 0xC0, 0xC1 and everything from 0xF5 up cannot start a character.
        return 0;
    }
    // A character cut off by the end of the text counts as malformed; this test also keeps the
    // reads below inside the text.
    if (at + length > text.size())
        return 0;
    // ED A0 80 fails here, because 0xA0 is above the 0x9F allowed after 0xED.
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

void Utf8Text::appendEscaped(std::string& out, unsigned char c)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 15];
}

std::size_t Utf8Text::invalidAt(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = characterLength(text, at);
        if (length == 0)
            return at;
        at += length;
    }
    return std::string_view::npos;
}

std::string Utf8Text::printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = characterLength(text, at);
        const auto lead = static_cast<unsigned char>(text[at]);
        // The C1 controls U+0080 to U+009F are encoded as C2 80 to C2 9F, hence the two-byte case.
        // Newline and tab count as controls too.
        const bool control = length == 1
                                 ? (lead < 0x20 || lead == 0x7F)
                                 : length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        if (length == 0 || control) {
            // A bad byte is consumed alone, so reading resumes at the very next one: E2 followed
            // by A gives \xe2 and then a plain A.
            const std::size_t bytes = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < bytes; ++i)
                appendEscaped(out, static_cast<unsigned char>(text[at + i]));
            at += bytes;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

} // namespace engine
