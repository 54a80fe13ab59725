// The league road end to end with real programs: two game instances meet in a league lobby through
// one real store hub, get ready in the league waiting room, pass character select and the pre-game
// settings, play the match in lock-step to its result and come back to the online menus. Both logs
// must show the same round winners.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/online_road/game_instances.h"

namespace gumo::test {
namespace {

constexpr int kRunSeconds = 840;

fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("gumo_online_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// To the league search (as the lobby meeting test), one decide on the waiting room's ready button,
// then a decide every 90 frames: character select, the pre-game settings, the match's result. The
// loser hard-drops its pieces (Space, every 30 frames) once the match runs, so the rounds end soon.
std::vector<KeyStep> LeagueRoad(int shift, int readyFrame, int frames, bool loser) {
    std::vector<KeyStep> k = RoadToTopMenu(shift);
    for (int frame : {1200, 1320, 1400}) k.push_back({frame + shift, "Return"});
    k.push_back({readyFrame, "Return"});
    for (int f = readyFrame + 600; f < frames - 200; f += 90) {
        k.push_back({f, "Return"});
        if (!loser || f < readyFrame + 900) continue;
        for (int d = f + 15; d < f + 86; d += 30) k.push_back({d, "Space"});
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

TEST(OnlineLeagueRoad, TwoPlayersPlayALeagueMatchAndComeBack) {
    const fs::path dir = FreshDir("league_match");
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    constexpr int kFrames = 6500;
    // Bob runs a little longer, so Alice's exit is not a lost connection during Bob's last frames.
    GameInstance alice(dir, "alice", hub.Address(), "3101", "Alice", LeagueRoad(0, 2150, kFrames, true), kFrames);
    GameInstance bob(dir, "bob", hub.Address(), "3102", "Bob", LeagueRoad(400, 2150, kFrames, false), kFrames + 300);
    ASSERT_TRUE(alice.process().Started() && bob.process().Started());
    EXPECT_EQ(alice.process().Wait(kRunSeconds), 0);
    EXPECT_EQ(bob.process().Wait(60), 0);
    const std::string a = alice.Log(), b = bob.Log();
    for (const std::string* log : {&a, &b}) {
        EXPECT_NE(log->find("online: league waiting room for lobby"), std::string::npos) << *log;
        EXPECT_NE(log->find("online: league match set up"), std::string::npos) << *log;
    }
    const std::vector<std::string> winnersA = RoundWinners(a), winnersB = RoundWinners(b);
    EXPECT_FALSE(winnersA.empty()) << a;
    EXPECT_EQ(winnersA, winnersB);
    // After the match both are back in the online menus.
    for (const std::string* log : {&a, &b}) {
        const size_t last = log->rfind("match: online round over");
        EXPECT_NE(last, std::string::npos);
        if (last != std::string::npos) EXPECT_NE(log->find("scene 17 (network top menu)", last), std::string::npos) << *log;
    }
}

}  // namespace
}  // namespace gumo::test
