// The league road end to end with real programs: two game instances meet in a league lobby through
// one real store hub, get ready in the league waiting room, pass character select and play the
// match in lock-step to its end; both logs must show the same round winners, both come back to
// the network top menu, and the hub's rate boards hold the new ratings of both players.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "src/game/online/league_rules.h"
#include "tests/online_road/game_instances.h"

namespace gumo::test {
namespace {

constexpr int kRunSeconds = 600;

fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("gumo_online_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// What the winner does at the end menu of the league road (kNobodyChooses: neither player
// chooses until the menu's time to choose has run out).
enum class Winner { kPlaysOn, kUndecided, kNobodyChooses };

// The keys of the league road, every step after the search waiting on the log: to the league
// search (as the lobby meeting test), a held decide on the waiting room's ready button; in
// character select a held decide now and then (a player faster than its peer reads its keys only
// on the frames that step the lock-step queue, so a press lasts several frames). The loser
// soft-drops with V (a key the menus do not read) every four frames from the end of character
// select on, so the first round ends soon; at the end menu it goes down to "leave" and leaves (ten
// seconds after the menu opened when the winner plays on, four otherwise). The winner plays on at
// once, or chooses nothing until it is told that the loser left, and then leaves. When nobody
// chooses, both wait until they are told that the time to choose ran out, and then leave.
// unequal: the peers run at unequal frame rates, and the faster one spends many more frames in the
// match: the drops go on four times as long.
std::vector<KeyStep> LeagueRoad(bool loser, Winner winner, bool unequal = false) {
    std::vector<KeyStep> k = RoadToTopMenu();
    for (int frame : {180, 300, 380}) k.push_back({frame, "Return"});
    k.push_back(WaitFor("online: league waiting room for lobby"));
    k.push_back(Held(120, "Return", 8));
    k.push_back(WaitFor("charaselect: every member is here"));
    for (int f = 60; f <= 600; f += 90) k.push_back(Held(f, "Return", 8));
    k.push_back(WaitFor("charaselect: every member leaves"));
    if (loser)
        for (int f = 6; f < 24000 * (unequal ? 4 : 1); f += 4) k.push_back({f, "V"});
    k.push_back(WaitFor("match: online end menu open"));
    auto leave = [&k](int from) {
        int f = from;
        for (int d = 0; d < 3; ++d, f += 40) k.push_back(Held(f, "Down", 6));
        k.push_back(Held(f + 40, "Return", 8));
    };
    if (winner == Winner::kNobodyChooses) {
        k.push_back(WaitFor("match: the time to choose ran out"));
        leave(120);
    } else if (loser) {
        // Long after the winner's play on (it must come first); soon before an undecided winner.
        leave(winner == Winner::kPlaysOn ? 600 : 240);
    } else if (winner == Winner::kPlaysOn) {
        k.push_back(Held(90, "Return", 8));
    } else {
        k.push_back(WaitFor("match: end menu notice 19"));
        leave(120);
    }
    return k;
}

// The frames a log's end-menu notice (message) came after its news (the other player gone, or its
// choice) was known; -1 without such a notice after the end menu opened.
int NoticeFramesAfterItsNews(const std::string& log, int message) {
    const std::string key = "match: end menu notice " + std::to_string(message) + " (told ";
    const size_t at = log.find(key, log.find("match: online end menu open"));
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + key.size());
}

// The scores of a board of the hub's database by user ("board" as the hub names it).
std::map<uint64_t, int64_t> BoardScores(const fs::path& database, const std::string& board) {
    std::map<uint64_t, int64_t> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        const char* sql = "SELECT e.user, e.score FROM entries e JOIN boards b ON b.id = e.board WHERE b.name = ?";
        if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(q, 1, board.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(q) == SQLITE_ROW)
                out[static_cast<uint64_t>(sqlite3_column_int64(q, 0))] = sqlite3_column_int64(q, 1);
        }
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return out;
}

// The statistics the hub keeps of a user ("name" as the game stores them), 0 when none.
int64_t HubStat(const fs::path& dir, uint64_t user, const std::string& name) {
    int64_t value = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dir / "hub" / "storehub.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM stats WHERE user = ? AND name = ?", -1, &q, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(q, 1, static_cast<sqlite3_int64>(user));
            sqlite3_bind_text(q, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(q) == SQLITE_ROW) value = sqlite3_column_int64(q, 0);
        }
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return value;
}

