#include "src/game/rules/player/pad_input.h"

#include "src/game/match/game_setting.h"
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

}  // namespace

u32 GetControllerLayout(int playerIndex) {
  const GameSettingRecord* g = GetGameSetting();
  if ((g->gameType == kGameVersus && g->playKind == kPlayLocal) || g->gameType == kGameEightPlayers) {
    const PlayerSettingRecord* rec = GetPlayerSetting(static_cast<u32>(playerIndex));
    return rec != nullptr ? rec->layout & 0x7Fu : 0u;
  }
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
