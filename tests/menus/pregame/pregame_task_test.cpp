// The pre-game settings screen driven by scripted pads: the scene asked for by every mode, the
// way back, the item editor and the game-setting page storing the rule records, handicaps in
// turn and together, a changed option saved (and a failed save told), the auto-play hotkeys,
// and the online lock-step over an in-memory lobby double (owner values clamped, spoofed
// entries refused, a dropped member ending the final wait).
#include <gtest/gtest.h>

#include <vector>

#include "src/system/core/notice.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "menus/frame/outgame_task.h"
#include "menus/frame/sequencer.h"
#include "menus/pregame/pregame_task.h"
#include "menus/setup/setup_screens.h"
#include "src/game/match/decoration_list.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/rule_block.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/text/message_manager.h"
#include "src/platform/audio/engine.h"
#include "src/platform/gpu/recording_device.h"
#include "src/system/core/random.h"
#include "src/system/core/scene.h"
#include "src/system/core/task.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/file/resdat.h"
#include "src/system/input/input.h"
#include "src/system/sound/audio_manager.h"
#include "tests/menus/pregame/pad_input.h"
#include "tests/system/core/scene_stubs.h"

namespace gumo::menu::pregame {
namespace {

constexpr uint32_t kA = 1, kB = 2, kStart = 8, kRight = 16, kLeft = 32, kUp = 64, kDown = 128, kL = 256;

// A lobby of up to four members in one process: the entries of this frame by slot.
class LobbyDouble final : public PreGameLink {
public:
    bool owner = false;
    int ownerSlot = 0;
    std::map<int, std::array<uint8_t, MemberEntry::kSize>> entries;
    std::array<uint8_t, MemberEntry::kSize> local{};
    bool present[8] = {true, true, true, true, true, true, true, true};
    bool barrierPasses = true;
    int lost = 0;
    bool hold = false;

    bool IsActive() override { return true; }
    bool IsLobbyOwner() override { return owner; }
    void SetQueueHold(bool h) override { hold = h; }
    bool IsQueueRunning() override { return true; }
    bool SyncPoint(uint32_t) override { return barrierPasses; }
    uint8_t* GetLocalEntry() override { return local.data(); }
    void ClearLocalEntry() override { local.fill(0); }
    const uint8_t* GetSlotEntry(uint32_t slot) override {
        auto it = entries.find(static_cast<int>(slot));
        return it == entries.end() ? nullptr : it->second.data();
    }
    bool IsSlotOwner(uint32_t slot) override { return static_cast<int>(slot) == ownerSlot; }
    bool IsSlotPresent(uint32_t slot) override { return present[slot & 7]; }
    void HandleConnectionLost() override { ++lost; }
};

class PreGameTask : public ::testing::Test {
protected:
    gumo::testing::StubScenes stubScenes_;  // where the screen leads
    void SetUp() override {
        auto device = std::make_unique<gpu::RecordingDevice>(1920, 1080);
        // These tests read neither texels nor the device's log of calls and draws.
        device->keepTexels = false;
        device->keepLog = false;
        ASSERT_TRUE(CreateGraphicDeviceWith(std::move(device)));
        SetFramePacer([] { return 1; });
        SetMainWindowHandle(nullptr);
        CreateGraphic();
        file::FileSystemInit();
        file::ResDatInit();
        TaskManager::Init();
        SceneSwitcher::Reset();
        ResetDrawLayers();
        SetScreenBrightness(0, 0.0f);
        Gumo::InitGameSettingStore();
        Gumo::ResetGumo2ModeSetting();
        Gumo::ResetFeverModeSetting();
        ResetRulesOnEntry() = 0;
        saves = 0;
        PreGameSettingTask::SetSaveWriter([this] {
            ++saves;
            return saveWorks;
        });
    }
    void TearDown() override {
        DestroyInput();  // a test that reads the input facade made it
        PreGameSettingTask::SetSaveWriter(nullptr);
        TaskManager::Term();
        SceneSwitcher::Reset();
        ClearDrawLayerLists();
        file::ResDatTerm();
        file::FileSystemTerm();
        DestroyGraphic();
        ReleaseGraphicDevice();
        SetFramePacer(nullptr);
    }
    // The screen under a root task, as the scene factory makes it, run to its first input.
    PreGameSettingTask* Open(PreGameLink* link = nullptr) {
        SceneSwitcher::Start(kSceneCharacterSelect);
        root_ = new TaskBase(0, nullptr);
        task_ = new PreGameSettingTask(root_, &input, link);
        for (int i = 0; i < 80 && task_->GetState() != PreGameSettingTask::kStateInput; ++i) Frame();
        EXPECT_EQ(task_->GetState(), PreGameSettingTask::kStateInput);
        return task_;
    }
    void Frame() {
        SceneSwitcher::Step();
        TaskManager::Execute();
        GetGraphic()->BeginFrame();
        GetGraphic()->SelectScreen(0, true);
        DrawRegisteredLayers(0);
        GetGraphic()->FlushBatches();
        ClearDrawLayerLists();
        TaskManager::DeleteKilled();
        input.EndFrame();
    }
    void Press(uint32_t mask, int pad = 0) {
        input.Press(pad, mask);
        Frame();
        input.Release(pad, mask);
    }
    // Frames until the screen reads input again (or asks for its scene).
    void Settle() {
        for (int i = 0; i < 90 && task_->GetState() != PreGameSettingTask::kStateInput &&
                        task_->GetState() != PreGameSettingTask::kStateGone;
             ++i)
            Frame();
    }
    uint32_t RunToScene() {
        for (int i = 0; i < 400 && task_->GetState() != PreGameSettingTask::kStateGone; ++i) Frame();
        return SceneSwitcher::GetRequestedScene();
    }

