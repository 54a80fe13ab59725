// Boost icon: beside the win counter, a player's boost level (icon 0 for any boost, icon 1
// when the level also makes garbage wait). It is an extension the win counter calls for each
// of its players.
#pragma once
#include <cstdint>
#include <memory>

namespace gumo {
class ResTex;
}

namespace Gumo::P2P {

// What the win counter calls for its players once an extension is attached.
class WinBaseExtension {
 public:
  virtual ~WinBaseExtension() = default;
  virtual void Draw(uint32_t player) = 0;
};

class BoostIconBase : public WinBaseExtension {};

class BoostIcon2P : public BoostIconBase {
 public:
  // Textures are scene-archive members 29 and 30; the row stands at y -82, or -52 when one set
  // wins the match.
  BoostIcon2P(uint32_t sceneArchive, uint32_t setsToWin);
  ~BoostIcon2P() override;

  void Draw(uint32_t player) override;
  // One icon texture centred on (x, y) when the player has a boost level.
  void DrawBoostIconAt(uint32_t player, float x, float y, gumo::ResTex* texture);
  float GetRowY() const { return rowY_; }
  // Icon i (0, 1) of display slot s: its x, and whether a level shows it.
  static float IconX(int slot, int icon);
  static bool ShowsIcon(uint32_t boostLevel, int icon);

 private:
  std::unique_ptr<gumo::ResTex> textures_[2];
  float rowY_;
};

}  // namespace Gumo::P2P
