// Character select drawn headless on the software rasteriser and compared with PNG goldens (a
// quarter of the 1920x1080 frame): two people (one decided, one on his way), and four people
// (two on one cell under one label, one decided, one choosing his pad layout), then their team
// selection (one decided, the others on their teams).
// Regenerate with GUMO_UPDATE_GOLDENS=1 and look at every changed picture before committing it.
#include <gtest/gtest.h>

#include <cstddef>

#include "menus/charaselect/chara_select.h"
#include "src/game/match/match_setup.h"
#include "src/graphic/text/shared_font.h"
#include "src/system/core/random.h"
#include "src/system/file/localize.h"
#include "tests/menus/charaselect/chara_fixture.h"
#include "tests/graphic/frame_capture.h"
#include "tests/menus/frame/menu_golden.h"

namespace gumo::menu {
namespace {

class CharaGolden : public MenuGoldenFixture {
protected:
    void SetUp() override {
        MenuGoldenFixture::SetUp();
        // The program's first caching of the shared glyph font (host/), so names cache above it.
        CacheSharedFontGlyphs(&ResSharedFont::GetInstance(), u"abc", false);
        Gumo::InitGameSettingStore();
        SysRandSetState(7);
    }
    void TearDown() override {
        MenuGoldenFixture::TearDown();
        ReleaseAllSharedGlyphs();
    }
    void Step() {
        Frame();
        pads.EndFrame();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    void Tap(int player, uint32_t mask) {
        pads.Press(player, mask);
        Step();
        pads.Release(player, mask);
        Step();
    }
    CharacterSelect* Open() {
        auto* screen = new CharacterSelect(nullptr, &pads, nullptr);
        for (int i = 0; i < 120 && !(screen->GetStage() == CharacterSelect::kStageCharacters && screen->IsInputActive()); ++i)
            Step();
        return screen;
    }

    testing::PadsInput pads;
};

TEST_F(CharaGolden, TwoPeople) {
    Gumo::SetupVersusMatch(1, 2, 0);
    CharacterSelect* screen = Open();
    ASSERT_EQ(screen->GetStage(), CharacterSelect::kStageCharacters);
    Tap(0, kButtonRight);
    Tap(0, kButtonA);
    Tap(1, kButtonUp);
    Steps(30);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "charaselect_2p"));
}

// The same in English: the painted title, rule pill, captions and pad layouts are the English ones.
TEST_F(CharaGolden, TwoPeopleInEnglish) {
    const uint32_t language = file::GetLanguage();
    file::SetLanguage(1);
    Gumo::SetupVersusMatch(1, 2, 0);
    CharacterSelect* screen = Open();
    ASSERT_EQ(screen->GetStage(), CharacterSelect::kStageCharacters);
    Tap(0, kButtonRight);
    Tap(0, kButtonA);
    Tap(1, kButtonUp);
    Steps(30);
    file::SetLanguage(language);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "charaselect_2p_en"));
}

// One person against two computers: the person has decided and picks the first computer's
// character; the computers' cards stand clear of the character grid.
TEST_F(CharaGolden, OnePersonAndTwoComputers) {
    Gumo::SetupVersusCpuMatch(1, 3);
    CharacterSelect* screen = Open();
    ASSERT_EQ(screen->GetStage(), CharacterSelect::kStageCharacters);
    Tap(0, kButtonA);
    Tap(0, kButtonRight);
    Steps(30);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "charaselect_cpu2"));
}

TEST_F(CharaGolden, FourPeopleAndTheirTeams) {
    Gumo::SetupVersusMatch(0, 4, 0);
    pads.mappedToKeyboard = {{true, false, true, true}};
    CharacterSelect* screen = Open();
    ASSERT_EQ(screen->GetStage(), CharacterSelect::kStageCharacters);
    Tap(2, kButtonUp);    // 15 -> 10
    Tap(2, kButtonLeft);  // 10 -> 14
    Tap(2, kButtonLeft);  // 14 -> 13
    Tap(3, kButtonLeft);  // 19 -> 18
    Tap(3, kButtonUp);    // 18 -> 13: players 3 and 4 on one cell
    Tap(0, kButtonDown);  // 0 -> 5
    Tap(0, kButtonA);
    Tap(1, kButtonA);     // player 2 on a pad: his pad layout
    Steps(30);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "charaselect_4p"));
    Tap(1, kButtonA);
    for (int p : {2, 3}) Tap(p, kButtonA);
    for (int i = 0; i < 200 && !(screen->GetStage() == CharacterSelect::kStageTeams && screen->IsInputActive()); ++i) Step();
    ASSERT_EQ(screen->GetStage(), CharacterSelect::kStageTeams);
    Tap(1, kButtonLeft);
    Tap(3, kButtonLeft);
    Tap(3, kButtonA);
    Steps(30);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "charaselect_4p_teams"));
}

// Each player of four on a team of his own (each starts on the team of his number), the team
// badges of the four panels in Japanese and in English: every team's name inside its badge, clear
// of the badge's round ends.
class CharaTeamBadges : public CharaGolden, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(CharaTeamBadges, EveryTeamsNameStandsInsideItsBadge) {
    const uint32_t language = file::GetLanguage();
    file::SetLanguage(GetParam());
    Gumo::SetupVersusMatch(0, 4, 0);
    pads.mappedToKeyboard = {{true, false, true, true}};
    CharacterSelect* screen = Open();
    ASSERT_EQ(screen->GetStage(), CharacterSelect::kStageCharacters);
    Tap(2, kButtonUp);
    Tap(2, kButtonLeft);
    Tap(2, kButtonLeft);
    Tap(3, kButtonLeft);
    Tap(3, kButtonUp);
    Tap(0, kButtonDown);
    Tap(0, kButtonA);
    Tap(1, kButtonA);  // player 2 on a pad: his pad layout, then his character
    Steps(30);
    Tap(1, kButtonA);
    for (int p : {2, 3}) Tap(p, kButtonA);
    for (int i = 0; i < 200 && !(screen->GetStage() == CharacterSelect::kStageTeams && screen->IsInputActive()); ++i) Step();
    ASSERT_EQ(screen->GetStage(), CharacterSelect::kStageTeams);
    Steps(30);
    file::SetLanguage(language);
    // The strip of the panels' top row (player label and team badge, y 780 to 816) at full size.
    const test::Image frame = test::CaptureFrame(1);
    test::Image row;
    row.width = 1920;
    row.height = 36;
    row.rgba.assign(frame.rgba.begin() + static_cast<std::ptrdiff_t>(780) * 1920 * 4,
                    frame.rgba.begin() + static_cast<std::ptrdiff_t>(780 + 36) * 1920 * 4);
    EXPECT_TRUE(test::MatchesGolden(row, GetParam() == 0 ? "charaselect_team_badges" : "charaselect_team_badges_en"));
}

INSTANTIATE_TEST_SUITE_P(JapaneseAndEnglish, CharaTeamBadges, ::testing::Values(0u, 1u));

}  // namespace
}  // namespace gumo::menu

