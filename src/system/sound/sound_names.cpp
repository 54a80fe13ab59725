/*
 * Turns music cues, effect bank numbers and voice bank ids into the names and archive paths of the
 * sound data. Music and effect names come from fixed tables, while voice names are built from the
 * roster's character code. A number with no data gives an empty path, which tells the caller there
 * is nothing to open.
 */
#include "src/system/sound/sound_names.h"

#include "src/system/core/roster.h"
#include "src/system/file/add_on.h"

namespace gumo::sound {
namespace {

// The index is the cue number and matches the two digits in the name, so the order is fixed. A
// missing entry would leave a null for BgmPath to add to a string.
const char* const kCues[kBgmCueCount] = {
    "bgm_vz00opening", "bgm_vz01title",    "bgm_vz02menu",     "bgm_vz03select",
    "bgm_vz04options", "bgm_vz05records",  "bgm_vz06lobby",    "bgm_vz07room",
    "bgm_vz08lesson",  "bgm_vz09academy",  "bgm_vz10versus",   "bgm_vz11battle",
    "bgm_vz12rival",   "bgm_vz13danger",   "bgm_vz14fever",    "bgm_vz15feverend",
    "bgm_vz16win",     "bgm_vz17lose",     "bgm_vz18draw",     "bgm_vz19result",
    "bgm_vz20endless", "bgm_vz21challenge", "bgm_vz22score",   "bgm_vz23time",
    "bgm_vz24tourney", "bgm_vz25final",    "bgm_vz26champion", "bgm_vz27online",
    "bgm_vz28league",  "bgm_vz29club",     "bgm_vz30replay",   "bgm_vz31staff",
    "bgm_vz32forest",  "bgm_vz33harbour",  "bgm_vz34desert",   "bgm_vz35snow",
    "bgm_vz36castle",  "bgm_vz37city",     "bgm_vz38space",    "bgm_vz39ruins",
    "bgm_vz40garden",  "bgm_vz41storm",    "bgm_vz42night",    "bgm_vz43dawn",
    "bgm_vz44festival", "bgm_vz45calm",    "bgm_vz46ending",
};

// Null holds the place of a bank without a file, so that snd_net stays bank 8.
const char* const kSeBanks[kSeBankCount] = {
    "snd_main", "snd_sys", nullptr, "snd_normal", nullptr, nullptr, nullptr, nullptr,
    "snd_net",  "snd_chara_sel", "snd_kovalogo", "snd_challenge",
};

}  // namespace

const char* BgmCueName(uint32_t cue) { return cue < kBgmCueCount ? kCues[cue] : ""; }
const char* BgmCueSecondName(uint32_t) { return ""; }
const char* SeBankName(uint32_t bank) { return bank < kSeBankCount ? kSeBanks[bank] : nullptr; }

// Ids run through the roster twice: with 24 characters, id 3 is character 3 with _00 and id 27 the
// same character with _01.
std::string VoiceBankName(uint32_t bankId) {
  if (bankId >= 2 * kCharacterCount) return "";
  std::string name = "snd_";
  name += CharacterCode(bankId % kCharacterCount);
  name += bankId >= kCharacterCount ? "_01" : "_00";
  return name;
}

std::string BgmPath(uint32_t cue) {
  if (cue >= kBgmCueCount) return "";
  return std::string("sound/bgm/") + kCues[cue] + ".narc";
}

std::string SeBankPath(uint32_t bank) {
  const char* name = SeBankName(bank);
  return name == nullptr ? "" : std::string("sound/se/") + name + ".narc";
}

std::string VoiceBankPath(uint32_t bankId) {
  std::string name = VoiceBankName(bankId);
  return name.empty() ? "" : "sound/voice/" + name + ".narc";
}

// The range test must come first because the subtraction is unsigned. Cue 47 becomes number 0, cue
// 146 number 99.
std::string AddOnBgmFile(uint32_t cue) {
  if (cue < kFirstAddOnBgm || cue > kLastAddOnBgm) return "";
  return file::AddOnFile(file::GetAddOnFolder(), file::AddOnFileName("bgm_", static_cast<int>(cue - kFirstAddOnBgm), ".narc"),
                         file::kAddOnArchiveMaxBytes);
}

}  // namespace gumo::sound
