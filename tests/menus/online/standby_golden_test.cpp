// The two waiting rooms drawn headless on the software rasteriser and compared with PNG goldens (a
// quarter of the 1920x1080 frame), over a fake of the waiting rooms' link. Regenerate with
// GUMO_UPDATE_GOLDENS=1 and look at every changed picture before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "menus/frame/common_input.h"
#include "menus/frame/menu_frame.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/online/standby_link.h"
#include "menus/online/standby_rules.h"
#include "menus/online/standby_screens.h"
#include "src/graphic/text/shared_font.h"
#include "src/graphic/tidewalk/cast.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/scene_player.h"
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

// The guest's view once the owner has left: the guest's own card stands at the first place and the
// "waiting for an opponent" window at the second, the countdown gone.
TEST_F(StandbyGolden, LeagueWaitingRoomAfterTheOwnerLeft) {
    link_.count = 2;
    link_.ownIndex = 1;
    Open(online::CreateLeagueStandbyScreen);
    Frames(130);
    // As the matching module tells it: the owner leaves, and the guest moves to place 0.
    link_.Event(StandbyLink::kMemberLeaving, 0);
    link_.members[0] = link_.members[1];
    link_.count = 1;
    link_.ownIndex = 0;
    link_.Event(StandbyLink::kMemberLeaving, 1);
    link_.Event(StandbyLink::kMemberPlaced, 0);
    Frames(120);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "league_waiting_room_owner_left"));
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

// Light grey pixels (a white text's, drawn small) in a box of the quarter-size capture; the
// cards and the page panel behind them are dark or bluish.
struct PixelBox {
    int left, top, right, bottom;
};
int BrightPixels(const test::Image& img, const PixelBox& b) {
    int n = 0;
    for (int y = b.top; y < b.bottom && y < img.height; ++y)
        for (int x = b.left; x < b.right && x < img.width; ++x) {
            const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            const uint8_t lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
            if (lo > 0x70 && hi - lo < 0x18) ++n;
        }
    return n;
}

// The owner of a room of two leaves while Bob waits in it: the matching module tells her place
// left and Bob's move from place 1 to place 0, so both cards leave. While they go they keep their
// texts (rank, hometown, rate); once gone, Bob's card comes in at the first place with his, and
// the second place shows the open slot without a member's texts.
TEST_F(StandbyGolden, LeavingCardsKeepTheirTextsUntilTheyHaveGone) {
    constexpr PixelBox kLeftTexts{140, 80, 215, 135}, kRightTexts{370, 80, 445, 135};
    link_.count = 2;
    link_.limit = 2;
    link_.ownIndex = 1;
    Open(online::CreateClubStandbyScreen);
    Frames(150);
    const test::Image before = Capture();
    const int left = BrightPixels(before, kLeftTexts), right = BrightPixels(before, kRightTexts);
    ASSERT_GT(left, 50);
    ASSERT_GT(right, 50);
    // As the matching module: her place left, then Bob's move down.
    link_.Event(StandbyLink::kMemberLeaving, 0);
    link_.Event(StandbyLink::kMemberLeaving, 1);
    link_.members[0] = link_.members[1];
    link_.ownIndex = 0;
    link_.Event(StandbyLink::kMemberPlaced, 0);
    link_.count = 1;
    Frames(3);
    const test::Image leaving = Capture();
    EXPECT_GT(BrightPixels(leaving, kLeftTexts), left / 2) << "the owner's card leaves blank";
    EXPECT_GT(BrightPixels(leaving, kRightTexts), right / 2) << "Bob's card leaves blank";
    Frames(150);
    const test::Image after = Capture();
    EXPECT_GT(BrightPixels(after, kLeftTexts), right / 2) << "Bob's card at the first place";
    EXPECT_EQ(BrightPixels(after, kRightTexts), 0) << "the open slot shows a member's texts";
}

// A cast's box on the screen: its image size scaled about its world position.
struct ScreenBox {
    float left, top, right, bottom;
};
ScreenBox BoxOf(const TideWalkCastHandle& c) {
    float pos[2] = {0, 0}, scale[2] = {1, 1}, size[2] = {0, 0};
    c.GetWorldPositionAndScale(pos, scale);
    c.GetImageSize(size);
    const float w = size[0] * std::fabs(scale[0]) / 2, h = size[1] * std::fabs(scale[1]) / 2;
    return {pos[0] - w, pos[1] - h, pos[0] + w, pos[1] + h};
}

// The shown layers of the screen's scene with a name.
std::vector<TideWalkLayerHandle> ShownLayers(const char* name) {
    std::vector<TideWalkLayerHandle> layers;
    MainMenuSeq* seq = MainMenuSeq::Get();
    auto* screen = seq != nullptr ? dynamic_cast<CommonMenuTWTask*>(seq->GetCurrentScreen()) : nullptr;
    TideWalkScenePlayer* player = screen != nullptr ? screen->GetScenePlayer() : nullptr;
    if (player == nullptr || !player->GetScene()) return layers;
    for (const TideWalk::LayerRef& layer : player->GetScene()->Layers())
        if (layer->GetName() == name && TideWalkLayerHandle(layer).IsVisible()) layers.emplace_back(layer);
    return layers;
}

// A room as the member or the owner opens it, the league room as the guest or the owner.
struct RoomView {
    const char* what;
    bool league;
    uint32_t count, limit, ownIndex;
    size_t buttons;
};
[[maybe_unused]] void PrintTo(const RoomView& v, std::ostream* os) { *os << v.what; }

