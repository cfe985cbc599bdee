#pragma once
#include "framework/BagValue.h"

#include <string>

namespace qvo::UI {

// The parameter bag a view receives when the view manager loads it. Keys
// are exact; the first value put under a key wins. See BagValue for the
// stored types, the log messages and the type check of reads.
class uiParam {
public:
    using Object = BagValue::Object;

    uiParam() = default;

    template <class T>
    uiParam& setValue(const std::string& key, T value)
    {
        BagValue::store(m_dicParams, key, std::move(value));
        return *this;
    }
    template <class T>
    T getValue(const std::string& key, T defaultvalue = T()) const
    {
        return BagValue::read<T>(m_dicParams, key, std::move(defaultvalue));
    }

    uiParam& PutIntValue(const std::string& key, int param);
    uiParam& PutFloatValue(const std::string& key, float param);
    uiParam& PutStringValue(const std::string& str, const std::string& param);
    uiParam& PutBoolValue(const std::string& str, bool param);
    uiParam& PutCharValue(const std::string& str, char16_t param);
    // A plain object: it reads back as Object only.
    uiParam& PutObjectValue(const std::string& str, Object obj);
    // Keeps the object's type: it reads back as std::shared_ptr<T> (through
    // getValue) as well as Object.
    template <class T>
    uiParam& PutObjectValue(const std::string& str, std::shared_ptr<T> obj)
    {
        return setValue<std::shared_ptr<T>>(str, std::move(obj));
    }

    int GetIntValue(const std::string& str, int defaultValue = 0) const;
    float GetFloatValue(const std::string& str, float defaultValue = 0.0f) const;
    std::string GetStringValue(const std::string& str, const std::string& defaultValue = "") const;
    bool GetBoolValue(const std::string& str, bool defaultValue = false) const;
    // The default is the digit zero, not NUL.
    char16_t GetCharValue(const std::string& str, char16_t defaultValue = u'0') const;
    Object GetObjectValue(const std::string& str, Object defaultValue = nullptr) const;

    // Removes every entry.
    void Claer();

    BagValue::Map m_dicParams;
};

} // namespace qvo::UI
