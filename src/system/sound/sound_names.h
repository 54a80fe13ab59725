// Names of the sound data: the music cues, the sound-effect banks and the character voice banks.
// One table each, shared by the audio manager and the asset generator.
#pragma once
#include <cstdint>
#include <string>

#include "src/system/core/roster.h"

namespace gumo::sound {

inline constexpr uint32_t kBgmCueCount = 47;
// Add-on music: cue 47 + n is "bgm_NN.narc" (NN = n + 1) of the add-on folder (add_on.h).
inline constexpr uint32_t kFirstAddOnBgm = 47;
inline constexpr uint32_t kLastAddOnBgm = kFirstAddOnBgm + 99;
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
// The add-on music file of a cue 47..146 in the add-on folder that may be read; empty when it is
// missing, refused, or the cue is no add-on cue.
std::string AddOnBgmFile(uint32_t cue);

}  // namespace gumo::sound
