// The two waiting rooms drawn headless on the software rasteriser and compared with PNG goldens (a
// quarter of the 1920x1080 frame), over a fake of the waiting rooms' link. Regenerate with
// GUMO_UPDATE_GOLDENS=1 and look at every changed picture before committing it.
#include <gtest/gtest.h>

#include <vector>

#include "menus/frame/common_input.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/online/standby_link.h"
#include "menus/online/standby_rules.h"
#include "menus/online/standby_screens.h"
#include "src/graphic/text/shared_font.h"
#include "src/system/file/localize.h"
#include "tests/menus/frame/menu_golden.h"
#include "tests/menus/online/fake_standby_link.h"

namespace gumo::menu {
namespace {

// The pad of these tests: the buttons of one frame for player 0.
class StandbyPad : public CommonInput {
public:
    uint32_t press = 0;
    bool IsHeld(int p, uint32_t m) override { return p == 0 && (press & m) != 0; }
    bool IsTriggered(int p, uint32_t m) override { return p == 0 && (press & m) != 0; }
    bool IsRepeated(int p, uint32_t m) override { return p == 0 && (press & m) != 0; }
    uint32_t GetHeld(int p) override { return p == 0 ? press : 0; }
    uint32_t GetTriggered(int p) override { return p == 0 ? press : 0; }
    uint32_t GetRepeated(int p) override { return p == 0 ? press : 0; }
    int GetDirectionHeld(int) override { return 0; }
    void GetPointerPosition(float* x, float* y) override { *x = *y = -100; }
    bool TakeMouseClick(bool) override { return false; }
    void KeepPointerDevice(uint32_t) override {}
    bool IsKeyboardInUse() override { return false; }
    bool IsMouseInUse() override { return false; }
    bool IsKeyTriggered(uint8_t) override { return false; }
    int CountInputDevices() override { return 2; }
    int CountPads() override { return 1; }
    void SetPlayerDeviceMap(bool, int) override {}
};

class StandbyGolden : public MenuGoldenFixture {
protected:
    void SetUp() override {
        MenuGoldenFixture::SetUp();
        file::SetLanguage(1);  // English unless a test asks for Japanese
        SetStandbyLink(&link_);
        link_.members[0] = testing::MakeMember(u"Alice", 2150, 5, 12, 2, 20);
        link_.members[1] = testing::MakeMember(u"Bob the Builder", 1980, 11, 10, 1, 48);
        link_.members[2] = testing::MakeMember(u"Carol", 2400, 17, 14, 3, 7);
        link_.members[1].master = 1;
        link_.members[1].bestClass = 2;
    }
    void TearDown() override {
        SetStandbyLink(nullptr);
        RegisterMenuScreen(kScreenInternetMenu, nullptr);
        MenuGoldenFixture::TearDown();
    }
    // The room opened as the first screen of the network menus' scene.
    void Open(MainMenuBaseTask* (*factory)(MainMenuSeq*, MessageManager*, MessageManager*)) {
        RegisterMenuScreen(kScreenInternetMenu, factory);
        SceneSwitcher::Start(kSceneNetworkTop);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (usePad_)
                if (MainMenuSeq* seq = MainMenuSeq::Get(); seq != nullptr && seq->GetCurrentScreen() != nullptr)
                    seq->GetCurrentScreen()->SetInput(&pad_);
            Frame();
        }
    }
    void Press(uint32_t button, int after) {
        pad_.press = button;
        Frames(1);
        pad_.press = 0;
        Frames(after);
    }
    StandbyPad pad_;
    bool usePad_ = false;
    void Greeting(uint32_t member, uint32_t kind, uint32_t value) {
        online::RoomMessage m;
        m.a = kind;
        m.b = value;
        uint8_t bytes[online::kRoomMessageSize];
        online::WriteRoomMessage(m, bytes);
        link_.Message(member, bytes, online::kRoomMessageSize);
    }
    testing::FakeStandbyLink link_;
    // The title plate with the rule's name at full size (the whole-screen goldens are too small
    // to show how the name reads).
    static test::Image TitlePlate() {
        const test::Image full = test::CaptureFrame(1);
        test::Image crop;
        crop.width = 640;
        crop.height = 110;
        for (int y = 45; y < 45 + crop.height; ++y)
            for (int x = 80; x < 80 + crop.width; ++x)
                for (int k = 0; k < 4; ++k) crop.rgba.push_back(full.rgba[(static_cast<size_t>(y) * full.width + x) * 4 + k]);
        return crop;
    }
};

// Both players there; the rival's greeting is shown and both are marked ready.
TEST_F(StandbyGolden, LeagueWaitingRoom) {
    link_.count = 2;
    link_.ownIndex = 0;
    Open(online::CreateLeagueStandbyScreen);
    Frames(90);
    online::RoomMessage mark;
    mark.mark = 2;
    uint8_t bytes[online::kRoomMessageSize];
    online::WriteRoomMessage(mark, bytes);
    link_.Message(1, bytes, online::kRoomMessageSize);
    Greeting(1, 0, 5);  // greeting 4 (b = number + 1) in the league room's reading
    Frames(40);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "league_waiting_room"));
    EXPECT_TRUE(test::MatchesGolden(TitlePlate(), "league_waiting_room_title"));
}

// The guest's view: both panels come in (the guest's own too) and the "waiting for an opponent"
// window leaves the guest's place.
TEST_F(StandbyGolden, LeagueWaitingRoomAsGuest) {
    link_.count = 2;
    link_.ownIndex = 1;
    Open(online::CreateLeagueStandbyScreen);
    Frames(130);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "league_waiting_room_guest"));
}

