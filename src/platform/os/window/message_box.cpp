#include <SDL.h>

#include <cstdio>

#include "src/platform/os/window/window.h"

namespace gumo::os {

void ShowMessageBox(const char* text, const char* caption) {
    if (HasDisplay() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) == 0) return;
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

}  // namespace gumo::os
