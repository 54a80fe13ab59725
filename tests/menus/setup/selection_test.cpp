// The solo and local multiplayer selections in the menu sequence, from the main menu: where every
// choice leads (the sequencer's exit), what the game-setting store holds then (as the set-up
// helper writes it, and the fields worked out by hand), the rich-presence status the store platform
// is given, and the player-to-device map.
#include <gtest/gtest.h>

#include <cctype>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "menus/frame/menu_frame.h"
#include "menus/setup/rule_panels.h"
#include "src/game/match/match_setup.h"
#include "src/system/core/scene.h"
#include "src/system/file/localize.h"
#include "src/system/text/system_text.h"
#include "src/system/user/rich_presence.h"
#include "src/system/user/user_id.h"
#include "tests/menus/setup/setup_fixture.h"
#include "tests/menus/setup/signed_in_user.h"

namespace gumo::menu::testing {
namespace {

struct StoreImage {
    Gumo::GameSettingRecord setting;
    Gumo::PlayerSettingRecord players[4];
};

StoreImage Snapshot() {
    StoreImage s;
    std::memset(&s, 0, sizeof s);
    s.setting = *Gumo::GetGameSetting();
    for (uint32_t i = 0; i < 4; ++i) s.players[i] = *Gumo::GetPlayerSetting(i);
    return s;
}

bool SameStore(const StoreImage& a, const StoreImage& b) {
    return std::memcmp(&a.setting, &b.setting, sizeof a.setting) == 0 &&
           std::memcmp(a.players, b.players, sizeof a.players) == 0;
}

class SelectionTest : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        Gumo::GetGameProgressFlags()[13] |= 1;
        // The rich-presence texts compared below are the English system table's.
        file::SetLanguage(1);
        const bool loaded = systext::LoadSystemText();
        file::SetLanguage(0);
        ASSERT_TRUE(loaded);
        CreateUserIdManager([](int) { return false; });
        UserIdManager::GetInstance()->SetBackend(new SignedInUser);
        UserIdManager::GetInstance()->Update();
        RichPresenceServices services;
        services.systemText = [](int id) { return std::string(systext::GetSystemTextNarrow(id)); };
        services.setRichPresence = [this](const char* key, const char* text) {
            if (std::string(key) == "status") status = text;
        };
        SetRichPresenceServices(services);
        // The sequencer's last top before the menus leave is the exit they took.
        afterStep = [this] {
            if (MainMenuSeq::Get() != nullptr) exitScreen = TopScreen();
        };
    }
    void TearDown() override {
        SetupFixture::TearDown();
        SetRichPresenceServices({});
        DeleteUserIdManager();
        systext::FreeSystemText();
    }
    // The main menu's panel (0 solo, 1 local), then the screen's first frame of input.
    void OpenSelection(int32_t panel, uint32_t screen) {
        ASSERT_TRUE(StartMenus());
        if (panel == 1) { ASSERT_TRUE(PressAndSettle(kButtonRight)); }
        Press(kButtonA);
        ASSERT_TRUE(StepUntil([&] { return TopScreen() == screen && Screen() != nullptr && Screen()->IsIdle(); }));
    }
    // Presses one after another, each once the screen (or its dialog) has settled.
    void PressAll(const std::vector<uint32_t>& buttons) {
        for (uint32_t b : buttons) {
            Press(b);
            Steps(40);
        }
    }
    bool LeftForCharacterSelect() {
        return StepUntil([] { return SceneSwitcher::GetRequestedScene() == kSceneCharacterSelect; }, 400);
    }

    std::string status;
    uint32_t exitScreen = 99;
};

struct SoloCase {
    const char* what;
    std::vector<uint32_t> buttons;  // from the rule panels
    uint32_t exit;
    std::function<void()> setup;  // the helper the store must match
    uint32_t rule;
    uint8_t players;
    const char* status;
};

