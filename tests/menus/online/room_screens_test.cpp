// The room screens' roads over a fake hub: the list's search, tabs, focus and joins (a room that
// vanishes before the join ends back on the list), room making's pages, record and saved settings,
// the room number entry, and the rule-type screen's choice.
#include <gtest/gtest.h>

#include "menus/frame/menu_scene.h"
#include "menus/internet/my_icon.h"
#include "menus/online/online_link.h"
#include "menus/online/online_screens.h"
#include "menus/online/room_link.h"
#include "menus/online/room_ui.h"
#include "src/system/file/localize.h"
#include "src/game/match/game_setting.h"
#include "src/game/online/online_menu_state.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/platform/input/text_input.h"
#include "tests/menus/footer_hint_spots.h"
#include "tests/menus/online/fake_room_link.h"
#include "tests/menus/setup/setup_fixture.h"

namespace gumo::menu::testing {
namespace room_screens_test {

namespace On = Gumo::Online;

uint32_t g_target = 0;
class Jump final : public CommonMenuTWTask {
public:
    explicit Jump(MainMenuSeq* seq) : CommonMenuTWTask(seq) {}
    void OnInputStart() override { GoToMenu(g_target, true); }
};

class RoomScreens : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        SetOnlineMenuLink(&hub);
        SetRoomMenuLink(&hub);
        online::RegisterOnlineScreens();
        RegisterMenuScreen(kScreenInternetMenu, [](MainMenuSeq* s, MessageManager*, MessageManager*) -> MainMenuBaseTask* {
            return new Jump(s);
        });
        afterStep = [this] { hub.Tick(); };
        hub.active = true;
        On::SetClubRuleTypeChoice(1);
        On::SetClubPrevCursor(0);
        On::SetRoomSettingsSaved(0);
        input::TakeTextInput();
        Gumo::GetGameProgressFlags()[12] |= 0x40;  // the rule-type explanation was seen
    }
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
        g_target = screen;
        SceneSwitcher::Start(kSceneNetworkTop);
        return StepUntil([screen, this] { return TopScreen() == screen && Screen() != nullptr && Screen()->IsIdle(); });
    }
    // The number entry opens its keyboard at once and takes no other input meanwhile.
    bool OpenNumberEntry() {
        g_target = kScreenClubEntry;
        SceneSwitcher::Start(kSceneNetworkTop);
        if (!Reaches(kScreenClubEntry)) return false;
        Steps(20);
        return true;
    }
    bool Reaches(uint32_t screen, int frames = 400) {
        return StepUntil([screen, this] { return TopScreen() == screen; }, frames);
    }
    void AddRooms() {
        hub.lobbies = {
            {0x0180000000000011ull, MakeRoomRecord(u"Alice", 0, 4, 3, 2), true, 2},
            {0x0180000000000012ull, MakeRoomRecord(u"Bob", 1, 2, 1, 0), true, 0},  // a fever room
            {0x0180000000000013ull, MakeRoomRecord(u"Carol", 0, 3, 1, 0), false, 0},  // undecodable data
            {0x0180000000000014ull, MakeRoomRecord(u"Dave", 0, 2, 1, 0), true, 0},
        };
    }
    // Frames until the screen (or its open popup) takes input again: a press waits for the
    // motion it starts (a page coming in, a value's arrow, an option's arrow).
    bool Settle(int frames = 100) {
        return StepUntil([] {
            auto* s = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
            return s != nullptr && s->IsIdle() && (!s->IsPopupOpen() || s->IsPopupSettled());
        }, frames);
    }
    void Tap(uint32_t button) {
        Press(button);
        Settle();
    }
    // Room making's option popup decided as it opens; the cursor on the header of page 0.
    void DecideOptions() {
        Steps(20);
        Press(kButtonDown);
        Steps(2);
        Press(kButtonDown);
        Steps(2);
        Press(kButtonA);
        Steps(30);
    }
    FakeRoomServices hub;
};

int32_t InfoCell(const TideWalkLayerHandle& layer, const char* cast);

TEST_F(RoomScreens, ListSearchesTheChosenRuleAndLeavesOutBadRooms) {
    AddRooms();
    ASSERT_TRUE(Open(kScreenClubSelect));
    EXPECT_EQ(hub.roomModes, 1);
    EXPECT_EQ(hub.lastRule, 0u);
    EXPECT_EQ(hub.lastTab, 0u);
    EXPECT_EQ(hub.GetLobbyListCount(), 3u);  // Alice, Carol, Dave; Carol's data does not decode
    // Down enters the list, decide joins the first room (Alice) and the road goes on through 24.
    ASSERT_TRUE(PressAndSettle(kButtonDown));
    Steps(10);  // a press while the row's highlight still moves is refused
    Press(kButtonA);
    ASSERT_TRUE(Reaches(kScreenClubMatching));
    EXPECT_EQ(hub.joins, 1);
    EXPECT_EQ(hub.joinedIndex, 0);
    EXPECT_TRUE(Reaches(kScreenClubStandby));
}

// The information panel's owner icon is icon slot 0 in the largest size ("LL", 256 pixels): the
// loaded parts take the place of the project's stand-ins "dummy_playericon_*_ll" in the screen's
// scene and the panel's casts "dummy_playericon_bg0", "_chara0", "_frame0" show.
TEST_F(RoomScreens, TheOwnersIconReplacesTheStandIns) {
    AddRooms();
    ASSERT_TRUE(Open(kScreenClubSelect));
    Steps(30);
    InternetMyIconTask* icons = nullptr;
    for (TaskBase* t = Screen()->FirstChild(); t != nullptr && icons == nullptr; t = t->NextSibling())
        icons = dynamic_cast<InternetMyIconTask*>(t);
    ASSERT_NE(icons, nullptr);
    TideWalkScenePlayer* player = Screen()->GetScenePlayer();
    const TextureOverrideTable* overrides = player->GetTextureOverrides();
    ASSERT_NE(overrides, nullptr);
    const TideWalkLayerHandle panel = player->GetLayer("info_panel");
    const struct {
        int part;
        const char *texture, *cast;
    } parts[] = {{kMyIconBackground, "dummy_playericon_bg_ll", "dummy_playericon_bg0"},
                 {kMyIconCharacter, "dummy_playericon_chara_ll", "dummy_playericon_chara0"},
                 {kMyIconFrame, "dummy_playericon_frame_ll", "dummy_playericon_frame0"}};
    for (const auto& p : parts) {
        SCOPED_TRACE(p.texture);
        ResTex* loaded = icons->GetPartTexture(0, p.part);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Width(), 256);
        EXPECT_EQ(icons->GetPartSprite(0, p.part), nullptr) << "the slot does not draw itself";
        const int32_t index = Screen()->GetProject()->FindTextureIndex(p.texture);
        ASSERT_GE(index, 0);
        ASSERT_LT(static_cast<size_t>(index), overrides->entries.size());
        EXPECT_EQ(overrides->entries[static_cast<size_t>(index)].texture, loaded);
        ASSERT_NE(panel.GetCast(p.cast).Get(), nullptr);
        EXPECT_FALSE(panel.GetCast(p.cast).Get()->IsHidden());
    }
}

