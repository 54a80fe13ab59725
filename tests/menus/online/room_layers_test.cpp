// The room list and room making drawn from their scenes' named layers: tables of (tab or page, key,
// the layers and motions the screen must start), the anchors the rows stand on, the key and style
// marks of keyed and open rooms, and the room option popup's looks and logo cells.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "menus/frame/menu_scene.h"
#include "menus/online/online_link.h"
#include "menus/online/online_screens.h"
#include "menus/online/room_link.h"
#include "menus/online/room_ui.h"
#include "src/game/match/game_setting.h"
#include "src/game/online/online_menu_state.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/platform/input/text_input.h"
#include "src/system/file/localize.h"
#include "tests/menus/online/fake_room_link.h"
#include "tests/menus/setup/setup_fixture.h"

namespace gumo::menu::testing {
namespace room_layers_test {

namespace On = Gumo::Online;
using Motion = std::pair<std::string, std::string>;  // layer, motion

// The screen that Jump goes to. The factory lambda registered in SetUp captures nothing, so the
// target is passed through this variable, and Open must set it before the scene starts.
uint32_t g_target = 0;
// Takes the place of the internet menu: as soon as it gets input it sends the sequence on to
// g_target, so a test reaches a room screen through a real menu change without working through the
// menu before it.
class Jump final : public CommonMenuTWTask {
public:
    explicit Jump(MainMenuSeq* seq) : CommonMenuTWTask(seq) {}
    void OnInputStart() override { GoToMenu(g_target, true); }
};

// The image cell a cast of a layer shows (-1: no such cast).
int32_t Cell(const TideWalkLayerHandle& layer, const char* cast) {
    // A missing layer, a missing cast and a cast that is no image cast end in the same -1, so the
    // caller can pass the result of Layer() without testing it first.
    TideWalkCastHandle c = layer ? layer.GetCast(cast) : TideWalkCastHandle();
    TideWalk::ImageCast* image = c ? c.Get()->AsImage() : nullptr;
    return image != nullptr ? image->GetCellIndex(0) : -1;
}
std::string MotionOf(const TideWalkLayerHandle& layer) {
    // A layer may have no current motion and then gives a null name. It is turned into an empty
    // string here, because building a std::string from null is undefined.
    const char* name = layer ? layer.Get()->GetCurrentAnimationName() : nullptr;
    return name != nullptr ? name : "";
}
bool Drawn(const TideWalkLayerHandle& layer, const char* cast) {
    // A missing layer or cast counts as not drawn. Both the cast's own hidden flag and its global
    // display flag must agree, but alpha is not looked at: a cast faded to 0 can still count as
    // drawn, which is why the key and page checks read GetGlobalAlpha themselves.
    TideWalkCastHandle c = layer ? layer.GetCast(cast) : TideWalkCastHandle();
    return c && !c.Get()->IsHidden() && c.Get()->GetGlobalDisplayFlag();
}
// The cast stands where the anchor stands.
void ExpectOnAnchor(const TideWalkCastHandle& cast, const TideWalkCastHandle& anchor) {
    // A failed ASSERT returns from this helper alone. The calling test records the failure and
    // runs on, so callers that go on to use the same handles need their own ASSERT.
    ASSERT_TRUE(cast);
    ASSERT_TRUE(anchor);
    float at[2] = {}, want[2] = {};
    cast.GetWorldPositionAndScale(at, nullptr);
    anchor.GetWorldPositionAndScale(want, nullptr);
    EXPECT_NEAR(at[0], want[0], 0.01f);
    EXPECT_NEAR(at[1], want[1], 0.01f);
}

// Runs the online screens on a fake hub that serves as both the online link and the room link.
// Tests fill hub.lobbies or set the rule choice first, then call Open, then press buttons and
// compare the motions the screen logged.
class RoomLayers : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        SetOnlineMenuLink(&hub);
        SetRoomMenuLink(&hub);
        online::RegisterOnlineScreens();
        // Registered after RegisterOnlineScreens, so that a screen set there under the same id
        // does not take the place of Jump.
        RegisterMenuScreen(kScreenInternetMenu, [](MainMenuSeq* s, MessageManager*, MessageManager*) -> MainMenuBaseTask* {
            return new Jump(s);
        });
        // Ticks the hub from the fixture's step hook, so the tests need no ticks of their own
        // while they step the menu.
        afterStep = [this] { hub.Tick(); };
        hub.active = true;
        // These choices live outside the fixture and would carry over from one test to the next.
        // Choice 1 gives the "gumo2" panels; FeverRoomsPlayTheFeverPanel sets 2 after this and
        // before it opens the screen.
        On::SetClubRuleTypeChoice(1);
        On::SetClubPrevCursor(0);
        On::SetRoomSettingsSaved(0);
        input::TakeTextInput();
        Gumo::GetGameProgressFlags()[12] |= 0x40;  // the rule-type explanation was seen
    }
    // The links hold the address of hub, a member of this fixture, so they are cleared before it
    // is destroyed. The screen ids are unregistered as well, so that later tests do not find Jump
    // or the room screens, and the base class is torn down last.
    void TearDown() override {
        SetOnlineMenuLink(nullptr);
        SetRoomMenuLink(nullptr);
        for (uint32_t id : {kScreenInternetMenu, kScreenLeague, kScreenInternetMatching, kScreenLeagueStandby,
                            kScreenRateRanking, kScreenClubPrev, kScreenClubSelect, kScreenClubEntry, kScreenRoomMaking,
                            kScreenClubMatching})
            RegisterMenuScreen(id, nullptr);
        SetupFixture::TearDown();
    }
    bool Open(uint32_t screen) {
        // Must come before Start, since Jump reads the target when its input starts. The result is
        // true once the wanted screen is on top, exists and is idle; an idle Jump does not satisfy
        // it, because the id is compared too.
        g_target = screen;
        SceneSwitcher::Start(kSceneNetworkTop);
        return StepUntil([screen, this] { return TopScreen() == screen && Screen() != nullptr && Screen()->IsIdle(); });
    }
    // Waits until the screen takes input again, no popup open, and its motions have settled.
    static bool Idle() {
        // The cast fails for a screen that owns no popups, and the answer is then false. Settle
        // therefore works on popup owner screens alone and fails on others after its 200 steps.
        auto* s = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
        return s != nullptr && s->IsIdle() && !s->IsPopupOpen();
    }
    bool Settle() {
        const bool idle = StepUntil(Idle, 200);
        // The screen can be idle while its layers still move, so 12 more steps let short motions
        // run into their loops. Idle is asked again afterwards because a popup may have opened or
        // the screen may have become busy in those steps.
        Steps(12);
        return idle && Idle();
    }
    online::RoomListOwnerScreen* List() const { return dynamic_cast<online::RoomListOwnerScreen*>(Screen()); }
    online::RoomScreenBase* Making() const { return dynamic_cast<online::RoomScreenBase*>(Screen()); }
    TideWalkLayerHandle Layer(const char* name) const {
        // Gives an empty handle when there is no screen or no scene player yet; Cell, MotionOf and
        // Drawn accept that.
        return Screen() != nullptr && Screen()->GetScenePlayer() != nullptr ? Screen()->GetScenePlayer()->GetLayer(name)
                                                                            : TideWalkLayerHandle();
    }
    // The motions the screen started since the count `from`.
    template <class S>
    static std::set<Motion> Since(const S* screen, size_t from) {
        // A set drops repeats and order: the tests prove that a motion was started, not how often
        // or in which sequence.
        std::set<Motion> out;
        const auto& log = screen->PlayedMotions();
        // The count runs on while the log keeps a limited tail. With a count of 130, `from` 120
        // and a log of 64 entries, 10 motions are new and reading starts at index 54. `from` must
        // be an earlier count of the same screen, or this unsigned subtraction wraps.
        const size_t added = screen->PlayedMotionCount() - from;
        EXPECT_LE(added, log.size()) << "more motions than the log keeps";
        // The min keeps the start index from going below zero when more motions were added than
        // the log holds. The whole log is then returned, and the EXPECT above has already marked
        // the test as failed.
        for (size_t i = log.size() - std::min(added, log.size()); i < log.size(); ++i)
            out.insert({log[i].layer, log[i].motion});
        return out;
    }
    FakeRoomServices hub;
};

