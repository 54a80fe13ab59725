/*
 * Splits script text into words, finds its labels and checks it before use. ReadToken is the base
 * of the rest: the caller holds a position and each call moves it past one word. ReadScriptText
 * stops at the first fault and hands over a copy of the text, while CheckScriptText goes on after
 * a fault and collects messages.
 */
#include "lesson/script/script_text.h"

#include <algorithm>
#include <cstring>

namespace Gumo::Script {

std::size_t LineOf(std::string_view text, std::size_t position) {
  position = std::min(position, text.size());
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
}

// The result is a view into the text, which must outlive it. For " call, foo" from 0 it returns
// "call" and leaves the position at 5, on the comma; the next call skips to "foo".
std::string_view ReadToken(std::string_view text, std::size_t* position) {
  std::size_t p = std::min(*position, text.size());
  while (p < text.size() && IsDelimiter(text[p])) ++p;
  const std::size_t start = p;
  while (p < text.size() && !IsDelimiter(text[p])) ++p;
  *position = p;
  return text.substr(start, p - start);
}

std::unordered_map<std::string, std::size_t> IndexLabels(std::string_view text) {
  std::unordered_map<std::string, std::size_t> labels;
  std::size_t p = 0;
  while (p < text.size()) {
    if (text[p] != ':') {
      ++p;
      continue;
    }
    ++p;
    const std::string_view name = ReadToken(text, &p);
    // emplace keeps an existing entry, so the first label of a name wins. For ":main wait" the
    // entry is "main" at 5. In ":a:b" the whole "a:b" is one name, and "b" gets no entry.
    if (!name.empty() && name.size() <= kMaxNameLength) labels.emplace(std::string(name), p);
  }
  return labels;
}

bool ReadScriptText(const std::uint8_t* data, std::size_t size, std::string* text, std::string* error) {
  // An empty image may come with a null pointer, which memchr must not be given.
  const void* nul = size != 0 ? std::memchr(data, 0, size) : nullptr;
  const std::size_t length = nul != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data) : size;
  if (length > kMaxScriptSize) {
    *error = "the script is larger than " + std::to_string(kMaxScriptSize) + " bytes";
    return false;
  }
  std::string_view view(reinterpret_cast<const char*>(data), length);
  std::size_t p = 0;
  bool any = false;
  while (true) {
    const std::string_view token = ReadToken(view, &p);
    if (token.empty()) break;
    any = true;
    // A word of 127 characters passes and one of 128 is refused. p stands just after the word,
    // still on its line, so LineOf gives the right number.
    if (token.size() > kMaxTokenLength) {
      *error = "line " + std::to_string(LineOf(view, p)) + ": a word longer than " +
               std::to_string(kMaxTokenLength) + " characters";
      return false;
    }
  }
  if (!any) {
    *error = "the script is empty";
    return false;
  }
  // Assigned only once every check has passed, so a refused image leaves the caller's string as it
  // was.
  text->assign(view);
  return true;
}

std::vector<std::uint8_t> WriteScriptText(std::string_view text) {
  std::vector<std::uint8_t> out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

std::vector<std::string> CheckScriptText(std::string_view text) {
  std::vector<std::string> problems;
  auto report = [&](std::size_t position, const std::string& what) {
    problems.push_back("line " + std::to_string(LineOf(text, position)) + ": " + what);
  };
  // Indexed over the whole text first, so a "call" may name a label that comes later.
  const auto labels = IndexLabels(text);
  struct Open {
    std::string_view closer;
    std::size_t position;
  };
  std::vector<Open> open;
  std::size_t p = 0;
  auto next = [&]() { return ReadToken(text, &p); };
  while (true) {
    const std::string_view t = next();
    if (t.empty()) break;
    if (t.size() > kMaxTokenLength) report(p, "a word longer than " + std::to_string(kMaxTokenLength) + " characters");
    if (t == "//") {
      const std::size_t lf = text.find('\n', p);
      p = lf == std::string_view::npos ? text.size() : lf + 1;
      continue;
    }
    if (t == "/*") {
      std::string_view c;
      do {
        c = next();
      } while (!c.empty() && c != "*/");
      if (c.empty()) report(p - t.size(), "a /* comment that is never closed");
      continue;
    }
    if (t == "if" || t == "while" || t == "switch") {
      open.push_back({t == "if" ? "endif" : t == "while" ? "loop" : "endswitch", p});
    } else if (t == "endif" || t == "loop" || t == "endswitch") {
      // A wrong closer is reported but pops nothing: in "if loop endif" only "loop" is reported,
      // and "endif" still closes the "if".
      if (open.empty() || open.back().closer != t) {
        report(p, "\"" + std::string(t) + "\" without its opening word");
      } else {
        open.pop_back();
      }
    } else if (t == "int" || t == "float" || t == "string" || t == "set" || t == "add" || t == "dec" ||
               t == "mul" || t == "div" || t == "call" || t == "createthread") {
      // Taking the name here keeps a variable called "loop" from being read as a block keyword.
      const std::string_view name = next();
      if (name.size() > kMaxNameLength) report(p, "a name longer than " + std::to_string(kMaxNameLength) + " characters");
      if ((t == "call" || t == "createthread") && !labels.count(std::string(name)))
        report(p, "no label \"" + std::string(name) + "\"");
      if (t == "string" && next().size() > kMaxNameLength)
        report(p, "a string longer than " + std::to_string(kMaxNameLength) + " characters");
    }
  }
  for (const Open& o : open) report(o.position, "no \"" + std::string(o.closer) + "\" closes this block");
  return problems;
}

}  // namespace Gumo::Script
