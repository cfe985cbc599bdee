#include "framework/common/GameXmlLoader.h"

#include "framework/common/DataError.h"
#include "framework/common/GameConfigData.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qvo::Common::DataError;
using qvo::Common::GameXmlLoader;
using qvo::Common::LevelData;
using qvo::UI::ViewData;

// A resource root of its own on top of the built-in ones, and the errors
// logged during the case.
class GameXmlLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("xmltables-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "xmlData");
        engine::Resources::resetRoots();
        engine::Resources::addRoot(root);
        DataError::clear();
        logId = engine::Log::subscribe([this](engine::LogLevel level, const std::string& text, const std::string&) {
            if (level == engine::LogLevel::Error)
                errors.push_back(text);
        });
    }
    void TearDown() override
    {
        engine::Log::unsubscribe(logId);
        engine::Resources::resetRoots();
        engine::Platform::setPlatform(engine::DevicePlatform::LinuxPlayer);
        DataError::clear();
        fs::remove_all(root);
    }

    std::string write(const std::string& name, const std::string& text)
    {
        const fs::path file = root / "xmlData" / name;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        return file.string();
    }

    fs::path root;
    std::vector<std::string> errors;
    std::size_t logId = 0;
};

// Catches: rows taken from nested or foreign elements, extra attributes
// breaking a row, ids with a sign or white space refused, or rows keyed by
// position instead of id.
TEST_F(GameXmlLoaderTest, TheLevelTableFromARealFile)
{
    write("level.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<levelData>
  <level id=" 2 " name="Three" prefab="Prefabs/level/level3" colour="red"/>
  <level id="+0" name="One" prefab="Prefabs/level/level1"/>
  <group>
    <level id="7" name="nested" prefab="Prefabs/level/nested"/>
  </group>
  <Level id="8" name="wrong case" prefab="x"/>
  <stage id="9" name="foreign" prefab="y"/>
  <level id="1" name="Two &amp; more" prefab="Prefabs/level/level2">
    <level id="10" name="inner" prefab="z"/>
  </level>
</levelData>
)");
    std::map<int, LevelData> levels;
    ASSERT_TRUE(GameXmlLoader::parserLevelData(levels));
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(levels.size(), 3u);
    const std::vector<std::tuple<int, std::string, std::string>> expected{{0, "One", "Prefabs/level/level1"},
                                                                          {1, "Two & more", "Prefabs/level/level2"},
                                                                          {2, "Three", "Prefabs/level/level3"}};
    for (const auto& [id, name, prefab] : expected) {
        ASSERT_EQ(levels.count(id), 1u) << id;
        EXPECT_EQ(levels[id].mId, id);
        EXPECT_EQ(levels[id].mName, name);
        EXPECT_EQ(levels[id].mPrefab, prefab);
    }
}

// Catches: the text resource kept cached after parsing, so a changed file
// would never be seen by a later read.
TEST_F(GameXmlLoaderTest, TheLevelResourceIsUnloadedAfterParsing)
{
    write("level.xml", R"(<levelData><level id="0" name="a" prefab="p/a"/></levelData>)");
    std::map<int, LevelData> first;
    ASSERT_TRUE(GameXmlLoader::parserLevelData(first));
    write("level.xml", R"(<levelData><level id="0" name="b" prefab="p/b"/></levelData>)");
    std::map<int, LevelData> second;
    ASSERT_TRUE(GameXmlLoader::parserLevelData(second));
    EXPECT_EQ(second.at(0).mName, "b");
}

// Catches: an empty table treated as an error, or a table without rows
// adding any.
TEST_F(GameXmlLoaderTest, AnEmptyLevelTableAddsNoRows)
{
    for (const std::string text : {"", "<levelData/>", "<levelData>\n  <!-- none yet -->\n</levelData>"}) {
        write("level.xml", text);
        std::map<int, LevelData> levels;
        EXPECT_TRUE(GameXmlLoader::parserLevelData(levels)) << text;
        EXPECT_TRUE(levels.empty()) << text;
    }
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(DataError::failed());
}

