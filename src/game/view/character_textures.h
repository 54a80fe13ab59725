// Character textures of cut-in scenes: the objects that dress a cut-in's scene
// player for a player — the colour and player-slot poses of its layers, its place from the
// project's "layouts" scene, and the player's character pictures in place of the project's
// placeholder textures — and the shared functions of the per-player character archives.
//
// The cut-ins (issue 17) derive their variants from CharacterTextureReplacement and give each
// its ApplyToPlayer; the chain variant is complete here.
#pragma once
#include <cstdint>

#include "src/game/view/scene_cells.h"

namespace gumo {
class ResTex;
class ResTideWalkProject;
class TideWalkScenePlayer;
}  // namespace gumo

namespace Gumo::P2P {

inline constexpr int kCutInPlayerSlots = 4;

// 2 with at most two players, else 4 (the cut-in layouts).
int GetCutInLayoutPlayerCount();
// GetSideCharacter (the alternate costumes) is in scene_cells.h with the archive paths.
// The manager's display slot of the player, or the player itself without a manager.
int GetDisplaySlotOrIndex(int player);

// Pose names: the slot pose of display slots 0-3 and the eight colour poses.
const char* PlayerSlotPoseName(int displaySlot);
// Colour index c = (colour key, or the player when the key is -1) mod 8 -> its pose; c 0 is
// "typ_blue", c 1 "typ_red".
const char* ColourPoseName(int player, int colourKey);

// One layer to pose: its name, whether it takes the colour pose and the slot pose. Lists end
// with an entry whose name is null.
struct PlayerLookLayer {
  const char* layer;
  bool colour;
  bool slot;
};

struct TextureReplacementInfo {
  gumo::TideWalkScenePlayer* player = nullptr;
  gumo::ResTideWalkProject* project = nullptr;
  gumo::ResTex* textures[kCutInPlayerSlots] = {};
};

class CharacterTextureReplacement {
 public:
  explicit CharacterTextureReplacement(const TextureReplacementInfo& info);
  virtual ~CharacterTextureReplacement() = default;

  // Puts player slot n's picture (textures[n]) where the variant's placeholder is.
  virtual void ApplyToPlayer(int player, gumo::ResTex* const* textures) = 0;
  virtual int GetDisplaySlot(int player) const;

  // ApplyToPlayer for each slot below GetCutInLayoutPlayerCount.
  void ApplyToAllPlayers();
  // Poses the listed layers of the scene player (first frame of the colour and/or slot pose,
  // their running animation kept); when the project has a scene "layouts", the position of the
  // cast "1p".."4p" (by player) of its layer "layouts" becomes the scene player's position.
  void ApplyPlayerLook(gumo::TideWalkScenePlayer* scenePlayer, const PlayerLookLayer* layers, int player,
                       int colourKey);
  // textures may be null (all four slots empty).
  static TextureReplacementInfo MakeTextureReplacementInfo(gumo::TideWalkScenePlayer* player,
                                                           gumo::ResTideWalkProject* project,
                                                           gumo::ResTex* const* textures);

  gumo::TideWalkScenePlayer* GetScenePlayer() const { return scenePlayer_; }
  gumo::ResTideWalkProject* GetProject() const { return project_; }
  gumo::ResTex* GetTexture(int slot) const;

 protected:
  gumo::TideWalkScenePlayer* scenePlayer_;
  gumo::ResTideWalkProject* project_;
  gumo::ResTex* textures_[kCutInPlayerSlots];
};

// The chain cut-in's dressing: kinds 2-5 have a placeholder ("dummy_cutin_chara_tex_2p_kime1",
// "..._kime2", "..._kime3", "..._hangeki"; "_4p_" with more than two players); kinds 0, 1 and 6
// have none.
class ChainCutinCharacterTextureReplacement : public CharacterTextureReplacement {
 public:
  static constexpr int kKinds = 7;
  ChainCutinCharacterTextureReplacement(const TextureReplacementInfo& info, uint32_t player, uint32_t colourKey,
                                        uint32_t kind);

  // For the cut-in's own player only: the kind's placeholder shows textures[player] for this
  // scene player (not owned).
  void ApplyToPlayer(int player, gumo::ResTex* const* textures) override;

  // The placeholder's texture index of a kind in the project, -1 when the kind has none or the
  // project lacks it.
  int32_t GetPlaceholderIndex(uint32_t kind) const { return kind < kKinds ? placeholders_[kind] : -1; }
  static const char* PlaceholderName(uint32_t kind, int layoutPlayers);
  uint32_t GetPlayer() const { return player_; }
  uint32_t GetColourKey() const { return colourKey_; }
  uint32_t GetKind() const { return kind_; }

 private:
  uint32_t player_, colourKey_, kind_;
  int32_t placeholders_[kKinds];
};

}  // namespace Gumo::P2P
