/*
 * Keeps one process-wide map from text key to text and fills it from a line-based table file. init
 * creates the map and hands the file to load, directly or through reload, and load passes each
 * entry to insertText, where the first text of a key wins. The static lookups and edits then work
 * on that shared map, so they need init to have run. Encoding faults are logged and skipped rather
 * than passed on as garbled keys.
 */
#include "localization/Msg.h"

#include "platform/core/Utf8Text.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/resources/TextAsset.h"

std::unique_ptr<Msg> Msg::mInstance;
bool Msg::mIsInit = false;

namespace {

constexpr std::string_view notInit = "Msg is not init yet!";
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Why `text` is not UTF-8 as a whole (UTF-16 or UTF-32, or binary), or "".
std::string wholeTextProblem(std::string_view text)
{
    // The bytes FE and FF never occur in valid UTF-8, so either mark settles the matter. UTF-16
    // without a mark is caught by the next test, since its plain Latin letters each carry a zero
    // byte.
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        return "it is UTF-16 (it starts with a UTF-16 byte-order mark)";
    if (text.find('\0') != std::string_view::npos)
        return "it holds NUL bytes (UTF-16 or binary)";
    return "";
}

// Every occurrence of `from` (not empty) in `text`, left to right; the
// inserted text is not searched again in the same pass.
std::string replaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    // Copies the stretch before each match, then the new text: "{0}-{0}" with "{0}" replaced by
    // "7" gives "7-7". An empty `from` would match at `start` again and again without moving it,
    // and the loop would not end.
    std::string out;
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out += to;
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

} // namespace

// Looks at mInstance and not at mIsInit, because the callers go on to dereference the pointer. A
// failed test logs the warning again on each call.
bool Msg::ready()
{
    if (mInstance)
        return true;
    engine::Log::warning(notInit);
    return false;
}

void Msg::init(const std::string& fileName)
{
    if (!mInstance)
        mInstance = std::make_unique<Msg>();
    if (mInstance->empty()) {
        // Annotations of keys removed since the last load go as well.
        mInstance->mAnnotations.clear();
        mInstance->mFileName = fileName;
        mInstance->load(fileName);
    } else {
        // The table still holds texts, so it has to be emptied before the new file is read.
        mInstance->reload(fileName);
    }
    // Set even when load found no usable table: it says that init has run, not that there are
    // texts.
    mIsInit = true;
}

bool Msg::IsInit()
{
    return mIsInit;
}

std::string Msg::currentFileName()
{
    return ready() ? mInstance->mFileName : std::string();
}

std::string Msg::getMsgByKey(const std::string& key)
{
    if (!ready())
        return "";
    const auto found = mInstance->find(key);
    return found == mInstance->end() ? key : found->second;
}

std::string Msg::getMsgByKey(const std::string& key, const std::vector<std::string>& param)
{
    if (!ready())
        return "";
    const auto found = mInstance->find(key);
    if (found == mInstance->end())
        return key;
    std::string text = found->second;
    // With "{0} of {1}" and the values "3" and "10", pass 0 gives "3 of {1}" and pass 1 gives "3
    // of 10".
    for (std::size_t i = 0; i < param.size(); ++i)
        text = replaceAll(text, "{" + std::to_string(i) + "}", param[i]);
    return text;
}

bool Msg::hasKey(const std::string& key)
{
    return ready() && mInstance->contains(key);
}

bool Msg::addText(const std::string& key, const std::string& content)
{
    return ready() && mInstance->insertText(key, content);
}

void Msg::updateText(const std::string& key, const std::string& value)
{
    if (!ready())
        return;
    const auto found = mInstance->find(key);
    if (found == mInstance->end()) {
        engine::Log::warning("mInstance is not Contains key !" + key);
        return;
    }
    found->second = value;
}

void Msg::removeText(const std::string& key)
{
    // Tests the pointer itself instead of calling ready(), so a call before init returns without a
    // warning. getAllKeys does the same and gives an empty list.
    if (!mInstance)
        return;
    mInstance->erase(key);
    mInstance->mAnnotations.erase(key);
}

