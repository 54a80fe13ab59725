// The broadcast station's data manager against the in-process store hub and a real save file:
// post, list, merge, download into a slot, and downloads refused before anything is stored.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "network/broadcast_station.h"
#include "network/network_manager.h"
#include "network/steam_wrapper.h"
#include "network/store_records.h"
#include "src/game/match/game_setting.h"
#include "src/game/replay/replay_format.h"
#include "src/platform/store/inprocess_hub.h"
#include "src/system/core/bytes.h"
#include "src/system/core/date.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "src/system/save/save_io.h"
#include "tests/game/replay/synthetic_replay.h"

namespace gumo::net {
namespace {

namespace R = Gumo::Replay;

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A header for the merge: owner, poster name, side codes and upload date.
ReplayInfoRecord Entry(uint64_t owner, const char16_t* poster, uint8_t sideA, uint8_t sideB, int year, int month, int day,
                       int hour = 12, uint32_t board = 0) {
    ReplayInfoRecord r{};
    std::memcpy(r.header, "GREC", 4);
    for (int k = 0; poster[k] != 0; ++k) bytes::PutLe16(r.header + 316 + 2 * k, poster[k]);
    r.header[18] = sideA;
    r.header[19] = sideB;
    bytes::PutLe16(r.header + 352, static_cast<uint16_t>(year - 2000));
    r.header[354] = static_cast<uint8_t>(month);
    r.header[355] = static_cast<uint8_t>(day);
    r.header[356] = static_cast<uint8_t>(hour);
    r.ownerId = owner;
    r.boardKind = board;
    return r;
}

TEST(StationMerge, OnePerPosterOrderedBySideCodeWithNewAndFriendMarks) {
    ReplayInfoList l0, l1, fr, merged;
    l0.records = {Entry(1, u"Ann", 0, 0, 2026, 12, 14), Entry(2, u"Bob", 3, 2, 2026, 12, 1),
                  Entry(1, u"Ann", 0, 0, 2026, 12, 14)};
    l1.records = {Entry(2, u"Bob", 3, 2, 2026, 12, 1, 12, 1), Entry(3, u"Cy", 0, 1, 2026, 12, 7, 1, 1)};
    fr.records = {Entry(4, u"Dee", 5, 0, 2026, 11, 30, 12, 2), Entry(1, u"Ann", 0, 0, 2026, 12, 14, 12, 2),
                  Entry(1, u"Ann2", 11, 0, 2026, 12, 15, 12, 2)};
    const uint32_t now = PackDateTime(2026, 12, 15, 12, 0);
    MergeStationLists(&l0, &l1, &fr, now, &merged);
    // Taken: Ann(l0), Bob(l0), Cy(l1), Dee(fr), Ann2(fr); ordered by the smaller non-zero code:
    // Cy 1, Bob 2, Dee 5, Ann2 11, then Ann (no code).
    const std::vector<std::pair<uint64_t, uint32_t>> expected = {
        {3, 0u},      // Cy: 8 days and 11 hours ago rounds to 8: not new
        {2, 0u},      // Bob: 14 days: not new
        {4, 2u},      // Dee: friend, 15 days
        {1, 3u},      // Ann2: friend, today
        {1, 1u},      // Ann: yesterday
    };
    ASSERT_EQ(merged.records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(merged.records[i].ownerId, expected[i].first) << i;
        EXPECT_EQ(bytes::Le32(merged.records[i].header + 12), expected[i].second) << i;
    }
    EXPECT_EQ(bytes::Le32(merged.records[0].header + 12), 0u) << "Cy: 8 days 11 hours is not recent";
    EXPECT_EQ(bytes::Le32(l0.records[0].header + 12), 1u) << "the bits reach the source list";
    EXPECT_EQ(bytes::Le32(fr.records[0].header + 12), 2u);
}

TEST(StationMerge, ARecentPostIsUnderEightWholeDaysOld) {
    const uint32_t now = PackDateTime(2026, 12, 15, 12, 0);
    struct Case {
        int day, hour;
        bool recent;
    } cases[] = {{8, 1, true},    // 7 days 11 hours
                 {7, 23, false},  // 7 days 13 hours
                 {7, 12, false},  // 8 days
                 {22, 12, true},  // a week ahead (the sign does not matter): 7 days
                 {15, 12, true}};
    for (const Case& c : cases) {
        const ReplayInfoRecord r = Entry(1, u"A", 0, 0, 2026, 12, c.day, c.hour);
        EXPECT_EQ(IsRecentPost(r.header, now), c.recent) << c.day << " " << c.hour;
    }
}

// Faults of downloaded files, each refused with its reason.
TEST(StationDownloadCheck, FaultsAreRefusedWithTheirReason) {
    std::vector<uint8_t> good = R::Testing::MakeSyntheticReplay(2, 2, 200);
    good.resize(kReplayFileBytes, 0);
    ASSERT_TRUE(R::ConvertReplayByteOrder(good.data(), R::kExchangeOrder));
    std::vector<uint8_t> native;
    std::string why;
    ASSERT_TRUE(CheckDownloadedReplay(good.data(), good.size(), &native, &why)) << why;
    EXPECT_EQ(native.size(), R::kImageSize);
    EXPECT_EQ(R::Get16(native.data() + R::Hdr::kRoundCount), 2);

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"magic", [](std::vector<uint8_t>& f) { f[0] = 'X'; }, "magic"},
        {"version", [](std::vector<uint8_t>& f) { f[4] = 99; }, "version 99"},
        {"players", [](std::vector<uint8_t>& f) { f[7] = 5; }, "player count 5"},
        {"rounds", [](std::vector<uint8_t>& f) { f[20] = 0x05; f[21] = 0xA1; }, "round count"},  // 1441, big-endian
        {"order byte", [](std::vector<uint8_t>& f) { f[R::kImageSize] = 7; }, "order"},
        {"stream offset", [](std::vector<uint8_t>& f) { f[R::kBodyOffset + 28] = 0x7F; }, "outside the body"},
        {"event count", [](std::vector<uint8_t>& f) {
             // the count word of round 0's event area, read alike in either byte order
             const uint8_t w[4] = {0xFF, 0x7F, 0x7F, 0xFF};
             std::memcpy(&f[R::kImageSize - 4], w, 4);
         },
         "events overflow"},
        {"short", [](std::vector<uint8_t>& f) { f.resize(R::kImageSize); }, "too few"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> f = good;
        c.spoil(f);
        native.clear();
        why.clear();
        EXPECT_FALSE(CheckDownloadedReplay(f.data(), f.size(), &native, &why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        EXPECT_TRUE(native.empty()) << c.name;
    }
}

store::ClientConfig Config(const std::string& profile, const std::string& persona) {
    store::ClientConfig c;
    c.profile = profile;
    c.persona = persona;
    c.country = "JP";
    return c;
}

class StationHub : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/gumo_station_XXXXXX";
        dir_ = std::string(mkdtemp(tmpl)) + "/";
        setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        save::SetSaveFolder(dir_);
        save::SetSaveFileError(0);
        save::ResetSaveAccounts();
        save::ResetSaveDataReady();
        save::CreateExtSaveDataUtility();
        Gumo::SetGameSettingServices({});
        Gumo::InitGameSettingStore();
        Gumo::ResetGameSaveRecord(Gumo::GetGameSaveRecord());
        Gumo::ResetNetworkSaveRecord(Gumo::GetNetworkSaveRecord());
        Gumo::CopyName(Gumo::GetUserDataBlock(0)->name, u"Me", 0);
        ASSERT_TRUE(save::SelectPrimaryUserSaveAccount(1));
        save::InitSaveData(save::kSaveFileSize);
        ASSERT_TRUE(save::CreateSaveFile(Gumo::GetGameSaveRecord(), Gumo::GetNetworkSaveRecord(), nullptr, nullptr));
        ASSERT_TRUE(save::LoadSaveFile());
        R::InstallReplaySaveHooks();
        utility()->RefreshWorkingCopy();

        hub_ = std::make_unique<store::InProcessHub>();
        me_ = hub_->NewClient(Config("me", "Me"));
        wrapper_ = std::make_unique<SteamWrapper>(me_.get(), dir_);
        SetSteamWrapper(wrapper_.get());
        wrapper_->Init();
        NetworkRadioManager::SetClockForTesting(PackDateTime(2026, 12, 15, 12, 0));
    }
    void TearDown() override {
        NetworkRadioManager::Destroy();
        NetworkRadioManager::SetClockForTesting(0);
        manager_.reset();
        SetSteamWrapper(nullptr);
        wrapper_.reset();
        me_.reset();
        hub_.reset();
        save::DestroyExtSaveDataUtility();
        save::ResetSaveAccounts();
        std::filesystem::remove_all(dir_);
    }
    static save::ExtSaveDataUtility* utility() { return save::ExtSaveDataUtility::GetInstance(); }
    void Frame() {
        hub_->Advance();
        me_->RunCallbacks();
        wrapper_->Update();
        if (manager_) manager_->Update();
        if (NetworkRadioManager* r = NetworkRadioManager::Get()) r->Update();
        utility()->Update();
    }
    bool Until(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void StartOnline() {
        ASSERT_TRUE(Until([&] { return wrapper_->IsOnline() && wrapper_->RetryCount() == 0; }));
        manager_ = std::make_unique<NetworkManager>();
        manager_->Start(NetworkManager::Mode::Internet);
        ASSERT_TRUE(Until([&] { return manager_->GetState() == NetworkManager::State::Running; }));
    }
    // Saves a replay into the first free slot; the minute makes it distinct.
    void Save(uint8_t players, uint8_t minute, uint8_t downloaded = 0) {
        std::vector<uint8_t> image = R::Testing::MakeSyntheticReplay(players, 2, 150);
        image[16] = downloaded;
        image[37] = minute;
        ASSERT_TRUE(utility()->RequestSaveNewReplay(image.data()));
        ASSERT_TRUE(Until([&] { return !utility()->IsBusy(); }));
        ASSERT_EQ(utility()->result(), save::kReplayWritten);
    }
    bool Run(NetworkRadioManager* r, bool started) { return started && Until([&] { return !r->IsBusy(); }); }
    std::vector<uint8_t> SlotHeaders() {
        std::vector<uint8_t> h(save::kReplayHeadersSize);
        utility()->RefreshWorkingCopy();
        std::memcpy(h.data(), utility()->working_copy() + save::kReplayHeadersOffset, h.size());
        return h;
    }
    // Posts the file as it stands through the data store (a poster's game that wrote a bad file).
    void PostRaw(const std::vector<uint8_t>& file, const uint8_t* header) {
        BaseDataStore* store = manager_->GetDataStore();
        ReplayHeaderHolder holder{};
        std::memcpy(holder.header, header, kHeaderImageSize);
        holder.order = 1;
        ASSERT_TRUE(store->UploadReplay(file.data(), static_cast<uint32_t>(file.size()), &holder));
        ASSERT_TRUE(Until([&] { return !store->IsBusy() && !wrapper_->IsLeaderboardBusy(); }));
        ASSERT_TRUE(store->IsSucceeded());
    }

    std::string dir_;
    std::unique_ptr<store::InProcessHub> hub_;
    std::unique_ptr<store::Client> me_;
    std::unique_ptr<SteamWrapper> wrapper_;
    std::unique_ptr<NetworkManager> manager_;
};

// A refresh makes known list B of the top of the newcomers' area board (183): the stale list in
// the save block is replaced by the one player on that board.
TEST_F(StationHub, ARefreshTakesKnownListBFromTheNewcomersBoard) {
    ASSERT_NO_FATAL_FAILURE(StartOnline());
    uint8_t block[kProfileBlockSize];
    BuildProfileBlock(u"Me", block);
    CSteamLeaderboard* board = wrapper_->GetAreaLeaderboard(183);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(Until([&] { return !wrapper_->IsLeaderboardBusy(); }));
    ASSERT_TRUE(board->UploadScore(1500, block, sizeof block));
    ASSERT_TRUE(Until([&] { return !wrapper_->IsLeaderboardBusy(); }));
    uint8_t* netw = Gumo::GetNetworkSaveRecord();
    bytes::PutLe32(netw + StationSave::kKnownCountB, 7);
    std::memset(netw + StationSave::kKnownListB, 0x5A, StationSave::kKnownEntry * 7);
    NetworkRadioManager* r = NetworkRadioManager::Create();
    ASSERT_TRUE(Run(r, r->RequestRefresh()));
    ASSERT_TRUE(r->IsDone()) << r->LastError();
    EXPECT_EQ(bytes::Le32(netw + StationSave::kKnownCountB), 1u);
    const uint64_t id = bytes::Le32(netw + StationSave::kKnownListB) |
                        static_cast<uint64_t>(bytes::Le32(netw + StationSave::kKnownListB + 4)) << 32;
    EXPECT_EQ(id, me_->GetSteamID());
    for (size_t i = 8; i < StationSave::kKnownEntry * 7; ++i)
        ASSERT_EQ(netw[StationSave::kKnownListB + i], 0) << "byte " << i << " of the old list";
}

TEST_F(StationHub, ListingModesTellPostableFromDownloadedReplays) {
    Save(2, 1);
    Save(3, 2, 1);
    Save(4, 3);
    NetworkRadioManager* r = NetworkRadioManager::Create();
    ASSERT_TRUE(Run(r, r->RequestSavedHeaders()));
    EXPECT_TRUE(r->IsDone());
    ASSERT_EQ(r->GetListedCount(), 2);
    EXPECT_EQ(r->GetSavedSlot(0), 1);
    EXPECT_EQ(r->GetSavedSlot(1), 3) << "the downloaded replay in slot 2 is not postable";
    EXPECT_EQ(r->GetSavedReplayHeader(2), nullptr);
    NetworkRadioManager::Destroy();
    r = NetworkRadioManager::Create();
    r->SetListingMode(1);
    ASSERT_TRUE(Run(r, r->RequestSavedHeaders()));
    EXPECT_EQ(r->GetListedCount(), 3);
    // A watched mark written at once reaches the file; nothing else of the header changes.
    const std::vector<uint8_t> before = SlotHeaders();
    r->SetSavedReplayFlags(2, 1);
    r->WriteFlagsNow(2);
    ASSERT_TRUE(Until([&] { return !utility()->IsBusy(); }));
    std::vector<uint8_t> after = SlotHeaders();
    EXPECT_EQ(bytes::Le32(&after[3 * 368 + 12]), bytes::Le32(&before[3 * 368 + 12]) | 1u);
    bytes::PutLe32(&after[3 * 368 + 12], bytes::Le32(&before[3 * 368 + 12]));
    EXPECT_EQ(after, before);
}

// Every one of the 101 slots holds a postable replay (a header copied into each): all are listed,
// the one in the last slot too.
TEST_F(StationHub, AllOneHundredAndOneSavedReplaysAreListed) {
    Save(2, 1);
    std::vector<uint8_t> headers = SlotHeaders();
    for (uint32_t slot = 0; slot < save::kReplaySlotCount; ++slot) {
        std::memcpy(&headers[slot * 368], &headers[1 * 368], 368);
        headers[slot * 368 + 37] = static_cast<uint8_t>(slot % 60);
    }
    ASSERT_TRUE(utility()->RequestWriteReplayHeaders(headers.data()));
    ASSERT_TRUE(Until([&] { return !utility()->IsBusy(); }));
    NetworkRadioManager* r = NetworkRadioManager::Create();
    ASSERT_TRUE(Run(r, r->RequestSavedHeaders()));
    ASSERT_EQ(r->GetListedCount(), 101);
    EXPECT_EQ(r->GetSavedSlot(0), 0);
    EXPECT_EQ(r->GetSavedSlot(100), 100);
    ASSERT_NE(r->GetSavedReplayHeader(100), nullptr);
    EXPECT_EQ(r->GetSavedReplayHeader(100)[37], 100 % 60);
}

// The post carries the poster's second name whole: a persona of 17 characters or more is kept as
// its first 16 and an ellipsis, and the ellipsis reaches the other players too.
TEST_F(StationHub, APostCarriesThePostersWholeSecondName) {
    StartOnline();
    Save(2, 7);
    NetworkRadioManager* r = NetworkRadioManager::Create();
    ASSERT_TRUE(Run(r, r->RequestSavedHeaders()));
    const std::u16string name = u"ABCDEFGHIJKLMNOP\u2026";
    Gumo::CopyName(Gumo::GetUserDataBlock(0)->name2, name.c_str(), 0);
    ASSERT_EQ(Gumo::GetActiveUserName2(), name);
    ASSERT_TRUE(Run(r, r->RequestPost(0)));
    EXPECT_EQ(Gumo::GetActiveUserName2(), name);
    ASSERT_TRUE(r->IsDone()) << r->LastError();
    ASSERT_TRUE(Until([&] { return wrapper_->pendingCloudUploads() == 0 && !wrapper_->IsLeaderboardBusy(); }));
    ASSERT_TRUE(Run(r, r->RequestRefresh()));
    ASSERT_EQ(r->GetReplayList(2).records.size(), 1u);
    // The own replay goes (the save keeps no duplicate), then the post is downloaded.
    ASSERT_TRUE(Run(r, r->RequestSavedHeaders()));
    ASSERT_TRUE(Run(r, r->RequestDeleteOne(0)));
    std::vector<uint8_t> dest(kStationImageSize, 0);
    ASSERT_TRUE(Run(r, r->RequestDownload(dest.data(), 0, 2)));
    ASSERT_TRUE(r->IsDone()) << r->LastError();
    for (size_t k = 0; k < 18; ++k)
        EXPECT_EQ(bytes::Le16(dest.data() + 316 + 2 * k), k < name.size() ? name[k] : 0) << "character " << k;
}

TEST_F(StationHub, APostIsListedOnceAndDownloadsIntoAFreeSlot) {
    StartOnline();
    Save(2, 7);
    NetworkRadioManager* r = NetworkRadioManager::Create();
    ASSERT_TRUE(Run(r, r->RequestSavedHeaders()));
    ASSERT_EQ(r->GetListedCount(), 1);
    std::vector<uint8_t> original(r->GetSavedReplayHeader(0), r->GetSavedReplayHeader(0) + 368);
    // The upload is dated by the machine's clock (the station's test clock does not reach it).
    uint32_t postedFrom = 0, postedTo = 0;
    GetPackedDateTime(&postedFrom);
    ASSERT_TRUE(Run(r, r->RequestPost(0)));
    ASSERT_TRUE(r->IsDone()) << r->LastError();
    EXPECT_EQ(utility()->replay_record(), nullptr) << "the replay read for the post is released";
    GetPackedDateTime(&postedTo);
    // The boards' chain ends with the cloud copy deleted (the shared content stays).
    ASSERT_TRUE(Until([&] { return wrapper_->pendingCloudUploads() == 0 && !wrapper_->IsLeaderboardBusy(); }));
    int32_t shareResult = 0;
    store::CallResult<store::RemoteStorageFileShareResult> share;
    share.Set(me_.get(), me_->FileShare(std::to_string(me_->GetSteamID()) + "_replay.dat"),
              [&](const store::RemoteStorageFileShareResult& s, bool) { shareResult = s.result; });
    ASSERT_TRUE(Until([&] { return shareResult != 0; }));
    EXPECT_NE(shareResult, store::kResultOk) << "the cloud file is gone";

    ASSERT_TRUE(Run(r, r->RequestRefresh()));
    ASSERT_TRUE(r->IsDone()) << r->LastError();
    EXPECT_EQ(r->GetReplayList(0).records.size(), 1u);
    EXPECT_EQ(r->GetReplayList(1).records.size(), 1u);
    ASSERT_EQ(r->GetReplayList(2).records.size(), 1u) << "the same post on both boards shows once";
    EXPECT_TRUE(r->IsEntryNew(0, 2));
    EXPECT_FALSE(r->IsEntryFromFriend(0, 2));
    const uint8_t* listed = r->GetReplayList(2).records[0].header;
    // The listed poster is the name of the local player's summary in the post's description.
    EXPECT_EQ(std::memcmp(listed + 316, original.data() + 40 + 64 * original[9], 34), 0);
    // Year (since 2000), month and day of the upload.
    const auto dated = [&](uint32_t w) {
        return bytes::Le16(listed + 352) == PackedYear(w) && listed[354] == PackedMonth(w) && listed[355] == PackedDay(w);
    };
    EXPECT_TRUE(dated(postedFrom) || dated(postedTo))
        << bytes::Le16(listed + 352) << "-" << int(listed[354]) << "-" << int(listed[355]);
    EXPECT_EQ(bytes::Le32(Gumo::GetNetworkSaveRecord() + StationSave::kRefreshCounter), 2u);
    EXPECT_EQ(bytes::Le32(Gumo::GetNetworkSaveRecord() + StationSave::kLastRefresh), PackDateTime(2026, 12, 15, 12, 0));
    // A second manager within the hour is not a refresh: the counter stays.
    NetworkRadioManager::Destroy();
    NetworkRadioManager::SetClockForTesting(PackDateTime(2026, 12, 15, 12, 40));
    r = NetworkRadioManager::Create();
    ASSERT_TRUE(Run(r, r->RequestRefresh()));
    EXPECT_EQ(bytes::Le32(Gumo::GetNetworkSaveRecord() + StationSave::kRefreshCounter), 2u);

    // The own replay goes (a duplicate would not be stored again), then the post comes back in.
    ASSERT_TRUE(Run(r, r->RequestSavedHeaders()));
    ASSERT_TRUE(Run(r, r->RequestDeleteOne(0)));
    ASSERT_TRUE(r->IsDone());
    std::vector<uint8_t> dest(kStationImageSize, 0);
    EXPECT_FALSE(r->RequestDownload(dest.data(), 1, 2)) << "an index at the count is refused";
    ASSERT_TRUE(Run(r, r->RequestDownload(dest.data(), 0, 2)));
    ASSERT_TRUE(r->IsDone()) << r->LastError();
    const std::vector<uint8_t> headers = SlotHeaders();
    const uint8_t* stored = &headers[1 * 368];
    EXPECT_EQ(std::memcmp(stored, "GREC", 4), 0);
    EXPECT_EQ(stored[16], 1) << "downloaded mark";
    EXPECT_EQ(stored[17], 1) << "post mark";
    EXPECT_EQ(std::memcmp(stored + 20, original.data() + 20, 296 - 20), 0) << "the match itself is unchanged";
    EXPECT_EQ(std::memcmp(dest.data(), stored, 368), 0);
    ASSERT_NE(utility()->replay_record(), nullptr);
    EXPECT_EQ(std::memcmp(utility()->replay_record(), dest.data(), kStationImageSize), 0) << "staged for playback";
    // In the posting listing the downloaded replay does not show; in my data it does.
    ASSERT_TRUE(Run(r, r->RequestSavedHeaders()));
    EXPECT_EQ(r->GetListedCount(), 0);
}

TEST_F(StationHub, ARefusedDownloadStoresNothing) {
    StartOnline();
    Save(2, 1);
    Save(3, 2);
    std::vector<uint8_t> bad = R::Testing::MakeSyntheticReplay(2, 1, 100);
    bad.resize(kReplayFileBytes, 0);
    const std::vector<uint8_t> header(bad.begin(), bad.begin() + 368);
    ASSERT_TRUE(R::ConvertReplayByteOrder(bad.data(), R::kExchangeOrder));
    bad[7] = 9;  // nine players
    PostRaw(bad, header.data());
    const std::vector<uint8_t> fileBefore = ReadFile(dir_ + "data.bin");
    ASSERT_FALSE(fileBefore.empty());
    NetworkRadioManager* r = NetworkRadioManager::Create();
    ASSERT_TRUE(Run(r, r->RequestRefresh()));
    ASSERT_EQ(r->GetReplayList(2).records.size(), 1u);
    std::vector<uint8_t> dest(kStationImageSize, 0xAB);
    ASSERT_TRUE(Run(r, r->RequestDownload(dest.data(), 0, 0)));
    EXPECT_FALSE(r->IsDone());
    EXPECT_NE(r->LastError().find("player count 9"), std::string::npos) << r->LastError();
    EXPECT_EQ(dest, std::vector<uint8_t>(kStationImageSize, 0xAB)) << "nothing reached the destination";
    for (int i = 0; i < 5; ++i) Frame();
    std::vector<uint8_t> fileAfter = ReadFile(dir_ + "data.bin");
    // The network block may carry the station's bookkeeping; the replay region is untouched.
    const size_t region = 419840;
    ASSERT_GT(fileAfter.size(), region + 200000);
    EXPECT_TRUE(std::equal(fileBefore.begin() + region, fileBefore.end(), fileAfter.begin() + region));
}

}  // namespace
}  // namespace gumo::net

