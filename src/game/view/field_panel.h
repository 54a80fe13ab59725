// Field panel: the on-screen frame of one player's field in the match view. A task that owns
// the drawables of that field (background, pieces, next pieces, score, chain hint, garbage
// warnings), gives them one coordinate frame, and copies the field's shake, pivot and turn from
// the rules engine every frame.
//
// Rules of this file:
// - Panel pixels have y down; the set-ups below push one matrix that maps them to the renderer
//   (y up) and answer false (pushing nothing) when the panel must not draw.
// - The panel is a task of task layer 8 under the match scene root; the root makes one per
//   player and round and kills it with the round. It holds no player: it asks the match manager
//   for its player every frame, and draws nothing while the manager has none.
// - Main thread only.
#pragma once
#include <cstdint>

#include "src/game/rules/field/events.h"
#include "src/game/view/piece_draw.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTex;
}
namespace Gumo::Player {
class GumoPlayerBase;
}
namespace Gumo::Obj {
class GumoObjBase;
}

namespace Gumo::P2P {

class FieldBg2P;
class FieldGumo2P;
class NextGumo2P;
class Score2P;
class ChainHint;
class WarningOjama2P;

class Field2PBase : public gumo::TaskBase {
 public:
  static constexpr float kPanelWidth = 400;
  static constexpr float kPanelHeight = 725;

  // Player number, its display slot and the extra value of the scene root (-1, or the player's
  // frame decoration variant).
  Field2PBase(gumo::TaskBase* parent, u32 player, u8 displaySlot, i32 extra);

  // Per-frame copy of the field's state.
  void Update() override;

  u32 GetPlayerIndex() const { return player_; }
  i32 GetExtra() const { return extra_; }
  u8 GetDisplaySlot() const { return displaySlot_; }
  u8 GetDrawScreen() const { return drawScreen_; }
  bool IsVisible() const { return visible_ != 0; }
  bool IsFieldActive() const { return fieldActive_ != 0; }
  Vec2 GetPosition() const { return position_; }
  void MoveTo(float x, float y);
  void SetScale(float x, float y) { panelScale_ = {x, y}; }
  Vec2 GetPanelScale() const { return panelScale_; }
  Vec2 GetPanelSize() const { return panelSize_; }
  Vec2 GetEffectScale() const { return effectScale_; }
  Vec2& FlyOffOffset() { return flyOff_; }
  Vec2& DecorationOffset() { return decorationOffset_; }
  Vec2 GetNextAnchor() const { return nextAnchor_; }
  Vec2 GetTopCentre() const { return topCentre_; }
  void SetTopCentre(float x, float y) { topCentre_ = {x, y}; }
  void UpdateTopCentre();
  Vec2 GetCellSize() const { return cellSize_; }
  Vec2 GetShake() const { return shake_; }
  Vec2 GetPivot() const { return pivot_; }
  uint16_t GetAngle() const { return angle_; }
  Vec2 GetDrawScale() const { return drawScale_; }
  Vec2 GetDrawOffset() const { return drawOffset_; }
  void SetDrawOffset(float x, float y) { drawOffset_ = {x, y}; }
  float GetDepth() const { return depth_; }

  // The manager's player of this panel, or null.
  Player::GumoPlayerBase* GetPlayer() const;

  // Drawing set-ups (see the file's rules). Part: score, chain hint, warnings. Field: field
  // background and pieces. Scaled part: the next pieces. The IfRunning forms also refuse while
  // the match tasks are paused.
  bool BeginPartDraw(Vec2 point);
  bool BeginPartDrawIfRunning(Vec2 point);
  bool BeginFieldDraw(Vec2 point);
  bool BeginFieldDrawIfRunning(Vec2 point);
  bool BeginScaledPartDraw(Vec2 point);
  bool BeginScaledPartDrawIfRunning(Vec2 point);

  // Cell point (cells) to screen pixels, y down.
  Vec2 CellToScreen(Vec2 cell) const;

 protected:
  u32 player_;
  i32 extra_;
  u8 displaySlot_;
  u8 drawScreen_;
  u8 fieldActive_ = 0;
  u8 visible_ = 0;
  Vec2 position_;
  Vec2 panelScale_{1, 1};
  Vec2 effectScale_{1, 1};
  Vec2 squash_{1, 1};
  Vec2 shake_{};
  Vec2 pivot_{200, 725};
  Vec2 topCentre_{};
  Vec2 nextAnchor_{};
  Vec2 flyOff_{};
  uint16_t angle_ = 0;
  Vec2 panelSize_{kPanelWidth, kPanelHeight};
  Vec2 cellSize_{64, 60};
  Vec2 drawScale_{1, 1};
  Vec2 drawOffset_{};
  float depth_ = 0;
  Vec2 decorationOffset_{};
};

class GumoField2P : public Field2PBase {
 public:
  GumoField2P(gumo::TaskBase* parent, u32 player, u8 displaySlot, i32 extra);
  ~GumoField2P() override;

  // Creates the parts of the rule (called once, right after construction).
  virtual void Setup();
  // The result window opened: the field background goes and the field ends its play.
  void OnResultShown();

  // Draws `value` digit by digit (value / divisor, at most 9 a place; places advance by the
  // width of the row's first cell), leading zeros only when asked; table null: the root's.
  void DrawNumber(float x, float y, float z, u32 value, u32 divisor, int row, bool leadingZeros,
                  const SkinCellRect* table = nullptr);
  // One skin cell of a free piece into the open triangle list.
  void DrawObjectCell(const ::Gumo::Obj::GumoObjBase& piece);

  const SkinCellRect* GetCellTable() const { return cellTable_; }
  const SkinCellRect* GetMarkCells() const { return markCells_; }
  const SkinCellRect* GetEffectCells() const { return effectCells_; }
  gumo::ResTex* GetSkinTexture() const;
  u32 GetCellSizeMode() const { return cellSizeMode_; }
  void SetCellSizeMode(u32 mode);
  float GetHorizontalShift() const { return horizontalShift_; }
  const float* GetFieldRect() const { return fieldRect_; }

  FieldBg2P* GetFieldBackground() const { return background_; }
  FieldGumo2P* GetPieces() const { return pieces_; }
  ChainHint* GetChainHint() const { return chainHint_; }
  Score2P* GetScore() const { return score_; }
  NextGumo2P* GetNext() const { return next_; }
  void DeleteChainHint();
  void DeleteNextDisplay();
  void DeleteScoreDisplay();

 protected:
  float fieldRect_[4] = {0, 0, kPanelWidth, kPanelHeight};
  const SkinCellRect* cellTable_ = nullptr;
  const SkinCellRect* markCells_ = nullptr;
  const SkinCellRect* effectCells_ = nullptr;
  u32 cellSizeMode_ = 0;
  float horizontalShift_ = 0;
  FieldBg2P* background_ = nullptr;
  FieldGumo2P* pieces_ = nullptr;
  NextGumo2P* next_ = nullptr;
  Score2P* score_ = nullptr;
  ChainHint* chainHint_ = nullptr;
  WarningOjama2P* warnings_[2] = {};
};

}  // namespace Gumo::P2P
