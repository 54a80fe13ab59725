// Rich presence: a small state (kind 0-15 and up to three values) that screens set, turned into
// a status text from the system text table and sent to the store under "status" once per change.
//
// Rules:
// - The status texts are format strings from asset data: only "%d" (and "%%") is accepted, and
//   exactly as many "%d" as the kind prints; any other text gives no status (logged).
// - The text goes to every local player slot whose user is signed in (sign-in state 2).
// - Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace gumo {

inline constexpr int32_t kPresenceUnset = -1;

struct RichPresenceState {
  int32_t kind = 0;
  int32_t value1 = kPresenceUnset, value2 = kPresenceUnset, value3 = kPresenceUnset;
  uint8_t sent = 0;
};

struct RichPresenceServices {
  std::function<std::string(int id)> systemText;  // narrow system text
  // League rate (u16 at byte 1512) and the u32 at byte 752 of the network save record.
  std::function<bool(int32_t* rate, int32_t* word752)> networkValues;
  std::function<void(const char* key, const char* text)> setRichPresence;
};
void SetRichPresenceServices(RichPresenceServices services);

void SetRichPresenceKind(RichPresenceState* state, int32_t kind);
void SetRichPresenceValues(RichPresenceState* state, int32_t a, int32_t b, int32_t c);
// The status text of the state's kind and values; false when the kind prints nothing now.
bool BuildRichPresenceText(const RichPresenceState& state, std::string* out);
void UpdateRichPresence(RichPresenceState* state);

// Prints the values into a format that may hold only "%d" and "%%", exactly `count` "%d";
// false (out empty) for any other format. The result is cut to 127 bytes.
bool FormatPresenceText(const std::string& format, const int32_t* values, int count, std::string* out);

}  // namespace gumo
