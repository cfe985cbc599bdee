/*
 * Forwards to the platform's class of the same name; the engine:: prefix keeps the calls from
 * recursing.
 */
#include "framework/common/Utf8Text.h"

#include "platform/core/Utf8Text.h"

namespace qvo::Common {

std::size_t Utf8Text::invalidAt(std::string_view text)
{
    return engine::Utf8Text::invalidAt(text);
}

std::string Utf8Text::printable(std::string_view text)
{
    return engine::Utf8Text::printable(text);
}

} // namespace qvo::Common