// Both boards the road's players upload to (the whole country's and the hometown's) hold the
// expected scores; the uploads may still be on their way to the hub, so the boards are read until
// they do or a minute went.
void ExpectLeagueBoards(const fs::path& dir, const std::map<uint64_t, int64_t>& expected) {
    for (const char* board : {"Ranking_Area_0", "Ranking_Area_48"}) {
        std::map<uint64_t, int64_t> scores;
        for (int tries = 0; tries < 600; ++tries) {
            scores = BoardScores(dir / "hub" / "storehub.sqlite3", board);
            if (scores == expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(scores, expected) << board;
    }
}

// The winners of the online rounds, in order.
std::vector<std::string> RoundWinners(const std::string& log) {
    std::vector<std::string> out;
    const std::string key = "match: online round over, winner team ";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
        out.push_back(log.substr(at + key.size(), log.find('\n', at) - at - key.size()));
    return out;
}

// The environment that holds an instance to fps frames a second (0: none, the usual 60).
std::map<std::string, std::string> MaxFps(int fps) {
    if (fps <= 0) return {};
    return {{"GUMO_MAX_FPS", std::to_string(fps)}};
}

// The same with the smallest frames: the road reads logs only.
std::map<std::string, std::string> SmallFrames(int fps) {
    std::map<std::string, std::string> env = MaxFps(fps);
    env["GUMO_HEADLESS_FRAME"] = "160x90";
    return env;
}

// Alice and Bob play the league road, each held to its frame rate (0: the usual 60); Alice loses
// and leaves from the end menu, Bob plays on or chooses nothing (winner).
void PlayLeagueRoad(const std::string& name, int aliceFps, int bobFps, Winner winner = Winner::kPlaysOn) {
    const fs::path dir = FreshDir(name);
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    // Bob starts once Alice waits in a league lobby of her own, and joins it. A peer faster than the
    // other spends many more frames waiting in the lock-step match.
    const bool unequal = aliceFps > 0 || bobFps > 0;
    const int kFrames = unequal ? 60000 : 20000;
    GameInstance alice(dir, "alice", hub.Address(), "3101", "Alice", LeagueRoad(true, winner, unequal), kFrames, SmallFrames(aliceFps));
    ASSERT_TRUE(alice.process().Started());
    ASSERT_TRUE(alice.process().WaitForErr("online: in league lobby", kRunSeconds)) << alice.Log();
    GameInstance bob(dir, "bob", hub.Address(), "3102", "Bob", LeagueRoad(false, winner, unequal), kFrames, SmallFrames(bobFps));
    ASSERT_TRUE(bob.process().Started());
    // The match is over once both are back on the network top menu (the loser leaves its end menu
    // first; the winner, told so on its own end menu, follows).
    // (An instance held to 10 frames a second takes minutes for the road.)
    const int waitSeconds = (unequal ? 4 : 2) * kRunSeconds;
    for (GameInstance* g : {&alice, &bob})
        ASSERT_TRUE(g->process().WaitForErr("scene 17 (network top menu)", waitSeconds)) << g->Log();
    alice.process().Kill();
    bob.process().Kill();
    const std::string a = alice.Log(), b = bob.Log();
    for (const std::string* log : {&a, &b}) {
        EXPECT_NE(log->find("online: league waiting room for lobby"), std::string::npos) << *log;
        EXPECT_TRUE(log->find("online: both players ready") != std::string::npos ||
                    log->find("online: league start command received") != std::string::npos)
            << *log;
        EXPECT_NE(log->find("online: league match set up"), std::string::npos) << *log;
        EXPECT_EQ(log->find("[error]"), std::string::npos) << *log;
        // The match is played as an online league match: its menu link is the network layer's,
        // the online sounds are loaded, the result shows on the league display and counts as a
        // league play.
        EXPECT_NE(log->find("online match: the menu link is installed (internet, league match)"), std::string::npos) << *log;
        EXPECT_NE(log->find("match: online sound set 19 loaded"), std::string::npos) << *log;
        EXPECT_NE(log->find("match: the league display shows the result"), std::string::npos) << *log;
        EXPECT_NE(log->find("match: an online league match is counted"), std::string::npos) << *log;
        EXPECT_EQ(log->find("match: link level"), std::string::npos) << "no link level in a league match";
        // Nobody's connection was lost: the end menu told the winner, no error screen did.
        EXPECT_EQ(log->find("scene 23 (network error)"), std::string::npos) << *log;
    }
    const std::vector<std::string> winnersA = RoundWinners(a), winnersB = RoundWinners(b);
    ASSERT_FALSE(winnersA.empty());
    ASSERT_FALSE(winnersB.empty());
    const size_t common = std::min(winnersA.size(), winnersB.size());
    EXPECT_EQ(std::vector<std::string>(winnersA.begin(), winnersA.begin() + static_cast<long>(common)),
              std::vector<std::string>(winnersB.begin(), winnersB.begin() + static_cast<long>(common)));
    // The player who dropped its pieces lost every round (Alice is member 0, Bob member 1).
    for (const std::string& w : winnersA) EXPECT_EQ(w, "1");
    for (const std::string* log : {&a, &b})
        EXPECT_LT(log->find("match: online round over"), log->rfind("scene 17 (network top menu)")) << *log;
    EXPECT_NE(a.find("match: online end menu item 7 chosen"), std::string::npos) << a;
    if (winner == Winner::kNobodyChooses) {
        // The menu whose countdown ran out first left the lobby: each side is told that the time
        // ran out (its own, or the other's), by the words and in the log; nobody is told that the
        // other left, nobody chose play on, and play on is no longer offered; both leave.
        int ownTime = 0;
        for (const std::string* log : {&a, &b}) {
            const size_t menu = log->find("match: online end menu open");
            const size_t ran = log->find("match: the time to choose ran out", menu);
            const int own = NoticeFramesAfterItsNews(*log, 27), other = NoticeFramesAfterItsNews(*log, 28);
            EXPECT_NE(ran, std::string::npos) << *log;
            EXPECT_TRUE(own >= 0 || other >= 0) << *log;
            EXPECT_LE(std::max(own, other), 600) << *log;
            ownTime += own >= 0 ? 1 : 0;
            EXPECT_EQ(log->find("match: end menu notice 19", menu), std::string::npos) << *log;
            EXPECT_EQ(log->find("match: a member of the match has left the lobby", menu), std::string::npos) << *log;
            EXPECT_EQ(log->find("online match: the end menu's choice 1 is announced"), std::string::npos) << *log;
            EXPECT_NE(log->find("pause menu: play on and the rematch are no longer offered", ran), std::string::npos)
                << *log;
            EXPECT_NE(log->find("match: online end menu item 7 chosen", ran), std::string::npos) << *log;
        }
        EXPECT_GE(ownTime, 1) << "the first menu out of time tells its player so\n" << a << b;
        const std::string leaving = "online match: the end menu's time to choose ran out; leaving the lobby";
        EXPECT_TRUE(a.find(leaving) != std::string::npos || b.find(leaving) != std::string::npos) << a << b;
    } else {
        // The winner's end menu shows that the loser left, within the connection time-out of its
        // news: under the waiting notice after playing on, or while choosing; play on then leaves
        // the lobby for the network top menu, and an undecided winner is no longer offered it.
        const int frames = NoticeFramesAfterItsNews(b, 19);
        EXPECT_GE(frames, 0) << b;
        EXPECT_LE(frames, 600) << b;
    }
    if (winner == Winner::kPlaysOn) {
        const size_t playOn = b.find("online match: the end menu's choice 1 is announced");
        const size_t leaving = b.find("match: online end menu item 7 chosen", playOn);
        EXPECT_NE(playOn, std::string::npos) << b;
        EXPECT_NE(leaving, std::string::npos) << "play on turned into leaving the lobby\n" << b;
        EXPECT_LT(leaving, b.rfind("scene 17 (network top menu)")) << b;
    } else if (winner == Winner::kUndecided) {
        const size_t told = b.find("match: end menu notice 19", b.find("match: online end menu open"));
        const size_t off = b.find("pause menu: play on and the rematch are no longer offered", told);
        const size_t leaving = b.find("match: online end menu item 7 chosen", told);
        EXPECT_NE(off, std::string::npos) << b;
        EXPECT_NE(leaving, std::string::npos) << b;
        EXPECT_EQ(b.find("online match: the end menu's choice 1 is announced"), std::string::npos) << b;
    }
    // The hub's boards (the whole country's and the hometown's) hold the ratings after one match
    // between two new players: Bob won, Alice lost, neither with a handicap.
    const uint64_t aliceId = std::stoull(alice.LineAfter("a new identity was made (user "));
    const uint64_t bobId = std::stoull(bob.LineAfter("a new identity was made (user "));
    // One league match each, no room match (the hub has the achievements' statistics).
    for (uint64_t user : {aliceId, bobId}) {
        EXPECT_EQ(HubStat(dir, user, "NUM_PLAY_LEAGUE"), 1) << user;
        EXPECT_EQ(HubStat(dir, user, "NUM_PLAY_CLUB"), 0) << user;
        EXPECT_EQ(HubStat(dir, user, "NUM_PLAY_MATCH"), 1) << user;
    }
    constexpr int32_t kStart = 2000;
    const int64_t won = Gumo::Online::UpdateRate(kStart, kStart, 0, true);
    const int64_t lost = Gumo::Online::UpdateRate(kStart, kStart, 0, false);
    ExpectLeagueBoards(dir, {{aliceId, lost}, {bobId, won}});
}

// The winner plays on while the loser still chooses; the loser leaves.
TEST(OnlineLeagueRoad, TwoPlayersPlayTheSameLeagueRounds) { PlayLeagueRoad("league_match", 0, 0); }

// The winner chooses nothing; the loser leaves: the winner's end menu says so and no longer offers
// play on.
TEST(OnlineLeagueRoad, AnUndecidedWinnerIsToldTheLoserLeft) {
    PlayLeagueRoad("league_undecided", 0, 0, Winner::kUndecided);
}

// The owner leaves the league waiting room while its countdown runs (its program ends): the guest,
// left alone and now the lobby's owner, is told and can go back out of the room.
TEST(OnlineLeagueRoad, AGuestWhoseOwnerLeftDuringTheCountdownGoesBack) {
    const fs::path dir = FreshDir("league_owner_gone");
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    std::vector<KeyStep> ak = RoadToTopMenu();
    for (int frame : {180, 300, 380}) ak.push_back({frame, "Return"});
    std::vector<KeyStep> bk = ak;
    bk.push_back(WaitFor("online: league owner left"));
    bk.push_back(Held(120, "Escape", 8));
    GameInstance alice(dir, "alice", hub.Address(), "3101", "Alice", ak, 20000, SmallFrames(0));
    ASSERT_TRUE(alice.process().Started());
    ASSERT_TRUE(alice.process().WaitForErr("online: in league lobby", kRunSeconds)) << alice.Log();
    GameInstance bob(dir, "bob", hub.Address(), "3102", "Bob", bk, 20000, SmallFrames(0));
    ASSERT_TRUE(bob.process().Started());
    // Both wait in the room; the countdown (30 steps of 61 frames) starts once both cards are in.
    ASSERT_TRUE(bob.process().WaitForErr("online: league waiting room for lobby", kRunSeconds)) << bob.Log();
    ASSERT_TRUE(alice.process().WaitForErr("online: league member 1 arrived", kRunSeconds)) << alice.Log();
    sleep(5);
    alice.process().Kill();
    ASSERT_TRUE(bob.process().WaitForErr("online: league owner left", kRunSeconds)) << bob.Log();
    EXPECT_TRUE(bob.process().WaitForErr("online: leaving the league waiting room", 120)) << bob.Log();
    bob.process().Kill();
    const std::string b = bob.Log();
    EXPECT_EQ(b.find("online: league match set up"), std::string::npos) << b;
    EXPECT_EQ(b.find("[error]"), std::string::npos) << b;
}

// The same road on unequal machines: the loser (Alice) at 10 frames a second and the winner at 45,
// then the other way round; the loser leaves from the end menu. At 10/45 the winner, who played on
// at once, is told under the waiting notice and leaves for the network top menu. At 45/10 the
// loser has left before the winner's menu shows: the winner is told so at once and is no longer
// offered play on, so it leaves as an undecided winner does. Repeated with GUMO_ROAD_REPEAT=N.
TEST(OnlineLeagueRoad, DISABLED_TheLoserLeavesTheEndMenuAtUnequalFrameRates) {
    RepeatRoad("league_leave_fps", [](const std::string& name) {
        PlayLeagueRoad(name + "_10_45", 10, 45);
        PlayLeagueRoad(name + "_45_10", 45, 10, Winner::kUndecided);
    });
}

// Nobody chooses at the end menu: its countdown (30 counts of 61 frames) runs out, the menu leaves
// the lobby, and both players are told that the time ran out, not that the other left. Disabled in
// ctest: a whole league match and the countdown take long on a loaded machine. Repeated with
// GUMO_ROAD_REPEAT=N.
TEST(OnlineLeagueRoad, DISABLED_WhenNobodyChoosesBothAreToldTheTimeRanOut) {
    RepeatRoad("league_time", [](const std::string& name) { PlayLeagueRoad(name, 0, 0, Winner::kNobodyChooses); });
}

// The same on unequal machines: the faster side's time runs out before the slower side has seen
// its menu, which is then told at once that the other's time ran out. Repeated with
// GUMO_ROAD_REPEAT=N.
TEST(OnlineLeagueRoad, DISABLED_WhenNobodyChoosesAtUnequalFrameRatesBothAreToldTheTimeRanOut) {
    RepeatRoad("league_time_fps", [](const std::string& name) {
        PlayLeagueRoad(name + "_10_45", 10, 45, Winner::kNobodyChooses);
        PlayLeagueRoad(name + "_45_10", 45, 10, Winner::kNobodyChooses);
    });
}

// The keys of a league road with a rematch, every step after the waiting room waiting on the log:
// to the league search, ready in the waiting room; in character select a held decide now and then
// (a player faster than its peer reads its keys only on the frames that step the lock-step queue,
// so a press lasts several frames). The loser soft-drops with V (a key the menus do not read)
// every four frames from the end of character select on, through both matches. At the first end
// menu both play on; at the second both go down to "leave" and decide.
std::vector<KeyStep> LeagueRematchRoad(bool loser, const char* leaveMenu, int leaveDowns) {
    std::vector<KeyStep> k = RoadToTopMenu();
    for (int frame : {180, 300, 380}) k.push_back({frame, "Return"});
    k.push_back(WaitFor("online: league waiting room for lobby"));
    k.push_back(Held(120, "Return", 8));
    k.push_back(WaitFor("charaselect: every member is here"));
    for (int f = 60; f <= 600; f += 90) k.push_back(Held(f, "Return", 8));
    k.push_back(WaitFor("charaselect: every member leaves"));
    if (loser)
        for (int f = 6; f < 24000; f += 4) k.push_back({f, "V"});
    k.push_back(WaitFor("match: online end menu open"));
    k.push_back(Held(90, "Return", 8));
    k.push_back(WaitFor("match: online round starts"));
    k.push_back(WaitFor(leaveMenu));
    int f = 90;
    for (int d = 0; d < leaveDowns; ++d, f += 40) k.push_back(Held(f, "Down", 6));
    k.push_back(Held(f + 40, "Return", 8));
    return k;
}

// The league road with a rematch at unequal frame rates: Alice (the loser) makes the lobby, Bob
// joins it, each held to its frame rate; they play a match to its result, play on to a rematch, and
// both leave after it. Both logs show the same round winners, both end on the network top menu
// without an error, and the hub's boards hold the ratings of two matches Bob won.
void PlayLeagueRematchRoad(const std::string& name, int aliceFps, int bobFps) {
    const fs::path dir = FreshDir(name);
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    constexpr int kFrames = 60000;
    const char* leaveMenu = "match: online end menu open (kind 39)";
    GameInstance alice(dir, "alice", hub.Address(), "3101", "Alice", LeagueRematchRoad(true, leaveMenu, 3), kFrames,
                       MaxFps(aliceFps));
    ASSERT_TRUE(alice.process().Started());
    ASSERT_TRUE(alice.process().WaitForErr("online: in league lobby", kRunSeconds)) << alice.Log();
    GameInstance bob(dir, "bob", hub.Address(), "3102", "Bob", LeagueRematchRoad(false, leaveMenu, 3), kFrames,
                     MaxFps(bobFps));
    ASSERT_TRUE(bob.process().Started());
    // Two matches of two rounds or more with Alice at 10 frames a second: about 13 minutes on a
    // quiet machine, far more on a loaded one.
    for (GameInstance* g : {&alice, &bob})
        ASSERT_TRUE(g->process().WaitForErr("match: online end menu item 7 chosen", 4 * kRunSeconds)) << g->Log();
    for (GameInstance* g : {&alice, &bob})
        ASSERT_TRUE(g->process().WaitForErr("scene 17 (network top menu)", kRunSeconds)) << g->Log();
    alice.process().Kill();
    bob.process().Kill();
    const std::string a = alice.Log(), b = bob.Log();
    for (const std::string* log : {&a, &b}) {
        EXPECT_EQ(log->find("[error]"), std::string::npos) << *log;
        EXPECT_EQ(log->find("connection lost"), std::string::npos) << *log;
    }
    const std::vector<std::string> winnersA = RoundWinners(a), winnersB = RoundWinners(b);
    EXPECT_EQ(winnersA, winnersB);
    ASSERT_GE(winnersA.size(), 2u);
    for (const std::string& w : winnersA) EXPECT_EQ(w, "1");
    const uint64_t aliceId = std::stoull(alice.LineAfter("a new identity was made (user "));
    const uint64_t bobId = std::stoull(bob.LineAfter("a new identity was made (user "));
    constexpr int32_t kStart = 2000;
    const int32_t won = Gumo::Online::UpdateRate(kStart, kStart, 0, true);
    const int32_t lost = Gumo::Online::UpdateRate(kStart, kStart, 0, false);
    const std::map<uint64_t, int64_t> expected = {{aliceId, Gumo::Online::UpdateRate(lost, won, 0, false)},
                                                  {bobId, Gumo::Online::UpdateRate(won, lost, 0, true)}};
    ExpectLeagueBoards(dir, expected);
}

// The rematch road with the players on unequal machines: Alice at 10 frames a second, Bob at 45.
// Repeated with GUMO_ROAD_REPEAT=N.
TEST(OnlineLeagueRoad, DISABLED_PlayersAtUnequalFrameRates) {
    RepeatRoad("league_slow", [](const std::string& name) { PlayLeagueRematchRoad(name, 10, 45); });
}

// The same road the other way round: the lobby's owner (Alice, the loser) at 45 frames a second,
// the guest at 10. Repeated with GUMO_ROAD_REPEAT=N.
TEST(OnlineLeagueRoad, DISABLED_FastOwnerAndSlowGuest) {
    RepeatRoad("league_fast_owner", [](const std::string& name) { PlayLeagueRematchRoad(name, 45, 10); });
}

}  // namespace
}  // namespace gumo::test
