/*
 * Runs the game in an SDL window: turns SDL events into input, measures frame time, shows each
 * frame and paces the loop. create builds video, window, context, renderer and engine systems in
 * that order, and the destructor takes the systems and renderer down while the context still
 * exists. Within a frame pollEvents comes first, because it sets the delta that frameDelta
 * returns; present then swaps the buffers and pace sleeps. A screenshot that is still due turns
 * off vsync, pacing and suspension. The state shared by these steps sits in Impl.
 */
#include "platform/device/SdlDevice.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/device/DebugKeys.h"
#include "platform/device/FramePacer.h"
#include "platform/device/GlWindow.h"
#include "platform/device/StartupClock.h"
#include "platform/device/WindowEvent.h"
#include "platform/device/WindowInput.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <map>
#include <cctype>
#include <optional>
#include <thread>

namespace engine {
namespace {

// SDL's key name in lower case ("escape", "left", "a", "f11").
std::string keyName(SDL_Keycode key)
{
    std::string name = SDL_GetKeyName(key);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// The SDL event as WindowInput takes it; nothing for an event it does not
// take (other mouse buttons, window events that are the device's own).
std::optional<WindowEvent> decode(const SDL_Event& event)
{
    using Kind = WindowEvent::Kind;
    WindowEvent decoded;
    switch (event.type) {
    case SDL_QUIT: decoded.kind = Kind::Quit; return decoded;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: decoded.kind = Kind::Hidden; return decoded;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: decoded.kind = Kind::Shown; return decoded;
        case SDL_WINDOWEVENT_FOCUS_LOST: decoded.kind = Kind::FocusLost; return decoded;
        case SDL_WINDOWEVENT_FOCUS_GAINED: decoded.kind = Kind::FocusGained; return decoded;
        default: return std::nullopt;
        }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT)
            return std::nullopt;
        decoded.kind = event.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseDown : Kind::MouseUp;
        decoded.at = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
        // SDL gives mouse events it made from a touch this special id, which lets the receiver
        // tell them from a real mouse.
        decoded.fromTouch = event.button.which == SDL_TOUCH_MOUSEID;
        return decoded;
    case SDL_MOUSEMOTION:
        decoded.kind = Kind::MouseMove;
        decoded.at = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
        decoded.fromTouch = event.motion.which == SDL_TOUCH_MOUSEID;
        return decoded;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        decoded.kind = event.type == SDL_FINGERDOWN ? Kind::FingerDown
                       : event.type == SDL_FINGERUP ? Kind::FingerUp
                                                    : Kind::FingerMove;
        // SDL reports fingers as fractions of the window from 0 to 1, while the mouse positions
        // above are in window units.
        decoded.at = {event.tfinger.x, event.tfinger.y};
        decoded.finger = static_cast<std::int64_t>(event.tfinger.fingerId);
        return decoded;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        decoded.kind = event.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
        decoded.key = keyName(event.key.keysym.sym);
        decoded.repeat = event.key.repeat != 0;
        return decoded;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const char* name =
            SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(event.cbutton.button));
        // SDL has no name for a button it does not know; such an event is dropped, as is an
        // unknown axis below.
        if (!name)
            return std::nullopt;
        decoded.kind = event.type == SDL_CONTROLLERBUTTONDOWN ? Kind::ControllerButtonDown : Kind::ControllerButtonUp;
        decoded.controller = event.cbutton.which;
        decoded.key = name;
        return decoded;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(event.caxis.axis));
        if (!name)
            return std::nullopt;
        decoded.kind = Kind::ControllerAxis;
        decoded.controller = event.caxis.which;
        decoded.axis = name;
        // SDL's axis values run from -32768 to 32767, so the lowest one divides to slightly less
        // than -1 and the clamp brings it back to -1.
        decoded.value = std::clamp(static_cast<float>(event.caxis.value) / 32767.0f, -1.0f, 1.0f);
        return decoded;
    }
    default: return std::nullopt;
    }
}

} // namespace

