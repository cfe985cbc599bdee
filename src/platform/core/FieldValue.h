#pragma once
#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// The kinds of component field a template can store.
enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Vec4,
    ObjectRef,
    ComponentRef,
    ObjectRefList,
    ComponentRefList,
    IntList,
    FloatList,
    Vec3List,
    StringList,
};

const char* fieldKindName(FieldKind kind);
bool isReferenceKind(FieldKind kind);

// Object references inside a template, as indices of the template's nodes
// (-1: none). Instantiation turns them into the new copies of those nodes.
struct NodeLinks {
    std::vector<int> nodes;
};

using FieldValue = std::variant<bool, int, float, std::string, glm::vec2, glm::vec3, glm::vec4, NodeLinks,
                                std::vector<int>, std::vector<float>, std::vector<glm::vec3>, std::vector<std::string>>;

// Parses the text of a stored field. Lists are separated by ';', vectors
// are numbers separated by spaces or commas. References come back as their
// path texts in `paths`, to be resolved by the template loader. On failure
// returns nothing and says why in `error`.
std::optional<FieldValue> parseFieldText(FieldKind kind, std::string_view text, std::vector<std::string>& paths,
                                         std::string& error);

} // namespace engine
