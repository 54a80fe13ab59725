// The replay save flow against a real save file and the save-data utility, talking through a
// dialog that records its messages and answers as planned.
#include <gtest/gtest.h>

#include <cstring>

#include "src/game/replay/main_services.h"
#include "src/game/replay/save_flow.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "tests/game/replay/fake_save_dialog.h"
#include "tests/game/replay/synthetic_replay.h"
#include "tests/system/save/save_fixture.h"

namespace Gumo::Replay::Testing {
namespace {

using gumo::save::kReplayBodiesOffset;
using gumo::save::kReplayBodySize;
using gumo::save::kReplayHeadersOffset;
using gumo::save::kReplayHeaderSize;

struct Date {
  u16 year;
  u8 month, day, hour, minute;
};

class SaveFlowTest : public gumo::save::SaveFixture {
 protected:
  void SetUp() override {
    SaveFixture::SetUp();
    CreateAndLoad();
    base_ = MakeSyntheticReplay(2, 1, 200);
    base_.resize(kImageSize);
    utility_ = gumo::save::ExtSaveDataUtility::GetInstance();
  }

  // A replay of its own match (tick k), own (origin 0) or received, from a date, maybe protected.
  std::vector<u8> Replay(u32 k, bool own, Date d = {2030, 1, 1, 0, 0}, bool protect = false) const {
    std::vector<u8> img = base_;
    Put32(img.data() + Hdr::kTick, 1000 + k);
    img[Hdr::kOrigin] = own ? 0 : 1;
    Put16(img.data() + Hdr::kYear, d.year);
    img[Hdr::kMonth] = d.month;
    img[Hdr::kDay] = d.day;
    img[Hdr::kHour] = d.hour;
    img[Hdr::kMinute] = d.minute;
    Put32(img.data() + Hdr::kListFlags, protect ? 2u : 0u);
    return img;
  }

  // Stores replays straight into slots of the save file.
  void Store(const std::vector<std::pair<u32, std::vector<u8>>>& slots) {
    std::vector<u8> region(utility_->working_copy(), utility_->working_copy() + gumo::save::kReplayRegionSize);
    for (const auto& [slot, img] : slots) {
      std::memcpy(&region[kReplayHeadersOffset + slot * kReplayHeaderSize], img.data(), kReplayHeaderSize);
      std::memcpy(&region[kReplayBodiesOffset + size_t{slot} * kReplayBodySize], img.data() + kReplayHeaderSize,
                  kReplayBodySize);
    }
    gumo::save::StampFreshReplayRegion(region.data());
    ASSERT_TRUE(utility_->WriteRegion(region.data(), true));
  }

  // Runs the flow with the dialog and the utility until it is idle again.
  void Run(SaveFlow& flow) {
    for (int f = 0; f < 400 && flow.IsBusy(); ++f) {
      dialog.Tick();
      flow.Run();
      utility_->Update();
    }
    ASSERT_FALSE(flow.IsBusy());
  }

  const u8* SlotHeader(u32 slot) const { return utility_->working_copy() + kReplayHeadersOffset + slot * kReplayHeaderSize; }
  bool SlotHolds(u32 slot, const std::vector<u8>& img) const {
    const u8* body = utility_->working_copy() + kReplayBodiesOffset + size_t{slot} * kReplayBodySize;
    return std::memcmp(SlotHeader(slot), img.data(), kReplayHeaderSize) == 0 &&
           std::memcmp(body, img.data() + kReplayHeaderSize, kReplayBodySize) == 0;
  }
  std::vector<u16> Messages() const {
    std::vector<u16> m;
    for (const auto& s : dialog.shown) m.push_back(s.number);
    return m;
  }

