#include "game/GameLoader.h"

#include "RunScene.h"

#include "localization/Msg.h"

#include "platform/ui/UiPackageReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using run_test::RunScene;

const char* const twoLevels = "<levelData><level id=\"0\" name=\"One\" prefab=\"Prefabs/level/test\"/>"
                              "<level id=\"1\" name=\"Two\" prefab=\"Prefabs/level/test\"/></levelData>";

// A save file as the game writes it, with this key and level.
std::string saveBytes(const std::string& key, std::int32_t level)
{
    std::string out;
    const auto text = [&out](const std::string& s) {
        out.push_back(static_cast<char>(s.size()));
        out += s;
    };
    text("1.0");
    text(key);
    out.push_back('\0');
    out.append(4, '\0');
    out.append(8, '\0');
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((level >> (8 * i)) & 0xff));
    return out;
}

// The boot as the first load of the game scene runs it. The working folder
// is a folder of the test's own, so a file that lands there is seen.
class GameLoaderTest : public RunScene {
protected:
    fs::path previousFolder = fs::current_path();

    GameLoaderTest()
    {
        qvo::Global::mInitRes = false;
        qvo::Global::mIsShowLogo = false;
        qvo::Global::mWritePath.clear();
        qvo::Common::GameConfigData::m_levelDatas.clear();
        engine::Platform::setPlatform(engine::DevicePlatform::WindowsPlayer);
        writeFile("xmlData/level.xml", twoLevels);
        fs::create_directories(root / "work");
        fs::current_path(root / "work");
    }
    ~GameLoaderTest() override
    {
        fs::current_path(previousFolder);
        engine::Platform::setPlatform(engine::DevicePlatform::LinuxPlayer);
        engine::Platform::clearLanguageOverride();
        qvo::Global::mInitRes = true;
        // The boot made the packages read texts from its table; later tests
        // build them as they are.
        engine::UiPackageReader::setTextResolver({});
        Msg::init("xmlData/msg_en");
    }

    fs::path persistentSave() const { return root / "persistent" / "gamedata.assets"; }
};

// Catches a boot that runs again on a second load of the scene (the level
// table read again, the save file written again), and a new installation
// whose first save file is not written at the end of its first boot.
TEST_F(GameLoaderTest, TheBootRunsOncePerProcess)
{
    ASSERT_NE(startGame(), nullptr);
    EXPECT_TRUE(qvo::Global::mInitRes);
    EXPECT_TRUE(qvo::Global::mIsShowLogo);
    EXPECT_EQ(qvo::Common::GameConfigData::m_levelDatas.size(), 2u);
    EXPECT_TRUE(fs::exists(persistentSave())) << "the first save file of a new installation";
    EXPECT_FALSE(PlayerData::mIsNewPlayer);
    EXPECT_TRUE(GameManager::Instance()->mLevel);

    fs::remove(persistentSave());
    writeFile("xmlData/level.xml", "<levelData><level id=\"0\" name=\"One\" prefab=\"Prefabs/level/test\"/>"
                                   "<level id=\"1\" name=\"Two\" prefab=\"Prefabs/level/test\"/>"
                                   "<level id=\"2\" name=\"Three\" prefab=\"Prefabs/level/test\"/></levelData>");
    qvo::Global::mIsShowLogo = false;
    GameManager::Instance()->GameRestart();
    run(2);
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(qvo::Common::GameConfigData::m_levelDatas.size(), 2u) << "the table is not read again";
    EXPECT_FALSE(fs::exists(persistentSave())) << "nor the save file written again";
    EXPECT_FALSE(qvo::Global::mIsShowLogo);
}

// Catches the wrong text language or write path per platform: the phones
// and the editors read English texts whatever the device says (and so does
// the Windows player, by the text tables' own rule); every platform keeps
// the save file in the data folder, beside the preferences that hold its
// installation key, never in the working folder.
TEST_F(GameLoaderTest, TheLanguageAndTheWritePathFollowThePlatform)
{
    using engine::DevicePlatform;
    const std::string persistent = (root / "persistent").string() + "/";
    const struct {
        DevicePlatform platform;
        const char* messages;
        std::string writePath;
    } cases[] = {
        {DevicePlatform::Android, "xmlData/msg_en", persistent},
        {DevicePlatform::IPhonePlayer, "xmlData/msg_en", persistent},
        {DevicePlatform::WindowsEditor, "xmlData/msg_en", persistent},
        {DevicePlatform::OSXEditor, "xmlData/msg_en", persistent},
        {DevicePlatform::WindowsPlayer, "xmlData/msg_en", persistent}, // the text tables' own rule
        {DevicePlatform::LinuxPlayer, "xmlData/msg_zh_CN", persistent},
        {DevicePlatform::OSXPlayer, "xmlData/msg_zh_CN", persistent},
    };
    engine::Platform::setDeviceLanguage(engine::DeviceLanguage::ChineseSimplified);
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::Platform::platformName(c.platform));
        engine::Platform::setPlatform(c.platform);
        qvo::Global::mInitRes = false;
        qvo::Global::mWritePath.clear();
        qvo::Common::GameConfigData::m_levelDatas.clear();
        engine::Preferences::reload();
        EXPECT_TRUE(qvo::Common::GameLoader::initData());
        EXPECT_EQ(Msg::currentFileName(), c.messages);
        EXPECT_EQ(qvo::Global::mWritePath, c.writePath);
        EXPECT_EQ(PlayerData::saveFilePath(), c.writePath + "gamedata.assets");
        EXPECT_TRUE(fs::is_empty(root / "work")) << "nothing in the working folder";
    }
}

