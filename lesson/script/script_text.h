// Lesson and drill scripts (".pss"): the file format, its reader, writer and a static checker.
//
// A script file is text that ends with a NUL byte. The text is a flat run of tokens separated by
// the five delimiters space, tab, carriage return, line feed and comma; nothing else is special
// (quotes mean nothing, line ends matter only to "//" comments). A label is a colon followed by
// its name; every colon in the text counts, the first label of a name wins.
//
// Outside input: the reader takes the bytes up to the first NUL (a file without one ends at its
// last byte), refuses an empty text, a text above kMaxScriptSize and any token longer than
// kMaxTokenLength, with the line of the fault in the message. What the reader accepts can be run
// by the interpreter without further length checks on tokens.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Gumo::Script {

constexpr std::size_t kMaxTokenLength = 127;
constexpr std::size_t kMaxNameLength = 31;  // variable names, string values, label names
constexpr std::size_t kMaxScriptSize = 1u << 20;

inline bool IsDelimiter(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }

// 1-based line of a position in the text.
std::size_t LineOf(std::string_view text, std::size_t position);

// The next token at or after `*position`: delimiters are skipped, the token runs to the next
// delimiter or the end, and `*position` is left on the character after it. Empty at the end.
std::string_view ReadToken(std::string_view text, std::size_t* position);

// The labels of a text in the order the interpreter finds them: for every colon, the token
// after it (delimiters skipped) names a label that starts right after that token, and the scan
// goes on after it. The first position of each name is kept; names longer than kMaxNameLength
// can never be called and are left out.
std::unordered_map<std::string, std::size_t> IndexLabels(std::string_view text);

// Reads a script file image into `text` (without the NUL). False with the reason in `error`.
bool ReadScriptText(const std::uint8_t* data, std::size_t size, std::string* text, std::string* error);

// The file image of a script text: the text and its NUL.
std::vector<std::uint8_t> WriteScriptText(std::string_view text);

// Static checks for authors and the asset generator: token lengths, comments, block keywords
// (if/endif, while/loop, switch/endswitch) balanced outside comments, name lengths, and labels
// named by "call" and "createthread" present. Returns one "line N: ..." message per problem.
std::vector<std::string> CheckScriptText(std::string_view text);

}  // namespace Gumo::Script
