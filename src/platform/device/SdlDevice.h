#pragma once
#include "platform/device/Device.h"
#include "platform/device/WindowInput.h"
#include "platform/device/WindowOptions.h"
#include "platform/input/KeyDragSource.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Engine;
class Renderer;

// The desktop device: an SDL2 window with an OpenGL 3.3 core context, its
// events fed into Input, and the Renderer added to the engine as a system.
//
// Its events are decoded into WindowEvents and fed to a WindowInput, which
// holds the rules below. Input sources (all in drawable pixels from the
// bottom-left):
// - the left mouse button is finger 0;
// - touch-screen fingers, each its own touch, numbered from the lowest free id;
// - the arrow keys and A/D drag a synthetic finger sideways at
//   keyDragPixelsPerSecond while held (pressed at the centre of the screen);
// - every key is also reported by name (SDL's key name in lower case:
//   "escape", "left", "a", "f11", ...); F11 also toggles fullscreen, and F3
//   and F4 the renderer's debug overlay and collider wireframes (DebugKeys).
//
// The loop pauses (isSuspended) while the window is minimised or has lost
// the focus it had, as a phone app does in the background; touches are
// cancelled when that happens.
//
// pace() paces the loop to the display's refresh rate (60 Hz when the
// display does not say) with a FramePacer, so a swap that does not wait for
// the display does not spin the CPU; a pending screenshot is not paced.
class SdlDevice : public Device {
public:
    static constexpr float keyDragPixelsPerSecond = KeyDragSource::pixelsPerSecond;
    static constexpr float maxFrameSeconds = WindowInput::maxFrameSeconds;

    using Options = WindowOptions;

    // Bounds of a kept window size: a side outside them is no size this
    // game ever had, so the kept size is ignored.
    static constexpr int minWindowSide = 160;
    static constexpr int maxWindowSide = 8192;

    // Room kept for a window manager's frame (edges, and the title bar above)
    // when a kept size is restored, before the real frame can be asked.
    static constexpr glm::ivec2 frameAllowance{8, 40};

    // The window size kept in `text` ("width height", whole numbers in
    // plain decimal) to open with: fitted by fitWindowSize. Nothing when
    // the text is not such a size or a side is outside
    // minWindowSide..maxWindowSide.
    static std::optional<glm::ivec2> restoredWindowSize(std::string_view text, int displayWidth, int displayHeight,
                                                        glm::ivec2 frame = glm::ivec2(0));
    // `size` shrunk, keeping its shape, so that it and a `frame` around it
    // (the window manager's edges and title bar, in total per axis) fit a
    // display of displayWidth×displayHeight (0 when unknown: not fitted),
    // though never below minWindowSide.
    static glm::ivec2 fitWindowSize(glm::ivec2 size, int displayWidth, int displayHeight, glm::ivec2 frame);
    // Whether a fullscreen request was carried out: the window, `before`
    // when asked and `now`, changed size or covers the display. F11 watches
    // for it for 30 frames and, when it never was, says so on the screen
    // and in the log and drops the request.
    static bool fullscreenTookEffect(glm::ivec2 before, glm::ivec2 now, glm::ivec2 display);

    // The most bytes the kept window size's file may hold; it holds a dozen.
    static constexpr std::size_t maxWindowStateBytes = 256;
    // The text of the kept window size's file, or nothing when it is
    // missing, or (with a warning naming it) unreadable, not a regular file
    // or larger than maxWindowStateBytes; it is read no further then.
    static std::optional<std::string> readWindowState(const std::filesystem::path& file);

    // Opens the window and the GL context and adds a Renderer to `engine`;
    // nullptr with `error` when no display or no suitable GL can be had.
    static std::unique_ptr<SdlDevice> create(const Options& options, Engine& engine, std::string& error);
    ~SdlDevice() override;

    bool pollEvents() override;
    float frameDelta() override;
    bool isSuspended() const override;
    void present() override;
    void pace() override;
    int drawCallsLastFrame() const override;
    bool finished() const override;
    bool isHeadless() const override { return false; }

    Renderer& renderer();
    // Drawable size in pixels (larger than the window size on high-DPI screens).
    int drawableWidth() const;
    int drawableHeight() const;
    bool screenshotTaken() const;
    // A screenshot was asked for and could not be written.
    bool screenshotFailed() const;

private:
    SdlDevice();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
