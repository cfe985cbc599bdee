#pragma once
#include "framework/TypeCastError.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <variant>

namespace qvo {

// One value of a parameter bag (uiParam, DataBundle), which keeps the type
// it was stored with: int, float, bool, char (a UTF-16 code unit, char16_t),
// string (UTF-8 std::string) or an object reference (std::shared_ptr<T> of
// any T, possibly absent).
//
// Reading it as another type throws TypeCastError, whose message names both
// types readably ("qvo::UI::uiParam"). An object reference may be read back
// as std::shared_ptr<T> of the exact type it was stored with, or as
// std::shared_ptr<void> whatever its type; an absent reference reads as
// absent under any reference type. An object stored as a
// std::shared_ptr<void> has no type left to read it back as.
class BagValue {
public:
    using Object = std::shared_ptr<void>;
    using Map = std::unordered_map<std::string, BagValue>;

    template <class T>
    static BagValue of(T value);

    template <class T>
    T as(const std::string& key) const;

    // "int", "float", "bool", "char", "string" or "object".
    const char* typeName() const;

    // The bags' shared storing and reading rules: the first value put
    // under a key wins and a second put logs "重复的key值" (error); a read
    // of a missing key logs "没有key值为：<key>的相关内容" (information) and
    // gives the default.
    template <class T>
    static void store(Map& map, const std::string& key, T value);
    template <class T>
    static T read(const Map& map, const std::string& key, T defaultValue);

    static void logDuplicateKey();
    static void logMissingKey(const std::string& key);

private:
    struct ObjectRef {
        Object pointer;
        const std::type_info* type = &typeid(void);
    };
    using Storage = std::variant<std::int32_t, float, bool, char16_t, std::string, ObjectRef>;

    template <class T>
    struct IsShared : std::false_type {};
    template <class U>
    struct IsShared<std::shared_ptr<U>> : std::true_type {
        using Element = U;
    };

    template <class T>
    static constexpr const char* nameOf();
    [[noreturn]] void throwCast(const std::string& key, const char* wanted) const;
    [[noreturn]] void throwCast(const std::string& key, const std::type_info& wanted) const;

    explicit BagValue(Storage storage) : storage_(std::move(storage)) {}
    Storage storage_;
};

template <class T>
constexpr const char* BagValue::nameOf()
{
    if constexpr (std::is_same_v<T, std::int32_t>)
        return "int";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, char16_t>)
        return "char";
    else if constexpr (std::is_same_v<T, std::string>)
        return "string";
    else
        return "object";
}

template <class T>
BagValue BagValue::of(T value)
{
    if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
                  std::is_same_v<T, char16_t> || std::is_same_v<T, std::string>) {
        return BagValue(Storage(std::in_place_type<T>, std::move(value)));
    } else if constexpr (IsShared<T>::value) {
        using Element = std::remove_cv_t<typename IsShared<T>::Element>;
        return BagValue(Storage(ObjectRef{std::const_pointer_cast<Element>(std::move(value)), &typeid(Element)}));
    } else if constexpr (std::is_convertible_v<T, std::string_view>) {
        return BagValue(Storage(std::in_place_type<std::string>, std::string(std::string_view(value))));
    } else {
        static_assert(IsShared<T>::value, "a bag holds int, float, bool, char16_t, std::string or std::shared_ptr");
    }
}

template <class T>
T BagValue::as(const std::string& key) const
{
    if constexpr (IsShared<T>::value) {
        using Element = typename IsShared<T>::Element;
        const ObjectRef* ref = std::get_if<ObjectRef>(&storage_);
        if (!ref)
            throwCast(key, "object");
        if (!ref->pointer)
            return nullptr;
        if constexpr (std::is_void_v<Element>) {
            return ref->pointer;
        } else {
            if (*ref->type != typeid(std::remove_cv_t<Element>))
                throwCast(key, typeid(std::remove_cv_t<Element>));
            return std::static_pointer_cast<Element>(ref->pointer);
        }
    } else {
        const T* value = std::get_if<T>(&storage_);
        if (!value)
            throwCast(key, nameOf<T>());
        return *value;
    }
}

template <class T>
void BagValue::store(Map& map, const std::string& key, T value)
{
    if (map.find(key) != map.end()) {
        logDuplicateKey();
        return;
    }
    map.emplace(key, of<T>(std::move(value)));
}

template <class T>
T BagValue::read(const Map& map, const std::string& key, T defaultValue)
{
    const auto it = map.find(key);
    if (it == map.end()) {
        logMissingKey(key);
        return defaultValue;
    }
    return it->second.as<T>(key);
}

} // namespace qvo
