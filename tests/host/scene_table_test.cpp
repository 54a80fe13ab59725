// Every scene a screen or a match can ask for has a factory in the program's scene table, so that
// no road through the menus ends on an empty screen. Scenes still being built are listed in
// kNotBuiltYet: the pre-game screen and the title say "not yet available" for them and never ask.
// Whoever builds one of them deletes its line (the test fails while a built scene is listed).
#include <gtest/gtest.h>

#include <set>

#include "host/host.h"
#include "src/system/core/scene.h"

namespace gumo::host {
namespace {

struct Road {
    const char* from;
    uint32_t scene;
};

// Each scene a screen, the menu sequencer or a match root may request.
constexpr Road kRoads[] = {
    {"attention: on to the logo", kSceneLogo},
    {"logo: first start, the auto-save notice", kSceneAutoSaveCheck},
    {"logo, auto-save notice: on to the title", kSceneTitle},
    {"match of the attract demo: back to the logo", kSceneLogo},
    {"title: main menu", kSceneMainMenu},
    {"title: quick classic or fever match", kSceneBattle2P},
    {"title: challenge", kSceneEndlessPractice2},
    {"title: idle, the attract demo", kSceneDemoPlay},
    {"attract demo: two players", kSceneBattle2P},
    {"attract demo: three or four players", kSceneBattle8P},
    {"menu sequencer: main menu", kSceneMainMenu},
    {"menu sequencer: lesson categories", kSceneLessonCategories},
    {"menu sequencer: challenge menu", kSceneChallengeMenu},
    {"menu sequencer: network top menu", kSceneNetworkTop},
    {"menu sequencer: league matching", kSceneMenuScreen27},
    {"menu sequencer: club matching", kSceneMenuScreen28},
    {"menu sequencer: replay posting", kSceneMenuScreen31},
    {"menu sequencer: broadcast browser", kSceneBroadcastBrowser},
    {"menu sequencer: club room list", kSceneClubRoomList},
    {"menu sequencer: club waiting room", kSceneClubWaitingRoom},
    {"menus: back to the title", kSceneTitle},
    {"menus: the academy", kSceneAcademy},
    {"academy: a lesson's drills", kSceneLessonTry},
    {"menus: character select", kSceneCharacterSelect},
    {"menus: challenge ranking", kSceneChallengeRanking},
    {"character select: pre-game settings", kScenePreGameSetting},
    {"character select: league match, two players", kSceneBattle2P},
    {"character select: league match, three or four players", kSceneBattle8P},
    {"character select: league, endless", kSceneEndlessPractice},
    {"pre-game: versus match", kSceneBattle2P},
    {"pre-game: three or four players", kSceneBattle8P},
    {"pre-game: endless", kSceneEndlessPractice},
    {"pre-game: challenge", kSceneEndlessPractice2},
    {"pre-game: tournament", kSceneTournament},
    {"pre-game: back", kSceneCharacterSelect},
    {"menus: staff roll", kSceneStaffRoll},
    {"match: main menu", kSceneMainMenu},
    {"match: character select", kSceneCharacterSelect},
    {"match: room match left, the attention screen", kSceneAttention},
    {"match: title", kSceneTitle},
    {"match: league matching again", kSceneMenuScreen27},
    {"match: club matching again", kSceneMenuScreen28},
    {"match: challenge menu", kSceneChallengeMenu},
    {"online services: the network error", kSceneNetworkError},
};

// Scenes that are not built yet, with the road that reaches them.
const std::set<uint32_t> kNotBuiltYet = {};

class SceneTable : public ::testing::Test {
protected:
    void SetUp() override {
        Clear();
        RegisterScenes();
    }
    void TearDown() override { Clear(); }
    static void Clear() {
        for (uint32_t id = 0; id < kSceneCount; ++id) RegisterSceneFactory(id, nullptr);
    }
};

TEST_F(SceneTable, EverySceneARoadLeadsToHasAFactory) {
    for (const Road& road : kRoads) {
        if (kNotBuiltYet.count(road.scene) != 0) continue;
        EXPECT_TRUE(HasSceneFactory(road.scene))
            << road.from << ": scene " << road.scene << " (" << SceneName(road.scene) << ") has no factory";
    }
}

TEST_F(SceneTable, ScenesListedAsNotBuiltHaveNoFactoryYet) {
    for (uint32_t id : kNotBuiltYet)
        EXPECT_FALSE(HasSceneFactory(id)) << "scene " << id << " (" << SceneName(id)
                                          << ") is built now: delete its line from kNotBuiltYet";
}

TEST_F(SceneTable, EveryMatchSceneHasAFactory) {
    for (uint32_t id = kSceneBattle8P; id <= kSceneBattle8PLast; ++id) EXPECT_TRUE(HasSceneFactory(id)) << id;
    EXPECT_TRUE(HasSceneFactory(kSceneBattle2P));
}

}  // namespace
}  // namespace gumo::host
