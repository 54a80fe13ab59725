// Clicks on the footer's hints. The frame only shows the hints; a screen that lets the pointer
// press them tests this frame's click against its own rectangles of the hints, or against a hint
// as the frame draws it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "menus/frame/common_input.h"

namespace gumo::menu {

class MenuFrame;

// A hint's rectangle in fractions of the screen (exclusive bounds) and the button it presses.
struct FooterArea {
    uint32_t button;
    float left, top, right, bottom;
};

// The decide and back hints of the screens whose footer ends with "return_decision": each covers
// the hint as the frame draws it (key cap and label, right-aligned at the footer's end) and the
// strip just above the footer bar.
inline constexpr FooterArea kFooterDecide{kButtonA, 0.83f, 0.889f, 0.985f, 0.995f};
inline constexpr FooterArea kFooterBack{kButtonB, 0.719f, 0.889f, 0.82f, 0.995f};

// The first area under the pointer; null for none.
const FooterArea* FindFooterArea(CommonInput& input, const FooterArea* areas, size_t count);
// When this frame has a click over one of the areas, the click is taken from the input and the
// area's button is answered; 0 otherwise (the click stays).
uint32_t TakeFooterClick(CommonInput& input, const FooterArea* areas, size_t count);

// Whether the pointer is on the frame's drawn hint of that word (false without a frame). A screen
// whose own areas cover only part of such a hint counts the whole drawn hint as that area.
bool IsPointerOnFooterHint(CommonInput& input, const MenuFrame* frame, const char* word);

}  // namespace gumo::menu
