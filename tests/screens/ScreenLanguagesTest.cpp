// The three screens' packages in each language of the text tables.
#include "ScreenFixture.h"

#include "game/GameLoader.h"
#include "localization/Msg.h"
#include "platform/render/Font.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiPackageReader.h"
#include "platform/ui/UiTextField.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// Builds the shipped screen packages once per language and inspects the resulting element trees.
// Both tests go through build, which switches the text table before the package is read, and then
// walk, which hands each element of the tree to a callback. The first test measures labels and
// button titles against their boxes and looks up their glyphs; the second compares chosen texts
// with the exact wording expected. The table and the package registry are process-wide, so each
// build replaces what the one before it left.
class ScreenLanguagesTest : public ScreenFixture {
protected:
    // The main component of `package`, read with the table of `code`.
    std::shared_ptr<engine::UiElement> build(const std::string& code, const std::string& package)
    {
        Msg::init("xmlData/msg_" + code);
        qvo::Common::GameLoader::resolvePackageTexts();
        // Emptied after the table switch, so that the package is added anew under this language
        // instead of staying registered from the previous build.
        engine::UiPackages::clear();
        EXPECT_TRUE(engine::UiPackages::addPackage(package)) << package;
        return engine::UiPackages::createObject(package);
    }

    static void walk(engine::UiElement& element, const std::function<void(engine::UiElement&)>& visit)
    {
        // The parent comes before its children, so a search that keeps its first match finds the
        // outermost one on a branch.
        visit(element);
        for (const auto& child : element.children())
            walk(*child, visit);
    }

    static std::shared_ptr<engine::Font> faceOf(const std::shared_ptr<engine::Font>& font)
    {
        // An element without a font of its own is measured with the default face.
        return font ? font : engine::Font::defaultFont();
    }
};

// The code points of UTF-8 text (the tables are checked valid when read).
std::vector<std::uint32_t> codepointsOf(const std::string& text)
{
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length. This relies on valid input: a stray
        // continuation byte would count as the start of a pair.
        const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
        // For 点 (E7 82 B9) the lead gives 7, the next byte makes it 0x1C2 and the last 0x70B9.
        // ASCII bypasses the mask, which would cut off its bit 6.
        std::uint32_t cp = length == 1 ? byte : byte & (0xFF >> (length + 1));
        for (int k = 1; k < length && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

const char* const kLanguages[] = {"en", "zh_CN", "zh_TW"};
const char* const kPackages[] = {"Panels/ui_main", "Panels/ui_setting", "Panels/ui_settlement"};

// Catches a label or a button title that runs out of its box in one of
// the languages (Chinese glyphs are wider than Latin ones at one size),
// and a glyph the faces cannot draw (it would show as a box).
TEST_F(ScreenLanguagesTest, NoTextRunsOutOfItsBoxInAnyLanguage)
{
    for (const char* code : kLanguages) {
        for (const char* package : kPackages) {
            SCOPED_TRACE(std::string(code) + " " + package);
            auto root = build(code, package);
            ASSERT_TRUE(root);
            // A return in this callback skips one element only; its children are still visited.
            walk(*root, [](engine::UiElement& element) {
                std::string text;
                std::shared_ptr<engine::Font> font;
                float size = 0.0f;
                float room = 0.0f;
                if (auto* field = dynamic_cast<engine::UiTextField*>(&element)) {
                    // A field that wraps or sizes itself has no fixed one-line width to exceed.
                    if (field->wrap || field->autoSize() != engine::UiTextField::AutoSize::None)
                        return;
                    text = field->text();
                    font = faceOf(field->font());
                    size = field->fontSize();
                    room = field->size().x;
                } else if (auto* button = dynamic_cast<engine::UiButton*>(&element)) {
                    text = button->title();
                    font = faceOf(button->font);
                    size = button->titleSize;
                    // A title may fill 92% of the button's width: 184 of 200 units.
                    room = button->size().x * 0.92f;
                } else {
                    return;
                }
                if (text.empty())
                    return;
                SCOPED_TRACE(element.name() + " \"" + text + "\"");
                // A failed assertion here leaves the callback, not the test, so the remaining
                // elements are still checked.
                ASSERT_TRUE(font);
                // Half a unit of slack absorbs rounding in the measured width.
                EXPECT_LE(font->layout(text, size).size.x, room + 0.5f);
                // A space draws nothing, so a face need not have a glyph for it.
                for (const std::uint32_t codepoint : codepointsOf(text))
                    EXPECT_TRUE(codepoint == ' ' || font->hasGlyph(codepoint)) << "U+" << std::hex << codepoint;
            });
        }
    }
}

// Catches a package text that stays English in Chinese (a textKey missing,
// or the tables not consulted), and the tables' Simplified and Traditional
// texts mixed up.
TEST_F(ScreenLanguagesTest, TheScreensSpeakTheLanguageOfTheTable)
{
    struct Case {
        const char* code;
        const char* package;
        const char* element;
        const char* text;
    };
    // The same hint_text in all three languages shows up swapped tables as well as untranslated
    // text.
    const Case cases[] = {
        {"en", "Panels/ui_main", "hint_text", "TAP TO RIDE"},
        {"zh_CN", "Panels/ui_main", "hint_text", "点击出发"},
        {"zh_TW", "Panels/ui_main", "hint_text", "點擊出發"},
        {"zh_CN", "Panels/ui_main", "hint_steer", "左右滑动来转向"},
        {"zh_CN", "Panels/ui_setting", "title_paused", "暂停"},
        {"zh_TW", "Panels/ui_setting", "music_label", "音樂"},
        {"zh_TW", "Panels/ui_setting", "shock_note", "本裝置不支援"},
        {"zh_CN", "Panels/ui_settlement", "text_title", "送达！"},
        {"zh_TW", "Panels/ui_settlement", "text_ads_tip", "暫時沒有影片，請稍後再試！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.element);
        // Holds the tree for the whole pass, because found is a plain pointer into it.
        auto root = build(c.code, c.package);
        ASSERT_TRUE(root);
        engine::UiElement* found = nullptr;
        walk(*root, [&](engine::UiElement& element) {
            if (!found && element.name() == c.element)
                found = &element;
        });
        // The cast of a null pointer is null, so a missing name and an element of another type
        // both stop at the assertion below.
        auto* field = dynamic_cast<engine::UiTextField*>(found);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), c.text);
    }
    // Button titles are checked apart from the cases above, which accept text fields only.
    auto root = build("zh_CN", "Panels/ui_setting");
    engine::UiButton* restart = nullptr;
    walk(*root, [&](engine::UiElement& element) {
        if (element.name() == "btn_back")
            restart = dynamic_cast<engine::UiButton*>(&element);
    });
    ASSERT_NE(restart, nullptr);
    EXPECT_EQ(restart->title(), "↻  重新开始");
}

} // namespace
