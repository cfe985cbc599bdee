#pragma once
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

class XmlDocument;

// A read-only view of one element of a parsed XmlDocument. Cheap to copy;
// valid only while its document lives. A default-constructed element is
// absent: every query on it returns nothing.
class XmlElement {
public:
    XmlElement() = default;

    explicit operator bool() const { return node_ != nullptr; }
    std::string_view name() const;

    // The attribute's value with entities resolved, or nothing when the
    // element has no attribute of that name.
    std::optional<std::string_view> attribute(std::string_view name) const;
    // The names of all its attributes, in document order.
    std::vector<std::string_view> attributeNames() const;

    // Direct child elements in document order: all of them, or only those
    // whose name is `name` (exact, case-sensitive). Text, comments and
    // deeper descendants are never included.
    std::vector<XmlElement> children() const;
    std::vector<XmlElement> children(std::string_view name) const;

    // 1-based line of the element's start tag in the parsed text.
    int line() const;

private:
    friend class XmlDocument;
    XmlElement(void* node, const XmlDocument* document) : node_(node), document_(document) {}

    void* node_ = nullptr;
    const XmlDocument* document_ = nullptr;
};

} // namespace engine