TEST_F(RoomScreens, RowsShowTitlesInEveryScriptAndTableTexts) {
    AddRooms();
    hub.lobbies[0].record.title[0] = 0x90e8;  // "部lice"
    file::SetLanguage(0);  // the Japanese table
    ASSERT_TRUE(Open(kScreenClubSelect));
    auto* screen = dynamic_cast<online::RoomListOwnerScreen*>(Screen());
    ASSERT_NE(screen, nullptr);
    // The rows' cells: 0 the title (run-time glyphs), 1 the people count.
    const online::ListObject* list = screen->list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::u16string(list->RowCellText(0, 0)), u"\u90e8lice");
    EXPECT_EQ(std::u16string(list->RowCellText(0, 1)), u"3/4");
    EXPECT_EQ(std::u16string(list->RowCellText(1, 0)), u"Dave");  // Carol does not decode
    EXPECT_EQ(std::u16string(list->RowCellText(3, 0)), u"");  // no fourth room
    // The tags are pictures of the table's words: Alice's tag 2 is cell 1, Dave has none.
    auto* rows = dynamic_cast<online::RoomListView*>(Screen());
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(InfoCell(rows->ListRowLayer(0), "roomtag_txt"), 1);
    EXPECT_TRUE(rows->ListRowLayer(1).GetCast("roomtag_txt").Get()->IsHidden());
    EXPECT_EQ(InfoCell(Screen()->GetScenePlayer()->GetLayer("setting_panel"), "tab_panel"), 0);  // every room
    EXPECT_EQ(screen->ShownText("index_club", "title"), u"\u30aa\u30f3\u30e9\u30a4\u30f3\u30eb\u30fc\u30e0");
}

TEST_F(RoomScreens, TabsWrapAndSearchAtOnce) {
    AddRooms();
    ASSERT_TRUE(Open(kScreenClubSelect));
    const int searches = hub.roomSearches;
    // A tab change keeps the input on; another one while its search runs is ignored.
    const auto answered = [this](int count) {
        const bool done = StepUntil([this, count] { return hub.roomSearches == count && !hub.IsMatchingBusy(); }, 60);
        Steps(20);
        return done;
    };
    Press(kButtonLeft);
    Steps(1);
    Press(kButtonRight);
    ASSERT_TRUE(answered(searches + 1));
    EXPECT_EQ(hub.lastTab, 5u);
    Press(kButtonRight);
    ASSERT_TRUE(answered(searches + 2));
    EXPECT_EQ(hub.lastTab, 0u);
    Press(kButtonRight);
    ASSERT_TRUE(answered(searches + 3));
    EXPECT_EQ(hub.lastTab, 1u);
    // No room of tag 1: decide on the tab row does nothing; back leaves the list.
    ASSERT_TRUE(PressAndSettle(kButtonA));
    EXPECT_EQ(TopScreen(), kScreenClubSelect);
}

// A move past the last row scrolls the list: the rows keep their motions (the cursor row stays
// lit with "on", no row starts a highlight motion again); the next move inside the window turns
// the old row off with "off" and lights the new one.
TEST_F(RoomScreens, ScrollKeepsTheRowsMotions) {
    for (uint64_t i = 0; i < 8; ++i)
        hub.lobbies.push_back({0x0180000000000020ull + i, MakeRoomRecord(u"Room", 0, 4, 1, 0), true, 0});
    ASSERT_TRUE(Open(kScreenClubSelect));
    auto* rows = dynamic_cast<online::RoomListView*>(Screen());
    ASSERT_NE(rows, nullptr);
    const auto motion = [rows](int32_t r) {
        const char* name = rows->ListRowLayer(r).Get()->GetCurrentAnimationName();
        return std::string(name != nullptr ? name : "");
    };
    for (int i = 0; i < 5; ++i) {  // into the list, then down to its last row
        ASSERT_TRUE(PressAndSettle(kButtonDown));
        Steps(10);
    }
    ASSERT_EQ(motion(4), "on");
    std::vector<std::string> before;
    for (int32_t r = 0; r < 5; ++r) before.push_back(motion(r));
    Press(kButtonDown);  // scrolls
    Steps(2);
    for (int32_t r = 0; r < 5; ++r) EXPECT_EQ(motion(r), before[static_cast<size_t>(r)]) << r;
    Steps(10);
    Press(kButtonUp);
    Steps(2);
    EXPECT_EQ(motion(4), "off");
    EXPECT_EQ(motion(3), "on");
}

// The room key mark stays hidden while the screen comes in, before its first search.
TEST_F(RoomScreens, NoKeyMarkBeforeTheFirstSearch) {
    AddRooms();
    g_target = kScreenClubSelect;
    SceneSwitcher::Start(kSceneNetworkTop);
    ASSERT_TRUE(StepUntil([this] { return TopScreen() == kScreenClubSelect && Screen() != nullptr; }));
    EXPECT_EQ(hub.roomSearches, 0);
    const TideWalk::Layer* key = Screen()->GetScenePlayer()->GetLayer("roomkey_icon").Get();
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->IsHidden());
}

// The room list sets up the ranking manager's full set of 64 boards.
TEST_F(RoomScreens, TheListSetsUpSixtyFourBoards) {
    AddRooms();
    hub.active = true;
    ASSERT_TRUE(Open(kScreenClubSelect));
    EXPECT_EQ(hub.allocations, 1);
    EXPECT_EQ(hub.boardSet, OnlineMenuLink::kSixtyFourBoards);
}

// A search under way after a tab change or a refresh takes no input away: back leaves the list
// and X makes a room before the hub has answered.
TEST_F(RoomScreens, BackAndMakeARoomAnswerWhileASearchRuns) {
    const struct {
        uint32_t start;  // right: a tab change (searches at once); Y: a refresh (30 frames' pause first)
        uint32_t button;
        uint32_t screen;
    } cases[] = {
        {kButtonRight, kButtonB, kScreenInternetMenu},
        {kButtonRight, kButtonX, kScreenRoomMaking},
        {kButtonY, kButtonB, kScreenInternetMenu},
        {kButtonY, kButtonX, kScreenRoomMaking},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start == kButtonY ? "refresh" : "tab change");
        AddRooms();
        hub.requestFrames = 3;
        ASSERT_TRUE(Open(kScreenClubSelect));
        hub.requestFrames = 200;
        Press(c.start);
        Steps(3);
        Press(c.button);
        EXPECT_TRUE(Reaches(c.screen, 120)) << c.button;
        ASSERT_TRUE(StepUntil([this] { return !hub.IsMatchingBusy(); }, 400));
    }
}

// The waiting logo of the first search closes itself after its time; the notice that follows is
// closed and the list takes input while the search goes on: a click on back leaves.
TEST_F(RoomScreens, ListTakesInputOnceTheWaitingLogoHasTimedOut) {
    AddRooms();
    hub.requestFrames = 5000;
    g_target = kScreenClubSelect;
    SceneSwitcher::Start(kSceneNetworkTop);
    ASSERT_TRUE(Reaches(kScreenClubSelect));
    auto* list = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(StepUntil([list] { return list->IsPopupOpen() && list->GetCurrentPopup() == 2 && list->IsPopupSettled(); },
                          4000));
    ASSERT_TRUE(hub.IsMatchingBusy());
    Press(kButtonA);  // the time-out notice
    ASSERT_TRUE(StepUntil([list] { return !list->IsPopupOpen() && list->IsIdle(); }, 100));
    ASSERT_TRUE(hub.IsMatchingBusy());
    in.mouse = true;
    in.pointerX = 0.75f * 1920.0f;  // the back hint of the footer
    in.pointerY = 0.91f * 1080.0f;
    Steps(2);
    in.mouseClick = true;
    EXPECT_TRUE(Reaches(kScreenInternetMenu, 120));
}

