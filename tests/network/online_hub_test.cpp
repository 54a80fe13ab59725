// The online services against the in-process store hub: start-up and the online test, the
// registration road, the ranking boards and their saved top lists, the rate upload and its backup,
// the replay post, list and download, and the failures that must be reported.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "network/data_store.h"
#include "network/matching.h"
#include "network/network_manager.h"
#include "network/ranking.h"
#include "network/rating_backup.h"
#include "network/steam_wrapper.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/game/online/league_rules.h"
#include "src/game/replay/replay_format.h"
#include "src/platform/store/inprocess_hub.h"
#include "src/system/core/bytes.h"
#include "src/system/save/ext_save.h"
#include "src/system/save/save_file.h"
#include "src/system/save/save_io.h"
#include "tests/game/replay/synthetic_replay.h"

namespace gumo::net {
namespace {

using Gumo::Online::RankingBoard;

// A file that cannot be opened gives an empty vector, so a caller checks the size before indexing
// it.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The network save block as data.bin holds it.
std::vector<uint8_t> SavedNetworkBlock(const std::string& dir) {
    std::ifstream in(dir + "data.bin", std::ios::binary);
    // Bytes 2048 to 8687 of the file. A short or absent file fails the read and gives zeros of the
    // same size, so the fixed offsets the tests read stay in range.
    std::vector<uint8_t> block(6640);
    in.seekg(2048);
    in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
    return in ? block : std::vector<uint8_t>(6640, 0);
}

store::ClientConfig Config(const std::string& profile, const std::string& persona) {
    store::ClientConfig c;
    c.profile = profile;
    c.persona = persona;
    c.country = "JP";
    return c;
}

class OnlineHub : public ::testing::Test {
protected:
    // The order matters: the save folder and the stores are set up and the save file is written
    // and loaded first, then come hub, client and wrapper. The wrapper is registered globally, as
    // modules built without arguments, such as DataStore_Win, have no other way to it.
    void SetUp() override {
        // mkdtemp fills in the X characters in place, so this has to be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/gumo_online_XXXXXX";
        dir_ = std::string(mkdtemp(tmpl)) + "/";
        setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        save::SetSaveFolder(dir_);
        save::ResetSaveAccounts();
        save::ResetSaveDataReady();
        Gumo::SetGameSettingServices({});
        Gumo::InitGameSettingStore();
        Gumo::ResetGameSaveRecord(Gumo::GetGameSaveRecord());
        Gumo::ResetNetworkSaveRecord(Gumo::GetNetworkSaveRecord());
        Gumo::CopyName(Gumo::GetUserDataBlock(0)->name, u"Me", 0);
        ASSERT_TRUE(save::SelectPrimaryUserSaveAccount(1));
        save::InitSaveData(save::kSaveFileSize);
        ASSERT_TRUE(save::CreateSaveFile(Gumo::GetGameSaveRecord(), Gumo::GetNetworkSaveRecord(), nullptr, nullptr));
        ASSERT_TRUE(save::LoadSaveFile());

        hub_ = std::make_unique<store::InProcessHub>();
        me_ = hub_->NewClient(Config("me", "Me"));
        wrapper_ = std::make_unique<SteamWrapper>(me_.get(), dir_);
        SetSteamWrapper(wrapper_.get());
        wrapper_->Init();
    }
    // Takes things down against their order of use: the manager's modules first, then the
    // wrappers, each before its client, and the hub last, as the upper layers were handed raw
    // pointers to the lower ones. The global pointer is cleared before the wrapper it names is
    // destroyed.
    void TearDown() override {
        manager_.reset();
        SetSteamWrapper(nullptr);
        others_.clear();
        wrapper_.reset();
        me_.reset();
        hub_.reset();
        save::ResetSaveAccounts();
        std::filesystem::remove_all(dir_);
    }
    // One frame: the hub's tick, every client's callbacks, the wrappers' and the manager's steps.
    void Frame() {
        hub_->Advance();
        me_->RunCallbacks();
        wrapper_->Update();
        for (auto& o : others_) {
            o.client->RunCallbacks();
            o.wrapper->Update();
        }
        if (manager_) manager_->Update();
    }
    bool Until(const std::function<bool()>& done, int frames = 300) {
        // done is asked before each frame and once more after the last, so it can be true with no
        // frame run and may be called 301 times by default; a condition that also updates
        // something does so each time.
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // Runs a module outside a session (a session's manager would update it) until it is idle.
    bool Finish(NetworkObject& module) {
        // The module is updated inside the condition, once ahead of each hub frame, because Frame
        // steps just the wrappers and the manager.
        return Until([&] {
            module.Update();
            return !module.IsBusy();
        });
    }
    // A retry count of 0 means no board is left to find; being connected alone is not enough.
    void WaitOnline() { ASSERT_TRUE(Until([&] { return wrapper_->IsOnline() && wrapper_->RetryCount() == 0; })); }
    // Another player with a profile on area board 0 and on its hometown's board.
    void AddPlayer(const std::string& profile, const char16_t* persona, uint16_t rate, uint8_t hometown) {
        Other o;
        o.client = hub_->NewClient(Config(profile, "x"));
        o.wrapper = std::make_unique<SteamWrapper>(o.client.get(), dir_);
        o.wrapper->Init();
        // Stored first, because Frame steps the wrappers it finds in others_ and the wait below
        // depends on that. The reference points at the wrapper's own allocation, so it still holds
        // when the vector grows.
        others_.push_back(std::move(o));
        SteamWrapper& w = *others_.back().wrapper;
        ASSERT_TRUE(Until([&] { return w.RetryCount() == 0 && !w.IsLeaderboardBusy(); }));
        // The profile block by hand: 20 bytes of the league record, then up to 17 UTF-16 units in
        // bytes 20 to 53, and a 4 at byte 56. The name on the boards comes from here; the client's
        // persona is just x.
        uint8_t block[kProfileBlockSize] = {};
        Gumo::LeagueRecord record{};
        Gumo::ResetLeagueRecord(&record);
        record.rate = rate;
        Gumo::Online::SetRecordHometown(&record, hometown);
        std::memcpy(block, &record, 20);
        for (int k = 0; k < 17 && persona[k] != 0; ++k) bytes::PutLe16(block + 20 + 2 * k, persona[k]);
        block[56] = 4;
        // One board after the other, each upload waited for before the next begins. Both get the
        // same score and the same block.
        for (int area : {0, static_cast<int>(hometown)}) {
            ASSERT_TRUE(w.GetAreaLeaderboard(area)->UploadScore(rate, block, sizeof block));
            ASSERT_TRUE(Until([&] { return !w.IsLeaderboardBusy(); }));
            ASSERT_EQ(w.GetAreaLeaderboard(area)->state(), kBoardIdle);
        }
    }
    void StartSession() {
        manager_ = std::make_unique<NetworkManager>();
        manager_->Start(NetworkManager::Mode::Internet);
        ASSERT_TRUE(Until([&] { return manager_->GetState() == NetworkManager::State::Running; }));
    }
    int32_t SavedI32(size_t netwOffset) { return static_cast<int32_t>(bytes::Le32(&SavedNetworkBlock(dir_)[netwOffset])); }

    struct Other {
        std::unique_ptr<store::Client> client;
        std::unique_ptr<SteamWrapper> wrapper;
    };
    std::string dir_;
    std::unique_ptr<store::InProcessHub> hub_;
    std::unique_ptr<store::Client> me_;
    std::unique_ptr<SteamWrapper> wrapper_;
    std::vector<Other> others_;
    std::unique_ptr<NetworkManager> manager_;
};

TEST_F(OnlineHub, StartUpFindsEveryBoardAndTheGameTurnsOnline) {
    EXPECT_EQ(wrapper_->GetPersonaName(), u"Me");
    EXPECT_EQ(wrapper_->GetRegionIndex(), 150);
    // 184 area boards (0 to 183) and 3 replay boards are still to be found, 187 together.
    EXPECT_EQ(wrapper_->RetryCount(), 187u);
    bool sawOffline = false;
    int frames = 0;
    while (!(wrapper_->IsOnline() && wrapper_->RetryCount() == 0) && frames < 100) {
        Frame();
        ++frames;
        sawOffline = sawOffline || !wrapper_->IsOnline();
    }
    EXPECT_TRUE(sawOffline) << "connected with boards missing counts as offline";
    EXPECT_TRUE(wrapper_->IsOnline());
    EXPECT_LT(frames, 10);
    for (int i = 0; i < kAreaBoards; ++i) EXPECT_NE(wrapper_->GetAreaLeaderboard(i)->handle(), 0u) << i;
    for (uint32_t k = 0; k < kReplayBoards; ++k) EXPECT_NE(wrapper_->GetReplayLeaderboard(k)->handle(), 0u) << k;
    // Replay slots 0 and 2 lead to one and the same board; slot 3 and area 184 are past the end.
    EXPECT_EQ(wrapper_->GetReplayLeaderboard(0)->handle(), wrapper_->GetReplayLeaderboard(2)->handle());
    EXPECT_EQ(wrapper_->GetReplayLeaderboard(3), nullptr);
    EXPECT_EQ(wrapper_->GetAreaLeaderboard(184), nullptr);
    EXPECT_EQ(wrapper_->GetAreaLeaderboard(183)->name(), "Ranking_Area_183");
    EXPECT_TRUE(Until([&] { return wrapper_->GetPlayerCount() == 2; })) << "one client online, plus one";

    // Ten frames without the hub make the game offline; the connection coming back makes it online.
    hub_->SetDown(true);
    // Twelve frames allow for the ten and two to spare, so a slower change fails.
    EXPECT_TRUE(Until([&] { return !wrapper_->IsOnline(); }, 12));
    hub_->SetDown(false);
    EXPECT_TRUE(Until([&] { return wrapper_->IsOnline(); }, 200));
}

// The player count is asked 20 frames after start-up, before the hub has answered the game's
// connection (no call is made then): it is asked again a period later, not never again.
TEST_F(OnlineHub, APlayerCountAskedBeforeTheHubAnswersIsAskedAgain) {
    hub_->SetDown(true);
    // Runs past frame 20, so the first question has come up while the hub was down.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(wrapper_->GetPlayerCount(), 0);
    hub_->SetDown(false);
    EXPECT_TRUE(Until([&] { return wrapper_->GetPlayerCount() == 2; }, 1300)) << "one client online, plus one";
}

TEST_F(OnlineHub, PersonaNamesAreCutAfterSixteenCharacters) {
    // Sixteen characters stay as they are, a seventeenth turns the tail into one ellipsis, and the
    // last case is three UTF-8 bytes that make a single character.
    for (const auto& [persona, shown] : {std::pair{"ABCDEFGHIJKLMNOP", u"ABCDEFGHIJKLMNOP"},
                                         std::pair{"ABCDEFGHIJKLMNOPQ", u"ABCDEFGHIJKLMNOP\u2026"},
                                         std::pair{"\xE3\x81\x82", u"\u3042"}}) {
        store::Client client(Config("p", persona), nullptr);
        SteamWrapper w(&client, dir_);
        w.Init();
        EXPECT_EQ(w.GetPersonaName(), shown) << persona;
    }
}

TEST_F(OnlineHub, InvitationsReachTheFollowerAndTheOfflineErrorTheSession) {
    std::vector<std::pair<uint64_t, uint64_t>> invitations;
    SetInvitationHandler([&](uint64_t lobby, uint64_t from) { invitations.emplace_back(lobby, from); });
    // An invitation given at program start; it arrives with sender 0, as nobody on the hub sent
    // it.
    JoinLobbyFromCommandLine(42);
    WaitOnline();
    // This client is not in others_, so Frame does not serve it and each wait below runs its
    // callbacks itself.
    std::unique_ptr<store::Client> friendClient = hub_->NewClient(Config("friend", "Friend"));
    store::CallResult<store::LobbyCreated> created;
    store::LobbyId lobby = 0;
    ASSERT_TRUE(Until([&] {
        friendClient->RunCallbacks();
        return friendClient->IsConnected();
    }));
    created.Set(friendClient.get(), friendClient->CreateLobby(store::kLobbyPrivate, 2),
                [&](const store::LobbyCreated& c, bool) { lobby = c.lobby; });
    ASSERT_TRUE(Until([&] {
        friendClient->RunCallbacks();
        return lobby != 0;
    }));
    ASSERT_TRUE(friendClient->InviteUserToLobby(lobby, me_->GetSteamID()));
    ASSERT_TRUE(Until([&] {
        friendClient->RunCallbacks();
        return invitations.size() == 2;
    }));
    // The handler refers to the local vector, so it is taken out before the test ends.
    SetInvitationHandler(nullptr);
    EXPECT_EQ(invitations[0], (std::pair<uint64_t, uint64_t>{42, 0}));
    EXPECT_EQ(invitations[1].first, lobby);

    wrapper_->RaiseOfflineError();  // no session: nothing to show it
    StartSession();
    wrapper_->RaiseOfflineError();
    ASSERT_TRUE(manager_->HasError());
    EXPECT_EQ(manager_->GetErrorStack()->entry(0).code, -1);
    EXPECT_EQ(manager_->GetErrorStack()->entry(0).level, 4);
}

TEST_F(OnlineHub, WithoutAHubTheGameStaysOffline) {
    store::Client offline(Config("alone", "Alone"), nullptr);
    SteamWrapper w(&offline, dir_);
    w.Init();
    // Two frames more than the ten without a hub after which the game counts as offline.
    for (int i = 0; i < 12; ++i) {
        offline.RunCallbacks();
        w.Update();
    }
    EXPECT_FALSE(w.IsOnline());
    // None of the boards was found, so the count is still the full 184 + 3.
    EXPECT_EQ(w.RetryCount(), 187u);
    EXPECT_FALSE(w.IsLeaderboardBusy()) << "failed finds leave the callers free to go on";
    EXPECT_FALSE(w.HasNoFailedLeaderboard());
}

TEST_F(OnlineHub, RegistrationUploadsTheProfileAndTheOwnPositionsReachTheSaveFile) {
    WaitOnline();
    AddPlayer("bea", u"Bea", 2500, 13);
    AddPlayer("cid", u"Cid", 2400, 20);
    Gumo::Online::SetRecordHometown(Gumo::GetLeagueRecord(), 13);
    DataStore_Win store;
    EXPECT_TRUE(store.CheckRegistration());
    ASSERT_TRUE(Finish(store));
    // Success and registration are two answers: the question to the board worked, and the answer
    // was that there is no profile yet.
    EXPECT_TRUE(store.IsSucceeded());
    EXPECT_FALSE(store.IsRegistered());

    EXPECT_TRUE(store.UploadProfile());
    ASSERT_TRUE(Finish(store));
    EXPECT_TRUE(store.IsSucceeded());
    EXPECT_TRUE(store.IsRegistered());
    EXPECT_EQ(Gumo::Online::GetNationalPosition(), 3) << "behind 2500 and 2400";

    Ranking_Win ranking;
    EXPECT_TRUE(ranking.FetchOwnPositions());
    ASSERT_TRUE(Finish(ranking));
    EXPECT_TRUE(ranking.IsSucceeded());
    EXPECT_EQ(ranking.GetNationalPosition(), 3);
    EXPECT_EQ(ranking.GetHometownPosition(), 0) << "the profile went to board 0 only";
    Gumo::Online::SetHometownPosition(ranking.GetHometownPosition());
    // The positions reach the file with this write; the checks below find the national one at byte
    // 752 of the block and the rate at byte 1512.
    ASSERT_EQ(save::WriteSaveBlock(save::kBlockNetwork, Gumo::GetNetworkSaveRecord(), Gumo::kNetworkSaveSize, true),
              save::kSaveOk);
    EXPECT_EQ(SavedI32(752), 3);
    EXPECT_EQ(bytes::Le16(&SavedNetworkBlock(dir_)[1512]), 2000);

    // A new store object has no memory of the upload, so a yes must come from the board.
    DataStore_Win again;
    again.CheckRegistration();
    ASSERT_TRUE(Finish(again));
    EXPECT_TRUE(again.IsRegistered());
}

TEST_F(OnlineHub, AMatchResultRefreshesTheProfileOnTheBoardAndTheOwnPosition) {
    WaitOnline();
    StartSession();
    AddPlayer("bea", u"Bea", 2100, 13);
    BaseDataStore* store = manager_->GetDataStore();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->UploadProfile());
    ASSERT_TRUE(Until([&] { return !store->IsBusy(); }));
    EXPECT_EQ(Gumo::Online::GetNationalPosition(), 2) << "behind 2100";
    // The record changes with a result; the matching module waits for the data store's refresh
    // before it is idle again.
    Gumo::GetLeagueRecord()->rate = 2300;
    manager_->SetRoomMode();
    manager_->ReportMatchResult(1, 0, 0);
    EXPECT_TRUE(store->IsBusy());
    Frame();
    EXPECT_TRUE(manager_->GetMatching()->IsBusy());
    ASSERT_TRUE(Until([&] { return !manager_->GetMatching()->IsBusy(); }));
    EXPECT_FALSE(store->IsBusy());
    EXPECT_TRUE(store->IsSucceeded());
    EXPECT_EQ(Gumo::Online::GetNationalPosition(), 1) << "the board holds the new rate";
    // A refresh asked for while another request runs comes after it, not in its place.
    Gumo::GetLeagueRecord()->rate = 2000;
    ASSERT_TRUE(store->FetchOwnPosition());
    store->RefreshLeagueData();
    // The state is still that of the position request, so the refresh waits its turn. Without it
    // the board would keep 2300 and the position below would stay 1.
    EXPECT_EQ(static_cast<DataStore_Win*>(store)->state(), static_cast<uint32_t>(DataStore_Win::kOwnPosition));
    ASSERT_TRUE(Until([&] { return !store->IsBusy(); }));
    EXPECT_EQ(Gumo::Online::GetNationalPosition(), 2) << "refreshed after the position request";
}

TEST_F(OnlineHub, RankingBoardsFillAndCopyToTheSavedTopLists) {
    WaitOnline();
    AddPlayer("bea", u"Bea", 2500, 13);
    AddPlayer("cid", u"Cid", 2400, 20);
    // 21 characters, of which the saved list has to keep 16.
    AddPlayer("dan", u"DanDanDanDanDanDanDan", 1900, 13);
    Gumo::Online::SetRecordHometown(Gumo::GetLeagueRecord(), 13);
    StartSession();
    BaseRanking* ranking = manager_->GetRanking();
    ASSERT_NE(ranking, nullptr);
    // The rate goes to board 0 and to the hometown's board 13, which is why the own row shows up
    // on both below.
    ranking->UploadRate(2100, 0);
    ASSERT_TRUE(Until([&] { return !ranking->IsBusy(); }));
    EXPECT_TRUE(ranking->IsSucceeded());
    // The backup of the uploaded rate.
    const std::vector<uint8_t> backup = ReadAll(dir_ + "datachk.bin");
    ASSERT_EQ(backup.size(), 8u);
    // Two little-endian words enciphered with TEA: the marker, which tells that the key fitted,
    // and the rate.
    uint32_t v[2] = {bytes::Le32(backup.data()), bytes::Le32(backup.data() + 4)};
    TeaDecipher(v, RatingBackupKey());
    EXPECT_EQ(v[0], kRatingBackupMarker);
    EXPECT_EQ(v[1], 2100u);

    NetworkRankingManager* boards = manager_->GetRankingManager();
    boards->AllocateBoards(NetworkRankingManager::kFourBoards);
    for (uint32_t b = 0; b < 4; ++b) {
        boards->RequestBoard(b);
        ASSERT_TRUE(Until([&] { return boards->state() == NetworkRankingManager::kIdle; })) << b;
        EXPECT_EQ(boards->GetBoard(b)->loaded, 1) << b;
    }
    const RankingBoard& national = *boards->GetBoard(0);
    ASSERT_EQ(national.rowCount, 4u);
    // The rates run 2500, 2400, 2100, 1900, so the own row is index 2, counted from 0, and
    // position 3, counted from 1.
    EXPECT_EQ(national.ownIndex, 2);
    EXPECT_EQ(std::u16string(national.rows[0].name), u"Bea");
    EXPECT_EQ(national.rows[0].score, 2500);
    EXPECT_EQ(national.rows[0].position, 1);
    EXPECT_EQ(national.rows[1].score, 2400);
    EXPECT_EQ(national.rows[2].score, 2100);
    EXPECT_EQ(std::u16string(national.rows[2].name), u"Me") << "the own row shows the active user's name";
    EXPECT_EQ(national.rows[3].hometown, 13u);
    const RankingBoard& hometown = *boards->GetBoard(2);
    // Cid lives in 20 and drops out: Bea with 2500, Me with 2100 and Dan with 1900 are left.
    ASSERT_EQ(hometown.rowCount, 3u);
    EXPECT_EQ(hometown.ownIndex, 1);
    EXPECT_EQ(hometown.rows[1].position, 2);
    EXPECT_LE(boards->GetBoard(1)->rowCount, 5u);

    // The saved top lists and the own positions, in the save file.
    const std::vector<uint8_t> block = SavedNetworkBlock(dir_);
    const uint8_t* netw = block.data();
    // A saved list is 752 bytes: 34 bytes a name, two-byte rates from 680 (34 * 20), one-byte
    // positions from 720 (680 + 2 * 20), the own position at 744, the row count at 748 and the own
    // index at 750. The first list starts at byte 8, the hometown's at 8 + 752 = 760.
    const uint8_t* list = netw + 8;
    EXPECT_EQ(bytes::Le16(list + 748), 4);
    EXPECT_EQ(bytes::Le16(list + 750), 2);
    EXPECT_EQ(bytes::Le16(list + 0), 'B');
    // Character 15 of the repeated Dan is a D again, and character 16, an a in the full name, must
    // be the terminating zero.
    EXPECT_EQ(bytes::Le16(list + 34 * 3 + 2 * 15), 'D') << "a long name keeps 16 characters";
    EXPECT_EQ(bytes::Le16(list + 34 * 3 + 2 * 16), 0);
    const uint16_t rates[4] = {2500, 2400, 2100, 1900};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bytes::Le16(list + 680 + 2 * i), rates[i]);
        EXPECT_EQ(list[720 + i], i + 1);
    }
    // Byte 744 of the first list, 8 + 744 = 752; the hometown position below is at 760 + 744 =
    // 1504.
    EXPECT_EQ(static_cast<int32_t>(bytes::Le32(netw + 752)), 3);
    const uint8_t* homeList = netw + 760;
    EXPECT_EQ(bytes::Le16(homeList + 748), 3);
    EXPECT_EQ(bytes::Le16(homeList + 750), 1);
    EXPECT_EQ(static_cast<int32_t>(bytes::Le32(netw + 1504)), 2);
}