    testing::PadInput input;
    TaskBase* root_ = nullptr;
    PreGameSettingTask* task_ = nullptr;
    int saves = 0;
    bool saveWorks = true;
};

TEST_F(PreGameTask, StartAsksForTheSceneOfEachMode) {
    struct Row {
        const char* what;
        void (*setup)();
        uint32_t scene;
        int playerCount;  // after start
    };
    const Row rows[] = {
        {"1P vs CPU", [] { Gumo::SetupVersusCpuMatch(1, 2); }, kSceneBattle2P, 2},
        {"3 players", [] { Gumo::SetupVersusCpuMatch(0, 3); }, kSceneBattle8P, 3},
        {"endless", [] { Gumo::SetupEndlessMatch(1); }, kSceneEndlessPractice, 2},
        {"challenge", [] { Gumo::SetupChallengeMatch(1, 1); }, kSceneEndlessPractice2, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        r.setup();
        Open();
        Press(kStart);
        EXPECT_EQ(RunToScene(), r.scene);
        if (r.playerCount > 0) {
            EXPECT_EQ(Gumo::GetGameSetting()->playerCount, r.playerCount);
        }
        EXPECT_EQ(saves, 0);  // nothing changed, nothing written
    }
}

TEST_F(PreGameTask, AModeWhoseSceneIsNotBuiltIsNotStartedAndTheWayBackStays) {
    struct Row {
        const char* what;
        void (*setup)();
        uint32_t scene;
    };
    const Row rows[] = {
        {"endless", [] { Gumo::SetupEndlessMatch(1); }, kSceneEndlessPractice},
        {"challenge", [] { Gumo::SetupChallengeMatch(1, 1); }, kSceneEndlessPractice2},
        {"3 players", [] { Gumo::SetupVersusCpuMatch(0, 3); }, kSceneBattle8P},
    };
    // The notice is the table's sentence in the player's language.
    const struct {
        uint32_t language;
        const char* notice;
    } languages[] = {{1, "not available yet"}, {0, "\u307E\u3060\u904A\u3079\u307E\u305B\u3093"}};
    for (const Row& r : rows) {
        for (const auto& l : languages) {
            SCOPED_TRACE(std::string(r.what) + " language " + std::to_string(l.language));
            TearDown();
            SetUp();
            file::SetLanguage(l.language);
            const SceneFactory built = GetSceneFactory(r.scene);
            RegisterSceneFactory(r.scene, nullptr);
            r.setup();
            auto* task = Open();
            EXPECT_NE(task->GetModeName(), "");
            Press(kStart);
            Press(kA);  // the cursor is on Start
            for (int i = 0; i < 30; ++i) Frame();
            EXPECT_EQ(task->GetState(), PreGameSettingTask::kStateInput);
            EXPECT_FALSE(task->IsLeaving());
            EXPECT_NE(task->GetNoticeText().find(l.notice), std::string::npos) << task->GetNoticeText();
            Press(kB);
            EXPECT_EQ(RunToScene(), kSceneCharacterSelect);
            RegisterSceneFactory(r.scene, built);
        }
    }
    file::SetLanguage(0);
}

// The main page's keys: left and right move along the row of buttons (with wrap, over the hidden
// ones), up opens the rule editor at the lowest item shown, down at the first.
TEST_F(PreGameTask, MainPageKeysMoveAlongTheButtonsAndOpenTheEditor) {
    struct Row {
        const char* what;
        std::function<void()> setup;
        std::vector<uint32_t> presses;
        std::vector<int> cursors;  // after each press
        int upItem;
    };
    const Row rows[] = {
        // All five buttons; items 0-3 (the third-place item is a tournament's).
        {"1P vs CPU", [] { Gumo::SetupVersusCpuMatch(1, 2); }, {kRight, kRight, kLeft, kLeft, kLeft}, {1, 2, 1, 0, 4}, 3},
        // Game setting hidden; items 0-1.
        {"time challenge", [] { Gumo::SetupChallengeMatch(1, 1); }, {kLeft, kLeft, kLeft, kRight}, {4, 3, 1, 3}, 1},
        // Start and options only; item 0.
        {"endless", [] { Gumo::SetupEndlessMatch(0); }, {kRight, kRight}, {4, 0}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        r.setup();
        auto* task = Open();
        for (size_t i = 0; i < r.presses.size(); ++i) {
            Press(r.presses[i]);
            EXPECT_EQ(task->GetCursor(), r.cursors[i]) << "press " << i;
            EXPECT_EQ(task->GetPage(), PreGameSettingTask::kPageMain);
        }
        Press(kUp);
        Settle();
        EXPECT_EQ(task->GetPage(), PreGameSettingTask::kPageItemEditor);
        EXPECT_EQ(task->GetItemCursor(), r.upItem);
        Press(kB);
        Settle();
        ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageMain);
        Press(kDown);
        Settle();
        EXPECT_EQ(task->GetPage(), PreGameSettingTask::kPageItemEditor);
        EXPECT_EQ(task->GetItemCursor(), 0);
    }
}

// The arrow into the rule editor plays its press when the editor opens, then its out, and is
// hidden on the frame after the out began (it does not wait for the out to end).
TEST_F(PreGameTask, TheEditorArrowGoesTheFrameAfterItsOut) {
    Gumo::SetupVersusCpuMatch(1, 2);
    auto* task = Open();
    auto* arrow = dynamic_cast<LayerControlMainUpArrow*>(task->GetControlTable()[12].control);
    ASSERT_NE(arrow, nullptr);
    ASSERT_TRUE(arrow->IsShown());
    Press(kUp);
    int frames = 0;
    while (arrow->GetState() != LayerControlMainUpArrow::kLeaving && frames++ < 5) Frame();
    ASSERT_EQ(arrow->GetState(), LayerControlMainUpArrow::kLeaving);
    EXPECT_TRUE(arrow->IsShown());
    EXPECT_FALSE(arrow->IsMotionEnded());  // its out has only begun
    Frame();
    EXPECT_FALSE(arrow->IsShown());
    EXPECT_EQ(arrow->GetState(), LayerControlMainUpArrow::kLooping);
}

// The random choices on lists of every size: a background among the list's first count - 5
// entries (any entry of a list of five or fewer), a music entry other than the first (none when
// there is no other). Draws over many states reach every allowed entry and no other.
TEST(PreGameRandomPicks, EveryListSizeGivesAnEntryOfTheList) {
    const struct {
        size_t count;
        std::vector<int32_t> backgrounds;  // the entries a random background may give
        std::vector<int32_t> music;        // and a random music entry
    } cases[] = {
        {1, {0}, {}},
        {4, {0, 1, 2, 3}, {1, 2, 3}},
        {5, {0, 1, 2, 3, 4}, {1, 2, 3, 4}},
        {6, {0}, {1, 2, 3, 4, 5}},
        // 41 built-in entries: the last five built-in ones are left out.
        {41, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
              18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35},
         {}},
        // And two add-ons after them: the list's last five, the two add-ons among them.
        {43, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
              19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<int32_t> list(c.count);
        for (size_t i = 0; i < c.count; ++i) list[i] = static_cast<int32_t>(i);
        std::set<int32_t> backgrounds, music;
        for (uint32_t state = 0; state < 4000; ++state) {
            SysRandSetState(state * 2654435761u);
            backgrounds.insert(PickRandomBackground(list));
            music.insert(PickRandomBgm(list));
        }
        EXPECT_EQ(backgrounds, std::set<int32_t>(c.backgrounds.begin(), c.backgrounds.end()));
        if (c.count == 1) EXPECT_EQ(music, std::set<int32_t>{-1});
        else if (!c.music.empty()) EXPECT_EQ(music, std::set<int32_t>(c.music.begin(), c.music.end()));
    }
    EXPECT_EQ(PickRandomBackground({}), -1);
    EXPECT_EQ(PickRandomBgm({}), -1);
}

TEST_F(PreGameTask, ButtonsShownByMode) {
    using R = MainButtonRow;
    struct Row {
        const char* what;
        void (*setup)();
        bool shown[5];  // start, handicap, game settings, reset, options
        float x[5];     // where the mode's placement motion puts the buttons shown
    };
    const Row rows[] = {
        {"1P vs CPU",
         [] { Gumo::SetupVersusCpuMatch(1, 2); },
         {true, true, true, true, true},
         {R::X(0, 5), R::X(1, 5), R::X(2, 5), R::X(3, 5), R::X(4, 5)}},
        // The endless mode's placement closes up its two buttons.
        {"endless", [] { Gumo::SetupEndlessMatch(0); }, {true, false, false, false, true}, {R::X(0, 2), 0, 0, 0, R::X(1, 2)}},
        // A challenge keeps the placement of all five: its hidden buttons leave their places empty.
        {"time challenge",
         [] { Gumo::SetupChallengeMatch(1, 1); },
         {true, true, false, true, true},
         {R::X(0, 5), R::X(1, 5), 0, R::X(3, 5), R::X(4, 5)}},
        {"official challenge", [] { Gumo::SetupChallengeMatch(1, 0); }, {true, false, false, false, false}, {R::X(0, 5)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        r.setup();
        auto* task = Open();
        for (int b = 0; b < 5; ++b) EXPECT_EQ(task->IsMainButtonShown(b), r.shown[b]) << b;
        for (int b = 0; b < 5; ++b) {
            if (!r.shown[b]) continue;
            float xy[2] = {};
            task->GetMainButtonPosition(b, xy);
            EXPECT_FLOAT_EQ(xy[0], r.x[b]) << b;
            EXPECT_FLOAT_EQ(xy[1], R::kY) << b;
        }
        // Moving along the buttons skips the hidden ones and comes back to Start.
        int visits = 0;
        do {
            Press(kRight);
            ++visits;
            EXPECT_TRUE(r.shown[task->GetCursor()]);
        } while (task->GetCursor() != 0 && visits < 6);
        EXPECT_EQ(visits, static_cast<int>(std::count(r.shown, r.shown + 5, true)));
    }
}

// The game-setting page has a row for each of the five game items; one the rule does not have
// stands greyed out (shown, not existing), and the cursor passes over it.
TEST_F(PreGameTask, GameSettingRowsOfAnAbsentItemAreGreyedOut) {
    for (uint32_t rule : {0u, 1u}) {
        SCOPED_TRACE(rule);
        TearDown();
        SetUp();
        Gumo::SetupVersusCpuMatch(rule, 2);
        auto* task = Open();
        Press(kRight);
        Press(kRight);
        ASSERT_EQ(task->GetCursor(), 2);
        Press(kA);
        Settle();
        ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageGameSetting);
        RuleContext context;
        context.mode = ModeFromSetting(*Gumo::GetGameSetting());
        int absent = 0, last = -1;
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(task->GetGameItem(i).IsShown()) << i;
            EXPECT_EQ(task->GetGameItem(i).Exists(), IsItemPresent(context, 5 + i)) << i;
            if (IsItemPresent(context, 5 + i)) last = i;
            else ++absent;
        }
        if (rule == 1) EXPECT_GT(absent, 0) << "the classic rule lacks a game item";
        Press(kUp);  // from OK to the last item the rule has
        EXPECT_EQ(task->GetCursor(), last);
    }
}

// The presentation options window is titled with the rule's name, as the main page is.
TEST_F(PreGameTask, OptionsWindowIsTitledWithTheRulesName) {
    const struct {
        const char* what;
        void (*setup)();
    } rows[] = {{"fever vs CPU", [] { Gumo::SetupVersusCpuMatch(0, 2); }}, {"endless", [] { Gumo::SetupEndlessMatch(1); }}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        r.setup();
        auto* task = Open();
        const std::string name = task->GetModeName();
        ASSERT_NE(name, "");
        Press(kLeft);  // wraps to the options button
        Press(kA);
        Settle();
        ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageOption);
        EXPECT_EQ(task->GetOptionsTitle(), name);
    }
}

// The player panels' labels: the person's own panel says "YOU" when he plays alone against
// computers, people are numbered, computers counted; the endless mode's one-player layout shows
// both records' panels under the person's own label.
TEST_F(PreGameTask, PlayerPanelLabels) {
    struct Row {
        const char* what;
        void (*setup)();
        const char* labels[4];
    };
    const Row rows[] = {
        // The one-player layout gives every panel the person's own label.
        {"endless",
         [] {
             Gumo::SetupEndlessMatch(0);
             Gumo::GameSettingRecord g = *Gumo::GetGameSetting();
             g.playerCount = 2;  // as character select leaves it for the endless match
             Gumo::SetGameSetting(g);
         },
         {"YOU", "YOU", "", ""}},
        {"1P vs 2 CPU", [] { Gumo::SetupVersusCpuMatch(1, 3); }, {"YOU", "CPU 1", "CPU 2", ""}},
        {"2 people", [] { Gumo::SetupVersusMatch(1, 2, 0); }, {"1P", "2P", "", ""}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        r.setup();
        auto* task = Open();
        for (int s = 0; s < 4; ++s) EXPECT_EQ(task->GetPanelLabel(s), r.labels[s]) << s;
    }
}

// Two people: a name too wide for the panel is scaled down into its 340 x 38 box, a short one
// keeps the cast's size; both are drawn on the names' layer.
TEST_F(PreGameTask, UserNamesAreFittedIntoTheirBox) {
    Gumo::SetupVersusMatch(1, 2, 0);
    const std::u16string wide(17, u'W'), narrow = u"Ann";
    std::copy(wide.begin(), wide.end(), Gumo::GetPlayerSetting(0)->name);
    Gumo::GetPlayerSetting(0)->name[wide.size()] = 0;
    std::copy(narrow.begin(), narrow.end(), Gumo::GetPlayerSetting(1)->name);
    Gumo::GetPlayerSetting(1)->name[narrow.size()] = 0;
    auto* task = Open();
    for (int i = 0; i < 20; ++i) Frame();
    const MessageTextControl& wideText = task->GetPlayerInfo().Text("sysfont_1p");
    const MessageTextControl& narrowText = task->GetPlayerInfo().Text("sysfont_2p");
    ASSERT_EQ(wideText.Literal(), wide);
    ASSERT_EQ(narrowText.Literal(), narrow);
    MessageManager* w = wideText.Manager();
    MessageManager* n = narrowText.Manager();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(n, nullptr);
    // Seventeen W's at the font's size are far wider than the box: fitted to its width exactly.
    EXPECT_NEAR(w->GetTextWidth(wide.c_str()), 340.0f, 1.0f);
    EXPECT_LE(w->GetTextHeight(wide.c_str()), 38.5f);
    // Three letters stay as wide as the font draws them (well under the box).
    EXPECT_LT(n->GetTextWidth(narrow.c_str()), 200.0f);
    EXPECT_GT(n->GetTextWidth(narrow.c_str()), 30.0f);
    EXPECT_EQ(wideText.GetDrawLayer(), 92);
}

// The 69 layer controls: every entry gets its layer in every layout (named ones from their scene,
// the others as copies of an earlier entry), in the order they are updated.
TEST_F(PreGameTask, ControlTableBindsEveryEntryInEveryLayout) {
    struct Row {
        const char* what;
        void (*setup)();
        uint8_t layout;
    } rows[] = {
        {"endless", [] { Gumo::SetupEndlessMatch(0); }, PreGameSettingTask::kLayout1P},
        {"2 people", [] { Gumo::SetupVersusMatch(1, 2, 0); }, PreGameSettingTask::kLayout2P},
        {"1P vs 3 CPU", [] { Gumo::SetupVersusCpuMatch(1, 4); }, PreGameSettingTask::kLayout4P},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        r.setup();
        auto* task = Open();
        ASSERT_EQ(task->GetLayout(), r.layout);
        const auto& table = task->GetControlTable();
        for (int e = 0; e < PreGameSettingTask::kControlCount; ++e) {
            SCOPED_TRACE(e);
            EXPECT_TRUE(task->IsControlBound(e));
            EXPECT_EQ(table[e].layer == nullptr, table[e].source >= 0);
            if (table[e].source >= 0) {
                EXPECT_LT(table[e].source, e);
                EXPECT_EQ(table[e].scene, table[table[e].source].scene);
            }
            for (int f = 0; f < e; ++f) EXPECT_NE(table[e].control, table[f].control) << f;
        }
        EXPECT_STREQ(table[0].layer, "top_btn_start");
        EXPECT_STREQ(table[57].layer, "chara_info");
        EXPECT_EQ(table[57].scene, 1);
        EXPECT_STREQ(table[68].layer, "top_set_arrow_challenge");
    }
}

// Each shown slot's panel shows its character's picture from the archive of its panel size; a
// character id out of range keeps the scene's plain picture.
TEST_F(PreGameTask, PanelsShowTheirCharactersPictures) {
    Gumo::SetupVersusMatch(1, 2, 0);
    Gumo::PlayerSettingRecord second = *Gumo::GetPlayerSetting(1);
    second.character = 30;
    Gumo::SetPlayerSetting(1, second);
    auto* task = Open();
    EXPECT_EQ(task->GetCharacterPictureWidth(0), 256);
    EXPECT_EQ(task->GetCharacterPictureWidth(1), 0);
    TearDown();
    SetUp();
    Gumo::SetupVersusCpuMatch(0, 4);
    task = Open();
    ASSERT_EQ(task->GetLayout(), PreGameSettingTask::kLayout4P);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(task->GetCharacterPictureWidth(s), 128) << s;
    EXPECT_EQ(task->GetCharacterPictureWidth(4), 0);
}

// A player's team is shown on the four-player panels only: the two-player panels have a team
// part too, but a team written into the records (by an earlier four-player match) stays off it.
TEST_F(PreGameTask, TeamsShowOnlyOnTheFourPlayerPanels) {
    const struct {
        const char* what;
        void (*setup)();
        int32_t layout;
        bool shown;
    } rows[] = {
        {"two people", [] { Gumo::SetupVersusMatch(1, 2, 0); }, PreGameSettingTask::kLayout2P, false},
        {"four players", [] { Gumo::SetupVersusCpuMatch(0, 4); }, PreGameSettingTask::kLayout4P, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        row.setup();
        for (int s = 0; s < 2; ++s) {
            Gumo::PlayerSettingRecord r = *Gumo::GetPlayerSetting(s);
            r.flags = static_cast<uint16_t>((r.flags & ~Gumo::kFlagTeamMask) | (3 << Gumo::kFlagTeamShift));
            Gumo::SetPlayerSetting(s, r);
        }
        auto* task = Open();
        ASSERT_EQ(task->GetLayout(), row.layout);
        const std::u16string team = task->GetPlayerInfo().Text("team_1p").Literal();
        if (row.shown) {
            EXPECT_NE(team.find(u'3'), std::u16string::npos) << std::string(team.begin(), team.end());
        } else {
            EXPECT_TRUE(team.empty()) << std::string(team.begin(), team.end());
        }
    }
}

TEST_F(PreGameTask, TournamentAsksForItsScene) {
    Gumo::GameSettingRecord g = *Gumo::GetGameSetting();
    g.gameType = Gumo::kGameEightPlayers;
    g.rule = 1;
    g.challengeKind = -1;
    g.playerCount = 2;
    Gumo::SetGameSetting(g);
    Gumo::GameSetting8PRecord t = *Gumo::GetGameSetting8P();
    t.playerCount = 6;
    t.cpuCount = 4;
    Gumo::SetGameSetting8P(t);
    auto* task = Open();
    EXPECT_EQ(task->GetLayout(), PreGameSettingTask::kLayout8P);
    EXPECT_EQ(task->GetPlayerCount(), 2);
    Press(kStart);
    EXPECT_EQ(RunToScene(), kSceneTournament);
}

TEST_F(PreGameTask, BackGoesToCharacterSelect) {
    Gumo::SetupEndlessMatch(0);
    Gumo::SetPlayerCount(1);
    Open();
    Press(kB);
    EXPECT_EQ(RunToScene(), kSceneCharacterSelect);
    EXPECT_EQ(Gumo::GetGameSetting()->playerCount, 1);
}

TEST_F(PreGameTask, ItemEditorStoresWhateverWayItEnds) {
    Gumo::SetupVersusCpuMatch(1, 2);
    auto* task = Open();
    Press(kDown);  // round into the editor at item 0 (sets to win, not set)
    Settle();
    ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageItemEditor);
    Press(kRight);  // not set -> 2
    Press(kDown);   // wins per set
    Press(kLeft);   // 2 -> 1
    Press(kB);      // back still stores
    Settle();
    EXPECT_EQ(task->GetPage(), PreGameSettingTask::kPageMain);
    EXPECT_EQ(Gumo::GetGumo2ModeSetting()->setsToWin, 2);
    EXPECT_EQ(Gumo::GetGumo2ModeSetting()->winsToTakeSet, 1);
    // Up from the first item leaves the editor.
    Press(kDown);
    Settle();
    Press(kUp);
    Settle();
    EXPECT_EQ(task->GetPage(), PreGameSettingTask::kPageMain);
}

TEST_F(PreGameTask, GameSettingPageOkStoresBackDiscards) {
    Gumo::SetupVersusCpuMatch(1, 2);
    auto* task = Open();
    Press(kRight);
    Press(kRight);  // the game-setting button
    ASSERT_EQ(task->GetCursor(), PreGameSettingTask::kButtonGameSetting);
    Press(kA);
    Settle();
    ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageGameSetting);
    EXPECT_EQ(task->GetCursor(), 6);
    Press(kDown);   // margin time
    Press(kRight);  // 96 -> 128
    Press(kDown);   // minimum chain
    Press(kDown);   // target points
    Press(kLeft);   // 70 -> 60
    Press(kB);      // discards
    Settle();
    EXPECT_EQ(Gumo::GetGumo2ModeSetting()->marginTime, 96);
    EXPECT_EQ(task->GetCursor(), PreGameSettingTask::kButtonGameSetting);
    Press(kA);
    Settle();
    Press(kDown);
    Press(kRight);
    Press(kStart);  // OK
    Settle();
    EXPECT_EQ(Gumo::GetGumo2ModeSetting()->marginTime, 128);
}

TEST_F(PreGameTask, PointerOpensPagesAndItems) {
    Gumo::SetupVersusCpuMatch(1, 2);
    auto* task = Open();
    input.mouse = true;
    // Hit codes worked out from the generated layout: the rows from y 318 in steps of 74, the
    // row of buttons at y 770 from x 270 in steps of 345 (start 2, game settings 4).
    EXPECT_EQ(task->HitTestPointer(900, 318), 7u);
    EXPECT_EQ(task->HitTestPointer(900, 392), 8u);
    EXPECT_EQ(task->HitTestPointer(270, 770), 2u);
    EXPECT_EQ(task->HitTestPointer(960, 770), 4u);
    EXPECT_EQ(task->HitTestPointer(20, 20), 0u);
    // A click on the second rule row opens its editor and does not press the button under the cursor.
    input.pointerX = 900;
    input.pointerY = 392;
    input.click = true;
    Frame();
    Settle();
    EXPECT_EQ(task->GetPage(), PreGameSettingTask::kPageItemEditor);
    EXPECT_EQ(task->GetItemCursor(), 1);
    EXPECT_EQ(task->GetCursor(), PreGameSettingTask::kButtonStartMatch);
    // A click on the value's right arrow (500 right of the row's middle) steps it up (wins per
    // set 2 -> 3).
    input.pointerX = 1460;
    input.click = true;
    Frame();
    EXPECT_EQ(task->GetValues()[1], 3);
    // A click on the game-setting button leaves the editor (storing) and moves the cursor there.
    input.pointerX = 960;
    input.pointerY = 770;
    input.click = true;
    Frame();
    Settle();
    EXPECT_EQ(Gumo::GetGumo2ModeSetting()->winsToTakeSet, 3);
    EXPECT_EQ(task->GetCursor(), PreGameSettingTask::kButtonGameSetting);
    input.click = true;
    Frame();
    Settle();
    EXPECT_EQ(task->GetPage(), PreGameSettingTask::kPageGameSetting);
}

// The pointer moved onto a main button while a rule row is edited closes the editor, as a click
// there does: the values are kept and the cursor stands on that button, nothing is pressed.
TEST_F(PreGameTask, PointerOntoAMainButtonLeavesTheItemEditor) {
    Gumo::SetupVersusCpuMatch(1, 2);
    auto* task = Open();
    input.mouse = true;
    input.pointerX = 900;
    input.pointerY = 392;
    input.click = true;
    Frame();
    Settle();
    ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageItemEditor);
    Press(kRight);  // wins per set 2 -> 3
    EXPECT_EQ(task->GetValues()[1], 3);
    input.pointerX = 960;  // the game-setting button, no click
    input.pointerY = 770;
    Frame();
    Settle();
    EXPECT_EQ(task->GetPage(), PreGameSettingTask::kPageMain);
    EXPECT_EQ(task->GetCursor(), PreGameSettingTask::kButtonGameSetting);
    EXPECT_EQ(Gumo::GetGumo2ModeSetting()->winsToTakeSet, 3);
}

TEST_F(PreGameTask, HandicapInTurnWritesTheLevels) {
    Gumo::SetupVersusCpuMatch(1, 2);
    auto* task = Open();
    Press(kRight);  // handicap
    Press(kA);
    Settle();
    ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageHandicap);
    const int before0 = task->GetHandicapLevel(0);
    Press(kUp);  // level - 1 (0 wraps to 4)
    Press(kA);   // slot 0 decided, the CPU slot next
    Press(kDown);
    Press(kA);
    Settle();
    EXPECT_EQ(Gumo::GetPlayerSetting(0)->HandicapLevel(), before0 == 0 ? 4 : before0 - 1);
    EXPECT_EQ(task->GetPage(), PreGameSettingTask::kPageMain);
    EXPECT_EQ(task->GetCursor(), PreGameSettingTask::kButtonHandicap);
}

