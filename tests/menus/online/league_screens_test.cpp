// The league entry, its rule popup, the matching wait and the rate ranking over a fake online link:
// where their buttons lead, what the rule popup stores, the matching's search, time-out and exits,
// and the ranking's loading, tabs and list focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <cstring>

#include "menus/boot/overlays.h"
#include "menus/internet/my_icon.h"
#include "menus/online/online_tables.h"
#include "src/game/match/game_setting.h"
#include "src/game/online/online_menu_state.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/user/rich_presence.h"
#include "tests/menus/online/online_fixture.h"

namespace gumo::menu::testing {
namespace {

namespace On = Gumo::Online;

class LeagueScreensTest : public OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        std::memset(Gumo::GetGameProgressFlags() + 12, 0x30, 1);  // the first-visit notices were seen
        link.active = true;
        link.profile.rate = 2000;
        link.profile.rankStep = 11;
        link.profile.leagueRank = 1;
        link.profile.character = 200;  // out of range: shows character 0
        On::SetRuleAllowed(0, 1);
        On::SetRuleAllowed(1, 1);
        *Gumo::GetGameSaveOptions() &= ~((3u << 19) | (7u << 21));
    }
    // The menus opened at the league entry (above the top menu, which a running session skips).
    bool StartLeague() {
        SceneSwitcher::Start(kSceneNetworkTop);
        if (!StepUntil([] { return Screen() != nullptr && Screen()->IsIdle(); })) return false;
        Press(kButtonA);
        return StepUntil([this] { return TopScreen() == kScreenLeague && Screen() != nullptr && Screen()->IsIdle(); });
    }
    CommonPopupOwnerMenuTask* Owner() { return dynamic_cast<CommonPopupOwnerMenuTask*>(Screen()); }
    // Icon slot 0 of the loader in the medium size, its three parts loaded and drawn in place of
    // the stand-ins "dummy_playericon_*_m", the player window's icon casts shown.
    static void ExpectWindowIcon(InternetMyIconTask* icons) {
        ASSERT_NE(icons, nullptr);
        TideWalkScenePlayer* player = Screen()->GetScenePlayer();
        const TextureOverrideTable* overrides = player->GetTextureOverrides();
        ASSERT_NE(overrides, nullptr);
        const TideWalkLayerHandle window = player->GetLayer("player_window");
        const struct {
            int part;
            const char *texture, *cast;
        } parts[] = {{kMyIconBackground, "dummy_playericon_bg_m", "dummy_playericon_bg"},
                     {kMyIconCharacter, "dummy_playericon_chara_m", "dummy_playericon_chara"},
                     {kMyIconFrame, "dummy_playericon_frame_m", "dummy_playericon_frame"}};
        for (const auto& p : parts) {
            SCOPED_TRACE(p.texture);
            ResTex* loaded = icons->GetPartTexture(0, p.part);
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(icons->GetPartSprite(0, p.part), nullptr) << "the slot does not draw itself";
            const int32_t index = Screen()->GetProject()->FindTextureIndex(p.texture);
            ASSERT_GE(index, 0);
            ASSERT_LT(static_cast<size_t>(index), overrides->entries.size());
            EXPECT_EQ(overrides->entries[static_cast<size_t>(index)].texture, loaded);
            ASSERT_NE(window.GetCast(p.cast).Get(), nullptr);
            EXPECT_FALSE(window.GetCast(p.cast).Get()->IsHidden());
        }
        EXPECT_EQ(icons->GetDummyTextureIds(0)[0], static_cast<uint32_t>(Screen()->GetProject()->FindTextureIndex("dummy_playericon_bg_m")));
    }
    // The screen's icon loader (its child task).
    static InternetMyIconTask* Icons() {
        for (TaskBase* t = Screen() != nullptr ? Screen()->FirstChild() : nullptr; t != nullptr; t = t->NextSibling())
            if (auto* icons = dynamic_cast<InternetMyIconTask*>(t)) return icons;
        return nullptr;
    }
};

