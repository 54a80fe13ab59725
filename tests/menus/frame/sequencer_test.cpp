// The menu sequencer: the stack of every start screen and return kind, requests, exits and the
// scenes they lead to, the 16-entry bound, placeholders and the invitation hand-over.
#include <gtest/gtest.h>

#include <vector>

#include "menus/frame/sequencer.h"
#include "src/system/core/log.h"
#include "tests/menus/frame/menu_fixture.h"

namespace gumo::menu::testing {
namespace {

// Drives the menu sequencer with fake screens and checks its stack, the screens it builds and the
// scenes it leaves for. SetUp registers a factory per id, the sequencer calls these factories, and
// each fake appends its id to this vector when built. The vector thus gives the order of openings,
// while Stack() gives the ids the sequencer holds, whether or not a screen was built for them.
// Most of the timing is counted in frames: a request takes two, the fade out of the menus takes
// sixteen.
std::vector<uint32_t> g_created;

// A screen that only says which id it was made for; it stays in its start state.
class FakeScreen : public MainMenuBaseTask {
public:
    FakeScreen(MainMenuSeq* seq, uint32_t id) : MainMenuBaseTask(seq), id(id) { g_created.push_back(id); }
    // The empty body keeps a fake from acting by itself, so each change of screen comes from a
    // call the test makes.
    void Update() override {}
    uint32_t id;
};

// The factory signature carries no screen id, so the id is fixed as a template argument and each
// id gets a factory of its own.
template <uint32_t Id>
MainMenuBaseTask* MakeFake(MainMenuSeq* seq, MessageManager*, MessageManager*) {
    return new FakeScreen(seq, Id);
}

// The comma fold registers the ids from left to right. The bool that RegisterMenuScreen returns is
// dropped, since some ids in the range, such as 29, take no factory and answer false.
template <uint32_t... Ids>
void RegisterFakes(std::integer_sequence<uint32_t, Ids...>) {
    (RegisterMenuScreen(Ids, MakeFake<Ids>), ...);
}

class SequencerTest : public MenuFixture {
protected:
    // Table tests call SetUp and TearDown around each case as well. Together with gtest's own
    // calls, SetUp runs twice in a row before the first case and TearDown twice after the last, so
    // both must bear repetition.
    void SetUp() override {
        MenuFixture::SetUp();
        // A sequence of 37 covers the ids 0 to 36; the loop in TearDown has to span the same
        // range.
        RegisterFakes(std::make_integer_sequence<uint32_t, 37>{});
        g_created.clear();
        // Scene 5 runs an empty root; the tests make their sequencers themselves.
        RegisterSceneFactory(kSceneMainMenu, [](TaskBase*) { return new TaskBase(1, nullptr); });
        SceneSwitcher::Start(kSceneMainMenu);
    }
    // The factories are registered outside the fixture object and outlive it, so they are taken
    // out here; otherwise later tests in the same program would open fakes.
    void TearDown() override {
        MenuFixture::TearDown();
        RegisterSceneFactory(kSceneMainMenu, nullptr);
        for (uint32_t id = 0; id < 37; ++id) RegisterMenuScreen(id, nullptr);
    }
    // Lists the ids from bottom to top, so in {0, 1, 2} screen 2 is the top. Without a sequencer
    // the result is empty: the null test comes first in the loop condition and guards the count.
    std::vector<uint32_t> Stack() const {
        std::vector<uint32_t> v;
        MainMenuSeq* seq = MainMenuSeq::Get();
        for (uint32_t i = 0; seq != nullptr && i < seq->GetStackCount(); ++i) v.push_back(seq->GetStackEntry(i));
        return v;
    }
    // Needs a live sequencer whose current screen is a FakeScreen, because the cast is unchecked;
    // a placeholder must not be read this way. 99 lies outside the registered ids and means that
    // no screen is open.
    uint32_t CurrentId() const {
        auto* s = static_cast<FakeScreen*>(MainMenuSeq::Get()->GetCurrentScreen());
        return s != nullptr ? s->id : 99;
    }
    void SetInternet(bool internet) {
        MenuNetworkQueries q;
        // The flag is captured by value because the queries are called after this function has
        // returned.
        q.isActive = [internet] { return internet; };
        q.isInternetMode = [internet] { return internet; };
        SetMenuNetworkQueries(q);
    }
    // A request from the current screen, served in two updates.
    void Request(uint32_t id) {
        // The first frame retires the current screen and the second serves the id, by opening its
        // screen or, for an exit id, by starting to leave.
        MainMenuSeq::RequestScreen(id);
        Frame();
        Frame();
    }
};

// The first four fields are the input and the last three the expected result. The current screen
// is the top of the stack in each row, and the only one built: the entries below it are bare ids
// until the player goes back to them.
struct StartCase {
    uint32_t start;
    uint8_t active;
    uint32_t kind;
    bool internet;
    std::vector<uint32_t> stack;
    uint32_t current;
    uint8_t activeAfter;
};

// Nothing here runs a frame between construction and the checks, so the constructor alone must
// build the stack, open the top screen and update the return memory. Kind 7 shows the effect of
// the network mode: with internet it rebuilds the path through 12 and 4 to 8, without it the main
// menu ends up on top.
TEST_F(SequencerTest, StackOfEveryStartAndReturnKind) {
    const StartCase cases[] = {
        // scene factories' starts, no return memory
        {kScreenMainMenu, 0, 0, false, {1}, 1, 0},
        {kScreenAcademyMenu, 0, 0, false, {0, 1, 9}, 9, 0},
        {kScreenChallengeMenu, 0, 0, false, {0, 1, 15}, 15, 0},
        {kScreenInternetMenu, 0, 0, false, {0, 1, 12}, 12, 0},
        {kStartLeagueMatching, 0, 0, false, {0, 1, 12, 18, 23}, 23, 0},
        {kStartClubMatching, 0, 0, false, {0, 1, 12, 21, 19, 24}, 24, 0},
        {kScreenReplayPost, 0, 0, false, {0, 1, 12, 30, 31}, 31, 0},
        {kScreenBroadcast, 0, 0, false, {0, 1, 12, 30}, 30, 0},
        {kScreenClubSelect, 0, 0, false, {0, 1, 12, 21, 19}, 19, 0},
        {kScreenClubStandby, 0, 0, false, {0, 1, 12, 26}, 26, 0},
        // return memory overrides the start of scene 5
        {kScreenMainMenu, 1, 0, false, {1}, 1, 0},
        {kScreenMainMenu, 1, 1, false, {0, 1, 2}, 2, 1},
        {kScreenMainMenu, 1, 2, false, {1}, 1, 1},
        {kScreenMainMenu, 1, 3, false, {0, 1, 3}, 3, 1},
        {kScreenMainMenu, 1, 4, false, {0, 1, 9}, 9, 1},
        {kScreenMainMenu, 1, 5, false, {0, 1, 9, 10}, 10, 1},
        {kScreenMainMenu, 1, 6, false, {0, 1, 4, 8}, 8, 1},
        {kScreenMainMenu, 1, 7, true, {0, 1, 12, 4, 8}, 8, 0},
        {kScreenMainMenu, 1, 7, false, {0, 1, 1}, 1, 0},
        {kScreenMainMenu, 1, 8, false, {1}, 1, 1},
        {kScreenMainMenu, 1, 9, false, {0, 1, 15}, 15, 1},
        {kScreenMainMenu, 1, 10, false, {1}, 1, 1},  // kinds above 9 are ignored
        {kScreenMainMenu, 0, 3, false, {1}, 1, 0},   // an inactive memory is ignored
    };
    for (const StartCase& c : cases) {
        SetUp();
        GetMenuReturnMemory().active = c.active;
        GetMenuReturnMemory().kind = c.kind;
        // Set to 1 in each case so that the check for kind 1 sees the sequencer clear it, not a
        // value that was 0 from the start.
        GetMenuReturnMemory().soloFlag = 1;
        // Must come before the sequencer is made, because its constructor already asks for the
        // network mode when it picks the stack.
        SetInternet(c.internet);
        new MainMenuSeq(nullptr, c.start);
        EXPECT_EQ(Stack(), c.stack) << "start " << c.start << " kind " << c.kind;
        EXPECT_EQ(g_created, std::vector<uint32_t>{c.current}) << "start " << c.start << " kind " << c.kind;
        EXPECT_EQ(GetMenuReturnMemory().active, c.activeAfter) << "kind " << c.kind;
        EXPECT_TRUE(MainMenuSeq::Get()->GetCurrentScreen()->IsOwnedBySequencer());
        if (c.active == 1 && c.kind == 1) {
            EXPECT_EQ(GetMenuReturnMemory().soloFlag, 0);
        }
        TearDown();
    }
}

// The match writes the return memory through the game-setting store (it lies below the menus):
// the sequencer reads that same record. A match left with "main menu" after a solo match resumes
// at the solo selection; an invitation hand-over over it keeps the start screen.
TEST_F(SequencerTest, TheMatchsReturnMemoryIsTheOneTheSequencerReads) {
    Gumo::MenuReturnMemory& fromMatch = *Gumo::GetMenuReturnMemory();
    fromMatch = {1, 1, 0, 0, 0, 0, 1};
    new MainMenuSeq(nullptr, kScreenMainMenu);
    EXPECT_EQ(Stack(), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(fromMatch.soloFlag, 0);
    // Restarting the fixture makes room for a second sequencer. The record is written again only
    // afterwards, so the reset cannot disturb the values under test, and the reference still names
    // the same record.
    TearDown();
    SetUp();
    fromMatch = {1, 0, 1, 0, 3, 0, 0};  // the hand-over over a local multiplayer selection's memory
    new MainMenuSeq(nullptr, kScreenClubStandby);
    EXPECT_EQ(Stack(), (std::vector<uint32_t>{0, 1, 12, 26}));
    EXPECT_EQ(GetMenuReturnMemory().active, 0);
}

TEST_F(SequencerTest, ARequestTakesTwoUpdates) {
    auto* seq = new MainMenuSeq(nullptr, kScreenMainMenu);
    Frame();
    EXPECT_EQ(seq->GetState(), MainMenuSeq::kStateRun);
    FakeScreen* main = static_cast<FakeScreen*>(seq->GetCurrentScreen());
    // Puts the screen in its finished state by hand, since the fake's Update would never get it
    // there.
    main->SetState(OutgameTask::kStateLeave);
    MainMenuSeq::RequestScreen(kScreenSoloSelect);
    Frame();
    EXPECT_EQ(seq->GetCurrentScreen(), nullptr);  // retired (and killed: it was finished)
    EXPECT_EQ(g_created, std::vector<uint32_t>{1});
    Frame();
    EXPECT_EQ(g_created, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(Stack(), (std::vector<uint32_t>{1, 2}));
}

TEST_F(SequencerTest, GoToMenuStacksOrReplaces) {
    GetMenuReturnMemory() = {1, 0, 0, 0, 0, 0, 1};  // start on the solo selection: 0, 1, 2
    auto* seq = new MainMenuSeq(nullptr, kScreenMainMenu);
    Frame();
    // With true the current entry stays below the new one, so {0, 1, 2} grows to {0, 1, 2, 3}.
    // With false, further down, the top is dropped first: 3 gives way to 4, and 2 is again the
    // previous screen.
    static_cast<CommonMenuTask*>(seq->GetCurrentScreen())->GoToMenu(kScreenLocalSelect, true);
    Frame();
    Frame();
    EXPECT_EQ(Stack(), (std::vector<uint32_t>{0, 1, 2, 3}));
    static_cast<CommonMenuTask*>(seq->GetCurrentScreen())->GoToMenu(kScreenMydataMenu, false);
    Frame();
    Frame();
    EXPECT_EQ(Stack(), (std::vector<uint32_t>{0, 1, 2, 4}));
    EXPECT_TRUE(MainMenuSeq::IsPreviousScreen(kScreenSoloSelect));
    EXPECT_TRUE(MainMenuSeq::IsScreenInStack(kScreenMainMenu));
}

TEST_F(SequencerTest, BackFromTheSoloSelectionReachesTheMainMenuThenTheTitle) {
    GetMenuReturnMemory() = {1, 0, 0, 0, 0, 0, 1};
    auto* seq = new MainMenuSeq(nullptr, kScreenMainMenu);
    Frame();
    // Going back pops one entry and opens the new top afresh. From {0, 1, 2} the first step builds
    // a second main menu, and the next uncovers entry 0, which opens no screen but leaves for the
    // title.
    static_cast<CommonMenuTask*>(seq->GetCurrentScreen())->BackMenu();
    Frame();
    Frame();
    EXPECT_EQ(Stack(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(CurrentId(), 1u);  // a new main menu
    static_cast<CommonMenuTask*>(seq->GetCurrentScreen())->BackMenu();
    Frame();
    Frame();
    EXPECT_EQ(Stack(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(seq->GetState(), MainMenuSeq::kStateLeave);
    Frames(15);
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneMainMenu);
    Frame();  // the 16th frame of the fade completes it and leaves
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneTitle);
    EXPECT_EQ(SceneSwitcher::GetHistory(SceneSwitcher::GetHistoryTop()), kSceneMainMenu);
}

// An exit notes the way back in one of two places: on the scene history or in return slot 0. In
// the table only the two online exits use the slot, and only with internet; the plain character
// selection pushes history in both modes.
struct ExitCase {
    uint32_t id;
    bool internet;
    uint32_t scene;
    bool pushesMainMenu;     // scene 5 pushed on the history
    uint32_t returnSlot0;    // scene in return slot 0
};

TEST_F(SequencerTest, ExitsLeaveToTheirScenes) {
    const ExitCase cases[] = {
        {kScreenExitToTitle, false, kSceneTitle, true, kSceneNone},
        {kScreenExitToLessons, false, kSceneAcademy, true, kSceneNone},
        {kScreenExitToCharaSelectOnline, false, kSceneCharacterSelect, true, kSceneNone},
        {kScreenExitToCharaSelectOnline, true, kSceneCharacterSelect, false, kSceneMainMenu},
        {kScreenExitToCharaSelectOnline2, true, kSceneCharacterSelect, false, kSceneMainMenu},
        {kScreenExitToCharaSelect, false, kSceneCharacterSelect, true, kSceneNone},
        {kScreenExitToCharaSelect, true, kSceneCharacterSelect, true, kSceneNone},
        {kScreenExitToChallengeRanking, false, kSceneChallengeRanking, true, kSceneNone},
    };
    for (const ExitCase& c : cases) {
        SetUp();
        SetInternet(c.internet);
        new MainMenuSeq(nullptr, kScreenMainMenu);
        Frame();
        // Read just before the request so that the check counts only what the exit itself pushes.
        const int top = SceneSwitcher::GetHistoryTop();
        Request(c.id);
        EXPECT_EQ(MainMenuSeq::Get()->GetState(), MainMenuSeq::kStateLeave);
        Frames(16);
        EXPECT_EQ(SceneSwitcher::GetRequestedScene(), c.scene) << c.id;
        EXPECT_EQ(SceneSwitcher::GetHistoryTop(), c.pushesMainMenu ? top + 1 : top) << c.id;
        EXPECT_EQ(SceneSwitcher::GetReturnScene(0), c.returnSlot0) << c.id;
        TearDown();
    }
}

TEST_F(SequencerTest, PoppingTheLastScreenStepsBackInTheSceneHistory) {
    SceneSwitcher::PushHistory(kSceneTitle);
    auto* seq = new MainMenuSeq(nullptr, kScreenMainMenu);
    Frame();
    // With a single entry there is nothing below it, and the previous screen then counts as
    // kScreenBack. Popping that entry empties the stack, so the way back is taken from the scene
    // history, where the title was pushed above.
    EXPECT_TRUE(MainMenuSeq::IsPreviousScreen(kScreenBack));
    Request(kScreenBack);
    Frames(16);
    EXPECT_EQ(seq->GetStackCount(), 0u);
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneTitle);
}

// Not keeping the only entry empties the stack, and the sequencer starts to leave within the call,
// before any frame. The request for the solo selection is still pending then; twenty frames
// outlast the fade and show that it opens nothing.
TEST_F(SequencerTest, GoToMenuWithoutKeepOnTheLastEntryLeavesAndNeverServesTheRequest) {
    auto* seq = new MainMenuSeq(nullptr, kScreenMainMenu);
    Frame();
    static_cast<CommonMenuTask*>(seq->GetCurrentScreen())->GoToMenu(kScreenSoloSelect, false);
    EXPECT_EQ(seq->GetState(), MainMenuSeq::kStateLeave);
    Frames(20);
    EXPECT_EQ(g_created, std::vector<uint32_t>{1});
}

TEST_F(SequencerTest, APushPastSixteenScreensIsRefusedAndTheTopOpensAgain) {
    std::vector<std::string> errors;
    log::SetSink([&](log::Level level, const std::string& line) {
        if (level == log::Level::Error && line.find("screen stack") != std::string::npos) errors.push_back(line);
    });
    auto* seq = new MainMenuSeq(nullptr, kScreenMainMenu);
    Frame();
    // The main menu is entry 0 and these 15 requests fill entries 1 to 15. The last has i = 14,
    // which is even, so the solo selection ends on top.
    for (uint32_t i = 0; i < 15; ++i) Request(i % 2 == 0 ? kScreenSoloSelect : kScreenLocalSelect);
    ASSERT_EQ(seq->GetStackCount(), 16u);
    EXPECT_TRUE(errors.empty());
    // Cleared so that the list shows only what the refused push opens. The asking screen is
    // already retired when the push fails, so the top entry has to be built again.
    g_created.clear();
    Request(kScreenMydataMenu);
    log::SetSink(nullptr);
    EXPECT_EQ(seq->GetStackCount(), 16u);
    EXPECT_EQ(seq->GetStackEntry(15), kScreenSoloSelect);
    EXPECT_EQ(g_created, std::vector<uint32_t>{kScreenSoloSelect});  // the screen that asked, again
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("stack is full"), std::string::npos);
}

TEST_F(SequencerTest, AScreenWithoutAFactoryOpensThePlaceholder) {
    RegisterMenuScreen(kScreenLeague, nullptr);
    auto* seq = new MainMenuSeq(nullptr, kScreenMainMenu);
    Frame();
    Request(kScreenLeague);
    MainMenuBaseTask* screen = seq->GetCurrentScreen();
    ASSERT_NE(screen, nullptr);
    // The placeholder is not a FakeScreen and adds nothing to g_created, hence the checked cast.
    // It is still owned by the sequencer and stacked under the requested id.
    EXPECT_EQ(dynamic_cast<FakeScreen*>(screen), nullptr);
    EXPECT_TRUE(screen->IsOwnedBySequencer());
    EXPECT_EQ(Stack(), (std::vector<uint32_t>{1, 18}));
}

TEST_F(SequencerTest, IdsThatCreateNothingLeaveNoCurrentScreen) {
    auto* seq = new MainMenuSeq(nullptr, kScreenMainMenu);
    Frame();
    // Each id is pushed although no screen comes of it. From the second one on there is no current
    // screen to retire, and the request is served all the same.
    for (uint32_t id : {29u, 33u, 34u, 36u, 27u}) {
        Request(id);
        EXPECT_EQ(seq->GetCurrentScreen(), nullptr) << id;
        EXPECT_EQ(seq->GetStackEntry(seq->GetStackCount() - 1), id);
    }
    EXPECT_FALSE(RegisterMenuScreen(29, MakeFake<29>));
    EXPECT_FALSE(RegisterMenuScreen(kScreenExitToTitle, MakeFake<0>));
}

TEST_F(SequencerTest, AcceptedInvitationFadesOutLeavesTheLobbyAndHandsOver) {
    bool pending = false, left = false;
    int joins = 0, leaveCalls = 0;
    MenuNetworkQueries q;
    q.isInvitePending = [&] { return pending; };
    // The sequencer asks this again on later frames: false holds the hand-over back after the
    // fade, and true lets it go on.
    q.leaveLobbyIfJoined = [&] {
        ++leaveCalls;
        return left;
    };
    q.beginJoin = [&] { ++joins; };
    SetMenuNetworkQueries(q);
    auto* seq = new MainMenuSeq(nullptr, kScreenMainMenu);
    // The handle turns false once the task is killed, so it can be tested where the raw pointer
    // might already dangle.
    TaskHandle handle(seq);
    Frame();
    pending = true;
    Frames(16);
    EXPECT_TRUE(handle);  // faded, but the lobby is not left yet
    EXPECT_EQ(GetScreenBrightness(0), -16.0f);
    left = true;
    Frame();
    EXPECT_FALSE(handle);
    Frame();  // deleted after the frame
    EXPECT_EQ(joins, 1);
    EXPECT_EQ(GetMenuReturnMemory().cursor, 3u);
    EXPECT_EQ(GetMenuReturnMemory().active, 0);
    EXPECT_EQ(MainMenuSeq::Get(), nullptr);
}

}  // namespace
}  // namespace gumo::menu::testing
