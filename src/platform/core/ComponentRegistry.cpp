#include "platform/core/ComponentRegistry.h"

#include <map>

namespace engine {
namespace {

std::map<std::string, ComponentRegistry::TypeInfo, std::less<>>& types()
{
    static std::map<std::string, ComponentRegistry::TypeInfo, std::less<>> registry;
    return registry;
}

} // namespace

const ComponentRegistry::FieldInfo* ComponentRegistry::TypeInfo::field(std::string_view fieldName) const
{
    for (const FieldInfo& f : fields) {
        if (f.name == fieldName)
            return &f;
    }
    return nullptr;
}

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
    info.name = std::move(name);
    return info;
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
    for (const auto& [name, info] : types())
        names.push_back(name);
    return names;
}

} // namespace engine