TEST_F(OnlineHub, APostedReplayIsListedAndDownloadedWhole) {
    WaitOnline();
    StartSession();
    BaseDataStore* store = manager_->GetDataStore();
    ASSERT_NE(store, nullptr);
    // A recorded replay travels in the exchange form: the image, its order byte and three zeros.
    const std::vector<uint8_t> native = Gumo::Replay::Testing::MakeSyntheticReplay(2, 2, 300);
    std::vector<uint8_t> file(kReplayFileBytes, 0);
    std::copy(native.begin(), native.end(), file.begin());
    // Converted in place: the copy in file goes to the exchange order, while native stays as
    // recorded, for the header below and the comparisons further down.
    ASSERT_TRUE(Gumo::Replay::ConvertReplayByteOrder(file.data(), Gumo::Replay::kExchangeOrder));
    ReplayHeaderHolder holder{};
    std::copy_n(native.begin(), kHeaderImageSize, holder.header);
    holder.order = 1;
    ASSERT_TRUE(store->UploadReplay(file.data(), static_cast<uint32_t>(file.size()), &holder));
    // Waits for the store, the boards and the cloud upload together; the listing and the download
    // below need both the entry and its file.
    ASSERT_TRUE(Until([&] { return !store->IsBusy() && !wrapper_->IsLeaderboardBusy() && wrapper_->pendingCloudUploads() == 0; }));
    EXPECT_TRUE(store->IsSucceeded());
    EXPECT_TRUE(wrapper_->HasNoFailedLeaderboard());

    for (int board = 0; board < 2; ++board) {
        ReplayInfoList list;
        ASSERT_TRUE(board == 0 ? store->ListReplays(&list) : store->ListNewReplays(&list));
        ASSERT_TRUE(Until([&] { return !store->IsBusy(); }));
        EXPECT_TRUE(store->IsSucceeded());
        ASSERT_EQ(list.records.size(), 1u) << board;
        const ReplayInfoRecord& r = list.records[0];
        EXPECT_EQ(r.ownerId, me_->GetSteamID());
        EXPECT_EQ(r.boardKind, static_cast<uint32_t>(board));
        EXPECT_EQ(r.header[4], native[4]);
        EXPECT_EQ(r.header[7], 2);
        // Player entries start at byte 40 of the image and are 64 bytes long, and byte 9 tells
        // which one is the local player's: index 1 would be 40 + 64 = 104. Its first 34 bytes must
        // stand at 316 in the header.
        EXPECT_EQ(std::memcmp(r.header + 316, native.data() + 40 + 64 * native[9], 34), 0)
            << "the poster is the local player's entry";
        // Ten bytes more than the file needs; the refusal at the end of the loop is for one byte
        // too few.
        std::vector<uint8_t> down(kReplayFileBytes + 10, 0);
        ASSERT_TRUE(store->DownloadReplay(down.data(), down.size(), &r));
        ASSERT_TRUE(Until([&] { return !store->IsBusy(); }));
        EXPECT_TRUE(store->IsSucceeded());
        EXPECT_TRUE(std::equal(file.begin(), file.end(), down.begin())) << board;
        // Back to the native form: the image as recorded.
        std::vector<uint8_t> loaded;
        std::string error;
        ASSERT_TRUE(Gumo::Replay::LoadReplayImage(down.data(), Gumo::Replay::kImageWithOrderSize, &loaded, &error)) << error;
        EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), native.begin()));
        EXPECT_FALSE(store->DownloadReplay(down.data(), kReplayFileBytes - 1, &r)) << "a destination too small";
    }
    // Both boards attached the file, so the cloud copy is gone (the shared content stays).
    store::CallResult<store::RemoteStorageFileShareResult> share;
    // 0 stands for no answer yet, so the wait ends with any result the hub gives.
    int32_t result = 0;
    share.Set(me_.get(), me_->FileShare(std::to_string(me_->GetSteamID()) + "_replay.dat"),
              [&](const store::RemoteStorageFileShareResult& s, bool) { result = s.result; });
    ASSERT_TRUE(Until([&] { return result != 0; }));
    EXPECT_NE(result, store::kResultOk);
}

