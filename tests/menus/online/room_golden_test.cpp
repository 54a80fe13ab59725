// The room screens drawn headless on the software rasteriser and compared with PNG goldens (a
// quarter of the 1920x1080 frame), over a fake hub. Regenerate with GUMO_UPDATE_GOLDENS=1 and look
// at every changed picture before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "menus/frame/menu_tw_task.h"
#include "menus/mainmenu/main_menu.h"
#include "menus/online/online_link.h"
#include "menus/online/online_screens.h"
#include "menus/online/room_link.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/game_setting.h"
#include "src/game/online/online_menu_state.h"
#include "src/platform/input/text_input.h"
#include "src/graphic/text/shared_font.h"
#include "src/graphic/text_probe.h"
#include "src/system/file/localize.h"
#include "tests/menus/frame/menu_golden.h"
#include "tests/menus/online/fake_room_link.h"

namespace gumo::menu {
namespace room_golden_test {

namespace On = Gumo::Online;

class Buttons : public CommonInput {
public:
    uint32_t press = 0;
    bool IsHeld(int p, uint32_t m) override { return p == 0 && (press & m) != 0; }
    bool IsTriggered(int p, uint32_t m) override { return p == 0 && (press & m) != 0; }
    bool IsRepeated(int p, uint32_t m) override { return p == 0 && (press & m) != 0; }
    uint32_t GetHeld(int p) override { return p == 0 ? press : 0; }
    uint32_t GetTriggered(int p) override { return p == 0 ? press : 0; }
    uint32_t GetRepeated(int p) override { return p == 0 ? press : 0; }
    int GetDirectionHeld(int p) override { return p == 0 && (press & kButtonDirections) != 0 ? 1 : 0; }
    void GetPointerPosition(float* x, float* y) override { *x = *y = -100; }
    bool TakeMouseClick(bool) override { return false; }
    void KeepPointerDevice(uint32_t) override {}
    bool IsKeyboardInUse() override { return true; }
    bool IsMouseInUse() override { return false; }
    bool IsKeyTriggered(uint8_t) override { return false; }
    int CountInputDevices() override { return 2; }
    int CountPads() override { return 1; }
    void SetPlayerDeviceMap(bool, int) override {}
};

// Menu screen 12 for these tests: goes straight on to the screen under test.
uint32_t g_target = 0;
class Jump final : public CommonMenuTWTask {
public:
    explicit Jump(MainMenuSeq* seq) : CommonMenuTWTask(seq) {}
    void OnInputStart() override { GoToMenu(g_target, true); }
};

class RoomGolden : public MenuGoldenFixture {
protected:
    void SetUp() override {
        MenuGoldenFixture::SetUp();
        // Run-time glyphs on this test's device, the start-up's kept "abc" first (as the game does).
        ReleaseAllSharedGlyphs();
        CacheSharedFontGlyphs(&ResSharedFont::GetInstance(), u"abc", false);
        file::SetLanguage(1);  // English unless a test asks for Japanese
        SetOnlineMenuLink(&hub_);
        SetRoomMenuLink(&hub_);
        online::RegisterOnlineScreens();
        RegisterMenuScreen(kScreenInternetMenu, [](MainMenuSeq* s, MessageManager*, MessageManager*) -> MainMenuBaseTask* {
            return new Jump(s);
        });
        hub_.active = true;
        On::SetClubRuleTypeChoice(1);
        On::SetClubPrevCursor(0);
        On::SetRoomSettingsSaved(0);
        Gumo::GetGameProgressFlags()[12] |= 0x40;  // the rule-type explanation was seen
    }
    void TearDown() override {
        SetOnlineMenuLink(nullptr);
        SetRoomMenuLink(nullptr);
        for (uint32_t id : {kScreenInternetMenu, kScreenClubPrev, kScreenClubSelect, kScreenClubEntry, kScreenRoomMaking,
                            kScreenClubMatching})
            RegisterMenuScreen(id, nullptr);
        MenuGoldenFixture::TearDown();
        ReleaseAllSharedGlyphs();
        file::SetLanguage(1);
    }
    void Open(uint32_t screen, int frames) {
        g_target = screen;
        SceneSwitcher::Start(kSceneNetworkTop);
        Frames(frames);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (MainMenuSeq* seq = MainMenuSeq::Get(); seq != nullptr && seq->GetCurrentScreen() != nullptr)
                seq->GetCurrentScreen()->SetInput(&input_);
            Frame();
            hub_.Tick();
        }
    }
    // Frames whose work runs but which are not drawn (the screens cannot tell the difference):
    // for long waits such as the waiting logo's time-out.
    void UndrawnFrames(int n) {
        for (int i = 0; i < n; ++i) {
            if (MainMenuSeq* seq = MainMenuSeq::Get(); seq != nullptr && seq->GetCurrentScreen() != nullptr)
                seq->GetCurrentScreen()->SetInput(&input_);
            SceneSwitcher::Step();
            TaskManager::Execute();
            ClearDrawLayerLists();
            TaskManager::DeleteKilled();
            hub_.Tick();
        }
    }
    void Press(uint32_t button, int after = 12) {
        input_.press = button;
        Frames(1);
        input_.press = 0;
        Frames(after);
    }
    void RoomList(const char* suffix);
    void RoomListTabs(const char* suffix);
    void FeverRoomList(const char* suffix);
    void RefreshedRoomList(const char* suffix);
    void RoomMaking(const char* suffix);
    void RoomNumberNotice(const char* suffix, const std::u16string& message, const std::u16string& button);
    void RoomMakingTimeOut(const char* suffix);
    testing::FakeRoomServices hub_;
    Buttons input_;
};

TEST_F(RoomGolden, RuleType) {
    Open(kScreenClubPrev, 90);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "room_rule_type"));
}

