/*
 * Decodes UTF-8 into a process-wide queue of code points, which a reader drains in one swap.
 * Beginning a session discards whatever was still queued, while ending one leaves the queue alone.
 * The active flag is only reported: pushes are queued whether or not it is set.
 */
#include "src/platform/input/text_input.h"

#include <SDL.h>

namespace gumo::input {
namespace text_input {

std::u32string g_queue;
bool g_active = false;

}  // namespace text_input

void BeginTextInput() {
    text_input::g_active = true;
    text_input::g_queue.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StartTextInput();
}

void EndTextInput() {
    text_input::g_active = false;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StopTextInput();
}

bool IsTextInputActive() { return text_input::g_active; }

void PushTextInput(const char* utf8) {
    if (utf8 == nullptr) return;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        char32_t c;
        int extra;
        if (*p < 0x80) {
            c = *p;
            extra = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            c = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            c = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            c = *p & 0x07;
            extra = 3;
        } else {
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++p) {
            // The terminating zero fails this test too, so a sequence cut short never reads past
            // the string. p stays on the offending byte, which the outer loop then examines as a
            // new lead byte.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Six bits per continuation byte: C3 A9 starts as 0x03 and becomes (0x03 << 6) | 0x29
            // = 0xE9.
            c = (c << 6) | (*p & 0x3F);
        }
        if (ok && text_input::g_queue.size() < kTextInputMaxChars) text_input::g_queue.push_back(c);
    }
}

std::u32string TakeTextInput() {
    std::u32string out;
    out.swap(text_input::g_queue);
    return out;
}

}  // namespace gumo::input
