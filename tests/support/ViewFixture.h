#pragma once
#include "platform/canvas/CanvasFixture.h"
#include "support/TempFolder.h"

#include "platform/core/SceneObject.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "localization/LocalizationComponents.h"
#include "widgets/WidgetComponents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// A real engine with a 720 x 1280 window (window pixels are canvas units)
// and a resource root of the test's own, holding the view templates the
// test writes. Touches reach the widgets through the real event system.
class ViewFixture : public CanvasFixture {
protected:
    ViewFixture()
    {
        registerWidgetComponents();
        registerLocalizationComponents();
        engine::Resources::setRoots({root.path()});
    }
    ~ViewFixture() override
    {
        engine::Resources::unloadAll();
        engine::Resources::resetRoots();
    }

    // Writes a file of the resource root, folders made as needed.
    void write(const std::string& path, const std::string& text)
    {
        const std::filesystem::path file = root / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // Writes `body` (the objects below the template's root) as the view
    // template Prefabs/ui/<name> and instantiates it; nullptr on failure.
    engine::SceneObject* view(const std::string& name, const std::string& body)
    {
        std::filesystem::create_directories(root / "Prefabs/ui");
        std::ofstream(root / ("Prefabs/ui/" + name + ".template"))
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<template>\n  <object name=\"" << name << "\">\n"
            << "    <component type=\"Canvas\"/>\n    <component type=\"CanvasScaling\"/>\n"
            << "    <component type=\"CanvasEventSystem\"/>\n"
            << body << "\n  </object>\n</template>\n";
        // A template written again under the same name is read again.
        engine::Resources::unload("Prefabs/ui/" + name);
        auto tmpl = engine::Resources::load<engine::Template>("Prefabs/ui/" + name);
        EXPECT_NE(tmpl, nullptr) << name;
        return tmpl ? tmpl->instantiate(world()) : nullptr;
    }

    TempFolder root;
};
