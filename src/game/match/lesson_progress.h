// Lesson progress in the save data of the active user.
//
// Lesson categories (0-2 the lessons, 3 the drills as a whole) keep a 2-bit state in the
// progress flags of the "GAME" block: the flags are a 512-bit array from byte 8 of the block,
// read as little-endian words, so bit b is bit b % 8 of byte 8 + b / 8. Category c owns bits
// 128 + 2c (low) and 129 + 2c (high), all in byte 24 of the block:
//   0 not cleared, 1 cleared and not yet shown in the academy menu, 2 cleared and shown.
// Bit 136 (byte 25, bit 0) records that the drill list has announced the hard drills.
//
// Drills keep a 4-bit state in the drill array at byte 184324 of the "ADDI" block: normal drill
// n (0-199) in byte n / 2, hard drill h (0-49) at index 400 + h, byte 200 + h / 2; the low nibble
// for an even index, the high one for an odd index:
//   0 not tried, 1 failed (not shown), 2 failed, 3 cleared with the guide (not shown), 4 cleared
//   with the guide, 5 cleared (not shown), 6 cleared. A drill counts as cleared from 3 on.
// A stored value outside these states (both category bits set, a nibble above 6) reads as 0.
// States only ever rise. Numbers outside the ranges above are refused (false, nothing touched):
// they come from selections that a menu or a file may have left.
#pragma once
#include <cstdint>

#include "src/game/match/game_setting.h"

namespace Gumo::Lesson {

constexpr std::uint32_t kLessonCategories = 4;
constexpr std::uint32_t kDrillCategory = 3;
constexpr std::uint32_t kNormalDrills = 200;
constexpr std::uint32_t kHardDrills = 50;
constexpr std::uint32_t kHardDrillBase = 10000;  // a selection's number of hard drill 0

class LessonProgress {
 public:
  // A drill's level 0-2 by drill index (normal drills 0-199, then hard drills 0-49 as 200-249);
  // 0 past them.
  static std::uint32_t GetDrillLevel(std::uint32_t drillIndex);
  // The bit of (category, number): 128 + 2 x category + 2 x number.
  static std::uint32_t GetBitIndex(std::uint32_t category, std::uint32_t number);
  std::uint32_t GetLessonStateAt(std::uint32_t bitIndex) const;
  std::uint32_t GetLessonState(std::uint32_t category) const;
  // 0 -> 1; true when it changed.
  bool MarkLessonCleared(std::uint32_t category, std::uint32_t number);
  // 1 -> 2; true when it changed.
  bool AcknowledgeLesson(std::uint32_t category, std::uint32_t number);

  std::uint32_t GetDrillState(std::uint32_t number, bool hard) const;
  // Writes the state when it is greater than the stored one; true when it changed.
  bool RaiseDrillState(std::uint32_t state, std::uint32_t number, bool hard);
  // 1 -> 2, 3 -> 4, 5 -> 6; true when the state was 1, 3 or 5.
  bool MarkResultShown(std::uint32_t number, bool hard);
  bool AreAllDrillsCleared() const;

  bool IsHardDrillsAnnounced() const;
  // Sets bit 136 and saves the game block.
  int SetHardDrillsAnnounced();

  // Writes the whole "GAME" / "ADDI" block of the active user with flush; the save result.
  static int SaveLessonStates();
  static int SaveDrillStates();

  // The end of a lesson or drill: a cleared lesson raises its category from 0 to 1; a drill
  // raises its state to 1 (failed), 3 (cleared with the guide) or 5 (cleared), and once every
  // drill is cleared category 3 rises to 1. Each block is written only when it changed. False
  // for a selection outside the ranges or when a write failed.
  bool RecordResult(const LessonSelection& selection, bool cleared, bool withGuide);

  // A result that could not be saved, noted by the lesson scene for the menu it returns to, which
  // tells the player. Take answers true once for the kind last noted (and clears the note).
  enum Unsaved : std::uint32_t { kUnsavedNone = 0, kUnsavedLesson = 1, kUnsavedDrill = 2 };
  static void NoteUnsavedResult(Unsaved what);
  static bool TakeUnsavedResult(Unsaved what);

 private:
  static bool DrillNibble(std::uint32_t number, bool hard, std::uint32_t* byte, std::uint32_t* shift);
};

}  // namespace Gumo::Lesson
