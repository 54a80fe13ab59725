/*
 * Matches the pointer against footer hints, given either as a screen's own rectangles or as the
 * frame draws them, and turns a click on a rectangle into its button bit.
 */
#include "menus/frame/footer_click.h"

#include "menus/frame/menu_frame.h"

namespace gumo::menu {

// Overlapping areas resolve to the earlier one. Pointer 1728, 1026 becomes 0.9, 0.95, which lies
// inside kFooterDecide.
const FooterArea* FindFooterArea(CommonInput& input, const FooterArea* areas, size_t count) {
    float x = 0, y = 0;
    input.GetPointerPosition(&x, &y);
    x /= 1920.0f;
    y /= 1080.0f;
    for (size_t i = 0; i < count; ++i) {
        const FooterArea& a = areas[i];
        if (x > a.left && x < a.right && y > a.top && y < a.bottom) return &a;
    }
    return nullptr;
}

uint32_t TakeFooterClick(CommonInput& input, const FooterArea* areas, size_t count) {
    const FooterArea* area = FindFooterArea(input, areas, count);
    // The area is tested first, so a click elsewhere is not consumed.
    if (area == nullptr || !input.TakeMouseClick(true)) return 0;
    return area->button;
}

bool IsPointerOnFooterHint(CommonInput& input, const MenuFrame* frame, const char* word) {
    if (frame == nullptr) return false;
    float x = 0, y = 0;
    input.GetPointerPosition(&x, &y);
    return frame->IsPointOnHint(word, x, y);
}

}  // namespace gumo::menu