TEST_F(RoomScreens, RoomThatVanishesBeforeTheJoinLeadsBackToTheList) {
    AddRooms();
    hub.joinSucceeds = false;
    ASSERT_TRUE(Open(kScreenClubSelect));
    ASSERT_TRUE(PressAndSettle(kButtonDown));
    Steps(10);
    ASSERT_TRUE(PressAndSettle(kButtonDown));  // Carol is left out: the second row is Dave
    Steps(10);
    Press(kButtonA);
    ASSERT_TRUE(Reaches(kScreenClubMatching));
    EXPECT_EQ(hub.joinedIndex, 2);
    // The failure notice: decide closes it, the screen goes back to the list.
    ASSERT_TRUE(StepUntil([] { return Screen() != nullptr && Screen()->IsIdle(); }, 400));
    Steps(30);
    Press(kButtonA);
    EXPECT_TRUE(Reaches(kScreenClubSelect));
}

TEST_F(RoomScreens, BackOnTheListMovesTheFocusThenLeaves) {
    AddRooms();
    g_target = kScreenClubPrev;
    ASSERT_TRUE(Open(kScreenClubPrev));
    Press(kButtonA);
    ASSERT_TRUE(Reaches(kScreenClubSelect));
    ASSERT_TRUE(StepUntil([] { return Screen() != nullptr && Screen()->IsIdle(); }));
    Steps(20);
    ASSERT_TRUE(PressAndSettle(kButtonDown));
    ASSERT_TRUE(PressAndSettle(kButtonB));  // focus back to the tab row
    EXPECT_EQ(TopScreen(), kScreenClubSelect);
    Press(kButtonB);
    EXPECT_TRUE(Reaches(kScreenClubPrev));
    EXPECT_EQ(On::GetClubPrevCursor(), 3u);  // the panels come back with their "back_in" motions
}

TEST_F(RoomScreens, RuleTypeExplainsItselfOnlyTheFirstTime) {
    Gumo::GetGameProgressFlags()[12] &= static_cast<uint8_t>(~0x40);
    g_target = kScreenClubPrev;
    SceneSwitcher::Start(kSceneNetworkTop);
    ASSERT_TRUE(StepUntil([] {
        auto* s = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
        return s != nullptr && s->IsPopupOpen();
    }));
    EXPECT_NE(Gumo::GetGameProgressFlags()[12] & 0x40, 0);
    Steps(30);
    Press(kButtonA);  // closes the explanation
    ASSERT_TRUE(StepUntil([] {
        auto* s = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
        return s != nullptr && !s->IsPopupOpen() && s->IsIdle();
    }));
    Steps(10);
    Press(kButtonB);
    ASSERT_TRUE(Reaches(kScreenInternetMenu));
    g_target = kScreenClubPrev;
    ASSERT_TRUE(Open(kScreenClubPrev));
    Steps(20);
    EXPECT_FALSE(dynamic_cast<CommonPopupOwnerMenuTask*>(Screen())->IsPopupOpen());
}

TEST_F(RoomScreens, RuleTypeStoresTheChoice) {
    On::SetClubRuleTypeChoice(2);
    ASSERT_TRUE(Open(kScreenClubPrev));
    Steps(20);
    Press(kButtonLeft);  // fever -> classic
    Steps(10);
    Press(kButtonA);
    ASSERT_TRUE(Reaches(kScreenClubSelect));
    EXPECT_EQ(On::GetClubRuleTypeChoice(), 1u);
    EXPECT_EQ(On::GetClubPrevCursor(), 3u);
    EXPECT_EQ(hub.lastRule, 99u);  // the list has not searched yet
}

TEST_F(RoomScreens, MakingARoomWritesTheRecordAndGoesOn) {
    ASSERT_TRUE(Open(kScreenRoomMaking));
    Steps(20);
    // The option popup: left on option 0 makes the room private; down twice to OK.
    Tap(kButtonLeft);
    Tap(kButtonDown);
    Tap(kButtonRight);  // signal 2+
    Tap(kButtonDown);
    Press(kButtonA);
    Steps(30);  // OK's press, then the popup closes
    // Page 1 (players): choose 2 players; page 3 (tag): the third tag.
    Tap(kButtonRight);
    Tap(kButtonDown);
    Tap(kButtonA);
    Tap(kButtonUp);  // back to the header
    Tap(kButtonRight);
    Tap(kButtonRight);
    for (int i = 0; i < 3; ++i) Tap(kButtonDown);
    Tap(kButtonA);
    Tap(kButtonB);  // back on a row: the header
    Tap(kButtonUp);  // from the header up to OK
    Press(kButtonA);
    ASSERT_TRUE(Reaches(kScreenClubMatching));
    EXPECT_EQ(hub.creates, 1);
    EXPECT_EQ(hub.created.memberLimit, 2);
    EXPECT_EQ(hub.created.roomTag, 3);
    EXPECT_EQ(hub.created.isPrivate, 1);
    EXPECT_EQ(hub.created.latencyFilter, 0x10);
    EXPECT_EQ(hub.created.ruleType, 0);
    EXPECT_EQ(hub.created.title[0], u'T');
    EXPECT_EQ(hub.created.ruleValues[5], 0);  // sets to win: the text choice
    EXPECT_EQ(hub.created.ruleValues[4], 1);  // wins per set 2
    EXPECT_TRUE(Reaches(kScreenClubStandby));
    EXPECT_EQ(On::HasSavedRoomSettings(), 1);
    EXPECT_EQ(On::GetSavedPeopleIndex(), 0u);
    EXPECT_EQ(On::GetSavedRoomTag(), 2u);
}

TEST_F(RoomScreens, LeavingRoomMakingKeepsTheSettingsForTheNextVisit) {
    ASSERT_TRUE(Open(kScreenRoomMaking));
    Steps(20);
    Press(kButtonA);  // option popup: decide on option 0 moves to OK
    Steps(2);
    Press(kButtonA);  // OK: the pages
    Steps(30);
    Press(kButtonDown);  // the first play rule: sets to win
    Steps(2);
    for (int i = 0; i < 3; ++i) {
        Press(kButtonRight);  // the text choice, then 2, 3, 4
        Steps(10);
    }
    Press(kButtonB);  // to the header
    Steps(2);
    Press(kButtonB);  // leave: the confirmation asks first
    Steps(30);
    Press(kButtonRight);  // its second button: yes
    Steps(5);
    Press(kButtonA);
    ASSERT_TRUE(Reaches(kScreenInternetMenu, 200));
    ASSERT_EQ(On::HasSavedRoomSettings(), 1);
    // Back again: the value is restored and written into the record.
    g_target = kScreenRoomMaking;
    Steps(5);
    ASSERT_TRUE(Open(kScreenRoomMaking));
    Steps(20);
    Press(kButtonA);
    Steps(2);
    Press(kButtonA);
    Steps(30);
    Press(kButtonUp);  // header -> OK
    Steps(2);
    Press(kButtonA);
    ASSERT_TRUE(Reaches(kScreenClubMatching));
    EXPECT_EQ(hub.created.ruleValues[5], 3);  // sets to win 4 stores 3
}

