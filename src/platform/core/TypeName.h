#pragma once
#include <string>
#include <typeinfo>

namespace engine {

// Readable names of C++ types for messages ("qvo::UI::uiParam" rather than
// the compiler's mangled "N3qvo2UI7uiParamE").
class TypeName {
public:
    // The demangled name; the compiler's own name if it cannot be demangled.
    static std::string of(const std::type_info& type);

    template <class T>
    static std::string of()
    {
        return of(typeid(T));
    }
};

} // namespace engine