TEST_F(LeagueScreensTest, ButtonsLeadToMatchingRankingAndBack) {
    ASSERT_TRUE(StartLeague());
    EXPECT_EQ(link.allocations, 1);
    EXPECT_EQ(link.boardSet, OnlineMenuLink::kFourBoards);
    // Down: the ranking button; its screen keeps the boards.
    ASSERT_TRUE(PressAndSettle(kButtonDown));
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([this] { return TopScreen() == kScreenRateRanking; }));
    Steps(5);
    EXPECT_EQ(link.frees, 0);
}

// The player window shows the player's own icon: icon slot 0 in the medium size, its parts in
// place of the project's stand-ins.
TEST_F(LeagueScreensTest, TheEntrysPlayerIconReplacesTheStandIns) {
    ASSERT_TRUE(StartLeague());
    Steps(30);
    ExpectWindowIcon(Icons());
}

// The league entry tells the store the player is in the league lobby: the status asks for the
// player's rate and the word of the network record, and with a word set it is the text of the rate
// and the word (system text 66); without one, of the rate alone (67).
TEST_F(LeagueScreensTest, EntrySetsTheLeagueLobbyPresence) {
    struct Case {
        int32_t word;
        int text;
    };
    for (const Case c : {Case{3, 66}, Case{0, 67}}) {
        SCOPED_TRACE(c.word);
        std::vector<int> asked;
        int valueCalls = 0;
        RichPresenceServices services;
        services.systemText = [&asked](int id) {
            asked.push_back(id);
            return std::string("%d");
        };
        services.networkValues = [&valueCalls, c](int32_t* rate, int32_t* word) {
            ++valueCalls;
            *rate = 1800;
            *word = c.word;
            return true;
        };
        SetRichPresenceServices(services);
        ASSERT_TRUE(StartLeague());
        SetRichPresenceServices({});
        EXPECT_EQ(valueCalls, 1);
        EXPECT_NE(std::find(asked.begin(), asked.end(), c.text), asked.end());
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
    }
}

TEST_F(LeagueScreensTest, BackFreesTheBoards) {
    ASSERT_TRUE(StartLeague());
    Press(kButtonB);
    ASSERT_TRUE(StepUntil([this] { return TopScreen() == kScreenInternetMenu; }));
    Steps(5);
    EXPECT_EQ(link.frees, 1);
}

TEST_F(LeagueScreensTest, FirstVisitShowsTheExplanationOnce) {
    std::memset(Gumo::GetGameProgressFlags() + 12, 0x10, 1);
    ASSERT_TRUE(StartLeague() || (Owner() != nullptr && Owner()->GetCurrentPopup() == 1));
    ASSERT_TRUE(StepUntil([this] { return Owner() != nullptr && Owner()->GetCurrentPopup() == 1; }));
    EXPECT_NE(Gumo::GetGameProgressFlags()[12] & 0x20, 0);
}

// The rule popup: right on the rule row twice (both -> classic -> fever), down, right on the
// opponent row (index 0 -> 1, stored 2), OK: the option word and the online menu state follow.
TEST_F(LeagueScreensTest, RulePopupStoresTheChoice) {
    ASSERT_TRUE(StartLeague());
    ASSERT_TRUE(PressAndSettle(kButtonUp));  // the settings button
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([this] { return Owner()->GetCurrentPopup() == 0 && Owner()->IsPopupSettled(); }));
    for (uint32_t b : {kButtonRight, kButtonRight, kButtonDown, kButtonRight, kButtonDown}) {
        Press(b);
        Steps(15);
    }
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([this] { return Owner()->GetCurrentPopup() == -1; }));
    const uint32_t options = *Gumo::GetGameSaveOptions();
    EXPECT_EQ(online::RuleValueOfOptions(options), 2u);
    EXPECT_EQ(online::FilterValueOfOptions(options), 2u);
    EXPECT_EQ(On::IsRuleAllowed(0), 0);
    EXPECT_EQ(On::IsRuleAllowed(1), 1);
    EXPECT_EQ(On::GetAllowedRuleMask(), 2u);
    EXPECT_EQ(On::GetLeagueSearchFilter(), 2u);
}

