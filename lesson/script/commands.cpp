// The game commands (entries 23-142 of ScriptCommandTable) and the table itself.
//
// Every command reads exactly the arguments of its row, in order, before it acts, so that the
// text stays in step whatever the values are. Values are checked where they index, count or are
// stored into a narrower field: a value outside its range ends the lesson with an error naming
// the command. Lists "n, then n values" consume all n values and keep the first ones up to the
// list's capacity.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "lesson/script/keywords.h"
#include "lesson/script/script.h"
#include "lesson/script/script_host.h"

namespace Gumo::Script {
namespace {

using u32 = std::uint32_t;
using i32 = std::int32_t;

// 8201 is 0x2009, three separate bits. These bits are numbered differently from those
// InjectButtons takes: there 8 is Down and 2 is what SetKeyR sends.
constexpr u32 kOkMask = 8201;  // decide, start and the pointer press
constexpr u32 kCancelMask = 2;
// Script music numbers 0-9 all name cue 0.
constexpr u32 kScriptBgmCueTable[10] = {};

constexpr int kFieldCells = 78;    // 13 rows of 6, the hidden row first
constexpr int kVisibleCells = 72;  // 12 rows of 6
// Sizes the stack buffer of SetFallFieldEx, which has to refuse larger lists before reading them;
// 6 x 30 just fits.
constexpr int kMaxDropCells = 180;

// Rule flags the commands switch.
constexpr u32 kFlagOffset = 0x1;
constexpr u32 kFlagBarrier = 0x2;
constexpr u32 kFlagAllClear = 0x10;
constexpr u32 kFlagQuickDrop = 0x100;
constexpr u32 kFlagNoTurning = 0x2000;

// Returns false without a new message when a fault is already pending, so the first error is kept
// and a value from a failed read is not judged. A true result therefore also tells the caller that
// its reads succeeded. The 64-bit parameters let sums such as the index in SetTextEx be tested
// before they are narrowed.
bool InRange(Exec& ex, const char* command, std::int64_t v, std::int64_t lo, std::int64_t hi) {
  if (!ex.ok()) return false;
  if (v >= lo && v <= hi) return true;
  ex.Fail(std::string(command) + ": " + std::to_string(v) + " is outside " + std::to_string(lo) + "-" +
          std::to_string(hi));
  return false;
}

// Fills all of `out` without stopping at a fault, so callers test ex.ok() before they use the
// values.
void ReadInts(Exec& ex, int count, u32* out) {
  for (int i = 0; i < count; ++i) out[i] = static_cast<u32>(ex.ReadInt());
}

// "n, then n values": all n values are read (stopping at the end of the text), the first `cap`
// kept. Returns the kept count, or -1 after a fault.
int ReadCountedList(Exec& ex, const char* command, int cap, u32* out) {
  const i32 n = ex.ReadInt();
  // A negative count is a fault; 0 is legal and returns an empty list.
  if (!InRange(ex, command, n, 0, INT32_MAX)) return -1;
  int kept = 0;
  // The IsIdle test keeps a huge count from looping on after the text has ended.
  for (i32 i = 0; i < n && ex.ok() && !ex.script().IsIdle(); ++i) {
    const u32 v = static_cast<u32>(ex.ReadInt());
    // Values beyond the capacity are still read, or the next statement would begin on a number:
    // with n = 100 and cap = 80, 100 values are consumed and 80 kept.
    if (kept < cap) out[kept++] = v;
  }
  return ex.ok() ? kept : -1;
}

// Cell codes a field takes: 0 empty, 1-5 colours, 6 garbage, 7 hard garbage, 9-13 hard colours.
bool CheckCells(Exec& ex, const char* command, const u32* cells, int count) {
  // The compare is unsigned, so a script's -1 arrives as 4294967295 and is refused; the message
  // casts it back and shows -1. Code 8 is refused too, as it lies between the two accepted ranges.
  for (int i = 0; i < count; ++i) {
    const u32 c = cells[i];
    if (c <= 7 || (c >= 9 && c <= 13)) continue;
    ex.Fail(std::string(command) + ": cell " + std::to_string(i) + " holds " + std::to_string(static_cast<i32>(c)) +
            ", which is no cell code");
    return false;
  }
  return true;
}

// Looks only at the kept values. The cast back to signed makes a negative colour appear as written
// in the message.
bool CheckColours(Exec& ex, const char* command, const u32* colours, int count) {
  for (int i = 0; i < count; ++i)
    if (!InRange(ex, command, static_cast<i32>(colours[i]), 1, 5)) return false;
  return true;
}

// Commands that yield a value return 2, and plain statements return 0. A new value command should
// end with this call so that both halves, the push and the 2, stay together.
int Push(Exec& ex, u32 v) {
  ex.PushValue(v);
  return 2;
}

// Serves two searches: with -1 it finds the first free slot, with a script number the slot that
// holds it. The lowest index wins, so a number loaded twice resolves to its first slot.
int SlotOf(const i32* slots, int count, i32 number) {
  for (int i = 0; i < count; ++i)
    if (slots[i] == number) return i;
  return -1;
}

// ----- flow and input

int NoOp(Exec&) { return 0; }

// For commands without an effect here: the arguments are still consumed, so that the following
// statement starts at its own name.
template <int kInts>
int ReadAndIgnore(Exec& ex) {
  for (int i = 0; i < kInts; ++i) ex.ReadInt();
  return 0;
}

// kCap sizes the buffer only; longer lists are consumed in full, and a negative count is still a
// fault.
template <int kCap>
int ReadListAndIgnore(Exec& ex) {
  u32 list[kCap];
  ReadCountedList(ex, "list", kCap, list);
  return 0;
}

int SystemAbort(Exec& ex) {
  ex.StopRun();
  return 0;
}

// Unlike the keyword "wait", this command does not call StopRun after setting the wait.
int WaitCommand(Exec& ex) {
  const i32 n = ex.ReadInt();
  if (ex.ok()) ex.WaitFrames(n);
  return 0;
}

int GetKeyOk(Exec& ex) { return Push(ex, ex.world().IsMainButtonTriggered(kOkMask) ? 1 : 0); }
int GetKeyCancel(Exec& ex) { return Push(ex, ex.world().IsMainButtonTriggered(kCancelMask) ? 1 : 0); }
int GetLanguage(Exec& ex) { return Push(ex, ex.world().GetLanguage()); }
int ReturnsTwo(Exec&) { return 2; }  // a value command without a value of its own
int PushZero(Exec& ex) { return Push(ex, 0); }

// ----- sound

int LoadBgm(Exec& ex) {
  const i32 n = ex.ReadInt();
  // Must come before the table access below: n indexes the ten entries of kScriptBgmCueTable.
  if (!InRange(ex, "LoadBGM", n, 0, 9)) return 0;
  ScriptShared& s = ex.shared();
  const int slot = SlotOf(s.bgmSlots, kBgmSlotCount, -1);
  // With all slots taken the request is dropped without an error, and later commands for this
  // number find no slot.
  if (slot < 0) return 0;
  // The slot remembers the script's number, not the cue; PlayBGM, StopBGM and SetVolumeBGM use it
  // to get from number to slot.
  s.bgmSlots[slot] = n;
  ex.world().LoadBgm(slot, kScriptBgmCueTable[n]);
  return 0;
}

int LoadSe(Exec& ex) {
  const i32 set = ex.ReadInt();
  if (ex.ok()) ex.world().LoadSeBanksForSet(set);
  return 0;
}

int PlayBgm(Exec& ex) {
  const i32 n = ex.ReadInt();
  const i32 x = ex.ReadInt();
  // A number that was not loaded is no error: SlotOf gives -1 and the command does nothing. Both
  // arguments have been read by then.
  const int slot = SlotOf(ex.shared().bgmSlots, kBgmSlotCount, n);
  if (ex.ok() && slot >= 0) ex.world().StartBgm(slot, x);
  return 0;
}

int StopBgm(Exec& ex) {
  const i32 n = ex.ReadInt();
  const i32 fade = ex.ReadInt();
  // The entry in bgmSlots is left as it is by this command, so a later PlayBGM can find the same
  // number without another load.
  const int slot = SlotOf(ex.shared().bgmSlots, kBgmSlotCount, n);
  if (ex.ok() && slot >= 0) ex.world().StopBgm(slot, fade);
  return 0;
}

int SetVolumeBgm(Exec& ex) {
  const i32 n = ex.ReadInt();
  const i32 level = ex.ReadInt();
  const i32 frames = ex.ReadInt();
  // Both values are checked before the casts to unsigned, and even when the music number turns out
  // not to be loaded.
  if (!InRange(ex, "SetVolumeBGM", level, 0, 127) || !InRange(ex, "SetVolumeBGM", frames, 0, INT32_MAX)) return 0;
  const int slot = SlotOf(ex.shared().bgmSlots, kBgmSlotCount, n);
  if (slot >= 0) ex.world().FadeBgmVolume(slot, static_cast<u32>(level), static_cast<u32>(frames));
  return 0;
}

int PlayVoice(Exec& ex) {
  const i32 id = ex.ReadInt();
  if (!ex.ok()) return 0;
  ScriptShared& s = ex.shared();
  // The slot index doubles as the voice channel. When no slot is free the line is skipped without
  // an error.
  const int slot = SlotOf(s.voiceSlots, kVoiceSlotCount, -1);
  if (slot < 0) return 0;
  s.voiceSlots[slot] = id;
  ex.world().PlayVoiceLine(slot, id);
  return 0;
}

int StopVoice(Exec& ex) {
  const i32 id = ex.ReadInt();
  // Looks the channel up by voice id; if two channels hold the same id, only the lower one is
  // stopped.
  const int slot = SlotOf(ex.shared().voiceSlots, kVoiceSlotCount, id);
  if (ex.ok() && slot >= 0) ex.world().StopVoiceChannel(slot);
  return 0;
}

// ----- rules and match settings

int SetInitMode(Exec& ex) {
  const i32 kind = ex.ReadInt();
  if (InRange(ex, "SetInitMode", kind, 0, 1)) ex.world().SetRuleKind(static_cast<u32>(kind));
  return 0;
}

// The table picks the flag through the template argument. Any non-zero value, negative ones
// included, switches it on.
template <u32 kFlag>
int SetFlagWhenNonZero(Exec& ex) {
  const i32 f = ex.ReadInt();
  if (ex.ok()) ex.world().SetRuleFlag(kFlag, f != 0);
  return 0;
}

int SetEnableTurn(Exec& ex) {
  const i32 f = ex.ReadInt();
  // The flag forbids turning while the script's argument allows it, hence the inversion:
  // "SetEnableTurn 0" sets 0x2000 and "SetEnableTurn 1" clears it.
  if (ex.ok()) ex.world().SetRuleFlag(kFlagNoTurning, f == 0);
  return 0;
}

int SetRate(Exec& ex) {
  const i32 n = ex.ReadInt();
  // The range matches the 16-bit parameter, so the cast loses nothing: 70000 ends the lesson
  // instead of arriving as 4464.
  if (InRange(ex, "SetRate", n, 0, 65535)) ex.world().SetTargetPoints(static_cast<std::uint16_t>(n));
  return 0;
}

int SetMargin(Exec& ex) {
  const i32 n = ex.ReadInt();
  if (InRange(ex, "SetMargin", n, 0, 65535)) ex.world().SetMarginTime(static_cast<std::uint16_t>(n));
  return 0;
}

int SetRensaShibari(Exec& ex) {
  const i32 n = ex.ReadInt();
  if (InRange(ex, "SetRensaShibari", n, 0, 255)) ex.world().SetChainRestriction(static_cast<std::uint8_t>(n));
  return 0;
}

int SetStartEff(Exec& ex) {
  const i32 f = ex.ReadInt();
  if (ex.ok()) ex.world().SetGameStartEffect(f != 0);
  return 0;
}

int SetOjamaTime(Exec& ex) {
  const float seconds = ex.ReadFloat();
  const i32 amount = ex.ReadInt();
  if (!InRange(ex, "SetOjamaTime", amount, 0, INT32_MAX)) return 0;
  // Written as a negated >= so that NaN fails as well. The upper limit keeps the frame count at
  // 216000 or less, well inside the unsigned type it is cast to.
  if (!(seconds >= 0.0f) || seconds > 3600.0f) {
    ex.Fail("SetOjamaTime: the delay must be 0-3600 seconds");
    return 0;
  }
  // Seconds become frames at 60 per second with the fraction cut off: 1.5 gives 90, and 0.99 gives
  // 59.
  ex.world().ReserveGarbage(static_cast<u32>(amount), static_cast<u32>(seconds * 60.0f));
  return 0;
}

// Gate of the three fever commands: they have an effect only while the setting's rule kind is 0.
// They call it after reading their argument, so the text stays in step under other rules too. The
// ok() test comes first, so the world is not asked after a fault.
bool FeverRule(Exec& ex) { return ex.ok() && ex.world().GetSettingRuleKind() == 0; }

int SetFever(Exec& ex) {
  const i32 f = ex.ReadInt();
  if (FeverRule(ex)) ex.world().SetFeverSwitch(f != 0);
  return 0;
}

int StopFeverTimer(Exec& ex) {
  const i32 f = ex.ReadInt();
  if (FeverRule(ex)) ex.world().SetFeverTimerStopped(f != 0);
  return 0;
}

int DecFeverTimer(Exec& ex) {
  const i32 frames = ex.ReadInt();
  if (FeverRule(ex)) ex.world().DecreaseFeverTime(frames);
  return 0;
}

template <int kOffset>
int SetFeverSettingByte(Exec& ex) {
  const i32 n = ex.ReadInt();
  // The name in the message follows from the offset: 6 is SetFeverCount and anything else is
  // reported as SetFeverHosei. A further offset in the table would need its own name here.
  if (InRange(ex, kOffset == 6 ? "SetFeverCount" : "SetFeverHosei", n, 0, 255))
    ex.world().SetFeverSettingByte(kOffset, static_cast<std::uint8_t>(n));
  return 0;
}

// ----- field

int SetTutoreal(Exec& ex) {
  const i32 f = ex.ReadInt();
  if (ex.ok()) ex.world().SetTutorialTurns(f != 0);
  return 0;
}

int NextTurn(Exec& ex) {
  // One call both tries to start the turn and tells whether that worked. Waiting commands do not
  // block: on failure they ask for the same statement to run again next frame, so whatever
  // precedes the test is repeated too.
  if (!ex.world().TryNextTurn()) ex.RepeatNextFrame();
  return 0;
}

int WaitTurnEnd(Exec& ex) {
  if (!ex.world().IsTurnEnded()) ex.RepeatNextFrame();
  return 0;
}

// Serves lists of 78, 200 and 128 values. The whole list is read to stay in step, but only the
// first 78 cells are checked and used, so kListSize must not be below kFieldCells.
template <int kListSize>
int SetFieldFromList(Exec& ex) {
  u32 cells[kListSize];
  ReadInts(ex, kListSize, cells);
  if (ex.ok() && CheckCells(ex, "SetField", cells, kFieldCells)) ex.world().SetCells(cells);
  return 0;
}

// Takes the 12 visible rows only, unlike SetField, whose list starts with the hidden row.
int SetFallField(Exec& ex) {
  u32 cells[kVisibleCells];
  ReadInts(ex, kVisibleCells, cells);
  if (ex.ok() && CheckCells(ex, "SetFallField", cells, kVisibleCells)) ex.world().DropCells(cells, 6, 12);
  return 0;
}

int SetFallFieldEx(Exec& ex) {
  i32 w = ex.ReadInt();
  i32 h = ex.ReadInt();
  if (!ex.ok()) return 0;
  // A width or height below 1 stands for the field's (6 x 12); the list read has that size too.
  if (w < 1) w = 6;
  // Each size is replaced on its own: "0 5" means 6 x 5 and reads 30 values, "0 0" means 6 x 12
  // and reads 72.
  if (h < 1) h = 12;
  // The product is formed in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and pass the
  // limit.
  const std::int64_t count = std::int64_t{w} * h;
  // This has to precede ReadInts, which writes `count` values into a buffer of kMaxDropCells.
  if (count > kMaxDropCells) {
    ex.Fail("SetFallFieldEx: " + std::to_string(w) + " x " + std::to_string(h) + " cells are more than " +
            std::to_string(kMaxDropCells));
    return 0;
  }
  u32 cells[kMaxDropCells];
  ReadInts(ex, static_cast<int>(count), cells);
  // Only the first `count` cells have been filled, so the check and the drop are limited to them.
  if (ex.ok() && CheckCells(ex, "SetFallFieldEx", cells, static_cast<int>(count))) ex.world().DropCells(cells, w, h);
  return 0;
}

int WaitFallField(Exec& ex) {
  if (ex.world().IsFallFieldBusy()) ex.RepeatNextFrame();
  return 0;
}

int BreakField(Exec& ex) {
  ex.world().BreakField();
  return 0;
}

int SetFallLevel(Exec& ex) {
  const i32 n = ex.ReadInt();
  if (!ex.ok()) return 0;
  // Out-of-range levels are clamped rather than reported. The result is 4-255, so the speed cannot
  // reach zero.
  const i32 level = std::max(std::clamp(n, 0, 255), 4);
  // The factor is 1/512: level 4 gives 0.0078125 cells per frame, 128 gives 0.25 and 255 about
  // 0.498.
  ex.world().SetFallSpeed(static_cast<float>(level) * 0.001953125f);
  return 0;
}

int DisableChainSeed(Exec& ex) {
  ex.world().DisableChainSeed();
  return 0;
}

int SetChainFontType(Exec& ex) {
  const i32 t = ex.ReadInt();
  if (ex.ok()) ex.world().SetChainFontType(t);
  return 0;
}

// ----- pieces, input and chain patterns

int SetColors(Exec& ex) {
  const i32 n = ex.ReadInt();
  if (InRange(ex, "SetColors", n, 1, 5)) ex.world().SetColorCount(static_cast<u32>(n));
  return 0;
}

int SetGumoColors(Exec& ex) {
  u32 colours[80];
  const int n = ReadCountedList(ex, "SetGumoColors", 80, colours);
  // n is the kept count, not the one written in the script. A list of 0 passes the check and
  // reaches the world as an empty list.
  if (n >= 0 && CheckColours(ex, "SetGumoColors", colours, n)) ex.world().SetColorList(n, colours);
  return 0;
}

// The words are handed on without a range check; just the count can cause a fault here.
int SetGumoPattern(Exec& ex) {
  u32 words[32];
  const int n = ReadCountedList(ex, "SetGumoPattern", 32, words);
  if (n >= 0) ex.world().SetPatternList(n, words);
  return 0;
}

int RestoreNextGumo(Exec& ex) {
  const i32 index = ex.ReadInt();
  const i32 flag = ex.ReadInt();
  if (ex.ok()) ex.world().RestoreNext(static_cast<std::uint16_t>(index), static_cast<std::uint8_t>(flag));
  return 0;
}

// The seven key commands: a press shown on the lesson's pad is injected for the next controller
// step, and the script goes on next frame. Where no pad is shown the command waits for good.
template <u32 kMask, int kPadKind>
int Key(Exec& ex) {
  // The pad is asked first, and the press is injected only once it was shown; otherwise a repeated
  // statement would inject the button every frame.
  if (!ex.stage().ShowButtonPress(kPadKind)) {
    ex.RepeatNextFrame();
    return 0;
  }
  ex.world().InjectButtons(kMask);
  // The yield and the stop belong together: they end this run after one press, so two key commands
  // in a row become presses on separate frames.
  ex.script().RequestYield();
  ex.StopRun();
  return 0;
}

// Down is pressed (and shown on the pad where there is one) every time the statement runs, the
// last time on the frame the pair is found placed; it runs again while the pair falls.
int SetFallGumo(Exec& ex) {
  // The result is ignored, unlike in Key: Down must also work where no pad is shown. Kind 1 and
  // mask 8 are the pair SetKeyD uses.
  ex.stage().ShowButtonPress(1);
  ex.world().InjectButtons(8);
  if (ex.world().IsPairFalling()) ex.RepeatNextFrame();
  return 0;
}

int SetKeyMask(Exec& ex) {
  const i32 f = ex.ReadInt();
  // The argument is a mask switch, so it is inverted: non-zero takes the player's own buttons
  // away, 0 gives them back.
  if (ex.ok()) ex.world().SetOwnButtonsEnabled(f == 0);
  return 0;
}

int ReadyQuickTurn(Exec& ex) {
  ex.world().ReadyQuickTurn();
  return 0;
}

int SetGumoPause(Exec& ex) {
  const i32 f = ex.ReadInt();
  if (ex.ok()) ex.world().SetPairPause(f != 0);
  return 0;
}

int SetTanePattern(Exec& ex) {
  // The first two arguments have no effect but must be read to reach the third, the seed word.
  ex.ReadInt();
  ex.ReadInt();
  const i32 word = ex.ReadInt();
  if (ex.ok()) ex.world().SetChainSeedWord(static_cast<u32>(word));
  return 0;
}

int FallTane(Exec& ex) {
  const i32 n = ex.ReadInt();
  if (InRange(ex, "FallTane", n, 0, 255)) ex.world().StartChainSeed(static_cast<std::uint8_t>(n));
  return 0;
}

// ----- values

int GetUsedGumoSet(Exec& ex) { return Push(ex, ex.world().GetUsedPairCount() + 1); }
// Keeps the low 8 bits, so the script sees 0-255; a chain of 256 would read as 0. GetChainCounter
// does the same.
int GetChainCount(Exec& ex) { return Push(ex, ex.world().GetLastChain() & 0xFF); }
int GetChainCounter(Exec& ex) { return Push(ex, ex.world().GetCurrentChain() & 0xFF); }
int GetEraseNum(Exec& ex) { return Push(ex, ex.world().GetEraseCount()); }
// Counts the different colours, not the pieces: a mask of 10101 in binary gives 3. Bits above the
// fifth are masked off, so the result is 0-5.
int GetEraseColorNum(Exec& ex) { return Push(ex, static_cast<u32>(std::popcount(ex.world().GetErasedColorMask() & 0x1F))); }
int GetScore(Exec& ex) { return Push(ex, ex.world().GetScore()); }
int GetScoreOne(Exec& ex) { return Push(ex, ex.world().GetScoreOne()); }
int GetOjamaRemain(Exec& ex) { return Push(ex, ex.world().GetGarbageRemaining()); }
int GetGumoPatternNum(Exec& ex) { return Push(ex, ex.world().GetPatternCount()); }

int GetTotalEraseColorNum(Exec& ex) {
  const i32 c = ex.ReadInt();
  // Scripts number colours 1-5 and the world's totals are indexed 0-4, hence the c - 1 below.
  // After a fault the command still returns 2 but pushes nothing.
  if (!InRange(ex, "GetTotalEraseColorNum", c, 1, 5)) return 2;
  return Push(ex, ex.world().GetColorEraseTotal(c - 1));
}

// Takes a cell code rather than a colour number and does not limit it, so codes beyond the
// colours, such as 6 for garbage, can be counted as well.
int GetGumoOnField(Exec& ex) {
  const i32 c = ex.ReadInt();
  if (!ex.ok()) return 2;
  return Push(ex, ex.world().CountColor(static_cast<u32>(c)));
}

int ChkFail(Exec& ex) {
  const i32 p = ex.ReadInt();
  if (!InRange(ex, "ChkFail", p, 0, 3)) return 2;
  return Push(ex, ex.world().IsPlayerOut(p) ? 1 : 0);
}

// ----- lesson presentation

int SetText(Exec& ex) {
  const i32 group = ex.ReadInt();
  const i32 index = ex.ReadInt();
  // The last two arguments are read and dropped; the text is chosen by group and index alone.
  ex.ReadInt();
  ex.ReadInt();
  if (ex.ok()) ex.stage().SetText(group, index);
  return 0;
}

int SetTextEx(Exec& ex) {
  const i32 group = ex.ReadInt();
  // Held in 64 bits so that adding the offset to an index near INT32_MAX is caught by InRange
  // below instead of overflowing.
  std::int64_t index = ex.ReadInt();
  const i32 variant = ex.ReadInt();
  if (!ex.ok()) return 0;
  if (variant == 1) index += 3;
  // Variant 2 depends on the input device. For index 10, variant 1 shows text 13, variant 2 shows
  // 19 with a keyboard and 18 without, and other variants show 10.
  if (variant == 2) index += ex.world().IsKeyboardInput() ? 9 : 8;
  if (InRange(ex, "SetTextEx", index, 0, INT32_MAX)) ex.stage().SetText(group, static_cast<i32>(index));
  return 0;
}

int WaitText(Exec& ex) {
  if (!ex.stage().IsTextClosed()) ex.RepeatNextFrame();
  return 0;
}

int ClearText(Exec& ex) {
  ex.stage().ClearText();
  return 0;
}

// The direction is fixed by the table entry. A length of 0 frames is accepted; a negative one is a
// fault.
template <bool kIn>
int Fade(Exec& ex) {
  const i32 frames = ex.ReadInt();
  if (!InRange(ex, kIn ? "FadeIn" : "FadeOut", frames, 0, INT32_MAX)) return 0;
  if (kIn) {
    ex.stage().StartFadeIn(frames);
  } else {
    ex.stage().StartFadeOut(frames);
  }
  return 0;
}

int SetArrow(Exec& ex) {
  const i32 column = ex.ReadInt();
  const i32 row = ex.ReadInt();
  const i32 direction = ex.ReadInt();
  if (!InRange(ex, "SetArrow", direction, 0, 3)) return 0;
  // Column and row are not checked here: the stage decides whether the cell can carry an arrow,
  // and its refusal ends the lesson.
  if (!ex.stage().SetArrowAtCell(column, row, direction))
    ex.Fail("SetArrow: no arrow at cell (" + std::to_string(column) + ", " + std::to_string(row) + ")");
  return 0;
}

int SetArrowEx(Exec& ex) {
  const i32 x = ex.ReadInt();
  const i32 y = ex.ReadInt();
  const i32 direction = ex.ReadInt();
  const i32 side = ex.ReadInt();
  // Any other side skips the arrow without an error, even if the direction is bad. All four
  // arguments have been read, and the side goes no further than this test.
  if (!ex.ok() || (side != 1 && side != -1)) return 0;
  if (!InRange(ex, "SetArrowEx", direction, 0, 3)) return 0;
  const auto sx = static_cast<i32>(std::clamp<std::int64_t>(std::int64_t{x} * 6, INT32_MIN, INT32_MAX));
  // Multiplying before dividing keeps the factor 4.5: y = 100 gives 450, where 1080 / 240 taken
  // first would give 400. Halves are cut towards zero, so y = 1 gives 4. The 64-bit product is
  // clamped before it is narrowed.
  const auto sy = static_cast<i32>(std::clamp<std::int64_t>(std::int64_t{y} * 1080 / 240, INT32_MIN, INT32_MAX));
  if (!ex.stage().AddArrow(sx, sy, direction)) ex.Fail("SetArrowEx: too many arrows");
  return 0;
}

int ClearArrow(Exec& ex) {
  ex.stage().ClearArrows();
  return 0;
}

int SetGuideText(Exec& ex) {
  ex.stage().SetGuideText();
  return 0;
}

int ClearGuideText(Exec& ex) {
  ex.stage().ClearGuideText();
  return 0;
}

int SetGuideTextColorBigGumo(Exec& ex) {
  u32 colours[32];
  const int n = ReadCountedList(ex, "SetGuideTextColorBigGumo", 32, colours);
  if (n >= 0) ex.stage().SetBigGumoColors(n, colours);
  return 0;
}

template <bool kGuide>
int SetTryCells(Exec& ex) {
  // Both buffers live only for this call; the stage gets a pointer to the 72 bytes of `cells`, not
  // to the values read.
  u32 values[kVisibleCells];
  ReadInts(ex, kVisibleCells, values);
  if (!ex.ok()) return 0;
  std::uint8_t cells[kVisibleCells];
  for (int i = 0; i < kVisibleCells; ++i) cells[i] = static_cast<std::uint8_t>(values[i]);
  if (kGuide) {
    ex.stage().SetTryGuide(cells);
  } else {
    ex.stage().SetTryFrame(cells);
  }
  return 0;
}

// Pushes the stage's number unchanged, whereas CheckFrameSames below pushes only 1 or 0.
int CheckGuideSames(Exec& ex) { return Push(ex, ex.stage().CheckGuideMarks()); }
int CheckFrameSames(Exec& ex) { return Push(ex, ex.stage().CheckGuideFrame() ? 1 : 0); }

int StoreFieldGumo(Exec& ex) {
  ex.stage().StoreFieldSnapshot();
  return 0;
}

int SetStockGumoNum(Exec& ex) {
  const i32 n = ex.ReadInt();
  if (ex.ok()) ex.stage().SetStockCount(n);
  return 0;
}

int AddStockGumoNum(Exec& ex) {
  const i32 n = ex.ReadInt();
  if (ex.ok()) ex.stage().AddStockCount(n);
  return 0;
}

int SetEnableStockDisp(Exec& ex) {
  const i32 f = ex.ReadInt();
  if (ex.ok()) ex.stage().SetStockVisible(f != 0);
  return 0;
}

// The outcome: the controller's cleared flag, then the local player's report (its field stops).
template <bool kCleared>
int SetOutcome(Exec& ex) {
  // This marks the outcome without ending the lesson; scripts close it with ExitTutorial.
  ex.stage().SetCleared(kCleared);
  ex.world().ReportLessonEnd(kCleared);
  return 0;
}

// Play ends for every player and the controller records the result. The controller comes last:
// ending the lesson may take the script's owner with it, and nothing of the statement follows.
int ExitTutorial(Exec& ex) {
  ex.world().EndPlay();
  ex.stage().ExitTutorial();
  return 0;
}

// The order is part of the interface: entry i here becomes command index kKeywordCount + i. Adding
// or removing a row means changing kCommandCount as well, and a surplus row does not compile.
constexpr CommandEntry kGameCommands[kCommandCount - kKeywordCount] = {
    {"DbgPrint", NoOp},
    {"TestWaitKey", NoOp},
    {"SystemAbort", SystemAbort},
    {"Wait", WaitCommand},
    {"GetKeyOk", GetKeyOk},
    {"GetKeyCancel", GetKeyCancel},
    {"LoadBGM", LoadBgm},
    {"LoadSE", LoadSe},
    {"LoadManzaiVoice", NoOp},
    {"PlayBGM", PlayBgm},
    {"PlaySE", NoOp},
    {"PlayVoice", PlayVoice},
    {"StopBGM", StopBgm},
    {"StopSE", ReadAndIgnore<1>},
    {"StopVoice", StopVoice},
    {"SetVolumeBGM", SetVolumeBgm},
    {"SetInitMode", SetInitMode},
    {"SetAllClear", SetFlagWhenNonZero<kFlagAllClear>},
    {"SetSousai", SetFlagWhenNonZero<kFlagOffset>},
    {"SetBarrier", SetFlagWhenNonZero<kFlagBarrier>},
    {"SetFever", SetFever},
    {"SetRate", SetRate},
    {"SetMargin", SetMargin},
    {"SetFallLevel", SetFallLevel},
    {"SetRensaShibari", SetRensaShibari},
    {"SetColors", SetColors},
    {"SetFeverCount", SetFeverSettingByte<6>},
    {"SetFeverHosei", SetFeverSettingByte<7>},
    {"SetStartEff", SetStartEff},
    {"SetTutoreal", SetTutoreal},
    {"NextTurn", NextTurn},
    {"WaitTurnEnd", WaitTurnEnd},
    {"ExitTutorial", ExitTutorial},
    {"SetClearIf", SetOutcome<true>},
    {"SetFailIf", SetOutcome<false>},
    {"SetShadow", ReadAndIgnore<72>},
    {"SetShadowOff", NoOp},
    {"SetShadowFailCursol", ReturnsTwo},
    {"SetArrow", SetArrow},
    {"SetArrowEx", SetArrowEx},
    {"ClearArrow", ClearArrow},
    {"GetUsedGumoSet", GetUsedGumoSet},
    {"GetChainCount", GetChainCount},
    {"GetChainCounter", GetChainCounter},
    {"GetEraseNum", GetEraseNum},
    {"GetEraseColorNum", GetEraseColorNum},
    {"GetTotalEraseColorNum", GetTotalEraseColorNum},
    {"GetGumoOnField", GetGumoOnField},
    {"GetScore", GetScore},
    {"GetScoreOne", GetScoreOne},
    {"GetOjamaRemain", GetOjamaRemain},
    {"GetGameCount", ReturnsTwo},
    {"GetShadowSames", PushZero},
    {"SetKeyL", Key<1, 2>},
    {"SetKeyR", Key<2, 3>},
    {"SetKeyD", Key<8, 1>},
    {"SetKeyU", Key<4, 0>},
    {"SetHold", Key<64, 8>},
    {"SetTurnLeft", Key<16, 5>},
    {"SetTurnRight", Key<32, 4>},
    {"SetKeyMask", SetKeyMask},
    {"SetField", SetFieldFromList<78>},
    {"SetFallField", SetFallField},
    {"SetFallFieldEx", SetFallFieldEx},
    {"WaitFallField", WaitFallField},
    {"BreakField", BreakField},
    {"SetStackleField", SetFieldFromList<200>},
    {"SetStkGumoField", SetFieldFromList<128>},
    {"RestoreNextGumo", RestoreNextGumo},
    {"SetGumoColors", SetGumoColors},
    {"SetGumoPattern", SetGumoPattern},
    {"GetGumoPatternNum", GetGumoPatternNum},
    {"SetStackpiecePattern", ReadListAndIgnore<80>},
    {"SetStkGumoPattern", ReadListAndIgnore<32>},
    {"ChkFail", ChkFail},
    {"SetOjamaTime", SetOjamaTime},
    {"DisableCreateChainSeed", DisableChainSeed},
    {"ReadyQuickTurn", ReadyQuickTurn},
    {"SetEnableQuickDrop", SetFlagWhenNonZero<kFlagQuickDrop>},
    {"SetFallGumo", SetFallGumo},
    {"SetTanePattern", SetTanePattern},
    {"FallTane", FallTane},
    {"SetGumoPause", SetGumoPause},
    {"SetStockGumoNum", SetStockGumoNum},
    {"AddStockGumoNum", AddStockGumoNum},
    {"SetEnableStockDisp", SetEnableStockDisp},
    {"SetEnableTurn", SetEnableTurn},
    {"HideFieldColumns", ReadAndIgnore<1>},
    {"HideFieldColumnsOff", NoOp},
    {"SetTaneFlagFieldGumo", NoOp},
    {"SetVisibleTaneArea", ReadAndIgnore<1>},
    {"GetTaneGumoEraseFlag", PushZero},
    {"StopFeverTimer", StopFeverTimer},
    {"DecFeverTimer", DecFeverTimer},
    {"SetExamNum", ReadAndIgnore<1>},
    {"FadeIn", Fade<true>},
    {"FadeOut", Fade<false>},
    {"SetText", SetText},
    {"SetTextEx", SetTextEx},
    {"WaitText", WaitText},
    {"ClearText", ClearText},
    {"ChangeItem", ReadAndIgnore<1>},
    {"ChangeItemExam", ReadAndIgnore<1>},
    {"SetItemDisp", ReadAndIgnore<1>},
    {"SetEvalTable", ReadAndIgnore<5>},
    {"SetChainFontType", SetChainFontType},
    {"RegisterChainStartTime", NoOp},
    {"RegisterChainCount", ReadAndIgnore<1>},
    {"RegisterEraseNum", ReadAndIgnore<1>},
    {"StartChallengeTimer", NoOp},
    {"PauseChallengeTimer", ReadAndIgnore<1>},
    {"SetTryGuide", SetTryCells<true>},
    {"CheckGuideSames", CheckGuideSames},
    {"StoreFieldGumo", StoreFieldGumo},
    {"SetGuideText", SetGuideText},
    {"ClearGuideText", ClearGuideText},
    {"SetTryFrame", SetTryCells<false>},
    {"CheckFrameSames", CheckFrameSames},
    {"SetGuideTextColorBigGumo", SetGuideTextColorBigGumo},
    {"GetLanguage", GetLanguage},
};

// The table with a name index: open addressing over FNV-1a hashes of the names, so that a
// statement's look-up costs one short hash and usually one comparison.
struct Table {
  // Masking with kSlots - 1 needs the power of two. The table must also keep empty slots, because
  // a search for an unknown name ends at one; 143 of 512 leaves it about 28% full.
  static constexpr std::uint32_t kSlots = 512;  // a power of two, well above the 143 names
  CommandEntry entries[kCommandCount];
  std::string_view names[kCommandCount];
  std::int16_t slots[kSlots];

