#include "platform/device/SdlDevice.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/device/DebugKeys.h"
#include "platform/device/FramePacer.h"
#include "platform/device/GlWindow.h"
#include "platform/device/StartupClock.h"
#include "platform/input/Input.h"
#include "platform/input/KeyDragSource.h"
#include "platform/input/TouchTracker.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <thread>

namespace engine {

struct SdlDevice::Impl {
    Options options;
    Engine* engine = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<Renderer> renderer;
    DebugKeys debugKeys;
    Uint64 lastCounter = 0;
    float delta = 1.0f / 60.0f;
    bool minimised = false;
    bool unfocused = false;
    bool fullscreen = false;
    bool frameFitted = false;
    int framesPolled = 0;
    int toggleFramesLeft = 0;
    glm::ivec2 sizeBeforeToggle{0};
    bool screenshotTaken = false;
    bool screenshotFailed = false;
    bool swappedOnce = false;
    int drawableWidth = 0, drawableHeight = 0;
    int windowWidth = 0, windowHeight = 0;
    bool mouseDown = false;
    std::map<SDL_FingerID, int> fingers;
    std::set<std::string> heldKeys;
    bool left = false, right = false, a = false, d = false;
    KeyDragSource keyDrag{[this] { return freeFingerId(); }};
    FramePacer pacer;

    // The refresh rate of the display the window is on; 0 when it does not say.
    double displayRefreshHz() const
    {
        SDL_DisplayMode mode{};
        return SDL_GetWindowDisplayMode(window, &mode) == 0 ? static_cast<double>(mode.refresh_rate) : 0.0;
    }

    double secondsNow() const
    {
        return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    }

    bool screenshotPending() const { return !options.screenshotFile.empty() && !screenshotTaken; }

    int freeFingerId() const
    {
        std::set<int> used;
        if (mouseDown)
            used.insert(0);
        for (const auto& [sdlId, id] : fingers)
            used.insert(id);
        if (keyDrag.finger() >= 0)
            used.insert(keyDrag.finger());
        int id = 0;
        while (used.count(id) || Input::tracker().isDown(id))
            ++id;
        return id;
    }

    void refreshSizes()
    {
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
        Input::setScreenSize(drawableWidth, drawableHeight);
    }

    // Window points (top-left origin) to drawable pixels from the bottom-left.
    glm::vec2 fromWindow(int x, int y) const
    {
        const float sx = windowWidth > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth) : 1.0f;
        const float sy =
            windowHeight > 0 ? static_cast<float>(drawableHeight) / static_cast<float>(windowHeight) : 1.0f;
        return {static_cast<float>(x) * sx, static_cast<float>(drawableHeight) - static_cast<float>(y) * sy};
    }

    glm::vec2 fromFinger(float x, float y) const
    {
        return {x * static_cast<float>(drawableWidth), (1.0f - y) * static_cast<float>(drawableHeight)};
    }

    void releaseEverything()
    {
        Input::tracker().cancelAll();
        mouseDown = false;
        fingers.clear();
        keyDrag.reset();
        left = right = a = d = false;
        for (const std::string& key : heldKeys)
            Input::setKey(key, false);
        heldKeys.clear();
    }

    static std::string keyName(SDL_Keycode key)
    {
        std::string name = SDL_GetKeyName(key);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return name;
    }

    void onKey(const SDL_KeyboardEvent& event)
    {
        if (event.repeat)
            return;
        const bool down = event.type == SDL_KEYDOWN;
        const std::string name = keyName(event.keysym.sym);
        if (name.empty())
            return;
        Input::setKey(name, down);
        if (down)
            heldKeys.insert(name);
        else
            heldKeys.erase(name);
        switch (event.keysym.sym) {
        case SDLK_LEFT: left = down; break;
        case SDLK_RIGHT: right = down; break;
        case SDLK_a: a = down; break;
        case SDLK_d: d = down; break;
        case SDLK_F11:
            if (down)
                toggleFullscreen();
            break;
        default: break;
        }
    }

