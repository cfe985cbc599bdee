#include "localization/Msg.h"

#include "localization/Language.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

namespace {

using Table = std::unordered_map<std::string, std::string>;

// Collects what is logged at warning level and above while it lives.
class LogCapture {
public:
    LogCapture()
    {
        id_ = engine::Log::subscribe([this](engine::LogLevel level, const std::string& message, const std::string&) {
            if (level != engine::LogLevel::Info)
                lines.push_back(message);
        });
    }
    ~LogCapture() { engine::Log::unsubscribe(id_); }
    std::vector<std::string> lines;

private:
    std::size_t id_ = 0;
};

// Text tables written into a resource root of the test's own.
class MsgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ =
            std::filesystem::temp_directory_path() / ("msgtest-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root_ / "xmlData");
        engine::Resources::resetRoots();
        engine::Resources::addRoot(root_);
    }
    void TearDown() override
    {
        engine::Resources::resetRoots();
        std::filesystem::remove_all(root_);
    }
    // Writes the table and returns its resource path.
    std::string table(const std::string& name, const std::string& text)
    {
        std::ofstream(root_ / "xmlData" / (name + ".txt"), std::ios::binary) << text;
        return "xmlData/" + name;
    }
    static Table entries() { return Table(Msg::mInstance->begin(), Msg::mInstance->end()); }

    std::filesystem::path root_;
};

// Catches deviations from the file rules: where a key ends, what is
// trimmed (nothing), which comment annotates which key, line endings, a
// byte-order mark, and a repeated key replacing the first.
TEST_F(MsgTest, TableFileRules)
{
    struct Case {
        const char* name;
        std::string text;
        Table texts;
        Table annotations;
    };
    const Case cases[] = {
        {"comment, empty line, entry",
         "# title of the start button\n\nstart=Start\n",
         {{"start", "Start"}},
         {{"start", "# title of the start button"}}},
        {"cut at the first =", "a=b=c", {{"a", "b=c"}}, {}},
        {"empty text", "a=", {{"a", ""}}, {}},
        {"empty key", "=x", {{"", "x"}}, {}},
        {"line without = ignored", "abc\nk=v", {{"k", "v"}}, {}},
        {"blanks kept", "key = value  ", {{"key ", " value  "}}, {}},
        {"second comment wins", "#one\n#two\nk=v", {{"k", "v"}}, {{"k", "#two"}}},
        {"line without = drops the comment", "#c\nno equals here\nk=v", {{"k", "v"}}, {}},
        {"comment used once", "#c\na=1\nb=2", {{"a", "1"}, {"b", "2"}}, {{"a", "#c"}}},
        {"bare #", "#\nk=v", {{"k", "v"}}, {{"k", "#"}}},
        {"# only counts first", " #x=1", {{" #x", "1"}}, {}},
        {"CR, CRLF, LF, empty CRLF line",
         "a=1\rb=2\r\nc=3\n\r\nd=4\r",
         {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}},
         {}},
        {"byte-order mark", "\xEF\xBB\xBF#c\nk=v", {{"k", "v"}}, {{"k", "#c"}}},
        {"repeated key keeps the first", "k=first\n#second\nk=second", {{"k", "first"}}, {}},
        {"placeholders verbatim", "p={0} of {1}\\n", {{"p", "{0} of {1}\\n"}}, {}},
        {"empty file", "", {}, {}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Msg::init(table("case" + std::to_string(index++), c.text));
        EXPECT_EQ(entries(), c.texts);
        EXPECT_EQ(Msg::mInstance->mAnnotations, c.annotations);
    }
}

// Catches a repeated key passing silently: the loader warns with the
// addText text.
TEST_F(MsgTest, RepeatedKeyInFileWarns)
{
    LogCapture log;
    Msg::init(table("repeat", "k=first\nk=second\n"));
    EXPECT_EQ(log.lines, std::vector<std::string>{"msg already has key =k"});
}

