#include "platform/device/SdlDevice.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <optional>
#include <string>
#include <vector>

namespace {

using engine::SdlDevice;

// Catches a kept window size that is trusted however large (a 16384×16384
// window takes gigabytes), read loosely ("+600", "600.5", hex, trailing
// words), overflowing, or opened larger than the display it is on.
TEST(SdlDeviceTest, ARestoredWindowSizeIsSaneAndFitsTheDisplay)
{
    struct Case {
        std::string text;
        int displayWidth, displayHeight;
        std::optional<glm::ivec2> size;
    };
    const std::vector<Case> cases{
        {"600 800\n", 1920, 1080, glm::ivec2(600, 800)},
        {"600 800", 0, 0, glm::ivec2(600, 800)},
        {"  600\t800\r\n", 1920, 1080, glm::ivec2(600, 800)},
        {"160 8192", 0, 0, glm::ivec2(160, 8192)},
        // Larger than the display: shrunk, keeping the portrait shape.
        {"1080 1920\n", 1920, 1040, glm::ivec2(585, 1040)},
        {"4000 4000\n", 1280, 1024, glm::ivec2(1024, 1024)},
        {"8192 160\n", 800, 600, glm::ivec2(800, 160)},
        // Absurd or damaged: ignored, the default size opens.
        {"16384 16384\n", 1920, 1080, std::nullopt},
        {"8193 600\n", 0, 0, std::nullopt},
        {"159 600\n", 0, 0, std::nullopt},
        {"5 5\n", 0, 0, std::nullopt},
        {"99999999999999999999 600", 0, 0, std::nullopt},
        {"-600 800", 0, 0, std::nullopt},
        {"+600 800", 0, 0, std::nullopt},
        {"600.5 800", 0, 0, std::nullopt},
        {"0x300 800", 0, 0, std::nullopt},
        {"600 800 1000", 0, 0, std::nullopt},
        {"600 800x", 0, 0, std::nullopt},
        {"600", 0, 0, std::nullopt},
        {"", 0, 0, std::nullopt},
        {"12 nonsense", 0, 0, std::nullopt},
        {std::string("600\0 800", 8), 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "' on " + std::to_string(c.displayWidth) + "x" + std::to_string(c.displayHeight));
        const std::optional<glm::ivec2> size = SdlDevice::restoredWindowSize(c.text, c.displayWidth, c.displayHeight);
        ASSERT_EQ(size.has_value(), c.size.has_value());
        if (size) {
            EXPECT_EQ(size->x, c.size->x);
            EXPECT_EQ(size->y, c.size->y);
        }
    }
}

} // namespace

namespace {

// Catches the kept window size's file read however large it is (a sparse
// 64 GiB file aborted every windowed start) or however strange.
TEST(SdlDeviceTest, AKeptWindowSizeFileIsReadOnlyWhenSmallAndRegular)
{
    TempFolder folder;
    const std::filesystem::path file = folder / "window.txt";
    EXPECT_EQ(SdlDevice::readWindowState(file), std::nullopt); // missing: quietly nothing
    std::ofstream(file) << "600 800\n";
    EXPECT_EQ(SdlDevice::readWindowState(file), std::optional<std::string>("600 800\n"));

    std::filesystem::resize_file(file, 64ull << 30); // sparse
    {
        LogCapture log;
        EXPECT_EQ(SdlDevice::readWindowState(file), std::nullopt);
        const auto warnings = log.of(engine::LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("more than the 256"), std::string::npos) << warnings[0];
    }
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    LogCapture log;
    EXPECT_EQ(SdlDevice::readWindowState(file), std::nullopt);
    EXPECT_EQ(log.of(engine::LogLevel::Warning).size(), 1u);
}

} // namespace
