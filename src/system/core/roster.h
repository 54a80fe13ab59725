// The roster: the 24 playable characters and their three-letter codes.
//
// Character ids are 0-23 everywhere they are stored. The code names every per-character file
// (voice banks, field backgrounds, cut-in and portrait archives); this table is the only place
// the codes are written, and the asset generator names its files from it.
#pragma once
#include <cstdint>

namespace gumo {

inline constexpr uint32_t kCharacterCount = 24;

// Three lower-case letters for ids 0-23; an id outside the roster reads as character 0.
const char* CharacterCode(uint32_t character);

}  // namespace gumo