// Catches: a malformed table that crashes, passes silently, fills part of
// the table, or gives a message that does not name the file and the problem.
TEST_F(GameXmlLoaderTest, EachMalformedLevelTableGivesOneClearError)
{
    struct Case {
        const char* name;
        const char* text; // nullptr: no level resource at all
        std::string problem;
    };
    const std::vector<Case> cases{
        {"missing resource", nullptr, "xmlData/level: the level table is missing"},
        {"bad XML", "<levelData>\n<level id=\"0\" name=\"a\" prefab=\"p\">\n</levelData>",
         "level.xml:3: not well-formed XML: "},
        {"wrong document element", "<levels>\n<level id=\"0\" name=\"a\" prefab=\"p\"/>\n</levels>",
         "level.xml:1: the document element is <levels>, expected <levelData>"},
        {"missing attribute",
         "<levelData>\n<level id=\"0\" name=\"a\" prefab=\"p\"/>\n<level id=\"1\" name=\"b\"/>\n</levelData>",
         "level.xml:3: <level> has no \"prefab\" attribute"},
        {"id not a number", "<levelData>\n<level id=\"one\" name=\"a\" prefab=\"p\"/></levelData>",
         "level.xml:2: <level> id \"one\" is not a whole number"},
        {"id with a fraction", "<levelData><level id=\"1.5\" name=\"a\" prefab=\"p\"/></levelData>",
         "<level> id \"1.5\" is not a whole number"},
        {"id out of range", "<levelData><level id=\"4294967296\" name=\"a\" prefab=\"p\"/></levelData>",
         "<level> id \"4294967296\" is not a whole number"},
        {"id empty", "<levelData><level id=\" \" name=\"a\" prefab=\"p\"/></levelData>",
         "<level> id \" \" is not a whole number"},
        {"two rows with one id",
         "<levelData>\n<level id=\"1\" name=\"a\" prefab=\"p\"/>\n<level id=\"0\" name=\"b\" prefab=\"q\"/>\n"
         "<level id=\"01\" name=\"c\" prefab=\"r\"/>\n</levelData>",
         "level.xml:4: two <level> rows with id 1 (the first is on line 2)"},
        // The level index is a key: ids run 0, 1, 2, ... (the table below
        // already holds id 5).
        {"negative id", "<levelData>\n<level id=\"-1\" name=\"a\" prefab=\"p\"/></levelData>",
         "level.xml:2: <level> id -1 is negative"},
        {"gap in the ids",
         "<levelData>\n<level id=\"0\" name=\"a\" prefab=\"p\"/>\n<level id=\"3\" name=\"b\" "
         "prefab=\"q\"/>\n</levelData>",
         "level.xml:3: <level> id 3 leaves a gap: there is no id 1"},
        {"no id 0", "<levelData>\n<level id=\"1\" name=\"a\" prefab=\"p\"/></levelData>",
         "level.xml:2: <level> id 1 leaves a gap: there is no id 0"},
        // A prefab path is refused at load, not when the level is played.
        {"prefab up and out", "<levelData>\n<level id=\"0\" name=\"a\" prefab=\"Prefabs/../../secret\"/></levelData>",
         "level.xml:2: <level> prefab \"Prefabs/../../secret\" would leave the resource roots"},
        {"absolute prefab", "<levelData><level id=\"0\" name=\"a\" prefab=\"/etc/passwd\"/></levelData>",
         "prefab \"/etc/passwd\" would leave the resource roots"},
        {"prefab with a drive", "<levelData><level id=\"0\" name=\"a\" prefab=\"C:level\"/></levelData>",
         "prefab \"C:level\" would leave the resource roots"},
        {"prefab with a backslash", "<levelData><level id=\"0\" name=\"a\" prefab=\"..\\level\"/></levelData>",
         "would leave the resource roots"},
        {"empty prefab", "<levelData><level id=\"0\" name=\"a\" prefab=\"\"/></levelData>", "<level> prefab is empty"},
        // Not well-formed: an attribute twice, or a second document element.
        {"attribute twice", "<levelData>\n<level id=\"0\" name=\"a\" prefab=\"p\" id=\"1\"/></levelData>",
         "level.xml:2: not well-formed XML: <level> has the attribute \"id\" more than once"},
        {"second document element",
         "<levelData>\n<level id=\"0\" name=\"a\" prefab=\"p\"/>\n</levelData>\n<levelData/>\n",
         "level.xml:4: not well-formed XML: a second document element <levelData>"},
        // Bytes of the file are never shown raw.
        {"name not UTF-8", "<levelData>\n<level id=\"0\" name=\"caf\xe9\" prefab=\"p\"/></levelData>",
         "level.xml:2: <level> name \"caf\\xe9\" is not UTF-8 text"},
        {"id with control characters", "<levelData><level id=\"\x1b[2J\" name=\"a\" prefab=\"p\"/></levelData>",
         "<level> id \"\\x1b[2J\" is not a whole number"},
    };
    for (const Case& c : cases) {
        fs::remove(root / "xmlData" / "level.xml");
        if (c.text)
            write("level.xml", c.text);
        else
            engine::Resources::setRoots({root});
        errors.clear();
        DataError::clear();
        std::map<int, LevelData> levels{{5, LevelData{5, "kept", "Prefabs/level/kept"}}};
        EXPECT_FALSE(GameXmlLoader::parserLevelData(levels)) << c.name;
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find(c.problem), std::string::npos) << c.name << ": " << errors[0];
        EXPECT_EQ(errors[0].find_first_of("\x1b\xe9"), std::string::npos) << c.name << ": raw bytes in the message";
        EXPECT_TRUE(DataError::failed()) << c.name;
        EXPECT_EQ(DataError::message(), errors[0]) << c.name;
        EXPECT_EQ(levels.size(), 1u) << c.name;
        engine::Resources::resetRoots();
        engine::Resources::addRoot(root);
    }
    EXPECT_EQ(DataError::kExitStatus, 3);
}

