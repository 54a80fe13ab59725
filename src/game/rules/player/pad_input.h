// A person's actions read from the pads and keys of one input player, through the game input
// (controller layout, pressed edges, the game's auto-repeat).
//
// Rules:
// - The controller layout: in a local versus match (game type 1, play kind 0) and in the
//   five-to-eight-player game (type 4) the player's own set-up record chooses it (bits 0-6 of its
//   layout byte); otherwise bits 13-16 of the active user's option word.
// - While the player's rule block forbids turning (flag 0x2000) no rotation comes through, from
//   a pad or from the keyboard.
// - Update runs once per game step (the player calls it); the input facade must have been
//   updated for the frame before.
#pragma once
#include <memory>

#include "src/game/rules/player/input.h"
#include "src/system/input/game_input.h"

namespace Gumo::Player {
class GumoPlayerBase;
}

namespace Gumo::Input {

class PadInput final : public IActionInput {
 public:
  // device: the input player (0-3) whose buttons this player reads.
  PadInput(const Player::GumoPlayerBase* player, u32 device);
  void Update() override { input_.Update(); }
  ActionState Get() const override;
  u32 GetDevice() const { return input_.InputPlayer(); }
  int PadPlayer() const override { return static_cast<int>(input_.InputPlayer()); }

 private:
  GumoInputBase input_;
};

// A person's actions carried between the machines of an online match without net play, through
// the lobby's per-frame message queue (three frames of delay): the local person's own buttons go
// out in its entries, a remote person's come from its member's entries. A source (a script in
// tools and tests) may stand in for the local person's pads and keys.
class WirelessInput final : public IActionInput {
 public:
  WirelessInput(Player::GumoPlayerBase* player, MatchingQueue* queue, int localSlot,
                std::unique_ptr<IActionInput> localSource = nullptr);
  void Update() override { input_.Update(); }
  ActionState Get() const override;
  bool HasRemoteInput() const override { return input_.HasRemoteInput(); }
  bool HasPendingInput() const override { return !input_.IsLocal() && input_.RingCount() > 0; }
  void ReceiveRemoteInput() override { input_.ReceiveInput(); }
  void ResetDelay() override { input_.ResetDelay(); }
  // The local person reads this machine's first input player; a remote person no pad here.
  int PadPlayer() const override { return input_.IsLocal() ? static_cast<int>(input_.InputPlayer()) : -1; }
  const Wireless& wireless() const { return input_; }

 private:
  std::unique_ptr<IActionInput> source_;
  Wireless input_;
};

// The message queue of the running online match without net play (null: none). The online
// layer installs it while such a match runs; the game mode then gives every person a
// WirelessInput.
void SetWirelessQueue(MatchingQueue* queue);
MatchingQueue* GetWirelessQueue();

// The controller layout a player's set-up chooses (see the rules above).
u32 GetControllerLayout(int playerIndex);

}  // namespace Gumo::Input