    // F11. A request SDL takes may still come to nothing (no window
    // manager to carry it out, for one); the window is watched for half a
    // second of frames, and the player told when it did not change, rather
    // than left pressing a key that does nothing.
    void toggleFullscreen()
    {
        const bool wanted = !fullscreen;
        if (SDL_SetWindowFullscreen(window, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            notify(std::string("F11: fullscreen is not available here: ") + SDL_GetError());
            return;
        }
        fullscreen = wanted;
        SDL_GetWindowSize(window, &sizeBeforeToggle.x, &sizeBeforeToggle.y);
        toggleFramesLeft = wanted ? 30 : 0;
    }

    // Called once a frame while a fullscreen request is being watched.
    void watchFullscreen()
    {
        if (toggleFramesLeft <= 0)
            return;
        glm::ivec2 now(0);
        SDL_GetWindowSize(window, &now.x, &now.y);
        SDL_Rect display{0, 0, 0, 0};
        SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display);
        if (fullscreenTookEffect(sizeBeforeToggle, now, {display.w, display.h})) {
            toggleFramesLeft = 0;
            return;
        }
        if (--toggleFramesLeft == 0) {
            fullscreen = false;
            SDL_SetWindowFullscreen(window, 0);
            notify("F11: the window could not be made fullscreen (is a window manager running?); it stays as it is");
        }
    }

    void notify(const std::string& text)
    {
        Log::warning(text);
        if (renderer)
            renderer->showNotice(text, 4.0);
    }

    // Once the window manager has framed the window (its borders are known
    // then), shrinks a window whose frame would not fit the display's usable
    // area and moves it inside, title bar included. Nothing without a window
    // manager: there is no frame.
    void fitFrameOnDisplay()
    {
        if (fullscreen || !window)
            return;
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0 || top + bottom + left + right <= 0)
            return;
        frameFitted = true;
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &usable) != 0)
            return;
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        const glm::ivec2 fitted = fitWindowSize({w, h}, usable.w, usable.h, {left + right, top + bottom});
        if (fitted != glm::ivec2(w, h))
            SDL_SetWindowSize(window, fitted.x, fitted.y);
        int x = 0, y = 0;
        SDL_GetWindowPosition(window, &x, &y);
        const int fitX =
            std::clamp(x, usable.x + left, std::max(usable.x + left, usable.x + usable.w - fitted.x - right));
        const int fitY =
            std::clamp(y, usable.y + top, std::max(usable.y + top, usable.y + usable.h - fitted.y - bottom));
        if (fitX != x || fitY != y)
            SDL_SetWindowPosition(window, fitX, fitY);
    }

    void saveWindowState() const
    {
        if (options.windowStateFile.empty() || fullscreen || !window)
            return;
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        std::string error;
        std::error_code ec;
        std::filesystem::create_directories(options.windowStateFile.parent_path(), ec);
        if (!AtomicFile::write(options.windowStateFile, std::to_string(w) + " " + std::to_string(h) + "\n", error))
            Log::warning("window size not kept: " + error);
    }
};

SdlDevice::SdlDevice() : impl_(std::make_unique<Impl>()) {}

std::optional<glm::ivec2> SdlDevice::restoredWindowSize(std::string_view text, int displayWidth, int displayHeight,
                                                        glm::ivec2 frame)
{
    int sides[2] = {0, 0};
    std::size_t at = 0;
    for (int& side : sides) {
        at = text.find_first_not_of(" \t\r\n", at);
        if (at == std::string_view::npos)
            return std::nullopt;
        const std::size_t end = std::min(text.find_first_not_of("0123456789", at), text.size());
        // More than five digits is past any bound; checked before reading
        // so the number cannot overflow.
        if (end == at || end - at > 5)
            return std::nullopt;
        side = 0;
        for (std::size_t i = at; i < end; ++i)
            side = side * 10 + (text[i] - '0');
        if (side < minWindowSide || side > maxWindowSide)
            return std::nullopt;
        at = end;
        if (at < text.size() && std::string_view(" \t\r\n").find(text[at]) == std::string_view::npos)
            return std::nullopt;
    }
    if (text.find_first_not_of(" \t\r\n", at) != std::string_view::npos)
        return std::nullopt;
    return fitWindowSize({sides[0], sides[1]}, displayWidth, displayHeight, frame);
}

bool SdlDevice::fullscreenTookEffect(glm::ivec2 before, glm::ivec2 now, glm::ivec2 display)
{
    return now != before || (display.x > 0 && display.y > 0 && now.x >= display.x && now.y >= display.y);
}

