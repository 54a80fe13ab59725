// Online roads with real programs: game instances run headless against one real store hub and
// their logs are read. Two players go from the title to the league's matching and meet in one
// league lobby; a third player's rate ranking lists two others; a hub that dies mid-road brings
// up the network error screen and the menus go on.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/online_road/game_instances.h"

namespace gumo::test {
namespace {

// Wall-clock seconds that a run of about two thousand frames may take on a loaded machine (the
// test program's own time-out is 900 seconds).
constexpr int kRunSeconds = 780;

fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("gumo_online_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// After the top menu: the league panel, the league's first-visit notice, the search.
std::vector<KeyStep> RoadToMatching(int shift) {
    std::vector<KeyStep> k = RoadToTopMenu(shift);
    for (int frame : {1200, 1320, 1400}) k.push_back({frame + shift, "Return"});
    return k;
}

bool Before(const std::string& log, const std::string& first, const std::string& second) {
    const size_t a = log.find(first);
    return a != std::string::npos && log.find(second, a) != std::string::npos;
}

TEST(OnlineRoad, TwoPlayersMeetInOneLeagueLobby) {
    const fs::path dir = FreshDir("league");
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    // Both start at once; the second player searches 400 frames later than the first, who by then
    // waits in a league lobby of its own. Both are stopped once the second has joined.
    GameInstance alice(dir, "alice", hub.Address(), "3001", "Alice", RoadToMatching(0), 6000);
    GameInstance bob(dir, "bob", hub.Address(), "3002", "Bob", RoadToMatching(400), 6000);
    ASSERT_TRUE(alice.process().Started() && bob.process().Started());
    ASSERT_TRUE(bob.process().WaitForErr("online: league waiting room", kRunSeconds)) << bob.Log();
    ASSERT_TRUE(alice.process().WaitForErr("online: league waiting room", 60)) << alice.Log();
    alice.process().Kill();
    bob.process().Kill();
    const std::string owner = alice.LineAfter("online: in league lobby ");
    const std::string guest = bob.LineAfter("online: in league lobby ");
    const std::string lobby = owner.substr(0, owner.find(' '));
    EXPECT_EQ(owner, lobby + " as owner");
    EXPECT_EQ(guest, lobby + " as guest");
    for (GameInstance* g : {&alice, &bob}) {
        const std::string log = g->Log();
        EXPECT_TRUE(Before(log, "online: connected", "online: looking for a league opponent")) << log;
        EXPECT_NE(log.find("league waiting room for lobby " + lobby), std::string::npos) << log;
        EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    }
}

// Two players sign in for the first time (their league entries go up to the boards); a third, a
// little later, opens the rate ranking and finds both on the national board.
TEST(OnlineRoad, TheRateRankingListsThePlayersOfTheHub) {
    const fs::path dir = FreshDir("ranking");
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    GameInstance dave(dir, "dave", hub.Address(), "3004", "Dave", RoadToTopMenu(0), 1250);
    GameInstance erin(dir, "erin", hub.Address(), "3005", "Erin", RoadToTopMenu(0), 1250);
    // The league panel, its first-visit notice, down to the ranking button, decide.
    std::vector<KeyStep> keys = RoadToTopMenu(300);
    for (KeyStep k : std::vector<KeyStep>{{1200, "Return"}, {1320, "Return"}, {1380, "Down"}, {1440, "Return"}}) {
        k.frame += 300;
        keys.push_back(k);
    }
    GameInstance frank(dir, "frank", hub.Address(), "3006", "Frank", keys, 6000);
    ASSERT_TRUE(dave.process().Started() && erin.process().Started() && frank.process().Started());
    ASSERT_TRUE(frank.process().WaitForErr("online: rate ranking tab 1:", kRunSeconds)) << frank.Log();
    frank.process().Kill();
    const std::string top = frank.LineAfter("online: rate ranking tab 0: ");
    EXPECT_NE(top.find("Dave"), std::string::npos) << top;
    EXPECT_NE(top.find("Erin"), std::string::npos) << top;
    EXPECT_EQ(dave.process().Wait(60), 0);
    EXPECT_EQ(erin.process().Wait(60), 0);
}

TEST(OnlineRoad, HubGoneMidRoadShowsTheErrorScreenAndTheMenusGoOn) {
    const fs::path dir = FreshDir("hubgone");
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    // To the top menu, where the first connection opens the hometown picker; the hub goes while it
    // is open. Then OK on the error screen (the session shuts down), OK again: the main menu; the
    // third press opens the solo panel's screen.
    std::vector<KeyStep> keys = RoadToTopMenu(0);
    keys.resize(6);
    for (int frame : {1300, 1450, 1600}) keys.push_back({frame, "Return"});
    GameInstance carol(dir, "carol", hub.Address(), "3003", "Carol", keys, 1800);
    ASSERT_TRUE(carol.process().Started());
    ASSERT_TRUE(carol.process().WaitForErr("online: connected", kRunSeconds)) << carol.Log();
    hub.Kill();
    EXPECT_EQ(carol.process().Wait(kRunSeconds), 0);
    const std::string log = carol.Log();
    EXPECT_TRUE(Before(log, "online: connected", "scene 23 (network error)")) << log;
    EXPECT_TRUE(Before(log, "scene 23 (network error)", "scene 5 (main menu)")) << log;
    EXPECT_NE(log.find("shutdown complete"), std::string::npos) << log;
}

}  // namespace
}  // namespace gumo::test