// Three rooms, one with a Japanese title; the list focused on the first (an open room), then on
// the second (a keyed room of the quick drop style: the key and the style mark over the panel).
void RoomGolden::RoomList(const char* suffix) {
    testing::FakeRoomServices::Lobby a{0x0180000000000001ull, testing::MakeRoomRecord(u"\u3042\u3057\u305f\u306e\u90e8\u5c4b", 0, 4, 3, 2), true, 2};
    a.record.isPrivate = 0;
    a.record.latencyFilter = 0x20;
    testing::FakeRoomServices::Lobby b{0x0180000000000002ull, testing::MakeRoomRecord(u"Bob the long named", 0, 2, 1, 0), true, 0};
    b.record.distanceClass = 2;
    b.record.isPrivate = 1;
    b.record.ruleValues[0] = 0;  // item 1 at 0: the quick drop style
    testing::FakeRoomServices::Lobby c{0x0180000000000003ull, testing::MakeRoomRecord(u"Carol", 0, 3, 1, 5), true, 5};
    c.record.ruleValues[5] = 200;  // sets to win far out of range: shown clamped
    hub_.lobbies = {a, b, c};
    Open(kScreenClubSelect, 150);
    Press(kButtonDown, 30);
    EXPECT_TRUE(test::MatchesGolden(Capture(), (std::string("room_list") + suffix).c_str()));
    Press(kButtonDown, 30);
    EXPECT_TRUE(test::MatchesGolden(Capture(), (std::string("room_list_keyed") + suffix).c_str()));
}

// Every tab of the room list with the tab row focused: all rooms, then tags 1 to 5 (tag 4 has
// none: the notice and the panel's placeholders).
void RoomGolden::RoomListTabs(const char* suffix) {
    const struct {
        const char16_t* owner;
        uint8_t limit, members, tag;
    } rooms[] = {{u"Ann", 2, 1, 1}, {u"Ben", 4, 2, 2}, {u"Cid", 3, 1, 3}, {u"Dee", 4, 3, 3}, {u"Eve", 2, 1, 5}};
    for (size_t i = 0; i < std::size(rooms); ++i) {
        testing::FakeRoomServices::Lobby l{0x0180000000000040ull + i,
                                           testing::MakeRoomRecord(rooms[i].owner, 0, rooms[i].limit, rooms[i].members,
                                                                   rooms[i].tag),
                                           true, rooms[i].tag};
        hub_.lobbies.push_back(l);
    }
    Open(kScreenClubSelect, 150);
    for (int tab = 0; tab < 6; ++tab) {
        if (tab > 0) Press(kButtonRight, 60);
        EXPECT_TRUE(test::MatchesGolden(Capture(), ("room_list_tab" + std::to_string(tab) + suffix).c_str()));
    }
}

TEST_F(RoomGolden, RoomListTabs) { RoomListTabs(""); }
TEST_F(RoomGolden, RoomListTabsJapanese) {
    file::SetLanguage(0);
    RoomListTabs("_ja");
}

