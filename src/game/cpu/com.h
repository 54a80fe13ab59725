// The CPU pair controller and the set-up that makes a player a CPU player.
#pragma once

#include <cstdint>

#include "src/game/rules/player/operate.h"


namespace Gumo {
struct PlayerSettingRecord;
}

namespace Gumo::Operate {

// Steers the falling shape with the action bits of the player's CPU opponent. A player without
// one is steered by its input, as with the base controller. Presses are never buffered between
// shapes for a CPU.
class Com : public GumoOperateBase {
 public:
  using GumoOperateBase::GumoOperateBase;
  void BufferInput() override;

 protected:
  void ReadInput() override;
};

}  // namespace Gumo::Operate

namespace Gumo::Think {

// CPU level 0-9 of a set-up record: the handicap offset (-2, -1, 0, +1, +2 for levels 0-4) plus
// the strength word's CPU strength; in game types 0-2 the maximum-strength bit forces 9.
int GetCpuLevel(const PlayerSettingRecord& record, uint32_t gameType);

// Game-mode CPU factory: when the player's set-up record marks a CPU, gives the player a CPU
// opponent of the record's level and character (seeded from the match generator plus the
// player index) and a CPU pair controller; a person on handicap 0 or 1 gets the chain hint search.
void SetupCpu(Player::GumoPlayerBase* player, void* context);

// Makes a player a CPU player of the given level now (a person handed over to the CPU).
void SwitchToCpu(Player::GumoPlayerBase* player, int level);

// Game-mode CPU switch: hands the player to a CPU of its set-up record's level (auto play). Under
// net play only the peer that runs the player makes the CPU.
void HandOverToCpu(Player::GumoPlayerBase* player, void* context);

}  // namespace Gumo::Think
