/*
 * Parses XML text with pugixml and hands out its elements as light views. XmlDocument::parse keeps
 * its own copy of the text with a table of line starts, checks rules that the parser leaves open,
 * and records the first problem found. load reads a file and goes through parse. XmlElement holds
 * a raw node pointer and its document, so its queries go back to the parsed tree and line() uses
 * the document's table. Parsing again drops the old tree, and elements taken from it must not be
 * used afterwards.
 */
#include "platform/resources/XmlDocument.h"

#include "platform/core/AtomicFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <string_view>
#include <vector>

namespace engine {
namespace {

// The first attribute of `element` whose name an earlier one already has,
// or an empty attribute.
pugi::xml_attribute repeatedAttribute(pugi::xml_node element)
{
    // The views point at names inside the parsed tree, so no name is copied.
    std::vector<std::pair<std::string_view, pugi::xml_attribute>> names;
    for (pugi::xml_attribute attribute : element.attributes())
        names.emplace_back(attribute.name(), attribute);
    if (names.size() < 2)
        return {};
    // Sorted by name and then by position, the second of a pair is the
    // repeat; sorting keeps a hostile element with many attributes cheap.
    std::vector<std::size_t> order(names.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indices, not the pairs, so document positions survive. For the names b, a, a, b the
    // order becomes 1, 2, 0, 3.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return names[a].first < names[b].first; });
    // names.size() means no repeat was found. With b, a, a, b the repeats are at 2 and 3, and the
    // smaller one wins, so the report names the repeat that comes first in the text.
    std::size_t first = names.size();
    for (std::size_t i = 1; i < order.size(); ++i) {
        if (names[order[i]].first == names[order[i - 1]].first)
            first = std::min(first, order[i]);
    }
    return first < names.size() ? names[first].second : pugi::xml_attribute();
}

} // namespace

// Defined here so that the header needs no pugixml.
struct XmlDocument::Impl {
    pugi::xml_document document;
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;

bool XmlDocument::parse(std::string_view text)
{
    impl_->document.reset();
    text_.assign(text);
    error_.clear();
    errorProblem_.clear();
    errorLine_ = 0;
    empty_ = false;
    lineStarts_.assign(1, 0);
    for (std::size_t at = text_.find('\n'); at != std::string::npos; at = text_.find('\n', at + 1))
        lineStarts_.push_back(at + 1);
    // Parsed as a fragment so that an empty text is not an error; the rule
    // of exactly one document element and no loose text is checked here.
    const pugi::xml_parse_result result = impl_->document.load_buffer(
        text_.data(), text_.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_auto);
    // Shared exit for a refused text. Resetting the tree makes documentElement() absent, and the
    // problem arrives as a string of its own because node names die with the tree.
    auto fail = [this](std::ptrdiff_t offset, const std::string& problem) {
        impl_->document.reset();
        errorLine_ = lineOf(offset);
        errorProblem_ = problem;
        error_ = "line " + std::to_string(errorLine_) + ": " + problem;
        return false;
    };
    if (!result)
        return fail(result.offset, result.description());
    int elements = 0;
    // Blank text around the element makes no node under these parse options, so a text node found
    // here has real content.
    for (pugi::xml_node node : impl_->document.children()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            return fail(node.offset_debug(), "text outside the document element");
        if (node.type() == pugi::node_element && ++elements == 2)
            return fail(node.offset_debug(), "a second document element <" + std::string(node.name()) + ">");
    }
    // Attribute names must differ within an element; walked without
    // recursion, so deep nesting cannot exhaust the stack.
    for (pugi::xml_node node = impl_->document.first_child(); node;) {
        if (node.type() == pugi::node_element) {
            if (const pugi::xml_attribute repeat = repeatedAttribute(node))
                return fail(node.offset_debug(), "<" + std::string(node.name()) + "> has the attribute \"" +
                                                     repeat.name() + "\" more than once");
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling())
            node = node.parent();
        if (node)
            node = node.next_sibling();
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
        lineStarts_.assign(1, 0);
        empty_ = false;
        errorLine_ = 0;
        errorProblem_ = "cannot read the file";
        error_ = errorProblem_;
        return false;
    }
    return parse(bytes);
}

XmlElement XmlDocument::documentElement() const
{
    pugi::xml_node root = impl_->document.document_element();
    return root ? XmlElement(root.internal_object(), this) : XmlElement();
}

// A negative offset means the position is unknown and gives 0; one past the end counts as the end.
// The number of starts at or before the offset is the line: with starts 0 and 2, offset 1 gives 1
// and offset 2 gives 2.
int XmlDocument::lineOf(std::ptrdiff_t offset) const
{
    if (offset < 0)
        return 0;
    const std::size_t at = std::min(static_cast<std::size_t>(offset), text_.size());
    return static_cast<int>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), at) - lineStarts_.begin());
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

// An attribute with an empty value gives an empty view, not nullopt. The view points into the
// document's tree.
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

// Gives 0 for an absent element.
int XmlElement::line() const
{
    if (!node_ || !document_)
        return 0;
    return document_->lineOf(nodeOf(node_).offset_debug());
}

} // namespace engine