TEST_F(PreGameTask, HandicapTogetherOnTwoPads) {
    Gumo::SetupVersusCpuMatch(1, 2);
    Gumo::PlayerSettingRecord second = *Gumo::GetPlayerSetting(1);
    second.flags = static_cast<uint16_t>((second.flags & ~Gumo::kFlagCpuMask) | 2);  // a person, level 2
    Gumo::SetPlayerSetting(1, second);
    Gumo::PlayerSettingRecord first = *Gumo::GetPlayerSetting(0);
    first.flags = static_cast<uint16_t>((first.flags & ~Gumo::kFlagHandicapMask) | 2);
    Gumo::SetPlayerSetting(0, first);
    auto* task = Open();
    Press(kRight);
    Press(kA);
    Settle();
    Press(kDown, 1);  // pad 1 changes its own slot: 2 -> 3
    Press(kA, 1);
    EXPECT_EQ(task->GetDecidedMask(), 2);
    Press(kUp, 0);  // 2 -> 1
    Press(kA, 0);
    Settle();
    EXPECT_EQ(Gumo::GetPlayerSetting(0)->HandicapLevel(), 1);
    EXPECT_EQ(Gumo::GetPlayerSetting(1)->HandicapLevel(), 3);
}

TEST_F(PreGameTask, HandicapTogetherWithACpuEditedByPadZero) {
    Gumo::SetupVersusCpuMatch(1, 3);  // slots 1 and 2 computers
    for (uint32_t s = 0; s < 3; ++s) {
        Gumo::PlayerSettingRecord r = *Gumo::GetPlayerSetting(s);
        r.flags = static_cast<uint16_t>((r.flags & ~Gumo::kFlagHandicapMask) | 2);
        if (s == 1) r.flags = static_cast<uint16_t>(r.flags & ~Gumo::kFlagCpuMask);  // slot 1 a person
        Gumo::SetPlayerSetting(s, r);
    }
    auto* task = Open();
    Press(kRight);
    Press(kA);
    Settle();
    ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageHandicap);
    Press(kDown, 0);  // slot 0: 2 -> 3
    Press(kA, 0);     // decided; pad 0 now edits the computer in slot 2
    EXPECT_EQ(task->GetCursor(), 2);
    Press(kUp, 0);    // slot 2: 2 -> 1
    Press(kA, 0);
    Press(kUp, 1);    // slot 1 on its own pad: 2 -> 1, 1 -> 0
    Press(kUp, 1);
    Press(kA, 1);
    Settle();
    EXPECT_EQ(task->GetPage(), PreGameSettingTask::kPageMain);
    EXPECT_EQ(Gumo::GetPlayerSetting(0)->HandicapLevel(), 3);
    EXPECT_EQ(Gumo::GetPlayerSetting(1)->HandicapLevel(), 0);
    EXPECT_EQ(Gumo::GetPlayerSetting(2)->HandicapLevel(), 1);
}

