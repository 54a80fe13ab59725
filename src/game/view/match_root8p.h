// The match scene root of scenes 26-29 (three and four players): the same match task as scene
// 15's root, with the four-column view. The screen is divided into four equal columns, one per
// display slot; with three or more players display slot n is player n, so a player always stands
// in its own column and an unused column shows only its frame.
//
// Rules of this system:
// - Scenes 26, 27, 28 and 29 share one factory (RegisterMatchScenes8P); the scene assumes at
//   most four players.
// - It opens the view archive "gumo/gumo8P/gumo8P.narc" for its life: the chain-hint badges
//   (member 0) and the frame texture (member 2) that the stage background loads per match.
// - What it changes of scene 15's root: its field panels (field_panel8p.h), background and
//   boost icons and fever gauges (stage_bg8p.h), win counter, name strips and
//   icons; the right-hand two columns take a character's second field background; the player
//   icons come from the smallest icon size; the digits the panels draw from the number texture
//   (the fever timer, the "+time" effect) are its small 32 x 36 cells. Everything else (the match sequence, effects,
//   cut-ins, menus, result windows, replays) is scene 15's.
// - Main thread only.
#pragma once
#include "src/game/view/match_root.h"

namespace Gumo::P8P {

class cGumo8P : public P2P::cGumo2P {
 public:
  explicit cGumo8P(gumo::TaskBase* parent);
  ~cGumo8P() override;

  void Init() override;
  void EndRound() override;
  void CreatePlayerIcon(u32 player, bool asynchronous) override;
  void CreatePlayerPanel(u32 player) override;
  void CreateFieldPanel(u32 player, i32 extra) override;
  void CreateIconDisplay() override;
  void CreateBackground() override;
  void LoadSceneTextures() override;

  u32 GetViewArchive() const { return viewArchive_; }

 protected:
  std::unique_ptr<GameMode::Base> CreateGameMode(u32 rule) override;
  void CreateWinCounter() override;
  void CreateNameDisplay() override;
  bool ShowsLinkLevel() const override;
  bool IsRightSide(u32 displaySlot) const override { return displaySlot >= 2; }
  const char* GetSmallIconArchive() const override;

 private:
  u32 viewArchive_ = kNoArchive;
};

// Registers the scene factory of scenes 26-29.
void RegisterMatchScenes8P();

}  // namespace Gumo::P8P
