#include "ScreenFixture.h"

#include "platform/ui/UiButton.h"
#include "platform/ui/UiController.h"
#include "platform/ui/UiTransition.h"
#include "screens/ui_main.h"
#include "screens/ui_setting.h"
#include "screens/ui_settlement.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Bad data under the shipped screens: a root of the test's own layered on
// top of the shipped ones, holding the broken files.
class ScreenWidgetsTest : public ScreenFixture {
protected:
    ScreenWidgetsTest() { engine::Resources::addRoot(extra.path()); }

    void write(const std::string& relative, const std::string& text)
    {
        const std::filesystem::path file = extra / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    void writeTemplate(const std::string& view, const std::string& package)
    {
        write("Prefabs/ui/" + view + ".template",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<template>\n  <object name=\"" + view +
                  "\">\n    <component type=\"UiPanel\" package=\"" + package +
                  "\" sortingOrder=\"20\"/>\n"
                  "    <component type=\"" +
                  view + "\"/>\n  </object>\n</template>\n");
    }
    bool errorSays(std::initializer_list<std::string> parts) const
    {
        const auto errors = logs.of(engine::LogLevel::Error);
        return std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
            return std::all_of(parts.begin(), parts.end(),
                               [&](const std::string& p) { return e.find(p) != std::string::npos; });
        });
    }
    std::string errors() const
    {
        std::string all;
        for (const std::string& e : logs.of(engine::LogLevel::Error))
            all += e + "\n";
        return all;
    }

    TempFolder extra;
};

// Catches a view id without a row in the table crashing, or failing without
// saying which table and which id.
TEST_F(ScreenWidgetsTest, ViewIdWithoutARowLoadsNothingAndSaysSo)
{
    ui_main::showView();
    runFrames(1);
    EXPECT_EQ(ui_setting::showDialog(7), nullptr);
    EXPECT_EQ(ui_settlement::showDialog(-1), nullptr);
    EXPECT_TRUE(errorSays({"xmlData/view", "7"})) << errors();
    EXPECT_TRUE(errorSays({"xmlData/view", "-1"})) << errors();
    EXPECT_EQ(openViews().size(), 1u);
}

// Catches a template whose package is missing crashing the screen, or a
// dialog without a package that can never be left (the run stays paused).
TEST_F(ScreenWidgetsTest, TemplateNamingAMissingPackageShowsNothingAndStillCloses)
{
    writeTemplate("ui_setting", "Panels/no_such_package");
    ui_main::showView();
    runFrames(1);
    ASSERT_TRUE(click("btn_setting"));
    auto* dialog = dynamic_cast<ui_setting*>(topView());
    ASSERT_NE(dialog, nullptr);
    runFrames(2);
    EXPECT_EQ(dialog->MainView(), nullptr);
    EXPECT_EQ(dialog->btn_contiune, nullptr);
    EXPECT_TRUE(errorSays({"Panels/no_such_package"})) << errors();
    EXPECT_TRUE(errorSays({"Panels/no_such_package.xml", "ui_setting shows nothing"})) << errors();
    EXPECT_FALSE(click("btn_contiune"));
    ASSERT_TRUE(gm->IsStopGame());
    ASSERT_TRUE(qvo::UI::UIManager::BackKey());
    runFrames(2);
    EXPECT_FALSE(gm->IsStopGame());
    EXPECT_EQ(openViews().size(), 1u);
}

// Catches a package without a child the screen binds crashing, binding the
// wrong kind, or failing silently; the other controls still work.
TEST_F(ScreenWidgetsTest, MissingOrWrongChildIsReportedAndLeftUnbound)
{
    write("Panels/ui_settlement.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<package main="Main">
  <component name="Main" size="720 1280">
    <text name="btn_next" size="100 40" text="not a button"/>
    <button name="btn_back" position="100 900" size="300 90" title="BACK"/>
  </component>
</package>
)");
    gm->setIsVictory(true);
    ui_main::showView();
    runFrames(1);
    ui_settlement* s = ui_settlement::showDialog();
    ASSERT_NE(s, nullptr);
    runFrames(2);
    EXPECT_EQ(s->btn_next, nullptr);
    EXPECT_EQ(s->btn_restart, nullptr);
    EXPECT_EQ(s->text_wincoin, nullptr);
    EXPECT_EQ(s->mState, nullptr);
    EXPECT_TRUE(errorSays({"Panels/ui_settlement.xml: 'btn_next' is not a button; ui_settlement leaves it unbound"}))
        << errors();
    EXPECT_TRUE(errorSays({"Panels/ui_settlement.xml: no button 'btn_restart'; ui_settlement leaves it unbound"}))
        << errors();
    EXPECT_TRUE(errorSays({"Panels/ui_settlement.xml: no controller 'state'"})) << errors();
    EXPECT_TRUE(errorSays({"Panels/ui_settlement.xml: no text 'text_wincoin'"})) << errors();
    for (const std::string& e : logs.of(engine::LogLevel::Error))
        EXPECT_EQ(e.find('\n'), std::string::npos) << e;
    ASSERT_TRUE(click("btn_back"));
    EXPECT_EQ(traced({"\"kind\":\"button\"", "\"name\":\"btn_back\""}).size(), 1u);
    // Esc after a victory presses next, which is not there: nothing breaks.
    EXPECT_TRUE(qvo::UI::UIManager::BackKey());
    runFrames(2);
}

