#include "platform/device/GlWindow.h"

#include <gtest/gtest.h>

namespace {

using engine::GlWindow;

// Catches a driver that shows nobody a window taken for a display (the game
// then ran for ever at full speed, drawing nowhere), and one asked for by
// name refused.
TEST(GlWindowTest, OnlyADriverAskedForByNameMayShowNothing)
{
    const struct {
        const char* driver;
        const char* requested;
        bool shows;
    } cases[] = {
        {"x11", "", true},
        {"wayland", "x11", true},
        {"offscreen", "", false},
        {"dummy", "", false},
        {"offscreen", "x11", false},
        {"offscreen", "offscreen", true},
        {"dummy", "DUMMY", true},
        {"offscreen", "wayland, offscreen", true},
        {"offscreen", "wayland,x11", false},
        {"offscreen", "offscreenx", false},
        {"dummy", ",", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " / '" + c.requested + "'");
        EXPECT_EQ(GlWindow::showsAWindow(c.driver, c.requested), c.shows);
    }
}

} // namespace
