/*
 * Turns the stored text of one field into the FieldValue alternative that its kind calls for, or
 * into an error message. parseFieldText trims the text, switches on the kind and hands the pieces
 * to the small parsers above it, which report failure by returning false. A list is first cut at
 * ';', and one bad element refuses the whole list. References are not looked up here: their texts
 * go out through `paths`, and the value returned is an empty NodeLinks.
 */
#include "platform/core/FieldValue.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

// The result is a view into the caller's characters, so it must not outlive them.
std::string_view trim(std::string_view text)
{
    // The cast matters because std::isspace is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Blank text gives no parts at all, but an empty piece between or after separators is kept: "4;
// 5;" gives "4", "5" and "". A trailing ';' therefore fails a number list and adds an empty string
// to a string list.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    if (trim(text).empty())
        return parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        // On the last piece `at` is npos, and substr clamps the huge count to the end of the text.
        parts.push_back(trim(text.substr(start, at - start)));
        if (at == std::string_view::npos)
            break;
        start = at + 1;
    }
    return parts;
}

bool parseFloat(std::string_view text, float& out)
{
    text = trim(text);
    if (text.empty())
        return false;
    // strtof needs a terminating null, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    out = std::strtof(copy.c_str(), &end);
    // The whole text must be used up, so "1.5x" fails; the finite test refuses "inf", "nan" and
    // overflow such as "1e39". `out` has been written even when this returns false.
    return end == copy.c_str() + copy.size() && std::isfinite(out);
}

bool parseInt(std::string_view text, int& out)
{
    text = trim(text);
    // from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    // A number too large for int sets ec, and "12.5" stops at the dot, so both are refused.
    return !text.empty() && result.ec == std::errc{} && result.ptr == text.data() + text.size();
}

// `out` must have room for `count` floats. A wrong number of parts fails before anything is
// written, but a bad number later on leaves the earlier ones stored.
bool parseFloats(std::string_view text, float* out, int count)
{
    // With commas turned into spaces, any run of the two is one gap: "1, 2,3" and "1 2 3" both
    // give three parts. The parts point into this copy.
    std::string normalised(text);
    for (char& c : normalised) {
        if (c == ',')
            c = ' ';
    }
    std::vector<std::string_view> parts;
    std::string_view rest = normalised;
    while (true) {
        rest = trim(rest);
        if (rest.empty())
            break;
        const std::size_t space = rest.find_first_of(" \t\n\r");
        parts.push_back(rest.substr(0, space));
        if (space == std::string_view::npos)
            break;
        rest = rest.substr(space);
    }
    if (static_cast<int>(parts.size()) != count)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!parseFloat(parts[i], out[i]))
            return false;
    }
    return true;
}

} // namespace

const char* fieldKindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Bool: return "bool";
    case FieldKind::Int: return "int";
    case FieldKind::Float: return "float";
    case FieldKind::String: return "string";
    case FieldKind::Vec2: return "vector of 2";
    case FieldKind::Vec3: return "vector of 3";
    case FieldKind::Vec4: return "vector of 4";
    case FieldKind::ObjectRef: return "object reference";
    case FieldKind::ComponentRef: return "component reference";
    case FieldKind::ObjectRefList: return "list of object references";
    case FieldKind::ComponentRefList: return "list of component references";
    case FieldKind::IntList: return "list of ints";
    case FieldKind::FloatList: return "list of floats";
    case FieldKind::Vec3List: return "list of vectors";
    case FieldKind::StringList: return "list of strings";
    }
    return "value";
}

bool isReferenceKind(FieldKind kind)
{
    return kind == FieldKind::ObjectRef || kind == FieldKind::ComponentRef || kind == FieldKind::ObjectRefList ||
           kind == FieldKind::ComponentRefList;
}

std::optional<FieldValue> parseFieldText(FieldKind kind, std::string_view text, std::vector<std::string>& paths,
                                         std::string& error)
{
    // The trimmed view serves every kind but String, and is what error messages quote.
    const std::string_view value = trim(text);
    auto fail = [&](const std::string& why) -> std::optional<FieldValue> {
        error = "'" + std::string(value) + "' is not a " + why;
        return std::nullopt;
    };
    switch (kind) {
    case FieldKind::Bool:
        if (value == "true" || value == "1")
            return FieldValue{true};
        if (value == "false" || value == "0")
            return FieldValue{false};
        return fail("bool (true or false)");
    case FieldKind::Int: {
        int number = 0;
        if (!parseInt(value, number))
            return fail("whole number");
        return FieldValue{number};
    }
    case FieldKind::Float: {
        float number = 0;
        if (!parseFloat(value, number))
            return fail("number");
        return FieldValue{number};
    }
    // Takes the untrimmed `text`, since spaces around a string belong to its value.
    case FieldKind::String: return FieldValue{std::string(text)};
    case FieldKind::Vec2: {
        glm::vec2 v;
        if (!parseFloats(value, &v.x, 2))
            return fail("vector of 2 numbers");
        return FieldValue{v};
    }
    case FieldKind::Vec3: {
        glm::vec3 v;
        if (!parseFloats(value, &v.x, 3))
            return fail("vector of 3 numbers");
        return FieldValue{v};
    }
    case FieldKind::Vec4: {
        glm::vec4 v;
        if (!parseFloats(value, &v.x, 4))
            return fail("vector of 4 numbers");
        return FieldValue{v};
    }
    case FieldKind::ObjectRef:
    // Exactly one path comes back, even an empty one for blank text; the list kinds below give no
    // paths for blank text.
    case FieldKind::ComponentRef: paths.assign(1, std::string(value)); return FieldValue{NodeLinks{}};
    case FieldKind::ObjectRefList:
    case FieldKind::ComponentRefList:
        paths.clear();
        for (std::string_view part : split(value, ';'))
            paths.emplace_back(part);
        return FieldValue{NodeLinks{}};
    case FieldKind::IntList: {
        std::vector<int> list;
        for (std::string_view part : split(value, ';')) {
            int number = 0;
            if (!parseInt(part, number))
                return fail("list of whole numbers separated by ';'");
            list.push_back(number);
        }
        return FieldValue{list};
    }
    case FieldKind::FloatList: {
        std::vector<float> list;
        for (std::string_view part : split(value, ';')) {
            float number = 0;
            if (!parseFloat(part, number))
                return fail("list of numbers separated by ';'");
            list.push_back(number);
        }
        return FieldValue{list};
    }
    case FieldKind::Vec3List: {
        std::vector<glm::vec3> list;
        // Splitting at ';' first leaves commas free to separate numbers: "1,2,3; 4 5 6" gives two
        // vectors.
        for (std::string_view part : split(value, ';')) {
            glm::vec3 v;
            if (!parseFloats(part, &v.x, 3))
                return fail("list of 3-number vectors separated by ';'");
            list.push_back(v);
        }
        return FieldValue{list};
    }
    case FieldKind::StringList: {
        std::vector<std::string> list;
        for (std::string_view part : split(value, ';'))
            list.emplace_back(part);
        return FieldValue{list};
    }
    }
    return fail("value");
}

} // namespace engine
