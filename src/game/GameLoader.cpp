#include "game/GameLoader.h"

#include "data/PlayerData.h"
#include "framework/Global.h"
#include "framework/common/DataError.h"
#include "framework/common/GameConfigData.h"
#include "framework/common/GameXmlLoader.h"
#include "localization/Language.h"
#include "localization/Msg.h"
#include "platform/ui/UiPackageReader.h"
#include "platform/core/Engine.h"
#include "platform/core/Platform.h"
#include "platform/sdk/BuildSettings.h"
#include "services/AdsScript.h"
#include "services/AnalyticsUtils.h"

namespace qvo::Common {

namespace {

bool isPhoneOrEditor(engine::DevicePlatform platform)
{
    using engine::DevicePlatform;
    return platform == DevicePlatform::Android || platform == DevicePlatform::IPhonePlayer ||
           platform == DevicePlatform::WindowsEditor || platform == DevicePlatform::OSXEditor;
}

bool runEnding()
{
    const engine::Engine* engine = engine::Engine::current();
    return engine && engine->quitRequested() && engine->exitCode() != 0;
}

} // namespace

void GameLoader::resolvePackageTexts()
{
    engine::UiPackageReader::setTextResolver([](const std::string& key) -> std::optional<std::string> {
        if (!Msg::IsInit() || !Msg::hasKey(key))
            return std::nullopt;
        return Msg::getMsgByKey(key);
    });
}

std::optional<int> GameLoader::startLevel;

void GameLoader::setStartLevel(std::optional<int> levelId)
{
    startLevel = levelId;
}

bool GameLoader::initData()
{
    Global::mInitRes = true;

    const engine::DevicePlatform platform = engine::Platform::platform();
    Language::init(isPhoneOrEditor(platform) ? engine::DeviceLanguage::English : engine::Platform::deviceLanguage());

    // On Android the ad network starts with the build's application key,
    // before the write path is chosen.
    if (platform == engine::DevicePlatform::Android)
        AdsScript::initSdk(engine::BuildSettings::adAppKey());
    // The save file lives beside the preferences that hold its installation
    // key, on every platform: a save file in the working folder would belong
    // to whichever folder the game was started from, and a start from
    // another folder would lock the player out.
    Global::mWritePath = engine::Platform::persistentDataPath().string() + "/";

    Msg::init("xmlData/msg_" + Language::getLanguageCode());
    resolvePackageTexts();

    // Without a level table no level can be built, and reading the save
    // file would be for nothing.
    if (!GameXmlLoader::parserLevelData(GameConfigData::m_levelDatas)) {
        engine::Platform::quitWithStatus(DataError::kExitStatus);
        return false;
    }

    if (startLevel)
        PlayerData::holdSaveFile(true);
    PlayerData::loadFromFile();
    if (startLevel)
        PlayerData::mCurLevel = *startLevel;

    // The analytics object: a scene object kept across scene loads, named
    // after its AnalyticsUtils component.
    AnalyticsUtils::bootCreate();

    AdsScript::initAds();
    return !runEnding();
}

} // namespace qvo::Common