// Catches a table in another encoding read into garbled keys with no
// word, lines that are not UTF-8 taken as keys, good lines lost with them,
// and raw bytes of the file reaching the terminal in a message.
TEST_F(MsgTest, WrongEncodingIsNamedInOneLine)
{
    const auto utf16 = [](const std::string& ascii, bool bigEndian, bool mark) {
        std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (const char c : ascii) {
            out += bigEndian ? '\0' : c;
            out += bigEndian ? c : '\0';
        }
        return out;
    };
    struct Case {
        const char* name;
        std::string text;
        Table texts;
        std::string message; // the one error, after the file's path
    };
    const std::vector<Case> cases{
        {"UTF-16, little-endian",
         utf16("start=Start\n", false, true),
         {},
         ": the text table is not UTF-8 text: it is UTF-16 (it starts with a UTF-16 byte-order mark)"},
        {"UTF-16, big-endian",
         utf16("start=Start\n", true, true),
         {},
         ": the text table is not UTF-8 text: it is UTF-16"},
        {"UTF-16 without a mark",
         utf16("start=Start\n", false, false),
         {},
         ": the text table is not UTF-8 text: it holds NUL bytes"},
        {"one Latin-1 line",
         "a=1\ncaf\xe9=coffee\nb=2\n",
         {{"a", "1"}, {"b", "2"}},
         ":2: not UTF-8 text (byte \\xe9 at column 4); the line is left out"},
        {"several bad lines",
         "#c\n\x1b[2J\xff=x\r\nk=v\r\n\xc3=y\n",
         {{"k", "v"}},
         ":2: not UTF-8 text (byte \\xff at column 5); 2 such lines are left out"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "encoding" + std::to_string(index++);
        LogCapture log;
        Msg::init(table(name, c.text));
        EXPECT_EQ(entries(), c.texts);
        ASSERT_EQ(log.lines.size(), 1u);
        const std::string file = (root_ / "xmlData" / (name + ".txt")).string();
        EXPECT_EQ(log.lines[0].rfind(file + c.message, 0), 0u) << log.lines[0];
        EXPECT_EQ(log.lines[0].find_first_of(std::string("\x1b\xff\xfe\xe9\0", 5)), std::string::npos)
            << "raw bytes shown";
    }
    EXPECT_TRUE(Msg::mInstance->mAnnotations.empty()) << "a bad line drops the pending comment";
}

// Catches a repeated key whose control characters reach the terminal raw.
TEST_F(MsgTest, RepeatedKeyIsShownEscaped)
{
    LogCapture log;
    Msg::init(table("repeat", "\x1b[31mk=first\n\x1b[31mk=second\n"));
    EXPECT_EQ(log.lines, std::vector<std::string>{"msg already has key =\\x1b[31mk"});
}

// Catches wrong substitution: order of the passes, values that hold
// placeholders themselves, placeholders without a value, and the text form
// of numbers and flags.
TEST_F(MsgTest, PlaceholdersAreFilledPassAfterPass)
{
    Msg::init(table("params", "of={0} of {1}\n"
                              "plain=no placeholders\n"
                              "twice={0}{0}\n"
                              "chain={0}\n"
                              "back={1}\n"
                              "ten={1}{10}\n"
                              "odd={ 0}{0\n"));
    struct Case {
        const char* key;
        std::vector<std::string> values;
        const char* expected;
    };
    const Case cases[] = {
        {"of", {"3", "10"}, "3 of 10"},
        {"of", {"3"}, "3 of {1}"},
        {"of", {}, "{0} of {1}"},
        {"plain", {"1", "2"}, "no placeholders"},
        {"twice", {"ab"}, "abab"},
        {"chain", {"{1}", "x"}, "x"},
        {"chain", {"{0}"}, "{0}"},
        {"back", {"a", "{0}"}, "{0}"},
        {"ten", {"a", "b", "", "", "", "", "", "", "", "", "j"}, "bj"},
        {"odd", {"v"}, "{ 0}{0"},
        {"missing", {"v"}, "missing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Msg::getMsgByKey(c.key, c.values), c.expected) << c.key;

    EXPECT_EQ(Msg::getMsgByKey("of", 3, 10), "3 of 10");
    EXPECT_EQ(Msg::getMsgByKey("of", 2.5, true), "2.5 of True");
    EXPECT_EQ(Msg::getMsgByKey("of", 'c', std::string("d")), "c of d");
    EXPECT_EQ(Msg::getMsgByKey("of", -1L, "x"), "-1 of x");
}

// Catches the edit operations touching the table when they must not, or
// warning with other texts than the given ones.
TEST_F(MsgTest, EditOperations)
{
    Msg::init(table("edit", "#about a\na=1\nb=2\n"));
    LogCapture log;

    EXPECT_FALSE(Msg::addText("a", "changed"));
    EXPECT_EQ(Msg::getMsgByKey("a"), "1");
    EXPECT_TRUE(Msg::addText("c", "3"));
    EXPECT_EQ(Msg::getMsgByKey("c"), "3");

    Msg::updateText("nope", "x");
    EXPECT_FALSE(Msg::hasKey("nope"));
    Msg::updateText("b", "two");
    EXPECT_EQ(Msg::getMsgByKey("b"), "two");

    Msg::removeText("absent");
    Msg::removeText("a");
    EXPECT_FALSE(Msg::hasKey("a"));
    EXPECT_EQ(Msg::getMsgByKey("a"), "a");
    EXPECT_FALSE(Msg::mInstance->mAnnotations.contains("a"));

    Msg::save("xmlData/edit");
    auto keys = Msg::getAllKeys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"msg already has key =a", "mInstance is not Contains key !nope"}));

    // save() writes nothing back.
    std::ifstream file(root_ / "xmlData" / "edit.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "#about a\na=1\nb=2\n");
}

// Catches a second init that merges instead of replacing, or that keeps
// annotations of keys from the first table.
TEST_F(MsgTest, SecondInitReplacesTheWholeTable)
{
    const std::string first = table("first", "#from first\nshared=1\nonly=1\n");
    const std::string second = table("second", "shared=2\nnew=2\n");
    Msg::init(first);
    Msg::init(second);
    EXPECT_EQ(entries(), (Table{{"shared", "2"}, {"new", "2"}}));
    EXPECT_TRUE(Msg::mInstance->mAnnotations.empty());
    EXPECT_EQ(Msg::currentFileName(), second);

    // Also when the table was emptied by hand in between.
    Msg::init(first);
    for (const std::string& key : Msg::getAllKeys())
        Msg::removeText(key);
    Msg::init(second);
    EXPECT_EQ(entries(), (Table{{"shared", "2"}, {"new", "2"}}));
    EXPECT_TRUE(Msg::mInstance->mAnnotations.empty());
}

// Catches a missing table stopping the boot, leaving the table
// half-initialised, warning more than once, or lookups that show nothing.
TEST_F(MsgTest, MissingTableGivesEmptyTableAndOneWarning)
{
    Msg::init(table("old", "k=v\n"));
    LogCapture log;
    Msg::init("xmlData/msg_missing");
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines.at(0).find("xmlData/msg_missing"), std::string::npos) << log.lines.at(0);
    EXPECT_TRUE(Msg::IsInit());
    EXPECT_TRUE(Msg::getAllKeys().empty());
    EXPECT_EQ(Msg::getMsgByKey("k"), "k");
    EXPECT_EQ(Msg::getMsgByKey("TextKey_Idx_title", 1), "TextKey_Idx_title");
    EXPECT_FALSE(Msg::hasKey("k"));
    EXPECT_EQ(Msg::currentFileName(), "xmlData/msg_missing");
    EXPECT_EQ(log.lines.size(), 1u);
}

