#pragma once
#include "support/EngineFixture.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include "platform/core/Platform.h"
#include "platform/core/Trace.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/AndroidHost.h"
#include "standins/AndroidHostSimulator.h"
#include "platform/sdk/BuildSettings.h"
#include "platform/sdk/MainThreadQueue.h"

#include <sstream>
#include <string>
#include <vector>

// A fresh engine whose loop drains the main-thread queue, a data folder of
// its own, the build settings the game ships with, a trace, and a host that
// starts empty. Restores the platform and the data folder afterwards.
class SdkFixture : public EngineFixture {
protected:
    SdkFixture() : platform_(engine::Platform::platform()), dataPath_(engine::Platform::persistentDataPath())
    {
        engine::Platform::setPersistentDataPath(data.path());
        engine::BuildSettings::loadFile(shippedSettings());
        engine::Analytics::reset();
        engine::AndroidHostSimulator::reset();
        engine::MainThreadQueue::clear();
        engine.addSystem(queue);
        engine::Trace::open((data / "trace.jsonl").string());
    }
    ~SdkFixture() override
    {
        engine::Trace::close();
        engine::AndroidHostSimulator::reset();
        engine::MainThreadQueue::clear();
        engine::Analytics::reset();
        engine::BuildSettings::reset();
        engine::Platform::setPlatform(platform_);
        engine::Platform::setPersistentDataPath(dataPath_);
        engine.removeSystem(queue);
    }

    static std::filesystem::path shippedSettings()
    {
        return std::filesystem::path(CRUST_SOURCE_DIR) / "assets/Resources/Settings/build.settings";
    }

    static std::vector<std::string> lines(const std::filesystem::path& file)
    {
        std::vector<std::string> out;
        std::istringstream in(readFile(file));
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

    // Trace lines of one kind, read back after flushing what the host handed over.
    std::vector<std::string> traced(const std::string& kind)
    {
        std::vector<std::string> out;
        for (const std::string& line : lines(data / "trace.jsonl")) {
            if (line.find("\"kind\":\"" + kind + "\"") != std::string::npos)
                out.push_back(line);
        }
        return out;
    }

    // Lets the host's UI thread finish and the loop take over what it handed on,
    // until neither has anything left.
    void settle()
    {
        for (int i = 0; i < 20; ++i) {
            engine::AndroidHost::waitIdle();
            if (engine::MainThreadQueue::pending() == 0)
                return;
            runFrames(1);
        }
    }

    TempFolder data;
    engine::MainThreadQueue queue;

private:
    engine::DevicePlatform platform_;
    std::filesystem::path dataPath_;
};