const SoloCase kSoloCases[] = {
    {"classic, one play, three computers",
     {kButtonA, kButtonA, kButtonRight, kButtonRight, kButtonA, kButtonA},
     kScreenExitToCharaSelectOnline, [] { Gumo::SetupVersusCpuMatch(1, 4); }, 1, 4,
     "Playing against the computer (classic rule)"},
    {"fever, one play, one computer",
     {kButtonRight, kButtonA, kButtonA, kButtonA, kButtonA},
     kScreenExitToCharaSelectOnline2, [] { Gumo::SetupVersusCpuMatch(0, 2); }, 0, 2,
     "Playing against the computer (fever rule)"},
    {"classic, endless", {kButtonA, kButtonRight, kButtonA}, kScreenExitToCharaSelectOnline,
     [] { Gumo::SetupEndlessMatch(1); }, 1, 1, "Endless mode (classic rule), 0 wins"},
    {"fever, endless", {kButtonRight, kButtonA, kButtonLeft, kButtonA}, kScreenExitToCharaSelectOnline2,
     [] { Gumo::SetupEndlessMatch(0); }, 0, 1, "Endless mode (fever rule), 0 wins"},
};

// A fresh process (the death test runs this test alone in a new one) starts with the rule reset
// asked for, so the first pre-game settings open with the rules' defaults.
TEST(RuleResetFlag, IsSetAtStartUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(ResetRulesOnEntry()), ::testing::ExitedWithCode(1), "");
}

TEST_F(SelectionTest, SoloChoicesLeadToCharacterSelectWithTheirMatch) {
    for (const SoloCase& c : kSoloCases) {
        SCOPED_TRACE(c.what);
        Gumo::InitGameSettingStore();
        Gumo::GetGameProgressFlags()[13] |= 1;
        ClearMenuReturnMemory();
        OpenSelection(0, kScreenSoloSelect);
        EXPECT_EQ(ResetRulesOnEntry(), 1);
        PressAll(c.buttons);
        ASSERT_TRUE(LeftForCharacterSelect());
        EXPECT_EQ(exitScreen, c.exit);
        const StoreImage after = Snapshot();
        c.setup();
        EXPECT_TRUE(SameStore(after, Snapshot()));
        EXPECT_EQ(after.setting.rule, c.rule);
        EXPECT_EQ(after.setting.playerCount, c.players);
        EXPECT_EQ(after.setting.localSlot, 0);
        EXPECT_EQ(after.setting.challengeKind, -1);
        EXPECT_EQ(after.setting.replayListFlag, 1) << "the set-up byte of the selection screens";
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(SceneSwitcher::GetReturnScene(0), kSceneMainMenu);
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
    }
}

// While the endless mode's scene is not built its item refuses: the screen stays in the popup and
// the versus item still leads on.
TEST_F(SelectionTest, EndlessIsRefusedWhileItsSceneIsNotBuilt) {
    const SceneFactory built = GetSceneFactory(kSceneEndlessPractice);
    RegisterSceneFactory(kSceneEndlessPractice, nullptr);
    Gumo::GetGameProgressFlags()[13] |= 1;
    OpenSelection(0, kScreenSoloSelect);
    PressAll({kButtonA, kButtonRight, kButtonA});
    EXPECT_FALSE(LeftForCharacterSelect());
    PressAll({kButtonLeft, kButtonA, kButtonA, kButtonA});  // the versus item: one computer
    EXPECT_TRUE(LeftForCharacterSelect());
    RegisterSceneFactory(kSceneEndlessPractice, built);
}

