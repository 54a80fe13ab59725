// Any text given to the lesson script reader and interpreter is refused with a message or runs to
// a wait, a fault or its end: every phase label and a few frames of updates, against a host whose
// conditions flip and whose values vary.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lesson/script/script_manager.h"

namespace {

using namespace Gumo::Script;
using u32 = std::uint32_t;
using i32 = std::int32_t;

class FuzzHost : public ScriptWorld, public ScriptStage {
 public:
  u32 n = 1;
  u32 Next() { return n = n * 1103515245u + 12345u; }
  bool Flip() { return (Next() >> 16 & 3) == 0; }

  void AbortLesson(const std::string&) override {}
  void ReportLessonEnd(bool) override {}
  void EndPlay() override {}
  bool IsMainButtonTriggered(u32) override { return Flip(); }
  bool IsKeyboardInput() override { return Flip(); }
  u32 GetLanguage() override { return Next() % 8; }
  void LoadBgm(int, u32) override {}
  void StartBgm(int, int) override {}
  void StopBgm(int, int) override {}
  void FadeBgmVolume(int, u32, u32) override {}
  void LoadSeBanksForSet(int) override {}
  void PlayVoiceLine(int, i32) override {}
  void StopVoiceChannel(int) override {}
  void SetRuleKind(u32) override {}
  u32 GetSettingRuleKind() override { return Next() & 1; }
  void SetRuleFlag(u32, bool) override {}
  void SetChainRestriction(std::uint8_t) override {}
  void SetTargetPoints(std::uint16_t) override {}
  void SetMarginTime(std::uint16_t) override {}
  void SetGameStartEffect(bool) override {}
  void ReserveGarbage(u32, u32) override {}
  void SetFeverSwitch(bool) override {}
  void SetFeverTimerStopped(bool) override {}
  void DecreaseFeverTime(i32) override {}
  void SetFeverSettingByte(int, std::uint8_t) override {}
  void SetCells(const u32* c) override { Use(c, 78); }
  void DropCells(const u32* c, int w, int h) override { Use(c, w * h); }
  bool IsFallFieldBusy() override { return Flip(); }
  void BreakField() override {}
  void SetFallSpeed(float) override {}
  void SetTutorialTurns(bool) override {}
  bool TryNextTurn() override { return Flip(); }
  bool IsTurnEnded() override { return Flip(); }
  void DisableChainSeed() override {}
  void SetChainFontType(i32) override {}
  void SetColorCount(u32) override {}
  void SetColorList(int k, const u32* c) override { Use(c, k); }
  void SetPatternList(int k, const u32* w) override { Use(w, k); }
  u32 GetPatternCount() override { return Next() % 40; }
  void RestoreNext(std::uint16_t, std::uint8_t) override {}
  void InjectButtons(u32) override {}
  bool IsPairFalling() override { return Flip(); }
  void ReadyQuickTurn() override {}
  void SetOwnButtonsEnabled(bool) override {}
  void SetPairPause(bool) override {}
  void SetChainSeedWord(u32) override {}
  void StartChainSeed(std::uint8_t) override {}
  u32 GetLastChain() override { return Next(); }
  u32 GetCurrentChain() override { return Next(); }
  u32 GetEraseCount() override { return Next(); }
  u32 GetErasedColorMask() override { return Next(); }
  u32 GetColorEraseTotal(int) override { return Next(); }
  u32 CountColor(u32) override { return Next() % 73; }
  u32 GetScore() override { return Next(); }
  u32 GetScoreOne() override { return Next(); }
  u32 GetGarbageRemaining() override { return Next(); }
  u32 GetUsedPairCount() override { return Next() % 100; }
  bool IsPlayerOut(int) override { return Flip(); }

  void SetText(i32, i32) override {}
  bool IsTextClosed() override { return Flip(); }
  void ClearText() override {}
  void StartFadeIn(i32) override {}
  void StartFadeOut(i32) override {}
  bool SetArrowAtCell(i32 c, i32 r, i32) override { return c >= 1 && c <= 6 && r >= 1 && r <= 12; }
  bool AddArrow(i32, i32, i32) override { return !Flip(); }
  void ClearArrows() override {}
  void SetGuideText() override {}
  void ClearGuideText() override {}
  void SetBigGumoColors(int k, const u32* c) override { Use(c, k); }
  void SetTryGuide(const std::uint8_t*) override {}
  void SetTryFrame(const std::uint8_t*) override {}
  u32 CheckGuideMarks() override { return Next() % 4; }
  bool CheckGuideFrame() override { return Flip(); }
  void StoreFieldSnapshot() override {}
  void SetStockCount(i32) override {}
  void AddStockCount(i32) override {}
  void SetStockVisible(bool) override {}
  bool ShowButtonPress(int) override { return !Flip(); }
  void SetCleared(bool) override {}
  void ExitTutorial() override {}

 private:
  // Reads every list value a command hands over (so a short list would show under ASan).
  void Use(const u32* v, int k) {
    for (int i = 0; i < k; ++i) n ^= v[i];
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gumo::TaskManager::Init();
  {
    FuzzHost host;
    TScriptManager manager(nullptr, "fuzz.pss", std::string_view(reinterpret_cast<const char*>(data), size),
                           ScriptHost{&host, &host});
    for (u32 frame = 0; frame < 8; ++frame) {
      for (u32 phase = 0; phase < kPhaseCount; phase += 1 + frame) manager.Run(phase);
      gumo::TaskManager::Execute();
      gumo::TaskManager::DeleteKilled();
    }
    if ((size & 1) != 0) manager.Restart();  // a retried lesson starts again
    manager.Run(0);
  }
  gumo::TaskManager::Term();
  return 0;
}
