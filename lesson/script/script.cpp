/*
 * Runs lesson scripts as tasks: RunFrom or Resume enters RunStatements, which calls ExecStatement
 * until the text ends, a fault occurs, or a handler stops or waits. ExecStatement makes a fresh
 * Exec, takes one token and dispatches it; the handler pulls its arguments through the same Exec,
 * which moves the script's position as it reads. Waiting is state, not blocking: wait_, yield_ and
 * suspended_ hold it until Update counts down and resumes. A main script and its threads share the
 * text, value stack, byte budget and fault flag through ScriptShared, while position, frames,
 * loops and variables belong to one task.
 */
#include "lesson/script/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "lesson/script/script_text.h"
#include "src/system/core/log.h"

namespace Gumo::Script {
namespace {

bool StartsNumber(std::string_view t) { return !t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-'); }

// Decimal integer prefix of a token that starts with a digit or '-': stops at the first other
// character. Values beyond 32 bits saturate.
std::int32_t ParseInt(std::string_view t) {
  std::size_t i = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (negative) ++i;
  std::int64_t v = 0;
  for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
    v = v * 10 + (t[i] - '0');
    // Capping at 2^31 after each digit keeps v * 10 + 9 inside 64 bits however long the token is.
    // "3000000000" is capped to 2147483648 and the final clamp gives 2147483647; with a leading
    // '-' it gives -2147483648, which is INT32_MIN exactly.
    if (v > (std::int64_t{1} << 31)) v = std::int64_t{1} << 31;
  }
  if (negative) v = -v;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Decimal floating-point prefix; 0 when there is none.
float ParseFloat(std::string_view t) {
  float v = 0.0f;
  // from_chars leaves v untouched when it fails, so a literal outside the float range also reads
  // as 0.
  std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  return v;
}

void CopyName(std::array<char, 32>& dst, std::string_view src) {
  dst.fill(0);
  std::memcpy(dst.data(), src.data(), std::min<std::size_t>(src.size(), kMaxNameLength));
}

bool NameIs(const ScriptVariable& v, std::string_view name) {
  // Comparing lengths first keeps "ab" from matching "abc" and bounds the memcmp to the stored
  // name.
  return v.nameLength == name.size() && std::memcmp(v.name.data(), name.data(), name.size()) == 0;
}

// Counts the runs in progress; the first one starts the byte budget, the last one lets the
// owner run what waited for it.
class RunScope {
 public:
  explicit RunScope(ScriptShared& s) : s_(s) {
    // A run started inside another, such as a new thread's first run, finds running above 0 and
    // spends the remaining budget instead of getting a fresh one.
    if (s_.running++ == 0) s_.budget = kRunBudget;
  }
  ~RunScope() {
    // The count is already 0 when onIdle is called, so a run started from there counts as
    // outermost and gets a full budget.
    if (--s_.running == 0 && s_.onIdle != nullptr) s_.onIdle(s_.onIdleContext);
  }

 private:
  ScriptShared& s_;
};

}  // namespace

// ===================================================================== shared state

void ScriptShared::ResetStacks() {
  valueCount = 0;
  std::fill(std::begin(bgmSlots), std::end(bgmSlots), -1);
  std::fill(std::begin(voiceSlots), std::end(voiceSlots), -1);
}

void ScriptShared::Fail(std::size_t position, const std::string& message) {
  // The flag is set before the host is told, so a further Fail raised during AbortLesson returns
  // here.
  if (failed) return;
  failed = true;
  error = position == kNoPosition ? name + ": " + message
                                   : name + " line " + std::to_string(LineOf(text, position)) + ": " + message;
  gumo::log::Error("lesson script: %s", error.c_str());
  if (host.world != nullptr) host.world->AbortLesson(error);
}

// ===================================================================== statement execution

Exec::Exec(TGumoScript& script) : script_(script) {}

ScriptShared& Exec::shared() const { return script_.shared(); }
// Dereferenced without a check, as is the stage below: both host pointers must be set before a
// handler uses them.
ScriptWorld& Exec::world() const { return *script_.shared().host.world; }
ScriptStage& Exec::stage() const { return *script_.shared().host.stage; }
bool Exec::ok() const { return !script_.shared().failed; }

std::string_view Exec::NextToken() {
  ScriptShared& s = shared();
  std::size_t p = script_.position();
  if (s.failed || p == kNoPosition) return {};
  const std::size_t from = p;
  const std::string_view t = ReadToken(s.text, &p);
  script_.SetPosition(p);
  // Charges the bytes stepped over, so text passed again by a loop costs again. At 64 bytes a
  // pass, the 1048576 bytes of a run last 16384 passes, and the next token faults.
  s.budget -= static_cast<std::int64_t>(p - from);
  if (s.budget < 0) {
    Fail("the script ran too long without waiting (an endless loop?)");
    return {};
  }
  return t;
}

std::string_view Exec::ReadName() {
  const std::string_view t = NextToken();
  if (t.size() > kMaxNameLength) {
    Fail("the name \"" + std::string(t) + "\" is longer than " + std::to_string(kMaxNameLength) + " characters");
    return {};
  }
  return t;
}

// Tries a literal, then an integer variable, then a command. A command runs through Dispatch with
// this same Exec, so its arguments are read recursively and nesting_ measures the depth. Handler
// result 2 means that a value was pushed, which is popped here; other results, including -1 for an
// unknown name, read as 0 without a fault.
std::int32_t Exec::ReadInt() {
  const std::string_view t = NextToken();
  if (t.empty()) return 0;
  if (std::isdigit(static_cast<unsigned char>(t[0]))) return ParseInt(t);
  std::int32_t v = 0;
  if (script_.LookupInt(t, &v)) return v;
  if (t[0] == '-') return ParseInt(t);
  if (++nesting_ > kMaxArgumentNesting) {
    Fail("commands nested deeper than " + std::to_string(kMaxArgumentNesting) + " inside arguments");
    return 0;
  }
  const int r = Dispatch(t);
  --nesting_;
  return r == 2 ? static_cast<std::int32_t>(PopValue()) : 0;
}

float Exec::ReadFloat() {
  const std::string_view t = NextToken();
  if (t.empty()) return 0.0f;
  if (std::isdigit(static_cast<unsigned char>(t[0]))) return ParseFloat(t);
  float v = 0.0f;
  // Looks for the float kind alone; the name of an integer variable is not converted and goes on
  // to Dispatch as a command name.
  if (script_.LookupFloat(t, &v)) return v;
  if (t[0] == '-') return ParseFloat(t);
  if (++nesting_ > kMaxArgumentNesting) {
    Fail("commands nested deeper than " + std::to_string(kMaxArgumentNesting) + " inside arguments");
    return 0.0f;
  }
  Dispatch(t);
  --nesting_;
  return 0.0f;
}

int Exec::Dispatch(std::string_view name) {
  const int i = FindCommand(name);
  if (i < 0 || !ok()) return -1;
  return GetCommand(i).handler(*this);
}

void Exec::PushValue(std::uint32_t value) {
  ScriptShared& s = shared();
  // A push onto a full stack is dropped and a pop from an empty one gives 0; neither is a fault.
  if (s.valueCount < kValueStackSize) s.values[s.valueCount++] = value;
}

std::uint32_t Exec::PopValue() {
  ScriptShared& s = shared();
  return s.valueCount > 0 ? s.values[--s.valueCount] : 0;
}

void Exec::WaitFrames(std::int32_t frames) { script_.Wait(frames); }

// Wait(1) ends the run after this statement, and repeat_ makes ExecStatement move the position
// back to the statement's start, so its arguments are read again next time.
void Exec::RepeatNextFrame() {
  script_.Wait(1);
  repeat_ = true;
}

void Exec::Fail(const std::string& message) {
  shared().Fail(script_.position(), message);
  stop_ = true;
}

void Exec::SkipLine() {
  ScriptShared& s = shared();
  const std::size_t p = script_.position();
  if (p == kNoPosition) return;
  const std::size_t lf = s.text.find('\n', p);
  const std::size_t to = lf == std::string::npos ? s.text.size() : lf + 1;
  // min keeps the unsigned subtraction from wrapping when p lies beyond the text. The budget is
  // only charged here; the next NextToken checks it.
  s.budget -= static_cast<std::int64_t>(to - std::min(p, to));
  script_.SetPosition(to);
}

void Exec::SkipBlockComment() {
  std::string_view t;
  do {
    t = NextToken();
  } while (!t.empty() && t != "*/");
}

// ===================================================================== the script task

TGumoScript::TGumoScript(gumo::TaskBase* parent, std::shared_ptr<ScriptShared> shared)
    : TGumoScript(parent, std::move(shared), false) {}

TGumoScript::TGumoScript(gumo::TaskBase* parent, std::shared_ptr<ScriptShared> shared, bool thread)
    : TaskBase(kScriptTaskLayer, parent), shared_(std::move(shared)), thread_(thread) {
  // Create stops at kMaxVariables, so the vector does not reallocate and pointers from Find and
  // Create stay valid until Reset clears it.
  variables_.reserve(kMaxVariables);
  if (thread_) {
    shared_->threads++;
    threadCounted_ = true;
  }
}

TGumoScript::~TGumoScript() {
  if (threadCounted_) shared_->threads--;
}

TGumoScript* TGumoScript::CreateThread(TGumoScript& creator, std::string_view label) {
  ScriptShared& s = *creator.shared_;
  if (s.threads >= kMaxThreads) {
    s.Fail(creator.position_, "more than " + std::to_string(kMaxThreads) + " threads at once");
    return nullptr;
  }
  auto* t = new TGumoScript(&creator, creator.shared_, true);
  // The first run is the thread's own: whatever it does (wait, stop, repeat) stays with it.
  t->RunFrom(label);
  return t;
}

void TGumoScript::EndThread() {
  position_ = kNoPosition;
  // Frees the thread's place now rather than at destruction; clearing threadCounted_ keeps the
  // destructor from lowering the count a second time.
  if (threadCounted_) {
    shared_->threads--;
    threadCounted_ = false;
  }
  Kill();
}

bool TGumoScript::RunFrom(std::string_view label) {
  if (shared_->failed) return false;
  const auto it = shared_->labels.find(std::string(label));
  if (it == shared_->labels.end()) return false;
  if (!PushFrame(position_)) return false;
  position_ = it->second;
  // PushFrame clears suspended_ when it saves a frame, so this normally holds only for a script
  // that was suspended without a position. The label is then set but not run yet.
  if (suspended_) return false;
  return RunStatements();
}

bool TGumoScript::Resume() {
  if (shared_->failed || suspended_) return false;
  return RunStatements();
}

bool TGumoScript::RunStatements() {
  RunScope scope(*shared_);
  bool ran = false;
  while (!shared_->failed && !IsIdle()) {
    const bool going = ExecStatement();
    ran = true;
    if (!going && !IsIdle()) suspended_ = true;
    // suspended_ can be set although the handler did not stop: by Wait, or by PopFrame restoring a
    // caller that was waiting. Breaking here leaves that caller waiting.
    if (!going || suspended_) break;
  }
  return ran;
}

bool TGumoScript::ExecStatement() {
  if (IsIdle()) return false;
  Exec ex(*this);
  const std::size_t start = position_;
  const std::string_view t = ex.NextToken();
  if (t.empty()) return false;
  // The result is ignored, so a word that is not in the table is passed over and the next token
  // starts a new statement.
  ex.Dispatch(t);
  if (shared_->failed) return false;
  if (ex.repeating()) {
    position_ = start;
    yield_ = true;
  }
  return !ex.stopped();
}

// Only a positive count runs down in Update: Wait(3) resumes on the third one. After Wait(0) the
// script stays suspended unless a yield or another caller releases it.
void TGumoScript::Wait(std::int32_t frames) {
  wait_ = frames;
  suspended_ = true;
}

bool TGumoScript::PushFrame(std::size_t position) {
  if (position == kNoPosition) return true;
  if (depth_ >= kMaxCallDepth) {
    shared_->Fail(position, "calls nested deeper than " + std::to_string(kMaxCallDepth));
    return false;
  }
  // Saves the caller's wait along with its position. A flow with 30 frames left is frozen at 30
  // while the called label runs, and PopFrame gives the 30 back.
  frames_[depth_++] = Frame{position, suspended_, wait_, yield_, loopCount_};
  wait_ = 0;
  yield_ = false;
  suspended_ = false;
  return true;
}

std::size_t TGumoScript::PopFrame() {
  // With no frame left, kNoPosition is returned as the place to go on from; the caller must store
  // it, as position_ is not changed here.
  if (depth_ == 0) {
    loopCount_ = 0;
    return kNoPosition;
  }
  const Frame f = frames_[--depth_];
  frames_[depth_] = Frame{};
  wait_ = f.wait;
  yield_ = f.yield;
  suspended_ = f.suspended;
  // Closes loops opened inside the call without reopening loops that the call closed: with 2
  // saved, 3 open becomes 2, while 1 open stays 1.
  loopCount_ = std::min(loopCount_, f.loops);
  return f.position;
}

void TGumoScript::Reset() {
  position_ = kNoPosition;
  suspended_ = false;
  yield_ = false;
  wait_ = 0;
  depth_ = 0;
  loopCount_ = 0;
  variables_.clear();
}

void TGumoScript::Update() {
  if (shared_->failed) return;
  // At most one resume per update: a statement that yields during it goes on next frame.
  if (wait_ > 0) {
    if (--wait_ == 0 && !yield_ && suspended_) {
      // Must be cleared before the call, because Resume refuses a suspended script.
      suspended_ = false;
      Resume();
      // The resumed statements may have set yield_ again; falling through would resume the script
      // twice in one update.
      return;
    }
  }
  if (yield_) {
    // A yield lasts one update. If wait_ is still above 0 the script is not resumed here, and the
    // rest runs down as a plain wait.
    yield_ = false;
    if (wait_ == 0 && suspended_) {
      suspended_ = false;
      Resume();
    }
  }
}

// ===================================================================== variables

ScriptVariable* TGumoScript::Find(std::string_view name, VarKind kind) {
  // Name and kind together form the key, so an integer and a float called "x" can exist side by
  // side.
  for (ScriptVariable& v : variables_)
    if (v.kind == kind && NameIs(v, name)) return &v;
  return nullptr;
}

const ScriptVariable* TGumoScript::FindVariable(std::string_view name, VarKind kind) const {
  return const_cast<TGumoScript*>(this)->Find(name, kind);
}

ScriptVariable* TGumoScript::Create(std::string_view name, VarKind kind) {
  // Callers must handle null. They must also keep names within kMaxNameLength, since a longer one
  // is stored cut and would not match its full name later.
  if (static_cast<int>(variables_.size()) >= kMaxVariables) return nullptr;
  ScriptVariable& v = variables_.emplace_back();
  CopyName(v.name, name);
  v.nameLength = static_cast<std::uint8_t>(std::min<std::size_t>(name.size(), kMaxNameLength));
  v.kind = kind;
  return &v;
}

VarKind TGumoScript::GetVarKind(std::string_view name) const {
  // When a name exists in several kinds, the one created first decides. Otherwise a literal is a
  // float only if it contains a '.': "3.5" is a float, "3" an integer.
  for (const ScriptVariable& v : variables_)
    if (NameIs(v, name)) return v.kind;
  if (StartsNumber(name)) return name.find('.') != std::string_view::npos ? kVarFloat : kVarInt;
  return kVarNone;
}

bool TGumoScript::LookupInt(std::string_view name, std::int32_t* out) const {
  // A variable goes before the literal, so a name starting with '-' is looked up before it is
  // parsed as a number. On false, out is left unchanged.
  if (const ScriptVariable* v = FindVariable(name, kVarInt)) {
    *out = v->intValue;
    return true;
  }
  if (!StartsNumber(name)) return false;
  *out = ParseInt(name);
  return true;
}

bool TGumoScript::LookupFloat(std::string_view name, float* out) const {
  if (const ScriptVariable* v = FindVariable(name, kVarFloat)) {
    *out = v->floatValue;
    return true;
  }
  if (!StartsNumber(name)) return false;
  *out = ParseFloat(name);
  return true;
}

bool TGumoScript::SetInt(std::string_view name, std::int32_t value) {
  ScriptVariable* v = Find(name, kVarInt);
  if (v == nullptr) v = Create(name, kVarInt);
  if (v == nullptr) return false;
  v->intValue = value;
  return true;
}

bool TGumoScript::SetFloat(std::string_view name, float value) {
  ScriptVariable* v = Find(name, kVarFloat);
  if (v == nullptr) v = Create(name, kVarFloat);
  if (v != nullptr) v->floatValue = value;
  return true;
}

bool TGumoScript::SetString(std::string_view name, std::string_view value) {
  ScriptVariable* v = Find(name, kVarString);
  if (v == nullptr) v = Create(name, kVarString);
  if (v != nullptr) CopyName(v->stringValue, value);
  return true;
}

// ===================================================================== loops

bool TGumoScript::PushLoop(std::size_t position) {
  if (loopCount_ >= kMaxOpenLoops) return false;
  loops_[loopCount_++] = position;
  return true;
}

bool TGumoScript::TopLoop(std::size_t* position) const {
  // An empty loop stack gives false and leaves position unwritten, so the result must be checked
  // before it is used.
  if (loopCount_ == 0) return false;
  *position = loops_[loopCount_ - 1];
  return true;
}

bool TGumoScript::PopLoop() {
  if (loopCount_ == 0) return false;
  --loopCount_;
  return true;
}

}  // namespace Gumo::Script
