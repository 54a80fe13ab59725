// Process-wide tuning of the C library's heap.
//
// Rules:
// - KeepFreedHeap makes the heap keep memory freed at its top instead of returning it to the
//   system at once (trimming), up to 256 MiB. The
//   software GL driver allocates and frees its per-frame data in big blocks: with trimming every
//   frame shrank the heap and grew it again (dozens of brk calls a frame, each a TLB flush on
//   every core, then a page fault per page touched again), which made a screen of many draws
//   (the league waiting room) take seven times the processor time of the same frames without it.
// - Call once, at start-up, before threads start. A no-op on a C library without these knobs.
#pragma once

namespace gumo::os {

void KeepFreedHeap();

}  // namespace gumo::os