TEST_F(RoomScreens, BackOnRoomMakingAsksBeforeLeaving) {
    ASSERT_TRUE(Open(kScreenRoomMaking));
    DecideOptions();
    auto* screen = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
    ASSERT_NE(screen, nullptr);
    // Back on the header opens the leave confirmation (popup 4); its first button (no) stays.
    Press(kButtonB);
    ASSERT_TRUE(StepUntil([screen] { return screen->IsPopupOpen() && screen->GetCurrentPopup() == 4; }, 60));
    Steps(30);
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([screen] { return !screen->IsPopupOpen(); }, 60));
    Steps(30);
    EXPECT_EQ(TopScreen(), kScreenRoomMaking);
    // Back on OK asks again; yes leaves without a room.
    Press(kButtonUp);  // header -> OK
    Steps(2);
    Press(kButtonB);
    ASSERT_TRUE(StepUntil([screen] { return screen->IsPopupOpen() && screen->GetCurrentPopup() == 4; }, 60));
    Steps(30);
    Press(kButtonRight);
    Steps(5);
    Press(kButtonA);
    EXPECT_TRUE(Reaches(kScreenInternetMenu, 200));
    EXPECT_EQ(hub.creates, 0);
}

TEST_F(RoomScreens, NumberEntryJoinsTheTypedRoom) {
    AddRooms();
    ASSERT_TRUE(OpenNumberEntry());
    input::PushTextInput("20");
    Steps(2);
    Press(kButtonA);
    ASSERT_TRUE(Reaches(kScreenClubMatching));
    EXPECT_EQ(hub.joinedNumber, 20u);  // 0x14
    EXPECT_TRUE(Reaches(kScreenClubStandby));
}

TEST_F(RoomScreens, UnknownNumberGivesTheNoticeAndGoesBack) {
    AddRooms();
    ASSERT_TRUE(OpenNumberEntry());
    input::PushTextInput("99");
    Steps(2);
    Press(kButtonA);
    auto* screen = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(StepUntil([screen] { return screen->IsPopupOpen(); }, 100));
    Steps(20);
    Press(kButtonA);  // decide on the notice only sounds
    Steps(30);
    EXPECT_TRUE(screen->IsPopupOpen());
    Press(kButtonB);
    EXPECT_TRUE(Reaches(kScreenInternetMenu, 200));
    EXPECT_EQ(hub.joinedNumber, 99u);
}

// The number is checked by joining that room: after the list's search has gone well (the hub's
// last request succeeded), a number of no room is still refused.
TEST_F(RoomScreens, NumberOfNoRoomIsRefusedAfterASuccessfulSearch) {
    AddRooms();
    ASSERT_TRUE(Open(kScreenClubSelect));
    ASSERT_TRUE(hub.IsMatchingSucceeded());
    in.keys.insert(0x31);  // N: the room number entry
    ASSERT_TRUE(Reaches(kScreenClubEntry));
    Steps(60);
    input::PushTextInput("99");
    Steps(2);
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([] {
        auto* s = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
        return s != nullptr && s->IsPopupOpen();
    }, 100));
    EXPECT_EQ(hub.joinedNumber, 99u);
    EXPECT_EQ(TopScreen(), kScreenClubEntry);
    Steps(20);
    Press(kButtonB);  // the notice closes, the screen goes back to the list
    EXPECT_TRUE(Reaches(kScreenClubSelect, 200));
    EXPECT_FALSE(hub.IsInLobby());
}

TEST_F(RoomScreens, PointerHighlightsARoomAndAClickDecidesIt) {
    AddRooms();
    ASSERT_TRUE(Open(kScreenClubSelect));
    in.mouse = true;
    in.pointerX = 400;
    in.pointerY = 300;  // the first reading is no hover
    Steps(2);
    in.pointerY = 389 + 95 + 40;  // the second row: Dave
    Steps(12);
    in.mouseClick = true;
    Steps(2);
    ASSERT_FALSE(in.kept.empty());
    Press(kButtonA);  // the kept decide of the click
    ASSERT_TRUE(Reaches(kScreenClubMatching));
    EXPECT_EQ(hub.joinedIndex, 2);
}

// The pointer at a point given in window units, then frames.
#define ROOM_POINT(fx, fy) (in.pointerX = (fx) * 1920.0f, in.pointerY = (fy) * 1080.0f)

TEST_F(RoomScreens, PointerAreasOfTheRoomListChangeTabsRefreshAndMakeARoom) {
    AddRooms();
    ASSERT_TRUE(Open(kScreenClubSelect));
    in.mouse = true;
    ROOM_POINT(0.2f, 0.1f);  // the first reading is no hover
    Steps(2);
    const int searches = hub.roomSearches;
    ROOM_POINT(0.46f, 0.28f);  // the right tab arrow
    Steps(2);
    in.mouseClick = true;
    ASSERT_TRUE(StepUntil([this, searches] { return hub.roomSearches == searches + 1; }, 60));
    EXPECT_EQ(hub.lastTab, 1u);
    Steps(60);
    ROOM_POINT(0.045f, 0.28f);  // the left tab arrow: back to tab 0
    Steps(2);
    in.mouseClick = true;
    ASSERT_TRUE(StepUntil([this, searches] { return hub.roomSearches == searches + 2; }, 60));
    EXPECT_EQ(hub.lastTab, 0u);
    Steps(60);
    // Hovering a row enters the list; the tab row's area takes the focus back.
    ROOM_POINT(0.2f, 0.5f);  // row 1
    Steps(20);
    auto* list = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
    ASSERT_NE(list, nullptr);
    ROOM_POINT(0.497f, 0.91f);  // refresh: the rows leave, a new search after 30 frames
    Steps(2);
    in.mouseClick = true;
    ASSERT_TRUE(StepUntil([this, searches] { return hub.roomSearches == searches + 3; }, 120));
    EXPECT_EQ(hub.lastTab, 0u);
    Steps(80);
    ROOM_POINT(0.6f, 0.91f);  // make a room
    Steps(2);
    in.mouseClick = true;
    EXPECT_TRUE(Reaches(kScreenRoomMaking, 120));
}

// The make-a-room hint of the footer answers a click on its glyph or its label, where the frame
// draws them (read from the frame's scene); a click just left of the glyph does nothing.
TEST_F(RoomScreens, ClickOnTheDrawnMakeARoomHintMakesARoom) {
    for (const bool onLabel : {false, true}) {
        SCOPED_TRACE(onLabel ? "label" : "glyph");
        AddRooms();
        ASSERT_TRUE(Open(kScreenClubSelect));
        const FooterHintSpots hint = ReadFooterHint(MainMenuSeq::GetMenuFrame(), kFooterHintMakeRoom);
        ASSERT_TRUE(hint.found);
        in.mouse = true;
        ROOM_POINT(0.2f, 0.1f);  // the first reading is no hover
        Steps(2);
        in.pointerX = hint.glyphLeft - 12;
        in.pointerY = hint.y;
        Steps(2);
        in.mouseClick = true;
        Steps(60);
        EXPECT_EQ(TopScreen(), kScreenClubSelect) << "a click beside the hint";
        in.pointerX = onLabel ? hint.labelX : hint.glyphX;
        Steps(2);
        in.mouseClick = true;
        EXPECT_TRUE(Reaches(kScreenRoomMaking, 120));
    }
}

