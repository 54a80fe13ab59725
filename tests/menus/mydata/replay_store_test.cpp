// The saved-replay store over a real save file: what it lists (and marks damaged), deleting one
// and several, writing the marks back, and what a failed write leaves (nothing else lost).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "menus/mydata/replay_list.h"
#include "menus/mydata/replay_store.h"
#include "src/game/replay/replay_format.h"
#include "tests/game/replay/synthetic_replay.h"
#include "tests/system/save/save_fixture.h"

namespace gumo::menu::mydata {
namespace {

constexpr uint64_t kRegion = save::kReplayRegionOffset;
constexpr uint64_t kHeaders = kRegion + 8;  // the 101 headers of 368 bytes

class ReplayStoreTest : public save::SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        CreateAndLoad();
        Gumo::Replay::InstallReplaySaveHooks();
    }
    void TearDown() override {
        SavedReplayStore::Destroy();
        SaveFixture::TearDown();
    }
    // Runs the utility and the store until both are idle.
    void Settle(SavedReplayStore* store) {
        save::ExtSaveDataUtility* u = save::ExtSaveDataUtility::GetInstance();
        for (int i = 0; i < 200 && (u->IsBusy() || store->IsBusy()); ++i) {
            u->Update();
            store->Update();
        }
        ASSERT_FALSE(store->IsBusy());
    }
    // Saves a synthetic replay with the origin byte, flag word and recorded year given.
    uint32_t Save(bool own, uint32_t flags, uint16_t year, uint8_t players = 2) {
        std::vector<uint8_t> image = Gumo::Replay::Testing::MakeSyntheticReplay(players, 1, 60 + year % 50);
        image[16] = own ? 0 : 1;
        image[12] = static_cast<uint8_t>(flags);
        image[32] = static_cast<uint8_t>(year & 0xFF);
        image[33] = static_cast<uint8_t>(year >> 8);
        image[352] = image[32];
        image[353] = image[33];
        image[354] = 1;
        image[355] = 1;
        save::ExtSaveDataUtility* u = save::ExtSaveDataUtility::GetInstance();
        EXPECT_TRUE(u->RequestSaveNewReplay(image.data()));
        for (int i = 0; i < 100 && u->IsBusy(); ++i) u->Update();
        EXPECT_EQ(u->result(), save::kReplayWritten);
        return u->target_slot();
    }
    SavedReplayStore* Loaded() {
        SavedReplayStore* store = SavedReplayStore::Create();
        EXPECT_TRUE(store->RequestLoadSavedHeaders());
        Settle(store);
        EXPECT_TRUE(store->LastRequestSucceeded());
        return store;
    }
    std::vector<uint8_t> FileHeader(const std::vector<uint8_t>& file, uint32_t slot) {
        return {file.begin() + static_cast<long>(kHeaders + slot * 368ull),
                file.begin() + static_cast<long>(kHeaders + (slot + 1) * 368ull)};
    }
};

TEST_F(ReplayStoreTest, ListsOwnAndReceivedReplaysNewestFirst) {
    const uint32_t a = Save(true, 0, 2020);
    const uint32_t b = Save(false, 2, 2021);
    const uint32_t c = Save(true, 1, 2022);
    SavedReplayStore* store = Loaded();
    ASSERT_EQ(store->GetListedCount(), 3);
    const ReplayLists lists = BuildReplayLists(*store);
    ASSERT_EQ(lists.own.size(), 2u);
    ASSERT_EQ(lists.others.size(), 1u);
    EXPECT_EQ(lists.own[0].slot, c);
    EXPECT_EQ(lists.own[1].slot, a);
    EXPECT_EQ(lists.others[0].slot, b);
    EXPECT_TRUE(lists.own[1].isNew);
    EXPECT_FALSE(lists.own[0].isNew);
    EXPECT_TRUE(lists.others[0].favourite);
}

// A header that fails its check is listed damaged and is never read for playing; the start-up
// check's reset slot is listed damaged too.
TEST_F(ReplayStoreTest, DamagedSlotsAreListedButNeverRead) {
    const uint32_t good = Save(true, 0, 2020);
    const uint32_t bad = Save(true, 0, 2021);
    std::vector<uint8_t> f = ReadFileBytes();
    f[kHeaders + bad * 368ull + 7] = 9;  // nine players
    WriteFileBytes(f);
    save::ResetSaveAccounts();
    ASSERT_TRUE(save::SelectPrimaryUserSaveAccount(77));
    ASSERT_TRUE(save::LoadSaveFile());
    save::ExtSaveDataUtility::GetInstance()->RefreshWorkingCopy();

    SavedReplayStore* store = Loaded();
    ASSERT_EQ(store->GetListedCount(), 2);
    const int32_t badListed = store->GetSlot(0) == bad ? 0 : 1;
    EXPECT_TRUE(store->IsDamaged(badListed));
    EXPECT_FALSE(store->IsDamaged(1 - badListed));
    const ReplayLists lists = BuildReplayLists(*store);
    ASSERT_EQ(lists.own.size(), 2u);
    EXPECT_EQ(lists.own.back().slot, bad);
    EXPECT_TRUE(lists.own.back().damaged);

    EXPECT_TRUE(store->RequestLoadSavedReplay(badListed));
    Settle(store);
    EXPECT_FALSE(store->LastRequestSucceeded());
    EXPECT_EQ(store->GetLoadedReplay(), nullptr);
    EXPECT_TRUE(store->RequestLoadSavedReplay(1 - badListed));
    Settle(store);
    ASSERT_TRUE(store->LastRequestSucceeded());
    ASSERT_NE(store->GetLoadedReplay(), nullptr);
    EXPECT_EQ(Gumo::Replay::Get16(store->GetLoadedReplay() + 32), 2020);
    (void)good;
}