// Each balloon shows its player's plate: in the two-player layout player 2's balloon is the
// second art's (shifted) one, in the four-player layout players 3 and 4's; the balloon follows
// the level, and a decided slot shows its OK mark until the page is left.
TEST_F(PreGameTask, BalloonsShowTheirPlayersPlatesLevelsAndOkMarks) {
    const struct {
        uint8_t players;
        bool shift[4];
    } layouts[] = {{2, {false, true, false, false}}, {4, {false, false, true, true}}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(int{l.players});
        TearDown();
        SetUp();
        Gumo::SetupVersusCpuMatch(1, l.players);
        for (uint32_t s = 0; s < l.players; ++s) {
            Gumo::PlayerSettingRecord r = *Gumo::GetPlayerSetting(s);
            r.flags = static_cast<uint16_t>((r.flags & ~Gumo::kFlagHandicapMask) | 2);
            Gumo::SetPlayerSetting(s, r);
        }
        auto* task = Open();
        Press(kRight);
        Press(kA);
        Settle();
        ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageHandicap);
        for (int s = 0; s < l.players; ++s) {
            EXPECT_EQ(task->GetBalloon(s).GetShift(), l.shift[s]) << s;
            EXPECT_EQ(task->GetBalloon(s).GetHandBackgroundCell(), l.shift[s] ? s - 1 : s) << s;
            EXPECT_EQ(task->GetBalloon(s).GetLevel(), 2) << s;
        }
        Press(kDown);  // slot 0 (in turn against computers): 2 -> 3
        EXPECT_EQ(task->GetBalloon(0).GetLevel(), 3);
        EXPECT_FALSE(task->IsOkMarkShown(0));
        Press(kA);
        EXPECT_TRUE(task->IsOkMarkShown(0));
        Press(kStart);  // every later slot decided at once
        Settle();
        EXPECT_EQ(task->GetPage(), PreGameSettingTask::kPageMain);
        for (int i = 0; i < 20; ++i) Frame();
        for (int s = 0; s < l.players; ++s) EXPECT_FALSE(task->IsOkMarkShown(s)) << s;
    }
}

