#include "framework/BagValue.h"

#include "platform/core/Log.h"

namespace qvo {

const char* BagValue::typeName() const
{
    static constexpr const char* names[] = {"int", "float", "bool", "char", "string", "object"};
    return names[storage_.index()];
}

void BagValue::throwCast(const std::string& key, const char* wanted) const
{
    throw TypeCastError("parameter \"" + key + "\" holds " + (std::holds_alternative<ObjectRef>(storage_)
                                                                   ? std::string("an object of another type")
                                                                   : std::string("a value of type ") + typeName()) +
                        ", read as " + wanted);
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