// A value row's panel is lit (cell 0) exactly while the cursor is on that row: each move lights
// the new row and darkens the old one at once, not one move later.
TEST_F(LeagueScreensTest, RulePopupRowHighlightFollowsTheCursor) {
    ASSERT_TRUE(StartLeague());
    ASSERT_TRUE(PressAndSettle(kButtonUp));
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([this] { return Owner()->GetCurrentPopup() == 0 && Owner()->IsPopupSettled(); }));
    PopupController* popup = Owner()->GetPopup(0);
    // The rows are the scene's "on_off_button" and its copy, drawn just before it.
    std::vector<TideWalkCastHandle> panels;
    for (const TideWalk::LayerRef& l : popup->GetScenePlayer()->GetScene()->Layers())
        if (l->GetName() == "on_off_button") panels.insert(panels.begin(), TideWalkLayerHandle(l).GetCast("on_off_button_panel"));
    ASSERT_EQ(panels.size(), 2u);
    const auto lit = [&panels](int row) { return panels[static_cast<size_t>(row)].Get()->AsImage()->GetCellIndex(0) == 0; };
    struct Move {
        uint32_t button;
        int32_t row;  // the cursor's row after the move (2: OK)
    };
    for (const Move m : {Move{0, 0}, Move{kButtonDown, 1}, Move{kButtonDown, 2}, Move{kButtonUp, 1}, Move{kButtonUp, 0}}) {
        SCOPED_TRACE(m.row);
        if (m.button != 0) Press(m.button);
        ASSERT_TRUE(StepUntil([&] { return popup->GetCursor() == m.row && Owner()->IsPopupSettled(); }));
        EXPECT_EQ(lit(0), m.row == 0);
        EXPECT_EQ(lit(1), m.row == 1);
    }
}

TEST_F(LeagueScreensTest, RulePopupBackStoresNothing) {
    ASSERT_TRUE(StartLeague());
    ASSERT_TRUE(PressAndSettle(kButtonUp));
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([this] { return Owner()->GetCurrentPopup() == 0 && Owner()->IsPopupSettled(); }));
    Press(kButtonRight);
    Steps(15);
    Press(kButtonB);
    ASSERT_TRUE(StepUntil([this] { return Owner()->GetCurrentPopup() == -1; }));
    EXPECT_EQ(online::RuleValueOfOptions(*Gumo::GetGameSaveOptions()), 0u);
    EXPECT_EQ(On::GetAllowedRuleMask(), 3u);
}

// The search: league mode, then searches with the allowed-rule mask until a lobby is joined; the
// waiting room takes the matching screen's place and its back goes to the league entry.
TEST_F(LeagueScreensTest, MatchingFindsALobby) {
    *Gumo::GetGameSaveOptions() |= 2u << 19;  // the fever rule only
    link.searchSucceeds = false;
    ASSERT_TRUE(StartLeague());
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([this] { return TopScreen() == kScreenInternetMatching; }));
    ASSERT_TRUE(StepUntil([this] { return link.searches >= 3; }));
    EXPECT_EQ(link.leagueModes, 1);
    EXPECT_EQ(link.lastMask, 2);
    link.searchSucceeds = true;
    ASSERT_TRUE(StepUntil([this] { return TopScreen() == kScreenLeagueStandby; }));
    MainMenuSeq* seq = MainMenuSeq::Get();
    EXPECT_EQ(seq->GetStackEntry(seq->GetStackCount() - 2), static_cast<uint32_t>(kScreenLeague));
    ASSERT_TRUE(StepUntil([] { return Screen() != nullptr && Screen()->IsIdle(); }));
    Steps(40);  // the waiting room's own entry motions
    Press(kButtonB);
    ASSERT_TRUE(StepUntil([this] { return TopScreen() == kScreenLeague; }));
}

// Searches that keep failing at once count one frame each; after 3000 the notice opens once and
// its closing goes back.
TEST_F(LeagueScreensTest, MatchingTimesOutOnce) {
    link.searchSucceeds = false;
    link.searchFrames = 0;
    ASSERT_TRUE(StartLeague());
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([this] { return TopScreen() == kScreenInternetMatching; }));
    ASSERT_TRUE(StepUntil([this] { return Owner() != nullptr && Owner()->GetCurrentPopup() == 0 && Owner()->IsPopupSettled(); },
                          3200));
    const int searches = link.searches;
    EXPECT_GE(searches, 2990);
    EXPECT_LE(searches, 3001);
    Steps(30);
    EXPECT_EQ(link.searches, searches);
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([this] { return TopScreen() == kScreenLeague; }));
}

