#include "tools/chains/chains.h"

#include <memory>

#include "src/game/cpu/chain_simulate.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/player.h"

namespace Gumo::Chains {

namespace {

// Scores like a classic player: its rule block, chain powers and target points are copied from
// a real player of a headless match made once, so the match itself need not stay alive.
struct ClassicScoreOwner : Score::Owner {
  const RuleBlock& GetRuleBlock() const override { return rule; }
  uint32_t GetChainPower(uint32_t i) const override { return power[i < 99 ? i : 98]; }
  uint32_t GetTargetPoints() const override { return target; }
  uint32_t GetFieldSpeedLevel() const override { return speed; }
  RuleBlock rule{};
  uint32_t power[99] = {};
  uint32_t target = 70;
  uint32_t speed = 0;
};

struct SimEngine {
  SimEngine() {
    SetMatchAudio(nullptr);
    InitGameSettingStore();
    ResetGameSaveRecord(GetGameSaveRecord());
    ResetGumo2ModeSetting();
    GetGumo2ModeSetting()->marginTime = 0xFFFF;
    SetupVersusMatch(1, 1, 0);
    GetPlayerSetting(0)->flags = static_cast<uint16_t>(kNormalHandicap);
    Manager manager(1, 1);
    GameMode::Gumo2Mode mode;  // after the manager: it hands the manager its colour buffers
    manager.SetGameMode(&mode);
    manager.ResetMatch();
    manager.SetSeed(1);
    manager.ResetRound();
    manager.BeginPlay();
    auto* player = static_cast<Player::GumoPlayerBase*>(manager.GetPlayer(0));
    Field::GumoFieldBase* field = player != nullptr ? player->GetField() : nullptr;
    if (field == nullptr) return;
    owner.rule = player->GetRuleBlock();
    for (uint32_t i = 0; i < 99; ++i) owner.power[i] = player->GetChainPower(i);
    owner.target = player->GetTargetPoints();
    owner.speed = player->GetFieldSpeedLevel();
    sim.Init(static_cast<int>(field->GetColumnCount()), static_cast<int>(field->GetRowCount()),
             field->GetLandTopRow(), static_cast<int>(field->Rule().eraseCount),
             std::make_unique<Score::Base>(&owner));
    manager.EndRound();
    ready = true;
  }
  ClassicScoreOwner owner;
  ChainSimulate::GumoChainSimulateBase sim;
  bool ready = false;
};

}  // namespace

bool RunSimLine(const std::string& line, Outcome* out, std::string* error) {
  uint32_t kinds[78];
  if (!Field::ParseFieldLine(line, kinds, error)) return false;
  static SimEngine engine;
  if (!engine.ready) {
    if (error) *error = "no player could be made";
    return false;
  }
  engine.sim.LoadKinds(kinds);
  uint32_t garbage = 0;
  out->chains = static_cast<uint32_t>(engine.sim.RunChains(0, &garbage, nullptr));
  out->score = engine.sim.GetScore();
  out->garbage = garbage;
  return true;
}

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
