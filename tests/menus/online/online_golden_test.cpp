// The online screens drawn headless on the software rasteriser and compared with PNG goldens (a
// quarter of the 1920x1080 frame), over a fake online link. Regenerate with GUMO_UPDATE_GOLDENS=1
// and look at every changed picture before committing it.
#include <gtest/gtest.h>

#include <cstring>

#include "menus/frame/menu_tw_task.h"
#include "menus/mainmenu/main_menu.h"
#include "menus/online/online_link.h"
#include "menus/online/online_screens.h"
#include "src/game/match/game_setting.h"
#include "src/game/online/online_menu_state.h"
#include "src/system/file/localize.h"
#include "tests/menus/frame/menu_golden.h"
#include "tests/menus/online/fake_link.h"
#include "src/graphic/text_probe.h"
#include "tests/graphic/frame_capture.h"

namespace gumo::menu {
namespace {

// No pointer; the buttons a test presses.
class NoInput : public CommonInput {
public:
    uint32_t press = 0;  // pressed (and held) in the next frames while set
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
    bool IsKeyboardInUse() override { return true; }
    bool IsMouseInUse() override { return false; }
    bool IsKeyTriggered(uint8_t) override { return false; }
    int CountInputDevices() override { return 2; }
    int CountPads() override { return 1; }
    void SetPlayerDeviceMap(bool, int) override {}
};

class OnlineGolden : public MenuGoldenFixture {
protected:
    void SetUp() override {
        MenuGoldenFixture::SetUp();
        SetOnlineMenuLink(&link_);
        online::RegisterOnlineScreens();
        RegisterMainMenuScreens();
        Gumo::Online::SetNetTopMenuPanel(0);
        Gumo::Online::SetNetTopMenuEntryMode(0);
        std::memset(Gumo::GetGameProgressFlags() + 12, 0x30, 1);  // the first-visit notices were seen
    }
    void TearDown() override {
        SetOnlineMenuLink(nullptr);
        for (uint32_t id : {kScreenMainMenu, kScreenInternetMenu, kScreenLeague, kScreenInternetMatching,
                            kScreenLeagueStandby, kScreenRateRanking})
            RegisterMenuScreen(id, nullptr);
        MenuGoldenFixture::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (MainMenuSeq* seq = MainMenuSeq::Get(); seq != nullptr && seq->GetCurrentScreen() != nullptr)
                seq->GetCurrentScreen()->SetInput(&input_);
            if (auto* root = dynamic_cast<OutgameTask*>(SceneSwitcher::GetRootTask()); root != nullptr)
                root->SetInput(&input_);
            Frame();
            link_.Tick();
        }
    }
    testing::FakeOnlineLink link_;
    NoInput input_;
};

// Connected, the panels entered with the cursor on the league.
TEST_F(OnlineGolden, NetworkTopMenu) {
    SceneSwitcher::Start(kSceneNetworkTop);
    Frames(160);
    EXPECT_TRUE(link_.active);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "net_top_menu"));
}

// A new player's first visit in Japanese: the top menu's help line comes in, then the hometown
// picker opens over the dimmed menu. The voicing marks of the line's katakana ("リーグ",
// "プレイヤー") are found on the line's first frame and still show under the picker (its window
// once reached over the line and cut the tops of its glyphs, the marks first). A mark is found
// where the first frame has ink in the top right of a voiced glyph's quad; under the picker each
// row of it must still stand out from the rest of that row.
TEST_F(OnlineGolden, TopMenusHelpLineKeepsItsVoicingMarksOnItsFirstFrames) {
    const uint32_t before = file::GetLanguage();
    file::SetLanguage(0);
    link_.unregistered = true;  // no hometown yet: the picker opens once connected
    std::vector<TextDrawGlyph> line;
    SetTextBoxObserver(
        [](TextDrawPath path, const std::u16string& text, const TextDrawBox& box, void* user) {
            if (path == TextDrawPath::kMessageBox && text.find(u"\u30ea\u30fc\u30b0") != std::u16string::npos)
                *static_cast<std::vector<TextDrawGlyph>*>(user) = box.glyphs;
        },
        &line);
    SceneSwitcher::Start(kSceneNetworkTop);
    for (int i = 0; i < 60 && line.empty(); ++i) Frames(1);
    ASSERT_FALSE(line.empty()) << "the help line was never drawn";
    const test::Image first = test::CaptureFrame(1);
    const std::vector<TextDrawGlyph> glyphs = line;
    Frames(120);  // connected, the picker open and settled
    SetTextBoxObserver(nullptr, nullptr);
    const test::Image picker = test::CaptureFrame(1);
    file::SetLanguage(before);
    auto luma = [](const test::Image& img, int x, int y) {
        const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
        return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
    };
    int voiced = 0;
    for (const TextDrawGlyph& g : glyphs) {
        if (g.code != 0x30B0 && g.code != 0x30D7) continue;  // the line's グ and プ
        ++voiced;
        const int x0 = static_cast<int>(g.left + (g.right - g.left) * 0.55f), x1 = static_cast<int>(g.right);
        const int y0 = static_cast<int>(g.top), y1 = static_cast<int>(g.top + (g.bottom - g.top) * 0.35f);
        int background = 255;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) background = std::min(background, luma(first, x, y));
        // Row by row: a row of the mark on the first frame still has its ink under the picker,
        // brighter than the rest of that row (a window edge across the glyph is the same colour
        // all along the row, so a row it covers shows no mark).
        int markRows = 0, lostRows = 0;
        for (int y = y0; y < y1; ++y) {
            int inkMax = -1, restMax = 0;
            for (int x = x0; x < x1; ++x) {
                if (luma(first, x, y) > background + 50) inkMax = std::max(inkMax, luma(picker, x, y));
                else restMax = std::max(restMax, luma(picker, x, y));
            }
            if (inkMax < 0) continue;
            ++markRows;
            if (inkMax - restMax < 12) ++lostRows;
        }
        EXPECT_GE(markRows, 3) << "no mark on the first frame at glyph " << std::hex << static_cast<int>(g.code);
        EXPECT_EQ(lostRows, 0) << "rows of the mark of glyph " << std::hex << static_cast<int>(g.code) << std::dec
                               << " at " << g.left << "," << g.top << " hidden under the hometown picker (of "
                               << markRows << ")";
    }
    EXPECT_EQ(voiced, 3);  // "リーグ" twice and "プレイヤー", as the table writes the line
}

