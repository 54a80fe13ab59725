// The frame parity: whether a frame serves the even frames, the odd ones or both.
//
// Rules of this system:
// - It is 2 ("both") from the start and stays 2 on this platform: every frame serves both
//   parities. The match scenes set it so anyway (a scene of more than two players when it is
//   built, every match scene when it goes), and the frame loop when it starts.
// - Main thread only.
#pragma once

namespace gumo {

void SetFrameParityBoth();
// True when the parity is 2 or equals parity (so on every frame).
bool IsFrameOfParity(int parity);

}  // namespace gumo
