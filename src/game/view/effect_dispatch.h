// Effect dispatcher: the match view's implementation of the rules engine's effect sink. For each
// game event (chains, erasures, attacks and their arrival, all clears, garbage, losses, wins,
// fever time added) it creates the short-lived effect tasks of the chain fonts, attack fire,
// all-clear titles, piece and garbage effects, round and result effects and UI animation effects
// in the right player's field panel, and answers the queries of those tasks.
//
// Rules of this system:
// - One dispatcher per match scene, made by the scene root's Init (a work item of the root). It
//   owns the eight effect textures (the rules engine's effect texture table), two full-screen
//   fade overlays, the per-player effect counts and weak handles of the round-start effects; the
//   root keeps the four effect UI projects.
// - Effect tasks run in task layer 6 (the match sequence kills that layer at every round end).
//   A task "owned by the player" is a child of the player's field panel, which the scene root
//   makes and kills with the player's round; the others are children of the panel or the root.
// - Player numbers index arrays of kPlayers (8) entries: numbers outside them make nothing.
// - Times scale with the match manager's play speed; effects never divide by a flight time
//   without checking it.
// - Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "src/game/rules/field/events.h"
#include "src/graphic/draw_list.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTex;
class ResTideWalkProject;
}  // namespace gumo

namespace Gumo::P2P {

class cGumo2P;
class GumoField2P;

// A full-screen colour overlay over the whole target and the letterbox margins.
class FadeDraw final : public gumo::DrawList::Obj {
 public:
  explicit FadeDraw(gumo::TaskBase* owner);
  void Draw() override;
  uint16_t colour = 0;  // RGB555
  uint8_t alpha = 0;
};

class Effect2P : public Effect::Base, public gumo::TaskBase::WorkClass {
 public:
  static constexpr int kPlayers = 8;
  // The four effect UI projects the scene root keeps (its EffectProject order).
  enum Project : int { kProjectAttack, kProjectBigChain, kProjectOjamaDrop, kProjectDamageField, kProjectCount };

  explicit Effect2P(cGumo2P* owner);
  ~Effect2P() override;

  // Creates the effect textures and has the scene root load the effect projects.
  void LoadTextures();
  // Once a frame (the scene root's update).
  void StepFrame();

  // ---- The rules engine's events.
  void Reset() override;
  void StopStartEffects() override;
  void PlayChainCount(uint8_t player, Vec2 cell, uint32_t number, uint32_t countKind, uint32_t shrink) override;
  void PlayEraseFire(uint8_t from, uint32_t to, Vec2 cell, uint32_t frames, uint32_t strength,
                     uint32_t colour) override;
  void PlayEraseFireDirect(uint8_t from, uint32_t to, uint32_t frames, uint32_t strength, uint32_t colour) override;
  void PlayFireHit(uint8_t from, uint8_t to, uint32_t strength, uint32_t colour, uint32_t hitKind) override;
  void PlayGameStart() override;
  bool IsGameStartDone() override;
  void PlayLoseFont(uint8_t player) override;
  void PlayWinFont(uint8_t player) override;
  void PlayEraseEffect(uint8_t player, Vec2 position, uint32_t strength) override;
  void PlayPop(uint8_t player, Vec2 cell, uint32_t kind) override;
  void PlayFieldDamage(uint8_t player) override;
  void PlayAllClear(uint8_t player) override;
  void PlayAllClearClassic(uint8_t player) override;
  void PlayDropEffect(uint8_t player, uint32_t kind, Vec2 cell, float top, uint32_t frames) override;
  void PlayHardGarbageBreak(uint8_t player, Vec2 cell) override;
  void PlayLoseByAttack(uint8_t player, float frames) override;
  void PlayGarbageFall(uint8_t player, Vec2 cell, float delay) override;
  void PlayGarbageDrop(uint8_t player, Vec2 cell) override;
  // The win counter's mark flies for the player.
  void OnRoundWon(uint8_t player) override;

