// The staff roll's credits: the table of credit lines, its line grammar, and the strip the credits
// scroller moves up the screen.
//
// The table is a message table ("vosk/text/adventure/staff_rollJapanese.mtx", group 0, one
// message per line), one per language named as message tables are ("...English.mtx"), written by
// the asset generator from the text sources "assets/staffroll/credits_ja.txt" (Japanese) and
// "assets/staffroll/credits.txt" (English). The staff roll reads the table of the player's
// language. Lines, in the order they scroll:
// - an empty line: a gap of one line height;
// - a name: a tab, then the text (drawn at the name column, white);
// - a heading (a role or a section title): text that does not begin with a tab (gold);
// - "@@" + tab + text: a centred name; "##" + tab + text: a name set right; "@@" or "##" before a
//   heading centres it or sets it right the same way;
// - "[" + a digit d anywhere after it: an image line, image 1 (our logo) or 2 ("Thank you"). Its
//   advance is the image's height; image 2 stops when its centre reaches the middle of the screen.
//
// Rules of the reader:
// - The table is outside input: the message table reader checks its offsets; at most
//   kMaxCreditLines lines are taken (a longer table is refused whole: no credits, logged), and a
//   line longer than kMaxLineUnits units is cut there (logged).
// - An image line naming an image that does not exist (a digit other than 1 and 2, or a cast the
//   staff roll lacks) is a blank gap of one line height, never an image.
// - The strip is built once: every non-empty line becomes an entry that reaches the bottom edge at
//   its start position and has passed the top edge at start + advance + 1080; its length is the
//   end of the last entry (trailing blanks add nothing).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gumo::staffroll {

inline constexpr const char* kCreditsTablePath = "vosk/text/adventure/staff_rollJapanese.mtx";
// The credits table of a language (0 Japanese, 1 English, ...): the stem names the language.
std::string CreditsTablePath(uint32_t language);
inline constexpr uint32_t kMaxCreditLines = 4096;
inline constexpr uint32_t kMaxLineUnits = 511;  // the text boxes hold 512 characters
inline constexpr float kScreenHeight = 1080.0f;
// Stop positions of the strip that are never reached.
inline constexpr float kNoStop = 524288.0f;

enum class CreditKind : uint8_t { kEmpty, kName, kHeading, kImage };

// One line parsed by the grammar. image is the digit of an image line (else 0).
struct CreditLine {
    CreditKind kind = CreditKind::kEmpty;
    uint32_t column = 0;  // 0 left, 1 centred, 2 right
    uint32_t image = 0;
};
CreditLine ParseCreditLine(const std::u16string& line);

// The text drawn for a name or heading: leading tabs, '#' and '@' dropped, and each katakana
// middle dot replaced for the text language group (2, 3: " \u2219 "; 4: "\u2025"; 1: kept).
std::u16string BuildCreditText(const std::u16string& line, int32_t languageGroup);

struct CreditEntry {
    uint32_t line = 0;  // index in the table
    CreditKind kind = CreditKind::kName;
    uint32_t column = 0;
    uint32_t image = 0;
    float startY = 0;  // strip position at which the entry reaches the bottom edge
    float endY = 0;    // ... and has passed the top edge
    float stopY = 0;   // image 2: its centre at the middle of the screen; else 0
};

struct CreditStrip {
    std::vector<CreditEntry> entries;
    float length = 0;
};

// The height in whole pixels of image d, or a negative value when the image does not exist.
using ImageHeight = std::function<float(uint32_t image)>;
CreditStrip BuildCreditStrip(const std::vector<std::u16string>& lines, uint32_t lineHeight,
                             const ImageHeight& imageHeight);

// Reads a credits table image (see the rules). False with a reason when the table is refused.
bool ReadCreditsTable(std::vector<uint8_t> image, std::vector<std::u16string>* lines, std::string* error);
// Loads the table of the player's language from the asset folder (a language without a table of
// its own reads another's, as every message table does); an empty list when it is missing or
// refused (logged).
std::vector<std::u16string> LoadCreditsTable();

// The text source of the credits (UTF-8): every line is one credit line as written (a blank line
// is a gap), except lines that begin with "//", which are comments. The asset generator writes
// it with WriteCreditsTable.
bool ParseCreditsSource(const std::string& text, std::vector<std::u16string>* lines, std::string* error);
std::vector<uint8_t> WriteCreditsTable(const std::vector<std::u16string>& lines);

}  // namespace gumo::staffroll