// Catches a pause dialog whose close has no "resumeGame" label leaving the
// run paused for good.
TEST_F(ScreenWidgetsTest, CloseWithoutTheResumeLabelResumesAtOnce)
{
    write("Panels/ui_setting.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<package main="Main">
  <component name="Main" size="720 1280">
    <transition name="close"><key target="card" at="0" scale="1"/><key target="card" at="0.3" scale="0"/></transition>
    <group name="card">
      <group name="group_contiune"><button name="btn_contiune" position="100 900" size="300 90" title="GO"/></group>
    </group>
  </component>
</package>
)");
    ui_main::showView();
    runFrames(1);
    ASSERT_TRUE(click("btn_setting"));
    runFrames(1);
    ASSERT_TRUE(click("btn_contiune"));
    EXPECT_FALSE(gm->IsStopGame());
    EXPECT_TRUE(errorSays({"Panels/ui_setting.xml", "resumeGame"})) << errors();
}

// Catches an edit of a shipped package that drops a name the screens or
// the view base rely on: a child, a controller page, a transition or one of
// its labels.
TEST(ShippedScreenPackages, HoldEveryNameTheScreensUse)
{
    engine::Resources::resetRoots();
    engine::UiPackages::clear();
    struct Need {
        const char* package;
        std::vector<std::string> children;
        std::vector<std::string> pages;                               // of the controller "state"
        std::vector<std::pair<std::string, std::string>> transitions; // (owner path, name)
        std::vector<std::pair<std::string, std::string>> labels;      // (transition, label)
    };
    const std::vector<Need> needs = {
        {"Panels/ui_main",
         {"btn_ads", "btn_setting", "text_topcoin", "text_num", "text_level", "slider_progress", "group_ads",
          "group_slider", "group_topcoin", "Logo", "text_level_badge"},
         {"idle", "start"},
         {{"", "adsHide"}, {"", "open"}, {"Logo", "showLogo1"}},
         {{"adsHide", "openClick"}}},
        {"Panels/ui_setting",
         {"btn_contiunewin", "btn_back", "btn_contiune", "btn_shock", "slider_music", "slider_sound",
          "group_contiunewin", "group_back", "group_contiune", "full_bg"},
         {},
         {{"", "open"}, {"", "close"}},
         {{"close", "resumeGame"}}},
        {"Panels/ui_settlement",
         {"btn_ads5", "btn_next", "btn_restart", "btn_back", "text_wincoin", "ads_tip_bg", "text_ads_tip", "full_bg"},
         {"success", "fail"},
         {{"", "open"}, {"", "close"}, {"", "adsTip"}},
         {}},
    };
    for (const Need& need : needs) {
        SCOPED_TRACE(need.package);
        ASSERT_NE(engine::UiPackages::addPackage(need.package), nullptr);
        const std::shared_ptr<engine::UiElement> root = engine::UiPackages::createObject(need.package);
        ASSERT_NE(root, nullptr);
        for (const std::string& name : need.children)
            EXPECT_NE(root->findDescendant(name), nullptr) << name;
        if (!need.pages.empty()) {
            ASSERT_NE(root->controller("state"), nullptr);
            for (const std::string& page : need.pages)
                EXPECT_TRUE(root->controller("state")->hasPage(page)) << page;
        }
        for (const auto& [owner, name] : need.transitions) {
            const engine::UiElement* o = owner.empty() ? root.get() : root->findDescendant(owner);
            ASSERT_NE(o, nullptr) << owner;
            EXPECT_NE(o->transition(name), nullptr) << name;
        }
        for (const auto& [transition, label] : need.labels) {
            ASSERT_NE(root->transition(transition), nullptr) << transition;
            EXPECT_TRUE(root->transition(transition)->hasLabel(label)) << label;
        }
        // The full-screen backdrops are direct children, where the view base looks.
        if (std::find(need.children.begin(), need.children.end(), "full_bg") != need.children.end()) {
            EXPECT_NE(root->child("full_bg"), nullptr);
        }
    }
    engine::UiPackages::clear();
}

} // namespace
