/*
 * Typed access to the parameter bag: each Put and Get here names its value type explicitly and
 * forwards to setValue or getValue, which pass the bag's one map to BagValue. The Put methods
 * return the bag itself, so calls can be chained.
 */
#include "framework/ui/uiParam.h"

namespace qvo::UI {

uiParam& uiParam::PutIntValue(const std::string& key, int param)
{
    return setValue<int>(key, param);
}

uiParam& uiParam::PutFloatValue(const std::string& key, float param)
{
    return setValue<float>(key, param);
}

uiParam& uiParam::PutStringValue(const std::string& str, const std::string& param)
{
    // setValue takes its argument by value, so the bag gets its own copy of the text, not a
    // reference to the caller's string.
    return setValue<std::string>(str, param);
}

uiParam& uiParam::PutBoolValue(const std::string& str, bool param)
{
    return setValue<bool>(str, param);
}

uiParam& uiParam::PutCharValue(const std::string& str, char16_t param)
{
    return setValue<char16_t>(str, param);
}

uiParam& uiParam::PutObjectValue(const std::string& str, Object obj)
{
    return setValue<Object>(str, std::move(obj));
}

int uiParam::GetIntValue(const std::string& str, int defaultValue) const
{
    return getValue<int>(str, defaultValue);
}

float uiParam::GetFloatValue(const std::string& str, float defaultValue) const
{
    return getValue<float>(str, defaultValue);
}

std::string uiParam::GetStringValue(const std::string& str, const std::string& defaultValue) const
{
    return getValue<std::string>(str, defaultValue);
}

bool uiParam::GetBoolValue(const std::string& str, bool defaultValue) const
{
    return getValue<bool>(str, defaultValue);
}

char16_t uiParam::GetCharValue(const std::string& str, char16_t defaultValue) const
{
    return getValue<char16_t>(str, defaultValue);
}

uiParam::Object uiParam::GetObjectValue(const std::string& str, Object defaultValue) const
{
    return getValue<Object>(str, std::move(defaultValue));
}

void uiParam::Claer()
{
    // With the map empty, a key that was taken before can be given a new value.
    m_dicParams.clear();
}

} // namespace qvo::UI