// Catches shipped tables that a widget cannot use: a table that is missing
// or malformed, a required key absent or empty in one language, or the
// languages disagreeing on their keys.
TEST(MsgShippedTablesTest, EveryLanguageHasTheSameUsableKeys)
{
    engine::Resources::resetRoots();
    const std::vector<std::string> required = {
        "TextKey_Idx_title",    "TextKey_Idx_tapToStart", "TextKey_Idx_music", "TextKey_Idx_sound",
        "TextKey_Idx_continue", "TextKey_Idx_replay",     "TextKey_Idx_pause",
    };
    std::set<std::string> codes;
    for (const auto& entry : Language::LanguageCode())
        codes.insert(entry.second);
    ASSERT_EQ(codes, (std::set<std::string>{"en", "zh_CN", "zh_TW"}));

    std::map<std::string, std::set<std::string>> keysByCode;
    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        LogCapture log;
        Msg::init("xmlData/msg_" + code);
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        for (const std::string& key : required) {
            EXPECT_TRUE(Msg::hasKey(key)) << key;
            EXPECT_NE(Msg::getMsgByKey(key), "") << key;
        }
        for (const std::string& key : Msg::getAllKeys()) {
            EXPECT_FALSE(key.empty());
            EXPECT_EQ(key.find_first_of(" \t"), std::string::npos) << "blank in key \"" << key << '"';
            keysByCode[code].insert(key);
        }
        // The level text carries the level number.
        EXPECT_EQ(Msg::getMsgByKey("TextKey_Idx_level", 7).find("{0}"), std::string::npos);
        EXPECT_NE(Msg::getMsgByKey("TextKey_Idx_level", 7).find('7'), std::string::npos);
    }
    EXPECT_EQ(keysByCode["zh_CN"], keysByCode["en"]);
    EXPECT_EQ(keysByCode["zh_TW"], keysByCode["en"]);
}

