#include "tools/chains/chains.h"

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/player.h"

namespace Gumo::Chains {

bool RunFieldLine(const std::string& line, Outcome* out, std::string* error) {
  uint32_t kinds[78];
  if (!Field::ParseFieldLine(line, kinds, error)) return false;
  SetMatchAudio(nullptr);
  InitGameSettingStore();
  ResetGameSaveRecord(GetGameSaveRecord());
  ResetGumo2ModeSetting();
  GetGumo2ModeSetting()->marginTime = 0xFFFF;  // read as negative: the target points never fall
  SetupVersusMatch(1, 1, 0);
  GetPlayerSetting(0)->flags = static_cast<uint16_t>(kNormalHandicap);
  Manager manager(1, 1);
  GameMode::Gumo2Mode mode;
  manager.SetGameMode(&mode);
  manager.ResetMatch();
  manager.SetSeed(1);
  manager.ResetRound();
  manager.BeginPlay();
  auto* player = static_cast<Player::GumoPlayerBase*>(manager.GetPlayer(0));
  Field::GumoFieldBase* field = player != nullptr ? player->GetField() : nullptr;
  if (field == nullptr) {
    if (error) *error = "no player could be made";
    return false;
  }
  field->LoadPattern(kinds);
  bool settled = false;
  for (int step = 0; step < 200000; ++step) {
    if (field->IsControllerMode() || field->IsOut()) {
      settled = true;
      break;
    }
    manager.Update();
  }
  if (!settled) {
    if (error) *error = "the field did not come to rest";
    return false;
  }
  out->chains = field->GetMaxChain();
  out->score = player->GetScoreValue();
  out->garbage = field->GetTotalAttack();
  manager.EndRound();
  return true;
}

}  // namespace Gumo::Chains
