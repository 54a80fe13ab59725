#include "tools/chains/chains.h"

#include "src/game/cpu/chain_simulate.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/input.h"
#include "src/game/rules/player/player.h"

namespace Gumo::Chains {

namespace {

// The setting store of a one-player classic match whose target points never fall.
void SetUpStore() {
  SetMatchAudio(nullptr);
  InitGameSettingStore();
  ResetGameSaveRecord(GetGameSaveRecord());
  ResetGumo2ModeSetting();
  GetGumo2ModeSetting()->marginTime = 0xFFFF;  // read as negative: the target points never fall
  SetupVersusMatch(1, 1, 0);
  GetPlayerSetting(0)->flags = static_cast<uint16_t>(kNormalHandicap);
}

// The tool's player is a person nobody plays: it never acts. Its pads would be read every step
// and always answer nothing (the tool has no input devices).
class NoActions final : public Input::IActionInput {
 public:
  void Update() override {}
  Input::ActionState Get() const override { return {}; }
};

}  // namespace

// Scores like a classic player: its rule block, chain powers and target points are copied from
// a real player of a headless match, so the match itself need not stay alive.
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

struct Resolver::Match {
  // The store is set up before the manager is made, as for every new match.
  Match() : manager((SetUpStore(), 1u), 1) { manager.SetGameMode(&mode); }
  // A new match and its first round on a freshly set-up store: player 0, or null when none could
  // be made.
  Player::GumoPlayerBase* Begin() {
    SetUpStore();
    manager.ResetMatch();
    manager.SetSeed(1);
    manager.ResetRound();
    manager.BeginPlay();
    auto* player = static_cast<Player::GumoPlayerBase*>(manager.GetPlayer(0));
    if (player != nullptr) player->SetInput(std::make_unique<NoActions>());
    return player;
  }
  Manager manager;
  GameMode::Gumo2Mode mode;  // after the manager: it hands the manager its colour buffers
};

struct Resolver::Sim {
  ClassicScoreOwner owner;
  ChainSimulate::GumoChainSimulateBase sim;
};

Resolver::Resolver(Engine engine) : engine_(engine), match_(std::make_unique<Match>()) {
  if (engine_ != Engine::kSim) return;
  // The simulator copies a fresh player's scoring and field sizes; then the match goes.
  Player::GumoPlayerBase* player = match_->Begin();
  Field::GumoFieldBase* field = player != nullptr ? player->GetField() : nullptr;
  if (field != nullptr) {
    sim_ = std::make_unique<Sim>();
    ClassicScoreOwner& owner = sim_->owner;
    owner.rule = player->GetRuleBlock();
    for (uint32_t i = 0; i < 99; ++i) owner.power[i] = player->GetChainPower(i);
    owner.target = player->GetTargetPoints();
    owner.speed = player->GetFieldSpeedLevel();
    sim_->sim.Init(static_cast<int>(field->GetColumnCount()), static_cast<int>(field->GetRowCount()),
                   field->GetGravityTopRow(), static_cast<int>(field->Rule().eraseCount),
                   std::make_unique<Score::Base>(&owner));
  }
  match_->manager.EndRound();
  match_.reset();
}

Resolver::~Resolver() = default;

bool Resolver::Resolve(const uint32_t* kinds78, Outcome* out, std::string* error) {
  if (engine_ == Engine::kSim) {
    if (sim_ == nullptr) {
      if (error) *error = "no player could be made";
      return false;
    }
    uint32_t garbage = 0;
    sim_->sim.LoadKinds(kinds78);
    out->chains = static_cast<uint32_t>(sim_->sim.RunChains(0, &garbage, nullptr));
    out->score = sim_->sim.GetScore();
    out->garbage = garbage;
    return true;
  }
  Player::GumoPlayerBase* player = match_->Begin();
  Field::GumoFieldBase* field = player != nullptr ? player->GetField() : nullptr;
  if (field == nullptr) {
    if (error) *error = "no player could be made";
    match_->manager.EndRound();
    return false;
  }
  field->LoadPattern(kinds78);
  bool settled = false;
  for (int step = 0; step < 200000; ++step) {
    if (field->IsControllerMode() || field->IsOut()) {
      settled = true;
      break;
    }
    match_->manager.Update();
  }
  if (settled) {
    out->chains = field->GetMaxChain();
    out->score = player->GetScoreValue();
    out->garbage = field->GetTotalAttack();
  } else if (error) {
    *error = "the field did not come to rest";
  }
  match_->manager.EndRound();
  return settled;
}

bool RunFieldLine(const std::string& line, Outcome* out, std::string* error) {
  uint32_t kinds[78];
  if (!Field::ParseFieldLine(line, kinds, error)) return false;
  Resolver resolver(Engine::kField);
  return resolver.Resolve(kinds, out, error);
}

bool RunSimLine(const std::string& line, Outcome* out, std::string* error) {
  uint32_t kinds[78];
  if (!Field::ParseFieldLine(line, kinds, error)) return false;
  static Resolver resolver(Engine::kSim);
  return resolver.Resolve(kinds, out, error);
}

}  // namespace Gumo::Chains
