// The one application window and its event pump, over SDL2.
//
// Rules of this layer:
// - One window per process. Create() starts SDL video; without a display (no DISPLAY or
//   WAYLAND_DISPLAY, or SDL_VIDEODRIVER=offscreen/dummy) it runs on SDL's offscreen driver and
//   the window is headless: it has a size and events but nothing on screen, and NativeHandle()
//   answers nullptr so the renderer draws through EGL surfaceless instead.
// - PumpEvents() drains every waiting event on the calling (main) thread and translates the
//   ones the game reacts to into WindowEvent. Closing the window, SIGINT and SIGTERM all arrive
//   as WindowEventType::Quit, the same as a quit message.
// - Layers that need raw SDL events (input) register a raw listener; it sees every event
//   before translation.
// - No SDL type appears in this header.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;

namespace gumo::os {

enum class WindowEventType : uint8_t {
    Quit,         // window closed, quit requested, SIGINT or SIGTERM
    Resized,      // client size changed: a = width, b = height
    Maximized,    // the window was maximised
    Moved,        // a = x, b = y
    FocusGained,  // keyboard focus came to the window
    FocusLost,    // keyboard focus left the window
    AltEnter,     // Alt+Enter pressed (not a key repeat)
    AltF4,        // Alt+F4 pressed when the window manager let it through
    MouseWheel,   // a = delta in 1/120 notch units, positive away from the user
};

struct WindowEvent {
    WindowEventType type;
    int a = 0;
    int b = 0;
};

struct WindowDesc {
    std::string title;
    int x = 0;  // position; kCentered places the window in the middle of the display
    int y = 0;
    int width = 1280;  // client size
    int height = 720;
    bool fullScreen = false;  // full screen on the desktop's display mode
    bool resizable = true;
};

class Window {
public:
    static constexpr int kCentered = INT32_MIN;

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts SDL video if needed and creates the window hidden. False (logged) when it cannot.
    bool Create(const WindowDesc& desc);
    // Destroys the window and stops SDL video. Safe to call twice.
    void Destroy();

    bool IsOpen() const { return window_ != nullptr; }
    // True when the window lives on the offscreen driver (no display).
    bool IsHeadless() const { return headless_; }
    // The SDL_Window*, or nullptr when headless.
    void* NativeHandle() const;

    void Show();
    void Minimize();
    void GetClientSize(int* width, int* height) const;
    void GetPosition(int* x, int* y) const;
    // Sets the windowed client size and position (kCentered allowed); ignored in full screen.
    void SetGeometry(int x, int y, int width, int height);
    // Switches between full screen on the desktop's mode and the window.
    void SetFullScreen(bool on);
    bool IsFullScreen() const;
    bool HasKeyboardFocus() const;

    // Drains every waiting event and calls onEvent for each translated one.
    void PumpEvents(const std::function<void(const WindowEvent&)>& onEvent);
    // Posts a quit message; the next PumpEvents reports Quit.
    void PostQuit();

private:
    ::SDL_Window* window_ = nullptr;
    bool headless_ = false;
    bool videoStarted_ = false;
};

// Desktop size of the first display (the offscreen driver's mode when headless). False when SDL
// video cannot start.
bool GetDesktopRect(int* x, int* y, int* width, int* height);

// True when a display is there to put windows on.
bool HasDisplay();

// Raw event listener: called with a const SDL_Event* for every event PumpEvents takes, before
// translation. One listener at a time; nullptr removes it.
using RawEventListener = void (*)(const void* sdlEvent, void* context);
// A test seam: the game translates events and needs no listener.
void SetRawEventListener(RawEventListener listener, void* context);

// Makes SIGINT and SIGTERM post a quit message (seen by the next PumpEvents) instead of killing
// the process. Idempotent.
void InstallQuitSignalHandlers();
// True once SIGINT or SIGTERM arrived.
bool QuitSignalReceived();
// Forgets a quit signal that arrived (a test that raised one leaves the process as it found it).
void ClearQuitSignal();

// Puts one key press (down, then up) into the event queue as if it had been typed on the
// window, with Alt held when asked: the next PumpEvents translates it like a real one (for
// example Alt+Enter). keyName is a key's name ("Return", "F4", "A"). False for an unknown name
// or when SDL video is not running. Used by tests and scripted runs.
bool PostKeyPress(const char* keyName, bool alt);

// A plain OK message box with no owner window, shown by RunMessageBoxProcess: the player closes
// it with OK, and SIGINT or SIGTERM (with the quit handlers installed) close it too. Without a
// display, or when the box cannot be shown, the text goes to standard error as "caption: text"
// instead. Call it before SDL video or other threads start.
void ShowMessageBox(const char* text, const char* caption);

// How a message box shown in a process of its own ended.
enum class MessageBoxEnd : uint8_t {
    Closed,       // show returned true
    Failed,       // show returned false, or the process could not start
    Interrupted,  // a quit signal ended the box
};
// Runs show(text, caption) in a child process and waits for it to end. The child is the first of
// a process group of its own (whatever it starts belongs to it), with SIGINT and SIGTERM at their
// defaults. While it runs, a quit signal (see InstallQuitSignalHandlers; one received before the
// call counts too) ends the group and the wait.
using MessageBoxShow = bool (*)(const char* text, const char* caption);
MessageBoxEnd RunMessageBoxProcess(MessageBoxShow show, const char* text, const char* caption);

}  // namespace gumo::os