// A private room (Alice), an open one (Bob) of the quick drop style, a third (Dave).
void AddRooms(FakeRoomServices& hub) {
    FakeRoomServices::Lobby alice{0x0180000000000011ull, MakeRoomRecord(u"Alice", 0, 4, 3, 2), true, 2};
    alice.record.isPrivate = 1;
    FakeRoomServices::Lobby bob{0x0180000000000012ull, MakeRoomRecord(u"Bob", 0, 2, 1, 0), true, 0};
    bob.record.ruleValues[0] = 0;  // item 1 at 0: the quick drop style
    bob.record.distanceClass = 2;
    FakeRoomServices::Lobby dave{0x0180000000000014ull, MakeRoomRecord(u"Dave", 0, 3, 1, 5), true, 5};
    // The order matters: the tests expect Alice, Bob and Dave on rows 0, 1 and 2, and Alice as the
    // room shown before the list has the focus.
    hub.lobbies = {alice, bob, dave};
}

TEST_F(RoomLayers, RoomListPlaysTheNamedMotionsOfItsTabsFocusAndRooms) {
    AddRooms(hub);
    ASSERT_TRUE(Open(kScreenClubSelect));
    online::RoomListOwnerScreen* screen = List();
    ASSERT_NE(screen, nullptr);
    // Entering: the tab row's poses for tab 0 and its entering motion; the panel of the classic rule.
    const std::set<Motion> entering = Since(screen, 0);
    for (const Motion& m : std::vector<Motion>{{"setting_panel", "loop_off0"}, {"setting_panel", "in_set"},
                                               {"setting_panel", "in"}, {"info_panel", "in_gumo2"},
                                               {"setting_panel", "on0"}, {"arrow_lr", "in"}, {"info_panel", "on_gumo2"},
                                               {"roomkey_icon", "in_key"}})
        EXPECT_TRUE(entering.count(m) == 1) << m.first << " " << m.second;
    EXPECT_EQ(Cell(Layer("setting_panel"), "tab_panel"), 0);

    struct Step {
        const char* what;
        uint32_t button;
        std::vector<Motion> want;
        int32_t tab;  // the tab the row shows afterwards
    };
    // The steps form one chain, each starting from the tab and focus the last one left, so a row
    // cannot be moved or dropped alone. Tabs run from 0 to 5 and wrap both ways. `want` names
    // motions that must be among those started; further ones do not fail the step.
    const Step steps[] = {
        {"right: tab 1", kButtonRight, {{"setting_panel", "next_on1"}, {"arrow_lr", "press_r"}}, 1},
        {"left: tab 0", kButtonLeft, {{"setting_panel", "next_on0"}, {"arrow_lr", "press_l"}}, 0},
        {"left: tab 5 (wrap)", kButtonLeft, {{"setting_panel", "next_on5"}, {"arrow_lr", "press_l"}}, 5},
        {"right: tab 0 (wrap)", kButtonRight, {{"setting_panel", "next_on0"}, {"arrow_lr", "press_r"}}, 0},
        {"down: into the list (Alice, keyed)", kButtonDown,
         {{"setting_panel", "off0"}, {"arrow_lr", "out"}, {"arrow_ud02", "in"}, {"info_panel", "on_gumo2"},
          {"roomkey_icon", "in_key"}},
         0},
        {"down: Bob (open, quick drop)", kButtonDown,
         {{"info_panel", "on_gumo2"}, {"roomkey_icon", "in_no_key"}, {"style_icon", "in_gumo"}}, 0},
        {"back: focus to the tab row", kButtonB, {{"setting_panel", "on0"}, {"arrow_lr", "in"}, {"arrow_ud02", "out"}}, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Taken before the press, so that motions started in the same step as the button are
        // counted.
        const size_t from = screen->PlayedMotionCount();
        Press(s.button);
        ASSERT_TRUE(Settle());
        const std::set<Motion> got = Since(screen, from);
        for (const Motion& m : s.want) EXPECT_TRUE(got.count(m) == 1) << m.first << " " << m.second;
        EXPECT_EQ(Cell(Layer("setting_panel"), "tab_panel"), s.tab);
        // Holds for this table because its two down steps are the ones that end inside the list,
        // while the others end on the tab row. A step such as up within the list would need an
        // expected focus of its own.
        EXPECT_EQ(Drawn(Layer("setting_panel"), "focus"), s.button != kButtonDown);
    }
    // Back on the tab row leaves: the panel, the key (Bob's: none) and the style mark go out.
    const size_t from = screen->PlayedMotionCount();
    Press(kButtonB);
    // Two steps are enough for the closing motions to start. Since reads the log through the raw
    // screen pointer, so it has to be called while the screen still exists, which a longer wait
    // could outlast.
    Steps(2);
    const std::set<Motion> leaving = Since(screen, from);
    for (const Motion& m : std::vector<Motion>{{"info_panel", "out"}, {"roomkey_icon", "out_no_key"},
                                               {"style_icon", "out_gumo"}, {"setting_panel", "out"}, {"arrow_lr", "out"}})
        EXPECT_TRUE(leaving.count(m) == 1) << m.first << " " << m.second;
}

TEST_F(RoomLayers, RoomListRowsStandOnTheirAnchorsWithTheirMarks) {
    AddRooms(hub);
    ASSERT_TRUE(Open(kScreenClubSelect));
    auto* view = dynamic_cast<online::RoomListView*>(Screen());
    ASSERT_NE(view, nullptr);
    // Five copies of "list", each root on its anchor "pos_list" + r of "list_offset".
    std::set<TideWalk::Layer*> layers;
    // The view has its five rows even though the hub offers three rooms. Collecting the layer
    // pointers in a set proves that they are separate copies and not one layer handed out five
    // times.
    for (int32_t r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        const TideWalkLayerHandle row = view->ListRowLayer(r);
        ASSERT_TRUE(row);
        layers.insert(row.Get());
        EXPECT_EQ(row.Get()->GetName(), "list");
        ExpectOnAnchor(row.GetCast("null_list_offset"), view->ListRowAnchor(r));
    }
    EXPECT_EQ(layers.size(), 5u);
    // The rows' anchors go down the list in steps of 86 pixels.
    float first[2] = {}, second[2] = {};
    view->ListRowAnchor(0).GetWorldPositionAndScale(first, nullptr);
    view->ListRowAnchor(1).GetWorldPositionAndScale(second, nullptr);
    EXPECT_FLOAT_EQ(second[1] - first[1], 86.0f);
    // Marks as image cells: Alice's tag 2 (cell 1) and key; Bob far away without tag or key; Dave's tag 5.
    struct Want {
        int32_t tag, near, key;
    };
    // A tag's cell is its number less one: tag 2 gives cell 1 and tag 5 gives cell 4. Bob has tag
    // 0, written here as -1 for not drawn. His distance class 2 gives near cell 0, where the other
    // two show cell 1.
    const Want want[3] = {{1, 1, 1}, {-1, 0, 0}, {4, 1, 0}};
    for (int32_t r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const TideWalkLayerHandle row = view->ListRowLayer(r);
        EXPECT_EQ(Drawn(row, "roomtag_txt"), want[r].tag >= 0);
        // The cell is compared for drawn tags alone, as a hidden cast may keep whatever cell it
        // had before.
        if (want[r].tag >= 0) EXPECT_EQ(Cell(row, "roomtag_txt"), want[r].tag);
        EXPECT_EQ(Cell(row, "near_icon"), want[r].near);
        EXPECT_EQ(Cell(row, "key_icon"), want[r].key);
    }
}

TEST_F(RoomLayers, RoomListKeyAndStyleMarksOfKeyedAndOpenRooms) {
    AddRooms(hub);
    ASSERT_TRUE(Open(kScreenClubSelect));
    // Alice (private): the key at the end of "in_key", no style mark.
    const TideWalkLayerHandle key = Layer("roomkey_icon"), style = Layer("style_icon");
    // The focus is still on the tab row here, yet the panel already shows the first room with its
    // key.
    EXPECT_EQ(MotionOf(key), "in_key");
    EXPECT_TRUE(key.IsVisible() && key.IsAnimationEnded());
    EXPECT_EQ(key.GetCast("all").GetGlobalAlpha(), 255);
    EXPECT_FALSE(style.IsVisible());
    // Bob (open, quick drop): no key drawn, the style mark comes in.
    ASSERT_TRUE(PressAndSettle(kButtonDown));
    // The first press only moved the focus from the tab row into the list, onto Alice; this one
    // reaches Bob.
    ASSERT_TRUE(PressAndSettle(kButtonDown));
    Steps(10);
    EXPECT_EQ(MotionOf(key), "in_no_key");
    // The key layer plays a motion for an open room too, so "no key" is read from the alpha the
    // motion ends with and not from the layer's visibility.
    EXPECT_EQ(key.GetCast("all").GetGlobalAlpha(), 0);
    EXPECT_TRUE(style.IsVisible());
    EXPECT_EQ(MotionOf(style), "in_gumo");
    EXPECT_EQ(style.GetCast("all").GetGlobalAlpha(), 255);
}

// The rule-type screen: a cursor move highlights the new panel ("on") and, once it has come, both
// panels settle into their loops (the chosen one "loop_on", the other "loop_off"), each way.
TEST_F(RoomLayers, RuleTypePanelsSettleIntoTheirLoopsAfterACursorMove) {
    ASSERT_TRUE(Open(kScreenClubPrev));
    ASSERT_TRUE(Settle());
    const struct {
        // `on` is the panel the cursor moves to with this button and `off` the one it leaves. The
        // second move starts where the first ended, which brings the cursor back.
        uint32_t button;
        const char* on;
        const char* off;
    } kMoves[] = {{kButtonRight, "fever_panel", "gumotwo_panel"}, {kButtonLeft, "gumotwo_panel", "fever_panel"}};
    for (const auto& m : kMoves) {
        SCOPED_TRACE(m.on);
        Press(m.button);
        // Two steps in, the highlight motion is still running. Waiting for Settle first would show
        // "loop_on" instead and miss it.
        Steps(2);
        EXPECT_EQ(MotionOf(Layer(m.on)), "on");
        ASSERT_TRUE(Settle());
        EXPECT_EQ(MotionOf(Layer(m.on)), "loop_on");
        EXPECT_EQ(MotionOf(Layer(m.off)), "loop_off");
    }
}

TEST_F(RoomLayers, FeverRoomsPlayTheFeverPanel) {
    On::SetClubRuleTypeChoice(2);
    // The second argument is 1 here, where the rooms listed under choice 1 are made with 0: the
    // rule type in the record counts from 0, the choice from 1.
    hub.lobbies = {{0x0180000000000031ull, MakeRoomRecord(u"Bob", 1, 2, 1, 0), true, 0}};
    ASSERT_TRUE(Open(kScreenClubSelect));
    online::RoomListOwnerScreen* screen = List();
    ASSERT_NE(screen, nullptr);
    const std::set<Motion> got = Since(screen, 0);
    EXPECT_TRUE(got.count({"info_panel", "in_fever"}) == 1);
    EXPECT_TRUE(got.count({"info_panel", "on_fever"}) == 1);
    EXPECT_TRUE(got.count({"info_panel", "in_gumo2"}) == 0);
    EXPECT_TRUE(Drawn(Layer("info_panel"), "head_fever"));
    EXPECT_FALSE(Drawn(Layer("info_panel"), "head_gumo2"));
}

// Room making, its option popup decided as it opens (the cursor on the header of page 0).
class RoomMakingLayers : public RoomLayers {
protected:
    // Two downs lead from option 0 past the signal row to OK, so the popup closes with its
    // starting values, a public room and any signal. The first wait is needed because presses
    // before the buttons reach their loops could be lost. Settle then waits for the popup to be
    // gone, as Idle demands that none is open.
    void DecideOptions() {
        ASSERT_TRUE(StepUntil([this] { return Option(0) && MotionOf(Option(0)) == "on_loop"; }, 200));
        Press(kButtonDown);
        Steps(2);
        Press(kButtonDown);
        Steps(2);
        Press(kButtonA);
        ASSERT_TRUE(Settle());
    }
    online::RoomMakingView* View() const { return dynamic_cast<online::RoomMakingView*>(Screen()); }
    TideWalkLayerHandle Option(int32_t i) const { return View() != nullptr ? View()->OptionButtonLayer(i) : TideWalkLayerHandle(); }
    // Every row of the page shown on its anchor with its page anchor's alpha; every other page's anchor faded out.
    void ExpectPageStandsOnItsAnchors(int32_t rows) {
        online::RoomMakingView* view = View();
        ASSERT_NE(view, nullptr);
        const TideWalkCastHandle page = view->PageAnchor();
        ASSERT_TRUE(page);
        EXPECT_EQ(page.GetGlobalAlpha(), 255);
        for (int32_t r = 0; r < rows; ++r) {
            SCOPED_TRACE(r);
            const TideWalkLayerHandle row = view->PageRowLayer(r);
            ASSERT_TRUE(row);
            EXPECT_TRUE(row.IsVisible());
            // Rows come in two kinds with different root casts, one for the rule pages and one for
            // the people and tag pages. The cast that exists tells which kind this row is.
            const char* root = row.GetCast("null_rule_panel") ? "null_rule_panel" : "null_people_roomtag_panel";
            ExpectOnAnchor(row.GetCast(root), view->PageRowAnchor(r));
            EXPECT_EQ(row.GetCast(root).GetGlobalAlpha(), 255);
        }
        // Makes the row count exact: on the people page rows 0 to 2 must exist and index 3 must
        // give an empty handle.
        EXPECT_FALSE(view->PageRowLayer(rows));
        const TideWalkLayerHandle header = Layer("setting_panel");
        // Together with the alpha of 255 checked above, a count of exactly 1 means that the shown
        // page's anchor is lit and the other three are faded to 0.
        int shown = 0;
        for (const char* a : {"pos_play_setting", "pos_setting_people", "pos_setting_rule_gumo2", "pos_setting_roomtag"})
            shown += header.GetCast(a).GetGlobalAlpha() > 0 ? 1 : 0;
        EXPECT_EQ(shown, 1);
    }
};

TEST_F(RoomMakingLayers, PagesPlayTheNamedMotionsAndRowsStandOnTheirAnchors) {
    ASSERT_TRUE(Open(kScreenRoomMaking));
    online::RoomScreenBase* screen = Making();
    ASSERT_NE(screen, nullptr);
    const std::set<Motion> entering = Since(screen, 0);
    for (const Motion& m : std::vector<Motion>{{"setting_panel", "in_set"}, {"setting_panel", "loop_off0"},
                                               {"setting_panel", "in"}, {"setting_arrow", "in"}, {"index_clubmake", "in"},
                                               {"ok_panel", "in_off"}, {"info_panel", "change_room_icon"},
                                               {"info_panel", "in_gumo2"}, {"ok_icon", "off"}})
        EXPECT_TRUE(entering.count(m) == 1) << m.first << " " << m.second;
    DecideOptions();
    EXPECT_TRUE(Drawn(Layer("info_panel"), "owner_ring"));  // the player's own room
    EXPECT_EQ(Cell(Layer("setting_panel"), "page_txt"), 0);
    ExpectPageStandsOnItsAnchors(4);

    struct Step {
        const char* what;
        uint32_t button;
        std::vector<Motion> want;
        int32_t page;  // the page afterwards
    };
    // Another chain in which the focus decides what left and right do: on a rule row they change
    // its value, on the header they turn the page, 0 to 3 with wrap. Up and down go through the
    // header, the rows and OK, also with wrap. B on a row returns to the header.
    const Step steps[] = {
        {"down: the first play rule", kButtonDown,
         {{"rule_panel_play0", "loop_on"}, {"rule_panel_play1", "loop_off"}, {"setting_panel", "off0"}, {"ok_panel", "off"}},
         0},
        {"right: its value up", kButtonRight, {{"rule_panel_play0", "press_r"}, {"rule_panel_play0", "loop_on"}}, 0},
        {"left: its value down", kButtonLeft, {{"rule_panel_play0", "press_l"}}, 0},
        {"up: the header", kButtonUp, {{"setting_panel", "on0"}, {"setting_arrow", "loop"}, {"rule_panel_play0", "loop_off"}}, 0},
        {"up: OK (wrap)", kButtonUp, {{"ok_panel", "on"}, {"setting_panel", "off0"}}, 0},
        {"down: the header (wrap)", kButtonDown, {{"setting_panel", "on0"}, {"ok_panel", "off"}}, 0},
        {"right: the people page", kButtonRight, {{"setting_panel", "next_on1"}, {"setting_arrow", "press_r"}}, 1},
        {"down: 2 players", kButtonDown,
         {{"people_roomtag_panel_player0", "on"}, {"people_roomtag_panel_player1", "off"}, {"setting_panel", "off1"}}, 1},
        {"decide: 2 players chosen", kButtonA, {{"people_roomtag_panel_player0", "press"}, {"ok_icon", "press"}}, 1},
        {"back: the header", kButtonB, {{"setting_panel", "on1"}}, 1},
        {"right: the game rules", kButtonRight, {{"setting_panel", "next_on2"}, {"setting_arrow", "press_r"}}, 2},
        {"right: the tag page", kButtonRight, {{"setting_panel", "next_on3"}}, 3},
        {"down: the first tag", kButtonDown, {{"people_roomtag_panel0", "on"}, {"setting_panel", "off3"}}, 3},
        {"up: the header", kButtonUp, {{"setting_panel", "on3"}}, 3},
        {"right: the play rules (wrap)", kButtonRight, {{"setting_panel", "next_on0"}}, 0},
        {"left: the tag page (wrap)", kButtonLeft, {{"setting_panel", "next_on3"}, {"setting_arrow", "press_l"}}, 3},
    };
    // Four play rules, three player counts, four game rules and five tags. The count is checked
    // after every step, so a step that stays on its page must also leave its rows in place.
    const int32_t rowsOfPage[4] = {4, 3, 4, 5};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const size_t from = screen->PlayedMotionCount();
        Press(s.button);
        ASSERT_TRUE(Settle());
        const std::set<Motion> got = Since(screen, from);
        for (const Motion& m : s.want) EXPECT_TRUE(got.count(m) == 1) << m.first << " " << m.second;
        EXPECT_EQ(Cell(Layer("setting_panel"), "page_txt"), s.page);
        ExpectPageStandsOnItsAnchors(rowsOfPage[s.page]);
    }
}

