// Lesson progress bits in the save data: the states, their rules, and a round trip through
// data.bin at byte positions worked out from the block table (GAME at 0, ADDI at 8752).
#include <gtest/gtest.h>

#include <cstring>

#include "src/game/match/lesson_progress.h"
#include "src/game/match/game_setting.h"
#include "tests/system/save/save_fixture.h"

namespace Gumo::Lesson {
namespace {

class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGameSettingStore();
    ResetGameSaveRecord(GetGameSaveRecord());
    std::memset(GetDrillStateArray(), 0, 256);
  }
  LessonProgress progress;
};

TEST_F(Progress, CategoryStatesLiveInByte24) {
  u8* game = GetGameSaveRecord();
  EXPECT_EQ(LessonProgress::GetBitIndex(1, 0), 130u);
  EXPECT_TRUE(progress.MarkLessonCleared(1, 0));
  EXPECT_EQ(game[24], 0x04);  // bit 130: byte 24, bit 2
  EXPECT_EQ(progress.GetLessonState(1), 1u);
  EXPECT_FALSE(progress.MarkLessonCleared(1, 0));  // only from state 0
  EXPECT_FALSE(progress.AcknowledgeLesson(2, 0));  // only from state 1
  EXPECT_TRUE(progress.AcknowledgeLesson(1, 0));
  EXPECT_EQ(game[24], 0x08);  // bit 131 set, 130 clear
  EXPECT_EQ(progress.GetLessonState(1), 2u);
  EXPECT_FALSE(progress.MarkLessonCleared(1, 0));
  EXPECT_TRUE(progress.MarkLessonCleared(3, 0));
  EXPECT_EQ(game[24], 0x48);
  EXPECT_FALSE(progress.MarkLessonCleared(4, 0));
  EXPECT_FALSE(progress.MarkLessonCleared(0, 200));
  EXPECT_FALSE(progress.MarkLessonCleared(0, 0x80000000u));
  EXPECT_EQ(game[24], 0x48);
}

// Values no game writes (a damaged or foreign save): both category bits set, drill nibbles 7-15.
// They read as 0, so clearing the lesson or playing the drill writes a valid state over them.
TEST_F(Progress, StoredValuesOutsideTheStatesReadAsZero) {
  u8* game = GetGameSaveRecord();
  u8* drills = GetDrillStateArray();
  game[24] = 0x03;  // category 0: bits 128 and 129
  EXPECT_EQ(progress.GetLessonState(0), 0u);
  EXPECT_TRUE(progress.MarkLessonCleared(0, 0));
  EXPECT_EQ(game[24], 0x01);
  drills[0] = 0xF7;  // drill 0: 7, drill 1: 15
  drills[200] = 0x09;  // hard drill 0: 9
  EXPECT_EQ(progress.GetDrillState(0, false), 0u);
  EXPECT_EQ(progress.GetDrillState(1, false), 0u);
  EXPECT_EQ(progress.GetDrillState(0, true), 0u);
  EXPECT_FALSE(progress.MarkResultShown(1, false));
  EXPECT_TRUE(progress.RaiseDrillState(1, 1, false));
  EXPECT_EQ(drills[0], 0x17);
  EXPECT_FALSE(progress.AreAllDrillsCleared());
}

TEST_F(Progress, DrillNibblesOnlyRise) {
  u8* drills = GetDrillStateArray();
  EXPECT_TRUE(progress.RaiseDrillState(3, 10, false));
  EXPECT_EQ(drills[5], 0x03);  // drill 10: byte 5, low nibble
  EXPECT_TRUE(progress.RaiseDrillState(5, 11, false));
  EXPECT_EQ(drills[5], 0x53);  // drill 11: the high nibble of the same byte
  EXPECT_TRUE(progress.RaiseDrillState(5, 10, false));
  EXPECT_FALSE(progress.RaiseDrillState(1, 10, false));  // a later failure does not lower it
  EXPECT_EQ(progress.GetDrillState(10, false), 5u);
  EXPECT_TRUE(progress.RaiseDrillState(5, 7, true));
  EXPECT_EQ(drills[203], 0x50);  // hard drill 7: index 407, byte 203, high nibble
  EXPECT_FALSE(progress.RaiseDrillState(5, 200, false));
  EXPECT_FALSE(progress.RaiseDrillState(5, 50, true));
  EXPECT_FALSE(progress.RaiseDrillState(7, 0, false));
  // Shown results: 1 -> 2, 3 -> 4, 5 -> 6; other states stay.
  progress.RaiseDrillState(1, 0, false);
  progress.RaiseDrillState(3, 1, false);
  EXPECT_TRUE(progress.MarkResultShown(0, false));
  EXPECT_TRUE(progress.MarkResultShown(1, false));
  EXPECT_TRUE(progress.MarkResultShown(10, false));
  EXPECT_FALSE(progress.MarkResultShown(2, false));
  EXPECT_FALSE(progress.MarkResultShown(10, false));
  EXPECT_EQ(drills[0], 0x42);
  EXPECT_EQ(progress.GetDrillState(10, false), 6u);
}

