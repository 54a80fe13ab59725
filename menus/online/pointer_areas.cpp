/*
 * Scales the pointer's pixel position to screen fractions and returns the id of the first
 * rectangle strictly around it, or -1 if none matches.
 */
#include "menus/online/pointer_areas.h"

namespace gumo::menu::online {

int32_t HitPointerArea(CommonInput& input, const PointerArea* areas, size_t count) {
    float x = 0, y = 0;
    input.GetPointerPosition(&x, &y);
    x /= 1920.0f;
    y /= 1080.0f;
    for (size_t i = 0; i < count; ++i) {
        const PointerArea& a = areas[i];
        if (x > a.left && x < a.right && y > a.top && y < a.bottom) return a.id;
    }
    return -1;
}

}  // namespace gumo::menu::online
