/*
 * Reads the level and view tables from XML into maps keyed by id. Each public parser finds its
 * text, as a resource or as a file, and hands it to readTableText with the shape of its table.
 * readRows checks every row against that shape and collects the records in a separate map, which
 * joins the caller's map only once the whole table has passed. The first problem ends the reading:
 * it goes to DataError::report and comes back as false, with the caller's map unchanged.
 */
#include "framework/common/GameXmlLoader.h"

#include "framework/common/DataError.h"
#include "platform/core/Utf8Text.h"
#include "framework/util/FileUtils.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/resources/Resources.h"
#include "platform/resources/TextAsset.h"
#include "platform/resources/XmlDocument.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qvo::Common {
namespace {

// Also takes the place of the file name in the error report when no asset is found.
constexpr const char* kLevelResource = "xmlData/level";
constexpr const char* kViewResource = "xmlData/view";

// The shape of one table: document element, row element, the attributes
// every row must have, what else a row must satisfy (a problem, or "") and
// how a row becomes a record. With idsFromZero the ids of the whole table
// must run 0, 1, 2, ... without gaps.
template <class Record>
struct TableShape {
    const char* rootName;
    const char* rowName;
    // The order matters: readRows parses the first one as the id, and rowProblem and makeRecord
    // pick values by their position here.
    std::vector<const char*> attributes;
    bool idsFromZero;
    // May be null, which means the rows need no further check.
    std::function<std::string(const std::vector<std::string_view>& values)> rowProblem;
    // Must be set, as readRows calls it without a test. It has to copy the views it keeps, because
    // the records outlive the document being read.
    std::function<Record(int id, const std::vector<std::string_view>& values)> makeRecord;
};

// A value of the file as a message shows it: quoted, control characters
// and bytes that are not UTF-8 escaped.
std::string quoted(std::string_view text)
{
    return "\"" + engine::Utf8Text::printable(text) + "\"";
}

// With idsFromZero: the first id of `ids` (those of the table and of the
// new rows together) that leaves a gap, reported against the line of its
// row; true when there is none.
template <class Record>
bool checkNoGaps(const std::string& file, const TableShape<Record>& shape, const std::map<int, Record>& existing,
                 const std::map<int, int>& lineOfId)
{
    // No id can occur twice here: readRows has already refused duplicates within the file and ids
    // found in `existing`. Once sorted, a table without gaps therefore has ids[i] == i throughout.
    // With ids 0, 1, 3 the loop stops at i = 2 and reports that id 3 leaves a gap because there is
    // no id 2.
    std::vector<int> ids;
    for (const auto& entry : existing)
        ids.push_back(entry.first);
    for (const auto& entry : lineOfId)
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == static_cast<int>(i))
            continue;
        // An id that was in the table before this file has no row here, so its problem is reported
        // without a line.
        const auto row = lineOfId.find(ids[i]);
        const std::string problem = "<" + std::string(shape.rowName) + "> id " + std::to_string(ids[i]) +
                                    " leaves a gap: there is no id " + std::to_string(i) +
                                    " (ids run 0, 1, 2, ... without gaps)";
        if (row != lineOfId.end())
            DataError::report(file, row->second, problem);
        else
            DataError::report(file, problem);
        return false;
    }
    return true;
}

