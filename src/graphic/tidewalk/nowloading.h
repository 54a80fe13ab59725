// The loading screen: one UI scene ("loading" in "common/loading.narc", layer "loading" with the
// motions "in", "loop" and "out"), resident from start-up to shutdown. Screens that load take a
// counted hold on it; while it is held the frame end draws only it in place of the draw lists,
// and the sub-thread loop keeps drawing it while the main thread is blocked in a file call.
//
// States: 0 in -> 1 loop (when "in" has ended) -> 2 out (EndNowloading). The screen is active
// from the first hold until the last is released; a hold after that starts it again from "in".
//
// Typical use: AcquireNowloading(&token, 2) before the loads; when they are done EndNowloading,
// wait for IsNowloadingOutDone, then ReleaseNowloading(&token).
//
// Holds are taken and released on the main thread; update and draw run on the main thread or,
// while it is blocked, on the sub thread (which then has the renderer).
#pragma once
#include <cstdint>

namespace gumo {

// Opens the archive, makes the screen's project and player and registers the screen as the
// sub-thread loop's loading-screen display (once). False when the archive or its project is
// missing (the holds then only count).
bool CreateNowloadingScreen();
void DeleteNowloadingScreen();
// Unless *token is set: the first hold starts the screen with the kind (later holds only count);
// sets *token.
void AcquireNowloading(uint8_t* token, uint32_t kind);
// When *token is set and a hold exists: drops one; the last one ends the screen. Clears *token.
void ReleaseNowloading(uint8_t* token);
// Plays "out" (state 2) and keeps the flag.
void EndNowloading(uint8_t flag);
// True when there is no screen, or "out" has ended.
bool IsNowloadingOutDone();
// The screen exists and is held.
bool IsNowloadingActive();
// Once a frame (and per sub-thread frame) while held.
void UpdateNowloading();
// Draws the screen over a white background while held.
void DrawNowloading();
// The state (0 in, 1 loop, 2 out) and the holds (tests and diagnostics).
uint32_t GetNowloadingState();
uint32_t GetNowloadingHoldCount();

}  // namespace gumo
