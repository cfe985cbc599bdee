/*
 * Gives view tests a running engine with a scratch resource folder, helpers that write view
 * tables, templates and packages into it, and two view types that report what happens to them. A
 * test writes its files first and then creates the manager; the views named in the templates are
 * found through the names the fixture registers. Their events go into one log shared by the whole
 * process, so the order across several views can be checked. Engine and UI state is global too,
 * which is why the fixture resets it both before and after a test.
 */
#pragma once
#include "platform/core/Screen.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include "framework/common/DataError.h"
#include "framework/ui/BaseUI.h"
#include "framework/ui/PackageBaseUI.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/ViewComponents.h"
#include "framework/ui/uiParam.h"
#include "platform/anim/TweenManager.h"
#include "platform/canvas/CanvasButton.h"
#include "platform/canvas/CanvasImage.h"
#include "platform/canvas/CanvasComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Platform.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/resources/Resources.h"
#include "platform/resources/SceneLoader.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiPackages.h"
#include "platform/ui/UiPanel.h"
#include "platform/ui/UiRoot.h"

#include <fstream>
#include <string>
#include <vector>

// What the test views saw, in order: "<object name>:<event>".
inline std::vector<std::string>& viewLog()
{
    // Inline function with a local static: every source file that includes this header shares the
    // same vector, and it outlives the single test. The fixture's constructor empties it.
    static std::vector<std::string> log;
    return log;
}

// A canvas view that records its focus calls, its bags and its destruction.
class RecordingView : public qvo::UI::BaseUI {
public:
    int initViews = 0;
    // Describes the latest initView call only. It is false before the first call as well, so read
    // it together with initViews to tell "not called" from "called without a bag".
    bool lastBagPresent = false;
    int enterDone = 0;

    void onCreate() override
    {
        // Counts each run of the callback, so a test can tell a finished entrance from one still
        // pending, or notice a second run.
        m_initTweenerCallback = [this] { ++enterDone; };
    }

protected:
    void initView(std::shared_ptr<qvo::UI::uiParam> param) override
    {
        ++initViews;
        lastBagPresent = param != nullptr;
        viewLog().push_back(sceneObject().name() + ":initView");
    }
    void onDisAppear() override { viewLog().push_back(sceneObject().name() + ":onDisAppear"); }
    void onReAppear() override { viewLog().push_back(sceneObject().name() + ":onReAppear"); }
    void onBackKey() override { viewLog().push_back(sceneObject().name() + ":onBackKey"); }
    void onDestroy() override
    {
        // Logged before the base handler runs, so whatever the base teardown causes to be logged
        // comes after this entry.
        viewLog().push_back(sceneObject().name() + ":destroy");
        BaseUI::onDestroy();
    }
};

// A package view that, as a screen does, takes its panel's tree as its main
// view in its start hook.
class RecordingPackageView : public qvo::UI::PackageBaseUI {
public:
    // One entry per initView call, true when a bag was passed. These calls are kept here and not
    // in viewLog(), so an expected log for a package view must not list them.
    std::vector<bool> bagsSeen;

protected:
    void onStart() override
    {
        // The main view is set before the base start hook runs, so the base already has it. With
        // no panel on the object this step is skipped and the base hook still runs.
        if (auto* panel = getComponent<engine::UiPanel>())
            setMainView(panel->uiShared());
        PackageBaseUI::onStart();
    }
    void initView(std::shared_ptr<qvo::UI::uiParam> param) override { bagsSeen.push_back(param != nullptr); }
    void onDisAppear() override { viewLog().push_back(sceneObject().name() + ":onDisAppear"); }
    void onReAppear() override { viewLog().push_back(sceneObject().name() + ":onReAppear"); }
};

