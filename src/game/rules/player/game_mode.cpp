/*
 * Builds the players of a match and tells the rest of the game which rule set is in force. A mode
 * registers itself and the tuning source when constructed and withdraws them when destroyed. A
 * classic player is put together in a fixed order: field, next queue, gauge and score first, then
 * the simulator and controllers that read them, and the CPU set-up last. Round events go on to the
 * effect and cut-in objects when these are set. The classic mode also owns the colour buffers that
 * the match manager points to.
 */
#include "src/game/rules/player/game_mode.h"

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/net_play.h"
#include "src/game/match/replay_hook.h"
#include "src/game/rules/player/operate.h"
#include "src/game/rules/player/operate_network.h"
#include "src/game/rules/player/pad_input.h"
#include "src/game/rules/player/player.h"
#include "src/game/rules/field/tuning.h"
#include "src/system/core/param.h"

namespace Gumo::GameMode {
namespace {
// Not owned. Holds the mode last constructed or made current, until that mode is destroyed.
Base* g_mode = nullptr;

// The field reads its timing values from the tuning-parameter registry of the match.
class RegistryTuning : public Field::TuningSource {
 public:
  // With no registry, or no integer parameter found under this name, the result is false and *out
  // is left untouched.
  bool FindInt(const char* name, int32_t* out) const override {
    auto* r = gumo::ParamEdit::ParameterEditor::GetInstance();
    const gumo::ParamEdit::Parameter* p = r != nullptr ? r->Find(name, gumo::ParamEdit::kParamInt) : nullptr;
    if (p == nullptr) return false;
    *out = p->AsInt();
    return true;
  }
  bool FindFloat(const char* name, float* out) const override {
    auto* r = gumo::ParamEdit::ParameterEditor::GetInstance();
    const gumo::ParamEdit::Parameter* p = r != nullptr ? r->Find(name, gumo::ParamEdit::kParamFloat) : nullptr;
    if (p == nullptr) return false;
    *out = p->AsFloat();
    return true;
  }
  uint64_t Revision() const override { return gumo::ParamEdit::ParameterEditor::Revision(); }
};
// Has no state and lives as long as the program, so one object serves every mode and the pointer
// given to SetTuningSource stays valid.
const RegistryTuning g_tuning;
}

Base* GetCurrentGameMode() { return g_mode; }
void Base::MakeCurrent() { g_mode = this; }

Base::Base() {
  g_mode = this;
  Field::SetTuningSource(&g_tuning);
}
Base::~Base() {
  // A mode that is no longer current leaves both globals alone: if B was built after A, destroying
  // A must not take the mode and the tuning source away from B.
  if (g_mode == this) {
    g_mode = nullptr;
    Field::SetTuningSource(nullptr);
  }
}

void Base::OnRoundReset() {
  if (effect_ != nullptr) effect_->Reset();
}

void Base::OnRoundWon(int player) {
  // The sink takes a byte, so the range is checked before narrowing: 256 would otherwise become
  // player 0, and -1 player 255.
  if (effect_ != nullptr && player >= 0 && player < 256) effect_->OnRoundWon(static_cast<uint8_t>(player));
}

void Base::OnRoundEnd() {
  if (cutIn_ != nullptr) cutIn_->ClearAll();
  if (effect_ != nullptr) effect_->StopStartEffects();
}

// Without a player, or without the per-character rule in its rule block, the table of character 0
// serves.
const u16* Base::GetChainPowerTable(const Player::GumoPlayerBase* player) const {
  const bool perCharacter = player != nullptr && player->GetRuleBlock().Has(kRuleCharacterTables);
  return GetCharacterChainPowerTable(perCharacter ? player->GetCharacterId() : 0);
}

const ShapeTable& Base::GetShapeTable(const Player::GumoPlayerBase* player) const {
  // Per-character shapes come before the mode's own; classic_ decides only when they do not apply.
  if (player != nullptr && player->GetRuleBlock().Has(kRuleCharacterTables))
    return GetCharacterShapeTable(player->GetCharacterId());
  return classic_ != 0 ? ClassicShapeTable() : FeverShapeTable();
}

IMatchPlayer* Base::CreateDummyPlayer(int index) { return new Player::Dummy(this, index); }

// The player's field must be set by now, because CreateOperate hands it to the pair controller.
void Base::CreateControllers(Player::GumoPlayerBase* player) {
  CreateInput(player);
  CreateOperate(player);
}

void Base::CreateInput(Player::GumoPlayerBase* player) {
  const int index = player->GetIndex();
  std::unique_ptr<Input::IActionInput> input;
  Input::MatchingQueue* queue = Input::GetWirelessQueue();
  const PlayerSettingRecord* person = GetPlayerSetting(static_cast<u32>(index));
  // Net play, a replay, a CPU record or a missing record each rule the queue out, and the choice
  // goes on to the factory or the pad even though a queue exists.
  if (queue != nullptr && !IsNetPlayRunning() && GetGameSetting()->playKind != kPlayReplay && person != nullptr &&
      !person->IsCpu()) {
    // An online match without net play: the persons' input travels in the message queue.
    // An input factory (a script) stands in for the local person's pads and keys.
    input = std::make_unique<Input::WirelessInput>(player, queue, GetGameSetting()->localSlot,
                                                   inputFactory_ != nullptr ? inputFactory_(index, inputContext_) : nullptr);
  } else if (inputFactory_ != nullptr) {
    input = inputFactory_(index, inputContext_);
  } else {
    // In the eight-player game the record's pad comes first, even under net play. In other games
    // player 3 reads device 3 offline and device 0 under net play.
    const PlayerSettingRecord* rec = GetPlayerSetting(static_cast<u32>(index));
    // Under net play the one person at this machine plays with the first device.
    const u32 device = GetGameSetting()->gameType == kGameEightPlayers && rec != nullptr ? rec->pad
                       : IsNetPlayRunning()                                            ? 0u
                                                                                       : static_cast<u32>(index);
    input = std::make_unique<Input::PadInput>(player, device);
  }
  // Comes after the choice of source, so the hook wraps whichever input was made; what it returns
  // is what the player gets.
  if (IReplayHook* h = GetReplayHook()) input = h->WrapInput(index, std::move(input));
  player->SetInput(std::move(input));
}

void Base::CreateOperate(Player::GumoPlayerBase* player) {
  if (IsNetPlayRunning()) {
    player->SetOperate(std::make_unique<Operate::Network>(player, player->GetField()));
  } else {
    player->SetOperate(std::make_unique<Operate::GumoOperateBase>(player, player->GetField()));
  }
}

void Base::CreateNext(Player::GumoPlayerBase* player, int index) {
  Manager* m = GetManager();
  ColorBuf::Base* buf = m != nullptr ? m->GetColorBuf(0) : nullptr;
  if (GetGameSetting()->gameType == 2 && (index & 1) != 0 && m != nullptr && m->GetColorBuf(1) != nullptr)
    buf = m->GetColorBuf(1);
  if (GetGameSetting()->gameType == 6) {
    player->SetNext(std::make_unique<Next::NormalLesson>(player, buf));
  } else {
    player->SetNext(std::make_unique<Next::Normal>(player, buf));
  }
}

// Reads the field's dimensions and erase count once and clones the score, so both must already be
// set on the player. Without a field no simulator is made; without a score it gets a null one.
void Base::CreateChainSimulate(Player::GumoPlayerBase* player) {
  const Field::GumoFieldBase* f = player->GetField();
  if (f == nullptr) return;
  // The simulator scores on its own copy of the player's score: the predicted chain's garbage is
  // what the player's danger test takes off the pending garbage.
  const Score::Base* score = player->GetScore();
  auto sim = std::make_unique<ChainSimulate::GumoChainSimulateBase>();
  sim->Init(static_cast<int>(f->GetColumnCount()), static_cast<int>(f->GetRowCount()), f->GetGravityTopRow(),
            static_cast<int>(f->Rule().eraseCount),
            std::unique_ptr<Score::Base>(score != nullptr ? score->Clone() : nullptr));
  player->SetChainSimulate(std::move(sim));
}

void Base::SetupCpu(Player::GumoPlayerBase* player) {
  if (cpuFactory_ != nullptr) cpuFactory_(player, cpuContext_);
}

void Base::SwitchToCpu(Player::GumoPlayerBase* player) {
  if (cpuSwitch_ != nullptr) cpuSwitch_(player, cpuContext_);
}

Gumo2Mode::Gumo2Mode() : seeds_(0) {
  // Set in the body because Base's constructor has already run with 0. SetCutIn and GetShapeTable
  // read it later.
  classic_ = 1;
  Manager* m = GetManager();
  const GameSettingRecord* g = GetGameSetting();
  // The manager must exist before the mode: without one no colour buffers are made and no counts
  // are set.
  if (m != nullptr) {
    colours_[0] = std::make_unique<ColorBuf::Classic>(m->GetRandom(), m->GetRuleBlockPtr());
    colours_[0]->SetColourCount(3);
    m->SetColorBuf(0, colours_[0].get());
    if (g->gameType == 2) {
      colours_[1] = std::make_unique<ColorBuf::Classic>(m->GetRandom(), m->GetRuleBlockPtr());
      colours_[1]->SetColourCount(3);
      m->SetColorBuf(1, colours_[1].get());
    }
    const u32 t = g->gameType;
    // Type 3 takes only the wins per set, types 0, 1 and 4 take both counts, and for other types
    // the manager's values are not touched.
    if (t == 0 || t == 1 || t == 3 || t == 4) m->SetWinsToTakeSet(GetGumo2ModeSetting()->winsToTakeSet);
    if (t == 0 || t == 1 || t == 4) m->SetSetsToWin(GetGumo2ModeSetting()->setsToWin);
  }
}

Gumo2Mode::~Gumo2Mode() {
  // The manager holds plain pointers to the buffers in colours_, which are freed right after this
  // body, so both slots are emptied first.
  if (Manager* m = GetManager()) {
    m->SetColorBuf(0, nullptr);
    m->SetColorBuf(1, nullptr);
  }
}

void Gumo2Mode::BuildRuleBlock(RuleBlock& block, bool apply) { BuildClassicRuleBlock(block, apply); }

IMatchPlayer* Gumo2Mode::CreatePlayer(int index) {
  const PlayerSettingRecord* rec = GetPlayerSetting(static_cast<u32>(index));
  if (rec == nullptr) return nullptr;
  // Character ids from set-up records may come from files or peers: outside 0..23 they read 0.
  const i32 character = rec->character < 0 ? rec->character : ClampCharacterId(rec->character);
  auto* p = new Player::GumoPlayer(this, index, rec->Team(), character);
  p->SetChainPowerStep(32);
  auto field = std::make_unique<Field::GumoFieldClassic>(p, 6, 12);
  field->SetGarbageKind(GetGumo2ModeSetting()->garbageKind);
  p->SetField(std::move(field));
  CreateNext(p, index);
  // The last argument makes the gauge classic, so offsetting takes reserved garbage first and
  // confirmed garbage last.
  auto gauge = std::make_unique<OjamaGauge::GumoOjamaGaugeBase>(p, static_cast<u32>(rec->BoostLevel()), true);
  gauge->SetIconStart(1);
  p->SetOjamaGauge(0, std::move(gauge));
  auto score = std::make_unique<Score::Base>(p);
  score->SetBoostLevel(static_cast<u32>(rec->BoostLevel()));
  p->SetScore(std::move(score));
  CreateChainSimulate(p);
  // Boosted players get a stored chain pattern at the start of each round.
  p->SetChainSeed(std::make_unique<ChainSeed::GumoChainSeedBase>(p));
  CreateControllers(p);
  // Runs after the controllers are in place, so a CPU factory can replace them.
  SetupCpu(p);
  return p;
}

bool Gumo2Mode::ExportSettings(u8 descriptor[12]) {
  ExportClassicSettings(descriptor);
  return true;
}

bool Gumo2Mode::ImportSettings(const u8 descriptor[12]) {
  ImportClassicSettings(descriptor);
  return true;
}

}  // namespace Gumo::GameMode
