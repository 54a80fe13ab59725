// Online roads with real programs: game instances run headless against one real store hub and
// their logs are read. Two players go from the title to the league's matching and meet in one
// league lobby; a third player's rate ranking lists two others; the friends panel opens the
// store's overlay; a hub that dies mid-road brings up the network error screen and the menus go on.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/online_road/game_instances.h"

namespace gumo::test {
namespace {

// Wall-clock seconds that a road may take on a loaded machine (the test program's own time-out is
// 900 seconds); a quiet machine runs these roads at 60 frames a second.
constexpr int kRunSeconds = 600;

fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("gumo_online_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// After the top menu: the league panel, the league's first-visit notice, the search.
std::vector<KeyStep> RoadToMatching() {
    std::vector<KeyStep> k = RoadToTopMenu();
    for (int frame : {180, 300, 380}) k.push_back({frame, "Return"});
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
    // The second player starts once the first waits in a league lobby of its own, and joins it.
    // Both are stopped once the second has joined.
    GameInstance alice(dir, "alice", hub.Address(), "3001", "Alice", RoadToMatching(), 6000);
    ASSERT_TRUE(alice.process().Started());
    ASSERT_TRUE(alice.process().WaitForErr("online: in league lobby", kRunSeconds)) << alice.Log();
    GameInstance bob(dir, "bob", hub.Address(), "3002", "Bob", RoadToMatching(), 6000);
    ASSERT_TRUE(bob.process().Started());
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

// Two players sign in for the first time (their league entries go up to the boards); a third,
// once they are done, opens the rate ranking and finds both on the national board.
TEST(OnlineRoad, TheRateRankingListsThePlayersOfTheHub) {
    const fs::path dir = FreshDir("ranking");
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    // They end 200 frames after choosing their hometowns, on the top menu.
    std::vector<KeyStep> toTop = RoadToTopMenu();
    toTop.push_back({200, "Up"});
    GameInstance dave(dir, "dave", hub.Address(), "3004", "Dave", toTop, 6000);
    GameInstance erin(dir, "erin", hub.Address(), "3005", "Erin", toTop, 6000);
    ASSERT_TRUE(dave.process().Started() && erin.process().Started());
    for (GameInstance* g : {&dave, &erin})
        ASSERT_TRUE(g->process().WaitForErr("key 0xC8 (Up) up", kRunSeconds)) << g->Log();
    dave.process().Kill();
    erin.process().Kill();
    // The league panel, its first-visit notice, down to the ranking button, decide.
    std::vector<KeyStep> keys = RoadToTopMenu();
    for (KeyStep k : std::vector<KeyStep>{{180, "Return"}, {300, "Return"}, {360, "Down"}, {420, "Return"}}) keys.push_back(k);
    GameInstance frank(dir, "frank", hub.Address(), "3006", "Frank", keys, 6000);
    ASSERT_TRUE(frank.process().Started());
    ASSERT_TRUE(frank.process().WaitForErr("online: rate ranking tab 1:", kRunSeconds)) << frank.Log();
    frank.process().Kill();
    const std::string top = frank.LineAfter("online: rate ranking tab 0: ");
    EXPECT_NE(top.find("Dave"), std::string::npos) << top;
    EXPECT_NE(top.find("Erin"), std::string::npos) << top;
    for (GameInstance* g : {&dave, &erin}) EXPECT_EQ(g->Log().find("[error]"), std::string::npos) << g->Log();
}

// The friends panel of the top menu (down from the league panel) opens the store's friends
// overlay, which the store client answers.
TEST(OnlineRoad, TheFriendsPanelOpensTheStoresFriendsOverlay) {
    const fs::path dir = FreshDir("friends");
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    std::vector<KeyStep> keys = RoadToTopMenu();
    for (KeyStep k : std::vector<KeyStep>{{180, "Down"}, {260, "Return"}}) keys.push_back(k);
    GameInstance gina(dir, "gina", hub.Address(), "3007", "Gina", keys, 6000);
    ASSERT_TRUE(gina.process().Started());
    ASSERT_TRUE(gina.process().WaitForErr("store: overlay \"friends\" requested", kRunSeconds)) << gina.Log();
    gina.process().Kill();
    EXPECT_EQ(gina.Log().find("[error]"), std::string::npos) << gina.Log();
}

TEST(OnlineRoad, HubGoneMidRoadShowsTheErrorScreenAndTheMenusGoOn) {
    const fs::path dir = FreshDir("hubgone");
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    // To the top menu, where the first connection opens the hometown picker; the hub goes while it
    // is open. Then OK on the error screen (the session shuts down), OK again: the main menu; the
    // third press opens the solo panel's screen.
    // (The title's part and the main menu's: the picker's keys are left out.)
    std::vector<KeyStep> keys = RoadToTopMenu();
    keys.resize(8);
    keys.push_back(WaitFor("scene 23 (network error)"));
    for (int frame : {120, 270, 420}) keys.push_back({frame, "Return"});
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
