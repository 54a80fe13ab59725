// The rating books of a league match that does not end well, with real programs: two game
// instances meet in a league lobby through one real store hub, and then the hub dies, or the
// guest's game is killed before or after play began (and starts again later, with its save
// folder and identity); or a guest's game ends between its queue's start and the match, its owner
// a headless member of the test that never lets the queues meet. After each, every player's
// rating in the save file and the player's score on the hub's boards agree: nobody gains from a
// hub that went down, the player who stays after the other side's game died gains the win on
// both, and the penalty of the match left unfinished is booked on both when the guest signs in
// again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/game/online/league_rules.h"
#include "tests/online_road/game_instances.h"
#include "tests/online_road/hub_client.h"

namespace gumo::test {
namespace league_rating_road_test {

constexpr int kRunSeconds = 600;
constexpr int kStart = 2000;

fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("gumo_rating_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// From a fresh save to the league search (the top menu's league panel, the league entry's start):
// the player then waits in the league waiting room of the lobby it found or made.
std::vector<KeyStep> LeagueSearchKeys() {
    std::vector<KeyStep> k = RoadToTopMenu();
    for (int frame : {180, 300, 380}) k.push_back({frame, "Return"});
    return k;
}

// To the league search, ready in the waiting room, and through character select and the
// settings with a held decide now and then; in the match nobody presses anything.
std::vector<KeyStep> LeagueStartKeys() {
    std::vector<KeyStep> k = LeagueSearchKeys();
    k.push_back(WaitFor("online: league waiting room for lobby"));
    k.push_back(Held(120, "Return", 8));
    k.push_back(WaitFor("charaselect: every member is here"));
    for (int f = 60; f <= 600; f += 90) k.push_back(Held(f, "Return", 8));
    return k;
}

// A later start of a game that has been online before: title, main menu (no first-visit notice
// now, the cursor on its first panel), down and right to the internet panel, decide. The
// sign-in runs as the online menus open.
std::vector<KeyStep> BackOnlineKeys() {
    return {WaitFor("scene 3 (title)"),     {60, "Return"},  {80, "Return"},
            WaitFor("scene 5 (main menu)"), {140, "Down"},   {160, "Right"}, {200, "Return"}};
}

// The rating and abandon counter of the league record in a game's save file (0xFFFF when the
// file cannot be read): the network block starts at byte 2048, the league record at its 1512.
struct SavedLeague {
    int rate = 0xFFFF;
    int abandons = -1;
    int flags = -1;
    bool operator==(const SavedLeague&) const = default;
};
SavedLeague ReadSavedLeague(const fs::path& instanceDir) {
    std::ifstream in(instanceDir / "data" / "GumoGumoTarvexium" / "data.bin", std::ios::binary);
    uint8_t record[36] = {};
    in.seekg(2048 + 1512);
    in.read(reinterpret_cast<char*>(record), sizeof record);
    SavedLeague out;
    if (!in) return out;
    out.rate = record[0] | (record[1] << 8);
    out.flags = record[14];
    out.abandons = record[18];
    return out;
}

// A user's score on a board of the hub's database (-1: no entry).
int64_t BoardScore(const fs::path& dir, const std::string& board, uint64_t user) {
    int64_t score = -1;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dir / "hub" / "storehub.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        const char* sql =
            "SELECT e.score FROM entries e JOIN boards b ON b.id = e.board WHERE b.name = ? AND e.user = ?";
        if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(q, 1, board.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(q, 2, static_cast<sqlite3_int64>(user));
            if (sqlite3_step(q) == SQLITE_ROW) score = sqlite3_column_int64(q, 0);
        }
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return score;
}

uint64_t UserOf(const GameInstance& g) {
    const std::string id = g.LineAfter("a new identity was made (user ");
    return id.empty() ? 0 : std::stoull(id);
}

// The player's save and the boards show the expected rating, and the save the expected abandon
// counter. A new player's first profile puts the starting rating on the whole country's board
// only; a rating uploaded since (a result, a penalty) is on the hometown's board too, so a player
// still at the start may have no hometown entry. Saves and uploads may still be on their way:
// read until they show it, for a minute at most.
void ExpectBooks(const fs::path& dir, const std::string& name, uint64_t user, int rate, int abandons) {
    SCOPED_TRACE(name);
    SavedLeague saved;
    int64_t country = -1, hometown = -1;
    auto hometownAgrees = [&] { return hometown == rate || (rate == kStart && hometown == -1); };
    for (int tries = 0; tries < 600; ++tries) {
        saved = ReadSavedLeague(dir / name);
        country = BoardScore(dir, "Ranking_Area_0", user);
        hometown = BoardScore(dir, "Ranking_Area_48", user);
        if (saved.rate == rate && saved.abandons == abandons && country == rate && hometownAgrees()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(saved.rate, rate) << "the save's rating";
    EXPECT_EQ(saved.abandons, abandons) << "the save's abandon counter";
    EXPECT_EQ(saved.flags & 1, 0) << "no league match left marked in the save";
    EXPECT_EQ(country, rate) << "the country's board";
    EXPECT_TRUE(hometownAgrees()) << "the hometown's board holds " << hometown;
}

// Alice makes the league lobby, Bob joins it; both go on to the match.
struct LeagueStart {
    explicit LeagueStart(const std::string& name)
        : dir(FreshDir(name)), hub(dir), alice(dir, "alice", hub.Address(), "3101", "Alice", LeagueStartKeys(), 20000, Small()) {
        if (!alice.process().WaitForErr("online: in league lobby", kRunSeconds)) return;
        bob = std::make_unique<GameInstance>(dir, "bob", hub.Address(), "3102", "Bob", LeagueStartKeys(), 20000, Small());
        started = true;
    }
    // The roads read logs, saves and the hub's database, not pictures.
    static std::map<std::string, std::string> Small() { return {{"GUMO_HEADLESS_FRAME", "160x90"}}; }

    fs::path dir;
    StoreHub hub;
    GameInstance alice;
    std::unique_ptr<GameInstance> bob;
    bool started = false;
};

// The hub dies while the first round is played: each player loses the hub, not the other player.
// Nobody is credited (before, both saves gained 32 points that no board ever saw).
TEST(LeagueRatingRoad, AHubThatDiesMidMatchMovesNoRating) {
    LeagueStart road("hub_dies");
    ASSERT_TRUE(road.hub.Ready());
    ASSERT_TRUE(road.started) << road.alice.Log();
    GameInstance& alice = road.alice;
    GameInstance& bob = *road.bob;
    for (GameInstance* g : {&alice, &bob})
        ASSERT_TRUE(g->process().WaitForErr("match: online round starts", kRunSeconds)) << g->Log();
    const uint64_t aliceId = UserOf(alice), bobId = UserOf(bob);
    // Both boards hold the new players' first ratings before the hub goes.
    EXPECT_EQ(BoardScore(road.dir, "Ranking_Area_0", aliceId), kStart);
    EXPECT_EQ(BoardScore(road.dir, "Ranking_Area_0", bobId), kStart);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    road.hub.Kill();
    for (GameInstance* g : {&alice, &bob})
        ASSERT_TRUE(g->process().WaitForErr("online: network error screen", kRunSeconds)) << g->Log();
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the saves written after the error
    for (GameInstance* g : {&alice, &bob}) g->process().Kill();
    for (GameInstance* g : {&alice, &bob}) EXPECT_NE(g->Log().find("matching: the league match counts from here"), std::string::npos) << g->Log();
    ExpectBooks(road.dir, "alice", aliceId, kStart, 0);
    ExpectBooks(road.dir, "bob", bobId, kStart, 0);
}

// The guest's game is killed in character select, once the match counts: the owner, told by the
// hub that the guest left, gains the win's 32 points though play never began (its league match
// was under way from the queue's start). When the guest's game starts again and signs in, the
// penalty of the unfinished match lowers its rating by 32, in the save and on the boards at once.
TEST(LeagueRatingRoad, AGuestKilledBeforePlayBeganCreditsTheOwnerAndPaysThePenalty) {
    LeagueStart road("before_play");
    ASSERT_TRUE(road.hub.Ready());
    ASSERT_TRUE(road.started) << road.alice.Log();
    GameInstance& alice = road.alice;
    ASSERT_TRUE(road.bob->process().WaitForErr("charaselect: every member is here", kRunSeconds)) << road.bob->Log();
    ASSERT_NE(road.bob->Log().find("matching: the league match counts from here"), std::string::npos) << road.bob->Log();
    const uint64_t aliceId = UserOf(alice), bobId = UserOf(*road.bob);
    road.bob->process().Kill();
    EXPECT_EQ(road.bob->Log().find("match: online round starts"), std::string::npos) << "play had not begun";
    ASSERT_TRUE(alice.process().WaitForErr("online: network error screen", kRunSeconds)) << alice.Log();
    ExpectBooks(road.dir, "alice", aliceId, Gumo::Online::AddRateBonus(kStart, Gumo::kMaxRate), 0);
    // The guest's save still holds the unfinished match; its board the old rating.
    EXPECT_EQ(ReadSavedLeague(road.dir / "bob").flags & 1, 1);
    EXPECT_EQ(BoardScore(road.dir, "Ranking_Area_0", bobId), kStart);
    GameInstance again(road.dir, "bob", road.hub.Address(), "3102", "Bob", BackOnlineKeys(), 6000, LeagueStart::Small());
    ASSERT_TRUE(again.process().WaitForErr("online: the penalty of an unfinished league match lowers the rating to 1968",
                                           kRunSeconds))
        << again.Log();
    ExpectBooks(road.dir, "bob", bobId, kStart - 32, 3);
    again.process().Kill();
    alice.process().Kill();
}

// The guest's game is killed while the first round is played: the owner, still connected, is
// told by the hub that the guest left and gains the win's 32 points, in the save and on the
// boards. The guest pays the penalty on both when it signs in again.
TEST(LeagueRatingRoad, AGuestKilledAfterPlayBeganCreditsTheOwnerAndPaysThePenalty) {
    LeagueStart road("after_play");
    ASSERT_TRUE(road.hub.Ready());
    ASSERT_TRUE(road.started) << road.alice.Log();
    GameInstance& alice = road.alice;
    ASSERT_TRUE(road.bob->process().WaitForErr("match: online round starts", kRunSeconds)) << road.bob->Log();
    ASSERT_TRUE(alice.process().WaitForErr("match: online round starts", kRunSeconds)) << alice.Log();
    const uint64_t aliceId = UserOf(alice), bobId = UserOf(*road.bob);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    road.bob->process().Kill();
    ASSERT_TRUE(alice.process().WaitForErr("online: network error screen", kRunSeconds)) << alice.Log();
    ExpectBooks(road.dir, "alice", aliceId, Gumo::Online::AddRateBonus(kStart, Gumo::kMaxRate), 0);
    EXPECT_EQ(BoardScore(road.dir, "Ranking_Area_0", bobId), kStart);
    GameInstance again(road.dir, "bob", road.hub.Address(), "3102", "Bob", BackOnlineKeys(), 6000, LeagueStart::Small());
    ASSERT_TRUE(again.process().WaitForErr("online: the penalty of an unfinished league match lowers the rating to 1968",
                                           kRunSeconds))
        << again.Log();
    ExpectBooks(road.dir, "bob", bobId, kStart - 32, 3);
    again.process().Kill();
    alice.process().Kill();
    EXPECT_EQ(alice.Log().find("[error]"), std::string::npos) << alice.Log();
}

// The guest's game ends after its queue started and before the match: the owner (a headless
// member of the test's own process) sends the league waiting room's start command but starts no
// queue, so the guest's queue never meets it and the match never counts for play on. The league
// mark is in the guest's save from the queue's start all the same: when the guest's game starts
// again and signs in, the penalty of the unfinished match is booked in the save and on the boards.
TEST(LeagueRatingRoad, AGuestEndedAfterItsQueueStartedPaysThePenaltyAtTheNextSignIn) {
    const fs::path dir = FreshDir("queue_started");
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    Gumo::ResetNetworkSaveRecord(Gumo::GetNetworkSaveRecord());  // the owner's league record: 2000
    fs::create_directories(dir / "owner");
    auto owner = HubClient::ConnectTcp(hub.Address(), "3103", "Owner", (dir / "owner").string() + "/");
    ASSERT_TRUE(owner->RunUntil([&] { return owner->state() == HubClient::State::kIdle; }, 60)) << owner->EventText();
    ASSERT_TRUE(owner->MakeLeagueLobby(0));
    ASSERT_TRUE(owner->RunUntil([&] { return owner->state() == HubClient::State::kWaiting; }, 60)) << owner->EventText();

    GameInstance bob(dir, "bob", hub.Address(), "3102", "Bob", LeagueSearchKeys(), 20000, LeagueStart::Small());
    auto logged = [&](const char* text) { return bob.Log().find(text) != std::string::npos; };
    ASSERT_TRUE(owner->RunUntil([&] { return logged("online: league waiting room for lobby"); }, kRunSeconds)) << bob.Log();
    // The start command goes out now and then until the guest's waiting room has taken it.
    int frames = 0;
    ASSERT_TRUE(owner->RunUntil(
        [&] {
            if (++frames % 30 == 0) owner->SendLeagueStart();
            return logged("matching: a league match is under way (marked in the save)");
        },
        120))
        << bob.Log() << owner->EventText();
    // The game ends once the mark is on the disk, before the waiting room's countdown leads on.
    ASSERT_TRUE(owner->RunUntil([&] { return (ReadSavedLeague(dir / "bob").flags & 1) != 0; }, 20));
    bob.process().Kill();
    EXPECT_FALSE(logged("matching: the league match counts from here")) << "the queues never met";
    EXPECT_FALSE(logged("charaselect:")) << "ended before the match";
    const uint64_t bobId = UserOf(bob);
    EXPECT_EQ(BoardScore(dir, "Ranking_Area_0", bobId), kStart);
    owner.reset();

    GameInstance again(dir, "bob", hub.Address(), "3102", "Bob", BackOnlineKeys(), 6000, LeagueStart::Small());
    ASSERT_TRUE(again.process().WaitForErr("online: the penalty of an unfinished league match lowers the rating to 1968",
                                           kRunSeconds))
        << again.Log();
    ExpectBooks(dir, "bob", bobId, kStart - 32, 3);
    again.process().Kill();
}

}  // namespace league_rating_road_test
}  // namespace gumo::test
