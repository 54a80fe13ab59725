// SDL side of the display outputs and window placement.
#include "src/platform/gpu/display_output.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "src/platform/common/log.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace gumo::gpu {
namespace {

// A full-screen switch is a request to the window manager. With none running (a bare X server
// such as a virtual display) nobody acts on it: SDL reports the display's size while the window
// keeps its windowed place. Then the window is moved over the display here.
void CoverDisplayWithoutWindowManager(SDL_Window* w) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL compares this version with its own before it fills the structure, so it has to be set
  // first. The subsystem is tested next because the X11 handles are meaningful only when that
  // driver made the window.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return;
  ::Display* dpy = info.info.x11.display;
  ::Window xwin = info.info.x11.window;
  ::Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", True);
  // The atom is looked up without being created, so None means no client has ever named it on this
  // server and no window manager announces itself. If it exists, the root window must also carry a
  // window id under it.
  if (check != None) {
    ::Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool managed = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW,
                                      &type, &format, &count, &after, &data) == Success &&
                   data != nullptr && count > 0;
    // Xlib can hand back a buffer even for an empty property, so it is freed whatever the count,
    // and before the early return.
    if (data) XFree(data);
    if (managed) return;
  }
  int display = SDL_GetWindowDisplayIndex(w);
  SDL_Rect bounds;
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
  int cw = 0, ch = 0;
  SDL_GetWindowSize(w, &cw, &ch);  // the size SDL gave the full-screen window
  if (cw <= 0 || ch <= 0) return;
  XMoveResizeWindow(dpy, xwin, bounds.x, bounds.y, static_cast<unsigned>(cw), static_cast<unsigned>(ch));
  XRaiseWindow(dpy, xwin);
  // Waits until the server has handled the move and the raise, so the caller goes on with the
  // window in place.
  XSync(dpy, False);
#else
  (void)w;
#endif
}

// Puts the window on the display with the desktop rectangle output before a full-screen switch,
// which takes the display the window stands on.
void MoveToOutput(SDL_Window* w, const Rect& output) {
  if (output.w <= 0 || output.h <= 0) return;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect b;
    // All four numbers must match. When no display has this rectangle the loop ends and the window
    // stays where it is.
    if (SDL_GetDisplayBounds(i, &b) != 0 || b.x != output.x || b.y != output.y || b.w != output.w || b.h != output.h)
      continue;
    if (SDL_GetWindowDisplayIndex(w) == i) return;
    // A full-screen window belongs to its display, so it leaves that state before it is centred on
    // another one.
    if ((SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0) SDL_SetWindowFullscreen(w, 0);
    SDL_SetWindowPosition(w, static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(i)),
                          static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(i)));
    return;
  }
}

}  // namespace

// Each display gives one entry in SDL's order, so the vector index equals the display index. A
// display without a name is numbered from 1: index 0 becomes DISPLAY1. If the bounds cannot be
// read, desktop keeps its default and the display is still listed.
std::vector<DisplayOutput> EnumerateOutputs() {
  std::vector<DisplayOutput> out;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return out;
  const char* driver = SDL_GetCurrentVideoDriver();
  int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    DisplayOutput o;
    o.adapter = driver ? driver : "video";
    const char* name = SDL_GetDisplayName(i);
    o.name = name ? name : ("DISPLAY" + std::to_string(i + 1));
    SDL_Rect r;
    if (SDL_GetDisplayBounds(i, &r) == 0) o.desktop = {r.x, r.y, r.w, r.h};
    int modes = SDL_GetNumDisplayModes(i);
    for (int m = 0; m < modes; ++m) {
      SDL_DisplayMode dm;
      if (SDL_GetDisplayMode(i, m, &dm) != 0) continue;
      // SDL reports whole hertz; 0 means unknown, which we read as 60.
      o.modes.push_back({dm.w, dm.h, dm.refresh_rate ? dm.refresh_rate : 60, 1});
    }
    out.push_back(std::move(o));
  }
  return out;
}

bool GetWindowRect(void* window, Rect* r) {
  if (!window) return false;
  SDL_Window* w = static_cast<SDL_Window*>(window);
  SDL_GetWindowPosition(w, &r->x, &r->y);
  SDL_GetWindowSize(w, &r->w, &r->h);
  return true;
}

bool GetClientSize(void* window, int* w, int* h) {
  if (!window) return false;
  SDL_GetWindowSize(static_cast<SDL_Window*>(window), w, h);
  return true;
}

// Subtracts the window's position: with the window at (100, 50), the point (130, 70) becomes (30,
// 20). Without a window the point is left unchanged.
void DesktopToClient(void* window, int* x, int* y) {
  if (!window) return;
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(static_cast<SDL_Window*>(window), &wx, &wy);
  *x -= wx;
  *y -= wy;
}

// Returns true only when the requested mode was reached. The move to the output comes before the
// switch, because both full-screen modes take the display the window is on at that moment.
bool PlaceWindow(void* window, WindowMode mode, const Rect& rect, const Rect& output) {
  if (!window) return false;
  SDL_Window* w = static_cast<SDL_Window*>(window);
  if (mode != WindowMode::Windowed) MoveToOutput(w, output);
  switch (mode) {
    case WindowMode::Windowed:
      // Full screen is left first, so that border, size and position act on the windowed state.
      SDL_SetWindowFullscreen(w, 0);
      SDL_SetWindowBordered(w, SDL_TRUE);
      SDL_SetWindowSize(w, rect.w, rect.h);
      SDL_SetWindowPosition(w, rect.x, rect.y);
      SDL_ShowWindow(w);
      return true;
    case WindowMode::Exclusive: {
      SDL_DisplayMode want{}, got{};
      want.w = rect.w;
      want.h = rect.h;
      want.refresh_rate = 60;
      int display = SDL_GetWindowDisplayIndex(w);
      // SDL picks a mode at least as large as the one wanted: for 1000x700 with 800x600 and
      // 1280x720 on offer it takes 1280x720. If all are too small it returns null, and the window
      // keeps the display mode set before.
      if (display >= 0 && SDL_GetClosestDisplayMode(display, &want, &got)) {
        SDL_SetWindowDisplayMode(w, &got);
      }
      // The second call runs only when the first has failed, as a single retry.
      if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) != 0 &&
          SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) != 0) {
        log::Warn("gpu: full screen refused: %s", SDL_GetError());
        return false;
      }
      CoverDisplayWithoutWindowManager(w);
      return true;
    }
    case WindowMode::Borderless:
      // On refusal the window is still made borderless at rect, but the result is false, so the
      // caller knows it is not full screen.
      if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        log::Warn("gpu: borderless full screen refused: %s", SDL_GetError());
        SDL_SetWindowBordered(w, SDL_FALSE);
        SDL_SetWindowPosition(w, rect.x, rect.y);
        SDL_SetWindowSize(w, rect.w, rect.h);
        return false;
      }
      CoverDisplayWithoutWindowManager(w);
      return true;
  }
  return false;
}

bool IsWindowFullScreen(void* window) {
  if (!window) return false;
  return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window)) &
          (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

}  // namespace gumo::gpu