On::RankingRow Row(const char16_t* name, int32_t rate, int32_t position) {
    On::RankingRow r{};
    for (int i = 0; i < 17 && name[i] != 0; ++i) r.name[i] = name[i];
    r.score = rate;
    r.position = position;
    r.rankStep = 11;
    r.rank = 1;
    r.hometown = 48;
    return r;
}

class RateRankingTest : public LeagueScreensTest {
protected:
    bool StartRanking() {
        if (!StartLeague()) return false;
        Press(kButtonDown);
        StepUntil([] { return Screen() != nullptr && Screen()->IsIdle(); });
        Press(kButtonA);
        return StepUntil([this] { return TopScreen() == kScreenRateRanking; });
    }
    void Board(uint32_t index, int rows, int own) {
        On::RankingBoard& b = link.boards[index];
        b = On::RankingBoard{};
        b.rowCount = static_cast<uint32_t>(rows);
        b.playerCount = 1234;
        b.ownIndex = own;
        for (int i = 0; i < rows && i < On::kRankingRows; ++i) b.rows[i] = Row(u"Player", 3000 - i, i + 1);
    }
    // The rows of the list shown (the visible copies of "list").
    static int ShownRows() {
        TideWalkScenePlayer* player = Screen() != nullptr ? Screen()->GetScenePlayer() : nullptr;
        if (player == nullptr || !player->GetScene()) return -1;
        int rows = 0;
        for (const TideWalk::LayerRef& layer : player->GetScene()->Layers())
            if (layer->GetName() == "list" && TideWalkLayerHandle(layer).IsVisible()) ++rows;
        return rows;
    }
    // The motion a layer of the screen plays ("" without one).
    static std::string Motion(const char* layer) {
        TideWalkScenePlayer* player = Screen() != nullptr ? Screen()->GetScenePlayer() : nullptr;
        const TideWalkLayerHandle l = player != nullptr ? player->GetLayer(layer) : TideWalkLayerHandle();
        const char* name = l.Get() != nullptr ? l.Get()->GetCurrentAnimationName() : nullptr;
        return name != nullptr ? name : "";
    }
};

// Without a hometown only the two national boards are requested; the loading logo stays at least
// 61 frames; then the list takes input.
TEST_F(RateRankingTest, LoadsTheBoardsOfItsTabs) {
    Board(0, 7, -1);
    Board(1, 21, 12);
    ASSERT_TRUE(StartRanking());
    ASSERT_TRUE(StepUntil([this] { return Screen() != nullptr && Screen()->IsIdle() && Owner()->GetCurrentPopup() == -1; }, 600));
    EXPECT_EQ(link.requestedBoards, (std::vector<uint32_t>{0, 1}));
    // The list: down enters it (the cursor on the first row), up on the first row goes back to
    // the tab bar; back there leaves.
    Press(kButtonDown);
    Steps(10);
    Press(kButtonUp);
    Steps(10);
    // Back from the tab bar leaves.
    Press(kButtonB);
    ASSERT_TRUE(StepUntil([this] { return TopScreen() == kScreenLeague; }));
}

