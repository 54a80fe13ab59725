// The network manager's module sequencing, the error stack, and the league rules of the matching
// interface, over fake modules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/data_store.h"
#include "network/matching.h"
#include "network/network_manager.h"
#include "network/ranking.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/system/core/scene.h"
#include "tests/system/core/scene_stubs.h"

namespace gumo::net {
namespace {

using Log = std::vector<std::string>;

// Busy for a number of updates after Start and after Terminate.
template <class Base> class Fake : public Base {
public:
    // The log is held by reference and written even from the destructor, so it must outlive each
    // fake. busyFrames is the number of updates a start or a terminate takes; 0 means finished at
    // once.
    Fake(Log& log, std::string name, int busyFrames) : log_(log), name_(std::move(name)), busyFrames_(busyFrames) {}
    ~Fake() override { log_.push_back(name_ + ":delete"); }
    bool IsBusy() const override { return busy_ > 0; }
    bool IsSucceeded() const override { return true; }
    void Start() override {
        log_.push_back(name_ + ":start");
        busy_ = busyFrames_;
    }
    void Terminate() override {
        log_.push_back(name_ + ":terminate");
        busy_ = busyFrames_;
    }
    void Update() override {
        // A count of 1000 or more is not counted down, which makes a module that stays busy for
        // good; below that, a start with 3 is idle after three updates.
        if (busy_ > 0 && busy_ < 1000) --busy_;
    }
    int busy_ = 0;

private:
    Log& log_;
    std::string name_;
    int busyFrames_;
};

// Fixed answers and an empty row list: the manager tests need a ranking module to sequence, not
// its results.
class FakeRanking : public Fake<BaseRanking> {
public:
    using Fake::Fake;
    uint32_t GetPlayerCount() const override { return 0; }
    void UploadRate(uint32_t, uint32_t) override {}
    void RequestRanking(uint32_t, uint32_t) override {}
    bool FetchOwnPositions() override { return true; }
    int32_t GetNationalPosition() const override { return 0; }
    int32_t GetHometownPosition() const override { return 0; }
    const std::vector<Gumo::Online::RankingRow>& GetRows() const override { return rows_; }
    int32_t GetOwnRowIndex() const override { return -1; }
    uint32_t GetBoardWord() const override { return 0; }
    void DropRows() override {}

private:
    std::vector<Gumo::Online::RankingRow> rows_;
};

class FakeDataStore : public Fake<BaseDataStore> {
public:
    using Fake::Fake;
    bool CheckRegistration() override { return true; }
    bool UploadProfile() override { return true; }
    bool UploadReplay(const uint8_t*, uint32_t, const ReplayHeaderHolder*) override { return true; }
    bool FetchOwnPosition() override { return true; }
    bool ListReplays(ReplayInfoList*) override { return true; }
    bool ListNewReplays(ReplayInfoList*) override { return true; }
    bool ListFriendReplays(ReplayInfoList*) override { return true; }
    bool IsRegistered() const override { return true; }
    bool GetSpareFlag() const override { return false; }
    bool DownloadReplay(uint8_t*, size_t, const ReplayInfoRecord*) override { return true; }
    void RefreshLeagueData() override {}
};

// Two members; member infos as published.
class FakeMatching : public Fake<BaseMatchingInet> {
public:
    using Fake::Fake;
    uint32_t GetOwnIndex() const override { return own; }
    uint32_t GetMemberCount() const override { return members; }
    bool IsServiceReachable() const override { return reachable; }
    bool reachable = true;
    void LeaveLobby(uint8_t) override {}
    bool GetMemberInfo(uint32_t index, Gumo::Online::MemberInfo* out) const override {
        // Fails for an index past the two slots and for a slot whose present flag is off, and then
        // leaves *out untouched.
        if (index >= 2 || !present[index]) return false;
        *out = info[index];
        return true;
    }
    bool GetOwnProfile(Gumo::Online::MemberInfo* out) const override { return GetMemberInfo(own, out); }
    uint64_t GetMemberId(uint32_t index) const override { return 100 + index; }
    // Tests change these fields directly, also in the middle of a match, to act out a member that
    // goes or publishes a new rate.
    uint32_t own = 0;
    uint32_t members = 2;
    bool present[2] = {true, true};
    Gumo::Online::MemberInfo info[2] = {};
};

// Builds the fakes under one-letter log names with different busy times: A 2, M 1, R 0 and D 3
// updates. The manager owns what is returned here; matching is a plain pointer kept for the tests
// and is valid until the manager deletes that module.
class FakeFactory : public NetworkModuleFactory {
public:
    explicit FakeFactory(Log& log) : log_(log) {}
    std::unique_ptr<NetworkObject> CreateAuthentication() override { return std::make_unique<Fake<NetworkObject>>(log_, "A", 2); }
    std::unique_ptr<BaseMatching> CreateInternetMatching() override {
        auto m = std::make_unique<FakeMatching>(log_, "M", 1);
        matching = m.get();
        return m;
    }
    std::unique_ptr<BaseRanking> CreateRanking() override {
        auto r = std::make_unique<FakeRanking>(log_, "R", stuckRanking ? 1000 : 0);
        return r;
    }
    std::unique_ptr<BaseDataStore> CreateDataStore() override { return std::make_unique<FakeDataStore>(log_, "D", 3); }
    std::unique_ptr<BaseMatching> CreateLocalMatching() override { return nullptr; }
    FakeMatching* matching = nullptr;
    bool stuckRanking = false;

private:
    Log& log_;
};

class ManagerTest : public ::testing::Test {
protected:
    gumo::testing::StubScenes stubScenes_;  // where the screen leads
    // Some tests call this again between cases: it resets the stored records, the requested scene
    // and the pending error, and puts a new manager in place of the old. log_, moved_ and holds_
    // are not reset here.
    void SetUp() override {
        Gumo::InitGameSettingStore();
        Gumo::ResetNetworkSaveRecord(Gumo::GetNetworkSaveRecord());
        SceneSwitcher::Reset();
        SetPendingError(0, 0);
        auto factory = std::make_unique<FakeFactory>(log_);
        factory_ = factory.get();
        NetworkHostServices host;
        host.isWindowMoveActive = [this] { return moved_; };
        // A hold adds one and a release takes one away, so 0 at the end of a test means that holds
        // and releases balance.
        host.changeScreenSaverHold = [this](bool release) { holds_ += release ? -1 : 1; };
        manager_ = std::make_unique<NetworkManager>(std::move(factory), std::move(host));
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) manager_->Update();
    }
    // A running internet session with a league match in progress (mark set).
    void StartLeagueMatch() {
        manager_->Start(NetworkManager::Mode::Internet);
        // Twenty updates are plenty, as the fakes are busy for 2 + 1 + 0 + 3 = 6 in all.
        Run(20);
        ASSERT_EQ(manager_->GetState(), NetworkManager::State::Running);
        manager_->SetLeagueMode();
        factory_->matching->info[0].rate = 2000;
        factory_->matching->info[1].rate = 2000;
        // Begun last, because the opponent's rate is taken from the published info at this moment;
        // passing true also sets the in-progress mark.
        factory_->matching->BeginLeagueMatch(true);
    }