class ProgressFile : public gumo::save::SaveFixture {
 protected:
  void SetUp() override {
    SaveFixture::SetUp();
    InitGameSettingStore();
    ResetGameSaveRecord(GetGameSaveRecord());
    ResetAdditionalSaveRecord(GetAdditionalSaveRecord());
    CreateAndLoad();
  }
  static LessonSelection Select(u32 category, u16 number) { return LessonSelection{category, number, 0}; }
  LessonProgress progress;
};

TEST_F(ProgressFile, ResultsRoundTripThroughTheSaveFile) {
  constexpr std::size_t kDrills = 8752 + 184324;  // ADDI block + drill array
  ASSERT_TRUE(progress.RecordResult(Select(1, 0), true, false));
  ASSERT_TRUE(progress.RecordResult(Select(3, 10007), true, false));  // hard drill 7, cleared
  ASSERT_TRUE(progress.RecordResult(Select(3, 4), true, true));       // with the guide
  ASSERT_TRUE(progress.RecordResult(Select(3, 5), false, false));
  ASSERT_TRUE(progress.RecordResult(Select(2, 0), false, false));  // a failed lesson records nothing
  EXPECT_FALSE(progress.RecordResult(Select(3, 200), true, false));
  EXPECT_FALSE(progress.RecordResult(Select(3, 10050), true, false));
  EXPECT_FALSE(progress.RecordResult(Select(7, 0), true, false));
  ASSERT_EQ(progress.SetHardDrillsAnnounced(), gumo::save::kSaveOk);

  const std::vector<uint8_t> file = ReadFileBytes();
  ASSERT_EQ(file.size(), gumo::save::kSaveFileSize);
  EXPECT_EQ(file[24], 0x04);
  EXPECT_EQ(file[25], 0x01);
  EXPECT_EQ(file[kDrills + 2], 0x13);    // drills 4 (3) and 5 (1)
  EXPECT_EQ(file[kDrills + 203], 0x50);  // hard drill 7
  EXPECT_TRUE(gumo::save::CheckSaveBlock(&file[0], 2048));
  EXPECT_TRUE(gumo::save::CheckSaveBlock(&file[8752], 409600));

  // A fresh start reads them back from the file.
  ResetGameSaveRecord(GetGameSaveRecord());
  ResetAdditionalSaveRecord(GetAdditionalSaveRecord());
  EXPECT_EQ(progress.GetLessonState(1), 0u);
  gumo::save::ResetSaveAccounts();
  ASSERT_TRUE(gumo::save::SelectPrimaryUserSaveAccount(77));
  ASSERT_TRUE(gumo::save::LoadSaveFile());
  ASSERT_EQ(gumo::save::ReadSaveBlock(0, GetGameSaveRecord(), 2048), gumo::save::kSaveOk);
  ASSERT_EQ(gumo::save::ReadSaveBlock(3, GetAdditionalSaveRecord(), 409600), gumo::save::kSaveOk);
  EXPECT_EQ(progress.GetLessonState(1), 1u);
  EXPECT_EQ(progress.GetLessonState(2), 0u);
  EXPECT_TRUE(progress.IsHardDrillsAnnounced());
  EXPECT_EQ(progress.GetDrillState(7, true), 5u);
  EXPECT_EQ(progress.GetDrillState(4, false), 3u);
  EXPECT_EQ(progress.GetDrillState(5, false), 1u);
}

TEST_F(ProgressFile, TheLastClearedDrillRaisesCategoryThree) {
  for (u32 n = 0; n < kNormalDrills; ++n) progress.RaiseDrillState(4, n, false);
  for (u32 h = 0; h + 1 < kHardDrills; ++h) progress.RaiseDrillState(6, h, true);
  ASSERT_TRUE(progress.RecordResult(Select(3, 10049), false, false));
  EXPECT_EQ(progress.GetLessonState(3), 0u);
  ASSERT_TRUE(progress.RecordResult(Select(3, 10049), true, true));
  EXPECT_EQ(progress.GetLessonState(3), 1u);
  EXPECT_EQ(ReadFileBytes()[24], 0x40);  // bit 134
}

}  // namespace
}  // namespace Gumo::Lesson
