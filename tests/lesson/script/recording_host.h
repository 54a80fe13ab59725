// A script host that logs every call as "frame:Name(args)" and answers from tables the test
// fills: values by call text, and the number of calls a waiting condition stays false.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lesson/script/script_host.h"

namespace Gumo::Script::Testing {

// Records what a script asks of its host and feeds it chosen answers. Actions go through Log,
// which stamps the text with the frame and then runs onCall; most questions go through Value or
// Waiting, which log first and look up the answer afterwards. SetScriptPlayer, IsKeyboardInput,
// GetSettingRuleKind and IsPairFalling use plain fields and leave no log line. A test sets the
// answers before the script needs them, raises `frame` itself before each update, and compares the
// log with the calls it expects.
class RecordingHost : public ScriptWorld, public ScriptStage {
 public:
  ScriptHost Host() { return {this, this}; }

  std::vector<std::string> log;
  // The host does not advance this; the test does. Calls made by a run before the first update
  // therefore carry frame 0.
  int frame = 0;
  // The key is the complete text with its arguments, without the frame: "CountColor(2)" answers
  // for colour 2 and for no other. A call without an entry reads 0.
  std::map<std::string, std::uint32_t> values;  // answers of value calls, by call text
  // One budget shared by all waiting conditions, not one for each. With 3, a NextTurn command is
  // refused at frames 0, 1 and 2 and goes through at frame 3.
  int falseCalls = 0;          // TryNextTurn / IsTurnEnded / IsTextClosed / ... false this often
  bool pairFalling = false;    // IsPairFalling while `fallingFrames` > 0
  // Counts calls of IsPairFalling rather than frames; the two agree as long as the script asks
  // once a frame.
  int fallingFrames = 0;
  bool keyboard = false;
  std::uint32_t player = 0;  // the last SetScriptPlayer
  bool buttonPad = true;       // ShowButtonPress succeeds (a lesson, not a drill)
  std::uint32_t settingRule = 1;
  // Full abort messages in order. The log has only the bare word "AbortLesson", so a check of the
  // wording or the number of aborts belongs here.
  std::vector<std::string> aborts;
  // It runs inside the host call, while the script is in the middle of a command. It may start
  // another phase or even destroy the manager.
  std::function<void(const std::string&)> onCall;  // runs after each logged call

