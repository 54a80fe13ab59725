// Win counter: the plate with each side's round wins, as marks (one or two wins take a set) or
// a mark and a number (three or more), and the effects of a round win. A won round is not
// counted at once: a large copy of the mark flies onto its place while six sparkles close in on
// it, and only when it lands (62 updates after AddWin at normal speed: 38 of delay, 24 of
// flight) is the win added, with a sound and a short glow. If the flying mark's task dies first
// (the round's effects are killed, or the scene goes), the win is added then, so none is lost.
//
// Rules of this file:
// - One counter per match scene, a drawable of the scene root on draw layer 55, reachable
//   through WinBase2P::Get while it lives. It hosts up to two extensions (the boost icons),
//   drawn at the plate's centre for each player.
// - The effect tasks run in task layer 6 under the winning player's field panel and advance by
//   the match's play speed. They reach the counter and the scene only through their global
//   accessors, so a task that outlives either (scene teardown) touches neither.
// - WinBase8P (the four-column view) lays one plate per column out from the view's layout table
//   and draws from the view's frame texture while the stage background holds it.
// - Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "src/game/view/boost_icon.h"
#include "src/game/view/piece_draw.h"
#include "src/game/view/scene_cells.h"
#include "src/graphic/draw_list.h"

namespace gumo {
class ResTex;
}

namespace Gumo::P2P {

class WinBase2P : public gumo::DrawList::Obj {
 public:
  static constexpr int kDrawLayer = 55;
  static constexpr int kSlots = 4;
  // Cell indices of GetCellRect.
  enum Cell : int { kPlate = 0, kWonMark = 1, kOpenMark = 2 };
  // Updates of the flying mark before it lands at speed 1.
  static constexpr float kLandingDelay = 38, kFlightFrames = 24;

  // The texture is member 59 of the scene archive; winsToTake below 1 counts as 1.
  WinBase2P(gumo::TaskBase* owner, uint32_t sceneArchive, int32_t winsToTake);
  ~WinBase2P() override;

  void Draw() override;
  // A round won by the player: the effects start, and the win counts when the mark lands.
  virtual void AddWin(uint8_t player);
  virtual SkinCellRect GetCellRect(int index) const;
  virtual gumo::ResTex* GetTexture() const { return texture_.get(); }
  // Top-left corner of mark `markIndex` (0, 1, or 2 for the last one) of a display slot.
  virtual Vec2 GetMarkPosition(uint32_t slot, int32_t winsToTake, int32_t markIndex) const;

  // Fails when both entries are taken; keeps the entries sorted by order, highest first.
  bool AddExtension(WinBaseExtension* extension, int32_t order);
  void ResetWins();
  // The landing of a win on a display slot (the flying mark's task).
  void CountWin(uint32_t slot);
  int32_t GetWins(uint32_t slot) const { return slot < kSlots ? wins_[slot] : 0; }
  int32_t GetWinsToTake() const { return winsToTake_; }
  // Where the number's digit of place p (0 ones, 1 tens, 2 hundreds) stands for a value of
  // `digits` digits, on display slot 0 or 1.
  static Vec2 NumberPlace(uint32_t slot, int digits, int place);

  // The live counter, or null.
  static WinBase2P* Get();

 protected:
  // Draws the value's last three digits at the places of NumberPlace.
  virtual void DrawWinNumber(uint32_t slot, int32_t value);
  // The display slot's marks: with one or two wins to take a mark per win (won or open), with
  // more one won mark and the number of wins. The texture is bound.
  void DrawMarks(uint32_t slot);
  // Draws the extensions for the player at `slot`, the matrix translated to (x, y).
  void DrawExtensions(uint32_t slot, float x, float y);
  static bool IsJapanese();

  std::unique_ptr<gumo::ResTex> texture_;
  struct Extension {
    WinBaseExtension* extension = nullptr;
    int32_t order = -1;
  } extensions_[2];
  int32_t wins_[kSlots] = {};
  int32_t winsToTake_;
};

}  // namespace Gumo::P2P

namespace Gumo::P8P {

// The counter of the four-column view: a plate per column (at most four), its marks and number
// placed from the view's layout table, drawn from the frame texture of the stage background
// (taken at every draw; nothing is drawn while there is no background).
class WinBase8P : public P2P::WinBase2P {
 public:
  WinBase8P(gumo::TaskBase* owner, uint32_t sceneArchive, int32_t winsToTake);

  void Draw() override;
  P2P::SkinCellRect GetCellRect(int index) const override;
  gumo::ResTex* GetTexture() const override { return textureInUse_; }
  Vec2 GetMarkPosition(uint32_t slot, int32_t winsToTake, int32_t markIndex) const override;

 protected:
  void DrawWinNumber(uint32_t slot, int32_t value) override;

 private:

  gumo::ResTex* textureInUse_ = nullptr;
};

}  // namespace Gumo::P8P