  // ---- Events of the presentation itself (no rules-engine caller).
  void PlayChainFont(uint8_t player, Vec2 cell, uint8_t number);
  void PlayChainFontAlt(uint8_t player, Vec2 cell, uint8_t number);
  void PlayAddChainFont(uint8_t player, Vec2 cell, uint8_t number);
  void PlayAttackFire(uint8_t from, uint8_t to, Vec2 cell, uint32_t frames, uint8_t strength, uint32_t colour);
  void PlayAttackFireAlt(uint8_t from, uint8_t to, uint32_t frames, uint8_t strength, uint32_t colour);
  void PlayInfoBoost();
  void PlayPopAlt(uint8_t player, Vec2 cell, uint32_t kind);
  void PlayGarbageStamp(uint8_t player, int32_t count);
  void SetFadeOverlay(uint8_t alpha, uint8_t drawLayer, int32_t player);
  void PlayAllClearBigRush(uint8_t player, uint32_t bonus);
  // The fever display's time-add: the position is in screen pixels.
  void PlayFeverTimeAdd(uint8_t player, Vec2 position, uint32_t frames);
  void DismissResultFonts();

  // ---- Queries and callbacks of the effect tasks.
  gumo::ResTex* GetDrawTarget(int n) const;
  gumo::ResTideWalkProject* GetProject(int n) const;
  uint32_t GetPlayerEffectValue(uint8_t player) const;
  void OnPopEnd(uint8_t player);
  void OnHardGarbageEffectEnd(uint8_t player);
  void OnFireEffectEnd(uint8_t player, uint32_t colour);
  void PlayAllClearStars(uint8_t player, Vec2 position, int drawLayer);
  uint8_t GetFadeOverlayAlpha(uint8_t kind) const;
  // The win or lose title of the player ends (DismissResultFonts; players out of range: true).
  bool IsResultFontDismissed(uint8_t player) const;
  uint8_t GetLivePops(uint8_t player) const { return player < kPlayers ? players_[player].livePops : 0; }
  uint8_t GetLiveHardGarbageParts(uint8_t player) const {
    return player < kPlayers ? players_[player].liveHardGarbageParts : 0;
  }
  gumo::TaskBase* GetGameStartTask() const { return gameStartTask_.Get(); }
  cGumo2P* GetOwner() const { return owner_; }

 private:
  struct PlayerRecord {
    uint8_t livePops = 0;
    uint8_t fireCounts[8] = {};
    uint8_t frameCounters[2] = {};
    uint8_t liveHardGarbageParts = 0;
    uint32_t dropStep = 0;
  };

  GumoField2P* Panel(uint32_t player) const;
  Vec2 ChainFontPosition(const GumoField2P* panel, Vec2 cell) const;
  void MakeChainFont(uint8_t player, Vec2 cell, uint8_t number, uint32_t fontKind, int variant, uint8_t shrink);
  void MakePops(uint8_t player, Vec2 cell, uint32_t kind, bool plain);
  // Attack fire from `start` (screen pixels, or the attacker panel's top centre when null).
  void LaunchFire(uint8_t from, uint32_t to, const Vec2* cell, uint32_t frames, uint32_t strength, uint32_t colour,
                  bool withPiece);

  cGumo2P* owner_;
  uint8_t resultFontDismissed_[kPlayers] = {};
  std::unique_ptr<gumo::ResTex> ownedTextures_[Effect::kEffectTextureCount];
  PlayerRecord players_[kPlayers];
  gumo::TaskHandle gameStartTask_;
  gumo::TaskHandle infoBoostTask_;
  FadeDraw* fades_[2] = {};
};

// The live dispatcher of the match (null when none).
Effect2P* GetMatchEffect();
// Effect texture n of the live dispatcher (the fever display and the win counter draw with it).
gumo::ResTex* GetMatchEffectTexture(int n);
// The match manager's current play speed (1 without a match).
float EffectSpeed();

}  // namespace Gumo::P2P