// Catches: line numbers found by counting from the start of the text for
// every row (a long table then takes minutes), or lines that drift on a
// long table.
TEST_F(GameXmlLoaderTest, ALongTableNamesTheLineOfItsLastRow)
{
    constexpr int rows = 40000;
    std::string text = "<levelData>\n";
    for (int id = 0; id < rows; ++id)
        text += "  <level id=\"" + std::to_string(id) + "\" name=\"n\" prefab=\"Prefabs/level/l\"/>\n";
    text += "  <level id=\"" + std::to_string(rows + 1) + "\" name=\"n\" prefab=\"Prefabs/level/l\"/>\n</levelData>\n";
    write("level.xml", text);
    std::map<int, LevelData> levels;
    EXPECT_FALSE(GameXmlLoader::parserLevelData(levels));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("level.xml:" + std::to_string(rows + 2) + ": <level> id " + std::to_string(rows + 1) +
                             " leaves a gap: there is no id " + std::to_string(rows)),
              std::string::npos)
        << errors[0];
}

// Catches: a level table in UTF-16 (which XML allows, with its byte-order
// mark) read as garbage.
TEST_F(GameXmlLoaderTest, AUtf16LevelTableIsRead)
{
    const std::string ascii = "<levelData><level id=\"0\" name=\"One\" prefab=\"Prefabs/level/level1\"/></levelData>";
    std::string utf16 = "\xff\xfe";
    for (const char c : ascii) {
        utf16 += c;
        utf16 += '\0';
    }
    write("level.xml", utf16);
    std::map<int, LevelData> levels;
    ASSERT_TRUE(GameXmlLoader::parserLevelData(levels)) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(levels.at(0).mPrefab, "Prefabs/level/level1");
}

// Catches: a second read of the table silently replacing rows it already
// holds.
TEST_F(GameXmlLoaderTest, ARowWhoseIdIsAlreadyInTheTableIsAnError)
{
    write("level.xml", R"(<levelData><level id="0" name="a" prefab="p"/></levelData>)");
    std::map<int, LevelData> levels{{0, LevelData{0, "old", "Prefabs/level/old"}}};
    EXPECT_FALSE(GameXmlLoader::parserLevelData(levels));
    EXPECT_EQ(levels.at(0).mName, "old");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("id 0 is already in the table"), std::string::npos) << errors[0];
}

// Catches: parsing rules that accept other forms than a signed decimal
// with surrounding white space.
TEST_F(GameXmlLoaderTest, IdsAreSignedDecimalsWithOptionalWhiteSpace)
{
    const std::vector<std::pair<std::string, std::optional<int>>> cases{
        {"0", 0},
        {"-3", -3},
        {"+12", 12},
        {" \t7\n", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", {}},
        {"", {}},
        {"+", {}},
        {"-", {}},
        {"+-1", {}},
        {"++1", {}},
        {"1 2", {}},
        {"0x10", {}},
        {"1e3", {}},
        {"١", {}},
    };
    for (const auto& [text, expected] : cases) {
        int value = 99;
        EXPECT_EQ(GameXmlLoader::parseId(text, value), expected.has_value()) << "'" << text << "'";
        if (expected) {
            EXPECT_EQ(value, *expected) << "'" << text << "'";
        }
    }
}

// Catches: view rows dropping the fields nothing reads, or the wrong
// attribute going to a field.
TEST_F(GameXmlLoaderTest, TheViewTableKeepsEveryField)
{
    write("view.xml", R"(<UIView>
  <view id="1" guid="g1" name="ui_setting" describ="settings" path="Assets/Resources/Prefabs/ui/ui_setting.template"/>
  <panel id="5" guid="x" name="x" describ="x" path="x"/>
</UIView>)");
    std::map<int, ViewData> views;
    ASSERT_TRUE(GameXmlLoader::ParserViewData(views));
    ASSERT_EQ(views.size(), 1u);
    const ViewData& v = views.at(1);
    EXPECT_EQ(v.m_id, 1);
    EXPECT_EQ(v.m_guid, "g1");
    EXPECT_EQ(v.m_name, "ui_setting");
    EXPECT_EQ(v.m_describ, "settings");
    EXPECT_EQ(v.m_path, "Assets/Resources/Prefabs/ui/ui_setting.template");
}

// Catches: malformed view tables passing, or messages that do not name the
// view table's file.
TEST_F(GameXmlLoaderTest, MalformedViewTablesGiveOneClearError)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"<views/>", "view.xml:1: the document element is <views>, expected <UIView>"},
        {"<UIView><view id=\"0\" guid=\"g\" name=\"n\" path=\"p.template\"/></UIView>",
         "view.xml:1: <view> has no \"describ\" attribute"},
        {"<UIView><view id=\"x\" guid=\"g\" name=\"n\" describ=\"d\" path=\"p.template\"/></UIView>",
         "<view> id \"x\" is not a whole number"},
        {"<UIView", "view.xml:1: not well-formed XML"},
    };
    for (const auto& [text, problem] : cases) {
        write("view.xml", text);
        errors.clear();
        std::map<int, ViewData> views;
        EXPECT_FALSE(GameXmlLoader::ParserViewData(views)) << text;
        ASSERT_EQ(errors.size(), 1u) << text;
        EXPECT_NE(errors[0].find(problem), std::string::npos) << errors[0];
        EXPECT_TRUE(views.empty());
    }
}