// Reads every row of `document` into `rows`; false after reporting the
// first problem against `file`.
template <class Record>
bool readRows(const engine::XmlDocument& document, const std::string& file, const TableShape<Record>& shape,
              const std::map<int, Record>& existing, std::map<int, Record>& rows)
{
    // A document without content counts as a table with no rows and skips the gap check;
    // parserLevelData warns if its map is then empty.
    if (document.isEmpty())
        return true;
    const engine::XmlElement root = document.documentElement();
    if (root.name() != shape.rootName) {
        DataError::report(file, root.line(),
                          "the document element is <" + engine::Utf8Text::printable(root.name()) + ">, expected <" +
                              shape.rootName + ">");
        return false;
    }
    const std::string rowTag = std::string("<") + shape.rowName + ">";
    std::map<int, int> lineOfId;
    for (const engine::XmlElement& row : root.children(shape.rowName)) {
        const int line = row.line();
        std::vector<std::string_view> values;
        for (const char* attribute : shape.attributes) {
            // Only an absent attribute fails here. An empty value goes on, to be judged by parseId
            // or rowProblem where the shape calls for it.
            const std::optional<std::string_view> value = row.attribute(attribute);
            if (!value) {
                DataError::report(file, line, rowTag + " has no " + quoted(attribute) + " attribute");
                return false;
            }
            if (!engine::Utf8Text::isValid(*value)) {
                DataError::report(file, line, rowTag + " " + attribute + " " + quoted(*value) + " is not UTF-8 text");
                return false;
            }
            values.push_back(*value);
        }
        int id = 0;
        if (!GameXmlLoader::parseId(values[0], id)) {
            DataError::report(file, line, rowTag + " id " + quoted(values[0]) + " is not a whole number");
            return false;
        }
        if (shape.idsFromZero && id < 0) {
            DataError::report(file, line, rowTag + " id " + std::to_string(id) + " is negative (ids run 0, 1, 2, ...)");
            return false;
        }
        // Tested before `existing` because a repeat within this file can name the line of the
        // first row, while ids from an earlier read have no line to name.
        if (auto seen = lineOfId.find(id); seen != lineOfId.end()) {
            DataError::report(file, line,
                              "two " + rowTag + " rows with id " + std::to_string(id) + " (the first is on line " +
                                  std::to_string(seen->second) + ")");
            return false;
        }
        if (existing.count(id) != 0) {
            DataError::report(file, line, "id " + std::to_string(id) + " is already in the table");
            return false;
        }
        if (shape.rowProblem) {
            if (const std::string problem = shape.rowProblem(values); !problem.empty()) {
                DataError::report(file, line, rowTag + " " + problem);
                return false;
            }
        }
        lineOfId.emplace(id, line);
        rows.emplace(id, shape.makeRecord(id, values));
    }
    // The gap check has to wait for the last row, since rows may come in any order: ids 2, 0, 1
    // are accepted.
    return !shape.idsFromZero || checkNoGaps(file, shape, existing, lineOfId);
}

// Parses `text` and adds its rows to `table`, all of them or none. `file` is used only in
// messages.
template <class Record>
bool readTableText(const std::string& text, const std::string& file, const TableShape<Record>& shape,
                   std::map<int, Record>& table)
{
    engine::XmlDocument document;
    if (!document.parse(text)) {
        const std::string problem = "not well-formed XML: " + engine::Utf8Text::printable(document.errorProblem());
        // Without a positive line number the problem is reported against the file alone.
        if (document.errorLine() > 0)
            DataError::report(file, document.errorLine(), problem);
        else
            DataError::report(file, problem);
        return false;
    }
    std::map<int, Record> rows;
    if (!readRows(document, file, shape, table, rows))
        return false;
    // merge would leave behind any row whose id `table` already holds, but readRows has refused
    // those, so every row moves over.
    table.merge(rows);
    return true;
}

// The file the loader found for `resource`, for messages.
std::string describe(const engine::TextAsset& asset)
{
    return asset.sourceFile().string();
}

// Built on the first call and then shared. Values by position: 0 id, 1 name, 2 prefab.
const TableShape<LevelData>& levelShape()
{
    static const TableShape<LevelData> shape{"levelData",
                                             "level",
                                             {"id", "name", "prefab"},
                                             true,
                                             // Checked here, at load, so a bad path is reported against its row
                                             // rather than when the level is first played.
                                             [](const std::vector<std::string_view>& v) {
                                                 // Both returns have to be std::string, because the
                                                 // lambda's return type is deduced from them.
                                                 if (v[2].empty())
                                                     return std::string("prefab is empty");
                                                 return engine::Resources::isSafePath(v[2])
                                                            ? std::string()
                                                            : "prefab " + quoted(v[2]) +
                                                                  " would leave the resource roots";
                                             },
                                             [](int id, const std::vector<std::string_view>& v) {
                                                 LevelData row;
                                                 row.mId = id;
                                                 row.mName = std::string(v[1]);
                                                 row.mPrefab = std::string(v[2]);
                                                 return row;
                                             }};
    return shape;
}

