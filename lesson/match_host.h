// The world of a lesson script: the running lesson match, its sound and the input.
//
// Match, field and piece commands act on the script's player of the running match manager (set
// by every phase run: the player the phase concerns; in a lesson the lesson's player 0) and its
// field, next queue, pair controller, score, gauges and chain seed; before the
// round's players exist (the "main" phase runs at set-up) they do nothing, waiting commands find
// nothing to wait for, and values read 0. Sound commands go to the audio manager, the buttons
// to the input facade. The lesson's outcome is reported by the local player of the game setting.
//
// A broken script ends play at once (the match sequence then leaves the lesson); the message
// stays here for the lesson controller to show. Main thread only.
#pragma once
#include <string>

#include "lesson/script/script_host.h"

namespace Gumo::Player {
class GumoPlayerBase;
}
namespace Gumo::Field {
class GumoFieldBase;
}

namespace Gumo::Lesson {

class MatchScriptHost : public Script::ScriptWorld {
 public:
  // The first message of a broken script (empty while none).
  const std::string& GetAbortMessage() const { return abort_; }

  void AbortLesson(const std::string& message) override;
  void ReportLessonEnd(bool cleared) override;
  void EndPlay() override;

  void SetScriptPlayer(std::uint32_t player) override { player_ = player; }
  std::uint32_t GetScriptPlayer() const { return player_; }

  bool IsMainButtonTriggered(std::uint32_t mask) override;
  bool IsKeyboardInput() override;
  std::uint32_t GetLanguage() override;

  void LoadBgm(int slot, std::uint32_t cue) override;
  void StartBgm(int slot, int startArgument) override;
  void StopBgm(int slot, int fade) override;
  void FadeBgmVolume(int slot, std::uint32_t level, std::uint32_t frames) override;
  void LoadSeBanksForSet(int set) override;
  void PlayVoiceLine(int channel, std::int32_t voice) override;
  void StopVoiceChannel(int channel) override;

  void SetRuleKind(std::uint32_t kind) override;
  std::uint32_t GetSettingRuleKind() override;
  void SetRuleFlag(std::uint32_t flag, bool on) override;
  void SetChainRestriction(std::uint8_t value) override;
  void SetTargetPoints(std::uint16_t value) override;
  void SetMarginTime(std::uint16_t value) override;
  void SetGameStartEffect(bool on) override;
  void ReserveGarbage(std::uint32_t amount, std::uint32_t delayFrames) override;
  void SetFeverSwitch(bool on) override;
  void SetFeverTimerStopped(bool stopped) override;
  void DecreaseFeverTime(std::int32_t frames) override;
  void SetFeverSettingByte(int offset, std::uint8_t value) override;

  void SetCells(const std::uint32_t* cells78) override;
  void DropCells(const std::uint32_t* cells, int width, int height) override;
  bool IsFallFieldBusy() override;
  void BreakField() override;
  void SetFallSpeed(float cellsPerFrame) override;
  void SetTutorialTurns(bool on) override;
  bool TryNextTurn() override;
  bool IsTurnEnded() override;
  void DisableChainSeed() override;
  void SetChainFontType(std::int32_t type) override;

  void SetColorCount(std::uint32_t count) override;
  void SetColorList(int count, const std::uint32_t* colours) override;
  void SetPatternList(int count, const std::uint32_t* words) override;
  std::uint32_t GetPatternCount() override;
  void RestoreNext(std::uint16_t index, std::uint8_t flag) override;
  void InjectButtons(std::uint32_t mask) override;
  bool IsPairFalling() override;
  void ReadyQuickTurn() override;
  void SetOwnButtonsEnabled(bool on) override;
  void SetPairPause(bool on) override;
  void SetChainSeedWord(std::uint32_t word) override;
  void StartChainSeed(std::uint8_t pattern) override;

  std::uint32_t GetLastChain() override;
  std::uint32_t GetCurrentChain() override;
  std::uint32_t GetEraseCount() override;
  std::uint32_t GetErasedColorMask() override;
  std::uint32_t GetColorEraseTotal(int colourIndex) override;
  std::uint32_t CountColor(std::uint32_t cellCode) override;
  std::uint32_t GetScore() override;
  std::uint32_t GetScoreOne() override;
  std::uint32_t GetGarbageRemaining() override;
  std::uint32_t GetUsedPairCount() override;
  bool IsPlayerOut(int player) override;

 private:
  // Player n of the running match, or null.
  static Player::GumoPlayerBase* PlayerAt(int n);
  // The script's player, or null.
  Player::GumoPlayerBase* GetPlayer() const;
  Field::GumoFieldBase* GetField() const;
  template <class Edit>
  void EditRuleBlock(Edit edit);

  std::string abort_;
  std::uint32_t player_ = 0;
};

}  // namespace Gumo::Lesson
