/*
 * Packs lesson and drill progress into bits and nibbles of the active user's save records and
 * writes the changed blocks to the save. RecordResult takes a finished attempt, raises the
 * matching state and saves it. AcknowledgeLesson and MarkResultShown later move a result from not
 * shown to shown, but only in memory, so their caller has to save afterwards. Nothing is cached:
 * each call reads the game-setting store again. The note about an unsaved result is a plain
 * variable outside the save data.
 */
#include "src/game/match/lesson_progress.h"

#include "src/system/save/save_file.h"

namespace Gumo::Lesson {
namespace {

// 64 bytes, from byte 8 to byte 71 of the game block. The option word starts at byte 72, so a bit
// index past this limit would reach into the options.
constexpr std::uint32_t kFlagBits = 512;
constexpr std::uint32_t kHardAnnouncedBit = 136;
constexpr std::uint32_t kHardIndexBase = 400;

// There is one slot only, so a newer note replaces an older one that was not taken.
LessonProgress::Unsaved g_unsavedResult = LessonProgress::kUnsavedNone;

bool GetBit(std::uint32_t b) { return b < kFlagBits && (GetGameProgressFlags()[b / 8] >> (b % 8) & 1) != 0; }

void PutBit(std::uint32_t b, bool on) {
  if (b >= kFlagBits) return;
  std::uint8_t& byte = GetGameProgressFlags()[b / 8];
  byte = static_cast<std::uint8_t>(on ? byte | (1u << (b % 8)) : byte & ~(1u << (b % 8)));
}

bool ValidLesson(std::uint32_t category, std::uint32_t number) {
  // The sum is done in 64 bits so that a huge number cannot wrap round and pass. The added one
  // covers the high bit of the pair: for category 0, number 191 ends at bit 511 and is the last
  // one accepted.
  return category < kLessonCategories && 128 + 2 * std::uint64_t{category} + 2 * std::uint64_t{number} + 1 < kFlagBits;
}

// Drill levels by display order: normal drills 1-200 in rows of 25, then 50 hard drills (all 2).
constexpr std::uint8_t kNormalLevels[kNormalDrills] = {
    0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0,
    1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2, 0, 1, 2, 0, 1, 2,
    0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2,
    0, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 2, 0, 2, 0, 0, 1, 2, 2, 0, 0, 2,
    0, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 2, 0, 1, 2, 0, 0, 2, 0, 0, 2, 0, 1,
    2, 0, 1, 1, 2, 0, 0, 1, 2, 0, 0, 0, 1, 2, 0, 0, 0, 2, 2, 0, 0, 1, 2, 0, 0,
    1, 2, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 0, 0, 0, 1, 2, 2,
    0, 0, 1, 2, 2, 0, 1, 1, 2, 2, 0, 0, 1, 2, 2, 0, 0, 1, 2, 2, 0, 0, 1, 2, 2,
};

}  // namespace

std::uint32_t LessonProgress::GetDrillLevel(std::uint32_t drillIndex) {
  if (drillIndex < kNormalDrills) return kNormalLevels[drillIndex];
  return drillIndex < kNormalDrills + kHardDrills ? 2 : 0;
}

std::uint32_t LessonProgress::GetBitIndex(std::uint32_t category, std::uint32_t number) {
  return 128 + 2 * category + 2 * number;
}

// Both bits set is no state the game writes (a damaged or foreign file): it reads as not cleared,
// so the lesson can be cleared again and the pair of bits becomes a valid state.
std::uint32_t LessonProgress::GetLessonStateAt(std::uint32_t bitIndex) const {
  const std::uint32_t s = (GetBit(bitIndex) ? 1u : 0u) | (GetBit(bitIndex + 1) ? 2u : 0u);
  return s <= 2 ? s : 0;
}

std::uint32_t LessonProgress::GetLessonState(std::uint32_t category) const {
  return category < kLessonCategories ? GetLessonStateAt(GetBitIndex(category, 0)) : 0;
}

bool LessonProgress::MarkLessonCleared(std::uint32_t category, std::uint32_t number) {
  if (!ValidLesson(category, number)) return false;
  const std::uint32_t b = GetBitIndex(category, number);
  if (GetLessonStateAt(b) != 0) return false;
  PutBit(b, true);
  // A damaged pair with both bits set reads as 0 and gets this far; without clearing the high bit
  // it would stay that way and never count as cleared.
  PutBit(b + 1, false);
  return true;
}

bool LessonProgress::AcknowledgeLesson(std::uint32_t category, std::uint32_t number) {
  if (!ValidLesson(category, number)) return false;
  const std::uint32_t b = GetBitIndex(category, number);
  if (GetLessonStateAt(b) != 1) return false;
  PutBit(b, false);
  PutBit(b + 1, true);
  return true;
}

bool LessonProgress::DrillNibble(std::uint32_t number, bool hard, std::uint32_t* byte, std::uint32_t* shift) {
  if (number >= (hard ? kHardDrills : kNormalDrills)) return false;
  // Hard drill 7 has index 407, which is the high nibble of byte 203. When the number is refused
  // the outputs are not written, so callers must check the result first.
  const std::uint32_t index = hard ? kHardIndexBase + number : number;
  *byte = index / 2;
  *shift = (index & 1) != 0 ? 4 : 0;
  return true;
}

std::uint32_t LessonProgress::GetDrillState(std::uint32_t number, bool hard) const {
  std::uint32_t byte = 0, shift = 0;
  if (!DrillNibble(number, hard, &byte, &shift)) return 0;
  // A nibble above 6 is no state the game writes: it reads as not tried (and a result raises it).
  const std::uint32_t s = (GetDrillStateArray()[byte] >> shift) & 0xF;
  return s <= 6 ? s : 0;
}

bool LessonProgress::RaiseDrillState(std::uint32_t state, std::uint32_t number, bool hard) {
  std::uint32_t byte = 0, shift = 0;
  if (state > 6 || !DrillNibble(number, hard, &byte, &shift)) return false;
  // Compares with the value as GetDrillState reads it, so a nibble above 6 counts as 0 and can be
  // replaced by a valid state.
  if (state <= GetDrillState(number, hard)) return false;
  std::uint8_t& b = GetDrillStateArray()[byte];
  // Two drills share a byte, so only this drill's nibble is cleared: byte 0x21 with state 5 and
  // shift 4 becomes 0x51.
  b = static_cast<std::uint8_t>((b & ~(0xFu << shift)) | (state << shift));
  return true;
}

bool LessonProgress::MarkResultShown(std::uint32_t number, bool hard) {
  const std::uint32_t s = GetDrillState(number, hard);
  // Odd states are results not yet shown, and the next even number is the same result once shown.
  if (s != 1 && s != 3 && s != 5) return false;
  RaiseDrillState(s + 1, number, hard);
  return true;
}

bool LessonProgress::AreAllDrillsCleared() const {
  for (std::uint32_t n = 0; n < kNormalDrills; ++n)
    if (GetDrillState(n, false) < 3) return false;
  for (std::uint32_t h = 0; h < kHardDrills; ++h)
    if (GetDrillState(h, true) < 3) return false;
  return true;
}

bool LessonProgress::IsHardDrillsAnnounced() const { return GetBit(kHardAnnouncedBit); }

int LessonProgress::SetHardDrillsAnnounced() {
  // The bit stays set in memory even if the save fails, so the return value is the only sign of
  // the failure.
  PutBit(kHardAnnouncedBit, true);
  return SaveLessonStates();
}

int LessonProgress::SaveLessonStates() {
  // The block is written whole, so changed options and endless records go to the file along with
  // the lesson flags.
  return gumo::save::WriteSaveBlockSync(gumo::save::kBlockGame, GetGameSaveRecord(), kGameSaveSize, true);
}

int LessonProgress::SaveDrillStates() {
  return gumo::save::WriteSaveBlockSync(gumo::save::kBlockAdditional, GetAdditionalSaveRecord(), kAdditionalSaveSize,
                                        true);
}

void LessonProgress::NoteUnsavedResult(Unsaved what) { g_unsavedResult = what; }

bool LessonProgress::TakeUnsavedResult(Unsaved what) {
  // Asking for the other kind leaves the note in place for the caller it concerns.
  if (what == kUnsavedNone || g_unsavedResult != what) return false;
  g_unsavedResult = kUnsavedNone;
  return true;
}

bool LessonProgress::RecordResult(const LessonSelection& selection, bool cleared, bool withGuide) {
  const std::uint32_t category = selection.category;
  if (category >= kLessonCategories) return false;
  bool saved = true;
  if (category != kDrillCategory) {
    // The selection's number is ignored for lessons. A failed or already cleared lesson writes
    // nothing and still returns true.
    if (cleared && MarkLessonCleared(category, 0)) saved = SaveLessonStates() == gumo::save::kSaveOk;
    return saved;
  }
  // A selection number of 10007 means hard drill 7.
  const bool hard = selection.number >= kHardDrillBase;
  const std::uint32_t number = hard ? selection.number - kHardDrillBase : selection.number;
  std::uint32_t byte = 0, shift = 0;
  if (!DrillNibble(number, hard, &byte, &shift)) return false;
  // The order of the values protects progress: a failure gives 1, which cannot lower a drill that
  // already stands at 3 or more.
  const std::uint32_t state = !cleared ? 1 : withGuide ? 3 : 5;
  if (RaiseDrillState(state, number, hard)) saved = SaveDrillStates() == gumo::save::kSaveOk;
  // The save is called before the earlier result is considered, so the game block is written even
  // if the drill block failed, and either failure makes the answer false.
  if (AreAllDrillsCleared() && MarkLessonCleared(kDrillCategory, 0))
    saved = SaveLessonStates() == gumo::save::kSaveOk && saved;
  return saved;
}

}  // namespace Gumo::Lesson