TEST_F(RoomScreens, PointerAreasOfRoomMakingStepValuesAndPages) {
    ASSERT_TRUE(Open(kScreenRoomMaking));
    Steps(20);
    in.mouse = true;
    ROOM_POINT(0.1f, 0.1f);
    Steps(2);
    // The option popup: a click on option 0's left arrow is refused until the cursor is there;
    // the hover puts it there, the click makes the room private; then OK by a click.
    ROOM_POINT(0.6f, 0.38f);  // option 0
    Steps(2);
    ROOM_POINT(0.47f, 0.38f);  // its left arrow
    Steps(1);
    in.mouseClick = true;
    Steps(1);
    Settle();
    ROOM_POINT(0.6f, 0.5f);  // option 1
    Steps(2);
    ROOM_POINT(0.765f, 0.5f);  // its right arrow: signal 2+, then 3+ (once the arrow's press is over)
    in.mouseClick = true;
    Steps(1);
    Settle();
    in.mouseClick = true;
    Steps(1);
    Settle();
    ROOM_POINT(0.5f, 0.68f);  // OK
    Steps(2);
    in.mouseClick = true;
    Steps(40);
    // Page 0: hover the first rule row (sets to win) and click its right arrow twice.
    ROOM_POINT(0.38f, 0.36f);
    Steps(2);
    ROOM_POINT(0.445f, 0.36f);
    in.mouseClick = true;
    Steps(12);
    in.mouseClick = true;
    Steps(12);
    // The right page arrow twice: page 2; the left one three times: page 3 (tags); a click on the
    // fourth tag row chooses it.
    for (int i = 0; i < 2; ++i) {
        ROOM_POINT(0.48f, 0.27f);
        in.mouseClick = true;
        Steps(12);
    }
    for (int i = 0; i < 3; ++i) {
        ROOM_POINT(0.06f, 0.27f);
        in.mouseClick = true;
        Steps(12);
    }
    ROOM_POINT(0.3f, 0.62f);
    Steps(2);
    in.mouseClick = true;
    Steps(12);
    // OK by a click.
    ROOM_POINT(0.3f, 0.82f);
    Steps(2);
    in.mouseClick = true;
    ASSERT_TRUE(Reaches(kScreenClubMatching));
    EXPECT_EQ(hub.created.isPrivate, 1);
    EXPECT_EQ(hub.created.latencyFilter, 0x20);  // signal 3+
    EXPECT_EQ(hub.created.roomTag, 4);           // the fourth tag
    EXPECT_EQ(hub.created.ruleValues[5], 2);     // sets to win 1 (the text choice), then 2 and 3 (stored 2)
}

#undef ROOM_POINT

TEST_F(RoomScreens, OfflineRaisesTheErrorEveryFrame) {
    ASSERT_TRUE(Open(kScreenClubSelect));
    hub.online = false;
    const int before = hub.offlineRaised;
    Steps(5);
    EXPECT_GE(hub.offlineRaised - before, 5);
}

// The image cell a cast of a rule summary position's layout shows (-1: no such cast).
int32_t RuleCell(const online::InternetListOwnerBase::RuleSummaryItem& item, int32_t layout, const char* cast) {
    TideWalkCastHandle c = item.layoutLayer[layout] ? item.layoutLayer[layout].GetCast(cast) : TideWalkCastHandle();
    TideWalk::ImageCast* image = c ? c.Get()->AsImage() : nullptr;
    return image != nullptr ? image->GetCellIndex(0) : -1;
}
// Exactly the layout's layer of a position is shown.
bool OnlyLayoutShown(const online::InternetListOwnerBase::RuleSummaryItem& item, int32_t layout) {
    for (int32_t l = 0; l < 4; ++l)
        if (!item.layoutLayer[l] || item.layoutLayer[l].IsVisible() != (l == layout)) return false;
    return true;
}

// The image cell of a cast of room making's information rule item (-1: no such cast).
int32_t InfoCell(const TideWalkLayerHandle& layer, const char* cast) {
    TideWalkCastHandle c = layer ? layer.GetCast(cast) : TideWalkCastHandle();
    TideWalk::ImageCast* image = c ? c.Get()->AsImage() : nullptr;
    return image != nullptr ? image->GetCellIndex(0) : -1;
}

// The image cell a cast of the screen's information panel shows (-1: none).
int32_t PanelCell(CommonMenuTWTask* screen, const char* cast) {
    TideWalkScenePlayer* player = screen != nullptr ? screen->GetScenePlayer() : nullptr;
    return InfoCell(player != nullptr ? player->GetLayer("info_panel") : TideWalkLayerHandle(), cast);
}

TEST_F(RoomScreens, RuleSummaryShowsDigitsAndTextCells) {
    // A classic room: sets to win 0 (its text choice), wins per set 42, boost off, margin time 256,
    // chain bonus 0 (its text choice), pieces to pop 4.
    On::RoomInfo r = MakeRoomRecord(u"Alice", 0, 4, 3, 2);
    r.ruleValues[5] = 0;   // byte 59: sets to win
    r.ruleValues[4] = 41;  // byte 58: wins per set, from 1
    r.ruleValues[0] = 1;   // byte 54: boost, 1 = off
    r.ruleValues[6] = 0;   // u16 at 60: margin time 256
    r.ruleValues[7] = 1;
    r.ruleValues[2] = 0;   // byte 56: chain bonus
    r.ruleValues[3] = 2;   // byte 57: pieces to pop, from 2
    hub.lobbies = {{0x0180000000000021ull, r, true, 2}};
    ASSERT_TRUE(Open(kScreenClubSelect));
    auto* screen = dynamic_cast<online::InternetListOwnerBase*>(Screen());
    ASSERT_NE(screen, nullptr);
    using Owner = online::InternetListOwnerBase;
    EXPECT_EQ(screen->ruleItemCount(), 7);
    // 4 players (cell 2), the record's tag 2 (the second tag: cell 1).
    EXPECT_EQ(PanelCell(Screen(), "info_panel_people_txt"), 2);
    EXPECT_EQ(PanelCell(Screen(), "info_panel_roomtag_txt"), 1);
    struct Want {
        int32_t layout, label;
        std::vector<std::pair<const char*, int32_t>> cells;
    };
    const Want want[7] = {
        {Owner::kRuleText, 9, {{"rule_txt0", 9}, {"rule_txt1", 3}}},
        {Owner::kRuleTwoDigits, 0, {{"rule_txt00a", 0}, {"rule_num00a", 2}, {"rule_num00b", 4}}},
        {Owner::kRuleText, 10, {{"rule_txt0", 10}, {"rule_txt1", 1}}},
        {Owner::kRuleThreeDigits, 3, {{"rule_txt000a", 3}, {"rule_num000a", 6}, {"rule_num000b", 5}, {"rule_num000c", 2}}},
        {Owner::kRuleText, 4, {{"rule_txt0", 4}, {"rule_txt1", 3}}},
        {Owner::kRuleTwoDigits, 5, {{"rule_txt00a", 5}, {"rule_num00a", 0}, {"rule_num00b", 7}}},
        {Owner::kRuleOneDigit, 6, {{"rule_txt0a", 6}, {"rule_num0a", 4}}},
    };
    for (int32_t p = 0; p < 7; ++p) {
        SCOPED_TRACE(p);
        const Owner::RuleSummaryItem& item = screen->ruleItem(p);
        EXPECT_TRUE(item.visible);
        EXPECT_EQ(item.layout, want[p].layout);
        EXPECT_TRUE(OnlyLayoutShown(item, want[p].layout));
        for (const auto& [cast, cell] : want[p].cells) EXPECT_EQ(RuleCell(item, item.layout, cast), cell) << cast;
        // The position sits on its anchor of the information panel.
        float at[2] = {}, anchor[2] = {};
        item.layoutHit[item.layout].GetWorldPositionAndScale(at, nullptr);
        item.anchor.GetWorldPositionAndScale(anchor, nullptr);
        EXPECT_FLOAT_EQ(at[0], anchor[0]);
        EXPECT_FLOAT_EQ(at[1], anchor[1]);
    }
    // A classic room uses seven positions: the last two are hidden.
    for (int32_t p = 7; p < 9; ++p) {
        EXPECT_FALSE(screen->ruleItem(p).visible);
        EXPECT_TRUE(OnlyLayoutShown(screen->ruleItem(p), -1));
    }
}

