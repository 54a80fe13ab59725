// The replay hook: where a running match hands its inputs, events and CPU retirement to the
// replay recorder, or takes them from the replay player.
//
// Rules: at most one hook is installed (a recorder or a player, never both); null when no replay
// is recorded or played. The game mode passes every player's action source through WrapInput
// when it builds the player; each pair controller reports the actions of every control step;
// the field's timeline events, the manager's CPU retirement and the end of every logic step are
// reported here. Main thread only.
#pragma once
#include <memory>

#include "src/game/rules/field/field_owner.h"
#include "src/game/rules/player/input.h"

namespace Gumo {

class IReplayHook {
 public:
  virtual ~IReplayHook() = default;
  // The action source player n uses this round, given the one the game mode made (may be null).
  virtual std::unique_ptr<Input::IActionInput> WrapInput(int player, std::unique_ptr<Input::IActionInput> input) = 0;
  virtual void OnChainEvent(const Field::ChainEventRecord& /*event*/) {}
  // The manager retired the CPU players after this many logic steps of the round.
  virtual void OnRetire(u32 /*step*/) {}
  // A logic step of the round ended (the step count includes it).
  virtual void AfterStep(u32 /*step*/) {}
  // Player n's pair controller has read its actions for a step: a playback puts the player's
  // recorded byte in their place.
  virtual void OnControlStep(int /*player*/, u16* /*ops*/) {}
  // The actions that took effect in the control step player n just ran (moves and turns tried,
  // soft and quick drops carried out): the recorder keeps one such byte per control step.
  virtual void OnControlTaken(int /*player*/, u8 /*taken*/) {}
};

void SetReplayHook(IReplayHook* hook);
IReplayHook* GetReplayHook();

}  // namespace Gumo
