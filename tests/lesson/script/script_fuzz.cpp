// Any text given to the lesson script reader and interpreter is refused with a message or runs to
// a wait, a fault or its end: every phase label and a few frames of updates, against a host whose
// conditions flip and whose values vary.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lesson/script/script_manager.h"
#include "tests/lesson/script/null_host.h"

namespace {

using namespace Gumo::Script;
using u32 = std::uint32_t;
using i32 = std::int32_t;

// Conditions flip and values vary from call to call.
class FuzzHost : public Gumo::Script::Testing::NullScriptHost {
 public:
  u32 n = 1;
  u32 Next() { return n = n * 1103515245u + 12345u; }
  bool Flip() { return (Next() >> 16 & 3) == 0; }

  bool IsMainButtonTriggered(u32) override { return Flip(); }
  bool IsKeyboardInput() override { return Flip(); }
  u32 GetLanguage() override { return Next() % 8; }
  u32 GetSettingRuleKind() override { return Next() & 1; }
  void SetCells(const u32* c) override { Use(c, 78); }
  void DropCells(const u32* c, int w, int h) override { Use(c, w * h); }
  bool IsFallFieldBusy() override { return Flip(); }
  bool TryNextTurn() override { return Flip(); }
  bool IsTurnEnded() override { return Flip(); }
  void SetColorList(int k, const u32* c) override { Use(c, k); }
  void SetPatternList(int k, const u32* w) override { Use(w, k); }
  u32 GetPatternCount() override { return Next() % 40; }
  bool IsPairFalling() override { return Flip(); }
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
  bool IsTextClosed() override { return Flip(); }
  bool AddArrow(i32, i32, i32) override { return !Flip(); }
  void SetBigGumoColors(int k, const u32* c) override { Use(c, k); }
  u32 CheckGuideMarks() override { return Next() % 4; }
  bool CheckGuideFrame() override { return Flip(); }
  bool ShowButtonPress(int) override { return !Flip(); }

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
                           host.Host());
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
