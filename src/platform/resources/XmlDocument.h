#pragma once
#include "platform/resources/XmlElement.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A parsed XML text for the game's tables. Parsing never throws; a text
// that is not well-formed leaves the document without elements and gives
// a description of the first problem with its line.
class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // True when `text` is well-formed XML with one document element, or
    // when it holds no element at all (empty, blank, or only a declaration
    // and comments; see isEmpty()). False with error() set otherwise.
    bool parse(std::string_view text);
    // Reads the file and parses it; false with error() set when the file
    // cannot be read or is not well-formed.
    bool load(const std::filesystem::path& file);

    // The text held no nodes at all: no document element, nothing else.
    bool isEmpty() const { return empty_; }
    // Absent when the text was empty or could not be parsed.
    XmlElement documentElement() const;

    // "line 3: start-end tags mismatch" for the last failed parse.
    const std::string& error() const { return error_; }

    // 1-based line of a byte offset into the parsed text.
    int lineOf(std::ptrdiff_t offset) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string text_;
    // Offsets of the text's line breaks, found on the first lineOf().
    mutable std::vector<std::size_t> lineBreaks_;
    mutable bool lineBreaksFound_ = false;
    std::string error_;
    bool empty_ = false;
};

} // namespace engine