// Catches a boot that goes on without a level table (reading and maybe
// writing the save file, building a level): it ends with status 3 and one
// line naming the table.
TEST_F(GameLoaderTest, ABrokenLevelTableEndsTheRunBeforeTheSaveFileIsRead)
{
    const struct {
        const char* what;
        std::string text; // "" removes the file
    } cases[] = {
        {"missing", ""},
        {"malformed", "<levelData><level id=\"0\" name=\"One\"/></levelData>"},
        {"not XML", "<levelData"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine fresh;
        engine::SceneLoader::install(fresh);
        qvo::Global::mInitRes = false;
        qvo::Common::GameConfigData::m_levelDatas.clear();
        qvo::Common::DataError::clear();
        fs::remove(root / "xmlData/level.xml");
        fs::remove(persistentSave());
        if (!c.text.empty())
            writeFile("xmlData/level.xml", c.text);
        else
            engine::Resources::setRoots({root.path()}); // the built-in table is out of reach too
        PlayerData::mCurLevel = 7;
        ASSERT_TRUE(fresh.loadSceneNow("Game"));
        fresh.runFrame(run_test::step);
        EXPECT_EQ(fresh.exitCode(), 3);
        EXPECT_NE(qvo::Common::DataError::message().find("level"), std::string::npos)
            << qvo::Common::DataError::message();
        EXPECT_EQ(PlayerData::mCurLevel, 7) << "the save file was not read";
        EXPECT_FALSE(fs::exists(persistentSave())) << "nor written";
        ASSERT_NE(GameManager::Instance(), nullptr);
        EXPECT_FALSE(GameManager::Instance()->mLevel);
        fresh.world().destroyAllExceptKept();
        engine::Resources::resetRoots();
        engine::Resources::addRoot(root.path());
    }
}

// Catches a save file of another installation that lets the run go on (a
// level built, the file overwritten): status 3, the file as it was.
TEST_F(GameLoaderTest, ASaveFileOfAnotherInstallationEndsTheRunUntouched)
{
    fs::create_directories(root / "persistent");
    engine::Preferences::setString("VerificationKey", "1766469600123.46");
    ASSERT_TRUE(engine::Preferences::flush());
    engine::Preferences::reload();
    const std::string bytes = saveBytes("1700000000000.5", 1);
    {
        std::ofstream(persistentSave(), std::ios::binary) << bytes;
    }
    startGame();
    EXPECT_EQ(engine.exitCode(), 3);
    EXPECT_NE(qvo::Common::DataError::message().find("gamedata.assets"), std::string::npos)
        << qvo::Common::DataError::message();
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_FALSE(GameManager::Instance()->mLevel);
    EXPECT_EQ(readFile(persistentSave()), bytes);
}

// Catches a save file that follows the working folder while its key stays
// in the data folder: a start from a second folder made a second save file
// there, and the first folder's was then refused at every later start.
TEST_F(GameLoaderTest, StartsFromTwoWorkingFoldersShareOneSaveFile)
{
    engine::Platform::setPlatform(engine::DevicePlatform::LinuxPlayer);
    for (const char* folder : {"a", "b", "a"}) {
        SCOPED_TRACE(folder);
        fs::create_directories(root / folder);
        fs::current_path(root / folder);
        // A new process: nothing booted, the preferences read from disk.
        engine::Engine fresh;
        engine::SceneLoader::install(fresh);
        qvo::Global::mInitRes = false;
        qvo::Global::mWritePath.clear();
        qvo::Common::GameConfigData::m_levelDatas.clear();
        qvo::Common::DataError::clear();
        engine::Preferences::reload();
        ASSERT_TRUE(fresh.loadSceneNow("Game"));
        fresh.runFrame(run_test::step);
        EXPECT_FALSE(fresh.quitRequested()) << qvo::Common::DataError::message();
        EXPECT_TRUE(fs::exists(persistentSave()));
        EXPECT_TRUE(fs::is_empty(root / folder));
        fresh.world().destroyAllExceptKept();
    }
}

} // namespace