TEST_F(RoomScreens, RoomMakingInfoPanelShowsRuleItemsAsCells) {
    ASSERT_TRUE(Open(kScreenRoomMaking));
    DecideOptions();
    // Page 2 (game rules): the first item (margin time) one step up, 96 -> 128.
    Press(kButtonLeft);
    Steps(12);
    Press(kButtonLeft);
    Steps(12);
    Press(kButtonDown);
    Steps(4);
    Press(kButtonRight);
    Steps(20);
    auto* view = dynamic_cast<online::RoomInfoRuleView*>(Screen());
    ASSERT_NE(view, nullptr);
    // The rule type, the member limit (4 players: cell 2) and the tag (the first: cell 0).
    EXPECT_EQ(PanelCell(Screen(), "info_panel_ingame_mode_txt"), 0);
    EXPECT_EQ(PanelCell(Screen(), "info_panel_people_txt"), 2);
    EXPECT_EQ(PanelCell(Screen(), "info_panel_roomtag_txt"), 0);
    // The classic rule's items but the style, with their defaults: the group shown and its cells.
    struct Want {
        const char* group;
        int32_t label;
        std::vector<std::pair<const char*, int32_t>> cells;
    };
    const Want want[7] = {
        {"ruletxt", 9, {{"rule_txt1", 3}}},                                              // sets to win: standard
        {"rule0", 0, {{"rule_num0a", 2}}},                                               // wins per set 2
        {"ruletxt", 10, {{"rule_txt1", 1}}},                                             // on / off: off
        {"rule000", 3, {{"rule_num000a", 8}, {"rule_num000b", 2}, {"rule_num000c", 1}}},  // margin time 128
        {"ruletxt", 4, {{"rule_txt1", 3}}},                                              // standard
        {"rule00", 5, {{"rule_num00a", 0}, {"rule_num00b", 7}}},                         // target points 70
        {"rule0", 6, {{"rule_num0a", 4}}},                                               // pieces to pop 4
    };
    // The page's first row shows the same item and value: label 3, three digits 128.
    auto* page = dynamic_cast<online::RoomMakingView*>(Screen());
    ASSERT_NE(page, nullptr);
    const TideWalkLayerHandle row = page->PageRowLayer(0);
    EXPECT_EQ(InfoCell(row, "rule_txt0a"), 3);
    EXPECT_TRUE(row && !row.GetCast("rule000").Get()->IsHidden() && row.GetCast("rule00").Get()->IsHidden());
    EXPECT_EQ(InfoCell(row, "rule_num000a"), 8);
    EXPECT_EQ(InfoCell(row, "rule_num000b"), 2);
    EXPECT_EQ(InfoCell(row, "rule_num000c"), 1);
    ASSERT_EQ(view->InfoRuleCount(), 7);
    for (int32_t p = 0; p < 7; ++p) {
        SCOPED_TRACE(p);
        const TideWalkLayerHandle layer = view->InfoRuleLayer(p);
        ASSERT_TRUE(layer);
        EXPECT_TRUE(layer.IsVisible());
        EXPECT_EQ(InfoCell(layer, "rule_txt0a"), want[p].label);
        for (const char* group : {"rule0", "rule00", "rule000", "ruletxt"}) {
            TideWalkCastHandle g = layer.GetCast(group);
            ASSERT_TRUE(g) << group;
            EXPECT_EQ(!g.Get()->IsHidden(), std::string(group) == want[p].group) << group;
        }
        for (const auto& [cast, cell] : want[p].cells) EXPECT_EQ(InfoCell(layer, cast), cell) << cast;
        // The item sits on its anchor of the information panel.
        float at[2] = {}, anchor[2] = {};
        layer.GetCast("null_rule_panel").GetWorldPositionAndScale(at, nullptr);
        view->InfoRuleAnchor(p).GetWorldPositionAndScale(anchor, nullptr);
        EXPECT_FLOAT_EQ(at[0], anchor[0]);
        EXPECT_FLOAT_EQ(at[1], anchor[1]);
    }
}

TEST_F(RoomScreens, RuleSummaryOfAFeverRoom) {
    On::SetClubRuleTypeChoice(2);
    hub.lobbies = {{0x0180000000000031ull, MakeRoomRecord(u"Bob", 1, 2, 1, 0), true, 0}};
    ASSERT_TRUE(Open(kScreenClubSelect));
    auto* screen = dynamic_cast<online::InternetListOwnerBase*>(Screen());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ruleItemCount(), 8);
    for (int32_t p = 0; p < 8; ++p) EXPECT_TRUE(screen->ruleItem(p).visible) << p;
    EXPECT_FALSE(screen->ruleItem(8).visible);
    // Items 7 (default 1) and 8 (default 100) at positions 3 and 4: one and three digits.
    EXPECT_EQ(RuleCell(screen->ruleItem(3), 0, "rule_txt0a"), 7);
    EXPECT_EQ(RuleCell(screen->ruleItem(3), 0, "rule_num0a"), 1);
    EXPECT_EQ(screen->ruleItem(4).layout, online::InternetListOwnerBase::kRuleThreeDigits);
    EXPECT_EQ(RuleCell(screen->ruleItem(4), 2, "rule_txt000a"), 8);
    EXPECT_EQ(RuleCell(screen->ruleItem(4), 2, "rule_num000c"), 1);
    EXPECT_EQ(RuleCell(screen->ruleItem(4), 2, "rule_num000a"), 0);
    // The panel's words: the fever rule, 2 players, no tag (the record's 0: the no-room cell).
    EXPECT_EQ(PanelCell(Screen(), "info_panel_ingame_mode_txt"), 1);
    EXPECT_EQ(PanelCell(Screen(), "info_panel_people_txt"), 0);
    EXPECT_EQ(PanelCell(Screen(), "info_panel_roomtag_txt"), 5);
}