// The options window previews the option under the cursor: the stage's picture, the skin, the
// music and sounds sign, and nothing on OK; a step changes the preview with the value.
TEST_F(PreGameTask, OptionsWindowPreviewsTheOptionUnderTheCursor) {
    Gumo::SetupVersusCpuMatch(1, 2);
    Gumo::StyleOptionRecord* style = Gumo::GetCurrentStyleOptionRecord();
    style->randomFlags = 0;
    style->background = 5;  // third of the list
    style->skin = 2;
    auto* task = Open();
    Press(kLeft);  // wraps to the options button
    Press(kA);
    Settle();
    ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageOption);
    EXPECT_EQ(task->GetOptionSet().GetStyleKind(), -1);  // on OK
    Press(kDown);
    EXPECT_EQ(task->GetOptionSet().GetStyleKind(), 0);
    EXPECT_EQ(task->GetOptionSet().GetPicture(), 2);
    Press(kLeft);
    Press(kLeft);
    Press(kLeft);  // past the first: random
    EXPECT_EQ(task->GetOptionSet().GetPicture(), -1);
    EXPECT_EQ(task->GetOptionItem(0).GetValue(), -1);
    Press(kDown);
    EXPECT_EQ(task->GetOptionSet().GetStyleKind(), 1);
    EXPECT_EQ(task->GetOptionSet().GetSkin(), 2);
    Press(kRight);
    EXPECT_EQ(task->GetOptionSet().GetSkin(), 3);
    Press(kDown);
    EXPECT_EQ(task->GetOptionSet().GetStyleKind(), 2);
    Press(kDown);
    EXPECT_EQ(task->GetOptionSet().GetStyleKind(), 2);
    Press(kDown);
    EXPECT_EQ(task->GetOptionSet().GetStyleKind(), -1);
}