// View ids may be negative or leave gaps, and no value beyond the id is checked for its content.
const TableShape<UI::ViewData>& viewShape()
{
    static const TableShape<UI::ViewData> shape{"UIView",
                                                "view",
                                                {"id", "guid", "name", "describ", "path"},
                                                false,
                                                nullptr,
                                                [](int id, const std::vector<std::string_view>& v) {
                                                    UI::ViewData row;
                                                    row.m_id = id;
                                                    row.m_guid = std::string(v[1]);
                                                    row.m_name = std::string(v[2]);
                                                    row.m_describ = std::string(v[3]);
                                                    row.m_path = std::string(v[4]);
                                                    return row;
                                                }};
    return shape;
}

// Reads the view table straight from a file. `afterResource` changes only the message, so that it
// tells whether a resource was looked for first.
bool readViewFile(const std::string& file, bool afterResource, std::map<int, UI::ViewData>& dic)
{
    std::string text;
    if (!FileUtils::fileExists(file) || !engine::AtomicFile::read(file, text)) {
        DataError::report(file, afterResource ? "the view table is missing (no xmlData/view resource and no such file)"
                                              : "the view table file is missing or cannot be read");
        return false;
    }
    return readTableText(text, file, viewShape(), dic);
}

} // namespace

// Accepts a decimal int with blanks around it and at most one sign: " +7 " gives 7, while "4x",
// "+-3" and "2147483648" are refused. `out` is written only on success.
bool GameXmlLoader::parseId(std::string_view text, int& out)
{
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    // Empty or all blanks. This has to return before substr, which would throw on npos.
    if (first == std::string_view::npos)
        return false;
    // For " 12 " first is 1 and the last non-blank is 2, so the length is 2 - 1 + 1 = 2.
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    if (text.front() == '+') {
        // from_chars takes a minus sign but not a plus sign.
        text.remove_prefix(1);
        // Without this test "+-3" would pass as -3, since from_chars accepts the minus left
        // behind.
        if (text.empty() || text.front() == '-' || text.front() == '+')
            return false;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The error covers text without digits and values outside int; the end test catches trailing
    // characters, as in "12a".
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    out = value;
    return true;
}

std::string GameXmlLoader::editorViewFile()
{
    return (engine::Platform::dataPath() / "xmlData" / "view.xml").string();
}

// An empty table is only a warning and still returns true; a missing or malformed one returns
// false.
bool GameXmlLoader::parserLevelData(std::map<int, LevelData>& levelData)
{
    const std::shared_ptr<engine::TextAsset> asset = engine::Resources::load<engine::TextAsset>(kLevelResource);
    if (!asset) {
        DataError::report(kLevelResource, "the level table is missing (no xmlData/level.xml in the resource roots)");
        return false;
    }
    const std::string file = describe(*asset);
    const bool ok = readTableText(asset->text(), file, levelShape(), levelData);
    // Reached whether or not the table was good, so a failed read releases the resource too. The
    // text and the file name have been used by then.
    engine::Resources::unload(kLevelResource);
    // Tests the caller's map, so rows it held before this call also prevent the warning.
    if (ok && levelData.empty())
        engine::Log::warning(file + ": the level table holds no levels");
    return ok;
}

// In the editors the table comes from the file in the data folder and the resource is never tried.
// Elsewhere the resource comes first, and that same file is read only when there is no resource.
bool GameXmlLoader::ParserViewData(std::map<int, UI::ViewData>& dic)
{
    const engine::DevicePlatform platform = engine::Platform::platform();
    if (platform == engine::DevicePlatform::WindowsEditor || platform == engine::DevicePlatform::OSXEditor)
        return readViewFile(editorViewFile(), false, dic);
    const std::shared_ptr<engine::TextAsset> asset = engine::Resources::load<engine::TextAsset>(kViewResource);
    if (!asset)
        return readViewFile(editorViewFile(), true, dic);
    const bool ok = readTableText(asset->text(), describe(*asset), viewShape(), dic);
    engine::Resources::unload(kViewResource);
    return ok;
}

} // namespace qvo::Common