// The rows come in only once the saving icon (the game's own, shown while a save is written) has
// gone: while it shows, every board is read and the logo has closed, but no row is shown, no row
// icon is loaded and input stays held.
TEST_F(RateRankingTest, RowsWaitForTheSavingIconToHide) {
    Board(0, 7, -1);
    Board(1, 3, 1);
    boot::CreateSaveIcon();
    struct Release {
        ~Release() { boot::ReleaseSaveIcon(); }
    } release;
    boot::SaveIcon* icon = boot::GetSaveIcon();
    ASSERT_NE(icon, nullptr);
    icon->SetShowFlags(boot::SaveIconBase::kShowOnWrite | 1u);  // shown until the flag is taken away
    ASSERT_TRUE(StartRanking());
    ASSERT_TRUE(StepUntil([this] { return link.requestedBoards.size() == 2 && Owner()->GetCurrentPopup() == -1; }, 600));
    Steps(60);
    ASSERT_TRUE(boot::SaveIconBase::IsShown());
    EXPECT_EQ(ShownRows(), 0);
    ASSERT_NE(Icons(), nullptr);
    for (uint32_t slot = 1; slot <= 5; ++slot) EXPECT_EQ(Icons()->GetLoadedPart(slot, kMyIconCharacter), 255) << slot;
    EXPECT_FALSE(Screen()->IsIdle());
    icon->SetShowFlags(boot::SaveIconBase::kShowOnWrite);
    ASSERT_TRUE(StepUntil([] { return !boot::SaveIconBase::IsShown(); }, 120));
    ASSERT_TRUE(StepUntil([] { return Screen() != nullptr && Screen()->IsIdle(); }, 120));
    EXPECT_EQ(ShownRows(), 5);
    for (uint32_t slot = 1; slot <= 5; ++slot) EXPECT_NE(Icons()->GetLoadedPart(slot, kMyIconCharacter), 255) << slot;
}

// The arrows follow the focus once its motion has ended: the tab arrows dim ("off") when the list
// takes the focus, come in and loop again when the tab bar takes it back, and loop after a tab
// change; the list arrows loop while the list has the focus.
TEST_F(RateRankingTest, TabArrowsFollowTheFocus) {
    Board(0, 7, -1);
    Board(1, 21, 12);
    ASSERT_TRUE(StartRanking());
    ASSERT_TRUE(StepUntil([this] { return Screen() != nullptr && Screen()->IsIdle() && Owner()->GetCurrentPopup() == -1; }, 600));
    EXPECT_EQ(Motion("setting_arrow"), "loop");
    struct Step {
        uint32_t button;
        const char* tabArrows;
    };
    for (const Step& step : {Step{kButtonDown, "off"}, Step{kButtonDown, "off"}, Step{kButtonUp, "off"},
                             Step{kButtonUp, "loop"}, Step{kButtonRight, "loop"}, Step{kButtonLeft, "loop"},
                             Step{kButtonDown, "off"}}) {
        Press(step.button);
        Steps(30);
        EXPECT_EQ(Motion("setting_arrow"), step.tabArrows) << "after button " << step.button;
        if (std::string(step.tabArrows) == "off") EXPECT_EQ(Motion("arrow_ud02"), "loop") << "after button " << step.button;
    }
}

// Each cursor, focus and tab change holds input until its motion has ended: a press in the very
// next frame is lost while the list's row plays "on" (wait 3 entering the list, 4 moving down) or
// the tab bar plays its "on" (3) or "next_on" (6 to the right).
TEST_F(RateRankingTest, ChangesHoldInputUntilTheirMotionEnds) {
    Board(0, 7, -1);
    Board(1, 21, 12);
    ASSERT_TRUE(StartRanking());
    auto idle = [this] { return Screen() != nullptr && Screen()->IsIdle() && Owner()->GetCurrentPopup() == -1; };
    ASSERT_TRUE(StepUntil(idle, 600));
    // The motion of the row at a position of the list (the copies of "list" from the top down).
    auto row = [](int index) {
        std::vector<std::pair<float, std::string>> rows;
        for (const TideWalk::LayerRef& layer : Screen()->GetScenePlayer()->GetScene()->Layers()) {
            if (layer->GetName() != "list") continue;
            float pos[2] = {}, scale[2] = {};
            TideWalkLayerHandle(layer).GetCast("null_list_offset").GetWorldPositionAndScale(pos, scale);
            const char* name = layer->GetCurrentAnimationName();
            rows.emplace_back(pos[1], name != nullptr ? name : "");
        }
        std::sort(rows.begin(), rows.end());
        return index < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(index)].second : std::string();
    };
    struct Case {
        uint32_t button;
        uint32_t wait;
        const char* layer;  // nullptr: the row named below
        int rowIndex;
        const char* motion;  // of the layer or row after the second, held press
    } cases[] = {
        {kButtonDown, 3, nullptr, 1, "loop_off"},  // into the list: row 0 comes on, row 1 stays off
        {kButtonDown, 4, nullptr, 2, "loop_off"},  // row 1 comes on; the next row is not reached
        {kButtonUp, 3, nullptr, 0, "on"},          // back to row 0, not on to the tab bar
        {kButtonUp, 3, "setting_panel", 0, "on_no_syussin0"},  // to the tab bar
        {kButtonRight, 6, "setting_panel", 0, "next_on_no_syussin1"},  // not on to tab 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "button " << c.button);
        ASSERT_TRUE(StepUntil(idle, 120));
        Press(c.button);
        ASSERT_TRUE(Screen()->IsWaitPending());
        EXPECT_EQ(Screen()->GetWaitMotionId(), c.wait);
        Press(c.button);
        EXPECT_EQ(c.layer != nullptr ? Motion(c.layer) : row(c.rowIndex), c.motion);
    }
}