TEST_F(PreGameTask, ChangedOptionIsSavedAndAFailedSaveIsTold) {
    for (bool works : {true, false}) {
        SCOPED_TRACE(works);
        TearDown();
        SetUp();
        saveWorks = works;
        Gumo::SetupVersusCpuMatch(1, 2);
        Gumo::GetCurrentStyleOptionRecord()->soundOn = 1;
        auto* task = Open();
        Press(kLeft);  // wraps to the options button
        ASSERT_EQ(task->GetCursor(), PreGameSettingTask::kButtonOptions);
        Press(kA);
        Settle();
        ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageOption);
        Press(kUp);     // the sounds item
        Press(kRight);  // sounds off
        Press(kStart);
        Settle();
        EXPECT_EQ(Gumo::GetCurrentStyleOptionRecord()->soundOn, 0);
        EXPECT_TRUE(task->IsSaveNeeded());
        Press(kStart);
        bool told = false;
        for (int i = 0; i < 400 && task->GetState() != PreGameSettingTask::kStateGone; ++i) {
            Frame();
            told |= task->GetState() == PreGameSettingTask::kStateSaveFailed;
        }
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(told, !works);
        EXPECT_EQ(task->SaveFailed(), !works);
        if (!works) {
            EXPECT_NE(task->GetNoticeText().find(file::GetLanguage() == 1 ? "could not be saved" : "\u4FDD\u5B58\u3067\u304D\u307E\u305B\u3093"),
                      std::string::npos)
                << task->GetNoticeText();
        }
        EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneBattle2P);
    }
}

// The first background shows as soon as it is built: the curtain over it is clear from the
// screen's first frame. A random one is drawn from the list's first count - 5 entries (the match
// views' set) and kept in the record's pick.
TEST_F(PreGameTask, FirstBackgroundShowsAtOnceAndARandomOneComesFromTheMatchViewsSet) {
    const std::vector<int32_t> builtIn = Gumo::BuildDecorationItemList().backgrounds;
    ASSERT_GT(builtIn.size(), 5u);
    const std::set<int32_t> drawable(builtIn.begin(), builtIn.end() - 5);
    for (uint32_t seed : {1u, 77u, 4099u}) {
        SCOPED_TRACE(seed);
        TearDown();
        SetUp();
        Gumo::SetupVersusCpuMatch(1, 2);
        Gumo::StyleOptionRecord* style = Gumo::GetCurrentStyleOptionRecord();
        style->randomFlags = 1;  // a random background
        SysRandSetState(seed * 2654435761u);
        SceneSwitcher::Start(kSceneCharacterSelect);
        root_ = new TaskBase(0, nullptr);
        task_ = new PreGameSettingTask(root_, &input, nullptr);
        for (int i = 0; i < 40; ++i) {
            Frame();
            if (task_->GetBackground() != nullptr) EXPECT_EQ(task_->GetBackground()->GetAlpha(), 0) << "frame " << i;
        }
        ASSERT_NE(task_->GetBackground(), nullptr);
        const auto id = static_cast<int32_t>(task_->GetBackground()->GetCurrentId());
        EXPECT_EQ(drawable.count(id), 1u) << id;
        EXPECT_EQ(style->randomBackground, id);
    }
}

TEST_F(PreGameTask, NewBackgroundCrossFadesBehindTheScreen) {
    Gumo::SetupVersusCpuMatch(1, 2);
    Gumo::StyleOptionRecord* style = Gumo::GetCurrentStyleOptionRecord();
    style->randomFlags = 0;
    style->background = 3;  // the first of the list
    auto* task = Open();
    ASSERT_NE(task->GetBackground(), nullptr);
    EXPECT_EQ(task->GetBackground()->GetCurrentId(), 3u);
    for (int i = 0; i < 20; ++i) Frame();  // the first background is revealed
    EXPECT_EQ(task->GetBackground()->GetState(), PreGameSettingBg::kIdle);
    Press(kLeft);
    Press(kA);
    Settle();
    Press(kDown);   // the background item
    Press(kRight);  // the second of the list: background 4
    Press(kStart);
    Frame();
    EXPECT_EQ(task->GetBackground()->GetState(), PreGameSettingBg::kCover);
    // 16 frames to black, a rebuild, 8 frames, 16 frames back.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(task->GetBackground()->GetState(), PreGameSettingBg::kIdle);
    EXPECT_EQ(task->GetBackground()->GetCurrentId(), 4u);
    EXPECT_EQ(task->GetBackground()->GetAlpha(), 0);
    EXPECT_EQ(style->background, 4);
}

// The shared notices the screen asked for (the messages of "system_trick").
std::vector<uint32_t> g_sharedNotices;
void RecordSharedNotice(uint32_t id) { g_sharedNotices.push_back(id); }

TEST_F(PreGameTask, AutoPlayHotkeysAndStartHold) {
    Gumo::SetupVersusCpuMatch(1, 2);
    Open();
    g_sharedNotices.clear();
    SetNoticeShower(&RecordSharedNotice);
    input.keys.insert(0x3D);  // F3: auto play on
    Frame();
    EXPECT_TRUE(Gumo::GetPlayerSetting(0)->IsCpu());
    EXPECT_NE(Gumo::GetPlayerSetting(0)->layout & 0x80, 0);
    input.keys.insert(0x3E);  // F4: the auto player becomes the strongest
    Frame();
    EXPECT_EQ((Gumo::GetPlayerSetting(0)->strength >> 2) & 15, 9);
    input.keys.insert(0x3E);  // F4 again: off
    Frame();
    EXPECT_FALSE(Gumo::GetPlayerSetting(0)->IsCpu());
    // L held when the match starts: auto play for the human.
    input.held[0] |= kL;
    Press(kStart);
    RunToScene();
    EXPECT_NE(Gumo::GetPlayerSetting(0)->layout & 0x80, 0);
    // The real CPU stays as it was.
    EXPECT_EQ(Gumo::GetPlayerSetting(1)->layout & 0x80, 0);
    SetNoticeShower(nullptr);
    // Auto play on (8), the strongest on (9), the strongest off (13), auto play at start (2).
    EXPECT_EQ(g_sharedNotices, (std::vector<uint32_t>{8, 9, 13, 2}));
}

TEST_F(PreGameTask, AcceptedInvitationEndsTheScreen) {
    Gumo::SetupVersusCpuMatch(1, 2);
    Open();
    bool pending = true;
    int joins = 0;
    MenuNetworkQueries queries;
    queries.isInvitePending = [&] { return pending; };
    queries.beginJoin = [&] { ++joins; };
    SetMenuNetworkQueries(queries);
    GetMenuReturnMemory().active = 1;
    for (int i = 0; i < 30 && joins == 0; ++i) Frame();
    SetMenuNetworkQueries({});
    EXPECT_EQ(joins, 1);
    EXPECT_EQ(GetMenuReturnMemory().active, 0);
    EXPECT_EQ(GetMenuReturnMemory().cursor, 3u);
    task_ = nullptr;
}

TEST_F(PreGameTask, ResetOnEntryRestoresDefaults) {
    Gumo::SetupVersusCpuMatch(1, 2);
    Gumo::Gumo2ModeSetting g = *Gumo::GetGumo2ModeSetting();
    g.targetPoints = 300;
    Gumo::SetGumo2ModeSetting(g);
    ResetRulesOnEntry() = 1;
    auto* task = Open();
    EXPECT_EQ(task->GetValues()[7], 70);
    EXPECT_EQ(ResetRulesOnEntry(), 0);
}

// Depths a screen before left on the draw layers (the match view sets its own) do not reach the
// pre-game screen: every layer starts at depth 0, so its scenes draw in layer order.
TEST_F(PreGameTask, OpeningClearsTheDrawLayerDepthsLeftBehind) {
    Gumo::SetupVersusMatch(1, 2, 0);
    SetDefaultDrawLayerDepths(100.0f);
    ASSERT_EQ(GetDrawLayerDepth(90), 140.0f);
    Open();
    for (int layer = 0; layer < kDrawLayerCount; ++layer) EXPECT_EQ(GetDrawLayerDepth(layer), 0.0f) << "layer " << layer;
}

