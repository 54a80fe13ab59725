// Attacks between players: garbage that travels from one player to others.
//
// Each chain link that sends garbage launches one attack per player of another team, or one back
// onto its sender when it offsets the sender's own pending garbage. An attack announces its
// garbage on the target's gauge while it flies and books it as reserved when the target's frame
// reaches the landing frame. Attacks are owned by their target player and stepped with it.
#pragma once
#include "src/game/rules/field/field.h"
#include "src/game/rules/player/rule_block.h"

namespace Gumo::Player {
class GumoPlayerBase;
}

namespace Gumo::Fire {

// An attack on its way to a player: a work item of the target's field.
class Obj : public Field::FieldWork {
 public:
  Obj(const Field::LinkRecord& record, u8 attacker, u8 target, u8 gaugeIndex, u32 start, u32 wait, bool offsetFlag);
  void Start();
  // One step; false once the attack is finished (or one of its players is gone).
  bool Execute() override;
  bool IsFinished() const { return finished_; }
  u32 GetAmount() const { return record_.attack; }
  bool HasArrived() const { return arrived_ != 0; }
  bool IsApplied() const { return applied_ != 0; }

 private:
  Player::GumoPlayerBase* Attacker() const;
  Player::GumoPlayerBase* Target() const;
  bool SameTeam() const;
  bool CanApply() const;
  void Apply();
  void Land();
  void ReAttack();
  void PlayHit();

  Field::LinkRecord record_;
  u8 attacker_;
  u8 target_;
  u8 gaugeIndex_;
  u32 wait_;
  u32 start_;
  float elapsed_ = 0.0f;
  u8 applied_ = 0;
  u8 arrived_ = 0;
  u8 offsetMode_ = 1;
  u32 hitKind_ = 3;
  u8 offsetFlag_;
  bool finished_ = false;
};

// The fire manager's operations.
void Attack(Player::GumoPlayerBase* attacker, bool repeat, const Field::LinkRecord& record, u32 start, u32 wait);
void OffsetFire(Player::GumoPlayerBase* player, const Field::LinkRecord& record, u32 start, u32 wait);
void Create(Player::GumoPlayerBase* attacker, Player::GumoPlayerBase* target, const Field::LinkRecord& record,
            u32 start, u32 wait, u8 gaugeIndex, bool offsetFlag);

}  // namespace Gumo::Fire
