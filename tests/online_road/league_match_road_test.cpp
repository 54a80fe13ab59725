// The league road end to end with real programs: two game instances meet in a league lobby through
// one real store hub, get ready in the league waiting room, pass character select and play the
// match in lock-step; both logs must show the same winner of the first round.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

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

// To the league search (as the lobby meeting test), one decide on the waiting room's ready button;
// once the match starts, a decide every 90 frames (character select, the pre-game settings). The
// loser soft-drops its pieces (Down, every 4 frames) once the match runs, so the first round ends
// soon.
std::vector<KeyStep> LeagueRoad(bool loser) {
    std::vector<KeyStep> k = RoadToTopMenu();
    for (int frame : {180, 300, 380}) k.push_back({frame, "Return"});
    k.push_back(WaitFor("online: league waiting room for lobby"));
    k.push_back({120, "Return"});
    k.push_back(WaitFor("online: league match starts"));
    for (int f = 240; f < 6000; f += 90) {
        k.push_back({f, "Return"});
        if (!loser || f < 540) continue;
        for (int d = f + 6; d < f + 86; d += 4) k.push_back({d, "Down"});
    }
    return k;
}

// The winners of the online rounds, in order.
std::vector<std::string> RoundWinners(const std::string& log) {
    std::vector<std::string> out;
    const std::string key = "match: online round over, winner team ";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
        out.push_back(log.substr(at + key.size(), log.find('\n', at) - at - key.size()));
    return out;
}

TEST(OnlineLeagueRoad, TwoPlayersPlayTheSameLeagueRounds) {
    const fs::path dir = FreshDir("league_match");
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    // Bob starts once Alice waits in a league lobby of her own, and joins it.
    constexpr int kFrames = 9000;
    GameInstance alice(dir, "alice", hub.Address(), "3101", "Alice", LeagueRoad(true), kFrames);
    ASSERT_TRUE(alice.process().Started());
    ASSERT_TRUE(alice.process().WaitForErr("online: in league lobby", kRunSeconds)) << alice.Log();
    GameInstance bob(dir, "bob", hub.Address(), "3102", "Bob", LeagueRoad(false), kFrames);
    ASSERT_TRUE(bob.process().Started());
    // Both have played the first round once both logs show its end.
    const std::string roundOver = "match: online round over";
    ASSERT_TRUE(alice.process().WaitForErr(roundOver, kRunSeconds)) << alice.Log();
    ASSERT_TRUE(bob.process().WaitForErr(roundOver, 120)) << bob.Log();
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
    }
    const std::vector<std::string> winnersA = RoundWinners(a), winnersB = RoundWinners(b);
    ASSERT_FALSE(winnersA.empty());
    ASSERT_FALSE(winnersB.empty());
    const size_t common = std::min(winnersA.size(), winnersB.size());
    EXPECT_EQ(std::vector<std::string>(winnersA.begin(), winnersA.begin() + static_cast<long>(common)),
              std::vector<std::string>(winnersB.begin(), winnersB.begin() + static_cast<long>(common)));
    // The player who dropped its pieces lost the round (Alice is member 0, Bob member 1).
    EXPECT_EQ(winnersA.front(), "1");
}

}  // namespace
}  // namespace gumo::test
