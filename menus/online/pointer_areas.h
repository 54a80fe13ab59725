// Pointer areas of the online screens: each screen tests the pointer once a frame against its own
// table of rectangles; a click that stands for a button presses that button in the next frame
// through the input layer (CommonInput::KeepPointerDevice), so the screen's key handling does the
// work.
//
// Rules:
// - Rectangles are fractions of the 1920 x 1080 screen; a point on an edge is outside. The first
//   area of the table that holds the pointer wins.
// - A click that hits no area has no effect: the screens take every click of the frames they test
//   (the input layer also reports a left click as decide), and the menu base drops a click that no
//   area took.
// - Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "menus/frame/common_input.h"

namespace gumo::menu::online {

struct PointerArea {
    int32_t id;
    float left, top, right, bottom;
};

// The id of the first area under the pointer, -1 for none.
int32_t HitPointerArea(CommonInput& input, const PointerArea* areas, size_t count);
template <size_t N>
int32_t HitPointerArea(CommonInput& input, const PointerArea (&areas)[N]) {
    return HitPointerArea(input, areas, N);
}

}  // namespace gumo::menu::online