// Before the first init every operation must answer neutrally, and the
// reading ones warn "Msg is not init yet!" once each. Runs in a fresh
// process, where no init has happened yet.
[[noreturn]] void checkOperationsBeforeInit()
{
    int failures = 0;
    const auto expect = [&failures](bool ok, const char* what) {
        if (!ok) {
            std::cerr << "failed: " << what << '\n';
            ++failures;
        }
    };
    struct Operation {
        const char* name;
        std::function<bool()> neutral;
        std::size_t warnings;
    };
    const Operation operations[] = {
        {"IsInit", [] { return !Msg::IsInit(); }, 0},
        {"currentFileName", [] { return Msg::currentFileName().empty(); }, 1},
        {"getMsgByKey", [] { return Msg::getMsgByKey("k").empty(); }, 1},
        {"getMsgByKey with values", [] { return Msg::getMsgByKey("k", 1, 2).empty(); }, 1},
        {"hasKey", [] { return !Msg::hasKey("k"); }, 1},
        {"addText", [] { return !Msg::addText("k", "v"); }, 1},
        {"updateText",
         [] {
             Msg::updateText("k", "v");
             return true;
         },
         1},
        {"removeText",
         [] {
             Msg::removeText("k");
             return true;
         },
         0},
        {"getAllKeys", [] { return Msg::getAllKeys().empty(); }, 0},
        {"save",
         [] {
             Msg::save("xmlData/msg_en");
             return true;
         },
         0},
    };
    for (const Operation& operation : operations) {
        LogCapture log;
        expect(operation.neutral(), operation.name);
        expect(log.lines == std::vector<std::string>(operation.warnings, "Msg is not init yet!"), operation.name);
    }
    expect(Msg::mInstance == nullptr, "no table was made");
    std::exit(failures == 0 ? 0 : 1);
}

// Catches faults or wrong answers from lookups made before the boot loaded
// a table, and addText creating a table on its own.
TEST(MsgDeathTest, OperationsBeforeInitAreNeutral)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(checkOperationsBeforeInit(), ::testing::ExitedWithCode(0), "");
}

} // namespace