// The screen's music is loaded in the voice language the user chose (bit 30 of the option word:
// English), also when the language in use was another one.
TEST_F(PreGameTask, MusicLoadsInTheUsersVoiceLanguage) {
    Gumo::SetupVersusMatch(1, 2, 0);
    Gumo::StyleOptionRecord* style = Gumo::GetCurrentStyleOptionRecord();
    ASSERT_NE(style, nullptr);
    style->randomFlags = 0;
    style->musicOn = 1;
    style->music = -1;  // the default music
    uint32_t options = 1u << 30;
    SetVoiceLanguageWord([&options] { return &options; });
    file::SetVoiceLanguage(0);
    Open();
    EXPECT_EQ(file::GetVoiceLanguage(), 1u);
    SetVoiceLanguageWord(nullptr);
}

// Decide on the music row plays the row's entry: a track plays at once, random (no one track)
// and the no-music entry stop the music. The screen opened with random music playing its pick.
TEST_F(PreGameTask, DecideOnTheMusicRowPlaysItsEntry) {
    SetAudioEngineFactory([](int) { return audio::Engine::CreateWithoutDevice(48000); });
    SetAudioDeviceLister([] { return std::vector<audio::OutputDeviceInfo>{}; });
    const struct {
        int rights;  // steps right from random: -1, 0 (no music), 1, ...
        bool playing;
        uint32_t cue;
    } rows[] = {{0, false, 0}, {1, false, 0}, {2, true, 1}, {3, true, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rights);
        TearDown();
        SetUp();
        CreateAudioManager();
        ASSERT_TRUE(IsAudioEngineRunning());
        Gumo::SetupVersusCpuMatch(1, 2);
        Gumo::StyleOptionRecord* style = Gumo::GetCurrentStyleOptionRecord();
        ASSERT_NE(style, nullptr);
        style->randomFlags = 8;  // random music
        style->music = -1;
        style->musicOn = 1;
        auto* task = Open();
        ASSERT_TRUE(IsBgmPlaying(0));  // the pick made for the coming match
        Press(kLeft);  // wraps to the options button
        Press(kA);
        Settle();
        ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageOption);
        Press(kUp);  // OK -> sounds
        Press(kUp);  // sounds -> music
        ASSERT_EQ(task->GetOptionItem(2).GetValue(), -1);
        for (int i = 0; i < row.rights; ++i) Press(kRight);
        Press(kA);
        Frame();
        EXPECT_EQ(IsBgmPlaying(0), row.playing);
        if (row.playing) EXPECT_EQ(GetBgmSlotCue(0), row.cue);
        DestroyAudioManager();
    }
    SetAudioEngineFactory(nullptr);
    SetAudioDeviceLister(nullptr);
}

TEST_F(PreGameTask, OfficialChallengeUnlocksByTheKeySequence) {
    Gumo::SetupChallengeMatch(1, 0);
    auto* task = Open();
    // Only Start shows; the rule can not be edited yet.
    for (int b = 1; b < 5; ++b) EXPECT_FALSE(task->IsMainButtonShown(b)) << b;
    Press(kDown);
    Settle();
    EXPECT_EQ(task->GetPage(), PreGameSettingTask::kPageMain);
    input.heldKeys.insert(0x43);  // F9 held
    g_sharedNotices.clear();
    SetNoticeShower(&RecordSharedNotice);
    for (uint8_t key : {0x22, 0x18, 0x32, 0x18, 0x22, 0x18, 0x32, 0x18}) {  // G O M O G O M O
        EXPECT_FALSE(task->IsUnlocked());
        input.keys.insert(key);
        Frame();
    }
    SetNoticeShower(nullptr);
    EXPECT_TRUE(task->IsUnlocked());
    EXPECT_EQ(g_sharedNotices, std::vector<uint32_t>{5}) << "the unlock's notice";
    input.heldKeys.clear();
    Press(kDown);
    Settle();
    EXPECT_EQ(task->GetPage(), PreGameSettingTask::kPageItemEditor);
}

// The same unlock from a pad, read through the input facade as the game reads it: a shoulder held
// and the 24 presses. None of them starts the match or leaves the page on the way (the page reads
// each press after the unlock's step), and the last does not open the rule editor it unlocks.
TEST_F(PreGameTask, OfficialChallengeUnlocksByThePadSequenceThroughTheInputFacade) {
    auto backend = std::make_unique<input::FakeInputBackend>();
    input::FakeInputBackend* pads = backend.get();
    pads->connected[0] = true;
    CreateInput(std::move(backend));
    Gumo::SetupChallengeMatch(1, 0);
    SceneSwitcher::Start(kSceneCharacterSelect);
    const uint32_t sceneBefore = SceneSwitcher::GetRequestedScene();
    root_ = new TaskBase(0, nullptr);
    task_ = new PreGameSettingTask(root_, nullptr, nullptr);  // no input given: the facade's
    auto frame = [&] {
        UpdateInput();
        Frame();
    };
    // The facade finds the pad on one of its periodic probes.
    for (int i = 0; i < 80 && (task_->GetState() != PreGameSettingTask::kStateInput || !IsPadConnected(0)); ++i) frame();
    ASSERT_EQ(task_->GetState(), PreGameSettingTask::kStateInput);
    ASSERT_TRUE(IsPadConnected(0));
    using namespace input;
    const uint16_t sequence[24] = {kPadDpadUp,   kPadDpadUp,    kPadDpadDown, kPadDpadDown, kPadDpadLeft, kPadDpadRight,
                                   kPadDpadLeft, kPadDpadRight, kPadY,        kPadX,        kPadDpadUp,   kPadDpadDown,
                                   kPadDpadLeft, kPadDpadRight, kPadX,        kPadY,        kPadDpadUp,   kPadDpadUp,
                                   kPadDpadDown, kPadDpadDown,  kPadDpadLeft, kPadDpadRight, kPadX,       kPadY};
    g_sharedNotices.clear();
    SetNoticeShower(&RecordSharedNotice);
    for (int n = 0; n < 24; ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_FALSE(task_->IsUnlocked());
        pads->pads[0].buttons = kPadLeftShoulder | sequence[n];
        frame();
        pads->pads[0].buttons = kPadLeftShoulder;
        frame();
        EXPECT_EQ(task_->GetState(), PreGameSettingTask::kStateInput);
        EXPECT_EQ(task_->GetPage(), PreGameSettingTask::kPageMain);
        EXPECT_EQ(task_->GetCursor(), 0);
    }
    SetNoticeShower(nullptr);
    EXPECT_TRUE(task_->IsUnlocked());
    EXPECT_EQ(g_sharedNotices, std::vector<uint32_t>{5}) << "the unlock's notice";
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), sceneBefore) << "the match was not started";
    pads->pads[0].buttons = kPadDpadDown;
    frame();
    pads->pads[0].buttons = 0;
    for (int i = 0; i < 90 && task_->GetState() != PreGameSettingTask::kStateInput; ++i) frame();
    EXPECT_EQ(task_->GetPage(), PreGameSettingTask::kPageItemEditor);
}

