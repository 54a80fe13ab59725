/*
 * Turns pads, keys or a message queue into one player's action state. Both input classes build a
 * set of hooks around their player, through which the shared game input learns the layout, the
 * turning ban and, for the queue, the player's frame and state. Get then reports the held, pressed
 * and repeated bits as the input object has them.
 */
#include "src/game/rules/player/pad_input.h"

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/rules/player/player.h"

namespace Gumo::Input {
namespace {

GameInputHooks HooksOf(const Player::GumoPlayerBase* player) {
  GameInputHooks h;
  const int index = player != nullptr ? player->GetIndex() : 0;
  h.controllerLayout = [index] { return GetControllerLayout(index); };
  h.rotationLocked = [player] { return player != nullptr && player->GetRuleBlock().Has(kRuleNoTurning); };
  return h;
}

MatchingQueue* g_wirelessQueue = nullptr;

}  // namespace

void SetWirelessQueue(MatchingQueue* queue) { g_wirelessQueue = queue; }
MatchingQueue* GetWirelessQueue() { return g_wirelessQueue; }

namespace {

// The hooks keep the raw player pointer, so the player must outlive the input built from them.
GameInputHooks WirelessHooksOf(Player::GumoPlayerBase* player) {
  GameInputHooks h = HooksOf(player);
  const int index = player->GetIndex();
  h.acceptsInput = [player] { return player->IsActive(); };
  h.playerState = [index] {
    const Manager* m = GetManager();
    return m != nullptr ? static_cast<int>(m->GetPlayerState(index)) : 0;
  };
  h.playerFrame = [player] { return player->GetFrame(); };
  h.setRemoteFrame = [player](uint32_t frame) { player->SetInputFrame(frame); };
  return h;
}

GameInputHooks WithSource(GameInputHooks h, IActionInput* source) {
  if (source != nullptr) {
    h.localActions = [source] {
      // The source advances inside the read, one update for each call of this hook.
      source->Update();
      return static_cast<uint8_t>(source->Get().held);
    };
  }
  return h;
}

}  // namespace

// source_ must stay declared before input_: it is then filled first and destroyed last, while the
// hook made in WithSource keeps only a raw pointer to it.
WirelessInput::WirelessInput(Player::GumoPlayerBase* player, MatchingQueue* queue, int localSlot,
                             std::unique_ptr<IActionInput> localSource)
    : source_(std::move(localSource)),
      input_(WithSource(WirelessHooksOf(player), source_.get()), 0, queue, player->GetIndex(), localSlot) {}

ActionState WirelessInput::Get() const {
  ActionState s;
  s.held = input_.Held();
  s.pressed = input_.Triggered();
  s.repeated = input_.Repeat();
  return s;
}

u32 GetControllerLayout(int playerIndex) {
  const GameSettingRecord* g = GetGameSetting();
  if ((g->gameType == kGameVersus && g->playKind == kPlayLocal) || g->gameType == kGameEightPlayers) {
    const PlayerSettingRecord* rec = GetPlayerSetting(static_cast<u32>(playerIndex));
    return rec != nullptr ? rec->layout & 0x7Fu : 0u;
  }
  // An option word of 0x6000 gives layout 3; without options the layout is 0.
  const u32* options = GetGameSaveOptions();
  return options != nullptr ? (*options >> 13) & 0xFu : 0u;
}

PadInput::PadInput(const Player::GumoPlayerBase* player, u32 device) : input_(HooksOf(player), device) {}

ActionState PadInput::Get() const {
  ActionState s;
  s.held = input_.Held();
  s.pressed = input_.Triggered();
  s.repeated = input_.Repeat();
  return s;
}

}  // namespace Gumo::Input