TEST_F(RoomGolden, RoomList) { RoomList(""); }
TEST_F(RoomGolden, RoomListJapanese) {
    file::SetLanguage(0);
    RoomList("_ja");
}

// The fever rule's rooms: eight rule items, among them three-digit values.
void RoomGolden::FeverRoomList(const char* suffix) {
    On::SetClubRuleTypeChoice(2);
    testing::FakeRoomServices::Lobby a{0x0180000000000004ull, testing::MakeRoomRecord(u"Fever fan", 1, 3, 2, 1), true, 1};
    a.record.ruleValues[6] = 5;  // byte 60: sets to win 6
    hub_.lobbies = {a};
    Open(kScreenClubSelect, 150);
    Press(kButtonDown, 30);
    EXPECT_TRUE(test::MatchesGolden(Capture(), (std::string("room_list_fever") + suffix).c_str()));
}

TEST_F(RoomGolden, RoomListFever) { FeverRoomList(""); }
TEST_F(RoomGolden, RoomListFeverJapanese) {
    file::SetLanguage(0);
    FeverRoomList("_ja");
}

// A refresh (Y) that finds rooms after a search that found none shows the information panel's
// latency filter as one picture, here the one of a room without a filter, the same as a second
// refresh shows (both pictures were drawn, the words over the bars of the other).
void RoomGolden::RefreshedRoomList(const char* suffix) {
    Open(kScreenClubSelect, 150);
    testing::FakeRoomServices::Lobby a{0x0180000000000001ull, testing::MakeRoomRecord(u"Alice", 0, 4, 2, 1), true, 1};
    testing::FakeRoomServices::Lobby b{0x0180000000000002ull, testing::MakeRoomRecord(u"Bob", 0, 2, 1, 0), true, 0};
    b.record.latencyFilter = 0x20;
    hub_.lobbies = {a, b};
    Press(kButtonY, 120);
    const test::Image first = Capture();
    Press(kButtonY, 120);
    const test::Image second = Capture();
    // The filter picture's box in the quarter-size frame: centre (1590, 365), 320 x 56 pixels.
    ASSERT_EQ(first.width, second.width);
    int differing = 0;
    for (int y = 365 / 4 - 8; y < 365 / 4 + 8; ++y) {
        for (int x = 1590 / 4 - 42; x < 1590 / 4 + 42; ++x) {
            const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(first.width) + static_cast<size_t>(x)) * 4;
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(first.rgba[at + c] - second.rgba[at + c]) > 8) {
                    ++differing;
                    break;
                }
        }
    }
    EXPECT_EQ(differing, 0) << "the filter picture of the first refresh differs from the second's";
    EXPECT_TRUE(test::MatchesGolden(first, (std::string("room_list_refreshed") + suffix).c_str()));
}

TEST_F(RoomGolden, RefreshedRoomList) { RefreshedRoomList(""); }
TEST_F(RoomGolden, RefreshedRoomListJapanese) {
    file::SetLanguage(0);
    RefreshedRoomList("_ja");
}

TEST_F(RoomGolden, RoomListEmpty) {
    Open(kScreenClubSelect, 150);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "room_list_empty"));
}
TEST_F(RoomGolden, RoomListEmptyJapanese) {
    file::SetLanguage(0);
    Open(kScreenClubSelect, 150);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "room_list_empty_ja"));
}