  // Calls whose name starts with `prefix`.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : log) {
      // The frame is digits only, so the first colon is the one that ends it: "5:LoadBgm(0,0)" is
      // compared as "LoadBgm(0,0)".
      const std::string call = l.substr(l.find(':') + 1);
      // Searching backwards from position 0 can match only at the start. The entry is returned
      // with its frame, so callers can check the time as well.
      if (call.rfind(prefix, 0) == 0) out.push_back(l);
    }
    return out;
  }

  void AbortLesson(const std::string& message) override {
    // Stored before logging, so a callback that runs on "AbortLesson" already finds the message
    // here.
    aborts.push_back(message);
    Log("AbortLesson");
  }
  void ReportLessonEnd(bool cleared) override { Log("ReportLessonEnd(" + S(cleared) + ")"); }
  void EndPlay() override { Log("EndPlay()"); }
  // Kept, not logged: every phase sets it.
  void SetScriptPlayer(std::uint32_t p) override { player = p; }
  bool IsMainButtonTriggered(std::uint32_t mask) override { return Value("IsMainButtonTriggered(" + S(mask) + ")") != 0; }
  bool IsKeyboardInput() override { return keyboard; }
  std::uint32_t GetLanguage() override { return Value("GetLanguage()"); }

  void LoadBgm(int slot, std::uint32_t cue) override { Log("LoadBgm(" + S(slot) + "," + S(cue) + ")"); }
  void StartBgm(int slot, int x) override { Log("StartBgm(" + S(slot) + "," + S(x) + ")"); }
  void StopBgm(int slot, int fade) override { Log("StopBgm(" + S(slot) + "," + S(fade) + ")"); }
  void FadeBgmVolume(int slot, std::uint32_t level, std::uint32_t frames) override {
    Log("FadeBgmVolume(" + S(slot) + "," + S(level) + "," + S(frames) + ")");
  }
  void LoadSeBanksForSet(int set) override { Log("LoadSeBanksForSet(" + S(set) + ")"); }
  void PlayVoiceLine(int channel, std::int32_t voice) override { Log("PlayVoiceLine(" + S(channel) + "," + S(voice) + ")"); }
  void StopVoiceChannel(int channel) override { Log("StopVoiceChannel(" + S(channel) + ")"); }

  void SetRuleKind(std::uint32_t kind) override { Log("SetRuleKind(" + S(kind) + ")"); }
  std::uint32_t GetSettingRuleKind() override { return settingRule; }
  // The flag is written in hexadecimal and the switch as 0 or 1: flag 8192 switched on becomes
  // "SetRuleFlag(0x2000,1)".
  void SetRuleFlag(std::uint32_t flag, bool on) override { Log("SetRuleFlag(0x" + Hex(flag) + "," + S(on) + ")"); }
  void SetChainRestriction(std::uint8_t v) override { Log("SetChainRestriction(" + S(v) + ")"); }
  void SetTargetPoints(std::uint16_t v) override { Log("SetTargetPoints(" + S(v) + ")"); }
  void SetMarginTime(std::uint16_t v) override { Log("SetMarginTime(" + S(v) + ")"); }
  void SetGameStartEffect(bool on) override { Log("SetGameStartEffect(" + S(on) + ")"); }
  void ReserveGarbage(std::uint32_t amount, std::uint32_t delay) override {
    Log("ReserveGarbage(" + S(amount) + "," + S(delay) + ")");
  }
  void SetFeverSwitch(bool on) override { Log("SetFeverSwitch(" + S(on) + ")"); }
  void SetFeverTimerStopped(bool s) override { Log("SetFeverTimerStopped(" + S(s) + ")"); }
  void DecreaseFeverTime(std::int32_t f) override { Log("DecreaseFeverTime(" + S(f) + ")"); }
  void SetFeverSettingByte(int offset, std::uint8_t v) override { Log("SetFeverSettingByte(" + S(offset) + "," + S(v) + ")"); }

  // No length comes with the pointer, so 78 words are read in any case and the caller must supply
  // that many.
  void SetCells(const std::uint32_t* cells) override { Log("SetCells(" + List(cells, 78) + ")"); }
  void DropCells(const std::uint32_t* cells, int w, int h) override {
    Log("DropCells(" + S(w) + "," + S(h) + "," + List(cells, w * h) + ")");
  }
  // True means busy here, so the answer of Waiting is passed on as it is; the other three waits
  // negate it because their true means done.
  bool IsFallFieldBusy() override { return Waiting("IsFallFieldBusy()"); }
  void BreakField() override { Log("BreakField()"); }
  // Written as a whole number of 512ths to keep float formatting out of the log. The half rounds
  // before the cast cuts: 32/512 becomes 32.5 and then 32. This works for speeds of zero and
  // above.
  void SetFallSpeed(float v) override { Log("SetFallSpeed(" + S(static_cast<int>(v * 512.0f + 0.5f)) + "/512)"); }
  void SetTutorialTurns(bool on) override { Log("SetTutorialTurns(" + S(on) + ")"); }
  bool TryNextTurn() override { return !Waiting("TryNextTurn()"); }
  bool IsTurnEnded() override { return !Waiting("IsTurnEnded()"); }
  void DisableChainSeed() override { Log("DisableChainSeed()"); }
  void SetChainFontType(std::int32_t t) override { Log("SetChainFontType(" + S(t) + ")"); }

  void SetColorCount(std::uint32_t n) override { Log("SetColorCount(" + S(n) + ")"); }
  void SetColorList(int n, const std::uint32_t* c) override { Log("SetColorList(" + List(c, n) + ")"); }
  void SetPatternList(int n, const std::uint32_t* w) override { Log("SetPatternList(" + List(w, n) + ")"); }
  std::uint32_t GetPatternCount() override { return Value("GetPatternCount()"); }
  void RestoreNext(std::uint16_t i, std::uint8_t f) override { Log("RestoreNext(" + S(i) + "," + S(f) + ")"); }
  void InjectButtons(std::uint32_t mask) override { Log("InjectButtons(" + S(mask) + ")"); }
  // Each call uses up one count: with 2 the answers are true, true, false, so SetFallGumo presses
  // down three times, at frames 0, 1 and 2.
  bool IsPairFalling() override { return fallingFrames-- > 0; }
  void ReadyQuickTurn() override { Log("ReadyQuickTurn()"); }
  void SetOwnButtonsEnabled(bool on) override { Log("SetOwnButtonsEnabled(" + S(on) + ")"); }
  void SetPairPause(bool on) override { Log("SetPairPause(" + S(on) + ")"); }
  void SetChainSeedWord(std::uint32_t w) override { Log("SetChainSeedWord(" + S(w) + ")"); }
  void StartChainSeed(std::uint8_t p) override { Log("StartChainSeed(" + S(p) + ")"); }

  std::uint32_t GetLastChain() override { return Value("GetLastChain()"); }
  std::uint32_t GetCurrentChain() override { return Value("GetCurrentChain()"); }
  std::uint32_t GetEraseCount() override { return Value("GetEraseCount()"); }
  std::uint32_t GetErasedColorMask() override { return Value("GetErasedColorMask()"); }
  std::uint32_t GetColorEraseTotal(int i) override { return Value("GetColorEraseTotal(" + S(i) + ")"); }
  std::uint32_t CountColor(std::uint32_t c) override { return Value("CountColor(" + S(c) + ")"); }
  std::uint32_t GetScore() override { return Value("GetScore()"); }
  std::uint32_t GetScoreOne() override { return Value("GetScoreOne()"); }
  std::uint32_t GetGarbageRemaining() override { return Value("GetGarbageRemaining()"); }
  std::uint32_t GetUsedPairCount() override { return Value("GetUsedPairCount()"); }
  bool IsPlayerOut(int p) override { return Value("IsPlayerOut(" + S(p) + ")") != 0; }

  void SetText(std::int32_t g, std::int32_t i) override { Log("SetText(" + S(g) + "," + S(i) + ")"); }
  bool IsTextClosed() override { return !Waiting("IsTextClosed()"); }
  void ClearText() override { Log("ClearText()"); }
  void StartFadeIn(std::int32_t f) override { Log("StartFadeIn(" + S(f) + ")"); }
  void StartFadeOut(std::int32_t f) override { Log("StartFadeOut(" + S(f) + ")"); }
  bool SetArrowAtCell(std::int32_t c, std::int32_t r, std::int32_t d) override {
    Log("SetArrowAtCell(" + S(c) + "," + S(r) + "," + S(d) + ")");
    // Logged before the range check, so a refused arrow shows in the log too. Row 13 is accepted
    // here, one row more than in NullScriptHost.
    return c >= 1 && c <= 6 && r >= 1 && r <= 13;
  }
  bool AddArrow(std::int32_t x, std::int32_t y, std::int32_t d) override {
    Log("AddArrow(" + S(x) + "," + S(y) + "," + S(d) + ")");
    return true;
  }
  void ClearArrows() override { Log("ClearArrows()"); }
  void SetGuideText() override { Log("SetGuideText()"); }
  void ClearGuideText() override { Log("ClearGuideText()"); }
  void SetBigGumoColors(int n, const std::uint32_t* c) override { Log("SetBigGumoColors(" + List(c, n) + ")"); }
  void SetTryGuide(const std::uint8_t* c) override { Log("SetTryGuide(" + Bytes(c) + ")"); }
  void SetTryFrame(const std::uint8_t* c) override { Log("SetTryFrame(" + Bytes(c) + ")"); }
  std::uint32_t CheckGuideMarks() override { return Value("CheckGuideMarks()"); }
  bool CheckGuideFrame() override { return Value("CheckGuideFrame()") != 0; }
  void StoreFieldSnapshot() override { Log("StoreFieldSnapshot()"); }
  void SetStockCount(std::int32_t n) override { Log("SetStockCount(" + S(n) + ")"); }
  void AddStockCount(std::int32_t n) override { Log("AddStockCount(" + S(n) + ")"); }
  void SetStockVisible(bool on) override { Log("SetStockVisible(" + S(on) + ")"); }
  bool ShowButtonPress(int kind) override {
    Log("ShowButtonPress(" + S(kind) + ")");
    return buttonPad;
  }
  void SetCleared(bool cleared) override { Log("SetCleared(" + S(cleared) + ")"); }
  void ExitTutorial() override { Log("ExitTutorial()"); }

 private:
  template <class T>
  static std::string S(T v) {
    // A bool or a small integer is promoted to int, so true gives "1" and a std::uint8_t gives its
    // number instead of a character.
    return std::to_string(v);
  }
  static std::string Hex(std::uint32_t v) {
    char b[16];
    // Eight digits and the closing NUL are the most a 32-bit value needs, so 16 bytes are enough.
    // The caller adds the "0x".
    std::snprintf(b, sizeof b, "%x", v);
    return b;
  }
  static std::string List(const std::uint32_t* v, int n) {
    std::string s;
    // The cast shows a word with its top bit set as a negative number, so 0xFFFFFFFF reads "-1". A
    // count of 0 gives an empty string.
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + std::to_string(static_cast<std::int32_t>(v[i]));
    return s;
  }
  static std::string Bytes(const std::uint8_t* v) {
    std::string s;
    // The count is fixed at 72 because only a pointer is passed; the caller must own that many
    // bytes.
    for (int i = 0; i < 72; ++i) s += (i ? " " : "") + std::to_string(v[i]);
    return s;
  }
  void Log(const std::string& call) {
    log.push_back(std::to_string(frame) + ":" + call);
    // The entry is already in the log at this point, and Value and Waiting have not yet worked out
    // their answer. A callback can therefore still fill `values` or `falseCalls` for the very call
    // it is told about.
    if (onCall) onCall(call);
  }
  std::uint32_t Value(const std::string& call) {
    Log(call);
    const auto it = values.find(call);
    return it == values.end() ? 0 : it->second;
  }
  // Logs the call and answers "still waiting" for the first `falseCalls` calls of any wait.
  bool Waiting(const std::string& call) {
    Log(call);
    if (falseCalls > 0) {
      --falseCalls;
      return true;
    }
    return false;
  }
};

}  // namespace Gumo::Script::Testing
