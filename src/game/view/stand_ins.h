// Stand-ins for the parts of the match view that come with later work: the effect dispatcher
// and the cut-ins (issue 17) and the pause and after-match menu (issue 18). Each does the least
// that lets a match run from its start to its end, and ends at once:
// - the round-start effect is done as soon as it is asked for, and no effect draws;
// - no cut-in plays (the finish cut-in is over before it starts);
// - the pause menu never opens (a pause is never granted), and the after-match menu, once
//   opened, chooses "leave the match" on its first frame.
// The match scene root makes them through its factories; the real parts replace them there.
#pragma once
#include "src/game/main/services.h"
#include "src/game/rules/field/events.h"

namespace Gumo::P2P {

class ImmediateEffectsStandIn final : public Effect::Base {
 public:
  void PlayGameStart() override { started_ = true; }
  bool IsGameStartDone() override { return true; }
  // The fade overlay of the effects (kind 0 only): none is ever shown.
  float GetFadeOverlayAlpha(u32) const { return 0.0f; }
  bool WasGameStartPlayed() const { return started_; }

 private:
  bool started_ = false;
};

class NoCutInsStandIn final : public CutIn::Base {};

class LeavingEndMenuStandIn final : public Main::IPauseMenu {
 public:
  // The menu item that leaves the match.
  static constexpr u32 kLeaveItem = 7;

  bool IsReady() const override { return false; }
  bool IsOpen() const override { return open_; }
  void Open(u32, u32 kind) override {
    open_ = true;
    kind_ = kind;
  }
  void OpenReplaySave(u32 player, u32 kind) override { Open(player, kind); }
  void Close() override { open_ = false; }
  void Reset() override { open_ = false; }
  u32 GetItem() const override { return open_ ? kLeaveItem : 0; }
  u32 GetRowType() const override { return 2; }
  bool KeepsOpen() const override { return false; }
  u32 GetKind() const { return kind_; }

 private:
  bool open_ = false;
  u32 kind_ = 0;
};

}  // namespace Gumo::P2P