// No room listed: every value is the text cell of a value not shown, whatever its kind.
TEST_F(RoomScreens, RuleSummaryWithNoRoom) {
    ASSERT_TRUE(Open(kScreenClubSelect));
    auto* screen = dynamic_cast<online::InternetListOwnerBase*>(Screen());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ruleItemCount(), 7);
    for (int32_t p = 0; p < 7; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(screen->ruleItem(p).textMode);
        EXPECT_FALSE(screen->ruleItem(p).showValue);
        EXPECT_TRUE(OnlyLayoutShown(screen->ruleItem(p), online::InternetListOwnerBase::kRuleText));
        EXPECT_EQ(RuleCell(screen->ruleItem(p), 3, "rule_txt1"), online::InternetListOwnerBase::kRuleHiddenCell);
    }
    // The panel's words: the classic rule; the member limit and the tag not shown.
    EXPECT_EQ(PanelCell(Screen(), "info_panel_ingame_mode_txt"), 0);
    EXPECT_EQ(PanelCell(Screen(), "info_panel_people_txt"), 3);
    EXPECT_EQ(PanelCell(Screen(), "info_panel_roomtag_txt"), 5);
}

// The latency filter of a room: the rows' mark (cell 1 with a filter) and the information panel's
// picture (the filter's pose and level cell), hidden with no room.
struct FilterShown {
    bool visible = false;
    bool onPose = false, offPose = false;
    int32_t cell = -1;
};
FilterShown LatencyFilterShown(CommonMenuTWTask* screen) {
    FilterShown f;
    TideWalkLayerHandle l = screen->GetScenePlayer()->GetLayer("latencyfilter_icon");
    if (!l) return f;
    f.visible = l.IsVisible();
    f.onPose = l.GetCast("latencyfilter").Get()->GetDisplayFlag();
    f.offPose = l.GetCast("latencyfilter_off").Get()->GetDisplayFlag();
    f.cell = InfoCell(l, "latencyfilter");
    return f;
}

TEST_F(RoomScreens, LatencyFilterShowsAsTheRowMarkAndThePanelPicture) {
    // Byte 40's bits 4-5: none, and the filter levels 1 (signal 2+), 2 and 3; other bits are not
    // the filter's.
    const uint8_t bytes[4] = {0x00, 0x10, 0x2f, 0x30};
    hub.lobbies.clear();
    for (int i = 0; i < 4; ++i) {
        On::RoomInfo r = MakeRoomRecord(u"Room", 0, 4, 1, 1);
        r.latencyFilter = bytes[i];
        hub.lobbies.push_back({0x0180000000000041ull + static_cast<uint64_t>(i), r, true, 2});
    }
    ASSERT_TRUE(Open(kScreenClubSelect));
    auto* rows = dynamic_cast<online::RoomListView*>(Screen());
    ASSERT_NE(rows, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(InfoCell(rows->ListRowLayer(i), "latencyfilter_icon"), i == 0 ? 0 : 1) << i;
    // The panel follows the highlighted room: down enters the list, then each room in turn.
    ASSERT_TRUE(PressAndSettle(kButtonDown));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            ASSERT_TRUE(PressAndSettle(kButtonDown));
        }
        const FilterShown f = LatencyFilterShown(Screen());
        EXPECT_TRUE(f.visible);
        EXPECT_EQ(f.onPose, i != 0);
        EXPECT_EQ(f.offPose, i == 0);
        if (i != 0) {
            EXPECT_EQ(f.cell, i - 1);
        }
    }
}

// Room making: the information panel has no latency filter mark, with a filter chosen or not.
TEST_F(RoomScreens, RoomMakingShowsNoLatencyFilterMark) {
    ASSERT_TRUE(Open(kScreenRoomMaking));
    Steps(20);
    EXPECT_FALSE(LatencyFilterShown(Screen()).visible);
    // The option popup: a filter (signal 2+) chosen, then OK.
    Tap(kButtonDown);
    Tap(kButtonRight);
    Tap(kButtonDown);
    Press(kButtonA);
    Steps(30);
    EXPECT_FALSE(LatencyFilterShown(Screen()).visible);
    Tap(kButtonRight);  // another page redraws the panel
    Steps(20);
    EXPECT_FALSE(LatencyFilterShown(Screen()).visible);
}

TEST_F(RoomScreens, LatencyFilterIsHiddenWithNoRoom) {
    ASSERT_TRUE(Open(kScreenClubSelect));
    EXPECT_FALSE(LatencyFilterShown(Screen()).visible);
}

// The generated asset folder holds every layer, motion and cast the room screens play or fill.
struct LayerNeeds {
    const char* archive;
    const char* scene;
    const char* layer;
    std::vector<const char*> motions;
    std::vector<const char*> casts;
};

const std::vector<const char*> kRowMotions = {"in_on", "in_off", "in_no_date", "out_on", "out_off", "out_no_date",
                                              "loop_on", "loop_off", "loop_no_date", "on", "off", "press"};
// The information panel of the room list and room making: the rule items' anchors.
const std::vector<const char*> kInfoCasts = {"owner_txt", "info_panel_ingame_mode_txt", "info_panel_people_txt",
                                             "info_panel_roomtag_txt", "dummy_playericon0", "owner_ring",
                                             "head_gumo2", "head_fever", "pos_info_gumo2_0", "pos_info_gumo2_6",
                                             "pos_info_fever_0", "pos_info_fever_7"};
const std::vector<const char*> kInfoMotions = {"in_gumo2", "in_fever", "on_gumo2", "on_fever", "out", "change_room_icon"};
const std::vector<const char*> kFilterMotions = {"in", "out", "typ_filter_on", "typ_filter_off"};
const std::vector<const char*> kKeyMotions = {"in_key", "in_no_key", "out_key", "out_no_key"};
const std::vector<const char*> kPanels = {"in_on", "in_off", "out_on", "out_off", "next_on", "next_off", "back_in_on",
                                          "back_in_off", "on", "off", "loop_on", "loop_off", "press"};
const std::vector<const char*> kTabMotions = {"in", "out", "in_set", "loop_off0", "on0", "on5", "off0", "off5",
                                              "next_on0", "next_on5"};
const std::vector<const char*> kPageMotions = {"in", "out", "in_set", "loop_off0", "loop_off3", "on0", "on3",
                                               "off0", "off3", "next_on0", "next_on3"};
const std::vector<const char*> kPageAnchors = {
    "page_txt", "header_on", "pos_play_setting", "pos_play_setting01", "pos_play_setting04", "pos_setting_people",
    "pos_4people", "pos_3people", "pos_2people", "pos_setting_rule_gumo2", "pos_ule_gumo2_0", "pos_rule_gumo2_3",
    "pos_setting_rule_fever", "pos_rule_fever_0", "pos_rule_fever_4", "pos_setting_roomtag", "pos_roomtag0",
    "pos_roomtag4"};
const std::vector<const char*> kOptionLooks = {"in_on", "in_off", "on", "off", "on_loop", "off_loop", "out_off"};

