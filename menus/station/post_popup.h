// The posting popup (ToukouPopupMenu): popup 0 of the replay posting screen, two buttons side by
// side, post ("toukou", result 0) and watch ("miru", result 1), and a description line that
// follows the selected button; back cancels (result -1).
//
// Rules of this popup:
// - Opening always selects the post button. Left and right (either) select the other button; up
//   and down do nothing. Moving onto the selected button plays nothing.
// - Decide plays the button's "press" and closes when it has ended; the result reaches the owner
//   with the close (OnPopupClosed).
// - Pointer: hovering a button selects it; a click over either button decides the selected one (a
//   click elsewhere does nothing).
// Motions (scene "window03_popup" of "internet/toukou.narc", draw layer 19): "window_popup_bg"
//   "in", "loop", "blank", "out" (waited by the base); button copies of "window03_button" "in_on",
//   "in_off", "loop_on", "loop_off", "on" (waited: selection), "off", "out_on", "out_off", "press"
//   (waited: decided).
#pragma once
#include <memory>

namespace gumo::menu {
class CommonPopupOwnerMenuTask;
class PopupController;
}  // namespace gumo::menu

namespace gumo::menu::station {

std::unique_ptr<PopupController> CreatePostPopup(CommonPopupOwnerMenuTask* owner);

}  // namespace gumo::menu::station
