// The lesson script interpreter: script tasks that read ".pss" text word by word.
//
// Rules of this system:
// - A script is a task (TGumoScript, layer 2) that executes statements from its text until it
//   must wait; its per-frame Update resumes it. A statement is a keyword or a game command found
//   by name in ScriptCommandTable; its handler reads its own arguments from the text (Exec).
// - The main script of a lesson owns the text; threads ("createthread") are child tasks that
//   share the text, the value stack and the sound slots (ScriptShared) but have their own
//   variables, call frames and loop stack. A label run on a waiting script pushes a call frame
//   that saves the wait, so phase handlers never disturb a waiting flow.
// - Scripts are outside input. Whatever a text holds, a run ends: every scan is bounded by the
//   text, nesting (calls, loops, value commands inside arguments) and thread counts are capped,
//   and a run that steps over more than kRunBudget bytes without waiting is stopped. A fault ends
//   every script of the lesson for good: the first message is kept, logged with the script's
//   name and line, and handed to the host (ScriptWorld::AbortLesson), which ends the lesson.
// - Positions are byte offsets into the text; kNoPosition is the idle script's position.
// - Main thread only. No allocation per statement; threads are the only tasks made at run time.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lesson/script/script_host.h"
#include "src/system/core/task.h"

namespace Gumo::Script {

class TGumoScript;

constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);
constexpr int kMaxVariables = 256;
constexpr int kMaxCallDepth = 32;
constexpr int kMaxOpenLoops = 32;
constexpr int kValueStackSize = 32;
constexpr int kBgmSlotCount = 4;
constexpr int kVoiceSlotCount = 2;
constexpr int kMaxThreads = 16;
constexpr int kMaxArgumentNesting = 32;
constexpr std::int64_t kRunBudget = 1 << 20;
constexpr std::uint16_t kScriptTaskLayer = 2;

enum VarKind : std::uint32_t { kVarNone = 0, kVarInt = 2, kVarFloat = 3, kVarString = 4 };

struct ScriptVariable {
  std::array<char, 32> name{};
  std::uint8_t nameLength = 0;
  VarKind kind = kVarNone;
  std::int32_t intValue = 0;
  float floatValue = 0.0f;
  std::array<char, 32> stringValue{};
};

// State shared by a main script and its threads (one set per script manager).
struct ScriptShared {
  std::string name;  // the script's path, for messages
  std::string text;
  std::unordered_map<std::string, std::size_t> labels;
  ScriptHost host;

  std::uint32_t values[kValueStackSize] = {};
  int valueCount = 0;
  std::int32_t bgmSlots[kBgmSlotCount] = {};
  std::int32_t voiceSlots[kVoiceSlotCount] = {};

  bool failed = false;
  std::string error;
  int running = 0;  // runs in progress (a phase arriving meanwhile waits for the end of the run)
  std::int64_t budget = kRunBudget;
  int threads = 0;
  // Called when the outermost run has ended (the script manager runs phases that arrived
  // during it).
  void (*onIdle)(void* context) = nullptr;
  void* onIdleContext = nullptr;

  // Empties the value stack and frees every sound slot.
  void ResetStacks();
  // Records the first fault (later ones are dropped) with the line of the position (none for
  // kNoPosition), logs it and tells the host.
  void Fail(std::size_t position, const std::string& message);
};

// The execution of one statement: its argument readers and results. Command handlers act only
// through it.
class Exec {
 public:
  explicit Exec(TGumoScript& script);

  TGumoScript& script() const { return script_; }
  ScriptShared& shared() const;
  ScriptWorld& world() const;
  ScriptStage& stage() const;
  bool ok() const;

  // The next raw token at the script's position (empty at the end of the text or after a fault).
  std::string_view NextToken();
  // A name (variable, label): a token of at most kMaxNameLength characters, else a fault.
  std::string_view ReadName();
  // The next argument as a number: literal, variable of that kind, or a command whose value is
  // taken (integers only; a command read as a float gives 0.0 and leaves its value pushed).
  std::int32_t ReadInt();
  float ReadFloat();
  // Runs the handler of a name; the handler's result, or -1 for a name not in the table.
  int Dispatch(std::string_view name);

  void PushValue(std::uint32_t value);
  std::uint32_t PopValue();
  void StopRun() { stop_ = true; }
  void WaitFrames(std::int32_t frames);
  void RepeatNextFrame();
  // Ends the lesson with a fault at the current position.
  void Fail(const std::string& message);
  // Moves to just after the next line feed (or the end).
  void SkipLine();
  // Skips tokens through the next "*/".
  void SkipBlockComment();

