#include "src/game/cpu/com.h"

#include <algorithm>
#include <memory>

#include "src/game/cpu/entertainment.h"
#include "src/game/cpu/think.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/net_play.h"
#include "src/game/rules/player/operate_network.h"
#include "src/system/core/random.h"
#include "src/game/rules/player/player.h"

namespace Gumo::Operate {

void Com::BufferInput() {
  if (player_->GetThink() == nullptr) GumoOperateBase::BufferInput();
}

void Com::ReadInput() {
  Think::IBase* think = player_->GetThink();
  if (think == nullptr) {
    GumoOperateBase::ReadInput();
    return;
  }
  ops_ = think->GetOperation(this);
}

}  // namespace Gumo::Operate

namespace Gumo::Think {
namespace {

constexpr int kLevelOffset[8] = {-2, -1, 0, 1, 2, 0, 0, 0};

void MakeCpu(Player::GumoPlayerBase* player, int level) {
  const Params params = GetParams(GetCharacterCpuParam(player->GetCharacterId()), level);
  Manager* m = GetManager();
  // Under net play only the peer that runs the CPU makes it: drawing from the match generator
  // would put the peers' generators out of step, so the CPU's seed comes from the program's own.
  const bool netPlay = IsNetPlayRunning();
  const uint32_t seed = netPlay ? gumo::SysRand(0) : (m != nullptr ? m->Rand(0) : 0u) + player->GetIndex();
  player->SetThink(std::make_unique<Base>(player, params, seed));
  if (netPlay) {
    player->SetOperate(std::make_unique<Operate::Network>(player, player->GetField()));
  } else {
    player->SetOperate(std::make_unique<Operate::Com>(player, player->GetField()));
  }
}

}  // namespace

int GetCpuLevel(const PlayerSettingRecord& rec, uint32_t gameType) {
  if (gameType <= 2 && (rec.strength & 0x1) != 0) return 9;
  const int level = kLevelOffset[rec.flags & 0x7] + (rec.strength >> 2);
  return std::clamp(level, 0, 9);
}

void SetupCpu(Player::GumoPlayerBase* player, void*) {
  if (player == nullptr || player->GetField() == nullptr) return;
  const PlayerSettingRecord* rec = GetPlayerSetting(player->GetIndex());
  if (rec == nullptr) return;
  if (rec->IsCpu() || (rec->layout & kLayoutSubstitute) != 0) {
    // Under net play a CPU thinks only on the peer that runs it; the others replay its operations.
    NetPlay* np = GetNetPlay();
    if (np == nullptr || np->IsLocallyControlled(player->GetIndex())) MakeCpu(player, GetCpuLevel(*rec, GetGameSetting()->gameType));
  } else if (rec->HandicapLevel() <= 1) {
    // People on the two easiest handicaps are shown where their chains would start.
    auto hints = std::make_unique<ChainSimulate::Entertainment>();
    hints->InitHints(player->GetField());
    player->SetEntertainmentSimulate(std::move(hints));
  }
}

void SwitchToCpu(Player::GumoPlayerBase* player, int level) {
  if (player == nullptr || player->GetField() == nullptr) return;
  NetPlay* np = GetNetPlay();
  if (np != nullptr && !np->IsLocallyControlled(player->GetIndex())) return;
  MakeCpu(player, std::clamp(level, 0, 9));
}

void HandOverToCpu(Player::GumoPlayerBase* player, void*) {
  if (player == nullptr) return;
  const PlayerSettingRecord* rec = GetPlayerSetting(player->GetIndex());
  if (rec == nullptr) return;
  SwitchToCpu(player, GetCpuLevel(*rec, GetGameSetting()->gameType));
}

}  // namespace Gumo::Think