    Log log_;
    FakeFactory* factory_ = nullptr;
    // Declared after log_, so it is destroyed first and the modules it still holds can write their
    // delete lines.
    std::unique_ptr<NetworkManager> manager_;
    bool moved_ = false;
    int holds_ = 0;
};

TEST_F(ManagerTest, ModulesStartInOrderAndLeaveInReverse) {
    manager_->Start(NetworkManager::Mode::Internet);
    EXPECT_TRUE(manager_->IsActive());
    EXPECT_TRUE(manager_->IsInternetMode());
    EXPECT_EQ(holds_, 1);
    // Start has started the first module alone; each of the others waits until the one before it
    // is no longer busy.
    EXPECT_EQ(log_, (Log{"A:start"}));
    int frames = 0;
    // Bounded, so a sequence that hangs fails the checks below instead of blocking the run.
    while (manager_->IsBusy() && frames < 50) {
        manager_->Update();
        ++frames;
    }
    EXPECT_EQ(log_, (Log{"A:start", "M:start", "R:start", "D:start"}));
    EXPECT_EQ(manager_->GetState(), NetworkManager::State::Running);
    EXPECT_NE(manager_->GetRankingManager(), nullptr);
    EXPECT_EQ(manager_->GetMemberMask(), 3u);
    log_.clear();
    manager_->Stop();
    // The ranking manager is gone as soon as Stop returns, while the modules are taken down over
    // the updates that follow.
    EXPECT_EQ(manager_->GetRankingManager(), nullptr);
    Run(30);
    // One module at a time: it is terminated, waited for and deleted before the next is touched,
    // so the one that started first is the last to go.
    EXPECT_EQ(log_, (Log{"D:terminate", "D:delete", "R:terminate", "R:delete", "M:terminate", "M:delete", "A:terminate",
                         "A:delete"}));
    EXPECT_FALSE(manager_->IsActive());
    EXPECT_FALSE(manager_->IsInternetMode());
    EXPECT_FALSE(manager_->IsLocalMode());
    EXPECT_EQ(manager_->GetMode(), NetworkManager::Mode::None);
    EXPECT_EQ(manager_->GetMatching(), nullptr);
    EXPECT_EQ(manager_->GetRanking(), nullptr);
    EXPECT_EQ(manager_->GetDataStore(), nullptr);
    EXPECT_EQ(manager_->GetAuthentication(), nullptr);
    EXPECT_EQ(manager_->GetErrorStack(), nullptr);
    EXPECT_EQ(manager_->GetMemberMask(), 0u);
    EXPECT_EQ(holds_, 0);
}

TEST_F(ManagerTest, AModeWithoutModulesRunsAtOnce) {
    manager_->Start(NetworkManager::Mode::Local);  // the factory makes no local matching
    EXPECT_EQ(manager_->GetState(), NetworkManager::State::Running);
    EXPECT_TRUE(manager_->IsLocalMode());
    EXPECT_EQ(holds_, 0);
    manager_->Stop();
    EXPECT_TRUE(manager_->IsActive()) << "no modules: Stop leaves the state";
}

TEST_F(ManagerTest, StopAndWaitEndsIdleEvenWithAModuleThatNeverFinishes) {
    manager_->Start(NetworkManager::Mode::Internet);
    Run(20);
    manager_->StopAndWait();
    EXPECT_FALSE(manager_->IsActive());
    EXPECT_FALSE(manager_->HasModules());
    // The ranking fake now stays busy, so the start sequence stops at it and the data store is not
    // started. StopAndWait has to end idle with no modules left all the same, and to release the
    // hold.
    factory_->stuckRanking = true;
    manager_->Start(NetworkManager::Mode::Internet);
    Run(20);
    manager_->StopAndWait();
    EXPECT_FALSE(manager_->IsActive());
    EXPECT_FALSE(manager_->HasModules());
    EXPECT_EQ(holds_, 0);
}

TEST_F(ManagerTest, ErrorKindsAndTheStackRule) {
    // The level matters as well as the code: -11 is kind 1 at level 2 but kind 0 at level 3, while
    // -20 gives 11 at both 2 and 4. In these cases kind 2 alone carries a value, the code itself,
    // as in -30 giving -30.
    const struct {
        int32_t code, level;
        uint32_t kind;
        int32_t value;
    } cases[] = {{-22, 2, 12, 0}, {-20, 2, 11, 0}, {-7, 2, 1, 0},  {-11, 2, 1, 0},  {-20, 4, 11, 0}, {-19, 3, 10, 0},
                 {-12, 4, 3, 0},  {-11, 3, 0, 0},  {-1, 4, 0, 0},  {-5, 4, 0, 0},   {-30, 3, 2, -30}, {5, 4, 2, 5}};
    for (const auto& c : cases) {
        // Starts at 99 so that a case expecting 0 also proves that the value was written.
        int32_t value = 99;
        EXPECT_EQ(ErrorKindOf(c.code, c.level, &value), c.kind) << c.code << "/" << c.level;
        EXPECT_EQ(value, c.value) << c.code << "/" << c.level;
    }
    NetworkResult stack;
    // A serious error on an empty stack goes on show at once: it requests scene 23 and sets the
    // pending kind, here 1 for -11 at level 2.
    stack.Push(-11, 2);
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), 23u);
    EXPECT_EQ(GetPendingErrorKind(), 1u);
    stack.Push(-11, 2);  // not more severe: dropped
    EXPECT_EQ(stack.top(), 0);
    // Level 4 outranks level 2, so this one is stacked as entry 1, but current stays at 0 and the
    // pending kind stays that of the first.
    stack.Push(-1, 4);  // waits for the first one
    EXPECT_EQ(stack.top(), 1);
    EXPECT_EQ(stack.current(), 0);
    EXPECT_EQ(GetPendingErrorKind(), 1u);
    // Popping moves current to the waiting -1, whose kind at level 4 is 0 by the table above.
    stack.PopError();
    EXPECT_EQ(stack.current(), 1);
    EXPECT_EQ(GetPendingErrorKind(), 0u);
    stack.PopError();
    EXPECT_FALSE(stack.HasError());
    EXPECT_EQ(stack.top(), -1);
    EXPECT_EQ(stack.current(), 0);
}