std::vector<std::string> Msg::getAllKeys()
{
    std::vector<std::string> keys;
    if (!mInstance)
        return keys;
    keys.reserve(mInstance->size());
    for (const auto& entry : *mInstance)
        keys.push_back(entry.first);
    return keys;
}

void Msg::save(const std::string&) {}

bool Msg::insertText(const std::string& key, const std::string& content)
{
    // emplace leaves an existing entry untouched and reports it in `second`. Both addText and load
    // come through here, so a key repeated in a file gets the same warning as one added twice by
    // code.
    if (!emplace(key, content).second) {
        engine::Log::warning("msg already has key =" + engine::Utf8Text::printable(key));
        return false;
    }
    return true;
}

void Msg::load(const std::string& fileName)
{
    const auto asset = engine::Resources::load<engine::TextAsset>(fileName);
    if (!asset) {
        engine::Log::warning("text table \"" + fileName + "\" not found; every text shows its key");
        return;
    }
    const std::string file = asset->sourceFile().string();
    // This is only a view of the asset's bytes, so `asset` has to stay in scope until the last
    // line is read.
    std::string_view text = asset->text();
    // Editors that save UTF-8 with a byte-order mark must not spoil the
    // first key or comment.
    if (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());
    if (const std::string problem = wholeTextProblem(text); !problem.empty()) {
        engine::Log::error(file + ": the text table is not UTF-8 text: " + problem +
                           "; save it as UTF-8 (until then every text shows its key)");
        return;
    }

    std::string comment;
    std::size_t start = 0;
    int lineNumber = 0;
    int badLines = 0;
    std::string firstBad;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // A line ends at "\r", "\n" or the pair "\r\n".
        start = end;
        if (start < text.size())
            start += text.compare(start, 2, "\r\n") == 0 ? 2 : 1;
        // Counted before any line is skipped, so the number in a message matches what an editor
        // shows.
        ++lineNumber;

        // An empty line does not clear `comment`, so a comment still reaches its entry across
        // blank lines.
        if (line.empty())
            continue;
        // A line that is not UTF-8 would give a garbled key: it is left
        // out, and drops a pending comment as a line without "=" does.
        if (const std::size_t bad = engine::Utf8Text::invalidAt(line); bad != std::string_view::npos) {
            // Only the first bad line is described, the rest are just counted. The column counts
            // bytes from 1, not characters: offset 4 is reported as column 5.
            if (badLines++ == 0)
                firstBad = file + ":" + std::to_string(lineNumber) + ": not UTF-8 text (byte " +
                           engine::Utf8Text::printable(line.substr(bad, 1)) + " at column " + std::to_string(bad + 1) +
                           ")";
            comment.clear();
            continue;
        }
        // The "#" must be the very first character. Of several comment lines in a row the last one
        // replaces the others.
        if (line.front() == '#') {
            comment = std::string(line);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            comment.clear();
            continue;
        }
        // "a=b=c" gives key "a" and text "b=c". Spaces belong to the key, so "a = b" is stored
        // under "a ".
        const std::string key(line.substr(0, equals));
        // A repeated key is refused by insertText, and its comment must then not replace the
        // annotation of the first entry. The comment is cleared either way, so it cannot slip down
        // to a later key.
        if (insertText(key, std::string(line.substr(equals + 1))) && !comment.empty())
            mAnnotations[key] = comment;
        comment.clear();
    }
    if (badLines > 0)
        engine::Log::error(firstBad + (badLines == 1 ? std::string("; the line is left out")
                                                     : "; " + std::to_string(badLines) + " such lines are left out"));
}

void Msg::reload(const std::string& fileName)
{
    // insertText keeps whatever text is already there, so without this the old table's texts would
    // win over those of the new file.
    clear();
    mAnnotations.clear();
    mFileName = fileName;
    load(fileName);
}
