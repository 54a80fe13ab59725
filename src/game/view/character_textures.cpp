/*
 * Chooses pose names, layout casts and placeholder textures for a player and applies them to a
 * scene player. The base class copies the picture pointers and walks the layout's slots, leaving
 * the texture swap to the derived ApplyToPlayer. Posing and placing in ApplyPlayerLook is a
 * separate step that the caller makes itself. Scene player, project and pictures are borrowed
 * pointers that are not released here, so they must outlive the calls that use them.
 */
#include "src/game/view/character_textures.h"

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"

namespace Gumo::P2P {
namespace {

constexpr const char* kSlotPoses[kCutInPlayerSlots] = {"typ_1p", "typ_2p", "typ_3p", "typ_4p"};
constexpr const char* kColourPoses[8] = {"typ_red",    "typ_green",  "typ_blue",     "typ_yellow",
                                         "typ_emerald", "typ_orange", "typ_deepblue", "typ_purple"};
// Colour index -> entry of kColourPoses.
constexpr int kColourPoseOfIndex[8] = {2, 0, 1, 3, 4, 5, 6, 7};
constexpr const char* kLayoutCasts[kCutInPlayerSlots] = {"1p", "2p", "3p", "4p"};

constexpr const char* kChainPlaceholders2P[4] = {
    "dummy_cutin_chara_tex_2p_kime1", "dummy_cutin_chara_tex_2p_kime2", "dummy_cutin_chara_tex_2p_kime3",
    "dummy_cutin_chara_tex_2p_hangeki"};
constexpr const char* kChainPlaceholders4P[4] = {
    "dummy_cutin_chara_tex_4p_kime1", "dummy_cutin_chara_tex_4p_kime2", "dummy_cutin_chara_tex_4p_kime3",
    "dummy_cutin_chara_tex_4p_hangeki"};

}  // namespace

int GetCutInLayoutPlayerCount() { return GetPlayerCount() <= 2 ? 2 : 4; }

int GetDisplaySlotOrIndex(int player) {
  const Manager* m = GetManager();
  return m != nullptr ? m->GetDisplaySlot(player) : player;
}

// The mask keeps out-of-range slots inside the four-entry table; slot 5 reads entry 1.
const char* PlayerSlotPoseName(int displaySlot) { return kSlotPoses[displaySlot & 3]; }

const char* ColourPoseName(int player, int colourKey) {
  const int key = colourKey == -1 ? player : colourKey;
  // The remainder of a negative number is negative or zero in C++, so 8 is added before the second
  // remainder. Key -3 gives -3, then 5, and ends at "typ_orange".
  const int c = ((key % 8) + 8) % 8;
  return kColourPoses[kColourPoseOfIndex[c]];
}

CharacterTextureReplacement::CharacterTextureReplacement(const TextureReplacementInfo& info)
    : scenePlayer_(info.player), project_(info.project) {
  for (int i = 0; i < kCutInPlayerSlots; ++i) textures_[i] = info.textures[i];
}

int CharacterTextureReplacement::GetDisplaySlot(int player) const { return GetDisplaySlotOrIndex(player); }

gumo::ResTex* CharacterTextureReplacement::GetTexture(int slot) const {
  return slot >= 0 && slot < kCutInPlayerSlots ? textures_[slot] : nullptr;
}

void CharacterTextureReplacement::ApplyToAllPlayers() {
  const int count = GetCutInLayoutPlayerCount();
  // Slots without a picture are passed on too, so an ApplyToPlayer override has to cope with a
  // null entry as well as with players that are not its own.
  for (int slot = 0; slot < count; ++slot) ApplyToPlayer(slot, textures_);
}

void CharacterTextureReplacement::ApplyPlayerLook(gumo::TideWalkScenePlayer* scenePlayer,
                                                  const PlayerLookLayer* layers, int player, int colourKey) {
  if (scenePlayer == nullptr) return;
  const char* colourPose = ColourPoseName(player, colourKey);
  // The slot goes through the virtual GetDisplaySlot, so a variant can force another slot pose.
  // The colour pose depends on the player and key alone.
  const char* slotPose = PlayerSlotPoseName(GetDisplaySlot(player));
  // Both a null list and an entry with a null name end the loop. Layers the scene lacks are
  // skipped, so one list can serve scenes with different layers.
  for (const PlayerLookLayer* l = layers; l != nullptr && l->layer != nullptr; ++l) {
    const gumo::TideWalkLayerHandle layer = scenePlayer->GetLayer(l->layer);
    if (!layer) continue;
    if (l->colour) scenePlayer->SampleAnimationStart(layer, colourPose);
    if (l->slot) scenePlayer->SampleAnimationStart(layer, slotPose);
  }
  float pos[2], scale[2];
  // The cast is chosen by player index, not by display slot. When the lookup fails the scene
  // player keeps its position; the scale that is read along with it is not applied.
  if (project_ != nullptr && player >= 0 && player < kCutInPlayerSlots &&
      project_->GetCastPlacement("layouts", "layouts", kLayoutCasts[player], pos, scale)) {
    // The placement is read y-up (x, -y); the scene player's position grows downwards.
    scenePlayer->SetPosition(pos[0], -pos[1]);
  }
}

TextureReplacementInfo CharacterTextureReplacement::MakeTextureReplacementInfo(gumo::TideWalkScenePlayer* player,
                                                                               gumo::ResTideWalkProject* project,
                                                                               gumo::ResTex* const* textures) {
  TextureReplacementInfo info;
  info.player = player;
  info.project = project;
  for (int i = 0; i < kCutInPlayerSlots; ++i) info.textures[i] = textures != nullptr ? textures[i] : nullptr;
  return info;
}

const char* ChainCutinCharacterTextureReplacement::PlaceholderName(uint32_t kind, int layoutPlayers) {
  // This range check also protects the table index: kind 2 reads entry 0 and kind 5 reads entry 3,
  // the "hangeki" name.
  if (kind < 2 || kind > 5) return nullptr;
  return (layoutPlayers <= 2 ? kChainPlaceholders2P : kChainPlaceholders4P)[kind - 2];
}

ChainCutinCharacterTextureReplacement::ChainCutinCharacterTextureReplacement(const TextureReplacementInfo& info,
                                                                             uint32_t player, uint32_t colourKey,
                                                                             uint32_t kind)
    : CharacterTextureReplacement(info), player_(player), colourKey_(colourKey), kind_(kind) {
  // All kinds are looked up once for the layout in force now, so a later change of player count
  // does not alter the indices. A missing name or project is stored as -1.
  const int layoutPlayers = GetCutInLayoutPlayerCount();
  for (uint32_t k = 0; k < kKinds; ++k) {
    const char* name = PlaceholderName(k, layoutPlayers);
    placeholders_[k] = name != nullptr && project_ != nullptr ? project_->FindTextureIndex(name) : -1;
  }
}

void ChainCutinCharacterTextureReplacement::ApplyToPlayer(int player, gumo::ResTex* const* textures) {
  if (scenePlayer_ == nullptr || textures == nullptr || player < 0 || player >= kCutInPlayerSlots) return;
  // ApplyToAllPlayers calls this for every layout slot, and this test lets just the cut-in's own
  // player through. Negative players were refused above, so the cast cannot turn one into a match.
  if (static_cast<uint32_t>(player) != player_) return;
  const int32_t index = GetPlaceholderIndex(kind_);
  // Without a placeholder or a picture the scene keeps the texture it already has.
  if (index < 0 || textures[player] == nullptr) return;
  scenePlayer_->ReplaceTexture(index, textures[player], false);
}

}  // namespace Gumo::P2P