class StandbyButtonRow : public StandbyGolden, public ::testing::WithParamInterface<RoomView> {};

// The buttons stand on one line, and from the room's first frame on (as a member invited into the
// room meets it) none of them is drawn over the menu frame's footer while the row slides in.
TEST_P(StandbyButtonRow, TheButtonsStandOnOneLineAboveTheFooter) {
    const RoomView& v = GetParam();
    link_.count = v.count;
    link_.limit = v.limit;
    link_.ownIndex = v.ownIndex;
    Open(v.league ? online::CreateLeagueStandbyScreen : online::CreateClubStandbyScreen);
    int seen = 0;
    for (int f = 0; f < 120; ++f) {
        Frames(1);
        MenuFrame* frame = MainMenuSeq::GetMenuFrame();
        if (frame == nullptr || frame->GetScenePlayer() == nullptr) continue;
        const float footerTop = BoxOf(frame->GetScenePlayer()->GetLayer(kFrameFooterLayer).GetCast("footer_bar")).top;
        for (const TideWalkLayerHandle& button : ShownLayers("button")) {
            if (button.GetCast("button_panel_shadow").GetGlobalAlpha() == 0) continue;
            ++seen;
            const ScreenBox b = BoxOf(button.GetCast("button_body"));
            EXPECT_LE(b.bottom, footerTop) << "frame " << f << ": a button down to " << b.bottom << " over the footer from "
                                           << footerTop;
        }
    }
    EXPECT_GT(seen, 0);
    const std::vector<TideWalkLayerHandle> shown = ShownLayers("button");
    ASSERT_EQ(shown.size(), v.buttons);
    float pos[2] = {0, 0}, scale[2] = {1, 1}, first[2] = {0, 0};
    shown[0].GetCast("button_panel_shadow").GetWorldPositionAndScale(first, scale);
    for (const TideWalkLayerHandle& button : shown) {
        button.GetCast("button_panel_shadow").GetWorldPositionAndScale(pos, scale);
        EXPECT_NEAR(pos[1], first[1], 0.5f) << "a button off the row's line";
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, StandbyButtonRow,
                         ::testing::Values(RoomView{"room_member", false, 2, 4, 1, 2}, RoomView{"room_owner", false, 3, 4, 0, 3},
                                           RoomView{"room_for_two_member", false, 2, 2, 1, 2},
                                           RoomView{"league_guest", true, 2, 2, 1, 2}, RoomView{"league_owner", true, 2, 2, 0, 2}),
                         [](const ::testing::TestParamInfo<RoomView>& info) { return std::string(info.param.what); });

class StandbyCardCaptions : public StandbyGolden, public ::testing::WithParamInterface<RoomView> {};

// The captions of the members' cards (rank, rate, hometown... and "You" under the picture) are
// drawn as large as their cells' words were painted for: 40 px of a 64 px cell, at 40 px high,
// so their words stand about 25 px high as the values beside them do, and in their cells'
// proportion (320 x 64), not pressed narrower; in both languages.
TEST_P(StandbyCardCaptions, CaptionsStandAtTheValuesSize) {
    const RoomView& v = GetParam();
    for (uint32_t language : {0u, 1u}) {
        SCOPED_TRACE(language);
        file::SetLanguage(language);
        link_.count = v.count;
        link_.limit = v.limit;
        link_.ownIndex = v.ownIndex;
        Open(v.league ? online::CreateLeagueStandbyScreen : online::CreateClubStandbyScreen);
        Frames(90);
        int captions = 0;
        MainMenuSeq* seq = MainMenuSeq::Get();
        auto* screen = seq != nullptr ? dynamic_cast<CommonMenuTWTask*>(seq->GetCurrentScreen()) : nullptr;
        ASSERT_TRUE(screen != nullptr && screen->GetScenePlayer() != nullptr);
        for (const TideWalk::LayerRef& layer : screen->GetScenePlayer()->GetScene()->Layers()) {
            const TideWalkLayerHandle l(layer);
            if (!l.IsVisible()) continue;
            for (uint32_t c = 0; c < layer->GetCastCount(); ++c) {
                const std::string& name = layer->GetCast(c)->GetName();
                const bool caption = name.rfind("caption_", 0) == 0 || name.find("p_logo") != std::string::npos;
                if (!caption) continue;
                const ScreenBox b = BoxOf(l.GetCast(name.c_str()));
                ++captions;
                const float h = b.bottom - b.top, w = b.right - b.left;
                EXPECT_GE(h * 40 / 64, 24.0f) << name << " of " << layer->GetName() << ": its words " << h * 40 / 64 << " px high";
                EXPECT_NEAR(w / h, 320.0f / 64, 0.1f) << name << " of " << layer->GetName() << " pressed out of proportion";
            }
        }
        EXPECT_GE(captions, 4) << "the cards' captions";
        SceneSwitcher::Reset();
        Frames(3);
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, StandbyCardCaptions,
                         ::testing::Values(RoomView{"room_for_four", false, 3, 4, 0, 3}, RoomView{"room_for_two", false, 2, 2, 0, 3},
                                           RoomView{"league", true, 2, 2, 0, 2}),
                         [](const ::testing::TestParamInfo<RoomView>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace gumo::menu