  bool stopped() const { return stop_; }
  bool repeating() const { return repeat_; }

 private:
  TGumoScript& script_;
  bool stop_ = false;
  bool repeat_ = false;
  int nesting_ = 0;
};

using Handler = int (*)(Exec&);
struct CommandEntry {
  const char* name;
  Handler handler;
};
constexpr int kCommandCount = 143;
constexpr int kKeywordCount = 23;
// ScriptCommandTable: the keywords (entries 0-22) and the game commands (23-142), in table order.
const CommandEntry& GetCommand(int index);  // index 0-142
// Index of a name in the table (exact, case-sensitive), or -1.
int FindCommand(std::string_view name);

class TGumoScript : public gumo::TaskBase {
 public:
  // A main script over a checked text (see ReadScriptText), idle until a label is run.
  TGumoScript(gumo::TaskBase* parent, std::shared_ptr<ScriptShared> shared);
  ~TGumoScript() override;

  // A thread of `creator` run at once from the label in a run of its own; null (and a fault)
  // when kMaxThreads threads live. A missing label leaves an idle thread.
  static TGumoScript* CreateThread(TGumoScript& creator, std::string_view label);

  // Runs from a label (pushing a call frame when the script has a position) / from the current
  // position; true when at least one statement ran.
  bool RunFrom(std::string_view label);
  bool Resume();
  void Wait(std::int32_t frames);
  void RequestYield() { yield_ = true; }
  // Call frames; false (and a fault) when kMaxCallDepth frames are held.
  bool PushFrame(std::size_t position);
  std::size_t PopFrame();
  // Back to idle: no position, flags, frames, loops and variables cleared; the text is kept.
  void Reset();
  void Update() override;

  // Variables (names are at most kMaxNameLength characters; callers check).
  VarKind GetVarKind(std::string_view name) const;
  bool LookupInt(std::string_view name, std::int32_t* out) const;
  bool LookupFloat(std::string_view name, float* out) const;
  // False when kMaxVariables exist and the variable is new (the assignment is dropped).
  bool SetInt(std::string_view name, std::int32_t value);
  bool SetFloat(std::string_view name, float value);
  bool SetString(std::string_view name, std::string_view value);
  const ScriptVariable* FindVariable(std::string_view name, VarKind kind) const;
  int GetVariableCount() const { return static_cast<int>(variables_.size()); }

  // Loop stack of this script; entries opened inside a call frame close with it.
  bool PushLoop(std::size_t position);  // false when kMaxOpenLoops are open
  bool TopLoop(std::size_t* position) const;
  bool PopLoop();
  int GetOpenLoopCount() const { return loopCount_; }

  // Ends a thread that returned from its outermost level (its task is killed).
  void EndThread();

  ScriptShared& shared() { return *shared_; }
  const std::string& text() const { return shared_->text; }
  std::size_t position() const { return position_; }
  void SetPosition(std::size_t p) { position_ = p; }
  bool IsIdle() const { return position_ == kNoPosition || position_ >= shared_->text.size(); }
  bool IsSuspended() const { return suspended_; }
  void SetSuspended(bool s) { suspended_ = s; }
  std::int32_t GetWaitCounter() const { return wait_; }
  bool IsYielding() const { return yield_; }
  int GetCallDepth() const { return depth_; }
  bool IsThread() const { return thread_; }

 private:
  TGumoScript(gumo::TaskBase* parent, std::shared_ptr<ScriptShared> shared, bool thread);
  ScriptVariable* Find(std::string_view name, VarKind kind);
  ScriptVariable* Create(std::string_view name, VarKind kind);
  bool RunStatements();
  bool ExecStatement();

  struct Frame {
    std::size_t position = kNoPosition;
    bool suspended = false;
    std::int32_t wait = 0;
    bool yield = false;
    int loops = 0;
  };

  std::shared_ptr<ScriptShared> shared_;
  std::size_t position_ = kNoPosition;
  std::vector<ScriptVariable> variables_;
  bool suspended_ = false;
  std::int32_t wait_ = 0;
  bool yield_ = false;
  int depth_ = 0;
  Frame frames_[kMaxCallDepth];
  std::size_t loops_[kMaxOpenLoops] = {};
  int loopCount_ = 0;
  bool thread_ = false;
  bool threadCounted_ = false;
};

}  // namespace Gumo::Script
