/*
 * Owns SDL video on behalf of one window and turns SDL's event queue into the game's own small set
 * of events. Create starts video, on the offscreen driver when no display is found, and remembers
 * the start so that Destroy can give it back. PumpEvents shows each polled event to the raw
 * listener, then passes on the kinds the game knows. Signals take another path: the handler only
 * sets a flag, which the next pump reports as Quit. That flag and the listener are process-wide,
 * not part of a Window.
 */
#include "src/platform/os/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "src/platform/common/log.h"

namespace gumo::os {
namespace {

// Stays 1 until ClearQuitSignal, so after one signal each PumpEvents reports Quit again.
volatile std::sig_atomic_t g_quitSignal = 0;
RawEventListener g_rawListener = nullptr;
void* g_rawContext = nullptr;

// Only sets the flag: logging or pushing an SDL event is not allowed inside a signal handler.
void OnQuitSignal(int) { g_quitSignal = 1; }

// A variable set to the empty string counts as unset, so an empty DISPLAY does not pass for a
// display.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && v[0] != '\0';
}

bool IsHeadlessDriver(const char* driver) {
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Starts SDL video, falling back to the offscreen driver when no display answers.
bool StartVideo() {
    // Our own SIGINT/SIGTERM handlers turn signals into a quit; SDL must not replace them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A driver named in the environment gets its chance first; it is overridden only after it has
    // failed to start.
    if (!HasDisplay() && !EnvSet("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    log::Warn("window: video driver failed (%s); running headless", SDL_GetError());
    // The override stays in the environment, so from here on HasDisplay answers false.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    log::Error("window: cannot start SDL video: %s", SDL_GetError());
    return false;
}

}  // namespace

bool HasDisplay() {
    if (IsHeadlessDriver(std::getenv("SDL_VIDEODRIVER"))) return false;
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

// Starts video for the query alone. SDL counts the starts of a subsystem, so the stop below does
// not end the video of a window that is already open. The outputs are written only when both
// queries succeed.
bool GetDesktopRect(int* x, int* y, int* width, int* height) {
    if (!StartVideo()) return false;
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_DisplayMode mode{};
    bool ok = SDL_GetDisplayBounds(0, &bounds) == 0 && SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (ok) {
        *x = bounds.x;
        *y = bounds.y;
        *width = mode.w;
        *height = mode.h;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

void SetRawEventListener(RawEventListener listener, void* context) {
    g_rawListener = listener;
    g_rawContext = context;
}

void InstallQuitSignalHandlers() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool QuitSignalReceived() { return g_quitSignal != 0; }
void ClearQuitSignal() { g_quitSignal = 0; }

Window::~Window() { Destroy(); }

bool Window::Create(const WindowDesc& desc) {
    if (window_ != nullptr) return true;
    if (!StartVideo()) return false;
    videoStarted_ = true;
    // Asked of SDL and not of the environment, since StartVideo may have fallen back to another
    // driver.
    headless_ = IsHeadlessDriver(SDL_GetCurrentVideoDriver());

    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    // OpenGL is requested only on a real driver, in step with NativeHandle, which gives out no
    // window when headless.
    if (!headless_) flags |= SDL_WINDOW_OPENGL;
    if (desc.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int x = desc.x == kCentered ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : desc.x;
    int y = desc.y == kCentered ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : desc.y;
    window_ = SDL_CreateWindow(desc.title.c_str(), x, y, desc.width, desc.height, flags);
    if (window_ == nullptr) {
        log::Error("window: cannot create the window: %s", SDL_GetError());
        // videoStarted_ is already set, so this takes back the video start although there is no
        // window to destroy.
        Destroy();
        return false;
    }
    // The game draws its own pointer and keeps the screen awake while it runs.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_DisableScreenSaver();
    log::Info("window: %dx%d on the %s driver%s", desc.width, desc.height, SDL_GetCurrentVideoDriver(),
              headless_ ? " (headless)" : "");
    return true;
}

// The window goes before the subsystem it depends on. Each half clears its own marker, so a second
// call, or the destructor after a call, does nothing.
void Window::Destroy() {
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
    }
}

void* Window::NativeHandle() const { return headless_ ? nullptr : window_; }

void Window::Show() {
    if (window_ != nullptr) SDL_ShowWindow(window_);
}

void Window::Minimize() {
    if (window_ != nullptr) SDL_MinimizeWindow(window_);
}

void Window::GetClientSize(int* width, int* height) const {
    *width = 0;
    *height = 0;
    if (window_ != nullptr) SDL_GetWindowSize(window_, width, height);
}

void Window::GetPosition(int* x, int* y) const {
    *x = 0;
    *y = 0;
    if (window_ != nullptr) SDL_GetWindowPosition(window_, x, y);
}

void Window::SetGeometry(int x, int y, int width, int height) {
    if (window_ == nullptr || IsFullScreen()) return;
    // A width or height of 0 or less keeps the size and still moves the window. Resizing comes
    // first so that centring works from the new size.
    if (width > 0 && height > 0) SDL_SetWindowSize(window_, width, height);
    int px = x == kCentered ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : x;
    int py = y == kCentered ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : y;
    SDL_SetWindowPosition(window_, px, py);
}

void Window::SetFullScreen(bool on) {
    if (window_ == nullptr || on == IsFullScreen()) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log::Warn("window: full-screen switch failed: %s", SDL_GetError());
}

bool Window::IsFullScreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so this test sees the
    // mode that SetFullScreen uses.
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool Window::HasKeyboardFocus() const { return window_ != nullptr && SDL_GetKeyboardFocus() == window_; }

void Window::PostQuit() {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

bool PostKeyPress(const char* keyName, bool alt) {
    if (keyName == nullptr || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_Keycode key = SDL_GetKeyFromName(keyName);
    if (key == SDLK_UNKNOWN) return false;
    SDL_Window* focus = SDL_GetKeyboardFocus();
    for (Uint32 type : {static_cast<Uint32>(SDL_KEYDOWN), static_cast<Uint32>(SDL_KEYUP)}) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        e.key.timestamp = SDL_GetTicks();
        e.key.windowID = focus != nullptr ? SDL_GetWindowID(focus) : 0;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        // KMOD_LALT is part of the KMOD_ALT mask tested in PumpEvents, and repeat is 0 from the
        // memset, so "Return" with alt comes out as AltEnter.
        e.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
        if (SDL_PushEvent(&e) < 0) return false;
    }
    return true;
}

void Window::PumpEvents(const std::function<void(const WindowEvent&)>& onEvent) {
    if (g_quitSignal != 0) onEvent({WindowEventType::Quit});
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        if (g_rawListener != nullptr) g_rawListener(&e, g_rawContext);
        switch (e.type) {
        case SDL_QUIT:
            onEvent({WindowEventType::Quit});
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                // By default SDL also queues SDL_QUIT when the last window closes, so onEvent must
                // cope with more than one Quit.
                onEvent({WindowEventType::Quit});
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                onEvent({WindowEventType::Resized, e.window.data1, e.window.data2});
                break;
            case SDL_WINDOWEVENT_MAXIMIZED:
                onEvent({WindowEventType::Maximized});
                break;
            case SDL_WINDOWEVENT_MOVED:
                onEvent({WindowEventType::Moved, e.window.data1, e.window.data2});
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                onEvent({WindowEventType::FocusGained});
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                onEvent({WindowEventType::FocusLost});
                break;
            default:
                break;
            }
            break;
        case SDL_KEYDOWN:
            if ((e.key.keysym.mod & KMOD_ALT) != 0 && e.key.repeat == 0) {
                SDL_Keycode k = e.key.keysym.sym;
                if (k == SDLK_RETURN || k == SDLK_KP_ENTER) onEvent({WindowEventType::AltEnter});
                if (k == SDLK_F4) onEvent({WindowEventType::AltF4});
            }
            break;
        case SDL_MOUSEWHEEL: {
            int notches = e.wheel.y;
            // Flipped scrolling reports the opposite sign and is turned back here: a flipped y of
            // -2 becomes 2 and is sent as 240.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches != 0) onEvent({WindowEventType::MouseWheel, notches * 120});
            break;
        }
        default:
            break;
        }
    }
}

}  // namespace gumo::os
