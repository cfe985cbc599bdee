/*
 * Keeps component types by name, each with its list of fields, in one map shared by the whole
 * process. insert creates or reuses an entry, inheritFields copies another type's fields into it,
 * and find looks one up without creating it. accepts decides whether a value may go into a field.
 */
#include "platform/core/ComponentRegistry.h"

#include "platform/core/Log.h"
#include "platform/core/TypeName.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace engine {
namespace {

// Built on first use, so it is ready even for a call made during static initialisation. The
// transparent std::less<> lets find() search by string_view without building a string.
std::map<std::string, ComponentRegistry::TypeInfo, std::less<>>& types()
{
    static std::map<std::string, ComponentRegistry::TypeInfo, std::less<>> registry;
    return registry;
}

std::string rangeNumber(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Every number a stored value holds, in order; none for other kinds.
std::vector<double> numbersOf(const FieldValue& value)
{
    std::vector<double> numbers;
    std::visit(
        [&numbers](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, int> || std::is_same_v<V, float>) {
                numbers.push_back(static_cast<double>(v));
            } else if constexpr (std::is_same_v<V, glm::vec2> || std::is_same_v<V, glm::vec3> ||
                                 std::is_same_v<V, glm::vec4>) {
                for (int i = 0; i < V::length(); ++i)
                    numbers.push_back(static_cast<double>(v[i]));
            } else if constexpr (std::is_same_v<V, std::vector<int>> || std::is_same_v<V, std::vector<float>>) {
                for (const auto n : v)
                    numbers.push_back(static_cast<double>(n));
            } else if constexpr (std::is_same_v<V, std::vector<glm::vec3>>) {
                // Flattens the list: two vectors give six numbers, in the order x, y, z, x, y, z.
                for (const glm::vec3& n : v)
                    numbers.insert(numbers.end(), {n.x, n.y, n.z});
            }
        },
        value);
    return numbers;
}

} // namespace

bool ComponentRegistry::accepts(const FieldInfo& field, const FieldValue& value, std::string& problem)
{
    // The field's own check first: it names the problem more closely.
    if (field.check && !field.check(value, problem))
        return false;
    for (const double n : numbersOf(value)) {
        // NaN compares false with both limits, so isfinite has to catch it. The limits themselves
        // pass, and one range serves every part: with 0 to 1, the vector (0.5, 1, 2) fails on its
        // 2. An empty list has nothing to test and passes.
        if (!std::isfinite(n) || n < field.range.low || n > field.range.high) {
            problem = field.name + " must be " + rangeNumber(field.range.low) + " to " + rangeNumber(field.range.high) +
                      ", not " + rangeNumber(n);
            return false;
        }
    }
    return true;
}

const ComponentRegistry::FieldInfo* ComponentRegistry::TypeInfo::field(std::string_view fieldName) const
{
    for (const FieldInfo& f : fields) {
        if (f.name == fieldName)
            return &f;
    }
    return nullptr;
}

// A field of the same name is overwritten where it stands, keeping its place and address. Adding
// at the end of a deque does not move the others either, so pointers to fields stay valid.
void ComponentRegistry::TypeInfo::defineField(FieldInfo info)
{
    for (FieldInfo& existing : fields) {
        if (existing.name == info.name) {
            existing = std::move(info);
            return;
        }
    }
    fields.push_back(std::move(info));
}

ComponentRegistry::TypeInfo& ComponentRegistry::insert(std::string name)
{
    auto& registry = types();
    // Registering a type again keeps its entry (templates already parsed
    // point into it) and replaces the fields it lists again.
    TypeInfo& info = registry[name];
    // Moved only now, since the lookup above still needed it as the key.
    info.name = std::move(name);
    return info;
}

// The base must already be registered, and for the same C++ type; otherwise the problem is logged
// and `into` keeps its fields unchanged.
void ComponentRegistry::inheritFields(TypeInfo& into, std::string_view baseName, const std::type_info& baseType)
{
    const TypeInfo* base = find(baseName);
    std::string problem;
    if (!base)
        problem = "no type of that name is registered";
    else if (!base->type || *base->type != baseType)
        problem = "it is registered for " + (base->type ? TypeName::of(*base->type) : std::string("no type")) +
                  ", not for " + TypeName::of(baseType);
    if (!problem.empty()) {
        Log::error("component type '" + into.name + "' cannot inherit the fields of '" + std::string(baseName) +
                   "': " + problem);
        return;
    }
    if (base == &into)
        return;
    // Copied first: defineField may grow `into` while we read `base`.
    const std::deque<FieldInfo> fields = base->fields;
    // A field `into` already has under the same name is replaced by the base's, so a type's own
    // version has to be defined after this call to win.
    for (const FieldInfo& field : fields)
        into.defineField(field);
}

const ComponentRegistry::TypeInfo* ComponentRegistry::find(std::string_view name)
{
    auto& registry = types();
    auto it = registry.find(name);
    return it == registry.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::typeNames()
{
    std::vector<std::string> names;
    // The map is sorted by key, so the names come out in alphabetical order, not in order of
    // registration.
    for (const auto& [name, info] : types())
        names.push_back(name);
    return names;
}

} // namespace engine
