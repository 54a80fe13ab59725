// DirectInput keyboard codes and their link to SDL scancodes.
#pragma once
#include <cstdint>

namespace gumo::input {

// DirectInput code of an SDL scancode (an int, to keep SDL out of this header); 0 = none.
uint8_t DikFromScancode(int scancode);
// SDL scancode of a DirectInput code; 0 (unknown) = none.
int ScancodeFromDik(uint8_t code);
// Display name of a DirectInput code ("Escape", "Left", "Keypad 4"...); null when none.
const char* DikKeyName(uint8_t code);

}  // namespace gumo::input
