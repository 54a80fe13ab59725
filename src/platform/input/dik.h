// DirectInput keyboard codes, their names and their link to SDL scancodes (dik.cpp, over SDL).
#pragma once
#include <cstdint>

namespace gumo::input {

// DirectInput code of an SDL scancode (an int, to keep SDL out of this header); 0 = none.
uint8_t DikFromScancode(int scancode);
// SDL scancode of a DirectInput code; 0 (unknown) = none.
int ScancodeFromDik(uint8_t code);
// Display name of a DirectInput code ("Escape", "Left", "Keypad 4"...); null when none. A table
// of our own (key_names.cpp): it needs no SDL.
const char* DikKeyName(uint8_t code);
// SDL's own name of the key with this DirectInput code (through its scancode); null when none.
// DikKeyName gives the same text except for the Japanese keys, which have names of our own.
const char* SdlKeyName(uint8_t code);

}  // namespace gumo::input
