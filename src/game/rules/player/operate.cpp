/*
 * Moves, turns, drops and locks the group of two to four pieces a player controls. Spawn loads a
 * group, then Step runs once per logic step: it takes the pieces out of the grid, turns input into
 * ops_, applies turns, sideways moves and the fall, and tests for landing. If the group did not
 * lock, the pieces go back into the grid; if it did, Lock has already handed them to the field.
 * column_ and row_ hold the axis piece's cell, x_ and y_ its position, with y growing downwards,
 * and turnFlags_ carries a turn across steps.
 */
#include "src/game/rules/player/operate.h"

#include <algorithm>
#include <cmath>

#include "src/game/match/feedback.h"
#include "src/game/match/manager.h"
#include "src/game/match/replay_hook.h"
#include "src/game/rules/player/input.h"
#include "src/game/rules/player/player.h"
#include "src/game/rules/player/shape_layout.h"

namespace Gumo::Operate {
namespace {

using Off = CellOffset;
constexpr const auto& kOffsets = kShapeOffsets;
constexpr const auto& kBottomFirst = kShapeBottomFirst;
// A full circle is 0x10000, so each rotation is a quarter of 0x4000 and u16 arithmetic wraps by
// itself.
constexpr u16 kRestAngle[4] = {0, 0x4000, 0x8000, 0xC000};
// How far the axis piece of a four-piece block moves, indexed by the rotation before the turn. The
// four steps add up to zero, so four turns one way bring the axis back to its start.
constexpr Off kQuadRight[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
constexpr Off kQuadLeft[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
constexpr float kLandingProgress = 0.999755859375f;

using namespace Gumo::Input;

}  // namespace

GumoOperateBase::GumoOperateBase(Player::GumoPlayerBase* player, Field::GumoFieldBase* field)
    : player_(player), field_(field) {
  for (int i = 0; i < 4; ++i) {
    pieces_[i] = std::make_unique<Obj::PairObj>(field);
    pieces_[i]->SetDropTarget(-1.0f);
    pieces_[i]->SetCollidable(true);
    saved_[i] = pieces_[i]->GetPosition();
  }
}

GumoOperateBase::~GumoOperateBase() {
  // The pieces may still stand in the grid when the round ends mid-turn.
  if (inField_ != 0 && field_ != nullptr) TakeOutOfField();
}

bool GumoOperateBase::WholeCell() const { return player_->GetRuleBlock().Has(kRuleWholeCell); }

u16 GumoOperateBase::Held() const {
  Input::IActionInput* in = player_->GetInput();
  return in != nullptr ? in->Get().held : 0;
}

// Remembers a press for a few steps in case it cannot be used at once. The sign is the direction
// and the size the remaining life: a right turn stores 8, and each later call brings it one nearer
// to 0. ReadInput falls back on these values when no live turn or move is present. While turns are
// locked old presses still age, but no new turn or move is stored.
void GumoOperateBase::BufferInput() {
  if (turnBuffer_ > 0) turnBuffer_--;
  if (turnBuffer_ < 0) turnBuffer_++;
  if (moveBuffer_ > 0) moveBuffer_--;
  if (moveBuffer_ < 0) moveBuffer_++;
  Input::IActionInput* in = player_->GetInput();
  if (in == nullptr || turnsLocked_ != 0) return;
  const ActionState a = in->Get();
  if ((a.pressed & kTurnLeft) != 0) {
    turnBuffer_ = -8;
  } else if ((a.pressed & kTurnRight) != 0) {
    turnBuffer_ = 8;
  }
  if ((a.repeated & kLeft) != 0) {
    moveBuffer_ = -8;
  } else if ((a.repeated & kRight) != 0) {
    moveBuffer_ = 8;
  }
}

void GumoOperateBase::Spawn() {
  field_ = player_->GetField();
  const Next::PairRecord* rec = player_->GetNext() != nullptr ? player_->GetNext()->GetCurrentPair() : nullptr;
  // With no current pair a default record is used, so the rest of the set-up still runs.
  pair_ = rec != nullptr ? *rec : Next::PairRecord{};
  // The piece count is in bits 8-15 of the kind. Clamping keeps it within the four pieces_ slots
  // and makes a count of 0 or 1 a pair.
  pieceCount_ = static_cast<u8>(std::clamp<u32>((pair_.kind >> 8) & 0xFF, 2, 4));
  active_ = 1;
  angle_ = 0;
  rotation_ = 0;
  column_ = static_cast<int>(field_->GetSpawnColumn());
  row_ = static_cast<int>(field_->GetSpawnRow());
  // Cells and positions have different origins: x is column - 1 and y is row - 3, so column 3, row
  // 3 is at (2, 0). Every conversion here relies on these two offsets.
  x_ = static_cast<float>(column_ - 1);
  y_ = static_cast<float>(row_ - 3);
  if (!WholeCell()) y_ = -0.5f;
  for (int i = 0; i < pieceCount_; ++i) {
    pieces_[i]->Reset(pair_.colour[i], {x_ + kOffsets[0][i].dx, y_ + kOffsets[0][i].dy});
    placed_[i] = nullptr;
  }
  moveFrames_ = 0;
  stallCount_ = 0;
  groundFrames_ = 0;
  moveStep_ = 0;
  hasLanded_ = 0;
  quickTurnBounces_ = 0;
  fallProgress_ = 0;
  turnFlags_ = 0;
  failedTurns_ = 0;
  angleStep_ = 0;
  inField_ = 0;
  drawX_ = x_;
  drawY_ = y_;
  if (WholeCell()) drawY_ -= 0.5f;
}

// Returns true in the step in which the pieces lock; they are then not put back into the grid.
bool GumoOperateBase::Step() {
  recordedOps_ = 0;
  field_ = player_->GetField();
  prevX_ = x_;
  prevY_ = y_;
  // Must come before any movement test, or the pieces' own cells in the grid would block them.
  TakeOutOfField();
  // Kept from before the movement so that PlayDropTrail can tell which pieces changed row.
  for (int i = 0; i < 4; ++i) {
    saved_[i] = pieces_[i]->GetPosition();
    savedRows_[i] = pieces_[i]->GetRow();
  }
  ReadInput();
  // The hook receives a pointer to ops_ before anything acts on it, so it can read or replace this
  // step's input. recordedOps_ goes to OnControlTaken afterwards and holds what the control code
  // took up.
  if (IReplayHook* h = GetReplayHook()) h->OnControlStep(player_->GetIndex(), &ops_);
  OnBeforeControl();
  const bool locked = ControlStep();
  if (WholeCell()) {
    y_ = std::trunc(y_);
    SyncPieces();
  }
  if (locked) {
    PlayDropTrail();
    if (IReplayHook* h = GetReplayHook()) h->OnControlTaken(player_->GetIndex(), recordedOps_);
    return true;
  }
  if (moveFrames_ == 0 && turnFlags_ == 0) x_ = static_cast<float>(column_ - 1);
  PutIntoField();
  PlayDropTrail();
  drawX_ = x_;
  drawY_ = y_;
  // In whole-cell play the grid position jumps by full rows, so the first half of a row's progress
  // is drawn half a cell higher to soften the jump.
  if (WholeCell() && fallProgress_ - std::floor(fallProgress_) < 0.5f) drawY_ -= 0.5f;
  if (IReplayHook* h = GetReplayHook()) h->OnControlTaken(player_->GetIndex(), recordedOps_);
  return false;
}

// The order matters. Turns and moves come before the fall so that they act on the height the
// player saw, and landing comes last because it tests the final position.
bool GumoOperateBase::ControlStep() {
  HandleRotation();
  HandleQuickTurn();
  AnimateRotation();
  AnimateQuickTurn();
  Move();
  Fall();
  if (CheckLanding()) return true;
  if (WholeCell()) {
    Manager* m = GetManager();
    // Sprites animate on the match's step count, or on the player's own frame when there is no
    // manager.
    const u32 steps = m != nullptr ? m->GetStepCount() : player_->GetFrame();
    for (int i = 0; i < pieceCount_; ++i) pieces_[i]->UpdateSprite(i == 0, steps);
  }
  return false;
}

void GumoOperateBase::ReadInput() {
  // Operations queued from elsewhere are merged in once and then cleared, so they act for a single
  // step.
  ops_ = pendingOps_;
  pendingOps_ = 0;
  Input::IActionInput* in = player_->GetInput();
  const ActionState a = in != nullptr ? in->Get() : ActionState{};
  u16 held = a.held;
  ops_ = static_cast<u16>(ops_ | (a.repeated & (kLeft | kRight)));
  // With both directions held, the newer press wins. Holding left and then pressing right gives
  // right; on the next step neither is newly pressed, and previousHeld_ contains only right
  // because the loser was removed, so right stays. If both are pressed in the same step, right
  // wins.
  if ((held & kLeft) != 0 && (held & kRight) != 0) {
    u16 winner;
    if ((a.pressed & kRight) != 0) {
      winner = kRight;
    } else if ((a.pressed & kLeft) != 0) {
      winner = kLeft;
    } else {
      winner = (previousHeld_ & kLeft) != 0 ? kLeft : kRight;
    }
    const u16 loser = winner == kLeft ? kRight : kLeft;
    ops_ = static_cast<u16>(ops_ & ~loser);
    held = static_cast<u16>(held & ~loser);
  }
  if ((held & kSoftDrop) != 0) ops_ |= kSoftDrop;
  // Kinds whose low four bits exceed 4 need a fresh press for a quick drop; for the others holding
  // the button is enough. A quick drop also cancels the soft drop.
  const bool quick = (pair_.kind & 0xF) > 4 ? (a.pressed & kQuickDrop) != 0 : (held & kQuickDrop) != 0;
  if (quick) {
    ops_ |= kQuickDrop;
    ops_ = static_cast<u16>(ops_ & ~kSoftDrop);
  }
  const u16 turns = static_cast<u16>(a.pressed & (kTurnLeft | kTurnRight));
  if (turns != (kTurnLeft | kTurnRight)) ops_ |= turns;
  if ((ops_ & (kTurnLeft | kTurnRight)) == 0) {
    if (turnBuffer_ > 0) ops_ |= kTurnRight;
    if (turnBuffer_ < 0) ops_ |= kTurnLeft;
  }
  // Cleared whether used or not, so that one press cannot act again on a later step.
  turnBuffer_ = 0;
  if ((ops_ & (kLeft | kRight)) == 0) {
    if (moveBuffer_ > 0) ops_ |= kRight;
    if (moveBuffer_ < 0) ops_ |= kLeft;
  }
  moveBuffer_ = 0;
  previousHeld_ = held;
}

// Lays the pieces out around the axis at the current resting rotation. Rows are written only in
// whole-cell play; otherwise CheckLanding derives each row from the piece's height.
void GumoOperateBase::SyncPieces() {
  for (int i = 0; i < pieceCount_; ++i) {
    const Off o = kOffsets[rotation_][i];
    pieces_[i]->SetColumn(column_ + o.dx);
    if (WholeCell()) pieces_[i]->SetRow(row_ + o.dy);
    pieces_[i]->SetPosition({x_ + o.dx, y_ + o.dy});
  }
}

// Puts the pieces in their new columns and lets the field adjust their height to what stands
// there. Each adjustment is applied to every piece, so the group keeps its shape and later pieces
// are tested at the shifted height. The x positions stay, because Move still has to slide them
// across.
void GumoOperateBase::SnapToColumn() {
  for (int i = 0; i < pieceCount_; ++i) pieces_[i]->SetColumn(column_ + kOffsets[rotation_][i].dx);
  for (int i = 0; i < pieceCount_; ++i) {
    float py = pieces_[i]->GetPosition().y;
    const float before = py;
    if (field_->SnapToNeighbour(pieces_[i].get(), &py)) {
      const float d = py - before;
      for (int k = 0; k < pieceCount_; ++k) {
        Vec2 p = pieces_[k]->GetPosition();
        p.y += d;
        pieces_[k]->SetPosition(p);
      }
    }
  }
  x_ = pieces_[0]->GetPosition().x;
  y_ = pieces_[0]->GetPosition().y;
  row_ = static_cast<int>(3.0f + y_);
}

void GumoOperateBase::PlayDropTrail() {
  // No trail during a quick turn or for a fall of one row or less. Unless it is a quick drop, a
  // piece must also have reached a lower row in this step.
  if ((turnFlags_ & 0xC) != 0 || fallThisStep_ <= 1.0f) return;
  Effect::Base* e = player_->GetEffect();
  if (e == nullptr) return;
  const bool quick = (recordedOps_ & kQuickDrop) != 0;
  for (int i = 0; i < pieceCount_; ++i) {
    if (quick || pieces_[i]->GetRow() > savedRows_[i])
      e->PlayDropEffect(player_->GetIndex(), pieces_[i]->GetKind(), pieces_[i]->GetPosition(), 0.0f, 8);
  }
}

bool GumoOperateBase::CanMove(int dx, int dy) {
  // The pieces are made non-collidable during the test so that they do not block each other, and
  // are restored before returning.
  for (int i = 0; i < pieceCount_; ++i) pieces_[i]->SetCollidable(false);
  float raise = 0.0f;
  // During a vertical kick the pieces may still be drawn lower than they will end. If the kicked
  // piece is at 5.0 and its target is 4.25, all pieces are tested 0.75 higher.
  if ((turnFlags_ & 0x40) != 0 && kickPiece_ < pieceCount_) {
    const float ky = pieces_[kickPiece_]->GetPosition().y;
    if (ky > kickTargetY_) raise = ky - kickTargetY_;
  }
  bool ok = true;
  for (int i = 0; i < pieceCount_ && ok; ++i) {
    if (WholeCell()) {
      ok = !field_->IsCellBlocked(pieces_[i].get(), dx, dy, nullptr);
    } else {
      ok = !field_->IsSpanBlocked(pieces_[i].get(), dx, pieces_[i]->GetPosition().y - raise + static_cast<float>(dy));
    }
  }
  for (int i = 0; i < pieceCount_; ++i) pieces_[i]->SetCollidable(true);
  return ok;
}

bool GumoOperateBase::CanPlacePiece(int i, int dx, int dy) {
  return !field_->IsSpanBlocked(pieces_[i].get(), dx, pieces_[i]->GetPosition().y + static_cast<float>(dy));
}

// outY receives a height from the field's test; the turn code uses it as the climb target when the
// cell is blocked.
bool GumoOperateBase::IsCellFree(int i, int dx, int dy, float* outY) {
  return !field_->IsCellBlocked(pieces_[i].get(), dx, dy, outY);
}

// The group may lock after more ground frames than the lock delay, or after nine stalls. DoStall
// restarts the ground time, so the stall count, which only Spawn resets, is what stops endless
// turning on the ground. A sideways slide in progress postpones the lock.
bool GumoOperateBase::IsLockDue() const {
  if (moveFrames_ > 0) return false;
  return stallCount_ >= 9 || groundFrames_ > field_->GetLockDelay();
}

void GumoOperateBase::Move() {
  if (moveFrames_ == 0 && !IsLockDue()) {
    const bool left = (ops_ & kLeft) != 0, right = (ops_ & kRight) != 0;
    const int dir = left == right ? 0 : left ? -1 : 1;
    if (dir != 0) {
      recordedOps_ = static_cast<u8>(recordedOps_ | (ops_ & (kLeft | kRight)));
      if (CanMove(dir, 0)) {
        // A sideways step suppresses the soft drop, which would otherwise speed up the fall or
        // lock the group as soon as it touched something.
        ops_ = static_cast<u16>(ops_ & ~kSoftDrop);
        column_ += dir;
        failedTurns_ = 0;
        player_->PlayPlayerSe(7);
        // Two steps of half a column make one column. column_ changes at once while x_ catches up,
        // and the first half is already applied below in this same step.
        moveFrames_ = 2;
        moveStep_ = static_cast<float>(dir) * 0.5f;
        SnapToColumn();
        for (int i = 0; i < pieceCount_; ++i) pieces_[i]->SaveStartRow();
      }
    }
  }
  if (moveFrames_ > 0) {
    ops_ = static_cast<u16>(ops_ & ~kSoftDrop);
    moveFrames_--;
    x_ += moveStep_;
  }
}

void GumoOperateBase::HandleRotation() {
  if (IsLockDue()) return;
  const u16 turnBits = static_cast<u16>(ops_ & (kTurnLeft | kTurnRight));
  if (turnsLocked_ != 0) {
    recordedOps_ = static_cast<u8>(recordedOps_ | turnBits);
    return;
  }
  // A quarter turn of 0x4000 at 0x800 per step takes eight steps.
  angleStep_ = 0x800;
  const bool cw = (ops_ & kTurnRight) != 0, ccw = (ops_ & kTurnLeft) != 0;
  const int dir = cw == ccw ? 0 : cw ? 1 : -1;
  if (dir == 0) return;
  recordedOps_ = static_cast<u8>(recordedOps_ | turnBits);
  // A new press during a normal turn first completes the old one. rotation_ already holds its
  // target, and UpdatePose must run before the flags are cleared because it still needs them for
  // the kick shift. A quick turn is not cut short: its flags remain and the press starts nothing.
  if ((turnFlags_ & 0x3) != 0) {
    angle_ = kRestAngle[rotation_];
    UpdatePose();
    turnFlags_ = 0;
    failedTurns_ = 0;
  }
  if (turnFlags_ == 0) {
    Rotate(dir);
    if (turnFlags_ != 0) {
      TurnImpact(dir > 0);
      if (WholeCell())
        for (int i = 0; i < pieceCount_; ++i) pieces_[i]->ResetAnimation();
    }
  }
}

// The shape's own function tests the cells using the old rotation and sets turnFlags_ if a turn is
// possible. Only then does rotation_ change, at once, while angle_ follows over the next steps.
// Bit 0x1 is a right turn and 0x2 a left turn; adding 3 instead of subtracting 1 takes rotation 0
// to 3 without a negative value.
void GumoOperateBase::Rotate(int dir) {
  player_->PlayPlayerSe(8);
  kickPiece_ = 0;
  kickTargetY_ = 0;
  const bool cw = dir > 0;
  if (pieceCount_ == 2) {
    cw ? TurnPairRight() : TurnPairLeft();
  } else if (pieceCount_ == 3) {
    cw ? TurnTrioRight() : TurnTrioLeft();
  } else {
    TurnQuad(dir);
  }
  if (field_ != nullptr) field_->NotifyTurn(dir < 0);
  if ((turnFlags_ & 0x3) != 0) {
    rotation_ = (turnFlags_ & 0x1) != 0 ? (rotation_ + 1) & 3 : (rotation_ + 3) & 3;
    for (int i = 0; i < pieceCount_; ++i) {
      pieces_[i]->SetColumn(column_ + kOffsets[rotation_][i].dx);
      pieces_[i]->SetRow(row_ + kOffsets[rotation_][i].dy);
    }
  }
}

// Turns while pushing the group one column sideways. The logical column changes at once; flag 0x10
// (right) or 0x20 (left) makes UpdatePose slide the pieces over as the kicked piece swings round.
void GumoOperateBase::DoKick(bool cw, int dir) {
  DoTurn(cw);
  turnFlags_ = static_cast<u8>(turnFlags_ | (dir > 0 ? 0x10 : 0x20));
  kickPiece_ = 1;
  column_ += dir;
}

// Turns while lifting the group one row. Flag 0x40 holds the kicked piece at targetY until the
// turn ends, and Fall does nothing meanwhile. The climb uses up a stall, so it cannot be repeated
// for ever.
void GumoOperateBase::DoClimb(bool cw, float targetY) {
  DoTurn(cw);
  turnFlags_ |= 0x40;
  kickPiece_ = 1;
  row_ -= 1;
  kickTargetY_ = targetY;
  stallCount_++;
  groundFrames_ = 1;
}

// The reverse of a climb: the axis goes down a row while piece 1 is held at the axis's old height.
void GumoOperateBase::DoDropDown(bool cw) {
  DoTurn(cw);
  turnFlags_ |= 0x40;
  kickPiece_ = 1;
  row_ += 1;
  kickTargetY_ = y_;
}

void GumoOperateBase::DoStall() {
  stallCount_++;
  groundFrames_ = 1;
}

// Tries the ways to turn in order of preference, starting from the old rotation: 0 has piece 1
// above the axis, 1 right, 2 below and 3 left. When no branch applies, the flags stay clear and
// the rotation is kept.
void GumoOperateBase::TurnPairRight() {
  const u32 flags = player_->GetRuleBlock().flags;
  float Y = 0;
  switch (rotation_) {
    case 0:
      // If the right cell is blocked, climbing is tried before a kick to the left, but only where
      // the rules allow it and the obstacle is low enough. With y_ at 5, a Y of 4 passes (4.25 >=
      // 4), while 3.5 fails (3.75 < 4) and leads to the kick.
      if (IsCellFree(0, 1, 0, &Y)) {
        DoTurn(true);
      } else if ((flags & kRuleClimbKick) != 0 && Y + 0.25f >= y_ - 1.0f &&
                 !((flags & kRuleNoTopKick) != 0 && row_ < 3) && IsCellFree(0, 1, -1, nullptr)) {
        DoClimb(true, Y);
      } else if (IsCellFree(0, -1, 0, nullptr)) {
        DoKick(true, -1);
      } else {
        DoRefuse();
      }
      break;
    case 1:
      // Piece 1 swings below the axis. If it would have no room one row further down, the turn
      // counts as a stall; if the cell itself is blocked, the group climbs instead, except near
      // the top under kRuleNoTopKick.
      if (IsCellFree(0, 0, 1, &Y)) {
        DoTurn(true);
        if (!CanPlacePiece(0, 0, 2)) DoStall();
      } else if ((flags & kRuleNoTopKick) != 0 && row_ < 3) {
      } else if (IsCellFree(0, 0, -1, nullptr)) {
        DoClimb(true, Y);
      }
      break;
    case 2:
      if (IsCellFree(0, -1, 0, nullptr)) {
        DoTurn(true);
      } else if (IsCellFree(0, 1, 0, nullptr)) {
        DoKick(true, 1);
      } else {
        DoRefuse();
      }
      break;
    default:
      if (IsCellFree(0, 0, -1, nullptr)) {
        DoTurn(true);
      } else if (IsCellFree(0, 0, 1, nullptr)) {
        DoDropDown(true);
      }
      break;
  }
}

// The mirror image of TurnPairRight: sides are swapped, and rotations 1 and 3 exchange their
// cases.
void GumoOperateBase::TurnPairLeft() {
  const u32 flags = player_->GetRuleBlock().flags;
  float Y = 0;
  switch (rotation_) {
    case 0:
      if (IsCellFree(0, -1, 0, &Y)) {
        DoTurn(false);
      } else if ((flags & kRuleClimbKick) != 0 && Y + 0.25f >= y_ - 1.0f &&
                 !((flags & kRuleNoTopKick) != 0 && row_ < 3) && IsCellFree(0, -1, -1, nullptr)) {
        DoClimb(false, Y);
      } else if (IsCellFree(0, 1, 0, nullptr)) {
        DoKick(false, 1);
      } else {
        DoRefuse();
      }
      break;
    case 1:
      if (IsCellFree(0, 0, -1, nullptr)) {
        DoTurn(false);
      } else if (IsCellFree(0, 0, 1, nullptr)) {
        DoDropDown(false);
      }
      break;
    case 2:
      if (IsCellFree(0, 1, 0, nullptr)) {
        DoTurn(false);
      } else if (IsCellFree(0, -1, 0, nullptr)) {
        DoKick(false, -1);
      } else {
        DoRefuse();
      }
      break;
    default:
      if (IsCellFree(0, 0, 1, &Y)) {
        DoTurn(false);
        if (!CanPlacePiece(0, 0, 2)) DoStall();
      } else if ((flags & kRuleNoTopKick) != 0 && row_ < 3) {
      } else if (IsCellFree(0, 0, -1, nullptr)) {
        DoClimb(false, Y);
      }
      break;
  }
}

// Three pieces follow the same scheme, but kickPiece_ also selects which of the two outer pieces
// guides the shift. No branch here refuses explicitly: if none fits, nothing is changed.
void GumoOperateBase::TurnTrioRight() {
  float Y = 0;
  switch (rotation_) {
    case 0:
      if (IsCellFree(0, 1, 0, &Y)) {
        DoTurn(true);
        if (!(CanPlacePiece(0, 0, 2) && CanPlacePiece(0, 1, 1))) DoStall();
      } else if (IsCellFree(0, 1, -1, nullptr)) {
        DoClimb(true, Y);
        kickPiece_ = 2;
      }
      break;
    case 1:
      if (IsCellFree(0, -1, 0, &Y)) {
        DoTurn(true);
        if (!CanPlacePiece(0, 0, 2)) DoStall();
      } else if (IsCellFree(0, 1, 1, nullptr)) {
        DoKick(true, 1);
        kickPiece_ = 2;
        if (!CanPlacePiece(0, 1, 2)) DoStall();
      } else if (IsCellFree(0, 0, -1, nullptr) && IsCellFree(0, 1, -1, nullptr)) {
        DoClimb(true, Y);
        // Climbs and kicks sideways together, so both the 0x10 and the 0x40 correction apply in
        // UpdatePose.
        turnFlags_ |= 0x10;
        column_ += 1;
        kickPiece_ = 2;
      }
      break;
    case 2:
      if (IsCellFree(0, 0, -1, &Y)) {
        DoTurn(true);
      } else if (IsCellFree(0, -1, 1, nullptr)) {
        DoDropDown(true);
        kickPiece_ = 2;
        DoStall();
      } else if (IsCellFree(0, 1, 0, nullptr) && IsCellFree(0, 1, 1, nullptr)) {
        column_ += 1;
        row_ += 1;
        // Sets the right turn, the right kick and the vertical hold directly. The target is one
        // row below the old axis height because row_ has just moved down.
        turnFlags_ = 0x1 | 0x10 | 0x40;
        kickPiece_ = 1;
        kickTargetY_ = y_ + 1.0f;
        DoStall();
      }
      break;
    default:
      if (IsCellFree(0, 1, 0, &Y)) {
        DoTurn(true);
        if (!CanPlacePiece(0, 1, 1)) DoStall();
      } else if (IsCellFree(0, -1, -1, nullptr)) {
        DoKick(true, -1);
        kickPiece_ = 2;
      }
      break;
  }
}

// Left turns for three pieces, with 0x2 and 0x20 in place of 0x1 and 0x10 in the combined cases.
void GumoOperateBase::TurnTrioLeft() {
  float Y = 0;
  switch (rotation_) {
    case 0:
      if (IsCellFree(0, -1, 0, &Y)) {
        DoTurn(false);
        if (!CanPlacePiece(0, -1, 1)) DoStall();
      } else if (IsCellFree(0, 1, -1, nullptr)) {
        DoKick(false, 1);
      }
      break;
    case 1:
      if (IsCellFree(0, 0, -1, &Y)) {
        DoTurn(false);
      } else if (IsCellFree(0, 1, 1, nullptr)) {
        DoDropDown(false);
        kickPiece_ = 1;
        DoStall();
      } else if (IsCellFree(0, -1, 0, nullptr) && IsCellFree(0, -1, 1, nullptr)) {
        column_ -= 1;
        row_ += 1;
        turnFlags_ = 0x2 | 0x20 | 0x40;
        kickPiece_ = 2;
        kickTargetY_ = y_ + 1.0f;
        DoStall();
      }
      break;
    case 2:
      if (IsCellFree(0, 1, 0, &Y)) {
        DoTurn(false);
        if (!CanPlacePiece(0, 0, 2)) DoStall();
      } else if (IsCellFree(0, -1, 1, nullptr)) {
        DoKick(false, -1);
        kickPiece_ = 2;
        if (!CanPlacePiece(0, -1, 2)) DoStall();
      } else if (IsCellFree(0, 0, -1, nullptr) && IsCellFree(0, -1, -1, nullptr)) {
        DoClimb(false, Y);
        turnFlags_ |= 0x20;
        column_ -= 1;
        kickPiece_ = 2;
      }
      break;
    default:
      if (IsCellFree(0, 0, 1, &Y)) {
        DoTurn(false);
        if (!(CanPlacePiece(0, 0, 2) && CanPlacePiece(0, -1, 1))) DoStall();
      } else if (IsCellFree(0, -1, -1, nullptr)) {
        DoClimb(false, Y);
        kickPiece_ = 1;
      }
      break;
  }
}

void GumoOperateBase::TurnQuad(int dir) {
  const bool cw = dir > 0;
  if ((pair_.kind & 0xF) == 0) {
    // The single-colour big block changes colour instead of turning.
    Next::Normal* next = player_->GetNext();
    ColorBuf::Base* colours = next != nullptr ? next->GetColorBuf() : nullptr;
    if (colours == nullptr) return;
    const u8 n = next->GetColourCount();
    const u32 c = cw ? colours->NextColour(n, pair_.colour[0]) : colours->PrevColour(n, pair_.colour[0]);
    for (int i = 0; i < 4; ++i) {
      pair_.colour[i] = c;
      pieces_[i]->SetKind(c);
    }
    return;
  }
  // Turning is not blocked for this shape. Only the two lowest pieces are checked for room
  // beneath, and the loop stops at the first blocked one so that a turn costs at most one stall.
  int checked = 0;
  for (int k = 0; k < 4 && checked < 2; ++k) {
    const int i = kBottomFirst[rotation_][k];
    if (i >= pieceCount_) continue;
    ++checked;
    if (!CanPlacePiece(i, 0, 1)) {
      DoStall();
      break;
    }
  }
  DoTurn(cw);
  // rotation_ still has its old value here, as the tables require; Rotate advances it after this
  // returns.
  const Off s = cw ? kQuadRight[rotation_] : kQuadLeft[rotation_];
  column_ += s.dx;
  x_ += static_cast<float>(s.dx);
  y_ += static_cast<float>(s.dy);
}

// Sends the impact to the column beside the axis on the side chosen from the new rotation, so it
// must be called after rotation_ has changed. A right turn from 0 ends in 1 and hits column_ + 1.
void GumoOperateBase::TurnImpact(bool clockwise) {
  if (WholeCell()) return;
  int d;
  if (clockwise) {
    d = rotation_ == 0 ? -1 : (rotation_ == 1 || rotation_ == 2) ? 1 : -1;
  } else {
    d = (rotation_ == 0 || rotation_ == 1) ? 1 : -1;
  }
  field_->PropagateImpact(column_ + d, row_, 1.0f);
}

// Rotates the offsets of rotation 0 around the axis by angle_; a quarter circle added to the angle
// gives the cosine. At 0x4000 the sine is 1 and the cosine 0, so offset (0, -1) becomes (1, 0).
void GumoOperateBase::UpdatePose() {
  const float s = Field::TableSin(angle_);
  const float c = Field::TableSin(static_cast<u16>(angle_ + 0x4000));
  for (int i = 0; i < pieceCount_; ++i) {
    const float dx = static_cast<float>(kOffsets[0][i].dx), dy = static_cast<float>(kOffsets[0][i].dy);
    pieces_[i]->SetPosition({x_ + dx * c - dy * s, y_ + dy * c + dx * s});
  }
  // The shift only ever pushes in the kick's direction. For a right kick from column 3 to 4 with
  // the piece ending on the left, the target x is 4 - 1 - 1 = 2; if the piece would swing to 1.6,
  // everything moves right by 0.4. Before that point nothing moves.
  if ((turnFlags_ & 0x30) != 0 && kickPiece_ < pieceCount_) {
    const float target = static_cast<float>(column_ - 1 + kOffsets[rotation_][kickPiece_].dx);
    const float cur = pieces_[kickPiece_]->GetPosition().x;
    float shift = target - cur;
    if ((turnFlags_ & 0x10) != 0) shift = std::max(0.0f, shift);
    if ((turnFlags_ & 0x20) != 0) shift = std::min(0.0f, shift);
    for (int i = 0; i < pieceCount_; ++i) {
      Vec2 p = pieces_[i]->GetPosition();
      p.x += shift;
      pieces_[i]->SetPosition(p);
    }
  }
  if ((turnFlags_ & 0x40) != 0 && kickPiece_ < pieceCount_) {
    const float shift = kickTargetY_ - pieces_[kickPiece_]->GetPosition().y;
    for (int i = 0; i < pieceCount_; ++i) {
      Vec2 p = pieces_[i]->GetPosition();
      p.y += shift;
      pieces_[i]->SetPosition(p);
    }
  }
  // The shifted axis becomes the base for the next step, so the kick adds up over the turn.
  x_ = pieces_[0]->GetPosition().x;
  y_ = pieces_[0]->GetPosition().y;
  for (int i = 0; i < pieceCount_; ++i) pieces_[i]->SetColumn(column_ + kOffsets[rotation_][i].dx);
  prevY_ = y_;
  row_ = static_cast<int>(y_ + 3.0f);
}

void GumoOperateBase::AnimateRotation() {
  if ((turnFlags_ & 0x3) == 0) return;
  failedTurns_ = 0;
  angle_ = static_cast<u16>((turnFlags_ & 0x1) != 0 ? angle_ + angleStep_ : angle_ - angleStep_);
  UpdatePose();
  // The low 14 bits are zero only at a quarter position, which ends the turn and releases the kick
  // flags.
  if ((angle_ & 0x3FFF) == 0) turnFlags_ = 0;
}

// After two failed turns a further turn flips the group by half a circle, swapping its ends. Flag
// 0x4 is the right flip and 0x8 the left.
void GumoOperateBase::HandleQuickTurn() {
  if (!player_->GetRuleBlock().Has(kRuleQuickTurn) || turnFlags_ != 0 || failedTurns_ < 2 || IsLockDue() ||
      turnsLocked_ != 0)
    return;
  if ((ops_ & kTurnLeft) != 0) {
    turnFlags_ = 0x8;
  } else if ((ops_ & kTurnRight) != 0) {
    turnFlags_ = 0x4;
  }
  if (angleStep_ == 0) angleStep_ = 0x800;
  player_->PlayPlayerSe(8);
  failedTurns_ = 0;
  float Y = 0;
  if (!WholeCell()) {
    // Without room below, the other piece is held at the height the field reported, so the axis
    // rises during the flip.
    if (rotation_ == 0 && !IsCellFree(0, 0, 1, &Y)) {
      turnFlags_ |= 0x40;
      stallCount_++;
      kickTargetY_ = Y;
      kickPiece_ = 1;
      groundFrames_ = 1;
    }
  } else if (rotation_ == 0) {
    if (!IsCellFree(0, 0, 1, nullptr)) DoStall();
    // The axis changes row at once, and fallProgress_ takes the opposite row so that their sum is
    // unchanged. AnimateQuickTurn then works that row off gradually.
    row_ -= 1;
    fallProgress_ += 1.0f;
    y_ -= 1.0f;
  } else {
    row_ += 1;
    fallProgress_ -= 1.0f;
    y_ += 1.0f;
  }
  rotation_ = (rotation_ + 2) & 3;
  TurnImpact((turnFlags_ & 0x8) == 0);
}

void GumoOperateBase::AnimateQuickTurn() {
  if ((pair_.kind & 0xF) > 4 || (turnFlags_ & 0xC) == 0) return;
  // At the start of a flip the fall progress is rounded to 0 or 1. Rounding to 1 is allowed seven
  // times per group; from the eighth on the real progress is kept, so flipping cannot hold up the
  // fall for ever.
  if ((angle_ & 0x7FFF) == 0) {
    if (fallProgress_ < 0.5f) {
      fallProgress_ = 0;
    } else {
      quickTurnBounces_++;
      if (quickTurnBounces_ < 8) fallProgress_ = 1.0f;
    }
  }
  // Twice the normal speed: 0x1000 per step covers the half circle in eight steps, and 8 x 0.125
  // makes up exactly the one row moved in HandleQuickTurn.
  angle_ = static_cast<u16>((turnFlags_ & 0x4) != 0 ? angle_ + 2 * angleStep_ : angle_ - 2 * angleStep_);
  if (WholeCell()) fallProgress_ += rotation_ == 0 ? 0.125f : -0.125f;
  UpdatePose();
  if ((angle_ & 0x7FFF) == 0) turnFlags_ = 0;
}

void GumoOperateBase::Fall() {
  if ((turnFlags_ & 0x40) != 0) return;
  const float base = std::trunc(y_ + fallProgress_);
  fallThisStep_ = field_->GetFallStep();
  const bool soft = (ops_ & kSoftDrop) != 0;
  if (soft && GetSoftDropSpeed() > fallThisStep_) {
    recordedOps_ |= kSoftDrop;
    fallThisStep_ = GetSoftDropSpeed();
  }
  const bool quick = player_->GetRuleBlock().Has(kRuleQuickDrop) && (ops_ & kQuickDrop) != 0;
  if (quick) {
    recordedOps_ |= kQuickDrop;
    Obj::GumoObjBase* list[4];
    for (int i = 0; i < pieceCount_; ++i) list[i] = pieces_[i].get();
    field_->ComputeLandingGuide(list, pieceCount_);
    fallThisStep_ = static_cast<float>(field_->GetRowCount());
    // The smallest distance of any piece to its landing height decides, so the group stops when
    // the first piece touches.
    for (int i = 0; i < pieceCount_; ++i)
      fallThisStep_ = std::min(fallThisStep_, pieces_[i]->GetLandingGuide() - pieces_[i]->GetPosition().y);
  } else if (soft && softDropScoring_ != 0) {
    // One point for each step in which a soft drop crosses into a new row, and none once the group
    // has touched down.
    if (std::trunc(y_ + fallProgress_ + fallThisStep_) > base && hasLanded_ == 0) {
      if (Score::Base* s = player_->GetScore()) s->AddScore(1, true);
    }
  }
  if (!WholeCell()) {
    if (quick || fallThisStep_ < 1.0f) {
      y_ += fallThisStep_;
    } else {
      // A fast fall is tested row by row so that it cannot pass through a thin obstacle. If one
      // row is free and the next is blocked, y_ grows by 2, into the obstacle, and CheckLanding
      // lifts the group back out.
      const int n = static_cast<int>(std::trunc(y_ + fallThisStep_) - base);
      int count = 0;
      for (int k = 1; k <= n && CanMove(0, k); ++k) count++;
      y_ += static_cast<float>(count + 1);
    }
  } else {
    // Whole rows are taken out of the progress: 0.75 + 0.5 gives one row and leaves 0.25. When the
    // next row is blocked, progress is held at 1.0, which WholeCellLandingTest reads as a landing.
    fallProgress_ += fallThisStep_;
    int count = 0;
    while (fallProgress_ >= 1.0f) {
      if (CanMove(0, count + 1)) {
        count++;
        fallProgress_ -= 1.0f;
      } else {
        fallProgress_ = 1.0f;
        break;
      }
    }
    row_ += count;
    y_ += static_cast<float>(count);
  }
  SyncPieces();
}

// Returns 0 for no landing, 2 when the axis piece rests or the rotation is 2, and 1 when only
// another piece rests. The upper piece of an upright pair is skipped because it stands on its
// partner.
int GumoOperateBase::WholeCellLandingTest() {
  int result = 0;
  const int lowest = static_cast<int>(field_->GetRowCount()) - 2;  // bottom playing row
  // Pairs 0 with 1 and 2 with 3. All four pieces_ exist whatever the count, so the index is valid
  // for three pieces too.
  auto partner = [](int i) { return i ^ 1; };
  for (int i = 0; i < pieceCount_; ++i) {
    if ((i == 1 && rotation_ == 0) || (i == 0 && rotation_ == 2)) continue;
    Obj::PairObj* p = pieces_[i].get();
    const Field::Cell* below = field_->GetCell(p->GetColumn(), std::min(p->GetRow(), lowest) + 1);
    const bool vertical = rotation_ == 0 || rotation_ == 2;
    if (below == nullptr || below->kind == 0) {
      p->ResetAnimation();
      if (vertical) {
        pieces_[partner(i)]->ResetAnimation();
        return result;
      }
      continue;
    }
    if (fallProgress_ >= 0.5f) {
      if (fallProgress_ >= 1.0f) {
        // This also keeps a second resting piece from landing again in the same loop: it now sees
        // less than 1 and only starts its animation.
        fallProgress_ = kLandingProgress;
        const int r = (i == 0 || rotation_ == 2) ? 2 : 1;
        result = std::max(result, r);
      }
      if (!p->IsAnimating()) p->BeginAnimation();
      if (vertical && !pieces_[partner(i)]->IsAnimating()) pieces_[partner(i)]->BeginAnimation();
    }
  }
  return result;
}

bool GumoOperateBase::CheckLanding() {
  bool landed = false;
  bool axisLanded = false;
  if (!WholeCell()) {
    float lift = 0.0f;
    for (int i = 0; i < pieceCount_; ++i) {
      Obj::PairObj* p = pieces_[i].get();
      // Rounded down: a piece just above row 3 (y a little below 0) stands in row 2, not in the
      // cell of the piece it rests on, or it would never land there.
      p->SetRow(3 + static_cast<int>(std::floor(p->GetPosition().y)));
      if (!field_->HasLanded(p)) continue;
      const float before = p->GetPosition().y;
      field_->PlaceObject(p);
      landed = true;
      // Pieces may sink in by different amounts; the largest correction is applied to the axis,
      // and SyncPieces then realigns the rest.
      lift = std::max(lift, before - p->GetPosition().y);
      if (i == 0) axisLanded = true;
    }
    if (landed) y_ -= lift;
  } else {
    const int r = WholeCellLandingTest();
    landed = r != 0;
    axisLanded = r == 2;
  }
  if (!landed) {
    groundFrames_ = 0;
  } else {
    hasLanded_ = 1;
    SyncPieces();
    // A soft drop locks on contact, without waiting for the delay, but not in the middle of a turn
    // or slide.
    if (turnFlags_ == 0 && moveFrames_ == 0 && ((ops_ & kSoftDrop) != 0 || IsLockDue())) {
      recordedOps_ |= kSoftDrop;
      Lock();
      if (softDropScoring_ != 0) {
        if (Score::Base* s = player_->GetScore()) {
          s->AddScore(1, true);
          s->MakeScoreDigits();
        }
      }
      return true;
    }
    // The first contact counts as a stall too, unless a turn in this step has already started the
    // ground time.
    if (groundFrames_ == 0) DoStall();
    // During a turn the ground time runs only while the axis itself rests.
    if (turnFlags_ == 0 || axisLanded) groundFrames_++;
  }
  const bool quick = player_->GetRuleBlock().Has(kRuleQuickDrop) && (ops_ & kQuickDrop) != 0;
  if (quick) recordedOps_ |= kQuickDrop;
  // Reached in the air as well: nine stalls make the lock due even with nothing underneath, and a
  // quick drop locks in the step of its fall.
  if (!IsLockDue() && !quick) return false;
  if (quick) {
    player_->Vibrate(9);
    field_->CountQuickDrop();
    Lock();
    return true;
  }
  if (turnFlags_ == 0 && moveFrames_ == 0) {
    Lock();
    return true;
  }
  return false;
}

// Hands the pieces to the field from the bottom up, so that a lower piece is there before the one
// above it. placed_ keeps what the field created, which may be null.
void GumoOperateBase::Lock() {
  if (WholeCell())
    for (int i = 0; i < pieceCount_; ++i)
      if (!pieces_[i]->IsAnimationEnded()) pieces_[i]->BeginAnimation();
  SyncPieces();
  lockCount_++;
  active_ = 0;
  for (int k = 0; k < 4; ++k) {
    const int i = kBottomFirst[rotation_][k];
    if (i >= pieceCount_) continue;
    placed_[i] = field_->CreateFallingObject(pieces_[i].get());
    if (placed_[i] != nullptr) pieces_[i]->SetPosition(placed_[i]->GetPosition());
  }
}

// Enters the pieces bottom first. At rest, any height correction the field makes to one piece is
// passed to the others so the group stays rigid. During a turn only the axis may shift the group;
// the other pieces get their animated position back after insertion.
void GumoOperateBase::PutIntoField() {
  const bool turning = turnFlags_ != 0;
  for (int k = 0; k < 4; ++k) {
    const int i = kBottomFirst[rotation_][k];
    if (i >= pieceCount_) continue;
    Obj::PairObj* p = pieces_[i].get();
    if (!turning || i == 0) {
      if (turning && WholeCell()) {
        Vec2 pos = p->GetPosition();
        pos.y = static_cast<float>(p->GetRow() - 3);
        p->SetPosition(pos);
      }
      const float before = p->GetPosition().y;
      field_->InsertLanding(p, true);
      const float d = p->GetPosition().y - before;
      if (d != 0.0f) {
        for (int j = 0; j < pieceCount_; ++j) {
          if (j == i) continue;
          Vec2 q = pieces_[j]->GetPosition();
          q.y += d;
          pieces_[j]->SetPosition(q);
        }
      }
    } else {
      const Vec2 keep = p->GetPosition();
      field_->InsertLanding(p, true);
      p->SetPosition(keep);
    }
  }
  // The cells actually taken are noted, since TakeOutOfField must release these and not the ones a
  // later turn assigns.
  for (int i = 0; i < pieceCount_; ++i) {
    enteredColumn_[i] = pieces_[i]->GetColumn();
    enteredRow_[i] = pieces_[i]->GetRow();
  }
  row_ = pieces_[0]->GetRow();
  x_ = pieces_[0]->GetPosition().x;
  y_ = pieces_[0]->GetPosition().y;
  SyncPieces();
  inField_ = 1;
}

// Fills out from the front and returns how many entries are valid; the remaining ones are left
// untouched. The pieces stay owned by this object.
u32 GumoOperateBase::GetPiecesBottomFirst(Obj::GumoObjBase* out[4]) const {
  u32 n = 0;
  for (int k = 0; k < 4; ++k) {
    const int i = kBottomFirst[rotation_ & 3][k];
    if (i < pieceCount_) out[n++] = pieces_[i].get();
  }
  return n;
}

// Does nothing when the pieces are not in the grid, so it can be called at any time. The current
// column and row are swapped out only for the release and then restored.
void GumoOperateBase::TakeOutOfField() {
  if (inField_ == 0) return;
  for (int k = 0; k < 4; ++k) {
    const int i = kBottomFirst[rotation_][k];
    if (i >= pieceCount_) continue;
    // Release the cell the piece took when it was entered: a turn may have moved its row since.
    Obj::PairObj* p = pieces_[i].get();
    const int column = p->GetColumn(), row = p->GetRow();
    p->SetColumn(enteredColumn_[i]);
    p->SetRow(enteredRow_[i]);
    field_->DetachFromColumn(p);
    p->SetColumn(column);
    p->SetRow(row);
  }
  inField_ = 0;
}

}  // namespace Gumo::Operate
