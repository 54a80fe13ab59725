// The system text table: 118 short texts (notices, labels, rich-presence phrases, default names)
// read once at start-up from "vosk/text/system/system_textJapanese.mtx" (the stem localised to
// the current language), group 0, message i = text id i, without control codes. Each text is
// kept as UTF-16 (for drawing) and UTF-8 (for the store platform).
//
// Rules: LoadSystemText runs once from the start-up sequence after the language is chosen;
// FreeSystemText at shutdown. Reads are then lock-free from any thread. An id outside 0-117, or a
// call before loading, gives an empty string rather than a crash.
#pragma once
#include <cstdint>

namespace gumo::systext {

constexpr uint32_t kSystemTextCount = 118;
constexpr const char* kSystemTextPath = "vosk/text/system/system_textJapanese.mtx";

// Loads the table; false when it is already loaded or the table could not be read (the texts
// are then empty, and the reason is logged). A message that is missing stays empty.
bool LoadSystemText();
const char16_t* GetSystemTextW(uint32_t id);
const char* GetSystemTextNarrow(uint32_t id);
bool IsSystemTextLoaded();
void FreeSystemText();

}  // namespace gumo::systext