  FakeSaveDialog dialog;
  std::vector<u8> base_;
  gumo::save::ExtSaveDataUtility* utility_ = nullptr;
};

// Asked: save? (2, yes/no with the cursor on no) -> saving (4, progress) -> saved (6, OK) with the
// count of own replays after the save; into the first free slot from 1.
TEST_F(SaveFlowTest, AskedSaveGoesIntoTheFirstFreeSlot) {
  Store({{1, Replay(1, true)}, {3, Replay(3, false)}});
  SaveFlow flow;
  const std::vector<u8> img = Replay(9, true);
  ASSERT_TRUE(flow.Start(img.data(), true, false, 2));
  Run(flow);
  EXPECT_EQ(Messages(), (std::vector<u16>{kMessageAskSave, kMessageSaving, kMessageSavedOwn}));
  EXPECT_EQ(dialog.shown[0].kind, 3u);
  EXPECT_EQ(dialog.shown[1].kind, 0u);
  EXPECT_EQ(dialog.shown[2].kind, 1u);
  EXPECT_EQ(dialog.shown[2].extra, u"02/50");
  EXPECT_EQ(dialog.inputPlayer, 2u);
  EXPECT_TRUE(flow.IsSaved());
  EXPECT_EQ(flow.GetSavedSlot(), 2u);
  EXPECT_TRUE(SlotHolds(2, img));
  EXPECT_TRUE(SlotHolds(1, Replay(1, true)));
}

TEST_F(SaveFlowTest, DecliningSavesNothing) {
  SaveFlow flow;
  const std::vector<u8> img = Replay(9, true);
  dialog.PlanAnswer(1);
  ASSERT_TRUE(flow.Start(img.data(), true, false, 0));
  Run(flow);
  EXPECT_EQ(Messages(), (std::vector<u16>{kMessageAskSave}));
  EXPECT_FALSE(flow.IsSaved());
  EXPECT_NE(std::memcmp(SlotHeader(1), "GREC", 4), 0);
}

// The replay save offer of the options saves without a question and without a last message.
TEST_F(SaveFlowTest, UnaskedSaveOnlyShowsTheProgress) {
  SaveFlow flow;
  const std::vector<u8> img = Replay(9, true);
  ASSERT_TRUE(flow.Start(img.data(), false, false, 0));
  Run(flow);
  EXPECT_EQ(Messages(), (std::vector<u16>{kMessageSaving}));
  EXPECT_TRUE(flow.IsSaved());
  EXPECT_TRUE(SlotHolds(1, img));
}

TEST_F(SaveFlowTest, AnAlreadySavedReplayIsNotSavedAgain) {
  const std::vector<u8> img = Replay(9, true);
  Store({{5, img}});
  SaveFlow flow;
  ASSERT_TRUE(flow.Start(img.data(), true, false, 0));
  Run(flow);
  EXPECT_EQ(Messages(), (std::vector<u16>{kMessageAlreadySaved}));
  EXPECT_FALSE(flow.IsSaved());
  EXPECT_NE(std::memcmp(SlotHeader(1), "GREC", 4), 0);
}

// With 49 own replays the new one is the 50th; received replays do not count against it.
TEST_F(SaveFlowTest, TheFiftiethOwnReplayIsCounted) {
  std::vector<std::pair<u32, std::vector<u8>>> slots;
  for (u32 s = 1; s <= 49; ++s) slots.push_back({s, Replay(s, true)});
  for (u32 s = 50; s <= 59; ++s) slots.push_back({s, Replay(s, false)});
  Store(slots);
  SaveFlow flow;
  ASSERT_TRUE(flow.Start(Replay(100, true).data(), true, false, 0));
  Run(flow);
  EXPECT_EQ(Messages(), (std::vector<u16>{kMessageAskSave, kMessageSaving, kMessageSavedOwn}));
  EXPECT_EQ(dialog.shown.back().extra, u"50/50");
  EXPECT_EQ(flow.GetSavedSlot(), 60u);
}

// A full kind asks to overwrite its oldest unprotected replay and writes into that very slot:
// slot 3 is older but protected, so slot 17 (the oldest of the others) is chosen.
TEST_F(SaveFlowTest, AFullKindOverwritesTheOldestUnprotectedReplay) {
  std::vector<std::pair<u32, std::vector<u8>>> slots;
  for (u32 s = 1; s <= 50; ++s) slots.push_back({s, Replay(s, true, {2031, 5, 20, 12, static_cast<u8>(s)})});
  slots[2].second = Replay(3, true, {2019, 1, 1, 0, 0}, true);
  slots[16].second = Replay(17, true, {2031, 5, 20, 11, 59});
  slots.push_back({51, Replay(51, false, {2001, 1, 1, 0, 0})});  // received: another kind
  Store(slots);
  SaveFlow flow;
  const std::vector<u8> img = Replay(200, true);
  ASSERT_TRUE(flow.Start(img.data(), true, false, 0));
  Run(flow);
  EXPECT_EQ(Messages(), (std::vector<u16>{kMessageAskOverwrite, kMessageSaving, kMessageSavedOwn}));
  EXPECT_EQ(dialog.shown.back().extra, u"50/50");
  EXPECT_EQ(flow.GetSavedSlot(), 17u);
  EXPECT_TRUE(SlotHolds(17, img));
  EXPECT_TRUE(SlotHolds(3, slots[2].second));
  EXPECT_TRUE(SlotHolds(51, slots[50].second));
  EXPECT_NE(std::memcmp(SlotHeader(52), "GREC", 4), 0) << "no other slot was used";
}

TEST_F(SaveFlowTest, DecliningTheOverwriteKeepsEveryReplay) {
  std::vector<std::pair<u32, std::vector<u8>>> slots;
  for (u32 s = 1; s <= 50; ++s) slots.push_back({s, Replay(s, true)});
  Store(slots);
  SaveFlow flow;
  dialog.PlanAnswer(1);
  ASSERT_TRUE(flow.Start(Replay(200, true).data(), true, false, 0));
  Run(flow);
  EXPECT_EQ(Messages(), (std::vector<u16>{kMessageAskOverwrite}));
  for (u32 s = 1; s <= 50; ++s) EXPECT_TRUE(SlotHolds(s, slots[s - 1].second)) << s;
}

// Every replay of the kind protected: none may go, and the player is told.
TEST_F(SaveFlowTest, AFullKindOfProtectedReplaysOverwritesNothing) {
  std::vector<std::pair<u32, std::vector<u8>>> slots;
  for (u32 s = 1; s <= 50; ++s) slots.push_back({s, Replay(s, true, {2030, 1, 1, 0, 0}, true)});
  Store(slots);
  SaveFlow flow;
  ASSERT_TRUE(flow.Start(Replay(200, true).data(), true, false, 0));
  Run(flow);
  EXPECT_EQ(Messages(), (std::vector<u16>{kMessageNoneToOverwrite}));
  EXPECT_FALSE(flow.IsSaved());
  for (u32 s = 1; s <= 50; ++s) EXPECT_TRUE(SlotHolds(s, slots[s - 1].second)) << s;
}

// A received replay goes into its own count (message 7).
TEST_F(SaveFlowTest, AReceivedReplayCountsAsReceived) {
  std::vector<std::pair<u32, std::vector<u8>>> slots;
  for (u32 s = 1; s <= 50; ++s) slots.push_back({s, Replay(s, true)});
  slots.push_back({60, Replay(60, false)});
  Store(slots);
  SaveFlow flow;
  ASSERT_TRUE(flow.Start(Replay(200, false).data(), true, false, 0));
  Run(flow);
  EXPECT_EQ(Messages(), (std::vector<u16>{kMessageAskSave, kMessageSaving, kMessageSavedReceived}));
  EXPECT_EQ(dialog.shown.back().extra, u"02/50");
  EXPECT_EQ(flow.GetSavedSlot(), 51u);
}

TEST_F(SaveFlowTest, ACutRecordingAsksFirst) {
  const std::vector<u8> img = Replay(9, true);
  {
    SaveFlow flow;
    dialog.PlanAnswer(1);
    ASSERT_TRUE(flow.Start(img.data(), false, true, 0));
    Run(flow);
    EXPECT_EQ(Messages(), (std::vector<u16>{kMessageIncomplete}));
    EXPECT_FALSE(flow.IsSaved());
  }
  dialog.shown.clear();
  SaveFlow flow;
  ASSERT_TRUE(flow.Start(img.data(), false, true, 0));
  Run(flow);
  EXPECT_EQ(Messages(), (std::vector<u16>{kMessageIncomplete, kMessageSaving}));
  EXPECT_TRUE(flow.IsSaved());
}

// A write that does not reach the file is told to the player, the replay is not saved, and the
// replay it was to replace is still in the file.
TEST_F(SaveFlowTest, AFailedWriteIsReportedAndKeepsTheOldReplay) {
  std::vector<std::pair<u32, std::vector<u8>>> slots;
  for (u32 s = 1; s <= 50; ++s) slots.push_back({s, Replay(s, true, {2031, 1, 1, 0, static_cast<u8>(s)})});
  Store(slots);
  const std::vector<u8> before = ReadFileBytes();
  gumo::save::ResetSaveDataReady();  // the file takes no more writes
  SaveFlow flow;
  ASSERT_TRUE(flow.Start(Replay(200, true).data(), true, false, 0));
  Run(flow);
  EXPECT_EQ(Messages(), (std::vector<u16>{kMessageAskOverwrite, kMessageSaving, kMessageSaveFailed}));
  EXPECT_FALSE(flow.IsSaved());
  EXPECT_EQ(flow.GetSavedSlot(), 0u);
  EXPECT_EQ(ReadFileBytes(), before);
}

TEST_F(SaveFlowTest, TheEndOfAPlayedReplayIsShownUntilAcknowledged) {
  SaveFlow flow;
  flow.SetState(15);
  for (int f = 0; f < 10; ++f) {
    dialog.Tick();
    flow.Run();
  }
  EXPECT_EQ(Messages(), (std::vector<u16>{kMessagePlaybackEnd}));
  EXPECT_EQ(dialog.shown[0].kind, 1u);
  EXPECT_TRUE(flow.IsEnded());
  EXPECT_EQ(flow.GetState(), 0u);
}

// The match sequence's services start the recorder's flow; the saved flag is the menu's.
TEST_F(SaveFlowTest, TheRecorderServiceRunsTheFlow) {
  SetupVersusMatch(1, 2, 0);
  Record rec;
  MainRecorder recorder(&rec);
  recorder.StartSave(1);
  EXPECT_FALSE(recorder.IsSaveBusy()) << "nothing recorded yet";
  recorder.WriteHeader(0, 0);
  recorder.BeginRound();
  for (u8 f = 0; f < 100; ++f) rec.RecordOperation(f & 1, f);
  recorder.EndRound();
  recorder.FinishRecord();
  recorder.SetInputPlayer(1);
  recorder.StartSave(1);
  EXPECT_TRUE(recorder.IsSaveBusy());
  for (int f = 0; f < 400 && recorder.IsSaveBusy(); ++f) {
    dialog.Tick();
    rec.Execute();
    utility_->Update();
  }
  EXPECT_FALSE(recorder.IsSaveBusy());
  EXPECT_TRUE(rec.IsReplaySaved());
  EXPECT_EQ(dialog.inputPlayer, 1u);
  EXPECT_TRUE(SlotHolds(1, std::vector<u8>(rec.GetImage().begin(), rec.GetImage().begin() + kImageSize)));
}

}  // namespace
}  // namespace Gumo::Replay::Testing