// The key sequence counts only while F9 is held; a wrong key or a long pause between two keys
// does not start it over, and a key typed with F9 released is not counted.
TEST_F(PreGameTask, TheKeySequenceCountsWhileItsKeyIsHeld) {
    constexpr uint8_t G = 0x22, O = 0x18, M = 0x32, X = 0x2D, F9 = 0x43;
    struct Step {
        uint8_t key;
        bool held;
        int pauseAfter;
        bool unlockedAfter;
    };
    const Step steps[] = {
        {G, false, 0, false}, {O, false, 0, false}, {M, false, 0, false},  // F9 not held: nothing counts
        {G, true, 0, false},  {O, true, 0, false},  {X, true, 0, false},   // a wrong key is passed over
        {M, true, 200, false},                                             // a long pause keeps the count
        {O, true, 0, false},  {G, false, 0, false},                        // released: this G is not counted
        {G, true, 0, false},  {O, true, 0, false},  {O, true, 0, false},   // the second O is wrong
        {M, true, 0, false},  {O, true, 0, true},
    };
    Gumo::SetupChallengeMatch(1, 0);
    auto* task = Open();
    Settle();
    int n = 0;
    for (const Step& s : steps) {
        if (s.held) input.heldKeys.insert(F9);
        else input.heldKeys.clear();
        input.keys.insert(s.key);
        Frame();
        for (int i = 0; i < s.pauseAfter; ++i) Frame();
        EXPECT_EQ(task->IsUnlocked(), s.unlockedAfter) << "step " << n;
        ++n;
    }
    input.heldKeys.clear();
}

// The auto-play hotkeys and the hold at start work in local solo, versus, demo and lesson
// set-ups only.
TEST_F(PreGameTask, AutoPlayOnlyInTheLocalGameTypes) {
    struct Row {
        const char* what;
        void (*setup)();
        bool allowed;
    };
    const Row rows[] = {
        {"1P vs CPU", [] { Gumo::SetupVersusCpuMatch(1, 2); }, true},
        {"endless", [] { Gumo::SetupEndlessMatch(1); }, false},
        {"challenge", [] { Gumo::SetupChallengeMatch(1, 1); }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        r.setup();
        ASSERT_FALSE(Gumo::GetPlayerSetting(0)->IsCpu());
        Open();
        input.keys.insert(0x3D);  // F3 on the start button
        Frame();
        EXPECT_EQ(Gumo::GetPlayerSetting(0)->IsCpu(), r.allowed);
        input.held[0] |= kL;  // L held when the match starts
        Press(kStart);
        RunToScene();
        input.held[0] = 0;
        EXPECT_EQ(Gumo::GetPlayerSetting(0)->IsCpu(), r.allowed);
    }
}

// Online: this machine is the member in slot 1, the owner plays slot 0.
class PreGameOnline : public PreGameTask {
protected:
    void SetUp() override {
        PreGameTask::SetUp();
        Gumo::SetupVersusCpuMatch(1, 2);
        Gumo::GameSettingRecord g = *Gumo::GetGameSetting();
        g.playKind = Gumo::kPlayRoom;
        g.gameType = Gumo::kGameVersus;
        g.localSlot = 1;
        Gumo::SetGameSetting(g);
        for (int s = 0; s < 2; ++s) {
            Gumo::PlayerSettingRecord r = *Gumo::GetPlayerSetting(static_cast<uint32_t>(s));
            r.flags = static_cast<uint16_t>(r.flags & ~Gumo::kFlagCpuMask);
            Gumo::SetPlayerSetting(static_cast<uint32_t>(s), r);
        }
    }
    void OwnerEntry(uint8_t flags, int16_t target, int slot = 0, uint8_t kind = 0) {
        MemberEntry e;
        e.senderKind = kind;
        e.handicap = 3;
        e.flags = flags;
        e.values[0] = -1;
        e.values[1] = 2;
        e.values[5] = 96;
        e.values[6] = -1;
        e.values[7] = target;
        e.values[8] = 4;
        auto& bytes = lobby.entries[slot];
        bytes.fill(0);
        e.Write(bytes.data());
    }
    LobbyDouble lobby;
};

TEST_F(PreGameOnline, OwnerValuesAreTakenClamped) {
    OwnerEntry(kEntryReady, 0);  // target points 0 from the owner
    auto* task = Open(&lobby);
    Frame();
    EXPECT_EQ(task->GetValues()[7], 10);
    EXPECT_EQ(Gumo::GetGumo2ModeSetting()->targetPoints, 10);
    EXPECT_EQ(Gumo::GetPlayerSetting(0)->HandicapLevel(), 3);
    EXPECT_EQ(task->GetReadyMask() & 1, 1);
    EXPECT_FALSE(task->IsMainButtonShown(PreGameSettingTask::kButtonGameSetting));
    // The member's own entry: sender kind 1, not ready yet.
    EXPECT_EQ(lobby.local[1], 1);
    EXPECT_EQ(lobby.local[3], 0);
    // No way back online.
    Press(kB);
    Settle();
    EXPECT_EQ(task->GetState(), PreGameSettingTask::kStateInput);
}

TEST_F(PreGameOnline, SpoofedOwnerEntryIsRefused) {
    lobby.ownerSlot = 2;  // slot 0 is not the owner, yet claims to be
    OwnerEntry(kEntryReady | kEntryLeaving, 500);
    auto* task = Open(&lobby);
    Frame();
    EXPECT_GT(task->GetRefusedEntries(), 0u);
    EXPECT_EQ(Gumo::GetGumo2ModeSetting()->targetPoints, 70);
    EXPECT_FALSE(task->IsLeaving());
}

TEST_F(PreGameOnline, StartWaitsForTheOwnerAndADroppedMemberEndsTheWait) {
    OwnerEntry(kEntryReady, 70);
    auto* task = Open(&lobby);
    Press(kStart);
    Settle();
    ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageWait);
    Frame();
    EXPECT_EQ(lobby.local[3] & kEntryReady, kEntryReady);
    // The owner starts; the final barrier never passes because the owner leaves the lobby.
    lobby.barrierPasses = false;
    OwnerEntry(kEntryReady | kEntryLeaving, 70);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_TRUE(task->IsLeaving());
    EXPECT_EQ(lobby.lost, 0);
    lobby.present[0] = false;
    Frame();
    EXPECT_EQ(lobby.lost, 1);
}

TEST_F(PreGameOnline, OwnerSendsAConfirmedEditAtOnce) {
    Gumo::GameSettingRecord g = *Gumo::GetGameSetting();
    g.localSlot = 0;
    Gumo::SetGameSetting(g);
    lobby.owner = true;
    auto* task = Open(&lobby);
    EXPECT_EQ(lobby.local[1], 0);              // sender kind: the owner
    EXPECT_EQ(lobby.local[4 + 2 * 1], 2);      // wins per set as loaded
    Press(kDown);
    Settle();
    Press(kDown);
    Press(kRight);  // wins per set 2 -> 3
    Press(kB);
    Settle();
    Frame();
    EXPECT_EQ(task->GetPage(), PreGameSettingTask::kPageMain);
    EXPECT_EQ(lobby.local[4 + 2 * 1], 3);
}

TEST_F(PreGameOnline, FirstBarrierThatNeverPassesLosesTheConnection) {
    lobby.barrierPasses = false;
    SceneSwitcher::Start(kSceneCharacterSelect);
    root_ = new TaskBase(0, nullptr);
    task_ = new PreGameSettingTask(root_, &input, &lobby);
    for (int i = 0; i < 600; ++i) Frame();
    EXPECT_EQ(lobby.lost, 0);
    EXPECT_TRUE(lobby.hold);
    Frame();
    EXPECT_EQ(lobby.lost, 1);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(lobby.lost, 1);
    EXPECT_EQ(task_->GetState(), PreGameSettingTask::kStateLoad);
}

TEST_F(PreGameOnline, HandicapPageHasAnExitInARoom) {
    OwnerEntry(kEntryReady, 70);
    auto* task = Open(&lobby);
    Press(kRight);  // handicap (game setting and reset are hidden for a member)
    Press(kA);
    Settle();
    ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageHandicap);
    Press(kDown);
    Press(kA);
    Settle();
    EXPECT_EQ(task->GetPage(), PreGameSettingTask::kPageMain);
    EXPECT_EQ(lobby.local[2], task->GetHandicapLevel(1));
}

}  // namespace
}  // namespace gumo::menu::pregame