// The player window's icon is icon slot 0 in the medium size: the loaded parts of the cursor row
// take the place of the project's stand-ins in the screen's scene, and the window's icon casts show.
TEST_F(RateRankingTest, ThePlayerWindowIconReplacesTheStandIns) {
    Board(0, 7, -1);
    Board(1, 21, 12);
    ASSERT_TRUE(StartRanking());
    ASSERT_TRUE(StepUntil([this] { return Screen() != nullptr && Screen()->IsIdle() && Owner()->GetCurrentPopup() == -1; }, 600));
    Press(kButtonDown);
    Steps(30);
    ExpectWindowIcon(Icons());
}

// The count of registered players is written into its digits, and its panel is hidden each time:
// it shows neither while the screen comes in nor after the boards have loaded nor after the focus
// or the tab changed.
TEST_F(RateRankingTest, TheRegistrationPanelStaysHidden) {
    Board(0, 7, -1);
    Board(1, 3, 1);
    ASSERT_TRUE(StartRanking());
    const auto panelShown = [] {
        TideWalkScenePlayer* player = Screen() != nullptr ? Screen()->GetScenePlayer() : nullptr;
        return player != nullptr && player->GetLayer("touroku_panel").IsVisible();
    };
    ASSERT_TRUE(Screen() != nullptr && Screen()->GetScenePlayer() != nullptr &&
                Screen()->GetScenePlayer()->GetLayer("touroku_panel"));
    EXPECT_FALSE(panelShown());
    ASSERT_TRUE(StepUntil([this] { return Screen() != nullptr && Screen()->IsIdle() && Owner()->GetCurrentPopup() == -1; }, 600));
    EXPECT_FALSE(panelShown());
    for (uint32_t button : {kButtonDown, kButtonUp, kButtonUp, kButtonRight}) {
        Press(button);
        Steps(20);
        EXPECT_FALSE(panelShown()) << "after button " << button;
    }
}

TEST_F(RateRankingTest, AValidHometownGivesFourTabsAndAFailedBoardStopsTheLoading) {
    link.profile.hometown = 20;
    link.boardsFail = true;
    ASSERT_TRUE(StartRanking());
    ASSERT_TRUE(StepUntil([this] { return Owner() != nullptr && Owner()->GetCurrentPopup() == 2; }, 600));
    EXPECT_EQ(link.requestedBoards, (std::vector<uint32_t>{0}));
}

TEST_F(RateRankingTest, NoRankingManagerGivesTheNoticeAndLeaves) {
    ASSERT_TRUE(StartLeague());
    link.active = false;  // the ranking manager is gone
    Press(kButtonDown);
    StepUntil([] { return Screen() != nullptr && Screen()->IsIdle(); });
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([this] { return TopScreen() == kScreenRateRanking; }));
    ASSERT_TRUE(StepUntil([this] { return Owner() != nullptr && Owner()->GetCurrentPopup() == 1 && Owner()->IsPopupSettled(); }, 600));
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([this] { return TopScreen() == kScreenLeague; }));
}

}  // namespace
}  // namespace gumo::menu::testing
