#pragma once
#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// The text table of the running language: a map from text key to text,
// keys compared exactly. The boot fills it once with
// init("xmlData/msg_" + Language::getLanguageCode()); it then lives for the
// whole process, across scene loads.
//
// Table file (a plain-text resource, UTF-8, see docs/templates.md): one
// entry per line, key "=" text, cut at the first "="; nothing is trimmed
// and there are no escapes. Empty lines are skipped, a line starting with
// "#" is a comment that annotates the entry below it, a line without "="
// is ignored. A key that occurs twice keeps its first text. A file in
// UTF-16 (or holding NUL bytes) gives one error naming it and an empty
// table; lines that are not UTF-8 are left out, with one error naming the
// file and the first such line. Messages never show the file's bytes raw.
//
// Every static operation before init logs the warning "Msg is not init
// yet!" and gives "" or false. A missing table resource gives one warning
// and an empty table, so every lookup shows its key. Main thread only.
class Msg : public std::unordered_map<std::string, std::string> {
public:
    // The one text table of the process; none until init.
    static std::unique_ptr<Msg> mInstance;
    static bool mIsInit;

    // The resource path of the loaded table.
    std::string mFileName;
    // For each key, the comment line ("#" included) that stood right above
    // it in the file, when there was one.
    std::unordered_map<std::string, std::string> mAnnotations;

    // Loads the table at resource path `fileName`; a later init replaces
    // the whole table.
    static void init(const std::string& fileName);
    static bool IsInit();
    static std::string currentFileName();

    // The text of `key`, or the key itself when the table has no such key.
    static std::string getMsgByKey(const std::string& key);
    // The text of `key` with its placeholders filled: for i = 0, 1, ... in
    // turn, every "{i}" in the text so far becomes the text of param[i], so
    // a value holding "{1}" is itself filled by pass 1. Placeholders with no
    // value stay as they are. The key itself when the table lacks it.
    static std::string getMsgByKey(const std::string& key, const std::vector<std::string>& param);
    // The same with values of any printable kind: getMsgByKey("score", 3, 10).
    template <class First, class... Rest>
    static std::string getMsgByKey(const std::string& key, const First& first, const Rest&... rest)
    {
        return getMsgByKey(key, std::vector<std::string>{textOf(first), textOf(rest)...});
    }

    static bool hasKey(const std::string& key);
    // Adds the pair; false with the warning "msg already has key =" + key
    // when the key is there, leaving its text as it was.
    static bool addText(const std::string& key, const std::string& content);
    // Replaces the text of an existing key; warns "mInstance is not
    // Contains key !" + key when there is none.
    static void updateText(const std::string& key, const std::string& value);
    // Removes the key and its annotation; nothing happens when it is absent.
    static void removeText(const std::string& key);
    // All keys, in no defined order.
    static std::vector<std::string> getAllKeys();
    // Does nothing: the running game never writes its text tables.
    static void save(const std::string& fileName);

    // Reads the table file at resource path `fileName` into this table.
    void load(const std::string& fileName);
    // Empties the table and its annotations, then loads `fileName`.
    void reload(const std::string& fileName);

    // The text form of a placeholder value: texts as they are, "True" and
    // "False", a character as itself, numbers in the shortest form that
    // reads back the same ("3", "2.5").
    template <class T>
    static std::string textOf(const T& value)
    {
        if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(value));
        } else if constexpr (std::is_same_v<T, bool>) {
            return value ? "True" : "False";
        } else if constexpr (std::is_same_v<T, char>) {
            return std::string(1, value);
        } else {
            static_assert(std::is_arithmetic_v<T>, "a text placeholder value must be a text or a number");
            char buffer[64];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
            return std::string(buffer, result.ptr);
        }
    }

private:
    bool insertText(const std::string& key, const std::string& content);
    static bool ready();
};