TEST_F(ReplayStoreTest, DeletesOneOrSeveralAndKeepsTheRest) {
    const uint32_t a = Save(true, 0, 2020);
    const uint32_t b = Save(true, 0, 2021);
    const uint32_t c = Save(false, 0, 2022);
    const uint32_t d = Save(true, 2, 2023);
    const std::vector<uint8_t> before = ReadFileBytes();
    SavedReplayStore* store = Loaded();
    ASSERT_EQ(store->GetListedCount(), 4);
    ASSERT_TRUE(store->RequestDeleteSavedReplay(1));  // slot b
    Settle(store);
    EXPECT_TRUE(store->LastRequestSucceeded());
    std::vector<uint8_t> after = ReadFileBytes();
    EXPECT_EQ(FileHeader(after, b), std::vector<uint8_t>(368, 0));
    for (uint32_t s : {a, c, d}) EXPECT_EQ(FileHeader(after, s), FileHeader(before, s)) << s;

    store = Loaded();
    ASSERT_EQ(store->GetListedCount(), 3);
    const int32_t two[] = {0, 1, -1};  // slots a and c
    ASSERT_TRUE(store->RequestDeleteSavedReplays(two, 3));
    Settle(store);
    EXPECT_TRUE(store->LastRequestSucceeded());
    store = Loaded();
    ASSERT_EQ(store->GetListedCount(), 1);
    EXPECT_EQ(store->GetSlot(0), d);
    after = ReadFileBytes();
    EXPECT_EQ(FileHeader(after, d), FileHeader(before, d));
}

// Only the headers whose marks changed are written, and only their flag words change.
TEST_F(ReplayStoreTest, WritesOnlyTheChangedMarks) {
    Save(true, 0, 2020);
    const uint32_t b = Save(true, 0, 2021);
    const std::vector<uint8_t> before = ReadFileBytes();
    SavedReplayStore* store = Loaded();
    store->SetSavedReplayFlags(1, kReplayFlagFavourite | kReplayFlagViewed);
    ASSERT_TRUE(store->WriteSavedReplayHeaders());
    Settle(store);
    EXPECT_TRUE(store->LastRequestSucceeded());
    const std::vector<uint8_t> after = ReadFileBytes();
    ASSERT_EQ(after.size(), before.size());
    std::vector<size_t> changed;
    for (size_t i = kRegion; i < kRegion + 8 + 101 * 368; ++i)
        if (after[i] != before[i]) changed.push_back(i);
    // The flag word of slot b (its low byte) and the region's CRC word.
    ASSERT_FALSE(changed.empty());
    for (size_t i : changed) EXPECT_TRUE(i == kHeaders + b * 368ull + 12 || i < kRegion + 4) << i - kRegion;
    EXPECT_EQ(after[kHeaders + b * 368ull + 12], 3);
}

// With saving off a delete and a mark write are reported as failed and the file keeps every
// replay; the marks stay to be written later.
TEST_F(ReplayStoreTest, FailedWritesAreReportedAndLoseNothing) {
    Save(true, 0, 2020);
    Save(true, 0, 2021);
    const std::vector<uint8_t> before = ReadFileBytes();
    SavedReplayStore* store = Loaded();
    save::ResetSaveDataReady();
    ASSERT_TRUE(store->RequestDeleteSavedReplay(0));
    Settle(store);
    EXPECT_FALSE(store->LastRequestSucceeded());
    store->SetSavedReplayFlags(1, kReplayFlagFavourite);
    ASSERT_TRUE(store->WriteSavedReplayHeaders());
    Settle(store);
    EXPECT_FALSE(store->LastRequestSucceeded());
    EXPECT_EQ(ReadFileBytes(), before);
}

// Requests that name no listed replay fail at once and are not queued.
TEST_F(ReplayStoreTest, RefusesIndexesThatAreNotListed) {
    Save(true, 0, 2020);
    SavedReplayStore* store = Loaded();
    for (int32_t listed : {-1, 1, 1000}) {
        EXPECT_TRUE(store->RequestDeleteSavedReplay(listed));
        EXPECT_FALSE(store->IsBusy());
        EXPECT_FALSE(store->LastRequestSucceeded());
        EXPECT_TRUE(store->RequestLoadSavedReplay(listed));
        EXPECT_FALSE(store->LastRequestSucceeded());
    }
    const int32_t bad[] = {0, 5, -1};
    EXPECT_TRUE(store->RequestDeleteSavedReplays(bad, 3));
    EXPECT_FALSE(store->LastRequestSucceeded());
    EXPECT_FALSE(save::ExtSaveDataUtility::GetInstance()->IsBusy());
    store = Loaded();
    EXPECT_EQ(store->GetListedCount(), 1);
}

}  // namespace
}  // namespace gumo::menu::mydata