TEST_F(ManagerTest, ACodedErrorNotYetShownIsReplacedByAWorseOne) {
    NetworkResult stack;
    // Gives kind 2 with the code as its value. As nobody has taken it yet, the level 4 error
    // overwrites entry 0, where in the test before a kind 1 error kept its place and the second
    // was stacked.
    stack.Push(-30, 3);
    EXPECT_EQ(GetPendingErrorValue(), -30);
    stack.Push(-20, 4);
    EXPECT_EQ(stack.top(), 0);
    EXPECT_EQ(stack.entry(0).code, -20);
    uint32_t kind;
    int32_t value;
    TakePendingError(&kind, &value);
    EXPECT_EQ(kind, 11u);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(GetPendingErrorKind(), 0u);
}

// The game installs its sound system's stop: only the first serious failure on an empty stack
// stops the sound, at once (no fade); soft failures and the ones that stack up do not.
TEST_F(ManagerTest, TheFirstSeriousFailureStopsTheSoundOnce) {
    // Static, so the lambda reaches it without a capture; hence the clear, as the vector would
    // keep its entries if the test ran twice in one process.
    static std::vector<bool> stops;
    stops.clear();
    SetErrorSoundStop([](bool fade) { stops.push_back(fade); });
    NetworkResult stack;
    stack.Push(-5, 1);
    EXPECT_TRUE(stops.empty());
    stack.Push(-11, 2);
    stack.Push(-1, 4);
    EXPECT_EQ(stops, std::vector<bool>{false});
    SetErrorSoundStop(nullptr);
    // Two pops for the two serious errors, because a push stops the sound on an empty stack alone.
    // That way the last push would add a second entry if the removed handler were still called.
    stack.PopError();
    stack.PopError();
    stack.Push(-11, 2);  // nothing installed: nothing to stop
    EXPECT_EQ(stops.size(), 1u);
}