glm::ivec2 SdlDevice::fitWindowSize(glm::ivec2 size, int displayWidth, int displayHeight, glm::ivec2 frame)
{
    if (displayWidth <= 0 || displayHeight <= 0)
        return size;
    const int roomX = std::max(minWindowSide, displayWidth - std::max(0, frame.x));
    const int roomY = std::max(minWindowSide, displayHeight - std::max(0, frame.y));
    if (size.x <= roomX && size.y <= roomY)
        return size;
    const double scale = std::min(static_cast<double>(roomX) / size.x, static_cast<double>(roomY) / size.y);
    return {std::max(minWindowSide, static_cast<int>(size.x * scale)),
            std::max(minWindowSide, static_cast<int>(size.y * scale))};
}

std::unique_ptr<SdlDevice> SdlDevice::create(const Options& options, Engine& engine, std::string& error)
{
    if (!GlWindow::startVideo(error))
        return nullptr;
    std::unique_ptr<SdlDevice> device(new SdlDevice());
    Impl& d = *device->impl_;
    d.options = options;
    d.engine = &engine;

    int width = options.width, height = options.height;
    if (!options.windowStateFile.empty() && options.screenshotFile.empty()) {
        std::string text;
        if (AtomicFile::read(options.windowStateFile, text)) {
            SDL_Rect usable{0, 0, 0, 0};
            if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
                usable = SDL_Rect{0, 0, 0, 0};
            if (const auto size = restoredWindowSize(text, usable.w, usable.h, frameAllowance)) {
                width = size->x;
                height = size->y;
            } else {
                Log::warning(options.windowStateFile.string() + ": not a window size of two whole numbers from " +
                             std::to_string(minWindowSide) + " to " + std::to_string(maxWindowSide) +
                             "; the window opens at " + std::to_string(width) + "x" + std::to_string(height));
            }
        }
    }

    if (!GlWindow::open(options.title, width, height, d.window, d.context, error))
        return nullptr;
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
    d.fitFrameOnDisplay();
    SDL_GL_SetSwapInterval(options.vsync && options.screenshotFile.empty() ? 1 : 0);
    d.pacer.setRefreshRate(d.displayRefreshHz());
    d.refreshSizes();

    d.renderer = std::make_unique<Renderer>();
    if (!d.renderer->initialize(error)) {
        d.renderer.reset();
        return nullptr;
    }
    Renderer* renderer = d.renderer.get();
    d.debugKeys.bind("f3", [renderer] { renderer->setDebugOverlay(!renderer->debugOverlay()); });
    d.debugKeys.bind("f4", [renderer] { renderer->setColliderWireframes(!renderer->colliderWireframes()); });
    engine.addSystem(d.debugKeys); // before the renderer: a toggle shows in the frame of its press
    engine.addSystem(*d.renderer);
    Log::info(std::string("window ") + std::to_string(d.drawableWidth) + "x" + std::to_string(d.drawableHeight) +
              ", OpenGL " + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    d.lastCounter = SDL_GetPerformanceCounter();
    return device;
}

SdlDevice::~SdlDevice()
{
    Impl& d = *impl_;
    if (d.renderer)
        d.saveWindowState();
    if (d.renderer) {
        if (d.engine) {
            d.engine->removeSystem(d.debugKeys);
            d.engine->removeSystem(*d.renderer);
        }
        d.renderer.reset(); // needs the context still current
    }
    if (d.context)
        SDL_GL_DeleteContext(d.context);
    if (d.window)
        SDL_DestroyWindow(d.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlDevice::pollEvents()
{
    Impl& d = *impl_;
    // A window manager frames a new window some frames after it opens.
    if (!d.frameFitted && ++d.framesPolled <= 30)
        d.fitFrameOnDisplay();
    d.watchFullscreen();
    const bool wasSuspended = isSuspended();
    bool keepRunning = true;
    SDL_Event event;
    TouchTracker& tracker = Input::tracker();
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT: keepRunning = false; break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN: d.minimised = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN: d.minimised = false; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: d.unfocused = true; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: d.unfocused = false; break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED: d.refreshSizes(); break;
            case SDL_WINDOWEVENT_MOVED: d.pacer.setRefreshRate(d.displayRefreshHz()); break;
            default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT && !d.mouseDown) {
                if (d.keyDrag.finger() == 0) {
                    // The key finger holds id 0: lift it; it comes back under another id.
                    tracker.release(0);
                    d.keyDrag.reset();
                }
                d.mouseDown = true;
                tracker.press(0, d.fromWindow(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID && d.mouseDown)
                tracker.move(0, d.fromWindow(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT && d.mouseDown) {
                tracker.move(0, d.fromWindow(event.button.x, event.button.y));
                tracker.release(0);
                d.mouseDown = false;
            }
            break;
        case SDL_FINGERDOWN: {
            const int id = d.freeFingerId();
            d.fingers[event.tfinger.fingerId] = id;
            tracker.press(id, d.fromFinger(event.tfinger.x, event.tfinger.y));
            break;
        }
        case SDL_FINGERMOTION:
            if (auto it = d.fingers.find(event.tfinger.fingerId); it != d.fingers.end())
                tracker.move(it->second, d.fromFinger(event.tfinger.x, event.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (auto it = d.fingers.find(event.tfinger.fingerId); it != d.fingers.end()) {
                tracker.move(it->second, d.fromFinger(event.tfinger.x, event.tfinger.y));
                tracker.release(it->second);
                d.fingers.erase(it);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: d.onKey(event.key); break;
        default: break;
        }
    }
    d.refreshSizes();

    const Uint64 now = SDL_GetPerformanceCounter();
    const double seconds =
        static_cast<double>(now - d.lastCounter) / static_cast<double>(SDL_GetPerformanceFrequency());
    d.lastCounter = now;
    if (d.screenshotPending())
        d.delta = 1.0f / 60.0f;
    else
        d.delta = std::clamp(static_cast<float>(seconds), 0.0f, maxFrameSeconds);

    if (isSuspended()) {
        if (!wasSuspended)
            d.releaseEverything();
        return keepRunning;
    }
    if (wasSuspended)
        d.delta = 1.0f / 60.0f; // the time spent away is not game time
    d.keyDrag.setLeft(d.left || d.a);
    d.keyDrag.setRight(d.right || d.d);
    d.keyDrag.update(tracker, d.delta,
                     glm::vec2(static_cast<float>(d.drawableWidth), static_cast<float>(d.drawableHeight)));
    return keepRunning;
}

float SdlDevice::frameDelta()
{
    return impl_->delta;
}

bool SdlDevice::isSuspended() const
{
    return (impl_->minimised || impl_->unfocused) && !impl_->screenshotPending();
}

void SdlDevice::present()
{
    Impl& d = *impl_;
    if (d.screenshotPending() && Time::time() + 1e-4 >= d.options.screenshotAt) {
        std::vector<std::uint8_t> pixels;
        const int w = Input::screenWidth(), h = Input::screenHeight();
        std::string error;
        if (!d.renderer->readPixels(w, h, pixels))
            error = "cannot read the frame back";
        else
            Texture::writePng(d.options.screenshotFile, w, h, pixels, error);
        d.screenshotTaken = true;
        if (!error.empty()) {
            d.screenshotFailed = true;
            Log::error("screenshot " + d.options.screenshotFile + ": " + error);
            if (d.engine)
                d.engine->requestQuit(3);
        } else {
            Log::info("screenshot written to " + d.options.screenshotFile);
        }
    }
    SDL_GL_SwapWindow(d.window);
    if (!d.swappedOnce && Trace::isOpen()) {
        // The start-up figure: process start to the first picture handed to the display.
        const double clock = StartupClock::monotonicSeconds();
        const double since = StartupClock::secondsSinceProcessStart();
        Trace::Record line = Trace::record("first_frame");
        if (since >= 0.0)
            line.field("ms", since * 1000.0);
        line.field("clock", clock).write();
    }
    d.swappedOnce = true;
}

void SdlDevice::pace()
{
    Impl& d = *impl_;
    // A pending screenshot runs as fast as it can; its frames are fixed steps.
    if (d.screenshotPending())
        return;
    const double wait = d.pacer.waitAfterFrame(d.secondsNow());
    if (wait > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

int SdlDevice::drawCallsLastFrame() const
{
    return impl_->renderer ? impl_->renderer->lastStats().drawCalls : 0;
}

bool SdlDevice::finished() const
{
    return impl_->screenshotTaken;
}

Renderer& SdlDevice::renderer()
{
    return *impl_->renderer;
}

int SdlDevice::drawableWidth() const
{
    return impl_->drawableWidth;
}
int SdlDevice::drawableHeight() const
{
    return impl_->drawableHeight;
}
bool SdlDevice::screenshotTaken() const
{
    return impl_->screenshotTaken;
}
bool SdlDevice::screenshotFailed() const
{
    return impl_->screenshotFailed;
}

} // namespace engine
