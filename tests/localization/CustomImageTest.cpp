#include "TextWidgetFixture.h"

#include "support/LogCapture.h"

#include "localization/CustomImage.h"
#include "platform/canvas/RectLayout.h"
#include "platform/render/Texture.h"

#include <string>
#include <vector>

namespace {

using engine::DeviceLanguage;

class CustomImageTest : public TextWidgetFixture {
protected:
    CustomImageTest()
    {
        // Each version has its own width, so the test can tell them apart.
        sprite("UI/en/title", 30, 10);
        sprite("UI/zh_CN/title", 40, 10);
        sprite("UI/zh_TW/title", 50, 10);
        sprite("UI/en/enemy_en", 60, 10);
        sprite("UI/zh_TW/enemy_en", 70, 10);
        sprite("UI/badge/en", 80, 10); // no other language has it
    }

    void sprite(const std::string& path, int width, int height)
    {
        const std::filesystem::path file = root / (path + ".png");
        std::filesystem::create_directories(file.parent_path());
        std::string error;
        ASSERT_TRUE(engine::Texture::writePng(file, width, height,
                                              std::vector<std::uint8_t>(std::size_t(width) * height * 4, 255), error))
            << error;
    }

    // An image placed with `attributes` on its CustomImage, instantiated
    // (creation hooks run) but not yet started.
    CustomImage* image(const std::string& attributes, const std::string& name = "ui_image")
    {
        engine::SceneObject* root = view(name, R"(
    <object name="title">
      <component type="RectLayout" sizeDelta="5 5"/>
      <component type="CustomImage" )" + attributes +
                                                   R"(/>
    </object>)");
        return root ? root->find("title")->getComponent<CustomImage>() : nullptr;
    }
};

// Catches the wrong version chosen (or none), a swap on a widget without
// versions, a replacement inside a segment instead of whole segments, and an
// element not sized to the sprite's pixels.
TEST_F(CustomImageTest, ChoosesTheRunningLanguagesVersion)
{
    struct Case {
        const char* name;
        DeviceLanguage running;
        const char* attributes;
        const char* shown; // sprite path
        int width;
    };
    const Case cases[] = {
        {"same language", DeviceLanguage::English,
         R"(sprite="UI/en/title" m_defaultImgpath="UI/en/title" m_isLocationSprite="true")", "UI/en/title", 30},
        {"simplified", DeviceLanguage::ChineseSimplified,
         R"(sprite="UI/en/title" m_defaultImgpath="UI/en/title" m_isLocationSprite="true")", "UI/zh_CN/title", 40},
        {"chinese counts as simplified", DeviceLanguage::Chinese,
         R"(sprite="UI/en/title" m_defaultImgpath="UI/en/title" m_isLocationSprite="true")", "UI/zh_CN/title", 40},
        {"traditional", DeviceLanguage::ChineseTraditional,
         R"(sprite="UI/en/title" m_defaultImgpath="UI/en/title" m_isLocationSprite="true")", "UI/zh_TW/title", 50},
        {"unsupported falls back to English", DeviceLanguage::Japanese,
         R"(sprite="UI/en/title" m_defaultImgpath="UI/en/title" m_isLocationSprite="true")", "UI/en/title", 30},
        {"authored in traditional, running English", DeviceLanguage::English,
         R"(sprite="UI/zh_TW/title" m_defaultanguage="41" m_defaultImgpath="UI/zh_TW/title" m_isLocationSprite="true")",
         "UI/en/title", 30},
        {"whole segments only", DeviceLanguage::ChineseTraditional,
         R"(sprite="UI/en/enemy_en" m_defaultImgpath="UI/en/enemy_en" m_isLocationSprite="true")", "UI/zh_TW/enemy_en",
         70},
        {"no versions", DeviceLanguage::ChineseTraditional,
         R"(sprite="UI/en/title" m_defaultImgpath="UI/en/title" m_isLocationSprite="false")", "UI/en/title", 30},
        {"no authored path", DeviceLanguage::ChineseTraditional, R"(sprite="UI/en/title" m_isLocationSprite="true")",
         "UI/en/title", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Language::init(c.running);
        CustomImage* img = image(c.attributes);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->spritePath(), c.shown);
        ASSERT_NE(img->sprite(), nullptr);
        EXPECT_EQ(img->sprite()->width(), c.width);
        EXPECT_EQ(img->getComponent<engine::RectLayout>()->sizeDelta, glm::vec2(c.width, 10));
        world().destroyImmediate(*world().find("ui_image"));
        engine::Resources::unloadAll();
    }
}

// Catches a missing version that keeps showing something other than what
// the widget asked for, an authored sprite kept in the cache, and the
// release breaking another image that shows the authored sprite.
TEST_F(CustomImageTest, AMissingVersionShowsNothingAndReleasesTheAuthoredSprite)
{
    Language::init(DeviceLanguage::ChineseTraditional);
    CustomImage* plain = image(R"(sprite="UI/badge/en" m_isLocationSprite="false")", "ui_plain");
    ASSERT_NE(plain, nullptr);
    const auto authored = plain->sprite();
    ASSERT_NE(authored, nullptr);

    LogCapture capture;
    CustomImage* img = image(R"(sprite="UI/badge/en" m_defaultImgpath="UI/badge/en" m_isLocationSprite="true")");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->sprite(), nullptr);
    EXPECT_EQ(img->spritePath(), "UI/badge/zh_TW");
    const auto warnings = capture.of(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("UI/badge/zh_TW"), std::string::npos) << warnings[0];
    EXPECT_EQ(img->getComponent<engine::RectLayout>()->sizeDelta, glm::vec2(5, 5)); // nothing to size to

    EXPECT_EQ(plain->sprite(), authored);                                         // the other image keeps its texture
    EXPECT_NE(engine::Resources::load<engine::Texture>("UI/badge/en"), authored); // the cache let go
    runFrames(2);
}

// Catches a language number outside the enumeration taken from a template,
// and an authored path that leaves the resource folders being loaded.
TEST_F(CustomImageTest, BadTemplateValuesAreRefusedOrWarned)
{
    for (const char* bad : {"-1", "44", "100000"}) {
        SCOPED_TRACE(bad);
        std::string error;
        auto tmpl = engine::Template::parse(std::string(R"(<template><object name="v">
          <component type="CustomImage" m_defaultanguage=")") +
                                                bad + R"("/></object></template>)",
                                            "Prefabs/ui/bad.template", error);
        EXPECT_EQ(tmpl, nullptr);
        EXPECT_NE(error.find("Prefabs/ui/bad.template:2"), std::string::npos) << error;
        EXPECT_NE(error.find("m_defaultanguage"), std::string::npos) << error;
    }

    Language::init(DeviceLanguage::ChineseTraditional);
    LogCapture capture;
    CustomImage* img = image(R"(m_defaultImgpath="../en/title" m_isLocationSprite="true")");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->sprite(), nullptr);
    const auto warnings = capture.of(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'../zh_TW/title' leaves the resource folders"), std::string::npos) << warnings[0];
}

} // namespace

namespace {

// Catches a shipped title badge missing for one of the game's languages (the
// widget would show nothing there).
TEST(CustomImageAssets, EveryLanguageHasItsTitleBadge)
{
    engine::Resources::resetRoots();
    for (const auto& [language, code] : Language::LanguageCode()) {
        SCOPED_TRACE(code);
        const auto badge = engine::Resources::load<engine::Texture>("UI/" + code + "/title");
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->width(), 240);
        EXPECT_EQ(badge->height(), 80);
    }
    engine::Resources::unloadAll();
}

} // namespace
