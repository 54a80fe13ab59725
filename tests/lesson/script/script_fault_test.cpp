// Broken scripts end their lesson with a message that names the fault and its line, and nothing
// of the script runs afterwards; the script manager's own duties (phase queue, restart, files).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "lesson/script/script_manager.h"
#include "lesson/script/script_text.h"
#include "src/system/file/file.h"
#include "tests/lesson/script/recording_host.h"

namespace Gumo::Script::Testing {
namespace {

// Checks how scripts go wrong and what the manager does around a run. Repeat builds texts that
// overstep a limit. The ScriptFaults fixture supplies a running task manager and steps it frame by
// frame, while RecordingHost shows which calls and aborts came out. A fault is observed from two
// sides: the manager's error text and the host's list of aborts. The last two tests need neither
// host nor tasks, as they hand text straight to the checker and the label index.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class ScriptFaults : public ::testing::Test {
 protected:
  // Init comes before the test body builds a manager, and Term after the body has destroyed it,
  // because managers and hosts are locals of the body.
  void SetUp() override { gumo::TaskManager::Init(); }
  void TearDown() override { gumo::TaskManager::Term(); }
  void Frames(RecordingHost& host, int n) {
    for (int i = 0; i < n; ++i) {
      // Raised before the tasks run, so a call made during the first update is logged as frame 1,
      // and a "wait 1" begun at frame 0 ends there.
      host.frame++;
      gumo::TaskManager::Execute();
      gumo::TaskManager::DeleteKilled();
    }
  }
};

TEST_F(ScriptFaults, EndTheLessonWithTheirLine) {
  struct Fault {
    std::string text;
    const char* message;  // the error is "<name> line <line>: <message>"
    int line;
  };
  const Fault faults[] = {
      {":main\nint n 0\nif n = 1 int a 1 return", "no matching \"endif\"", 3},
      {":main int n 1\nif n = 1 else int a 1 return", "no matching \"endif\"", 2},
      {":main\nint x 1 switch x case 2 endcase", "no matching \"endswitch\"", 2},
      {":main\n\nbreak", "\"break\" outside a loop", 3},
      {":main while\nbreak return", "no matching \"loop\"", 2},
      {":main " + Repeat("while ", 33), "more than 32 loops open at once", 1},
      {":main\ncall main", "calls nested deeper than 32", 2},
      {":main\nwhile loop", "the script ran too long without waiting (an endless loop?)", 2},
      {":main int a " + Repeat("Wait ", 40), "commands nested deeper than 32 inside arguments", 1},
      {":main int abcdefghijabcdefghijabcdefghij12 1", "is longer than 31 characters", 1},
      {":main string s abcdefghijabcdefghijabcdefghij12", "is longer than 31 characters", 1},
      {":main\nLoadBGM 10", "LoadBGM: 10 is outside 0-9", 2},
      {":main SetFallFieldEx 10 20", "SetFallFieldEx: 10 x 20 cells are more than 180", 1},
      {":main SetField " + Repeat("0 ", 40) + "99 " + Repeat("0 ", 37), "SetField: cell 40 holds 99", 1},
      {":main SetField 8 " + Repeat("0 ", 77), "SetField: cell 0 holds 8", 1},
      {":main SetGumoColors 3 1 // x\n2 3", "SetGumoColors: 0 is outside 1-5", 2},
      {":main SetGumoPattern -1", "SetGumoPattern: -1 is outside", 1},
      {":main int a ChkFail 4", "ChkFail: 4 is outside 0-3", 1},
      {":main int a GetTotalEraseColorNum 0", "GetTotalEraseColorNum: 0 is outside 1-5", 1},
      {":main SetArrow 7 3 1", "SetArrow: no arrow at cell (7, 3)", 1},
      {":main SetArrow 1 3 4", "SetArrow: 4 is outside 0-3", 1},
      {":main SetRate 70000", "SetRate: 70000 is outside 0-65535", 1},
      {":main SetInitMode 2", "SetInitMode: 2 is outside 0-1", 1},
      {":main SetOjamaTime -1 3", "SetOjamaTime: the delay must be 0-3600 seconds", 1},
      {":main\nwhile createthread t loop :t wait 1000 return", "more than 16 threads at once", 2},
  };
  for (const Fault& f : faults) {
    {
      // The host comes first so that it outlives the manager, and the inner braces end both before
      // the task manager is restarted below.
      RecordingHost host;
      TScriptManager manager(nullptr, "fault.pss", f.text, host.Host());
      manager.Run(0);
      const std::string expected = "fault.pss line " + std::to_string(f.line) + ": ";
      EXPECT_TRUE(manager.HasFailed()) << f.text;
      // Name and line must stand at the very start of the error. The message may follow anywhere
      // after them, since some rows hold only its tail.
      EXPECT_EQ(manager.GetError().rfind(expected, 0), 0u) << manager.GetError();
      EXPECT_NE(manager.GetError().find(f.message), std::string::npos) << manager.GetError();
      // Exactly one abort, although the fault is visible in the manager as well. It has to be an
      // ASSERT because the next line reads element 0.
      ASSERT_EQ(host.aborts.size(), 1u) << f.text;
      EXPECT_EQ(host.aborts[0], manager.GetError());
    }
    // Every row starts with a newly initialised task manager, and the last Init leaves one for
    // TearDown to end.
    gumo::TaskManager::Term();
    gumo::TaskManager::Init();
  }
}

TEST_F(ScriptFaults, ReaderRefusesBadTexts) {
  struct Bad {
    std::string text;
    const char* error;
  };
  // Spaces, line ends, commas and tabs only separate words, so a text made of them counts as
  // empty. The row that starts with a NUL passes its length explicitly, because a plain C string
  // would stop before its first character.
  const Bad bad[] = {
      {"", "fault.pss: the script is empty"},
      {" \r\n,\t", "fault.pss: the script is empty"},
      {std::string("\0:main int a 1", 13), "fault.pss: the script is empty"},
      {":main\n\n" + std::string(128, 'x'), "fault.pss: line 3: a word longer than 127 characters"},
  };
  for (const Bad& b : bad) {
    RecordingHost host;
    TScriptManager manager(nullptr, "fault.pss", b.text, host.Host());
    EXPECT_FALSE(manager.HasScript());
    EXPECT_EQ(manager.GetError(), b.error);
    // Refusal happens in the constructor: the host has been told once before any phase was run.
    EXPECT_EQ(host.aborts.size(), 1u);
    // Each later phase reminds the host that the lesson must end.
    manager.Run(0);
    manager.Run(4);
    // One abort from the constructor and one from each of the two runs. Phase 4 counts although
    // the text defines no such label.
    EXPECT_EQ(host.aborts.size(), 3u);
  }
  // A 127-character word is fine, and the text ends at its NUL.
  std::string ok = ":main int " + std::string(20, 'v') + " 1 " + std::string(127, 'y') + " return";
  // The 200 letters after the NUL would break the 127-character limit if they were read, so a
  // script that loads proves that reading stopped there.
  ok += std::string(1, '\0') + std::string(200, 'z');
  RecordingHost host;
  TScriptManager manager(nullptr, "ok.pss", ok, host.Host());
  EXPECT_TRUE(manager.HasScript()) << manager.GetError();
  EXPECT_TRUE(manager.Run(0));
  EXPECT_FALSE(manager.HasFailed()) << manager.GetError();
}

TEST_F(ScriptFaults, NothingRunsAfterAFault) {
  RecordingHost host;
  TScriptManager manager(nullptr, "fault.pss",
                         ":main createthread t SetStockGumoNum 1 wait 2 LoadBGM 12 SetStockGumoNum 2 return\n"
                         ":t wait 1 SetStockGumoNum 3 wait 5 SetStockGumoNum 4 return\n"
                         ":phase_landing SetStockGumoNum 5 return",
                         host.Host());
  manager.Run(0);
  Frames(host, 3);  // the thread writes 3, then the main script faults
  manager.Run(4);
  Frames(host, 10);
  // Without the stop the log would go on with 2 from the main script at frame 2, 5 from the
  // landing phase at frame 3 and 4 from the thread at frame 6.
  EXPECT_EQ(host.Calls("Set"), (std::vector<std::string>{"0:SetStockCount(1)", "1:SetStockCount(3)"}));
  EXPECT_EQ(host.aborts.size(), 2u);  // the fault, and the phase that came after it
}

TEST_F(ScriptFaults, PhaseDuringARunWaitsForItsEnd) {
  RecordingHost host;
  TScriptManager manager(nullptr, "queue.pss",
                         ":main int a 0 SetStockGumoNum 1 int a 1 return\n:phase_landing int seen a return", host.Host());
  // The engine raises the landing phase inside the command's call.
  host.onCall = [&manager](const std::string& call) {
    // Starts phase 4 while the main run is still inside SetStockGumoNum, between its two
    // assignments of `a`.
    if (call == "SetStockCount(1)") manager.RunPhase(4, 0);
  };
  manager.Run(0);
  TGumoScript* s = manager.GetScript();
  ASSERT_NE(s->FindVariable("seen", kVarInt), nullptr);
  // The landing handler copies `a` after the main run has set it to 1. Had it run inside the host
  // call, it would have copied 0.
  EXPECT_EQ(s->FindVariable("seen", kVarInt)->intValue, 1);
}

// The lesson's end may take the script's owner with it in the middle of a run: the run stops.
TEST_F(ScriptFaults, ManagerGoneDuringItsRunStopsTheRun) {
  RecordingHost host;
  // Held by pointer so that the callback can destroy the manager while its own Run is on the
  // stack.
  auto manager = std::make_unique<TScriptManager>(
      nullptr, "gone.pss", ":main createthread t ExitTutorial SetStockGumoNum 1 return :t wait 1 SetStockGumoNum 2 return",
      host.Host());
  host.onCall = [&manager](const std::string& call) {
    // When this returns, the interpreter stands inside an object that is gone. The run has to
    // notice that before it touches a member or reads the next command.
    if (call == "ExitTutorial()") manager.reset();
  };
  manager->Run(0);
  Frames(host, 3);
  // Proves that the callback really fired; without this the empty log below would say little.
  EXPECT_EQ(manager, nullptr);
  // Neither the main script's 1 nor the thread's 2 may appear. The thread was created before the
  // exit and was due at frame 1.
  EXPECT_TRUE(host.Calls("SetStock").empty());
  EXPECT_TRUE(host.aborts.empty());
}

TEST_F(ScriptFaults, RestartForgetsEverythingButTheText) {
  RecordingHost host;
  TScriptManager manager(nullptr, "restart.pss",
                         ":main int a 1 createthread t LoadBGM 2 GetScore call sub return\n"
                         ":sub wait 100 return\n:t wait 3 SetStockGumoNum 9 return",
                         host.Host());
  manager.Run(0);
  TGumoScript* s = manager.GetScript();
  // "call sub" is still open, because sub stands in its "wait 100".
  EXPECT_EQ(s->GetCallDepth(), 1);
  // GetScore was used as a statement, so its value stays on the stack with nothing to take it.
  EXPECT_EQ(manager.GetShared().valueCount, 1);
  manager.Restart();
  EXPECT_EQ(s->GetVariableCount(), 0);
  EXPECT_EQ(s->GetCallDepth(), 0);
  EXPECT_TRUE(s->IsIdle());
  EXPECT_EQ(manager.GetShared().valueCount, 0);
  // -1 marks a free slot; LoadBGM 2 had taken the first one.
  EXPECT_EQ(manager.GetShared().bgmSlots[0], -1);
  // The thread was due to write at frame 3, so five frames are enough to show that it is gone.
  Frames(host, 5);  // the thread was ended with the restart
  EXPECT_TRUE(host.Calls("SetStock").empty());
  EXPECT_EQ(manager.GetShared().threads, 0);
  // The next "main" starts clean: one more slot is taken, not a second one.
  manager.Run(0);
  // The second load gets slot 0 again, at frame 5. Had the restart kept the slots, it would have
  // been given slot 1.
  EXPECT_EQ(host.Calls("LoadBgm"), (std::vector<std::string>{"0:LoadBgm(0,0)", "5:LoadBgm(0,0)"}));
}

TEST_F(ScriptFaults, ScriptsComeFromTheAssetFolder) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "gumo_script_files";
  std::filesystem::create_directories(root / "script/lesson");
  const std::vector<std::uint8_t> image = WriteScriptText(":main int a 5 return");
  // The stored form of a script ends with a zero byte, the NUL at which the reader stops.
  ASSERT_EQ(image.back(), 0);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the manager opens the file. Binary mode keeps the bytes unchanged.
  std::ofstream(root / "script/lesson/gumo00.pss", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  // The asset root outlasts this test, so the old one is kept and put back after both managers are
  // gone.
  const std::string saved = gumo::file::GetAssetRoot();
  gumo::file::SetAssetRoot(root.string());
  {
    RecordingHost host;
    TScriptManager loaded(nullptr, "script/lesson/gumo00.pss", host.Host());
    ASSERT_TRUE(loaded.HasScript());
    EXPECT_TRUE(loaded.Run(0));
    EXPECT_EQ(loaded.GetScript()->FindVariable("a", kVarInt)->intValue, 5);
    // A missing file: no script, the lesson plays without it, and no fault.
    TScriptManager missing(nullptr, "script/lesson/gumo09.pss", host.Host());
    EXPECT_FALSE(missing.HasScript());
    EXPECT_FALSE(missing.HasFailed());
    // False tells the caller that no script ran, unlike the true that the loaded script returned
    // above.
    EXPECT_FALSE(missing.Run(0));
    EXPECT_TRUE(host.aborts.empty());
  }
  gumo::file::SetAssetRoot(saved);
  std::filesystem::remove_all(root);
}

TEST(ScriptText, CheckerFindsAuthoringMistakes) {
  EXPECT_TRUE(CheckScriptText(":main int a 1 if a = 1 call sub endif return :sub while break loop ; // if\n").empty());
  const std::vector<std::string> problems = CheckScriptText(
      ":main\nif a = 1\nwhile endif\ncall nowhere\nstring s abcdefghijabcdefghijabcdefghij12\n/* open");
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "line 3: \"endif\" without its opening word",
                          "line 4: no label \"nowhere\"",
                          "line 5: a string longer than 31 characters",
                          "line 6: a /* comment that is never closed",
                          "line 2: no \"endif\" closes this block",
                          "line 3: no \"loop\" closes this block",
                      }));
}

TEST(ScriptText, LabelsAreFoundAtEveryColon) {
  const std::string text = "// see :b\n:a x :b y:c z : d";
  const auto labels = IndexLabels(text);
  // ":b" inside the comment is the first "b"; "y:c" names "c"; ": d" names "d".
  EXPECT_EQ(labels.at("b"), text.find(":b") + 2);
  EXPECT_EQ(labels.at("a"), text.find(":a") + 2);
  EXPECT_EQ(labels.at("c"), text.find(":c") + 2);
  // An offset points just behind the label's name, where its commands begin. For a label that ends
  // the text this is the text's size, so a run from there finds nothing left to read.
  EXPECT_EQ(labels.at("d"), text.size());
  EXPECT_EQ(labels.size(), 4u);
}

}  // namespace
}  // namespace Gumo::Script::Testing