// The real loop with input and tweens, a temporary resource root over the
// shipped ones, and the test views registered.
class ViewFixture : public EngineFixture {
protected:
    ViewFixture()
    {
        // Entries left by an earlier test in the same process would otherwise appear in front of
        // this test's own.
        viewLog().clear();
        qvo::UI::UIManager::resetForTests();
        qvo::Common::DataError::clear();
        engine::Platform::setPlatform(engine::DevicePlatform::LinuxPlayer);
        engine::Resources::resetRoots();
        // The folder member is built before this body runs, so its path is usable here. It is
        // added after the reset, which would otherwise drop it.
        engine::Resources::addRoot(root.path());
        engine::Resources::unloadAll();
        engine::UiPackages::clear();
        engine::UiRoot::reset();
        engine::Input::reset();
        engine::registerUiComponents();
        engine::registerCanvasComponents();
        qvo::UI::registerViewComponents();
        // The registered name must equal the component type written in the templates below, or
        // they could not name this class.
        engine::ComponentRegistry::add<RecordingView>("RecordingView").inherit<qvo::UI::BaseUI>("BaseUI");
        engine::ComponentRegistry::add<RecordingPackageView>("RecordingPackageView")
            .inherit<qvo::UI::PackageBaseUI>("PackageBaseUI");
        engine.addSystem(input);
        engine.addSystem(tweens);
        // The same size as the Main component that writePackage emits, so package coordinates and
        // screen size agree.
        engine::Screen::setSize(720, 1280);
    }
    ~ViewFixture() override
    {
        // Order matters: views are destroyed first, then one frame runs so that pending
        // destruction can complete, and only then are the manager and the global registries they
        // may use reset.
        world().destroyAllExceptKept();
        runFrames(1);
        qvo::UI::UIManager::resetForTests();
        engine::Resources::unloadAll();
        engine::Resources::resetRoots();
        engine::UiPackages::clear();
        engine::UiRoot::reset();
        engine::Input::reset();
    }

    void write(const std::string& relative, const std::string& text)
    {
        // The path must be relative: joining an absolute one would replace the root and write
        // outside the temporary folder.
        const std::filesystem::path file = root / relative;
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps line ends as given. The file is truncated, so a second write replaces
        // the first, and the temporary stream closes at the end of the statement, so the content
        // can be read at once.
        std::ofstream(file, std::ios::binary) << text;
    }

    // The view table: one row per (id, name, project path).
    struct Row {
        int id;
        std::string name;
        std::string path;
    };
    void writeTable(const std::vector<Row>& rows)
    {
        // Texts go in unescaped, so names and paths must not contain quotes, ampersands or angle
        // brackets. No rows still gives a well-formed, empty table, and each call replaces the
        // whole table.
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<UIView>\n";
        for (const Row& r : rows)
            xml += "  <view id=\"" + std::to_string(r.id) + "\" guid=\"g\" name=\"" + r.name +
                   "\" describ=\"\" path=\"" + r.path + "\"/>\n";
        xml += "</UIView>\n";
        write("xmlData/view.xml", xml);
    }

    // A canvas view template: a canvas, a veil "Panel", a "frame" that the
    // tweens move, a button "btn_close" in it.
    void writeCanvasView(const std::string& resource, const std::string& rootName, int tweenType, bool exitWithTweener,
                         bool withTweenElement = true)
    {
        // The path starts at the root object: rootName "Shop" gives "Shop/frame". Without the
        // tween element the attribute is left out entirely, not written empty.
        const std::string tweenField = withTweenElement ? " m_tweenTransform=\"" + rootName + "/frame\"" : "";
        write(resource + ".template",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<template>\n"
              "  <object name=\"" +
                  rootName +
                  "\">\n"
                  "    <component type=\"RecordingView\" m_tweenType=\"" +
                  std::to_string(tweenType) + "\" m_exitWithTweener=\"" + (exitWithTweener ? "true" : "false") + "\"" +
                  tweenField +
                  "/>\n"
                  "    <component type=\"Canvas\"/>\n"
                  "    <object name=\"Panel\">\n"
                  "      <component type=\"RectLayout\" anchorMin=\"0 0\" anchorMax=\"1 1\" sizeDelta=\"0 0\"/>\n"
                  "      <component type=\"CanvasImage\" color=\"0 0 0 1\"/>\n"
                  "    </object>\n"
                  "    <object name=\"frame\" position=\"10 20 0\">\n"
                  "      <component type=\"RectLayout\" sizeDelta=\"400 300\"/>\n"
                  "      <component type=\"CanvasImage\" color=\"1 1 1 1\"/>\n"
                  "      <object name=\"btn_close\">\n"
                  "        <component type=\"RectLayout\" sizeDelta=\"100 50\"/>\n"
                  "        <component type=\"CanvasImage\" color=\"1 1 1 1\"/>\n"
                  "        <component type=\"CanvasButton\"/>\n"
                  "      </object>\n"
                  "    </object>\n"
                  "  </object>\n</template>\n");
    }