TEST_F(OnlineHub, FailuresAreReportedAsFailures) {
    WaitOnline();
    DataStore_Win store;
    CSteamLeaderboard* area0 = wrapper_->GetAreaLeaderboard(0);
    // Keeps board 0 occupied, as the request needs frames to finish and none runs before the
    // upload.
    ASSERT_TRUE(area0->DownloadTop(20));
    EXPECT_FALSE(store.UploadProfile()) << "the board is busy: nothing is uploaded";
    // A refused upload leaves the store idle and not succeeded, so a caller must ask for success
    // and not just wait for idle.
    EXPECT_FALSE(store.IsBusy());
    EXPECT_FALSE(store.IsSucceeded());
    EXPECT_FALSE(store.IsRegistered());
    ASSERT_TRUE(Until([&] { return !wrapper_->IsLeaderboardBusy(); }));

    // The whole country's board is busy: it keeps its rate, the hometown's board takes the new
    // one, and the upload reports that it did not reach both.
    Ranking_Win ranking;
    Gumo::Online::SetRecordHometown(Gumo::GetLeagueRecord(), 13);
    ASSERT_TRUE(area0->DownloadTop(20));
    ranking.UploadRate(2300, 0);
    EXPECT_TRUE(ranking.IsBusy());
    ASSERT_TRUE(Finish(ranking));
    EXPECT_FALSE(ranking.IsSucceeded());
    // -1 stands for no own entry: the upload to board 0 was turned away, so there is no rate on
    // it, while board 13 holds 2300.
    for (const auto& [area, score] : {std::pair{0, -1}, std::pair{13, 2300}}) {
        SCOPED_TRACE(area);
        CSteamLeaderboard* board = wrapper_->GetAreaLeaderboard(area);
        ASSERT_TRUE(board->DownloadOwnEntry());
        ASSERT_TRUE(Until([&] { return !wrapper_->IsLeaderboardBusy(); }));
        EXPECT_EQ(board->entryCount() > 0 ? board->entry(0).score : -1, score);
    }

    // A board with no file on the entry fails at once; the next request on it works again.
    ASSERT_TRUE(area0->DownloadTop(20));
    ASSERT_TRUE(Until([&] { return !wrapper_->IsLeaderboardBusy(); }));
    EXPECT_FALSE(area0->DownloadEntryFile(0));
    EXPECT_EQ(area0->state(), kBoardFailed);
    EXPECT_FALSE(wrapper_->IsLeaderboardBusy());
    EXPECT_TRUE(area0->DownloadTop(20));
    ASSERT_TRUE(Until([&] { return !wrapper_->IsLeaderboardBusy(); }));
    EXPECT_EQ(area0->state(), kBoardIdle);

    // Uploads while the hub is gone fail instead of passing as done.
    hub_->SetDown(true);
    // The client learns over the following frames that the hub is gone, so this waits until it
    // knows; then an upload is refused at once and the board is marked failed.
    ASSERT_TRUE(Until([&] { return !me_->IsConnected(); }));
    EXPECT_FALSE(area0->UploadScore(2000, nullptr, 0));
    EXPECT_EQ(area0->state(), kBoardFailed);
    DataStore_Win offline;
    offline.UploadProfile();
    ASSERT_TRUE(Finish(offline));
    EXPECT_FALSE(offline.IsSucceeded());
    EXPECT_FALSE(offline.IsRegistered());
}

}  // namespace
}  // namespace gumo::net