// The connection to the other player lost: the message with its OK button, from the error table
// of the language (English, and Japanese in the game's default language).
TEST_F(OnlineGolden, ConnectionLostError) {
    const uint32_t before = file::GetLanguage();
    file::SetLanguage(1);
    link_.active = true;
    link_.pendingKind = 1;
    SceneSwitcher::Start(kSceneNetworkError);
    Frames(60);
    file::SetLanguage(before);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "error_connection_lost"));
}

TEST_F(OnlineGolden, ConnectionLostErrorInJapanese) {
    const uint32_t before = file::GetLanguage();
    file::SetLanguage(0);
    link_.active = true;
    link_.pendingKind = 1;
    SceneSwitcher::Start(kSceneNetworkError);
    Frames(60);
    file::SetLanguage(before);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "error_connection_lost_ja"));
}


// Over the top menu with a session running: the league entry's card of a player with a rating of
// 2150 in the second league rank, hometown 48.
class LeagueGolden : public OnlineGolden {
protected:
    void SetUp() override {
        OnlineGolden::SetUp();
        link_.active = true;
        link_.profile.rate = 2150;
        link_.profile.rankStep = 12;
        link_.profile.leagueRank = 2;
        link_.profile.otherHometown = 48;
        link_.profile.character = 5;
        link_.profile.nationalRankingPosition = 17;
        link_.profile.hometownRankingPosition = 3;
        link_.profile.iconCharacter = 20;
        link_.profile.iconBackground = 12;
        link_.profile.iconFrame = 4;
    }
    void OpenLeague() {
        SceneSwitcher::Start(kSceneNetworkTop);
        Frames(120);
        input_.press = kButtonA;
        Frames(1);
        input_.press = 0;
        Frames(100);
    }
};

TEST_F(LeagueGolden, LeagueEntry) {
    OpenLeague();
    EXPECT_TRUE(test::MatchesGolden(Capture(), "league_entry"));
}

TEST_F(LeagueGolden, Matching) {
    link_.searchFrames = 100000;  // the search runs on
    OpenLeague();
    input_.press = kButtonA;
    Frames(1);
    input_.press = 0;
    Frames(120);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "matching"));
}

Gumo::Online::RankingRow RankRow(const char16_t* name, int32_t rate, int32_t position, uint32_t character) {
    Gumo::Online::RankingRow r{};
    for (int i = 0; i < 17 && name[i] != 0; ++i) r.name[i] = name[i];
    r.score = rate;
    r.position = position;
    r.rankStep = 12;
    r.rank = 2;
    r.hometown = 48;
    r.character = character;
    // Each row its own icon: picture, background and frame follow the character.
    r.iconCharacter = static_cast<uint8_t>((character * 13 + 2) % 156);
    r.iconBackground = static_cast<uint8_t>((character * 7) % 30);
    r.iconFrame = static_cast<uint8_t>((character * 5 + 1) % 30);
    return r;
}

// The rate ranking's list of seven players, the third row the player's own, in the language set.
class RateRankingGolden : public LeagueGolden {
protected:
    void TearDown() override {
        online::SetRateRankingDateForTests(0, 0);
        LeagueGolden::TearDown();
    }
    // The guide line's date is fixed: the goldens would change with the day.
    void ShowRanking() {
        online::SetRateRankingDateForTests(12, 16);
        const char16_t* names[7] = {u"Alice", u"Bob", u"Carol", u"A name longer than sixteen", u"Eve", u"Frank", u"Grace"};
        for (uint32_t b = 0; b < 4; ++b) {
            Gumo::Online::RankingBoard& board = link_.boards[b];
            board = Gumo::Online::RankingBoard{};
            board.rowCount = 7;
            board.playerCount = 42;
            board.ownIndex = 2;
            for (int i = 0; i < 7; ++i) board.rows[i] = RankRow(names[i], 2600 - 50 * i, i + 1, static_cast<uint32_t>(i * 3));
        }
        OpenLeague();
        input_.press = kButtonDown;
        Frames(1);
        input_.press = 0;
        Frames(20);
        input_.press = kButtonA;
        Frames(1);
        input_.press = 0;
        Frames(200);
        input_.press = kButtonDown;  // into the list
        Frames(1);
        input_.press = 0;
        Frames(30);
    }
};

TEST_F(RateRankingGolden, RateRanking) {
    ShowRanking();
    EXPECT_TRUE(test::MatchesGolden(Capture(), "rate_ranking"));
}

// In English: the tab and the player window's hometown are the English cells ("_en" archive).
TEST_F(RateRankingGolden, RateRankingInEnglish) {
    const uint32_t before = file::GetLanguage();
    file::SetLanguage(1);
    ShowRanking();
    file::SetLanguage(before);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "rate_ranking_en"));
}

}  // namespace
}  // namespace gumo::menu