TEST_F(ManagerTest, SoftErrorsReachOnlyTheHandler) {
    manager_->Start(NetworkManager::Mode::Internet);
    Run(20);
    // Level 1 is the soft level: no entry and no error scene, just the code handed to the matching
    // module.
    manager_->GetErrorStack()->Push(-5, 1);
    EXPECT_FALSE(manager_->HasError());
    EXPECT_EQ(factory_->matching->lastSoftError(), -5);
    EXPECT_NE(SceneSwitcher::GetRequestedScene(), 23u);
}

TEST_F(ManagerTest, ConnectionLostInALeagueMatchCreditsTheWin) {
    // A credited win adds 32, held to 50000: 49990 would be 50022 and becomes 50000, while 49967
    // becomes 49999. With the window move active nothing is added and the set does not count as
    // won.
    const struct {
        uint16_t rate;
        bool moved;
        uint16_t expected;
        bool won;
    } cases[] = {{49990, false, 50000, true}, {49967, false, 49999, true}, {2000, true, 2000, false}};
    for (const auto& c : cases) {
        // Called by hand for a fresh manager per case, since the fixture runs it once per test.
        SetUp();
        StartLeagueMatch();
        factory_->matching->NoteMemberDeparted();  // the hub said the other player left
        Gumo::LeagueRecord* r = Gumo::GetLeagueRecord();
        ASSERT_NE(r->leagueFlags & Gumo::kLeagueMatchInProgress, 0);
        r->rate = c.rate;
        r->abandonCounter = 3;
        Gumo::PlayerSettingRecord self = *Gumo::GetPlayerSetting(0);
        // The flag starts opposite to what is expected, so the check shows that the call set or
        // cleared it and that it is no leftover.
        self.flags = static_cast<uint16_t>(c.won ? 0 : Gumo::kFlagSetWon);
        Gumo::SetPlayerSetting(0, self);
        moved_ = c.moved;
        manager_->HandleConnectionLost();
        EXPECT_EQ(r->rate, c.expected);
        EXPECT_EQ((Gumo::GetPlayerSetting(0)->flags & Gumo::kFlagSetWon) != 0, c.won);
        EXPECT_EQ(r->leagueFlags & Gumo::kLeagueMatchInProgress, 0);
        EXPECT_EQ(r->abandonCounter, 2);
        EXPECT_EQ(manager_->GetErrorStack()->entry(0).code, -11);
        EXPECT_EQ(manager_->GetErrorStack()->entry(0).level, 2);
        // The error scene reports the interrupted match again: the counter moves once only.
        manager_->ReportMatchResult(0, 0, 1);
        EXPECT_EQ(r->abandonCounter, 2);
    }
}

