// SDL side of the display outputs and window placement.
#include "src/platform/gpu/display_output.h"

#include <SDL.h>

#include "src/system/core/log.h"

namespace gumo::gpu {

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

void DesktopToClient(void* window, int* x, int* y) {
  if (!window) return;
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(static_cast<SDL_Window*>(window), &wx, &wy);
  *x -= wx;
  *y -= wy;
}

bool PlaceWindow(void* window, WindowMode mode, const Rect& rect) {
  if (!window) return false;
  SDL_Window* w = static_cast<SDL_Window*>(window);
  switch (mode) {
    case WindowMode::Windowed:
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
      if (display >= 0 && SDL_GetClosestDisplayMode(display, &want, &got)) {
        SDL_SetWindowDisplayMode(w, &got);
      }
      if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) != 0 &&
          SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) != 0) {
        log::Warn("gpu: full screen refused: %s", SDL_GetError());
        return false;
      }
      return true;
    }
    case WindowMode::Borderless:
      if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        log::Warn("gpu: borderless full screen refused: %s", SDL_GetError());
        SDL_SetWindowBordered(w, SDL_FALSE);
        SDL_SetWindowPosition(w, rect.x, rect.y);
        SDL_SetWindowSize(w, rect.w, rect.h);
        return false;
      }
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