namespace gumo::net {
namespace {

// With every replay slot in use the save cannot keep a download: the download is reported as a
// failure (the browser then shows its failure popup) and the saved replays stay as they were.
TEST_F(StationHub, ADownloadTheSaveCannotKeepIsAFailure) {
    StartOnline();
    for (uint32_t n = 1; n < save::kReplaySlotCount; ++n) Save(2, static_cast<uint8_t>(n));
    std::vector<uint8_t> post = R::Testing::MakeSyntheticReplay(3, 1, 100);
    post.resize(kReplayFileBytes, 0);
    const std::vector<uint8_t> header(post.begin(), post.begin() + 368);
    ASSERT_TRUE(R::ConvertReplayByteOrder(post.data(), R::kExchangeOrder));
    PostRaw(post, header.data());
    const std::vector<uint8_t> before = SlotHeaders();
    NetworkRadioManager* r = NetworkRadioManager::Create();
    ASSERT_TRUE(Run(r, r->RequestRefresh()));
    ASSERT_EQ(r->GetReplayList(2).records.size(), 1u);
    std::vector<uint8_t> dest(kStationImageSize, 0);
    ASSERT_TRUE(Run(r, r->RequestDownload(dest.data(), 0, 2)));
    EXPECT_FALSE(r->IsDone()) << "a replay that was not kept is no success";
    EXPECT_NE(r->LastError().find("no free replay slot"), std::string::npos) << r->LastError();
    EXPECT_EQ(SlotHeaders(), before);
}

}  // namespace
}  // namespace gumo::net
