// The script language as a table: each case is a script, a list of actions (label runs, phases,
// frames) with checks of variables between them, and the host calls it must make, frame by
// frame. Expected values are worked out by hand from the language's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lesson/script/script_manager.h"
#include "lesson/script/script_text.h"
#include "tests/lesson/script/recording_host.h"

namespace Gumo::Script::Testing {
namespace {

// Runs small scripts from a table and compares both their variables and the host calls they cause.
// A Case pairs a script with Steps, built by the short helper functions so that a row reads like a
// timeline. The parameterised test replays them in order on one manager and one RecordingHost, so
// variables, waits and threads carry over from step to step. Checks of variables happen between
// the actions, while the call log is compared once at the end. The task manager moves only in
// Frames steps.
struct Step {
  enum Kind { kRun, kPhase, kUpdate, kInt, kUnset, kStack, kThreads } kind;
  std::string name;
  // Its meaning depends on the kind: the phase number, the number of frames to run, or the value
  // or count expected.
  int n = 0;
};
// Starts the script at a label directly, past the manager's phase handling, so a case can use any
// label name.
Step Run(std::string label) { return {Step::kRun, std::move(label)}; }
// In the rows below 0 starts "main", 3 "phase_fall_start" and 4 "phase_landing". A number whose
// label the text lacks leaves the script as it was.
Step Phase(int p) { return {Step::kPhase, "", p}; }
// Frames add up over a case: after "wait 100", Frames(10), Frames(89) and Frames(1) reach the end
// of the wait exactly, with a phase run in between.
Step Frames(int n) { return {Step::kUpdate, "", n}; }
Step Is(std::string var, int v) { return {Step::kInt, std::move(var), v}; }
// The variable must not exist at all, which is stricter than being 0. "int" creates its variable
// when it runs, so a missing one proves that the line was not reached.
Step Unset(std::string var) { return {Step::kUnset, std::move(var)}; }
// Counts values that commands have left and nothing has taken. After "GetScore int a GetGameCount"
// it must be 0, since `a` took the score.
Step Stack(int n) { return {Step::kStack, "", n}; }
// Counts running threads without the script that created them: 1 after "createthread th", and 0
// once the thread has returned.
Step Threads(int n) { return {Step::kThreads, "", n}; }

struct Case {
  // Serves as the script's name in error messages and as the test's name. GoogleTest wants it
  // unique and made of letters, digits and underscores.
  const char* name;
  std::string text;
  std::vector<Step> steps;
  // An empty list is a check too: the script must then make no logged call. Questions that
  // RecordingHost answers without logging, such as IsPairFalling, are not listed here.
  std::vector<std::string> log;  // every host call, "frame:Call(args)"
  // A plain function pointer, so a row's lambda cannot capture anything and changes only the host
  // it is given. Rows that need no special answers leave it out.
  void (*setup)(RecordingHost&) = nullptr;
};

// The separator belongs to `s`, so the result ends with one. The expected pattern list is
// therefore 31 times "9 " and a last "9" without a space, 32 values in all.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The trailing space lets the next word follow directly: Zeros(77) and "1" make the 78 cells of a
// SetField.
std::string Zeros(int n) { return Repeat("0 ", n); }

class ScriptTable : public ::testing::TestWithParam<Case> {
 protected:
  // Each row gets its own task manager, so threads and waits of one script cannot run on into the
  // next row.
  void SetUp() override { gumo::TaskManager::Init(); }
  void TearDown() override { gumo::TaskManager::Term(); }
};

TEST_P(ScriptTable, Runs) {
  const Case& c = GetParam();
  RecordingHost host;
  // Answers are set before the manager exists, so they hold from the first command on.
  if (c.setup != nullptr) c.setup(host);
  TScriptManager manager(nullptr, c.name, c.text, host.Host());
  // Stops the row at once, with the reader's message, because the steps below use the script
  // without checking it.
  ASSERT_TRUE(manager.HasScript()) << manager.GetError();
  for (const Step& s : c.steps) {
    TGumoScript* script = manager.GetScript();
    switch (s.kind) {
      case Step::kRun:
        script->RunFrom(s.name);
        break;
      case Step::kPhase:
        manager.Run(static_cast<std::uint32_t>(s.n));
        break;
      case Step::kUpdate:
        for (int i = 0; i < s.n; ++i) {
          // The number goes up before the tasks run. A script that starts at frame 0 and waits 2
          // therefore goes on during the update numbered 2.
          host.frame++;
          gumo::TaskManager::Execute();
          gumo::TaskManager::DeleteKilled();
        }
        break;
      case Step::kInt: {
        const ScriptVariable* v = script->FindVariable(s.name, kVarInt);
        // An ASSERT, because the next line reads through the pointer. The frame in the message
        // tells apart several checks of the same variable in one row.
        ASSERT_NE(v, nullptr) << s.name << " at frame " << host.frame;
        EXPECT_EQ(v->intValue, s.n) << s.name << " at frame " << host.frame;
        break;
      }
      case Step::kUnset:
        EXPECT_EQ(script->FindVariable(s.name, kVarInt), nullptr) << s.name << " at frame " << host.frame;
        break;
      case Step::kStack:
        EXPECT_EQ(manager.GetShared().valueCount, s.n);
        break;
      case Step::kThreads:
        EXPECT_EQ(manager.GetShared().threads, s.n);
        break;
    }
  }
  // A fault would also cut the log short; this check adds the error text, which names the line at
  // fault.
  EXPECT_FALSE(manager.HasFailed()) << manager.GetError();
  // Compares order, frames and arguments, and allows no extra calls. A command that moves to
  // another frame fails here even if the variables are right.
  EXPECT_EQ(host.log, c.log);
}

// Sums show which branches ran: with n = 3 the six operators add 1, 2 and 4 but not 8, 16 or 32,
// giving 7. A fall-through from case 1 gives 1 + 10 = 11, and two outer passes of three inner ones
// give 6. Commands also convert their input: a garbage delay of 1.5 seconds becomes 90 frames, a
// list of 34 hands on its first 32 values and still consumes the rest, and a fifth LoadBGM finds
// the four slots taken and makes no call.
const Case kCases[] = {
    // ----- conditions
    {"if_operators", ":t int n 3 int a 0 if n = 3 int a 1 endif if n == 3 int a 2 endif return",
     {Run("t"), Is("a", 1)}, {}},
    {"if_every_operator",
     ":t int n 3 int a 0 if n < 4 add a a 1 endif if n <= 3 add a a 2 endif if n > 2 add a a 4 endif "
     "if n >= 4 add a a 8 endif if n != 3 add a a 16 endif if n <> 3 add a a 32 endif return",
     {Run("t"), Is("a", 7)}, {}},
    {"if_needs_two_integers", ":t float f 2.5 int a 0 if f < 3 int a 1 endif if 2 < 2.5 int a 2 endif return",
     {Run("t"), Is("a", 0)}, {}},
    {"if_nested_else", ":t int n 1 int a 0 if n = 2 if n = 1 int a 5 else int a 6 endif else int a 7 endif return",
     {Run("t"), Is("a", 7)}, {}},
    {"if_comment_in_skipped_block", ":t int n 0 if n = 1\n// endif\nint a 1\nendif int b 2 return",
     {Run("t"), Unset("a"), Is("b", 2)}, {}},
    {"comments_are_tokens_of_their_own", ":t // int a 1\n/* int a 2 */ //x int a 3\nreturn", {Run("t"), Is("a", 3)}, {}},
    // ----- values and arithmetic
    {"arithmetic",
     ":t int n 7 div n n 0 int m -7 div m m 2 int k 2147483647 add k k 1 int h 0x10 int d 10 dec d d 12 "
     "int p 3 mul p p -4 int q -2147483648 div q q -1 int s 3abc float f 1.5 add f f 1 return",
     {Run("t"), Is("n", 0), Is("m", -3), Is("k", -2147483647 - 1), Is("h", 0), Is("d", -2), Is("p", -12),
      Is("q", -2147483647 - 1), Is("s", 3)},
     {}},
    {"set_by_kind", ":t int a 1 set a 5 string s x set s yz set nothing 7 int after 1 return",
     {Run("t"), Is("a", 5), Is("after", 1)}, {}},
    {"value_command_as_argument", ":t int c GetGumoOnField 2 return",
     {Run("t"), Is("c", 9), Stack(0)}, {"0:CountColor(2)"}, [](RecordingHost& h) { h.values["CountColor(2)"] = 9; }},
    {"value_command_as_statement_leaves_its_value", ":t GetScore int a GetGameCount return",
     {Run("t"), Is("a", 1234), Stack(0)}, {"0:GetScore()"}, [](RecordingHost& h) { h.values["GetScore()"] = 1234; }},
    {"unknown_words_are_skipped", ":t Foo 12 bar int a 1 return", {Run("t"), Is("a", 1)}, {}},
    // ----- switch
    {"switch_picks_its_case",
     ":t int x 2 int a 0 switch x case 1 add a a 1 endcase case 2 add a a 10 endcase default add a a 100 "
     "endswitch return",
     {Run("t"), Is("a", 10)}, {}},
    {"switch_falls_through_without_endcase",
     ":t int x 1 int a 0 switch x case 1 add a a 1 case 2 add a a 10 endcase default add a a 100 endswitch return",
     {Run("t"), Is("a", 11)}, {}},
    {"switch_default_and_nested",
     ":t int x 9 int a 0 switch x case 1 switch x default add a a 5 endswitch endcase default add a a 100 "
     "endswitch return",
     {Run("t"), Is("a", 100)}, {}},
    // ----- loops
    {"loop_and_break", ":t int i 0 while add i i 1 if i = 5 break endif loop return", {Run("t"), Is("i", 5)}, {}},
    {"nested_loops_break_the_inner_one",
     ":t int i 0 int n 0 while add i i 1 int j 0 while add j j 1 add n n 1 if j = 3 break endif loop "
     "if i = 2 break endif loop return",
     {Run("t"), Is("i", 2), Is("n", 6)}, {}},
    // A loop left by "return" inside a phase handler stays with that handler: the main flow's
    // "loop" still goes back to its own "while".
    {"loop_left_by_return_stays_in_its_frame",
     ":main int i 0 while add i i 1 wait 1 if i = 3 break endif loop int done 1 return\n"
     ":phase_landing while return",
     {Phase(0), Phase(4), Frames(1), Phase(4), Frames(2), Is("i", 3), Is("done", 1)}, {}},
    // ----- waits and phases
    {"wait_n_resumes_after_n_frames", ":t int a 0 wait 2 int a 1 return",
     {Run("t"), Is("a", 0), Frames(1), Is("a", 0), Frames(1), Is("a", 1)}, {}},
    {"wait_0_halts_for_good", ":t wait 0 int a 1 return :L int b 1 return",
     {Run("t"), Frames(10), Unset("a"), Run("L"), Is("b", 1), Frames(10), Unset("a")}, {}},
    {"phase_during_wait_keeps_the_wait", ":main int w 0 wait 100 int w 1 return :phase_landing int p 1 return",
     {Phase(0), Frames(10), Phase(4), Is("p", 1), Frames(89), Is("w", 0), Frames(1), Is("w", 1)}, {}},
    {"phase_handler_that_waits_returns_at_once",
     ":main return :phase_fall_start int a 1 wait 30 int a 2 return",
     {Phase(0), Phase(3), Is("a", 1), Frames(29), Is("a", 1), Frames(1), Is("a", 2)}, {}},
    {"only_defined_phases_run", ":main int m 1 return", {Phase(0), Phase(4), Phase(6), Phase(16), Is("m", 1)}, {}},
    {"system_abort_halts", ":t int a 1 SystemAbort int a 2 return", {Run("t"), Frames(5), Is("a", 1)}, {}},
    // ----- calls and threads
    {"call_takes_the_first_label",
     ":main int a 0 call sub add a a 10 return :sub add a a 1 return :sub add a a 100 return",
     {Run("main"), Is("a", 11)}, {}},
    {"call_of_a_missing_label_does_nothing", ":main int a 0 call nowhere int a 1 return", {Run("main"), Is("a", 1)}, {}},
    {"thread_runs_beside_its_creator", ":main createthread th int m 1 return :th wait 5 SetStockGumoNum 7 return",
     {Run("main"), Is("m", 1), Threads(1), Frames(4), Frames(1), Threads(0)}, {"5:SetStockCount(7)"}},
    {"thread_first_run_does_not_stop_its_creator", ":main createthread th int m 1 return :th SystemAbort return",
     {Run("main"), Is("m", 1)}, {}},
    // ----- command arguments
    {"ignored_commands_consume_their_arguments",
     ":t SetShadow " + Repeat("5 ", 72) + "int z 1 PlaySE 5 int y 1 SetEvalTable 1 2 3 4 5 int x 1 "
     "SetStackpiecePattern 3 1 2 3 int w 1 StopSE 9 int v 1 return",
     {Run("t"), Is("z", 1), Is("y", 1), Is("x", 1), Is("w", 1), Is("v", 1)}, {}},
    {"list_longer_than_its_capacity_is_consumed",
     ":t SetGumoPattern 34 " + Repeat("9 ", 34) + "int z 1 return",
     {Run("t"), Is("z", 1)}, {"0:SetPatternList(" + Repeat("9 ", 31) + "9)"}},
    // "//" read as an argument is the comment keyword: it swallows the line and reads as 0.
    {"comment_inside_arguments", ":t SetGumoPattern 3 1 // x\n2 3 int z 1 return",
     {Run("t"), Is("z", 1)}, {"0:SetPatternList(1 0 2)"}},
    // ----- key and waiting commands
    {"key_commands_one_per_frame", ":main SetKeyL SetKeyL SetKeyR int k 1 return",
     {Run("main"), Frames(2), Unset("k"), Frames(1), Is("k", 1)},
     {"0:ShowButtonPress(2)", "0:InjectButtons(1)", "1:ShowButtonPress(2)", "1:InjectButtons(1)",
      "2:ShowButtonPress(3)", "2:InjectButtons(2)"}},
    {"key_command_after_a_wait_goes_on_next_frame", ":main wait 1 SetTurnRight SetHold int k 1 return",
     {Run("main"), Frames(3), Is("k", 1)},
     {"1:ShowButtonPress(4)", "1:InjectButtons(32)", "2:ShowButtonPress(8)", "2:InjectButtons(64)"}},
    {"key_command_without_a_pad_waits", ":main SetKeyU int k 1 return",
     {Run("main"), Frames(2), Unset("k")},
     {"0:ShowButtonPress(0)", "1:ShowButtonPress(0)", "2:ShowButtonPress(0)"},
     [](RecordingHost& h) { h.buttonPad = false; }},
    {"waiting_command_repeats_until_true", ":main NextTurn int k 1 return",
     {Run("main"), Frames(2), Unset("k"), Frames(1), Is("k", 1)},
     {"0:TryNextTurn()", "1:TryNextTurn()", "2:TryNextTurn()", "3:TryNextTurn()"},
     [](RecordingHost& h) { h.falseCalls = 3; }},
    {"set_text_and_wait", ":main SetText 1 2 0 0 WaitText int k 1 return",
     {Run("main"), Frames(1), Unset("k"), Frames(1), Is("k", 1)},
     {"0:SetText(1,2)", "0:IsTextClosed()", "1:IsTextClosed()", "2:IsTextClosed()"},
     [](RecordingHost& h) { h.falseCalls = 2; }},
    {"fall_gumo_presses_down_while_the_pair_falls", ":main SetFallGumo int k 1 return",
     {Run("main"), Frames(2), Is("k", 1)},
     {"0:ShowButtonPress(1)", "0:InjectButtons(8)", "1:ShowButtonPress(1)",
      "1:InjectButtons(8)", "2:ShowButtonPress(1)", "2:InjectButtons(8)"},
     [](RecordingHost& h) { h.fallingFrames = 2; }},
    // In a drill no pad is shown, and down is pressed all the same.
    {"fall_gumo_presses_down_without_a_pad", ":main SetFallGumo int k 1 return",
     {Run("main"), Frames(1), Is("k", 1)},
     {"0:ShowButtonPress(1)", "0:InjectButtons(8)", "1:ShowButtonPress(1)",
      "1:InjectButtons(8)"},
     [](RecordingHost& h) {
       // One true answer at frame 0 and a false one at frame 1 give two presses, since the command
       // presses before it asks whether the pair still falls.
       h.fallingFrames = 1;
       // Both presses are still injected. This is where SetFallGumo differs from SetKeyU, which
       // presses nothing until a pad is shown.
       h.buttonPad = false;
     }},
    // ----- match and presentation commands
    {"fall_level_is_cut_to_4_255", ":t SetFallLevel 0 SetFallLevel 1 SetFallLevel 4 SetFallLevel 300 SetFallLevel 32 return",
     {Run("t")},
     {"0:SetFallSpeed(4/512)", "0:SetFallSpeed(4/512)", "0:SetFallSpeed(4/512)", "0:SetFallSpeed(255/512)",
      "0:SetFallSpeed(32/512)"}},
    {"rule_flags",
     ":t SetEnableTurn 0 SetEnableTurn 1 SetAllClear 2 SetSousai 0 SetBarrier 1 SetEnableQuickDrop 1 SetRate 120 "
     "SetMargin 0 SetRensaShibari 3 SetInitMode 0 return",
     {Run("t")},
     {"0:SetRuleFlag(0x2000,1)", "0:SetRuleFlag(0x2000,0)", "0:SetRuleFlag(0x10,1)", "0:SetRuleFlag(0x1,0)",
      "0:SetRuleFlag(0x2,1)", "0:SetRuleFlag(0x100,1)", "0:SetTargetPoints(120)", "0:SetMarginTime(0)",
      "0:SetChainRestriction(3)", "0:SetRuleKind(0)"}},
    {"garbage_after_a_delay", ":t SetOjamaTime 1.5 6 return", {Run("t")}, {"0:ReserveGarbage(6,90)"}},
    {"fever_commands_only_under_the_fever_rule",
     ":t SetFever 1 StopFeverTimer 1 DecFeverTimer 30 SetFeverCount 4 SetFeverHosei 7 int z 1 return",
     {Run("t"), Is("z", 1)}, {"0:SetFeverSettingByte(6,4)", "0:SetFeverSettingByte(7,7)"}},
    {"fever_commands_under_the_fever_rule", ":t SetFever 1 StopFeverTimer 0 DecFeverTimer 30 return",
     {Run("t")}, {"0:SetFeverSwitch(1)", "0:SetFeverTimerStopped(0)", "0:DecreaseFeverTime(30)"},
     [](RecordingHost& h) { h.settingRule = 0; }},
    {"erased_colours_are_counted", ":t int n GetEraseColorNum int t GetTotalEraseColorNum 3 return",
     {Run("t"), Is("n", 2), Is("t", 8)}, {"0:GetErasedColorMask()", "0:GetColorEraseTotal(2)"},
     [](RecordingHost& h) {
       // 0x25 is binary 100101, three bits set, yet the expected count is 2: bits above the lowest
       // five are left out.
       h.values["GetErasedColorMask()"] = 0x25;  // colours 1 and 3, and a bit above the five
       // The script asks for colour 3 and the host is asked for index 2, because scripts count
       // colours from 1 and the host from 0.
       h.values["GetColorEraseTotal(2)"] = 8;
     }},
    {"chain_values_keep_their_low_byte", ":t int a GetChainCount int b GetChainCounter int c GetUsedGumoSet return",
     {Run("t"), Is("a", 4), Is("b", 0), Is("c", 3)}, {"0:GetLastChain()", "0:GetCurrentChain()", "0:GetUsedPairCount()"},
     [](RecordingHost& h) {
       // 0x104 is 260; only the low byte, 4, reaches the script.
       h.values["GetLastChain()"] = 0x104;
       // 256 has a low byte of 0, so a chain of that length reads as none.
       h.values["GetCurrentChain()"] = 0x100;
       // The script sees 3, one more than the number of pairs the host reports as used.
       h.values["GetUsedPairCount()"] = 2;
     }},
    {"key_ok_as_a_value", ":t int a GetKeyOk int b GetKeyCancel return", {Run("t"), Is("a", 1), Is("b", 0)},
     {"0:IsMainButtonTriggered(8201)", "0:IsMainButtonTriggered(2)"},
     [](RecordingHost& h) { h.values["IsMainButtonTriggered(8201)"] = 1; }},
    {"set_field_and_drops",
     ":t SetField " + Zeros(77) + "1 SetFallFieldEx 2 1 3 4 SetFallFieldEx 0 1 " + Zeros(6) + "return",
     {Run("t")},
     {"0:SetCells(" + Zeros(77) + "1)", "0:DropCells(2,1,3 4)", "0:DropCells(6,1,0 0 0 0 0 0)"}},
    {"text_variants", ":t SetTextEx 0 10 1 SetTextEx 0 10 2 SetTextEx 0 10 0 return", {Run("t")},
     {"0:SetText(0,13)", "0:SetText(0,19)", "0:SetText(0,10)"}, [](RecordingHost& h) { h.keyboard = true; }},
    {"text_variant_for_a_pad", ":t SetTextEx 0 10 2 return", {Run("t")}, {"0:SetText(0,18)"}},
    {"arrows", ":t SetArrow 1 9 1 SetArrowEx 100 60 2 1 SetArrowEx 100 60 2 0 ClearArrow return", {Run("t")},
     {"0:SetArrowAtCell(1,9,1)", "0:AddArrow(600,270,2)", "0:ClearArrows()"}},
    {"sound_slots",
     ":t LoadBGM 3 LoadBGM 4 LoadBGM 5 LoadBGM 6 LoadBGM 7 PlayBGM 4 0 StopBGM 9 0 SetVolumeBGM 6 64 30 "
     "PlayVoice 11 PlayVoice 12 PlayVoice 13 StopVoice 12 StopVoice 13 return",
     {Run("t")},
     {"0:LoadBgm(0,0)", "0:LoadBgm(1,0)", "0:LoadBgm(2,0)", "0:LoadBgm(3,0)", "0:StartBgm(1,0)",
      "0:FadeBgmVolume(3,64,30)", "0:PlayVoiceLine(0,11)", "0:PlayVoiceLine(1,12)", "0:StopVoiceChannel(1)"}},
    {"try_guide_cells_are_bytes", ":t SetTryGuide 257 " + Zeros(71) + "int c CheckGuideSames return",
     {Run("t"), Is("c", 2)}, {"0:SetTryGuide(1 " + Zeros(70) + "0)", "0:CheckGuideMarks()"},
     [](RecordingHost& h) { h.values["CheckGuideMarks()"] = 2; }},
    {"lesson_end", ":t SetClearIf SetFailIf ExitTutorial return", {Run("t")},
     {"0:SetCleared(1)", "0:ReportLessonEnd(1)", "0:SetCleared(0)", "0:ReportLessonEnd(0)", "0:EndPlay()",
      "0:ExitTutorial()"}},
};

// Without this function the rows would be numbered, and adding one in the middle would rename the
// tests after it.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// Makes one test of each row, so a failing row does not keep the others from running, and a new
// row needs no change here.
INSTANTIATE_TEST_SUITE_P(Reference, ScriptTable, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace Gumo::Script::Testing