// Holds what the device needs between calls. The window, context and controllers are raw SDL
// handles that nothing frees by itself, so ~SdlDevice must close them.
struct SdlDevice::Impl {
    Options options;
    // Not owned. The engine has to outlive the device, whose destructor takes its systems out of
    // it.
    Engine* engine = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // The game controllers plugged in, by their instance id.
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    bool controllersStarted = false;
    std::unique_ptr<Renderer> renderer;
    DebugKeys debugKeys;
    Uint64 lastCounter = 0;
    float delta = 1.0f / 60.0f;
    // Whether the window is taken to be fullscreen. It goes back to false when a request turns out
    // to have had no effect, while fullscreenWish keeps the last wish so that the same request is
    // not made again.
    bool fullscreen = false;
    bool fullscreenWish = false; // the last wish of F11 the window was asked to follow
    bool frameFitted = false;
    int framesPolled = 0;
    // Counts down while a switch to fullscreen is being watched; 0 means nothing is watched.
    int toggleFramesLeft = 0;
    glm::ivec2 sizeBeforeToggle{0};
    // Set once the attempt has been made, even if it failed, because it is also what ends the run.
    bool screenshotTaken = false;
    bool screenshotFailed = false;
    bool swappedOnce = false;
    // In pixels, which on a high-DPI display can be more than the window's own units.
    int drawableWidth = 0, drawableHeight = 0;
    WindowInput input{Input::tracker(), [](const std::string& name, bool down) { Input::setKey(name, down); }};
    FramePacer pacer;

    // The refresh rate of the display the window is on; 0 when it does not say.
    double displayRefreshHz() const
    {
        // A rate of 0 needs no handling here: FramePacer falls back to its default for rates
        // outside its range.
        SDL_DisplayMode mode{};
        return SDL_GetWindowDisplayMode(window, &mode) == 0 ? static_cast<double>(mode.refresh_rate) : 0.0;
    }

    double secondsNow() const
    {
        return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    }

    bool screenshotPending() const { return !options.screenshotFile.empty() && !screenshotTaken; }

    // Opens a controller plugged in (at start too, one event each) or closes
    // one pulled out, and tells the window's input.
    void plugController(const SDL_Event& event)
    {
        WindowEvent plugged;
        if (event.type == SDL_CONTROLLERDEVICEADDED) {
            // In an added event `which` is a device index, but in a removed event it is the
            // instance id. That is why this branch asks for the id after opening, and the other
            // looks `which` up directly.
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            if (!controller)
                return;
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            // Opening a controller that is already open only raises SDL's reference count, so this
            // close drops the extra reference and the stored handle stays valid.
            if (controllers.count(id)) {
                SDL_GameControllerClose(controller);
                return;
            }
            controllers[id] = controller;
            const char* name = SDL_GameControllerName(controller);
            Log::info(std::string("game controller connected: ") + (name ? name : "unnamed"));
            plugged.kind = WindowEvent::Kind::ControllerAdded;
            plugged.controller = id;
        } else {
            const auto it = controllers.find(event.cdevice.which);
            if (it == controllers.end())
                return;
            SDL_GameControllerClose(it->second);
            controllers.erase(it);
            Log::info("game controller disconnected");
            plugged.kind = WindowEvent::Kind::ControllerRemoved;
            plugged.controller = event.cdevice.which;
        }
        // decode returns nothing for plug events, so this is the only way they reach the input.
        input.handle(plugged);
    }