// Three computers: player 0 the person, players 1-3 computers numbered by their index, with the
// characters 13, 15 and 19, as the set-up helper's rules say.
TEST_F(SelectionTest, ThreeComputersAreSetUpAsTheHelperSays) {
    OpenSelection(0, kScreenSoloSelect);
    PressAll({kButtonA, kButtonA, kButtonRight, kButtonRight, kButtonA, kButtonA});
    ASSERT_TRUE(LeftForCharacterSelect());
    const Gumo::GameSettingRecord& g = *Gumo::GetGameSetting();
    EXPECT_EQ(g.gameType, Gumo::kGameVersusCpu);
    EXPECT_EQ(g.playKind, Gumo::kPlayLocal);
    const int32_t characters[4] = {-2, 13, 15, 19};
    for (uint32_t i = 0; i < 4; ++i) {
        const Gumo::PlayerSettingRecord& p = *Gumo::GetPlayerSetting(i);
        EXPECT_EQ(p.CpuNumber(), static_cast<int>(i)) << i;
        if (i > 0) { EXPECT_EQ(p.character, characters[i]) << i; }
    }
    EXPECT_EQ(GetMenuReturnMemory().kind, 1u);
    EXPECT_EQ(GetMenuReturnMemory().soloValue, 2u);
}

struct LocalCase {
    const char* what;
    int devices;
    std::vector<uint32_t> buttons;  // from the rule panels
    std::function<void()> setup;
    uint8_t players;
    const char* status;
    int keyboardPlayer;  // -2: no device map set
};

const LocalCase kLocalCases[] = {
    {"versus on classic, the seats as they stand (1P keyboard, 2P pad, two computers)", 2,
     {kButtonA, kButtonA, kButtonA}, [] { Gumo::SetupVersusMatch(1, 4, 2); }, 4,
     "Local versus, 4 players (classic rule)", 0},
    {"versus on classic, two pads, 4P off", 3,
     {kButtonA, kButtonA, kButtonUp, kButtonLeft, kButtonDown, kButtonA},
     [] { Gumo::SetupVersusMatch(1, 3, 1); }, 3, "Local versus, 3 players (classic rule)", 0},
    {"tournament on fever, four entrants, one computer", 2,
     {kButtonRight, kButtonA, kButtonRight, kButtonA, kButtonRight, kButtonDown, kButtonRight, kButtonA, kButtonA},
     [] { Gumo::Setup8PMatch(0, 4, 1); }, 2, "Local tournament, 4 entrants (fever rule)", -2},
};

TEST_F(SelectionTest, LocalChoicesLeadToCharacterSelectWithTheirMatch) {
    for (const LocalCase& c : kLocalCases) {
        SCOPED_TRACE(c.what);
        Gumo::InitGameSettingStore();
        Gumo::GetGameProgressFlags()[13] |= 1;
        ClearMenuReturnMemory();
        in.devices = c.devices;
        in.maps.clear();
        OpenSelection(1, kScreenLocalSelect);
        PressAll(c.buttons);
        ASSERT_TRUE(LeftForCharacterSelect());
        EXPECT_EQ(exitScreen, kScreenExitToCharaSelect);
        const StoreImage after = Snapshot();
        const Gumo::GameSetting8PRecord tournament = *Gumo::GetGameSetting8P();
        c.setup();
        EXPECT_TRUE(SameStore(after, Snapshot()));
        EXPECT_EQ(std::memcmp(&tournament, Gumo::GetGameSetting8P(), sizeof tournament), 0);
        EXPECT_EQ(after.setting.playerCount, c.players);
        EXPECT_EQ(status, c.status);
        const bool mapped = !in.maps.empty() && in.maps.back().on;
        EXPECT_EQ(mapped, c.keyboardPlayer != -2);
        if (mapped) { EXPECT_EQ(in.maps.back().keyboardPlayer, c.keyboardPlayer); }
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
    }
}

// The footer's hints answer a click on the rule panels as their keys do, in every phase: the
// click (which the input layer also reports as decide) is taken and the hint's button is pressed
// in the next frame. Back leaves the panels, closes the help or the popup; help opens and closes
// the help; decide presses the panel and is refused on the help.
enum class AfterClick { kMainMenu, kPanels, kPanelDecided, kHelpOpen };
struct HintClick {
    const char* what;
    int32_t panel;   // of the main menu: 0 solo, 1 local
    uint32_t first;  // a key pressed before the click (Y opens the help, decide the popup)
    float x;         // target pixels, on the footer's row
    AfterClick after;
};