// The same in Japanese: the captions, buttons, the ready stamp and the greeting picture are the
// Japanese pictures (the plain archive and greeting files; English reads the "_en" ones).
TEST_F(StandbyGolden, LeagueWaitingRoomJapanese) {
    const uint32_t language = file::GetLanguage();
    file::SetLanguage(0);
    ReleaseAllSharedGlyphs();
    CacheSharedFontGlyphs(&ResSharedFont::GetInstance(), u"abc", false);
    link_.count = 2;
    link_.ownIndex = 0;
    Open(online::CreateLeagueStandbyScreen);
    Frames(90);
    online::RoomMessage mark;
    mark.mark = 2;
    uint8_t bytes[online::kRoomMessageSize];
    online::WriteRoomMessage(mark, bytes);
    link_.Message(1, bytes, online::kRoomMessageSize);
    Greeting(1, 0, 5);
    Frames(40);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "league_waiting_room_ja"));
    EXPECT_TRUE(test::MatchesGolden(TitlePlate(), "league_waiting_room_title_ja"));
    file::SetLanguage(language);
}

// A room for four with three members: the owner's view with the start button, a greeting of the
// second member and the fourth place open.
TEST_F(StandbyGolden, RoomWaitingRoom) {
    link_.count = 3;
    link_.limit = 4;
    link_.ownIndex = 0;
    link_.ready[2] = true;
    Open(online::CreateClubStandbyScreen);
    Frames(90);
    Greeting(1, 0, 8);
    Frames(40);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "room_waiting_room"));
    EXPECT_TRUE(test::MatchesGolden(TitlePlate(), "room_waiting_room_title"));
}

// The room for four in Japanese with a greeting and a member marked ready.
TEST_F(StandbyGolden, RoomWaitingRoomJapanese) {
    const uint32_t language = file::GetLanguage();
    file::SetLanguage(0);
    ReleaseAllSharedGlyphs();
    CacheSharedFontGlyphs(&ResSharedFont::GetInstance(), u"abc", false);
    link_.count = 3;
    link_.limit = 4;
    link_.ownIndex = 0;
    link_.ready[2] = true;
    Open(online::CreateClubStandbyScreen);
    Frames(90);
    Greeting(1, 0, 8);
    Frames(40);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "room_waiting_room_greeting_ja"));
    file::SetLanguage(language);
}

// The owner's member lists over the room for four with three members: the kick list (left
// shoulder) with a row for each of the four places, then, closed, the profile list (Y).
TEST_F(StandbyGolden, RoomWaitingRoomMemberLists) {
    link_.count = 3;
    link_.limit = 4;
    link_.ownIndex = 0;
    usePad_ = true;
    Open(online::CreateClubStandbyScreen);
    Frames(90);
    Press(kButtonLeftShoulder, 40);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "room_waiting_room_kick_list"));
    Press(kButtonB, 30);
    Press(kButtonY, 40);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "room_waiting_room_profile_list"));
}

// The room and the same lists in Japanese, a member with a Japanese name among them.
TEST_F(StandbyGolden, RoomWaitingRoomMemberListsJapanese) {
    const uint32_t language = file::GetLanguage();
    file::SetLanguage(0);
    ReleaseAllSharedGlyphs();
    CacheSharedFontGlyphs(&ResSharedFont::GetInstance(), u"abc", false);
    link_.members[2] = testing::MakeMember(u"\u304b\u304a\u308b", 2400, 17, 14, 3, 7);  // Kaoru
    link_.count = 3;
    link_.limit = 4;
    link_.ownIndex = 0;
    usePad_ = true;
    Open(online::CreateClubStandbyScreen);
    Frames(90);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "room_waiting_room_ja"));
    EXPECT_TRUE(test::MatchesGolden(TitlePlate(), "room_waiting_room_title_ja"));
    Press(kButtonLeftShoulder, 40);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "room_waiting_room_kick_list_ja"));
    Press(kButtonB, 30);
    Press(kButtonY, 40);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "room_waiting_room_profile_list_ja"));
    file::SetLanguage(language);
}

// The room of two that came to Bob when its owner left: the notice that it is his now, then,
// closed, his way out asks first (the leave question); in English and in Japanese.
class StandbyOwnerLeftGolden : public StandbyGolden {
protected:
    void Show(uint32_t language, const char* notice, const char* question) {
        const uint32_t before = file::GetLanguage();
        file::SetLanguage(language);
        ReleaseAllSharedGlyphs();
        CacheSharedFontGlyphs(&ResSharedFont::GetInstance(), u"abc", false);
        link_.members[0] = link_.members[1];
        link_.count = 1;
        link_.limit = 2;
        link_.ownIndex = 0;
        link_.inherited = true;
        usePad_ = true;
        Open(online::CreateClubStandbyScreen);
        Frames(150);
        EXPECT_TRUE(test::MatchesGolden(Capture(), notice));
        Press(kButtonA, 40);
        Press(kButtonB, 40);
        EXPECT_TRUE(test::MatchesGolden(Capture(), question));
        file::SetLanguage(before);
    }
};

TEST_F(StandbyOwnerLeftGolden, English) { Show(1, "room_waiting_room_owner_left", "room_waiting_room_leave_question"); }

TEST_F(StandbyOwnerLeftGolden, Japanese) {
    Show(0, "room_waiting_room_owner_left_ja", "room_waiting_room_leave_question_ja");
}

}  // namespace
}  // namespace gumo::menu
