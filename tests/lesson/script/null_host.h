// A script host with nothing behind it: every request is taken and dropped, waits are over at
// once, arrows fit on field cells (column 1-6, row 1-12), values read 0. Fakes derive from it and
// answer what their test needs.
#pragma once
#include <cstdint>
#include <string>

#include "lesson/script/script_host.h"

namespace Gumo::Script::Testing {

// Gives script tests a host that changes nothing. One class implements both interfaces a
// ScriptHost is made of, so a single object answers world and stage requests alike. Actions return
// without effect, and questions get fixed answers: the turn, text and falling-cell checks report
// that they are done, and scores, totals and chain lengths are zero. It keeps no state, so calls
// may come in any order and be repeated without changing an answer. FuzzHost derives from it and
// replaces the questions whose answers should vary.
class NullScriptHost : public ScriptWorld, public ScriptStage {
 public:
  // Both pointers lead to this same object, through its two bases. The host must outlive whatever
  // uses them, so tests declare it before the manager: locals are destroyed in reverse order.
  ScriptHost Host() { return {this, this}; }

  // The message is dropped here, so a test with this host learns of a fault by asking the manager
  // through HasFailed or GetError.
  void AbortLesson(const std::string&) override {}
  void ReportLessonEnd(bool) override {}
  void EndPlay() override {}
  void SetScriptPlayer(std::uint32_t) override {}
  bool IsMainButtonTriggered(std::uint32_t) override { return false; }
  bool IsKeyboardInput() override { return false; }
  std::uint32_t GetLanguage() override { return 0; }
  void LoadBgm(int, std::uint32_t) override {}
  void StartBgm(int, int) override {}
  void StopBgm(int, int) override {}
  void FadeBgmVolume(int, std::uint32_t, std::uint32_t) override {}
  void LoadSeBanksForSet(int) override {}
  void PlayVoiceLine(int, std::int32_t) override {}
  void StopVoiceChannel(int) override {}
  void SetRuleKind(std::uint32_t) override {}
  // With 1 the fever switch and timer commands make no host call; the script table shows them
  // reaching the host when the answer is 0.
  std::uint32_t GetSettingRuleKind() override { return 1; }
  void SetRuleFlag(std::uint32_t, bool) override {}
  void SetChainRestriction(std::uint8_t) override {}
  void SetTargetPoints(std::uint16_t) override {}
  void SetMarginTime(std::uint16_t) override {}
  void SetGameStartEffect(bool) override {}
  void ReserveGarbage(std::uint32_t, std::uint32_t) override {}
  void SetFeverSwitch(bool) override {}
  void SetFeverTimerStopped(bool) override {}
  void DecreaseFeverTime(std::int32_t) override {}
  void SetFeverSettingByte(int, std::uint8_t) override {}
  void SetCells(const std::uint32_t*) override {}
  void DropCells(const std::uint32_t*, int, int) override {}
  // The sense is reversed here: false ends this wait, while TryNextTurn, IsTurnEnded and
  // IsTextClosed end theirs with true.
  bool IsFallFieldBusy() override { return false; }
  void BreakField() override {}
  void SetFallSpeed(float) override {}
  void SetTutorialTurns(bool) override {}
  bool TryNextTurn() override { return true; }
  bool IsTurnEnded() override { return true; }
  void DisableChainSeed() override {}
  void SetChainFontType(std::int32_t) override {}
  void SetColorCount(std::uint32_t) override {}
  void SetColorList(int, const std::uint32_t*) override {}
  void SetPatternList(int, const std::uint32_t*) override {}
  std::uint32_t GetPatternCount() override { return 0; }
  void RestoreNext(std::uint16_t, std::uint8_t) override {}
  void InjectButtons(std::uint32_t) override {}
  bool IsPairFalling() override { return false; }
  void ReadyQuickTurn() override {}
  void SetOwnButtonsEnabled(bool) override {}
  void SetPairPause(bool) override {}
  void SetChainSeedWord(std::uint32_t) override {}
  void StartChainSeed(std::uint8_t) override {}
  std::uint32_t GetLastChain() override { return 0; }
  std::uint32_t GetCurrentChain() override { return 0; }
  std::uint32_t GetEraseCount() override { return 0; }
  std::uint32_t GetErasedColorMask() override { return 0; }
  std::uint32_t GetColorEraseTotal(int) override { return 0; }
  std::uint32_t CountColor(std::uint32_t) override { return 0; }
  std::uint32_t GetScore() override { return 0; }
  std::uint32_t GetScoreOne() override { return 0; }
  std::uint32_t GetGarbageRemaining() override { return 0; }
  std::uint32_t GetUsedPairCount() override { return 0; }
  bool IsPlayerOut(int) override { return false; }

  void SetText(std::int32_t, std::int32_t) override {}
  bool IsTextClosed() override { return true; }
  void ClearText() override {}
  void StartFadeIn(std::int32_t) override {}
  void StartFadeOut(std::int32_t) override {}
  bool SetArrowAtCell(std::int32_t column, std::int32_t row, std::int32_t) override {
    // Both ends of each range are included. A false answer is a script fault, not a skipped arrow:
    // column 7, row 3 ends the lesson with "no arrow at cell (7, 3)".
    return column >= 1 && column <= 6 && row >= 1 && row <= 12;
  }
  bool AddArrow(std::int32_t, std::int32_t, std::int32_t) override { return true; }
  void ClearArrows() override {}
  void SetGuideText() override {}
  void ClearGuideText() override {}
  void SetBigGumoColors(int, const std::uint32_t*) override {}
  void SetTryGuide(const std::uint8_t*) override {}
  void SetTryFrame(const std::uint8_t*) override {}
  std::uint32_t CheckGuideMarks() override { return 3; }
  bool CheckGuideFrame() override { return false; }
  void StoreFieldSnapshot() override {}
  void SetStockCount(std::int32_t) override {}
  void AddStockCount(std::int32_t) override {}
  void SetStockVisible(bool) override {}
  // True lets a key command go on to InjectButtons. With false a command such as SetKeyU asks
  // again each frame and presses nothing.
  bool ShowButtonPress(int) override { return true; }
  void SetCleared(bool) override {}
  void ExitTutorial() override {}
};

}  // namespace Gumo::Script::Testing