constexpr float kHelpKeyX = 1210, kHelpLabelX = 1290, kBackKeyX = 1400, kBackLabelX = 1540, kDecideX = 1700;
const HintClick kHintClicks[] = {
    {"solo: back (key)", 0, 0, kBackKeyX, AfterClick::kMainMenu},
    {"solo: back (label)", 0, 0, kBackLabelX, AfterClick::kMainMenu},
    {"solo: decide", 0, 0, kDecideX, AfterClick::kPanelDecided},
    {"solo: help (key)", 0, 0, kHelpKeyX, AfterClick::kHelpOpen},
    {"solo: help (label)", 0, 0, kHelpLabelX, AfterClick::kHelpOpen},
    {"solo help: back", 0, kButtonY, kBackKeyX, AfterClick::kPanels},
    {"solo help: help", 0, kButtonY, kHelpLabelX, AfterClick::kPanels},
    {"solo help: decide", 0, kButtonY, kDecideX, AfterClick::kHelpOpen},
    {"solo popup: back", 0, kButtonA, kBackLabelX, AfterClick::kPanels},
    {"local: back", 1, 0, kBackLabelX, AfterClick::kMainMenu},
    {"local: help", 1, 0, kHelpKeyX, AfterClick::kHelpOpen},
    {"local help: back", 1, kButtonY, kBackLabelX, AfterClick::kPanels},
    {"local mode popup: back", 1, kButtonA, kBackLabelX, AfterClick::kPanels},
};

TEST_F(SelectionTest, FooterHintsAnswerAClick) {
    uint32_t kept = 0;
    afterStep = [&] {
        in.Release(kept);
        kept = 0;
        for (uint32_t bits : in.kept) kept |= bits;
        in.kept.clear();
        if (kept != 0) in.Press(kept);
    };
    for (const HintClick& c : kHintClicks) {
        SCOPED_TRACE(c.what);
        const uint32_t screen = c.panel == 0 ? kScreenSoloSelect : kScreenLocalSelect;
        ResetMenuPointerState();
        ClearMenuReturnMemory();
        OpenSelection(c.panel, screen);
        ClearMenuReturnMemory();
        if (c.first != 0) {
            Press(c.first);
            Steps(60);
        }
        in.mouse = true;
        in.pointerX = c.x;
        in.pointerY = 985;
        Step();  // the pointer comes to rest over the hint
        in.mouseClick = true;
        Press(kButtonA);
        if (c.after == AfterClick::kMainMenu) {
            EXPECT_TRUE(StepUntil([this] { return TopScreen() == kScreenMainMenu; }, 120));
        } else {
            Steps(60);
            ASSERT_EQ(TopScreen(), screen);
            const auto* panels = dynamic_cast<const RulePanelsScreen*>(Screen());
            ASSERT_NE(panels, nullptr);
            EXPECT_EQ(panels->IsHintOpen(), c.after == AfterClick::kHelpOpen);
            // A pressed panel remembers itself (from the panels: a key pressed before may have).
            const bool decided = GetMenuReturnMemory().kind != 0;
            if (c.first == 0) { EXPECT_EQ(decided, c.after == AfterClick::kPanelDecided); }
            if (c.after == AfterClick::kPanels) {
                EXPECT_TRUE(panels->IsPanel(panels->GetCursor()));
                EXPECT_TRUE(panels->IsIdle() && panels->IsInputAccepted());
            }
        }
        in.mouse = false;
        in.pointerX = in.pointerY = -100;
        in.Release(kept);
        kept = 0;
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
    }
}

