// Stand-in for the part of the match view that comes with later work: the pause and
// after-match menu (issue 18). It does the least that lets a match run from its start to its
// end: the pause menu never opens (a pause is never granted), and the after-match menu, once
// opened, chooses "leave the match" on its first frame.
// The match scene root makes it through its factory; the real menu replaces it there.
#pragma once
#include "src/game/main/services.h"

namespace Gumo::P2P {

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
