// The 23 keywords of the script language (entries 0-22 of ScriptCommandTable).
#include "lesson/script/keywords.h"

#include <cstdint>
#include <limits>

#include "lesson/script/script_text.h"

namespace Gumo::Script {
namespace {

// Scans forward from nesting depth 1 for `close` (each `open` nests once more), skipping the
// tokens inside comments; `atDepth1` may stop the scan on another token at depth 1. The position
// is left after the stopping token. At the end of the text the statement's block has no end: a
// fault, reported at the word that opened the scan.
template <class StopAt>
bool Scan(Exec& ex, std::string_view open, std::string_view close, StopAt atDepth1) {
  // Saved so that the position can be put back to the opening word before Fail is called.
  const std::size_t from = ex.script().position();
  int depth = 1;
  while (true) {
    const std::string_view t = ex.NextToken();
    if (t.empty()) {
      // An empty token can also follow an earlier fault; that message is then kept.
      if (ex.ok()) {
        ex.script().SetPosition(from);
        ex.Fail("no matching \"" + std::string(close) + "\"");
      }
      return false;
    }
    // Comments are skipped before nesting is counted, so an "endif" inside one does not close the
    // block.
    if (t == "//") {
      ex.SkipLine();
    } else if (t == "/*") {
      ex.SkipBlockComment();
    } else if (t == open) {
      ++depth;
    } else if (t == close) {
      // Only the closing word that brings the depth to 0 ends the scan; those of nested blocks
      // just lower it.
      if (--depth == 0) return true;
    } else if (depth == 1 && atDepth1(t)) {
      return true;
    }
  }
}

// For scans that may end at the matching closing word only.
bool Never(std::string_view) { return false; }

// After a false "if", or at an "else" reached at the end of a taken branch: on after the next
// "else" of this block, or after its "endif".
void SkipIfBranch(Exec& ex) {
  // An "else" counts at depth 1 only. In "if A if B else endif else", a false A passes over the
  // inner "else" and continues after the last one.
  Scan(ex, "if", "endif", [](std::string_view t) { return t == "else"; });
}

// Only the first two characters of the operator count. Equality is written "="; an operator not
// listed here makes the condition false, without a fault.
bool Compare(std::string_view op, std::int32_t a, std::int32_t b) {
  const std::string_view o = op.substr(0, 2);
  if (o == "<") return a < b;
  if (o == "<=") return a <= b;
  if (o == ">") return a > b;
  if (o == ">=") return a >= b;
  if (o == "=") return a == b;
  if (o == "!=") return a != b;
  return false;
}

int If(Exec& ex) {
  const std::string_view a = ex.NextToken();
  const std::string_view op = ex.NextToken();
  const std::string_view b = ex.NextToken();
  if (!ex.ok()) return 0;
  TGumoScript& s = ex.script();
  bool holds = false;
  // Operands are taken as raw tokens, so one that is not an integer makes the condition false
  // instead of causing a fault.
  if (s.GetVarKind(a) == kVarInt && s.GetVarKind(b) == kVarInt) {
    std::int32_t x = 0, y = 0;
    s.LookupInt(a, &x);
    s.LookupInt(b, &y);
    holds = Compare(op, x, y);
  }
  // When the condition holds nothing is skipped: the branch runs on until it meets "else", which
  // jumps past the "endif".
  if (!holds) SkipIfBranch(ex);
  return 0;
}

int Else(Exec& ex) {
  SkipIfBranch(ex);
  return 0;
}

int Nothing(Exec&) { return 0; }

int While(Exec& ex) {
  // Remembers the place just after "while". The loop has no condition of its own: "loop" returns
  // here until "break" leaves.
  if (!ex.script().PushLoop(ex.script().position()))
    ex.Fail("more than " + std::to_string(kMaxOpenLoops) + " loops open at once");
  return 0;
}

int Break(Exec& ex) {
  if (ex.script().GetOpenLoopCount() == 0) {
    ex.Fail("\"break\" outside a loop");
    return 0;
  }
  // The loop is popped only once its "loop" was found. Inner while-loop pairs are passed over, and
  // the script goes on after the matching "loop".
  if (Scan(ex, "while", "loop", Never)) ex.script().PopLoop();
  return 0;
}

int Loop(Exec& ex) {
  std::size_t p = 0;
  // The entry is read but not popped, so each pass returns to the same place. With no loop open
  // the script simply goes on.
  if (ex.script().TopLoop(&p)) ex.script().SetPosition(p);
  return 0;
}

int Switch(Exec& ex) {
  const std::int32_t x = ex.ReadInt();
  if (!ex.ok()) return 0;
  // Labels are tried in text order, so "default" ends the search wherever it stands and cases
  // after it are not reached. The value after "case" is consumed by the test, which leaves the
  // position at the body. With no match the script continues after "endswitch".
  Scan(ex, "switch", "endswitch", [&ex, x](std::string_view t) {
    if (t == "default") return true;
    return t == "case" && ex.ReadInt() == x;
  });
  return 0;
}

int EndCase(Exec& ex) {
  // Ends a case body by skipping the remaining cases, nested switches included.
  Scan(ex, "switch", "endswitch", Never);
  return 0;
}

int WaitKeyword(Exec& ex) {
  const std::int32_t n = ex.ReadInt();
  if (!ex.ok()) return 0;
  ex.WaitFrames(n);
  ex.StopRun();
  return 0;
}

int Return(Exec& ex) {
  TGumoScript& s = ex.script();
  // Takes back the position that Call saved. A thread with no call left to return from gets
  // kNoPosition and ends.
  const std::size_t p = s.PopFrame();
  s.SetPosition(p);
  if (s.IsThread() && p == kNoPosition) s.EndThread();
  return 0;
}

int Int(Exec& ex) {
  const std::string_view name = ex.ReadName();
  const std::int32_t v = ex.ReadInt();
  // Set only after both reads succeeded, so a fault leaves the variable as it was.
  if (ex.ok()) ex.script().SetInt(name, v);
  return 0;
}

int Float(Exec& ex) {
  const std::string_view name = ex.ReadName();
  const float v = ex.ReadFloat();
  if (ex.ok()) ex.script().SetFloat(name, v);
  return 0;
}

std::string_view ReadStringValue(Exec& ex) {
  const std::string_view v = ex.NextToken();
  // The token is returned even when it is too long; callers must test ex.ok() before storing it.
  if (v.size() > kMaxNameLength)
    ex.Fail("the string \"" + std::string(v) + "\" is longer than " + std::to_string(kMaxNameLength) + " characters");
  return v;
}

int String(Exec& ex) {
  const std::string_view name = ex.ReadName();
  const std::string_view v = ReadStringValue(ex);
  if (ex.ok()) ex.script().SetString(name, v);
  return 0;
}

int Set(Exec& ex) {
  const std::string_view name = ex.ReadName();
  if (!ex.ok()) return 0;
  TGumoScript& s = ex.script();
  // The variable's existing kind decides how the value is read, so it must have been declared
  // before.
  switch (s.GetVarKind(name)) {
    case kVarInt: {
      const std::int32_t v = ex.ReadInt();
      if (ex.ok()) s.SetInt(name, v);
      break;
    }
    case kVarFloat: {
      const float v = ex.ReadFloat();
      if (ex.ok()) s.SetFloat(name, v);
      break;
    }
    case kVarString: {
      const std::string_view v = ReadStringValue(ex);
      if (ex.ok()) s.SetString(name, v);
      break;
    }
    default:
      break;  // nothing is read: the value is the next statement
  }
  return 0;
}

enum class Op { kAdd, kSub, kMul };

// Reduces to 32 bits by wrapping: 2147483647 + 1 becomes -2147483648.
std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

template <Op op>
int Arithmetic(Exec& ex) {
  const std::string_view name = ex.ReadName();
  if (!ex.ok()) return 0;
  TGumoScript& s = ex.script();
  const VarKind kind = s.GetVarKind(name);
  if (kind == kVarInt) {
    // Both operands are written out, so raising x by one is "add x x 1". In 64 bits even the
    // product of two 32-bit values fits before Wrap.
    const std::int64_t a = ex.ReadInt();
    const std::int64_t b = ex.ReadInt();
    if (!ex.ok()) return 0;
    s.SetInt(name, Wrap(op == Op::kAdd ? a + b : op == Op::kSub ? a - b : a * b));
  } else if (kind == kVarFloat) {
    const float a = ex.ReadFloat();
    const float b = ex.ReadFloat();
    if (!ex.ok()) return 0;
    s.SetFloat(name, op == Op::kAdd ? a + b : op == Op::kSub ? a - b : a * b);
  }
  return 0;
}

int Div(Exec& ex) {
  const std::string_view name = ex.ReadName();
  // Division exists for integers only; for another kind the operands stay unread.
  if (!ex.ok() || ex.script().GetVarKind(name) != kVarInt) return 0;
  const std::int32_t a = ex.ReadInt();
  const std::int32_t b = ex.ReadInt();
  if (!ex.ok()) return 0;
  std::int32_t q = 0;
  // Handled apart because dividing the most negative value by -1 overflows in C++. A divisor of 0
  // stores 0, and other quotients are cut towards zero: -7 / 2 gives -3.
  if (b == -1) {
    q = Wrap(-std::int64_t{a});  // the most negative value stays itself, as in add and mul
  } else if (b != 0) {
    q = a / b;
  }
  ex.script().SetInt(name, q);
  return 0;
}

int Call(Exec& ex) {
  const std::string_view label = ex.ReadName();
  if (!ex.ok()) return 0;
  TGumoScript& s = ex.script();
  const auto it = ex.shared().labels.find(std::string(label));
  // An unknown label is ignored, and the script goes on with the next statement.
  if (it == ex.shared().labels.end()) return 0;
  // The position after the label is saved before the jump, for Return to use. If no frame can be
  // pushed, the jump is left out.
  if (s.PushFrame(s.position())) s.SetPosition(it->second);
  return 0;
}

int CreateThread(Exec& ex) {
  const std::string_view label = ex.ReadName();
  if (ex.ok()) TGumoScript::CreateThread(ex.script(), label);
  return 0;
}

int LineComment(Exec& ex) {
  ex.SkipLine();
  return 0;
}

int BlockComment(Exec& ex) {
  ex.SkipBlockComment();
  return 0;
}

}  // namespace

// The order gives the command indices 0-22. ";" shares the handler of "return", and "dec"
// subtracts its second operand from its first rather than counting down by one.
const CommandEntry kKeywords[kKeywordCount] = {
    {"if", If},
    {"else", Else},
    {"endif", Nothing},
    {"while", While},
    {"break", Break},
    {"loop", Loop},
    {"switch", Switch},
    {"endcase", EndCase},
    {"wait", WaitKeyword},
    {"return", Return},
    {"int", Int},
    {"float", Float},
    {"string", String},
    {"set", Set},
    {"call", Call},
    {";", Return},
    {"//", LineComment},
    {"/*", BlockComment},
    {"add", Arithmetic<Op::kAdd>},
    {"dec", Arithmetic<Op::kSub>},
    {"mul", Arithmetic<Op::kMul>},
    {"div", Div},
    {"createthread", CreateThread},
};

}  // namespace Gumo::Script