// Catches: the editors reading the view resource instead of the file on
// disk, and devices not falling back to that file when the resource is
// missing.
TEST_F(GameXmlLoaderTest, TheViewTableSourceDependsOnThePlatform)
{
    write("view.xml",
          R"(<UIView><view id="42" guid="g" name="n" describ="d" path="Assets/Resources/x.template"/></UIView>)");
    struct Case {
        engine::DevicePlatform platform;
        bool resourceRootOnly;
        bool expectOverride;
    };
    const std::vector<Case> cases{
        {engine::DevicePlatform::LinuxPlayer, false, true},
        {engine::DevicePlatform::Android, false, true},
        {engine::DevicePlatform::WindowsEditor, false, false},
        {engine::DevicePlatform::OSXEditor, false, false},
        // No view resource at all: the file on disk is read instead.
        {engine::DevicePlatform::Android, true, false},
    };
    for (const Case& c : cases) {
        engine::Platform::setPlatform(c.platform);
        engine::Resources::resetRoots();
        if (c.resourceRootOnly) {
            fs::remove(root / "xmlData" / "view.xml");
            engine::Resources::setRoots({root});
        } else {
            engine::Resources::addRoot(root);
        }
        std::map<int, ViewData> views;
        ASSERT_TRUE(GameXmlLoader::ParserViewData(views)) << engine::Platform::platformName(c.platform);
        EXPECT_EQ(views.count(42), c.expectOverride ? 1u : 0u) << engine::Platform::platformName(c.platform);
        // The file on disk is the shipped table, which has the three screens.
        EXPECT_EQ(views.count(0), c.expectOverride ? 0u : 1u) << engine::Platform::platformName(c.platform);
    }
}

// Catches: shipped tables that do not parse, break the id rule the game
// relies on (0, 1, 2, ... without gaps), or name view paths the view
// manager cannot cut a resource path from.
TEST_F(GameXmlLoaderTest, TheShippedTablesAreSound)
{
    engine::Resources::resetRoots();
    std::map<int, LevelData> levels;
    ASSERT_TRUE(GameXmlLoader::parserLevelData(levels));
    ASSERT_FALSE(levels.empty());
    int expectedId = 0;
    for (const auto& [id, row] : levels) {
        EXPECT_EQ(id, expectedId++);
        EXPECT_EQ(row.mPrefab.rfind("Prefabs/level/", 0), 0u) << row.mPrefab;
    }
    std::map<int, ViewData> views;
    ASSERT_TRUE(GameXmlLoader::ParserViewData(views));
    const std::vector<std::string> names{"ui_main", "ui_setting", "ui_settlement"};
    ASSERT_EQ(views.size(), names.size());
    for (int id = 0; id < 3; ++id) {
        const ViewData& v = views.at(id);
        EXPECT_EQ(v.m_name, names[static_cast<std::size_t>(id)]);
        const auto cut = v.m_path.find("Resources/");
        ASSERT_NE(cut, std::string::npos) << v.m_path;
        EXPECT_EQ(v.m_path.substr(cut + 10, v.m_path.rfind('.') - cut - 10), "Prefabs/ui/" + v.m_name);
    }
    EXPECT_TRUE(errors.empty());
}

} // namespace
