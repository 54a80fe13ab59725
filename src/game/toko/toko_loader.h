// The endless mode's opponent loader: brings one computer opponent after another into player
// slot 1 of the running match and counts the ones the user defeats.
//
// States (once a frame; task layer 2, so the pause menu holds it):
//   0 choose   the next character (endless_series.h) into player setting 1, present, with its
//              computer strength; its voices (read for every character when the loader is
//              first made, kept by the root) into voice slot 1; its icon parts -> 1
//   1 swap     the old opponent's panel and player go, the new panels are made (the art was
//              opened at once in state 0, so the swap never waits on the disk) -> 2 at once
//   2 bring in while the manager plays: the player, its cut-in and field panel, the slide-in
//              (TokoPlayerAppear) and its entrance voice -> 3
//   3 play     once the opponent's field has settled out: wins + 1 (at most 999), the root hears
//              the count, the character joins the last three -> 4
//   4 clear    once the opponent's character cut-in has ended and its voice (due or sounding)
//              has ended -> 5
//   5 quiet    once the user has no chain running and no attack is travelling toward the
//              opponent -> 0
// The first opponent is chosen at construction; the match sequence holds the game start until
// the loader reaches state 2.
#pragma once
#include <array>
#include <cstdint>

#include "src/system/core/task.h"

namespace gumo {
class Sprite;
}
namespace Gumo::P2P {
class GumoField2P;
}

namespace Gumo::Toko {

class cGumoToko;

class TokoPlayerLoadAsync : public gumo::TaskBase {
 public:
  TokoPlayerLoadAsync(cGumoToko* root, std::uint32_t slot);
  // The result windows' art it preloaded for the opponents goes with it.
  ~TokoPlayerLoadAsync() override;
  void Update() override;

  std::uint32_t GetState() const { return state_; }
  int GetWins() const { return wins_; }
  const std::array<int, 3>& GetRecent() const { return recent_; }

 private:
  int ChooseOpponent() const;
  void Choose();
  void Swap();
  void BringIn();

  cGumoToko* root_;
  std::array<int, 3> recent_ = {-1, -1, -1};
  std::uint32_t ring_ = 0;
  std::uint32_t slot_;
  std::uint32_t state_ = 0;
  int wins_ = 0;
  std::uint8_t firstColours_ = 1;
  std::uint8_t firstPickDone_ = 0;
};

// The new opponent's field panel slides in from the right over 30 frames, decelerating, with
// its field rows bent (2 cos^2 cells over a quarter turn down the rows), then the bend swings
// out over 16 frames before the opponent starts at the user's frame. While it moves, every
// third frame (frames left divisible by 3) leaves a smoke puff where the panel is.
class TokoPlayerAppear : public gumo::TaskBase {
 public:
  TokoPlayerAppear(P2P::GumoField2P* panel, std::uint32_t slot);
  void Update() override;

  int GetState() const { return state_; }
  int GetFramesLeft() const { return framesLeft_; }

 private:
  P2P::GumoField2P* panel_;
  std::uint32_t slot_;
  int state_ = 0;
  float x_ = 800, velocity_ = 0, acceleration_ = 0;
  int framesLeft_ = 30;
  float amplitude_ = 1.0f;
  std::uint16_t angle_ = 0;
};

// One smoke puff left by the sliding panel: it stands still where the panel was, half a panel
// to the left of its origin and a quarter of its height down. It waits 7 frames on the first
// puff cell, then plays the eight puff cells (effect sprites 44-51) four frames each and ends:
// 39 frames in all. A child of the panel, so it goes with the panel.
class FieldMoveSmokeEff : public gumo::TaskBase {
 public:
  static constexpr int kDelay = 7;
  static constexpr int kFirstCell = 44;
  static constexpr int kFramesPerCell = 4;
  static constexpr int kEnd = 32;  // frame count at which the puff ends (8 cells x 4 frames)
  static constexpr std::uint8_t kSubLayer = 40;  // within the panel's draw screen

  explicit FieldMoveSmokeEff(P2P::GumoField2P* panel);
  void Update() override;

  // The effect sprite cell now showing.
  int GetCell() const { return cell_; }
  const gumo::Sprite* GetSprite() const { return sprite_; }

 private:
  gumo::Sprite* sprite_;
  int delay_ = 0;
  int frame_ = 0;
  int cell_ = kFirstCell;
};

}  // namespace Gumo::Toko