TEST_F(RoomMakingLayers, PeopleAndTagRowsShowTheirWordsAndTheCheckMark) {
    ASSERT_TRUE(Open(kScreenRoomMaking));
    DecideOptions();
    online::RoomMakingView* view = View();
    ASSERT_NE(view, nullptr);
    Press(kButtonRight);  // the people page: 4 players chosen at first
    ASSERT_TRUE(Settle());
    // Cells 2 x row, + 1 on the chosen row; the rows from the top: 2, 3, 4 players.
    EXPECT_EQ(Cell(view->PageRowLayer(0), "people_roomtag_panel_txt"), 0);
    EXPECT_EQ(Cell(view->PageRowLayer(1), "people_roomtag_panel_txt"), 2);
    EXPECT_EQ(Cell(view->PageRowLayer(2), "people_roomtag_panel_txt"), 5);
    // The one check mark layer serves both the people and the tag page, so this handle stays in
    // use below while the mark moves and hides.
    const TideWalkLayerHandle check = Layer("ok_icon");
    ASSERT_TRUE(check.IsVisible());
    ExpectOnAnchor(check.GetCast("null_ok_icon"), view->PageRowLayer(2).GetCast("pos_people_roomtag_ok_icon"));
    // Anchor names do not follow the words on the rows: the top row reads 2 players and stands on
    // "pos_4people".
    ExpectOnAnchor(view->PageRowLayer(0).GetCast("null_people_roomtag_panel"),
                   Layer("setting_panel").GetCast("pos_4people"));
    // 2 players: the check moves to the first row.
    ASSERT_TRUE(PressAndSettle(kButtonDown));
    Press(kButtonA);
    ASSERT_TRUE(Settle());
    // The newly chosen row 0 goes from cell 0 to 0 + 1 = 1, and row 2 falls back from 5 to 2 x 2 =
    // 4.
    EXPECT_EQ(Cell(view->PageRowLayer(0), "people_roomtag_panel_txt"), 1);
    EXPECT_EQ(Cell(view->PageRowLayer(2), "people_roomtag_panel_txt"), 4);
    ExpectOnAnchor(check.GetCast("null_ok_icon"), view->PageRowLayer(0).GetCast("pos_people_roomtag_ok_icon"));
    EXPECT_EQ(Cell(Layer("info_panel"), "info_panel_people_txt"), 0);
    // The tag page: cells 6, 8, ... with the first tag chosen (7).
    ASSERT_TRUE(PressAndSettle(kButtonB));
    // B has put the focus on the header, where left turns pages. The two presses lead from page 1
    // to 0 and then by wrap to 3.
    ASSERT_TRUE(PressAndSettle(kButtonLeft));
    ASSERT_TRUE(PressAndSettle(kButtonLeft));
    ASSERT_EQ(Cell(Layer("setting_panel"), "page_txt"), 3);
    // The tag words follow the six people cells (three rows of two). Row 4 unchosen is 6 + 8 = 14,
    // and row 0 chosen is 6 + 0 + 1 = 7.
    for (int32_t r = 0; r < 5; ++r) EXPECT_EQ(Cell(view->PageRowLayer(r), "people_roomtag_panel_txt"), 6 + 2 * r + (r == 0 ? 1 : 0)) << r;
    ExpectOnAnchor(check.GetCast("null_ok_icon"), view->PageRowLayer(0).GetCast("pos_people_roomtag_ok_icon"));
    // A rule page hides the check mark.
    ASSERT_TRUE(PressAndSettle(kButtonLeft));
    EXPECT_FALSE(check.IsVisible());
}

