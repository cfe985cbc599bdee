/*
 * Holds the parts of BagValue that need no template: type names, log lines and the cast errors
 * that as() raises when the stored type differs from the one asked for.
 */
#include "framework/BagValue.h"

#include "platform/core/Log.h"
#include "platform/core/TypeName.h"

namespace qvo {

const char* BagValue::typeName() const
{
    // Must keep the order of Storage's alternatives, because the variant index picks the name: a
    // bool has index 2.
    static constexpr const char* names[] = {"int", "float", "bool", "char", "string", "object"};
    return names[storage_.index()];
}

void BagValue::throwCast(const std::string& key, const char* wanted) const
{
    std::string held;
    if (const ObjectRef* ref = std::get_if<ObjectRef>(&storage_))
        held = *ref->type == typeid(void) ? std::string("an object stored without its type")
                                          : "an object of type " + engine::TypeName::of(*ref->type);
    else
        held = std::string("a value of type ") + typeName();
    throw TypeCastError("parameter \"" + key + "\" holds " + held + ", read as " + wanted);
}

void BagValue::throwCast(const std::string& key, const std::type_info& wanted) const
{
    // The temporary string outlives the call that reads its c_str().
    throwCast(key, ("an object of type " + engine::TypeName::of(wanted)).c_str());
}

void BagValue::logDuplicateKey()
{
    engine::Log::error("重复的key值");
}

void BagValue::logMissingKey(const std::string& key)
{
    engine::Log::info("没有key值为：" + key + "的相关内容");
}

} // namespace qvo
