// The scene root of the endless mode and of the challenges (scenes 6 and 7): the match scene root
// of scene 15 with what these solo modes change.
//
// Rules of this system:
// - Which mode runs is read from the game-setting store whenever it matters: game type 2 is the
//   endless mode (the user against one computer opponent after another until the user loses),
//   any other game type a challenge of the store's challenge kind (0 official, 1 score, 2 time).
// - A run is one round of the match sequence. BeginRound makes the displays and, in the endless
//   mode, the opponent loader (toko_loader.h), which swaps player 1 while the user plays on; the
//   sequence's hooks then show the run's result (StartNextStage), wait for it (IsNextStageReady),
//   store a strictly better endless record (CheckNewRecord) and wait for its effect
//   (IsRecordShown; a record that could not be written is told in the match's message dialog,
//   save_notice.h, and the wait lasts until the player has closed it). Challenge results are
//   filed by the ranking result (ranking_result.h).
// - The voices of all 24 characters are loaded once, when the first endless run starts, and
//   kept until the root goes; each new opponent takes its character's bank into voice slot 1.
// - The endless mode's field speeds up with the wins (a level per tier of five wins) and the
//   background flashes at each new tier; a challenge's background flashes at each tenth speed
//   level up to 190.
// - Both scenes write the endless set-up back (one player, an absent computer in slot 1) when the
//   run is left for the menus or character select.
// - Main thread only.
#pragma once
#include <array>
#include <memory>

#include "src/game/view/match_root.h"
#include "src/game/view/stage_bg.h"
#include "src/system/user/rich_presence.h"

namespace gumo {
class Sprite;
struct SoundBankRecord;
}

namespace Gumo::Toko {

class TokoDisp;

// The flash machines of the background (pure state, stepped once a frame).
struct TokoFlash {
  int endlessState = 0;
  int challengeState = 0;
  int nextMark = 0;
  int backgroundIndex = 0;
  int hold = 0;
  float alpha = 0.0f;
  bool request = false;
  bool milestonesOn = true;
  // The endless flash: a raised request fades in over 16 frames, holds 8 and fades out. True on
  // the frame a flash starts (its sound plays then).
  bool StepEndless();
  // The challenge milestones over the speed level: true on the frame a milestone fires.
  bool StepChallenge(bool playing, int level);
};

// The background of these modes: the match background, plus a full-screen white flash.
class cTokoBG : public P2P::Bg2P {
 public:
  cTokoBG(gumo::TaskBase* parent, gumo::ResTex* flashTexture);
  ~cTokoBG() override;
  void Update() override;
  void Setup() override;
  void RaiseFlash() { flash_.request = true; }
  const TokoFlash& GetFlash() const { return flash_; }

 private:
  TokoFlash flash_;
  gumo::Sprite* sprite_ = nullptr;  // a work item of this task
};

class cGumoToko : public P2P::cGumo2P {
 public:
  explicit cGumoToko(gumo::TaskBase* parent);
  ~cGumoToko() override;

  void BeginRound() override;
  void EndRound() override;
  void KillGameLayers() override;
  void OnMenuDecision(u32 decision) override;
  void PlayGameStart() override;
  bool CheckRoundOver() override;
  bool StartNextStage() override;
  bool IsNextStageReady() override;
  bool CheckNewRecord() override;
  bool IsRecordShown() override;
  bool IsRoundSetupReady() override;
  void CreateBackground() override;
  void StartBgm() override;

  // Opponents defeated in this run.
  u32 GetEndlessWinCount() const override { return winCount_; }
  bool IsRoundOverFlag() const { return roundOver_ != 0; }
  const u32* WinCountPointer() const { return &winCount_; }
  const u8* RoundOverPointer() const { return &roundOver_; }
  gumo::ResTideWalkProject* GetTokoProject() const { return project_.get(); }
  gumo::ResTex* GetTokoTexture() const { return texture_.get(); }
  // The first-language voice bank of each character 0-23, loaded on first use by the opponent
  // loader and kept until the root goes (null: not loaded, or it did not load).
  std::array<gumo::SoundBankRecord*, 24>& VoiceArchives() { return voiceArchives_; }
  // Called by the opponent loader after every defeated opponent with the new count.
  void OnWin(u32 count);
  TokoDisp* GetChallengeDisplay() const;
  // The endless mode's status: kind 3 (classic) or 4 (fever) with the wins, sent after each win.
  const gumo::RichPresenceState& GetPresence() const { return presence_; }
  // The live root of scene 6 or 7, or null.
  static cGumoToko* Get();

 private:
  static bool IsEndless();
  // Player 1 back to the absent computer of the endless set-up.
  static void RestoreEndlessOpponentRecord();

  std::unique_ptr<gumo::ResTideWalkProject> project_;
  std::unique_ptr<gumo::ResTex> texture_;
  u32 winCount_ = 0;
  u8 roundOver_ = 0;
  gumo::TaskHandle display_;
  gumo::TaskHandle loader_;
  gumo::TaskHandle recordEffect_;
  int keptVoices_ = 0;
  std::array<gumo::SoundBankRecord*, 24> voiceArchives_ = {};
  gumo::RichPresenceState presence_;
};

// Registers the factories of scenes 6 and 7.
void RegisterTokoScenes();

}  // namespace Gumo::Toko