    // A missing or unreadable icon only costs the window its icon.
    void setIcon(const std::string& resource)
    {
        const auto icon = Resources::load<Texture>(resource);
        if (!icon) {
            Log::warning("the window icon '" + resource + "' cannot be had; the window keeps the default one");
            return;
        }
        // The surface made below uses these pixels in place instead of copying them, so the vector
        // must live until the surface is freed.
        std::vector<std::uint8_t> pixels = icon->pixels();
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), icon->width(), icon->height(), 32,
                                                                  icon->width() * 4, SDL_PIXELFORMAT_RGBA32);
        if (!surface)
            return;
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }

    // Both sizes are read together because they can differ: a window 1280 units wide may have 2560
    // pixels to draw on. Screen gets the pixels, the input gets both.
    void refreshSizes()
    {
        int windowWidth = 0, windowHeight = 0;
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
        Screen::setSize(drawableWidth, drawableHeight);
        input.setSizes({windowWidth, windowHeight}, {drawableWidth, drawableHeight});
    }

    // The window follows the fullscreen wish of F11. A request SDL takes
    // may still come to nothing (no window manager to carry it out, for
    // one): the window is watched for half a second of frames, and the
    // player told when it did not change, rather than left pressing a key
    // that does nothing.
    void applyFullscreen()
    {
        // This runs after each decoded event, so nearly all calls end here; only a changed wish
        // goes on to SDL.
        if (input.fullscreen() == fullscreenWish)
            return;
        // Noted before the request is made, so a refused request is reported once and not repeated
        // with the next event.
        fullscreenWish = input.fullscreen();
        if (SDL_SetWindowFullscreen(window, fullscreenWish ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            notify(std::string("F11: fullscreen is not available here: ") + SDL_GetError());
            return;
        }
        fullscreen = fullscreenWish;
        // Read after the request, so the window may already have its new size here. The size then
        // never differs from this one, and fullscreenTookEffect recognises the success by
        // comparing with the display instead.
        SDL_GetWindowSize(window, &sizeBeforeToggle.x, &sizeBeforeToggle.y);
        // Only entering fullscreen is watched; leaving it also cancels a watch still running.
        toggleFramesLeft = fullscreen ? 30 : 0;
    }

    // Called once a frame while a fullscreen request is being watched.
    void watchFullscreen()
    {
        if (toggleFramesLeft <= 0)
            return;
        glm::ivec2 now(0);
        SDL_GetWindowSize(window, &now.x, &now.y);
        // If the bounds cannot be had this stays zero, and only a change of size counts as
        // success.
        SDL_Rect display{0, 0, 0, 0};
        SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display);
        if (fullscreenTookEffect(sizeBeforeToggle, now, {display.w, display.h})) {
            toggleFramesLeft = 0;
            return;
        }
        // The thirtieth check without success brings this to 0, and the window is asked to go back
        // to normal.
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
        // Leaving here keeps frameFitted false, so pollEvents tries again in a later frame. Past
        // this point there is no second try, even if the usable area cannot be read.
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
        // SDL's window position is that of the client area, so the borders are added to the
        // limits. With a usable width of 1920 from 0, borders of 2 and a window 1280 wide, x may
        // lie from 2 to 638. The inner max keeps the upper limit from falling below the lower one,
        // which std::clamp does not allow.
        const int fitX =
            std::clamp(x, usable.x + left, std::max(usable.x + left, usable.x + usable.w - fitted.x - right));
        const int fitY =
            std::clamp(y, usable.y + top, std::max(usable.y + top, usable.y + usable.h - fitted.y - bottom));
        if (fitX != x || fitY != y)
            SDL_SetWindowPosition(window, fitX, fitY);
    }

    void saveWindowState() const
    {
        // A fullscreen window is not saved, so the display's size does not replace the size the
        // player chose for the window.
        if (options.windowStateFile.empty() || fullscreen || !window)
            return;
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        std::string error;
        std::error_code ec;
        std::filesystem::create_directories(options.windowStateFile.parent_path(), ec);
        // Width, a space, height and a newline, as in "1280 720": the form restoredWindowSize
        // reads back.
        if (!AtomicFile::write(options.windowStateFile, std::to_string(w) + " " + std::to_string(h) + "\n", error))
            Log::warning("window size not kept: " + error);
    }
};

SdlDevice::SdlDevice() : impl_(std::make_unique<Impl>()) {}

