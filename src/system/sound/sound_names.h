// Names of the sound data: the music cues, the sound-effect banks and the character voice banks.
// One table each, shared by the audio manager and the asset generator.
#pragma once
#include <cstdint>
#include <string>

#include "src/system/core/roster.h"

namespace gumo::sound {

inline constexpr uint32_t kBgmCueCount = 47;
inline constexpr uint32_t kSeBankCount = 12;
// The roster's size (the codes themselves are the roster's, src/system/core/roster.h).
inline constexpr uint32_t kCharacterCount = ::gumo::kCharacterCount;

// Cue name ("bgm_vz" + two digits + a word); cue 1 is the title music.
const char* BgmCueName(uint32_t cue);
// Second file name of a cue (empty for every built-in cue).
const char* BgmCueSecondName(uint32_t cue);
// Sound-effect bank name, or null for a bank without a file.
const char* SeBankName(uint32_t bank);
// Voice bank name of a bank id (character 0-23, +24 for the alternate voice).
std::string VoiceBankName(uint32_t bankId);

std::string BgmPath(uint32_t cue);            // "sound/bgm/<name>.narc"
std::string SeBankPath(uint32_t bank);        // "sound/se/<name>.narc", "" without a file
std::string VoiceBankPath(uint32_t bankId);   // "sound/voice/<name>.narc" (not localised)

}  // namespace gumo::sound
