#pragma once
#include "support/TempFolder.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/resources/Resources.h"
#include "platform/ui/UiPackages.h"
#include "platform/ui/UiRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// Collects log lines for the lifetime of the object.
class LogCapture {
public:
    LogCapture()
    {
        hook_ = engine::Log::subscribe([this](engine::LogLevel level, const std::string& message, const std::string&) {
            lines.emplace_back(level, message);
        });
    }
    ~LogCapture() { engine::Log::unsubscribe(hook_); }

    int count(engine::LogLevel level) const
    {
        int n = 0;
        for (const auto& [l, m] : lines)
            n += l == level;
        return n;
    }
    // The last line of that level, or "".
    std::string last(engine::LogLevel level) const
    {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (it->first == level)
                return it->second;
        }
        return {};
    }

    std::vector<std::pair<engine::LogLevel, std::string>> lines;

private:
    std::size_t hook_ = 0;
};

// A temporary resource root on top of the built-in ones, a clean UI
// registry and root, and a way to write files into the root.
class UiFixture : public ::testing::Test {
protected:
    UiFixture()
    {
        engine::Resources::resetRoots();
        engine::Resources::addRoot(folder_.path());
        engine::UiPackages::clear();
        engine::UiRoot::reset();
        engine::Input::reset();
        engine::UiRoot::setWindowSize(720, 1280);
    }
    ~UiFixture() override
    {
        engine::UiPackages::clear();
        engine::UiRoot::reset();
        engine::Input::reset();
        engine::Resources::resetRoots();
    }

    void write(const std::string& relative, const std::string& bytes)
    {
        const std::filesystem::path file = folder_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::filesystem::path root() const { return folder_.path(); }

    TempFolder folder_;
};