TEST_F(RoomMakingLayers, KeyAndStyleMarksFollowTheOptionsAndTheQuickDropRule) {
    ASSERT_TRUE(Open(kScreenRoomMaking));
    EXPECT_FALSE(Layer("roomkey_icon").IsVisible());
    // A private room: left on option 0, then OK.
    ASSERT_TRUE(StepUntil([this] { return Option(0) && MotionOf(Option(0)) == "on_loop"; }, 200));
    // The popup opens on a public room, so one left makes it private. Up from option 0 then wraps
    // to OK without passing the signal row.
    Press(kButtonLeft);
    Steps(12);
    Press(kButtonUp);  // OK
    Steps(4);
    Press(kButtonA);
    ASSERT_TRUE(Settle());
    const TideWalkLayerHandle key = Layer("roomkey_icon"), style = Layer("style_icon");
    EXPECT_TRUE(key.IsVisible());
    EXPECT_EQ(MotionOf(key), "in_key");
    EXPECT_FALSE(style.IsVisible());
    // Quick drop (the third play rule, item 1) stepped to on: the style mark comes in.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(PressAndSettle(kButtonDown));
    // The three downs lead from the header to the third rule row, where left changes the value. On
    // the header it would have turned the page.
    ASSERT_TRUE(PressAndSettle(kButtonLeft));
    EXPECT_TRUE(style.IsVisible());
    EXPECT_EQ(MotionOf(style), "in_gumo");
    // Leaving: the key and the mark go out with the panel.
    online::RoomScreenBase* screen = Making();
    ASSERT_TRUE(PressAndSettle(kButtonB));  // the header
    // Taken after the return to the header, so that the motions of that move are not mixed with
    // those of leaving.
    const size_t from = screen->PlayedMotionCount();
    Press(kButtonB);  // the leave question
    ASSERT_TRUE(StepUntil([] {
        // Settle cannot be used here because it waits for popups to be gone, while this must wait
        // until popup 4, the leave question, is open.
        auto* s = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
        return s != nullptr && s->IsPopupOpen() && s->GetCurrentPopup() == 4;
    }, 100));
    // Gives the popup time to take input; right then moves to the other answer, and A decides it.
    Steps(30);
    Press(kButtonRight);
    Steps(4);
    Press(kButtonA);
    // Polls the log until the panel starts to go out and reads it at once, while the screen still
    // exists. The remaining closing motions must have been started by that same step.
    ASSERT_TRUE(StepUntil([&] { return Since(screen, from).count({"info_panel", "out"}) == 1; }, 100));
    const std::set<Motion> got = Since(screen, from);
    for (const Motion& m : std::vector<Motion>{{"roomkey_icon", "out_key"}, {"style_icon", "out_gumo"},
                                               {"info_panel", "change_room_icon"}, {"setting_panel", "out"},
                                               {"ok_panel", "out"}})
        EXPECT_TRUE(got.count(m) == 1) << m.first << " " << m.second;
}

