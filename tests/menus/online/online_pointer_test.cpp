// The online menus played with a mouse through the input facade: for each pointer area of the
// network top menu and of the rate ranking what a hover and a click do, and that a click outside
// every area does nothing; the rate ranking's rows coming in one after another; and the menus
// that a network error or a failed invitation starts afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/game/match/game_setting.h"
#include "src/game/online/online_menu_state.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "tests/menus/online/facade_mouse.h"
#include "tests/menus/online/online_fixture.h"

namespace gumo::menu::testing {
namespace {

namespace On = Gumo::Online;

constexpr uint8_t kKeyReturn = 0x1C, kKeyDown = 0xD0, kKeyP = 0x19;

// A point inside a rectangle of the screen (fractions: left, top, right, bottom).
struct Point {
    float x, y;
};
constexpr Point Inside(float l, float t, float r, float b) { return {(l + r) / 2, (t + b) / 2}; }

// One step a player takes: the pointer moved onto a point (and rested there), a click there, or a
// key pressed and let go.
struct Act {
    enum Kind { kHover, kClick, kKey } kind;
    Point at{};
    uint8_t key = 0;
};
Act Hover(Point p) { return {Act::kHover, p}; }
Act Click(Point p) { return {Act::kClick, p}; }
Act Key(uint8_t code) { return {Act::kKey, {}, code}; }

class OnlinePointerTest : public OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        // The first-visit notices (top menu, league entry, rule-type screen, main menu) were seen.
        Gumo::GetGameProgressFlags()[12] |= 0x70;
        Gumo::GetGameProgressFlags()[13] |= 0x01;
        link.active = true;
        link.profile.rate = 2000;
        *Gumo::GetGameSaveOptions() &= ~((3u << 19) | (7u << 21));
        On::SetNetTopMenuPanel(0);
        On::SetNetTopMenuEntryMode(0);
        On::SetClubPrevCursor(0);
        mouse_ = std::make_unique<FacadeMouse>();
    }
    void TearDown() override {
        mouse_.reset();
        OnlineFixture::TearDown();
    }
    // One frame as the game runs it: the input layer reads the devices, then the tasks run. The
    // screen reads its own input source (the facade), not the fixture's script.
    void Tick() {
        if (CommonMenuTWTask* s = Screen(); s != nullptr && &s->Input() == &in) s->SetInput(nullptr);
        mouse_->Read();
        Frame();
        if (afterStep) afterStep();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    bool TickUntil(const std::function<bool()>& done, int max = 300) {
        for (int i = 0; i < max && !done(); ++i) Tick();
        return done();
    }
    bool Idle() { return TickUntil([] { return Screen() != nullptr && Screen()->IsIdle(); }); }
    void Do(const Act& a) {
        switch (a.kind) {
            // A player's pointer rests a moment on what it moved to (a row's or panel's highlight
            // motion runs meanwhile; a press during it is refused) before the button goes down.
            case Act::kHover:
                mouse_->MoveTo(a.at.x, a.at.y);
                Ticks(20);
                break;
            case Act::kClick:
                mouse_->MoveTo(a.at.x, a.at.y);
                Ticks(20);
                mouse_->SetLeft(true);
                Tick();
                mouse_->SetLeft(false);
                Tick();  // the click: the screen takes it and keeps its button for the next frame
                Tick();  // the kept button acts
                break;
            case Act::kKey:
                mouse_->SetKey(a.key, true);
                Tick();
                mouse_->SetKey(a.key, false);
                Tick();
                break;
        }
    }
    // The current motion of a layer of the current screen's scene.
    static std::string Motion(const char* layer) {
        CommonMenuTWTask* s = Screen();
        TideWalk::Layer* l = s != nullptr ? FindLayer(s->GetScenePlayer(), layer) : nullptr;
        const char* name = l != nullptr ? l->GetCurrentAnimationName() : nullptr;
        return name != nullptr ? name : "";
    }
    std::unique_ptr<FacadeMouse> mouse_;
};

// ---- the network top menu ----

constexpr const char* kTopPanels[5] = {"puzzleleague_panel", "club_panel", "kakunin_panel", "mydata_panel",
                                       "gumogumobs_panel"};
constexpr Point kTopPanel[5] = {Inside(0.036f, 0.214f, 0.368f, 0.496f), Inside(0.41f, 0.187f, 0.733f, 0.447f),
                                Inside(0.044f, 0.558f, 0.234f, 0.845f), Inside(0.271f, 0.53f, 0.705f, 0.679f),
                                Inside(0.772f, 0.156f, 0.953f, 0.648f)};
constexpr Point kTopDecide = Inside(0.826f, 0.892f, 0.863f, 0.935f);
constexpr Point kTopBack = Inside(0.73f, 0.889f, 0.769f, 0.935f);
constexpr Point kNowhere = {0.6f, 0.8f};  // inside no area of the screens tested here

struct TopCase {
    const char* name;
    std::vector<Act> acts;
    int32_t cursor;       // the cursor afterwards
    const char* pressed;  // the panel that plays "press", or null when none was decided
    uint32_t top;         // the screen on top a while later
};

class TopMenuPointer : public OnlinePointerTest, public ::testing::WithParamInterface<TopCase> {};

TEST_P(TopMenuPointer, AreaActsOnItsButton) {
    const TopCase& c = GetParam();
    SceneSwitcher::Start(kSceneNetworkTop);
    ASSERT_TRUE(Idle());
    Ticks(2);  // the menu base reads where the pointer rests (a pointer resting there is no hover)
    ASSERT_EQ(Screen()->GetCursor(), 0);
    std::string pressed;
    for (const Act& a : c.acts) Do(a);
    EXPECT_EQ(Screen() != nullptr ? Screen()->GetCursor() : -9, c.cursor);
    for (int f = 0; f < 120; ++f) {
        for (const char* p : kTopPanels)
            if (Motion(p) == "press") pressed = p;
        Tick();
    }
    EXPECT_EQ(pressed, c.pressed != nullptr ? c.pressed : "");
    EXPECT_EQ(TopScreen(), c.top);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, TopMenuPointer,
    ::testing::Values(
        TopCase{"HoverClubPanel", {Hover(kTopPanel[1])}, 1, nullptr, kScreenInternetMenu},
        TopCase{"HoverStationPanel", {Hover(kTopPanel[4])}, 4, nullptr, kScreenInternetMenu},
        TopCase{"ClickLeaguePanel", {Hover(kTopPanel[1]), Click(kTopPanel[0])}, 0, "puzzleleague_panel", kScreenLeague},
        TopCase{"ClickMydataPanel", {Click(kTopPanel[3])}, 3, "mydata_panel", kScreenMydataMenu},
        TopCase{"ClickFriendsPanel", {Click(kTopPanel[2])}, 2, "kakunin_panel", kScreenInternetMenu},
        TopCase{"DecideHint", {Hover(kTopPanel[0]), Click(kTopDecide)}, 0, "puzzleleague_panel", kScreenLeague},
        TopCase{"BackHint", {Click(kTopBack)}, 0, nullptr, kScreenMainMenu},
        // A click outside every area: nothing, the highlighted panel is not decided.
        TopCase{"Miss", {Hover(kTopPanel[3]), Click(kNowhere)}, 3, nullptr, kScreenInternetMenu}),
    [](const ::testing::TestParamInfo<TopCase>& info) { return std::string(info.param.name); });

// ---- the rate ranking ----

On::RankingRow RankRow(int i) {
    On::RankingRow r{};
    const char16_t name[] = u"Player";
    for (int k = 0; name[k] != 0; ++k) r.name[k] = name[k];
    r.score = 3000 - i;
    r.position = i + 1;
    r.rankStep = 11;
    r.rank = 1;
    r.hometown = 48;
    r.userId = 1000 + static_cast<uint64_t>(i);
    return r;
}

class RateRankingPointerTest : public OnlinePointerTest {
protected:
    void Board(uint32_t index, int rows, int own) {
        On::RankingBoard& b = link.boards[index];
        b = On::RankingBoard{};
        b.rowCount = static_cast<uint32_t>(rows);
        b.playerCount = 1234;
        b.ownIndex = own;
        for (int i = 0; i < rows && i < On::kRankingRows; ++i) b.rows[i] = RankRow(i);
    }
    // The menus opened at the rate ranking (top menu -> league entry -> its ranking button) with
    // the keyboard, until the ranking has loaded and takes input.
    bool StartRanking() {
        SceneSwitcher::Start(kSceneNetworkTop);
        if (!Idle()) return false;
        Do(Key(kKeyReturn));
        if (!TickUntil([this] { return TopScreen() == kScreenLeague && Screen() != nullptr && Screen()->IsIdle(); }))
            return false;
        Do(Key(kKeyDown));
        if (!Idle()) return false;
        Do(Key(kKeyReturn));
        if (!TickUntil([this] { return TopScreen() == kScreenRateRanking; })) return false;
        return TickUntil(
            [] {
                auto* owner = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
                return owner != nullptr && owner->IsIdle() && owner->GetCurrentPopup() == -1;
            },
            600);
    }
    // The tab bar's motion: "on..." (or "next_on..." after a tab change) while it has the focus,
    // "off..." while the list has it, ending in the tab (a player without a hometown: the
    // "no_syussin" motions).
    static std::string TabMotion() { return Motion("setting_panel"); }
};

constexpr Point kRankRow[5] = {Inside(0, 0.398f, 0.44f, 0.458f), Inside(0, 0.476f, 0.44f, 0.538f),
                               Inside(0, 0.557f, 0.44f, 0.619f), Inside(0, 0.639f, 0.44f, 0.698f),
                               Inside(0, 0.718f, 0.44f, 0.778f)};
constexpr Point kTabLeft = Inside(0.022f, 0.25f, 0.049f, 0.31f);
constexpr Point kTabRight = Inside(0.446f, 0.25f, 0.473f, 0.31f);
constexpr Point kTabBar = Inside(0.064f, 0.24f, 0.42f, 0.302f);
constexpr Point kListUp = Inside(0.194f, 0.336f, 0.234f, 0.374f);
constexpr Point kListDown = Inside(0.189f, 0.792f, 0.231f, 0.84f);
constexpr Point kRankBack = Inside(0.733f, 0.892f, 0.769f, 0.935f);
constexpr Point kRankDecide = Inside(0.827f, 0.892f, 0.863f, 0.935f);
constexpr Point kRankProfile = Inside(0.634f, 0.892f, 0.658f, 0.935f);

struct RankCase {
    const char* name;
    std::vector<Act> acts;
    const char* tabMotion;            // the tab bar's motion afterwards
    std::vector<uint64_t> overlays;   // the profiles opened (user id = 1000 + row)
    uint32_t top;                     // the screen on top
};

class RateRankingAreas : public RateRankingPointerTest, public ::testing::WithParamInterface<RankCase> {};

// Tab 0 holds 7 rows, tab 1 21 rows; no hometown, so tabs 0 and 1. The screen starts on the tab
// bar of tab 0.
TEST_P(RateRankingAreas, AreaActsOnItsButton) {
    const RankCase& c = GetParam();
    Board(0, 7, -1);
    Board(1, 21, 12);
    ASSERT_TRUE(StartRanking());
    ASSERT_EQ(TabMotion(), "on_no_syussin0");
    for (const Act& a : c.acts) {
        Do(a);
        TickUntil([] { return Screen() == nullptr || Screen()->IsIdle(); }, 60);
    }
    Ticks(60);
    EXPECT_EQ(link.userOverlays, c.overlays);
    EXPECT_EQ(TopScreen(), c.top);
    if (c.top == kScreenRateRanking) EXPECT_EQ(TabMotion(), c.tabMotion);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, RateRankingAreas,
    ::testing::Values(
        // A row under the pointer: the list takes the focus and the cursor goes onto the row (P
        // then opens that row's profile).
        RankCase{"HoverRow", {Hover(kRankRow[2]), Key(kKeyP)}, "off_no_syussin0", {1002}, kScreenRateRanking},
        RankCase{"HoverLastRow", {Hover(kRankRow[4]), Key(kKeyP)}, "off_no_syussin0", {1004}, kScreenRateRanking},
        // The tab bar under the pointer takes the focus back from the list.
        RankCase{"HoverTabBar", {Hover(kRankRow[1]), Hover(kTabBar)}, "on_no_syussin0", {}, kScreenRateRanking},
        // The tab arrows change the tab (left from tab 0 wraps to the last tab), also from the list.
        RankCase{"ClickTabLeft", {Click(kTabLeft)}, "next_on_no_syussin1", {}, kScreenRateRanking},
        RankCase{"ClickTabRight", {Click(kTabRight)}, "next_on_no_syussin1", {}, kScreenRateRanking},
        RankCase{"ClickTabRightFromTheList", {Hover(kRankRow[0]), Click(kTabRight)}, "next_on_no_syussin1", {}, kScreenRateRanking},
        // The list arrows: down from the first five rows shows the sixth, up brings back the row
        // above the visible ones.
        RankCase{"ClickListDown", {Hover(kRankRow[0]), Click(kListDown), Key(kKeyP)}, "off_no_syussin0", {1005}, kScreenRateRanking},
        RankCase{"ClickListUp",
                 {Hover(kRankRow[4]), Key(kKeyDown), Key(kKeyDown), Click(kListUp), Key(kKeyP)},
                 "off_no_syussin0",
                 {1001},
                 kScreenRateRanking},
        RankCase{"ClickListUpAtTheTop", {Hover(kRankRow[3]), Click(kListUp), Key(kKeyP)}, "off_no_syussin0", {1003}, kScreenRateRanking},
        // Back: from the list to the tab bar, from the tab bar out of the screen.
        RankCase{"ClickBackFromTheList", {Hover(kRankRow[3]), Click(kRankBack)}, "on_no_syussin0", {}, kScreenRateRanking},
        RankCase{"ClickBack", {Click(kRankBack)}, "on_no_syussin0", {}, kScreenLeague},
        // Decide on the tab bar: the list takes the focus on its first row.
        RankCase{"ClickDecide", {Click(kRankDecide), Key(kKeyP)}, "off_no_syussin0", {1000}, kScreenRateRanking},
        // The profile hint (button 2048) and the P key: the profile of the cursor row.
        RankCase{"ClickProfile", {Hover(kRankRow[3]), Click(kRankProfile)}, "off_no_syussin0", {1003}, kScreenRateRanking},
        RankCase{"KeyP", {Hover(kRankRow[1]), Key(kKeyP), Key(kKeyP)}, "off_no_syussin0", {1001, 1001}, kScreenRateRanking},
        // A click outside every area does nothing: the tab bar keeps the focus (no decide), and
        // on the list the cursor stays.
        RankCase{"Miss", {Click(kNowhere)}, "on_no_syussin0", {}, kScreenRateRanking},
        RankCase{"MissOnTheList", {Hover(kRankRow[2]), Click(kNowhere), Key(kKeyP)}, "off_no_syussin0", {1002}, kScreenRateRanking}),
    [](const ::testing::TestParamInfo<RankCase>& info) { return std::string(info.param.name); });

// The rows come in one after another once every board is read: row r starts (and is shown) on
// the first frame after row r - 1 has passed frame 2 of its motion, i.e. three frames after it;
// rows past the tab's rows play the "no data" motion. Leaving, they go out the same way.
TEST_F(RateRankingPointerTest, RowsComeInAndGoOutOneAfterAnother) {
    Board(0, 3, -1);
    Board(1, 21, 12);
    SceneSwitcher::Start(kSceneNetworkTop);
    ASSERT_TRUE(Idle());
    Do(Key(kKeyReturn));
    ASSERT_TRUE(TickUntil([this] { return TopScreen() == kScreenLeague && Screen() != nullptr && Screen()->IsIdle(); }));
    Do(Key(kKeyDown));
    ASSERT_TRUE(Idle());
    Do(Key(kKeyReturn));
    ASSERT_TRUE(TickUntil([this] { return TopScreen() == kScreenRateRanking; }));

    // The five row copies, in their order in the scene.
    auto rows = [] {
        std::vector<TideWalk::Layer*> out;
        CommonMenuTWTask* s = Screen();
        if (s == nullptr || s->GetScenePlayer() == nullptr || !s->GetScenePlayer()->GetScene()) return out;
        for (const TideWalk::LayerRef& l : s->GetScenePlayer()->GetScene()->Layers())
            if (l->GetName() == "list") out.push_back(l.get());
        return out;
    };
    ASSERT_EQ(rows().size(), 5u);
    // Each row's first motion of a kind ("in_..." / "out_...") and the frame it started on.
    struct Start {
        std::string motion;
        int frame = -1;
    };
    auto watch = [&](const char* prefix, std::vector<Start>* starts, int frames) {
        starts->assign(5, Start{});
        for (int f = 0; f < frames; ++f) {
            Tick();
            const std::vector<TideWalk::Layer*> r = rows();
            for (size_t i = 0; i < r.size() && i < 5; ++i) {
                const char* m = r[i]->GetCurrentAnimationName();
                if ((*starts)[i].frame >= 0 || m == nullptr || std::string(m).rfind(prefix, 0) != 0 || r[i]->IsHidden())
                    continue;
                (*starts)[i] = {m, f};
            }
        }
    };
    // Hidden while the boards load.
    for (TideWalk::Layer* l : rows()) EXPECT_TRUE(l->IsHidden());
    // The rows in the order they started (the copies stand in the scene in an order of their own).
    auto inStartOrder = [](std::vector<Start> starts) {
        std::stable_sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) {
            return (a.frame < 0 ? 1 << 30 : a.frame) < (b.frame < 0 ? 1 << 30 : b.frame);
        });
        return starts;
    };
    std::vector<Start> in;
    watch("in_", &in, 400);
    in = inStartOrder(in);
    // Three rows of data, then two rows past the tab's rows.
    const char* kInMotions[5] = {"in_off", "in_off", "in_off", "in_no_data", "in_no_data"};
    ASSERT_GE(in[0].frame, 0) << "the rows never came in";
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(in[r].motion, kInMotions[r]);
        if (r > 0) EXPECT_EQ(in[r].frame - in[r - 1].frame, 3);
    }
    ASSERT_TRUE(TickUntil([] { return Screen() != nullptr && Screen()->IsIdle(); }));
    // Back from the tab bar: the rows go out in the same order, for as long as the screen stays
    // (it leaves once its panels have gone out).
    std::vector<Start> out;
    Do(Key(0x01));
    out.assign(5, Start{});
    for (int f = 0; f < 40 && TopScreen() == kScreenRateRanking; ++f) {
        const std::vector<TideWalk::Layer*> r = rows();
        for (size_t i = 0; i < r.size() && i < 5; ++i) {
            const char* m = r[i]->GetCurrentAnimationName();
            if (out[i].frame < 0 && m != nullptr && std::string(m).rfind("out_", 0) == 0) out[i] = {m, f};
        }
        Tick();
    }
    out = inStartOrder(out);
    const char* kOutMotions[5] = {"out_off", "out_off", "out_off", "out_no_data", "out_no_data"};
    ASSERT_GE(out[2].frame, 0) << "fewer than three rows went out";
    for (int r = 0; r < 5 && out[r].frame >= 0; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(out[r].motion, kOutMotions[r]);
        // The first row started during the back press, before the watch began.
        if (r > 0 && out[r - 1].frame > 0) EXPECT_EQ(out[r].frame - out[r - 1].frame, 3);
    }
}

