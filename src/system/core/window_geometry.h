// Whether the game window's geometry changed in this iteration of the frame loop: the player
// moved, resized or maximised the window, or Alt+Enter switched between full screen and window.
//
// Rules of this system:
// - The frame loop sets it when it takes such a change into the graphics settings and clears it
//   at the end of every iteration in which it did not apply Alt+Enter, so the tasks of exactly one
//   iteration see it set (for Alt+Enter, which is applied at the end of an iteration, those of the
//   next one).
// - Screens that edit the display settings read it to follow a change made outside them.
// - Main thread only.
#pragma once

namespace gumo {

void SetGeometryChanged(bool changed);
bool IsGeometryChanged();

}  // namespace gumo