// The keyboard alone: the binding dialog cancels at once and the screen goes back to the main
// menu, which puts its cursor on the local multiplayer panel.
TEST_F(SelectionTest, LosingThePadSendsTheScreenBackToTheMainMenu) {
    in.devices = 2;
    OpenSelection(1, kScreenLocalSelect);
    in.devices = 1;
    ASSERT_TRUE(StepUntil([&] { return TopScreen() == kScreenMainMenu && Screen() != nullptr; }));
    Steps(30);
    EXPECT_EQ(Screen()->GetCursor(), 1);
}

// A pad unplugged so that only the keyboard is left: the user leaving its slot sends the screen
// back to the main menu at once, whatever is open (the help window, the mode popup, either
// dialog), with no key pressed to close it first; the main menu puts its cursor on this panel.
struct LostPadCase {
    const char* what;
    std::vector<uint32_t> presses;  // from the rule panels, to open it
};

class LostPadTest : public SelectionTest, public ::testing::WithParamInterface<LostPadCase> {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        // The platform's users: one for the keyboard plus one per pad plugged in.
        DeleteUserIdManager();
        CreateUserIdManager([this](int pad) { return pad < pads_; });
        UserIdManager::GetInstance()->Update();
    }
    int pads_ = 1;
};

TEST_P(LostPadTest, LosingThePadLeavesAtOnceWhateverIsOpen) {
    in.devices = 2;
    OpenSelection(1, kScreenLocalSelect);
    PressAll(GetParam().presses);
    ASSERT_EQ(TopScreen(), kScreenLocalSelect);
    pads_ = 0;
    in.devices = 1;
    UserIdManager::GetInstance()->Update();  // the user of the pad leaves its slot
    ASSERT_TRUE(StepUntil([&] { return TopScreen() == kScreenMainMenu && Screen() != nullptr; }, 120));
    Steps(30);
    EXPECT_EQ(Screen()->GetCursor(), 1);
    EXPECT_NE(SceneSwitcher::GetRequestedScene(), kSceneCharacterSelect);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, LostPadTest,
    ::testing::Values(LostPadCase{"panels", {}}, LostPadCase{"help window", {kButtonY}},
                      LostPadCase{"mode popup", {kButtonA}},
                      LostPadCase{"person and computer dialog", {kButtonA, kButtonRight, kButtonA}},
                      LostPadCase{"binding dialog", {kButtonA, kButtonA}}),
    [](const ::testing::TestParamInfo<LostPadCase>& info) {
        std::string name;
        for (const char* c = info.param.what; *c != 0; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name.push_back(*c);
        return name;
    });

// The selection screens bring the frame's controller icons up to date when they are built, so an
// icon an earlier screen lit is out already while the screen fades in.
TEST_F(SelectionTest, ControllerIconsAreRightWhileTheScreenFadesIn) {
    for (const auto& c : {std::pair{0, kScreenSoloSelect}, std::pair{1, kScreenLocalSelect}}) {
        const int panel = c.first;
        const uint32_t screen = c.second;
        SCOPED_TRACE(screen);
        ASSERT_TRUE(StartMenus());
        MenuFrame* frame = MainMenuSeq::GetMenuFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->GetScenePlayer(), nullptr);
        auto motion = [&] {
            const TideWalk::Layer* l = frame->GetScenePlayer()->GetLayer("controller_2p").Get();
            const char* name = l != nullptr ? l->GetCurrentAnimationName() : nullptr;
            return std::string(name != nullptr ? name : "");
        };
        if (panel == 1) { ASSERT_TRUE(PressAndSettle(kButtonRight)); }
        frame->SetControllerBit(2);
        frame->UpdateControllerIcons(true);
        ASSERT_EQ(motion(), "on");
        Press(kButtonA);
        ASSERT_TRUE(StepUntil([&] { return TopScreen() == screen && Screen() != nullptr; }, 400));
        EXPECT_EQ(motion(), "off");
    }
}

}  // namespace
}  // namespace gumo::menu::testing