// ---- the room rule-type screen ----

constexpr Point kRulePanel[2] = {Inside(0.04f, 0.221f, 0.49f, 0.69f), Inside(0.51f, 0.16f, 0.95f, 0.633f)};
constexpr Point kRuleHint = Inside(0.641f, 0.892f, 0.662f, 0.931f);
constexpr Point kRuleDecide = Inside(0.826f, 0.892f, 0.863f, 0.935f);
constexpr Point kRuleBack = Inside(0.73f, 0.889f, 0.769f, 0.935f);

struct RuleCase {
    const char* name;
    std::vector<Act> acts;
    int32_t cursor;     // the panel under the cursor afterwards
    bool hintOpen;      // the hint window is shown
    uint32_t choice;    // the rule type chosen (0 none yet, 1 classic, 2 fever)
    uint32_t top;       // the screen on top
};

class RuleTypeAreas : public OnlinePointerTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(RuleTypeAreas, AreaActsOnItsButton) {
    const RuleCase& c = GetParam();
    On::SetClubRuleTypeChoice(0);
    SceneSwitcher::Start(kSceneNetworkTop);
    ASSERT_TRUE(Idle());
    Do(Key(0xCD));
    ASSERT_TRUE(Idle());
    Do(Key(kKeyReturn));
    ASSERT_TRUE(TickUntil([this] { return TopScreen() == kScreenClubPrev && Screen() != nullptr && Screen()->IsIdle(); }));
    On::SetClubRuleTypeChoice(0);  // the top menu's club panel chose classic; the screen's own choice is watched
    for (const Act& a : c.acts) {
        Do(a);
        TickUntil([] { return Screen() == nullptr || Screen()->IsIdle(); }, 60);
    }
    if (c.top == kScreenClubPrev) {
        EXPECT_EQ(Screen()->GetCursor(), c.cursor);
        EXPECT_EQ(!Screen()->GetScenePlayer()->GetLayer("window_hint").Get()->IsHidden(), c.hintOpen);
    }
    Ticks(90);
    EXPECT_EQ(On::GetClubRuleTypeChoice(), c.choice);
    EXPECT_EQ(TopScreen(), c.top);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, RuleTypeAreas,
    ::testing::Values(
        RuleCase{"HoverFever", {Hover(kRulePanel[1])}, 1, false, 0, kScreenClubPrev},
        RuleCase{"HoverClassicBack", {Hover(kRulePanel[1]), Hover(kRulePanel[0])}, 0, false, 0, kScreenClubPrev},
        RuleCase{"ClickFever", {Click(kRulePanel[1])}, 1, false, 2, kScreenClubSelect},
        RuleCase{"HintHint", {Hover(kRulePanel[1]), Click(kRuleHint)}, 1, true, 0, kScreenClubPrev},
        RuleCase{"DecideHint", {Click(kRuleDecide)}, 0, false, 1, kScreenClubSelect},
        // Back leaves for the top menu; nothing is chosen.
        RuleCase{"BackHint", {Hover(kRulePanel[1]), Click(kRuleBack)}, 1, false, 0, kScreenInternetMenu},
        // With the hint open back closes it.
        RuleCase{"BackHintClosesTheHint", {Click(kRuleHint), Click(kRuleBack)}, 0, false, 0, kScreenClubPrev},
        // A click outside every area does nothing: no rule is chosen, the screen stays.
        RuleCase{"Miss", {Hover(kRulePanel[1]), Click(kNowhere)}, 1, false, 0, kScreenClubPrev}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// ---- starting afresh ----

// A visit that left the entry modes of a return (3: "coming back") ends in a network error or a
// failed invitation, which restart the menus at the network top menu (scene 17): the top menu and
// then the room rule-type screen come in with their fresh entry motions, not the return ones.
TEST_F(OnlinePointerTest, MenusStartedAtTheTopMenuEnterAfresh) {
    On::SetNetTopMenuEntryMode(3);
    On::SetClubPrevCursor(3);
    On::SetNetTopMenuPanel(0);
    SceneSwitcher::Start(kSceneNetworkTop);
    Ticks(2);
    EXPECT_EQ(Motion("puzzleleague_panel"), "in_on");
    for (int p = 1; p < 5; ++p) EXPECT_EQ(Motion(kTopPanels[p]), "in_off") << kTopPanels[p];
    ASSERT_TRUE(Idle());
    // On to the room rule-type screen: the club panel.
    Do(Key(0xCD));
    ASSERT_TRUE(Idle());
    Do(Key(kKeyReturn));
    ASSERT_TRUE(TickUntil([this] { return TopScreen() == kScreenClubPrev; }));
    Ticks(2);
    EXPECT_EQ(Motion("gumotwo_panel"), "in_on");
    EXPECT_EQ(Motion("fever_panel"), "in_off");
}

// The same for a start at the main menu: both modes are back at 0.
TEST_F(OnlinePointerTest, MenusStartedAtTheMainMenuResetTheEntryModes) {
    On::SetNetTopMenuEntryMode(3);
    On::SetClubPrevCursor(2);
    SceneSwitcher::Start(kSceneMainMenu);
    Ticks(2);
    EXPECT_EQ(On::GetNetTopMenuEntryMode(), 0u);
    EXPECT_EQ(On::GetClubPrevCursor(), 0u);
}

// After the shut-down path of the network error scene the main menu opens with its cursor on the
// online item.
TEST_F(OnlinePointerTest, ShutDownErrorReturnsToTheOnlineItem) {
    link.pendingKind = 0;
    SceneSwitcher::Start(kSceneNetworkError);
    for (int press = 0; press < 2; ++press) {
        Ticks(120);
        Do(Key(kKeyReturn));
    }
    ASSERT_TRUE(TickUntil([this] { return TopScreen() == kScreenMainMenu && Screen() != nullptr && Screen()->IsIdle(); }, 400));
    EXPECT_EQ(Screen()->GetCursor(), 4);
}

}  // namespace
}  // namespace gumo::menu::testing
