#include "TextWidgetFixture.h"

#include "support/LogCapture.h"

#include "localization/CustomText.h"

#include <string>
#include <vector>

namespace {

using engine::DeviceLanguage;

class CustomTextTest : public TextWidgetFixture {
protected:
    CustomTextTest()
    {
        write("xmlData/msg_en.txt", "# Title on the home screen\nTextKey_Idx_title=Crust Courier\n"
                                    "TextKey_Idx_level=Level {0}\nTextKey_Idx_retry=Try again\n");
        write("xmlData/msg_zh_CN.txt", "TextKey_Idx_title=脆皮快递\r\nTextKey_Idx_level=第{0}关\r\n");
        write("xmlData/msg_zh_TW.txt", "TextKey_Idx_title=脆皮快遞\n");
    }

    // A label placed with `attributes` on its CustomText; started.
    CustomText& label(const std::string& attributes)
    {
        engine::SceneObject* root = view("ui_title", R"(
    <object name="title">
      <component type="RectLayout" sizeDelta="400 80"/>
      <component type="CustomText" text="authored" fontSize="40" )" +
                                                         attributes + R"(/>
    </object>)");
        EXPECT_NE(root, nullptr);
        CustomText* text = root->find("title")->getComponent<CustomText>();
        EXPECT_NE(text, nullptr);
        return *text;
    }
};

// Catches a label that shows the wrong language's text (or its authored
// text) once started, shows the text before its start hook, or loses the
// engine label's fields.
TEST_F(CustomTextTest, ShowsTheTextOfItsKeyInTheRunningLanguage)
{
    struct Case {
        DeviceLanguage language;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {DeviceLanguage::English, "TextKey_Idx_title", "Crust Courier"},
        {DeviceLanguage::ChineseSimplified, "TextKey_Idx_title", "脆皮快递"},
        {DeviceLanguage::Chinese, "TextKey_Idx_title", "脆皮快递"},
        {DeviceLanguage::ChineseTraditional, "TextKey_Idx_title", "脆皮快遞"},
        {DeviceLanguage::French, "TextKey_Idx_title", "Crust Courier"}, // unsupported: English
        // Placeholders are shown as written; filling them is the caller's.
        {DeviceLanguage::ChineseSimplified, "TextKey_Idx_level", "第{0}关"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " in " + Language::getLanguageName(c.language));
        runIn(c.language);
        CustomText& text = label(std::string("m_msgTextKey=\"") + c.key + "\"");
        EXPECT_EQ(text.text, "authored"); // not before its start hook
        EXPECT_EQ(text.fontSize, 40.0f);
        runFrames(1);
        EXPECT_EQ(text.m_msgTextKey, c.key);
        EXPECT_EQ(text.text, c.expected);
        world().destroyImmediate(*world().find("ui_title"));
    }
}

// Catches a missing key that leaves the authored text or an empty label, or
// passes without the warning naming the object and the key; also before the
// table is loaded, and for a label placed without a key.
TEST_F(CustomTextTest, AKeyTheTableLacksShowsItselfWithAWarning)
{
    struct Case {
        const char* name;
        bool loaded;
        const char* attributes;
        const char* shown;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"key only in another table",
         true,
         "m_msgTextKey=\"TextKey_Idx_retry\"",
         "TextKey_Idx_retry",
         {"title->CustomText flushTextKey not found the textKey:TextKey_Idx_retry"}},
        {"no key set",
         true,
         "",
         "TextKey_Idx_none",
         {"title->CustomText flushTextKey not found the textKey:TextKey_Idx_none"}},
        {"empty key", true, "m_msgTextKey=\"\"", "", {"title->CustomText flushTextKey not found the textKey:"}},
        {"table not loaded",
         false,
         "m_msgTextKey=\"TextKey_Idx_title\"",
         "TextKey_Idx_title",
         {"Msg is not init yet!", "title->CustomText flushTextKey not found the textKey:TextKey_Idx_title"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Msg::mInstance.reset();
        Msg::mIsInit = false;
        if (c.loaded)
            runIn(DeviceLanguage::ChineseTraditional);
        CustomText& text = label(c.attributes);
        LogCapture capture;
        runFrames(1);
        EXPECT_EQ(text.text, c.shown);
        EXPECT_EQ(capture.of(engine::LogLevel::Warning), c.warnings);
        world().destroyImmediate(*world().find("ui_title"));
    }
}

// Catches flushTextKey that shows the text without taking the new key, or
// keeps the old text when the new key is missing.
TEST_F(CustomTextTest, FlushTextKeyChangesTheKeyAndTheText)
{
    runIn(DeviceLanguage::English);
    CustomText& text = label("m_msgTextKey=\"TextKey_Idx_title\"");
    runFrames(1);
    text.flushTextKey("TextKey_Idx_retry");
    EXPECT_EQ(text.m_msgTextKey, "TextKey_Idx_retry");
    EXPECT_EQ(text.text, "Try again");
    LogCapture capture;
    text.flushTextKey("TextKey_Idx_missing");
    EXPECT_EQ(text.text, "TextKey_Idx_missing");
    EXPECT_EQ(capture.of(engine::LogLevel::Warning).size(), 1u);
}

} // namespace