// The win is credited only when the hub said the other player left and this player is still
// connected to it. A hub that went down cuts both players off (neither may gain: the boards
// cannot follow), and a player who cuts his own link must not gain either; a stall the hub did
// not confirm (the other side may still be there) credits nothing.
TEST_F(ManagerTest, ConnectionLostCreditsOnlyADepartureTheHubConfirmedToAConnectedPlayer) {
    // Starting from 2000, the credit of 32 needs both facts: 2032 in the first case, 2000 in the
    // other three. The -11 error is raised, the mark cleared and the counter moved in all four.
    const struct {
        bool departed;
        bool reachable;
        uint16_t expected;
        int32_t error;
    } cases[] = {{true, true, 2032, -11}, {false, true, 2000, -11}, {true, false, 2000, -11}, {false, false, 2000, -11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "departed " << c.departed << ", reachable " << c.reachable);
        SetUp();
        StartLeagueMatch();
        if (c.departed) factory_->matching->NoteMemberDeparted();
        factory_->matching->reachable = c.reachable;
        Gumo::LeagueRecord* r = Gumo::GetLeagueRecord();
        r->rate = 2000;
        r->abandonCounter = 3;
        Gumo::PlayerSettingRecord self = *Gumo::GetPlayerSetting(0);
        self.flags = 0;
        Gumo::SetPlayerSetting(0, self);
        manager_->HandleConnectionLost();
        EXPECT_EQ(r->rate, c.expected);
        EXPECT_EQ((Gumo::GetPlayerSetting(0)->flags & Gumo::kFlagSetWon) != 0, c.expected != 2000);
        EXPECT_EQ(r->leagueFlags & Gumo::kLeagueMatchInProgress, 0);
        EXPECT_EQ(r->abandonCounter, 2);
        EXPECT_EQ(manager_->GetErrorStack()->entry(0).code, c.error);
    }
    // A reported result forgets the departure: the next match's stall credits nothing.
    SetUp();
    StartLeagueMatch();
    factory_->matching->NoteMemberDeparted();
    manager_->ReportMatchResult(1, 0, 0);
    // Kept after the result, as the report itself changes the rate; what counts is that the lost
    // connection below leaves it where it is.
    const uint16_t after = Gumo::GetLeagueRecord()->rate;
    // A new match that nobody has left: a departure remembered from the one before would add 32
    // here.
    factory_->matching->BeginLeagueMatch(true);
    manager_->HandleConnectionLost();
    EXPECT_EQ(Gumo::GetLeagueRecord()->rate, after);
}

