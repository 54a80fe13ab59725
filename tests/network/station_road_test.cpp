// The broadcast station between two machines: game instances run headless against one real
// store hub. Alice, whose save holds one recorded replay, goes from the title to the station,
// opens the posting screen and posts it; Bob, on a fresh save, opens the station a little later,
// finds the post, downloads it and its playback starts. Both logs name the same match.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/online_road/game_instances.h"

namespace gumo::test {
namespace {

constexpr int kRunSeconds = 600;

fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("gumo_station_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// From the top menu: left to the station's panel, in, the first visit's explanation closed (its
// frames, and those of the steps after it, count from the choice of the hometown).
std::vector<KeyStep> RoadToStation() {
    std::vector<KeyStep> k = RoadToTopMenu();
    for (KeyStep s : std::vector<KeyStep>{{180, "Left"}, {220, "Return"}, {480, "Return"}}) k.push_back(s);
    return k;
}

// The game instances find the generated asset folder under their working folder, which they take
// from this program: the build folder, as under ctest, from wherever the program was started (run
// from elsewhere, they played on without assets until their frames ran out and the road failed).
class StationRoadWorkingFolder {
public:
    StationRoadWorkingFolder() : before_(fs::current_path()) { fs::current_path(GUMO_STATION_ROAD_WORKING_DIR); }
    ~StationRoadWorkingFolder() {
        std::error_code ignored;
        fs::current_path(before_, ignored);
    }

private:
    fs::path before_;
};

TEST(StationRoad, APostedReplayIsDownloadedAndPlayedOnAnotherMachine) {
    StationRoadWorkingFolder workingFolder;
    ASSERT_TRUE(fs::is_directory("gameAsset")) << "the generated asset folder is missing: build gumo_assets";
    const fs::path dir = FreshDir("post");
    StoreHub hub(dir);
    ASSERT_TRUE(hub.Ready());
    // Alice's save folder gets one replay recorded by the match simulator.
    const fs::path aliceSave = dir / "alice" / "data" / "GumoGumoTarvexium";
    fs::create_directories(aliceSave);
    {
        Process seed(GUMO_REPLAY_SEED_EXE, {aliceSave.string(), "1"}, CurrentEnvironment(), dir / "seed.out", dir / "seed.err");
        ASSERT_EQ(seed.Wait(120), 0) << seed.Err();
    }
    // Alice: R opens the posting screen, decide on the replay, post, OK on the notice.
    std::vector<KeyStep> aliceKeys = RoadToStation();
    for (KeyStep s : std::vector<KeyStep>{{580, "R"}, {780, "Return"}, {840, "Return"}, {1080, "Return"}}) aliceKeys.push_back(s);
    GameInstance alice(dir, "alice", hub.Address(), "4001", "Alice", aliceKeys, 4000);
    ASSERT_TRUE(alice.process().Started());
    ASSERT_TRUE(alice.process().WaitForErr("station: posted replay ", kRunSeconds)) << alice.Log();
    alice.process().Kill();
    // Bob, once the post is on the boards: the station, decide on the first row.
    std::vector<KeyStep> bobKeys = RoadToStation();
    bobKeys.push_back({580, "Return"});
    GameInstance bob(dir, "bob", hub.Address(), "4002", "Bob", bobKeys, 4000);
    ASSERT_TRUE(bob.process().Started());
    ASSERT_TRUE(bob.process().WaitForErr("scene 15", kRunSeconds)) << bob.Log();
    bob.process().Kill();
    const std::string posted = alice.LineAfter("station: posted replay ");
    const std::string downloaded = bob.LineAfter("station: downloaded replay ");
    EXPECT_EQ(posted.size(), 16u) << alice.Log();
    EXPECT_EQ(downloaded, posted) << bob.Log();
    EXPECT_NE(bob.LineAfter("station: posted replays listed: "), "0, 0, 0 merged, 0 from friends") << bob.Log();
    EXPECT_NE(bob.Log().find("station: watching a downloaded replay in scene 15"), std::string::npos) << bob.Log();
    for (GameInstance* g : {&alice, &bob}) EXPECT_EQ(g->Log().find("[error]"), std::string::npos) << g->Log();
}

}  // namespace
}  // namespace gumo::test
