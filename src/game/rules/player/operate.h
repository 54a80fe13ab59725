// Falling-pair controller: steers the falling shape of one player from spawn to lock.
//
// Rules of this system:
// - Spawn takes the next queue's current record; Step runs one game step (input, turns, kicks,
//   moves, fall, landing and lock) and reports the lock; BufferInput runs on the steps between
//   shapes so a press up to 8 steps early still counts.
// - Rule flag 0x8 selects the whole-cell rule (the shape moves cell by cell, drawn half a cell
//   higher in the first half of each cell); without it the smooth rule moves by fractions.
// - The four pieces belong to the controller and are reused for every shape; at lock the field
//   turns them into settled objects.
#pragma once
#include <memory>

#include "src/game/rules/field/field.h"
#include "src/game/rules/player/color_buf.h"

namespace Gumo::Player {
class GumoPlayerBase;
}

namespace Gumo::Operate {

class GumoOperateBase {
 public:
  GumoOperateBase(Player::GumoPlayerBase* player, Field::GumoFieldBase* field);
  virtual ~GumoOperateBase();
  GumoOperateBase(const GumoOperateBase&) = delete;
  GumoOperateBase& operator=(const GumoOperateBase&) = delete;

  virtual void BufferInput();
  virtual void Spawn();
  virtual bool Step();  // true when the shape locked in this step
  bool IsActive() const { return active_ != 0; }
  void SetActive(u8 a) { active_ = a; }
  const Next::PairRecord& GetPairRecord() const { return pair_; }
  Obj::GumoObjBase* GetPlacedObject(int i) const { return (i >= 0 && i < 4) ? placed_[i] : nullptr; }
  u8 GetPieceCount() const { return pieceCount_; }
  Obj::PairObj* GetPiece(int i) const { return (i >= 0 && i < 4) ? pieces_[i].get() : nullptr; }
  // The shape's pieces in the order they come to rest in its rotation (the lowest first); the count.
  u32 GetPiecesBottomFirst(Obj::GumoObjBase* out[4]) const;
  bool CanMove(int dx, int dy);
  Vec2 GetDrawPosition() const { return {drawX_, drawY_}; }
  u16 GetAngle() const { return angle_; }
  int GetColumn() const { return column_; }
  int GetRow() const { return row_; }
  u32 GetRotation() const { return rotation_; }
  void AddPendingOperations(u16 bits) { pendingOps_ = static_cast<u16>(pendingOps_ | bits); }
  void ArmQuickTurn() { failedTurns_ = 2; }
  u32 GetLockCount() const { return lockCount_; }
  u8 GetRecordedOperations() const { return recordedOps_; }
  u8 GetStallCount() const { return stallCount_; }
  u16 GetGroundFrames() const { return groundFrames_; }
  u8 GetTurnFlags() const { return turnFlags_; }
  float GetX() const { return x_; }
  float GetY() const { return y_; }
  float GetFallProgress() const { return fallProgress_; }
  void SetTurnsLocked(bool on) { turnsLocked_ = on ? 1 : 0; }
  // Removes the shape's pieces from the field grid (the field clears itself, a knock-out).
  void TakeOutOfField();
  bool IsLockDue() const;

 protected:
  virtual void ReadInput();
  virtual void OnBeforeControl() {}
  void SyncPieces();
  void SnapToColumn();
  void PlayDropTrail();
  bool ControlStep();
  void PutIntoField();
  bool CheckLanding();
  bool CanPlacePiece(int i, int dx, int dy);
  bool IsCellFree(int i, int dx, int dy, float* outY);
  void Fall();
  void Lock();
  void Move();
  void HandleRotation();
  void HandleQuickTurn();
  void AnimateRotation();
  void AnimateQuickTurn();
  void TurnPairRight();
  void TurnPairLeft();
  void TurnTrioRight();
  void TurnTrioLeft();
  void TurnQuad(int dir);
  void Rotate(int dir);
  float GetSoftDropSpeed() const { return 0.5f; }
  void UpdatePose();
  void TurnImpact(bool clockwise);
  int WholeCellLandingTest();
  bool WholeCell() const;
  u16 Held() const;

  // Outcomes of the turn rules.
  void DoTurn(bool cw) { turnFlags_ = cw ? 0x1 : 0x2; }
  void DoKick(bool cw, int dir);
  void DoClimb(bool cw, float targetY);
  void DoDropDown(bool cw);
  void DoStall();
  void DoRefuse() { failedTurns_++; }

  Player::GumoPlayerBase* player_;
  Field::GumoFieldBase* field_;
  std::unique_ptr<Obj::PairObj> pieces_[4];
  Obj::GumoObjBase* placed_[4] = {};
  Vec2 saved_[4] = {};
  int savedRows_[4] = {};
  int enteredColumn_[4] = {};  // the cells the pieces took in the grid at the last PutIntoField
  int enteredRow_[4] = {};
  u16 ops_ = 0;
  i8 turnBuffer_ = 0;
  i8 moveBuffer_ = 0;
  u8 pieceCount_ = 0;
  u8 active_ = 0;
  u32 lockCount_ = 0;
  Next::PairRecord pair_;
  float x_ = 0, y_ = 0, prevX_ = 0, prevY_ = 0, drawX_ = 0, drawY_ = 0;
  u16 angle_ = 0;
  u32 rotation_ = 0;
  int column_ = 0, row_ = 0;
  float fallProgress_ = 0;
  float fallThisStep_ = 0;
  u8 moveFrames_ = 0;
  u8 stallCount_ = 0;
  u16 groundFrames_ = 0;
  float moveStep_ = 0;
  u8 turnFlags_ = 0;
  u8 kickPiece_ = 0;
  float kickTargetY_ = 0;
  u8 failedTurns_ = 0;
  u16 angleStep_ = 0;
  u8 softDropScoring_ = 1;
  u8 inField_ = 0;
  u16 pendingOps_ = 0;
  u8 recordedOps_ = 0;
  u16 previousHeld_ = 0;
  u8 hasLanded_ = 0;
  u8 quickTurnBounces_ = 0;
  u8 turnsLocked_ = 0;
};

}  // namespace Gumo::Operate