TEST_F(ManagerTest, ConnectionLostInALeagueStartBeforeItsPlayIsCreditedAsInPlay) {
    // The league mark is set from the queue start on; the first round never began (character
    // select or the settings broke off). The hub said the other player left: the one who stays
    // is credited as in a match under way, the mark goes and the counter moves.
    manager_->Start(NetworkManager::Mode::Internet);
    Run(20);
    manager_->SetLeagueMode();
    FakeMatching& m = *factory_->matching;
    m.info[0].rate = m.info[1].rate = 2000;
    m.BeginLeagueMatch(true);
    m.NoteMemberDeparted();
    Gumo::LeagueRecord* r = Gumo::GetLeagueRecord();
    r->rate = 2000;
    r->abandonCounter = 3;
    Gumo::PlayerSettingRecord self = *Gumo::GetPlayerSetting(0);
    self.flags = 0;
    Gumo::SetPlayerSetting(0, self);
    manager_->HandleConnectionLost();
    EXPECT_EQ(r->rate, 2032);
    EXPECT_NE(Gumo::GetPlayerSetting(0)->flags & Gumo::kFlagSetWon, 0);
    EXPECT_EQ(r->leagueFlags & Gumo::kLeagueMatchInProgress, 0);
    EXPECT_EQ(r->abandonCounter, 2);
    EXPECT_EQ(r->leagueCount, 0) << "nothing is counted";
    EXPECT_EQ(manager_->GetErrorStack()->entry(0).code, -11);
}

TEST_F(ManagerTest, TheResultRatesFromTheOpponentsRateAtTheStart) {
    StartLeagueMatch();  // both at 2000
    FakeMatching& m = *factory_->matching;
    // The opponent's own result came first (a loss) and it published its new rate meanwhile.
    m.info[1].rate = 1982;
    Gumo::PlayerSettingRecord self = *Gumo::GetPlayerSetting(0);
    self.flags = static_cast<uint16_t>(Gumo::kFlagSetWon | Gumo::kNormalHandicap);
    Gumo::SetPlayerSetting(0, self);
    manager_->ReportMatchResult(1, 0, 0);
    // (1.05 - 0.5) * 32 = 17.6 against 2000; against 1982 it would be 16.77 (2017).
    EXPECT_EQ(Gumo::GetLeagueRecord()->rate, 2018);
}

TEST_F(ManagerTest, ConnectionLostOutsideALeagueMatchOnlyReports) {
    StartLeagueMatch();
    Gumo::LeagueRecord* r = Gumo::GetLeagueRecord();
    // Clears the in-progress mark by hand, so the lost connection finds no league match to settle
    // and leaves the rate.
    r->leagueFlags = 0;
    manager_->HandleConnectionLost();
    EXPECT_EQ(r->rate, 2000);
    EXPECT_TRUE(manager_->HasError());
    SetUp();
    StartLeagueMatch();
    manager_->SetRoomMode();
    manager_->HandleConnectionLost();
    EXPECT_EQ(Gumo::GetLeagueRecord()->rate, 2000);
    EXPECT_NE(Gumo::GetLeagueRecord()->leagueFlags & Gumo::kLeagueMatchInProgress, 0);
    EXPECT_TRUE(manager_->HasError());
}

TEST_F(ManagerTest, ConnectionLostWithTheServiceGoneIsALostConnectionToo) {
    // The hub went away during a league start: the lost connection's error all the same (kind 1
    // on the error screen: the lobby is left, back to the network top menu), no credit.
    StartLeagueMatch();
    // The departure is noted on purpose, so what holds the credit back is the unreachable hub.
    factory_->matching->NoteMemberDeparted();
    factory_->matching->reachable = false;
    manager_->HandleConnectionLost();
    EXPECT_EQ(manager_->GetErrorStack()->entry(0).code, -11);
    EXPECT_EQ(manager_->GetErrorStack()->entry(0).level, 2);
    EXPECT_EQ(GetPendingErrorKind(), 1u);
    EXPECT_EQ(Gumo::GetLeagueRecord()->rate, 2000);
    EXPECT_EQ(Gumo::GetLeagueRecord()->leagueFlags & Gumo::kLeagueMatchInProgress, 0);
}