  // The cast to an unsigned byte stops characters above 127 from being sign-extended into the
  // hash. The multiplication is meant to wrap at 32 bits.
  static std::uint32_t Hash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (const char c : name) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    return h;
  }
  Table() {
    // Has to happen before the first insertion, since a negative value is what marks a slot as
    // free.
    std::fill(std::begin(slots), std::end(slots), std::int16_t{-1});
    for (int i = 0; i < kCommandCount; ++i) {
      entries[i] = i < kKeywordCount ? kKeywords[i] : kGameCommands[i - kKeywordCount];
      names[i] = entries[i].name;
      // On a collision the next slot is tried, wrapping from 511 to 0. Find must follow exactly
      // the same steps or it would miss displaced names.
      std::uint32_t s = Hash(names[i]) & (kSlots - 1);
      while (slots[s] >= 0) s = (s + 1) & (kSlots - 1);
      slots[s] = static_cast<std::int16_t>(i);  // names are unique: each takes its own slot
    }
  }
  // Stopping at the first empty slot is valid because entries are not removed once the constructor
  // is done. Hashes can collide, so the full name is compared.
  int Find(std::string_view name) const {
    for (std::uint32_t s = Hash(name) & (kSlots - 1);; s = (s + 1) & (kSlots - 1)) {
      const int i = slots[s];
      if (i < 0) return -1;
      if (name == names[i]) return i;
    }
  }
};

const Table& GetTable() {
  // Built at the first look-up rather than at program start, so it does not depend on the order in
  // which static objects are initialised.
  static const Table table;
  return table;
}

}  // namespace

// The clamp keeps the access inside the table but hides a failed search: index -1 yields entry 0,
// the keyword "if". Callers must test the result of FindCommand first.
const CommandEntry& GetCommand(int index) { return GetTable().entries[std::clamp(index, 0, kCommandCount - 1)]; }

// Covers keywords and game commands alike; the match is exact, including case, and an unknown name
// gives -1.
int FindCommand(std::string_view name) { return GetTable().Find(name); }

}  // namespace Gumo::Script