// Accepts exactly two whole numbers separated by blanks, each within the window limits, and then
// fits them to the display. "1280 720" passes if the limits allow it; "1280x720" fails at the x,
// "-5 720" at the sign, and "1280" alone when the second number is looked for.
std::optional<glm::ivec2> SdlDevice::restoredWindowSize(std::string_view text, int displayWidth, int displayHeight,
                                                        glm::ivec2 frame)
{
    int sides[2] = {0, 0};
    std::size_t at = 0;
    for (int& side : sides) {
        at = text.find_first_not_of(" \t\r\n", at);
        if (at == std::string_view::npos)
            return std::nullopt;
        // When digits run to the end of the text the search gives npos, which min turns into the
        // text's length.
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
    // Anything but blanks after the second number, such as a third number, makes the whole text
    // invalid.
    if (text.find_first_not_of(" \t\r\n", at) != std::string_view::npos)
        return std::nullopt;
    return fitWindowSize({sides[0], sides[1]}, displayWidth, displayHeight, frame);
}

// Any change of size counts as success, as does a window that already covers the display. An
// unknown display of 0x0 is left out of the second test, since every window would cover it.
bool SdlDevice::fullscreenTookEffect(glm::ivec2 before, glm::ivec2 now, glm::ivec2 display)
{
    return now != before || (display.x > 0 && display.y > 0 && now.x >= display.x && now.y >= display.y);
}

// Shrinks both sides by one factor, so the window keeps its shape unless a side hits
// minWindowSide. For 2000x1000 on a display of 1000x800 with a frame of 0x40, the room is
// 1000x760, the factors are 0.5 and 0.76, and the smaller gives 1000x500. A size that already fits
// is returned unchanged, never enlarged.
glm::ivec2 SdlDevice::fitWindowSize(glm::ivec2 size, int displayWidth, int displayHeight, glm::ivec2 frame)
{
    // A display of unknown size gives nothing to fit to, and would make the scale meaningless.
    if (displayWidth <= 0 || displayHeight <= 0)
        return size;
    // The room never drops below minWindowSide, so on a very small display the window may still be
    // larger than the display. A negative frame counts as none.
    const int roomX = std::max(minWindowSide, displayWidth - std::max(0, frame.x));
    const int roomY = std::max(minWindowSide, displayHeight - std::max(0, frame.y));
    if (size.x <= roomX && size.y <= roomY)
        return size;
    const double scale = std::min(static_cast<double>(roomX) / size.x, static_cast<double>(roomY) / size.y);
    return {std::max(minWindowSide, static_cast<int>(size.x * scale)),
            std::max(minWindowSide, static_cast<int>(size.y * scale))};
}

// A missing file is an ordinary case and gives nothing without a word; a file that exists but
// cannot be read is logged. The caller uses the configured size in both cases.
std::optional<std::string> SdlDevice::readWindowState(const std::filesystem::path& file)
{
    std::string text;
    std::string error;
    switch (AtomicFile::read(file, text, error, maxWindowStateBytes)) {
    case AtomicFile::ReadStatus::Read: return text;
    case AtomicFile::ReadStatus::Missing: return std::nullopt;
    case AtomicFile::ReadStatus::Failed: break;
    }
    Log::warning(file.string() + ": the kept window size cannot be read (" + error +
                 "); the window opens at its usual size");
    return std::nullopt;
}

std::unique_ptr<SdlDevice> SdlDevice::create(const Options& options, Engine& engine, std::string& error)
{
    // Failing here comes before any device exists, so the destructor does not shut down subsystems
    // that were never started. Each later failure returns through the destructor, which copes with
    // a half-built device.
    if (!GlWindow::startVideo(error))
        return nullptr;
    std::unique_ptr<SdlDevice> device(new SdlDevice());
    Impl& d = *device->impl_;
    d.options = options;
    d.engine = &engine;

    int width = options.width, height = options.height;
    // A screenshot run ignores the kept size, so its window is asked for at the size in the
    // options.
    if (!options.windowStateFile.empty() && options.screenshotFile.empty()) {
        if (const std::optional<std::string> text = readWindowState(options.windowStateFile)) {
            SDL_Rect usable{0, 0, 0, 0};
            if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
                usable = SDL_Rect{0, 0, 0, 0};
            // The real borders are unknown until the window exists, so frameAllowance takes their
            // place here; fitFrameOnDisplay later works with the measured ones. If the usable area
            // could not be read, its zeros leave the kept size as it is.
            if (const auto size = restoredWindowSize(*text, usable.w, usable.h, frameAllowance)) {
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
    if (!options.iconResource.empty())
        d.setIcon(options.iconResource);
    // Controllers come in as plug events, those already there included.
    d.controllersStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!d.controllersStarted)
        Log::warning(std::string("no game controllers: ") + SDL_GetError());
    d.input.setFixedFrames(options.fixedFrames);
    // epoxy gives the version as ten times the major number plus the minor one, so 3.3 is 33. It
    // asks the current context, so this has to follow GlWindow::open.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
    d.fitFrameOnDisplay();
    // With vsync on, the swap would hold each frame for the display, which a screenshot run does
    // not need.
    SDL_GL_SetSwapInterval(options.vsync && options.screenshotFile.empty() ? 1 : 0);
    d.pacer.setRefreshRate(d.displayRefreshHz());
    d.refreshSizes();

    d.renderer = std::make_unique<Renderer>();
    if (!d.renderer->initialize(error)) {
        // With no renderer left, the destructor neither saves the window size nor removes systems,
        // which have not been added yet at this point.
        d.renderer.reset();
        return nullptr;
    }
    // The bindings keep this plain pointer. It stays valid for as long as they can run, because
    // the destructor takes debugKeys out of the engine before it destroys the renderer.
    Renderer* renderer = d.renderer.get();
    d.debugKeys.bind("f3", [renderer] { renderer->setDebugOverlay(!renderer->debugOverlay()); });
    d.debugKeys.bind("f4", [renderer] { renderer->setColliderWireframes(!renderer->colliderWireframes()); });
    engine.addSystem(d.debugKeys); // before the renderer: a toggle shows in the frame of its press
    engine.addSystem(*d.renderer);
    Log::info(std::string("window ") + std::to_string(d.drawableWidth) + "x" + std::to_string(d.drawableHeight) +
              ", OpenGL " + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // Taken last, so the time spent starting up does not count towards the first frame's delta.
    d.lastCounter = SDL_GetPerformanceCounter();
    return device;
}

SdlDevice::~SdlDevice()
{
    Impl& d = *impl_;
    if (d.renderer)
        d.saveWindowState();
    // A renderer is present only if create got past its initialisation, and the systems were added
    // right after that.
    if (d.renderer) {
        if (d.engine) {
            d.engine->removeSystem(d.debugKeys);
            d.engine->removeSystem(*d.renderer);
        }
        d.renderer.reset(); // needs the context still current
    }
    // The context goes before the window it was created for, and the controllers are closed before
    // their subsystem stops.
    if (d.context)
        SDL_GL_DeleteContext(d.context);
    if (d.window)
        SDL_DestroyWindow(d.window);
    for (const auto& [id, controller] : d.controllers)
        SDL_GameControllerClose(controller);
    if (d.controllersStarted)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Reads the whole event queue between the input's beginFrame and endFrame, then works out this
// frame's delta. Resizes, moves and controller plugs are dealt with here; whatever decode
// understands goes to the input. Returns false once the input has been asked to quit.
bool SdlDevice::pollEvents()
{
    Impl& d = *impl_;
    // A window manager frames a new window some frames after it opens.
    if (!d.frameFitted && ++d.framesPolled <= 30)
        d.fitFrameOnDisplay();
    d.watchFullscreen();
    d.input.beginFrame(d.screenshotPending());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT) {
            const Uint8 what = event.window.event;
            if (what == SDL_WINDOWEVENT_SIZE_CHANGED || what == SDL_WINDOWEVENT_RESIZED)
                d.refreshSizes();
            else if (what == SDL_WINDOWEVENT_MOVED)
                d.pacer.setRefreshRate(d.displayRefreshHz());
        }
        if (event.type == SDL_CONTROLLERDEVICEADDED || event.type == SDL_CONTROLLERDEVICEREMOVED)
            d.plugController(event);
        if (const std::optional<WindowEvent> decoded = decode(event)) {
            d.input.handle(*decoded);
            // Checked after each event and not once after the loop, so a wish that changes twice
            // in one batch is followed both times.
            d.applyFullscreen();
        }
    }
    // Done every frame as well as on resize events, so the sizes are current even when no event
    // announced a change.
    d.refreshSizes();

    const Uint64 now = SDL_GetPerformanceCounter();
    // Counter ticks divided by ticks per second: 160000 ticks at 10 million per second are 0.016
    // seconds.
    const double seconds =
        static_cast<double>(now - d.lastCounter) / static_cast<double>(SDL_GetPerformanceFrequency());
    d.lastCounter = now;
    d.delta = d.input.endFrame(seconds);
    return !d.input.quitAsked();
}

float SdlDevice::frameDelta()
{
    return impl_->delta;
}

// A screenshot still due keeps the frames running while the window is away; otherwise game time
// would stop and its moment would not come.
bool SdlDevice::isSuspended() const
{
    return impl_->input.away() && !impl_->screenshotPending();
}

void SdlDevice::present()
{
    Impl& d = *impl_;
    // The small tolerance covers rounding in the summed frame times: with a screenshot due at 2.0,
    // a frame at 1.99995 is taken instead of the one after it.
    if (d.screenshotPending() && Time::time() + 1e-4 >= d.options.screenshotAt) {
        // The pixels are read before the swap, because the back buffer's contents are undefined
        // afterwards.
        std::vector<std::uint8_t> pixels;
        const int w = Screen::width(), h = Screen::height();
        std::string error;
        if (!d.renderer->readPixels(w, h, pixels))
            error = "cannot read the frame back";
        else
            Texture::writePng(d.options.screenshotFile, w, h, pixels, error);
        // Set on failure too, so that finished() ends the run instead of a new attempt being made
        // each frame.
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
        // A negative time means the process start is not known; the record then has only the
        // clock.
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
    // At 60 Hz, a second call 5 ms after the first gets a wait of about 11.7 ms. A late frame, or
    // one the swap has already held long enough, gets 0 and does not sleep.
    const double wait = d.pacer.waitAfterFrame(d.secondsNow());
    if (wait > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

int SdlDevice::drawCallsLastFrame() const
{
    return impl_->renderer ? impl_->renderer->lastStats().drawCalls : 0;
}

// True after a failed screenshot as well; screenshotFailed() tells the two apart.
bool SdlDevice::finished() const
{
    return impl_->screenshotTaken;
}

// Valid for any device that create returned, since create gives none back without a working
// renderer.
Renderer& SdlDevice::renderer()
{
    return *impl_->renderer;
}

// The size found by the latest refreshSizes, so it can change from one pollEvents to the next.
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
