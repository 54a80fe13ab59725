// Game modes: one rule set during a match. A mode fills the rule block of every round and builds
// each player with its field, next queue, gauges, score and controllers.
//
// Only the classic rule (Gumo2Mode) is built here; the fever rule joins with its own parts.
#pragma once
#include <memory>

#include "src/game/match/match_player.h"
#include "src/game/rules/fever/chain_seed.h"
#include "src/game/rules/field/events.h"
#include "src/game/rules/player/color_buf.h"
#include "src/game/rules/player/input.h"
#include "src/game/rules/player/rule_block.h"

namespace Gumo::Player {
class GumoPlayerBase;
}

namespace Gumo::GameMode {

class Base : public IGameMode {
 public:
  Base();
  ~Base() override;

  virtual const HandicapRow& GetHandicapRow(int level) const = 0;
  // A Player::Dummy.
  IMatchPlayer* CreateDummyPlayer(int index) override;
  virtual const u16* GetChainPowerTable(const Player::GumoPlayerBase* player) const;
  virtual const ShapeTable& GetShapeTable(const Player::GumoPlayerBase* player) const;

  // Makes this the mode GetCurrentGameMode answers (tests that run several peers in one process).
  void MakeCurrent();
  void SetEffect(Effect::Base* e) { effect_ = e; }
  Effect::Base* GetEffect() const { return effect_; }
  // The match's cut-in object; the classic rule's mode marks it as playing the classic rule.
  void SetCutIn(CutIn::Base* c) {
    cutIn_ = c;
    if (c != nullptr && classic_ != 0) c->classicRule = 1;
  }
  CutIn::Base* GetCutIn() const { return cutIn_; }
  // The effect sink hears the round's reset; at its end the cut-ins clear and the round-start
  // effects stop.
  void OnRoundReset() override;
  void OnRoundEnd() override;
  // Tells the effect sink.
  void OnRoundWon(int player) override;

  // The player's controllers: CreateInput, then CreateOperate.
  void CreateControllers(Player::GumoPlayerBase* player);
  // The player's action source: the installed input factory's when there is one (tools and
  // tests), else the pads and keys of its device slot (the set-up record's pad in the
  // five-to-eight-player game, else the player index). A recorded or played replay sees (or
  // supplies) every action through its hook.
  virtual void CreateInput(Player::GumoPlayerBase* player);
  // The falling-pair controller on the player's field (a CPU's is set by SetupCpu).
  virtual void CreateOperate(Player::GumoPlayerBase* player);
  // Gives the player a CPU opponent when its set-up record asks for one (the CPU factory's work).
  virtual void SetupCpu(Player::GumoPlayerBase* player);
  // Hands a person's player to the CPU (auto play): a CPU opponent and a CPU pair controller, as
  // the installed CPU switch makes them; nothing without one.
  virtual void SwitchToCpu(Player::GumoPlayerBase* player);
  // The player's chain simulator, sized for its field (made after the field).
  void CreateChainSimulate(Player::GumoPlayerBase* player);
  // The player's next-piece queue over the match's colour buffer: in game type 2 odd players draw
  // from the second buffer when there is one; the lesson (game type 6) has its own queue.
  void CreateNext(Player::GumoPlayerBase* player, int index);
  // The rule's options in the 12-byte descriptor peers exchange (byte 1 untouched); true.
  bool ExportSettings(u8 descriptor[12]) override = 0;
  bool ImportSettings(const u8 descriptor[12]) override = 0;

  // Replaces the pads and keys as the source of every player's actions (scripts in tools and
  // tests); null restores them.
  using InputFactory = std::unique_ptr<Input::IActionInput> (*)(int index, void* context);
  void SetInputFactory(InputFactory f, void* context) {
    inputFactory_ = f;
    inputContext_ = context;
  }
  // Gives a player its CPU opponent when its set-up record asks for one (the CPU library's
  // SetupCpu); without a factory every player is steered by its input. The switch hands a person
  // to the CPU during a match (the CPU library's HandOverToCpu).
  using CpuFactory = void (*)(Player::GumoPlayerBase* player, void* context);
  void SetCpuFactory(CpuFactory f, void* context, CpuFactory cpuSwitch = nullptr) {
    cpuFactory_ = f;
    cpuContext_ = context;
    cpuSwitch_ = cpuSwitch;
  }

 protected:
  u8 classic_ = 0;
  Effect::Base* effect_ = nullptr;
  CutIn::Base* cutIn_ = nullptr;
  InputFactory inputFactory_ = nullptr;
  void* inputContext_ = nullptr;
  CpuFactory cpuFactory_ = nullptr;
  void* cpuContext_ = nullptr;
  CpuFactory cpuSwitch_ = nullptr;
};

// The classic rule.
class Gumo2Mode : public Base {
 public:
  // Registers its colour buffers with the current match manager and reads the set and round
  // counts of the game-setting store; loads pattern set 0.
  Gumo2Mode();
  ~Gumo2Mode() override;

  void BuildRuleBlock(RuleBlock& block, bool apply) override;
  IMatchPlayer* CreatePlayer(int index) override;
  const HandicapRow& GetHandicapRow(int level) const override { return ClassicHandicapRow(level); }
  const u16* GetChainPowerTable(const Player::GumoPlayerBase*) const override { return ClassicChainPowerTable(); }
  bool ExportSettings(u8 descriptor[12]) override;
  bool ImportSettings(const u8 descriptor[12]) override;
  ChainSeed::Manager& GetChainSeedManager() { return seeds_; }

 private:
  std::unique_ptr<ColorBuf::Classic> colours_[2];
  ChainSeed::Manager seeds_;
};

// The mode of the running match, or null.
Base* GetCurrentGameMode();

}  // namespace Gumo::GameMode