TEST_F(RoomMakingLayers, OptionPopupLogosAndLooksFollowItsValuesAndCursor) {
    ASSERT_TRUE(Open(kScreenRoomMaking));
    online::RoomMakingView* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(StepUntil([this] { return Option(0) && MotionOf(Option(0)) == "on_loop"; }, 200));
    // Two copies of "roomoption_button" on their anchors; both logos of a row show its value.
    const TideWalkLayerHandle window = view->OptionWindowLayer();
    ASSERT_TRUE(window);
    ExpectOnAnchor(Option(0).GetCast("roomoption_button"), window.GetCast("pos_roomoption_button1"));
    ExpectOnAnchor(Option(1).GetCast("roomoption_button"), window.GetCast("pos_roomoption_button2"));
    EXPECT_NE(Option(0).Get(), Option(1).Get());
    // A row has one logo for its lit look and one for its unlit look. Both must carry the value
    // although one of them is drawn, or moving the cursor would bring up an old value.
    auto logos = [this](int32_t row) {
        return std::make_pair(Cell(Option(row), "roomoption_button_logo_on"), Cell(Option(row), "roomoption_button_logo_off"));
    };
    auto looks = [this]() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < 3; ++i) out.push_back(MotionOf(Option(i)));
        return out;
    };
    EXPECT_EQ(logos(0), std::make_pair(1, 1));  // a public room
    EXPECT_EQ(logos(1), std::make_pair(2, 2));  // any signal
    EXPECT_EQ(looks(), (std::vector<std::string>{"on_loop", "off_loop", "off_loop"}));
    EXPECT_TRUE(Drawn(Option(0), "roomoption_button_logo_on"));
    EXPECT_FALSE(Drawn(Option(0), "roomoption_button_logo_off"));
    EXPECT_TRUE(Drawn(Option(1), "roomoption_button_logo_off"));
    ExpectOnAnchor(view->OptionArrowLayer(0).GetCast("null_arrow_button"), window.GetCast("pos_left_arrow1"));
    ExpectOnAnchor(view->OptionArrowLayer(1).GetCast("null_arrow_button"), window.GetCast("pos_right_arrow1"));
    struct Step {
        const char* what;
        uint32_t button;
        std::pair<int32_t, int32_t> row0, row1;
        std::vector<std::string> looks;
        const char* arrow;  // the arrow motion just played ("" none)
    };
    // Logo cells 0 and 1 are private and public; 2 to 5 are any signal, 2+, 3+ and 4+. Four rights
    // on the signal row therefore go 2, 3, 4, 5 and back to 2. Each step starts from the values
    // and cursor the last one left.
    const Step steps[] = {
        {"left: private", kButtonLeft, {0, 0}, {2, 2}, {"on_loop", "off_loop", "off_loop"}, "press_l"},
        {"right: public", kButtonRight, {1, 1}, {2, 2}, {"on_loop", "off_loop", "off_loop"}, "press_r"},
        {"down: the signal row", kButtonDown, {1, 1}, {2, 2}, {"off_loop", "on_loop", "off_loop"}, ""},
        {"right: signal 2+", kButtonRight, {1, 1}, {3, 3}, {"off_loop", "on_loop", "off_loop"}, "press_r"},
        {"right: signal 3+", kButtonRight, {1, 1}, {4, 4}, {"off_loop", "on_loop", "off_loop"}, "press_r"},
        {"right: signal 4+", kButtonRight, {1, 1}, {5, 5}, {"off_loop", "on_loop", "off_loop"}, "press_r"},
        {"right: any signal (wrap)", kButtonRight, {1, 1}, {2, 2}, {"off_loop", "on_loop", "off_loop"}, "press_r"},
        {"down: OK", kButtonDown, {1, 1}, {2, 2}, {"off_loop", "off_loop", "on_loop"}, ""},
        {"down: option 0 (wrap)", kButtonDown, {1, 1}, {2, 2}, {"on_loop", "off_loop", "off_loop"}, ""},
        {"up: OK (wrap)", kButtonUp, {1, 1}, {2, 2}, {"off_loop", "off_loop", "on_loop"}, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Press(s.button);
        // Three steps catch the arrow's press motion while it is still current; the 20 further
        // steps below let the buttons settle into their loops.
        Steps(3);
        if (s.arrow[0] != 0) {
            const TideWalkLayerHandle arrow = view->OptionArrowLayer(s.button == kButtonLeft ? 0 : 1);
            EXPECT_EQ(MotionOf(arrow), s.arrow);
        }
        Steps(20);
        EXPECT_EQ(logos(0), s.row0);
        EXPECT_EQ(logos(1), s.row1);
        EXPECT_EQ(looks(), s.looks);
        // The cursor is worked out from the expected looks: the row in "on_loop" has it, and 2
        // stands for OK. One pair of arrows serves both value rows by moving to the anchors of the
        // row with the cursor, and it is hidden on OK.
        const int32_t cursor = s.looks[0] == "on_loop" ? 0 : s.looks[1] == "on_loop" ? 1 : 2;
        EXPECT_EQ(view->OptionArrowLayer(0).IsVisible(), cursor < 2);
        if (cursor < 2) {
            ExpectOnAnchor(view->OptionArrowLayer(0).GetCast("null_arrow_button"),
                           window.GetCast(cursor == 0 ? "pos_left_arrow1" : "pos_left_arrow2"));
            EXPECT_TRUE(Drawn(Option(cursor), "roomoption_button_logo_on"));
        }
    }
    // OK: pressed, then the rows, arrows and OK play their closing motions and the pages open.
    Press(kButtonA);
    Steps(3);
    EXPECT_EQ(MotionOf(Option(2)), "press");
    // The wait watches the first row alone, and the others are compared in the same step, so the
    // closing motions have to start together. OK plays "out_on" because it had the cursor, while
    // the two value rows play "out_off".
    ASSERT_TRUE(StepUntil([this] { return MotionOf(Option(0)) == "out_off"; }, 60));
    EXPECT_EQ(MotionOf(Option(1)), "out_off");
    EXPECT_EQ(MotionOf(Option(2)), "out_on");
    EXPECT_EQ(MotionOf(view->OptionArrowLayer(0)), "out");
}

}  // namespace room_layers_test
}  // namespace gumo::menu::testing
