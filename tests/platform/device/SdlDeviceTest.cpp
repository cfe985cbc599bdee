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

// Catches a window fitted to the display without its frame: a 576×1024
// window under a 40-pixel title bar on a 1024-tall screen loses its bottom
// 40 pixels off the screen.
TEST(SdlDeviceTest, AWindowIsFittedWithItsFrameAroundIt)
{
    struct Case {
        const char* what;
        glm::ivec2 size;
        int displayWidth, displayHeight;
        glm::ivec2 frame;
        glm::ivec2 fitted;
    };
    const Case cases[] = {
        {"fits with its frame", {540, 960}, 1280, 1024, {8, 40}, {540, 960}},
        {"as tall as the screen: shrunk under the title bar", {576, 1024}, 1280, 1024, {8, 40}, {553, 984}},
        {"too wide with its edges", {1280, 720}, 1280, 1024, {8, 40}, {1272, 715}},
        {"no frame (no window manager)", {576, 1024}, 1280, 1024, {0, 0}, {576, 1024}},
        {"unknown display: left alone", {4000, 4000}, 0, 0, {8, 40}, {4000, 4000}},
        {"a frame bigger than the screen still leaves the smallest window",
         {600, 800},
         200,
         200,
         {500, 500},
         {160, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const glm::ivec2 fitted = SdlDevice::fitWindowSize(c.size, c.displayWidth, c.displayHeight, c.frame);
        EXPECT_EQ(fitted.x, c.fitted.x);
        EXPECT_EQ(fitted.y, c.fitted.y);
    }
    const auto restored = SdlDevice::restoredWindowSize("576 1024\n", 1280, 1024, SdlDevice::frameAllowance);
    ASSERT_TRUE(restored);
    EXPECT_LE(restored->y + SdlDevice::frameAllowance.y, 1024);
}

} // namespace

namespace {

// Catches F11 taken as done when the window stayed as it was (no window
// manager carried it out), and a window that already covered the screen
// taken as a failure.
TEST(SdlDeviceTest, AFullscreenRequestCountsAsDoneOnlyWhenTheWindowChanged)
{
    struct Case {
        const char* what;
        glm::ivec2 before, now, display;
        bool done;
    };
    const Case cases[] = {
        {"unchanged window", {540, 960}, {540, 960}, {1280, 1024}, false},
        {"filled the display", {540, 960}, {1280, 1024}, {1280, 1024}, true},
        {"resized at all", {540, 960}, {600, 1000}, {1280, 1024}, true},
        {"already as big as the display", {1280, 1024}, {1280, 1024}, {1280, 1024}, true},
        {"display unknown, unchanged", {540, 960}, {540, 960}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SdlDevice::fullscreenTookEffect(c.before, c.now, c.display), c.done);
    }
}

} // namespace
