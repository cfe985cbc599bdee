#include "platform/resources/XmlDocument.h"

#include "platform/core/AtomicFile.h"

#include <pugixml.hpp>

#include <algorithm>

namespace engine {

struct XmlDocument::Impl {
    pugi::xml_document document;
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;

bool XmlDocument::parse(std::string_view text)
{
    impl_->document.reset();
    text_.assign(text);
    lineBreaks_.clear();
    lineBreaksFound_ = false;
    error_.clear();
    empty_ = false;
    // Parsed as a fragment so that an empty text is not an error; the rule
    // of exactly one document element and no loose text is checked here.
    const pugi::xml_parse_result result = impl_->document.load_buffer(
        text_.data(), text_.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_auto);
    auto fail = [this](std::ptrdiff_t offset, const std::string& problem) {
        impl_->document.reset();
        error_ = "line " + std::to_string(lineOf(offset)) + ": " + problem;
        return false;
    };
    if (!result)
        return fail(result.offset, result.description());
    int elements = 0;
    for (pugi::xml_node node : impl_->document.children()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            return fail(node.offset_debug(), "text outside the document element");
        if (node.type() == pugi::node_element && ++elements == 2)
            return fail(node.offset_debug(), "a second document element <" + std::string(node.name()) + ">");
    }
    empty_ = elements == 0;
    return true;
}

bool XmlDocument::load(const std::filesystem::path& file)
{
    std::string bytes;
    if (!AtomicFile::read(file, bytes)) {
        impl_->document.reset();
        text_.clear();
        lineBreaks_.clear();
        lineBreaksFound_ = false;
        empty_ = false;
        error_ = "cannot read the file";
        return false;
    }
    return parse(bytes);
}

XmlElement XmlDocument::documentElement() const
{
    pugi::xml_node root = impl_->document.document_element();
    return root ? XmlElement(root.internal_object(), this) : XmlElement();
}

int XmlDocument::lineOf(std::ptrdiff_t offset) const
{
    if (offset < 0)
        return 0;
    // An index of the line breaks keeps this cheap for readers that ask
    // the line of every element of a large file.
    if (!lineBreaksFound_) {
        for (std::size_t i = 0; i < text_.size(); ++i) {
            if (text_[i] == '\n')
                lineBreaks_.push_back(i);
        }
        lineBreaksFound_ = true;
    }
    const auto at = static_cast<std::size_t>(std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(text_.size())));
    return 1 + static_cast<int>(std::lower_bound(lineBreaks_.begin(), lineBreaks_.end(), at) - lineBreaks_.begin());
}

namespace {

pugi::xml_node nodeOf(void* node)
{
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(node));
}

} // namespace

std::string_view XmlElement::name() const
{
    return node_ ? std::string_view(nodeOf(node_).name()) : std::string_view();
}

std::optional<std::string_view> XmlElement::attribute(std::string_view name) const
{
    if (!node_)
        return std::nullopt;
    for (pugi::xml_attribute attribute : nodeOf(node_).attributes()) {
        if (name == attribute.name())
            return std::string_view(attribute.value());
    }
    return std::nullopt;
}

std::vector<std::string_view> XmlElement::attributeNames() const
{
    std::vector<std::string_view> out;
    if (!node_)
        return out;
    for (pugi::xml_attribute attribute : nodeOf(node_).attributes())
        out.emplace_back(attribute.name());
    return out;
}

std::vector<XmlElement> XmlElement::children() const
{
    std::vector<XmlElement> out;
    if (!node_)
        return out;
    for (pugi::xml_node child : nodeOf(node_).children()) {
        if (child.type() == pugi::node_element)
            out.push_back(XmlElement(child.internal_object(), document_));
    }
    return out;
}

std::vector<XmlElement> XmlElement::children(std::string_view name) const
{
    std::vector<XmlElement> out;
    if (!node_)
        return out;
    for (pugi::xml_node child : nodeOf(node_).children()) {
        if (child.type() == pugi::node_element && name == child.name())
            out.push_back(XmlElement(child.internal_object(), document_));
    }
    return out;
}

int XmlElement::line() const
{
    if (!node_ || !document_)
        return 0;
    return document_->lineOf(nodeOf(node_).offset_debug());
}

} // namespace engine