TEST_F(RoomScreens, GeneratedScenesHoldEveryName) {
    const LayerNeeds needs[] = {
        {"menu/ruleselect.narc", "ruleselect", "gumotwo_panel", kPanels, {}},
        {"menu/ruleselect.narc", "ruleselect", "fever_panel", kPanels, {}},
        {"menu/ruleselect.narc", "ruleselect", "index", {"in", "out", "typ_internet", "sab_index_off"}, {}},
        {"menu/ruleselect.narc", "ruleselect", "window_hint", {"in", "out", "typ_gumotwo", "typ_fever"}, {"sysfont1"}},
        {"menu/ruleselect.narc", "ruleselect", "message_window", {"in", "out"}, {"sysfont0"}},
        {"menu/ruleselect.narc", "ruleselect", "slogo_gumotwo", {"in", "out"}, {}},
        {"menu/ruleselect.narc", "ruleselect", "slogo_fever", {"in", "out"}, {}},
        {"internet/club.narc", "club", "index_club", {"in", "out"}, {"title"}},
        {"internet/club.narc", "club", "touroku_panel", {"in", "out"}, {"hints"}},
        {"internet/club.narc", "club", "setting_panel", kTabMotions, {"tab_panel", "focus"}},
        {"internet/club.narc", "club", "arrow_lr", {"in", "out", "loop", "press_l", "press_r"}, {}},
        {"internet/club.narc", "club", "arrow_ud02", {"in", "out", "loop", "press_up", "press_down"},
         {"arrow_up_shadow", "arrow_up_panel", "arrow_down_shadow", "arrow_down_panel"}},
        {"internet/club.narc", "club", "list", kRowMotions,
         {"null_list_offset", "list_sysfont0", "list_sysfont1", "roomtag_txt", "near_icon", "key_icon",
          "latencyfilter_icon"}},
        {"internet/club.narc", "club", "list_offset", {}, {"pos_list0", "pos_list4"}},
        {"internet/club.narc", "club", "list_notice", {"in"}, {"list_sysfont2"}},
        {"internet/club.narc", "club", "info_panel", kInfoMotions, kInfoCasts},
        {"internet/club.narc", "club", "roomkey_icon", kKeyMotions, {"key"}},
        {"internet/club.narc", "club", "style_icon", {"in_gumo", "out_gumo"}, {"style"}},
        {"internet/club.narc", "club", "latencyfilter_icon", kFilterMotions, {"latencyfilter", "latencyfilter_off"}},
        {"internet/club.narc", "club", "info_panel_num0", {}, {"null_rule_panel0", "rule_txt0a", "rule_num0a"}},
        {"internet/club.narc", "club", "info_panel_num00", {}, {"null_rule_panel00", "rule_txt00a", "rule_num00a", "rule_num00b"}},
        {"internet/club.narc", "club", "info_panel_num000", {},
         {"null_rule_panel000", "rule_txt000a", "rule_num000a", "rule_num000b", "rule_num000c"}},
        {"internet/club.narc", "club", "info_panel_txt", {}, {"null_rule_panel", "rule_txt0", "rule_txt1"}},
        {"internet/clubentry.narc", "clubentry", "entry_window", {"in", "out"}, {"caption_txt", "entry_txt", "help_txt"}},
        {"internet/clubentry.narc", "clubentry_popup", "window_popup_bg", {"in", "loop", "out"}, {"sysfont1", "ok_txt"}},
        {"internet/clubmake.narc", "clubmake", "index_clubmake", {"in", "out"}, {"title"}},
        {"internet/clubmake.narc", "clubmake", "setting_panel", kPageMotions, kPageAnchors},
        {"internet/clubmake.narc", "clubmake", "setting_arrow", {"in", "out", "loop", "press_l", "press_r"}, {"left", "right"}},
        {"internet/clubmake.narc", "clubmake", "rule_panel", {"loop_on", "loop_off", "press_l", "press_r"},
         {"null_rule_panel", "rule_txt0a", "rule0", "rule_num0a", "rule00", "rule_num00b", "rule000", "rule_num000c",
          "ruletxt", "rule_txt1", "row_on", "arrow_l", "arrow_r"}},
        {"internet/clubmake.narc", "clubmake", "people_roomtag_panel", {"on", "off", "press"},
         {"null_people_roomtag_panel", "people_roomtag_panel_txt", "pos_people_roomtag_ok_icon", "row_on"}},
        {"internet/clubmake.narc", "clubmake", "ok_icon", {"off", "press"}, {"null_ok_icon", "check"}},
        {"internet/clubmake.narc", "clubmake", "ok_panel", {"in_on", "in_off", "on", "off", "out", "press"},
         {"ok_on", "ok_txt"}},
        {"internet/clubmake.narc", "clubmake", "info_panel", kInfoMotions, kInfoCasts},
        {"internet/clubmake.narc", "clubmake", "roomkey_icon", kKeyMotions, {"key"}},
        {"internet/clubmake.narc", "clubmake", "style_icon", {"in_gumo", "out_gumo"}, {"style"}},
        {"internet/clubmake.narc", "clubmake", "latencyfilter_icon", kFilterMotions, {"latencyfilter", "latencyfilter_off"}},
        {"internet/clubmake.narc", "clubmake", "info_rule_panel", {},
         {"null_rule_panel", "rule_txt0a", "rule0", "rule_num0a", "rule00", "rule_num00a", "rule_num00b", "rule000",
          "rule_num000a", "rule_num000b", "rule_num000c", "ruletxt", "rule_txt1"}},
        {"internet/clubmake.narc", "roomoption_popup", "window_popup_bg", {"in", "loop", "out"},
         {"title", "opt0_label", "opt1_label", "pos_roomoption_button1", "pos_roomoption_button2", "pos_left_arrow1",
          "pos_right_arrow1", "pos_left_arrow2", "pos_right_arrow2"}},
        {"internet/clubmake.narc", "roomoption_popup", "roomoption_button", kOptionLooks,
         {"roomoption_button", "roomoption_button_logo_on", "roomoption_button_logo_off"}},
        {"internet/clubmake.narc", "roomoption_popup", "left_arrow_button", {"in", "loop", "press_l", "out"},
         {"null_arrow_button"}},
        {"internet/clubmake.narc", "roomoption_popup", "right_arrow_button", {"in", "loop", "press_r", "out"},
         {"null_arrow_button"}},
        {"internet/clubmake.narc", "roomoption_popup", "hometown_ok_button",
         {"in_off", "on", "off", "on_loop", "off_loop", "press", "out_on"}, {"ok_txt"}},
        {"internet/matching.narc", "matching", "index_matching", {"in", "out"}, {}},
        {"internet/matching.narc", "matching", "matching_icon", {"in", "out", "loop"}, {}},
        {"internet/matching.narc", "matching", "window_bg", {"in", "out"}, {"sysfont1"}},
    };
    auto* owner = new TaskBase(1, nullptr);
    for (const LayerNeeds& n : needs) {
        SCOPED_TRACE(std::string(n.archive) + " " + n.layer);
        ResTideWalkProject* project = LoadMenuProjectFile(owner, n.archive);
        ASSERT_NE(project, nullptr);
        auto* player = new TideWalkScenePlayer(owner, project, n.scene);
        ASSERT_TRUE(player->HasScene());
        TideWalkLayerHandle layer = player->GetLayer(n.layer);
        ASSERT_TRUE(layer);
        for (const char* m : n.motions) EXPECT_NE(layer.GetAnimationId(m), TideWalk::kNoAnimation) << m;
        for (const char* c : n.casts) EXPECT_TRUE(layer.GetCast(c)) << c;
    }
    owner->Kill();
}

}  // namespace room_screens_test
}  // namespace gumo::menu::testing