TEST_F(ManagerTest, LeagueAndRoomResults) {
    StartLeagueMatch();
    FakeMatching& m = *factory_->matching;
    EXPECT_EQ(m.GetLeagueStake(), BaseMatchingInet::kNoStake);
    Gumo::PlayerSettingRecord self = *Gumo::GetPlayerSetting(0);
    self.flags = static_cast<uint16_t>(Gumo::kFlagSetWon | Gumo::kNormalHandicap);
    Gumo::SetPlayerSetting(0, self);
    manager_->ReportMatchResult(1, 0, 0);
    Gumo::LeagueRecord* r = Gumo::GetLeagueRecord();
    EXPECT_EQ(r->rate, 2018);
    EXPECT_EQ(r->leagueCount, 1);
    EXPECT_EQ(r->leagueWins, 1);
    EXPECT_EQ(r->leagueFlags & Gumo::kLeagueMatchInProgress, 0);
    // The opponent's published rate decides; a missing opponent counts as the own rate.
    m.info[1].rate = 2400;
    // Beginning the match again takes over the opponent's new rate of 2400; with false the mark
    // stays off.
    m.BeginLeagueMatch(false);
    EXPECT_EQ(r->leagueFlags & Gumo::kLeagueMatchInProgress, 0) << "an unsaved match sets no mark";
    self.flags = Gumo::kNormalHandicap;
    Gumo::SetPlayerSetting(0, self);
    Gumo::PlayerSettingRecord other = *Gumo::GetPlayerSetting(1);
    other.flags = static_cast<uint16_t>(Gumo::kFlagSetWon | Gumo::kNormalHandicap);
    Gumo::SetPlayerSetting(1, other);
    manager_->ReportMatchResult(1, 0, 0);
    // The gap is 2400 - 2018 = 382, and 2018 - 4.795 = 2013.2. A loss against a much stronger
    // player costs little.
    EXPECT_EQ(r->rate, 2013);  // (-0.05 - 1 / (10^(382 / 400) + 1)) * 32 = -4.795
    m.present[1] = false;
    manager_->ReportMatchResult(1, 1, 0);
    // 2013 - 17.6 = 1995.4, rounded to 1995: between equal rates a loss costs as much as a win
    // gains.
    EXPECT_EQ(r->rate, 1995);  // against its own rate: -17.6
    manager_->SetRoomMode();
    self.flags = Gumo::kFlagSetWon;
    Gumo::SetPlayerSetting(0, self);
    manager_->ReportMatchResult(1, 0, 0);
    EXPECT_EQ(r->roomCount, 1);
    EXPECT_EQ(r->roomWins, 1);
    // The room result went to the room counters, so the three league results remain three.
    EXPECT_EQ(r->leagueCount, 3);
}

TEST_F(ManagerTest, TheStakeComesFromBothPublishedInfos) {
    StartLeagueMatch();
    FakeMatching& m = *factory_->matching;
    // Rank 4 with 3 wins and a promotion chance makes this a promotion match, but just while the
    // opponent's info can be read: with slot 1 gone the same own numbers give no stake.
    m.info[0].leagueRank = 4;
    m.info[0].rankWins = 3;
    m.info[0].promotionChances = 1;
    m.BeginLeagueMatch(true);
    EXPECT_EQ(m.GetLeagueStake(), BaseMatchingInet::kPromotionMatch);
    m.present[1] = false;
    m.BeginLeagueMatch(true);
    EXPECT_EQ(m.GetLeagueStake(), BaseMatchingInet::kNoStake);
    Gumo::GetLeagueRecord()->rank = 5;
    Gumo::GetLeagueRecord()->rankLosses = 14;
    EXPECT_EQ(m.GetWaitMessageId(0), 0u);
    EXPECT_EQ(m.GetWaitMessageId(1), 2u);
}

}  // namespace
}  // namespace gumo::net