    // A view with no canvas at all.
    void writePlainView(const std::string& resource, const std::string& rootName)
    {
        write(resource + ".template",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<template>\n  <object name=\"" + rootName +
                  "\">\n    <component type=\"RecordingView\" m_tweenType=\"-1\"/>\n  </object>\n</template>\n");
    }

    // A package view on the package `package`.
    void writePackageView(const std::string& resource, const std::string& rootName, const std::string& package,
                          bool withCanvas = false)
    {
        // The package name here must match the one given to writePackage, which uses it as the
        // file name.
        write(resource + ".template",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<template>\n  <object name=\"" + rootName +
                  "\">\n"
                  "    <component type=\"UiPanel\" package=\"" +
                  package +
                  "\"/>\n"
                  "    <component type=\"RecordingPackageView\"/>\n" +
                  std::string(withCanvas ? "    <component type=\"Canvas\"/>\n" : "") + "  </object>\n</template>\n");
    }

    // A package with a full-screen background, a button and, when asked,
    // "open" and "close" transitions of `seconds`.
    void writePackage(const std::string& package, bool transitions, float seconds = 0.3f, bool fullBg = true)
    {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<package main=\"Main\">\n"
                          "  <component name=\"Main\" size=\"720 1280\">\n";
        if (transitions) {
            // Six decimals are written: the default 0.3 becomes "0.300000". The same text is the
            // end key of both transitions, so they last equally long; open scales the card from 0
            // to 1 and close from 1 to 0.
            const std::string s = std::to_string(seconds);
            xml +=
                "    <transition name=\"open\"><key target=\"card\" at=\"0\" scale=\"0\"/><key target=\"card\" at=\"" +
                s +
                "\" scale=\"1\"/></transition>\n"
                "    <transition name=\"close\"><key target=\"card\" at=\"0\" scale=\"1\"/><key target=\"card\" at=\"" +
                s + "\" scale=\"0\"/></transition>\n";
        }
        // Declared as 100 by 100 inside a 720 by 1280 Main, so its own size does not cover the
        // screen.
        if (fullBg)
            xml += "    <image name=\"full_bg\" size=\"100 100\" color=\"#000000\"/>\n";
        xml += "    <group name=\"card\"><button name=\"btn_ok\" position=\"100 100\" size=\"200 80\" "
               "title=\"OK\"/></group>\n"
               "  </component>\n</package>\n";
        write(package + ".xml", xml);
    }

    // The manager on its own object, as the game scene holds it.
    qvo::UI::UIManager& makeManager() { return *world().createObject("UIRoot").addComponent<qvo::UI::UIManager>(); }

    bool alive(const engine::Ref<engine::SceneObject>& object) const { return object.get() != nullptr; }

    // Members are built in this order before the constructor body and destroyed in reverse after
    // the destructor body, so the folder outlasts the systems and the log capture.
    TempFolder root;
    engine::InputSystem input;
    engine::TweenManager tweens;
    LogCapture logs;
};