// Room making: the option popup (option 0 stepped: a private room), each page, and its popups.
void RoomGolden::RoomMaking(const char* suffix) {
    const std::string s = suffix;
    Open(kScreenRoomMaking, 60);
    Press(kButtonRight, 30);
    EXPECT_TRUE(test::MatchesGolden(Capture(), ("room_making_options" + s).c_str()));
    Press(kButtonDown);
    Press(kButtonDown);
    Press(kButtonA, 40);  // OK: the rule pages, the cursor on the header
    Press(kButtonDown, 20);  // page 0: the first play rule
    EXPECT_TRUE(test::MatchesGolden(Capture(), ("room_making_page0" + s).c_str()));
    Press(kButtonUp);
    Press(kButtonRight, 20);  // page 1 (players)
    Press(kButtonDown);
    Press(kButtonA, 20);  // 2 players chosen
    EXPECT_TRUE(test::MatchesGolden(Capture(), ("room_making_page1" + s).c_str()));
    Press(kButtonUp);
    Press(kButtonRight, 20);  // page 2 (game rules)
    Press(kButtonDown);
    Press(kButtonRight, 20);  // the first game rule one step up
    EXPECT_TRUE(test::MatchesGolden(Capture(), ("room_making_page2" + s).c_str()));
    Press(kButtonUp);
    Press(kButtonRight, 20);  // page 3 (room tag)
    Press(kButtonDown);
    Press(kButtonDown, 20);  // the cursor on the second tag, the first chosen
    EXPECT_TRUE(test::MatchesGolden(Capture(), ("room_making_page3" + s).c_str()));
    Press(kButtonB);  // the header
    Press(kButtonB, 40);  // the leave confirmation
    EXPECT_TRUE(test::MatchesGolden(Capture(), ("room_making_leave" + s).c_str()));
    Press(kButtonA, 30);  // no: back to the pages
    Press(kButtonUp);     // OK
    hub_.requestFrames = 100000;  // the hub does not answer: the waiting logo stays
    Press(kButtonA, 60);
    EXPECT_TRUE(test::MatchesGolden(Capture(), ("room_making_waiting" + s).c_str()));
}

TEST_F(RoomGolden, RoomMaking) { RoomMaking(""); }
TEST_F(RoomGolden, RoomMakingJapanese) {
    file::SetLanguage(0);
    hub_.persona = u"\u30c6\u30b9\u30bf\u30fc";
    RoomMaking("_ja");
}

// Room making whose lobby the hub never makes: the waiting logo gives up after its 3600 frames and
// the time-out notice shows over the pages.
void RoomGolden::RoomMakingTimeOut(const char* suffix) {
    Open(kScreenRoomMaking, 60);
    Press(kButtonDown);
    Press(kButtonDown);
    Press(kButtonA, 40);  // OK on the option popup: the rule pages, cursor on the header
    Press(kButtonUp);     // OK
    hub_.requestFrames = 100000;  // the hub does not answer
    Press(kButtonA, 60);
    UndrawnFrames(3600);
    Frames(40);
    EXPECT_TRUE(test::MatchesGolden(Capture(), (std::string("room_making_timeout") + suffix).c_str()));
}

TEST_F(RoomGolden, RoomMakingTimeOut) { RoomMakingTimeOut(""); }
TEST_F(RoomGolden, RoomMakingTimeOutJapanese) {
    file::SetLanguage(0);
    hub_.persona = u"\u30c6\u30b9\u30bf\u30fc";
    RoomMakingTimeOut("_ja");
}

TEST_F(RoomGolden, RoomNumber) {
    Open(kScreenClubEntry, 40);
    input::PushTextInput("4212");
    Frames(4);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "room_number"));
}

// A room number the hub does not join: the notice with its message and its button's word (back
// closes the notice), both from the table of the language (the button showed no word: the
// notice's texts had no table). The text-draw probe lists the words the frame draws.
void CollectDrawnWord(TextDrawPath path, const std::u16string& text, void* user) {
    if (path == TextDrawPath::kSystemText) static_cast<std::vector<std::u16string>*>(user)->push_back(text);
}

void RoomGolden::RoomNumberNotice(const char* suffix, const std::u16string& message, const std::u16string& button) {
    Open(kScreenClubEntry, 40);
    input::PushTextInput("99");
    Frames(2);
    Press(kButtonA, 40);
    std::vector<std::u16string> drawn;
    SetTextDrawObserver(CollectDrawnWord, &drawn);
    Frames(1);
    SetTextDrawObserver(nullptr, nullptr);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), message), drawn.end()) << drawn.size() << " words drawn";
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), button), drawn.end()) << drawn.size() << " words drawn";
    EXPECT_TRUE(test::MatchesGolden(Capture(), (std::string("room_number_notice") + suffix).c_str()));
}

TEST_F(RoomGolden, RoomNumberNotice) { RoomNumberNotice("", u"No room has that number, or the room is full.", u"Back"); }
TEST_F(RoomGolden, RoomNumberNoticeJapanese) {
    file::SetLanguage(0);
    RoomNumberNotice("_ja", u"\u305d\u306e\u756a\u53f7\u306e\u30eb\u30fc\u30e0\u306f\u306a\u3044\u304b\u3001\u6e80\u54e1\u3067\u3059\u3002",
                     u"\u623b\u308b");
}

}  // namespace room_golden_test
}  // namespace gumo::menu
