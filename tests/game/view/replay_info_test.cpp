// The replay overlays filled from a replay's header: the values of the players' panels, when they
// hide, the toggle, and the button guide's version line and pause guide.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "src/game/replay/replay_format.h"
#include "src/game/view/replay_info.h"
#include "src/graphic/sprite.h"
#include "src/system/file/archive.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

using Replay::LayerControlReplayInfo;
using Item = LayerControlReplayInfo::Item;

class ReplayInfo : public MatchViewFixture {
 protected:
  // A header of `players` players of game type `type`; every summary without a league record.
  static std::vector<u8> Header(u8 players, u8 type, u8 version = Replay::kVersion) {
    std::vector<u8> h(Replay::kImageSize, 0);
    h[Replay::Hdr::kVersion] = version;
    h[Replay::Hdr::kGameType] = type;
    h[Replay::Hdr::kPlayerCount] = players;
    return h;
  }
  static u8* Summary(std::vector<u8>& h, int k) { return h.data() + Replay::Hdr::kSummaries + Replay::Sum::kSize * k; }
  static void League(u8* s, u8 affiliation, u16 rate, u8 hometown, u32 national, u32 regional) {
    s[Replay::Sum::kLeagueByte] = affiliation;
    Replay::Put16(s + Replay::Sum::kLeagueRate, rate);
    s[Replay::Sum::kHometown] = hometown;
    Replay::Put32(s + Replay::Sum::kRanking1, national);
    Replay::Put32(s + Replay::Sum::kRanking2, regional);
  }
  // An item as the panel shows it: the message number, or the text.
  static std::string Shown(const LayerControlReplayInfo* p, int item) {
    if (p->GetItemMode(item) == 0) return "#" + std::to_string(p->GetItemMessage(item));
    std::string s;
    for (const char16_t* c = p->GetItemText(item); *c != 0; ++c) s.push_back(static_cast<char>(*c));
    return s;
  }
};

// Message numbers: rank steps 211-269 (rates 2000-2000 are step 11, 1400-1599 step 8), hometown
// id 13 is message 39 (ids 1-15 from 27), affiliations 378-392 by league byte, 74 for none.
TEST_F(ReplayInfo, PanelsShowTheLeagueProfiles) {
  std::vector<u8> h = Header(2, 1);
  League(Summary(h, 0), 3, 2000, 13, 0, 5);
  League(Summary(h, 1), 15, 1500, 0, 12, 7);
  gumo::TaskHandle task;
  task.Assign(new Replay::InfoDispTask(nullptr, h.data(), nullptr));
  const auto* info = task.As<Replay::InfoDispTask>();
  ASSERT_EQ(info->GetPanelCount(), 2u);
  const LayerControlReplayInfo* a = info->GetPanel(0);
  const LayerControlReplayInfo* b = info->GetPanel(1);
  EXPECT_FALSE(a->AreValuesHidden());
  const std::string wantA[6] = {"#221", "2000", "#39", "#380", "5", "---"};
  const std::string wantB[6] = {"#218", "1500", "#74", "#392", "---", "12"};
  for (int i = 0; i < LayerControlReplayInfo::kItems; ++i) {
    EXPECT_EQ(Shown(a, i), wantA[i]) << i;
  }
  // No hometown: "none" and no regional rank.
  for (int i = 0; i < LayerControlReplayInfo::kItems; ++i) {
    EXPECT_EQ(Shown(b, i), wantB[i]) << i;
  }
}

TEST_F(ReplayInfo, HiddenValuesAndFiveToEightPlayers) {
  struct Case {
    u8 players, type, cpu, league;
    bool hidden, enabled;
  };
  const Case cases[] = {
      {2, 1, 1, 4, true, true},    // a CPU in a two-player replay
      {2, 1, 0, 0, true, true},    // no league record
      {4, 1, 1, 4, false, true},   // a CPU with a record among four players
      {2, 4, 0, 4, true, false},   // five to eight players
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type * 100 + c.players * 10 + c.cpu);
    std::vector<u8> h = Header(c.players, c.type);
    for (int k = 0; k < c.players; ++k) League(Summary(h, k), c.league, 1800, 1, 3, 4);
    Summary(h, 0)[Replay::Sum::kCpu] = c.cpu;
    gumo::TaskHandle task;
    task.Assign(new Replay::InfoDispTask(nullptr, h.data(), nullptr));
    auto* info = task.As<Replay::InfoDispTask>();
    EXPECT_EQ(info->IsEnabled(), c.enabled);
    const LayerControlReplayInfo* p = info->GetPanel(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->AreValuesHidden(), c.hidden);
    if (c.hidden) {
      for (int i = 0; i < LayerControlReplayInfo::kItems; ++i) EXPECT_EQ(Shown(p, i), "---") << i;
    }
    info->SetShown(true);
    EXPECT_EQ(info->IsShown(), c.enabled) << "a five-to-eight-player replay shows no panels";
    task.KillTask();
    RunFrame(false);
  }
}

// Toggling twice within the "in" leaves the panels hidden once the "out" has ended.
TEST_F(ReplayInfo, ToggleTwiceWithinTheInEndsHidden) {
  std::vector<u8> h = Header(2, 1);
  gumo::TaskHandle task;
  task.Assign(new Replay::InfoDispTask(nullptr, h.data(), nullptr));
  auto* info = task.As<Replay::InfoDispTask>();
  info->Toggle();
  RunFrame(false);
  RunFrame(false);
  EXPECT_EQ(info->GetPanel(0)->GetState(), LayerControlReplayInfo::kShowing);
  info->Toggle();
  EXPECT_EQ(info->GetPanel(0)->GetState(), LayerControlReplayInfo::kHiding);
  for (int f = 0; f < 30; ++f) RunFrame(false);
  EXPECT_EQ(info->GetPanel(0)->GetState(), LayerControlReplayInfo::kHidden);
  EXPECT_FALSE(info->GetPanel(0)->GetLayer().IsVisible());
  EXPECT_FALSE(info->IsShown());
}

// The panels' labels (rank, rating, hometown, league, regional and national rank) are painted in
// the player's language: the Japanese panel is not the English one, and each matches its golden.
TEST_F(ReplayInfo, TheLabelsInEachLanguage) {
  const u32 language = gumo::file::GetLanguage();
  gumo::test::Image panels[2];
  for (u32 english = 0; english < 2; ++english) {
    gumo::file::SetLanguage(english);
    std::vector<u8> h = Header(2, 1);
    League(Summary(h, 0), 3, 2000, 13, 0, 5);
    League(Summary(h, 1), 15, 1500, 0, 12, 7);
    gumo::TaskHandle task;
    task.Assign(new Replay::InfoDispTask(nullptr, h.data(), nullptr));
    task.As<Replay::InfoDispTask>()->Toggle();
    for (int f = 0; f < 40; ++f) RunFrame(true);
    ASSERT_EQ(task.As<Replay::InfoDispTask>()->GetPanel(0)->GetState(), LayerControlReplayInfo::kShown);
    const gumo::test::Image frame = Capture();
    if (const char* dir = std::getenv("GUMO_DUMP_DIR"))
      gumo::test::WritePng(std::string(dir) + (english != 0 ? "/replay_info_en.png" : "/replay_info_ja.png"), frame);
    panels[english] = Crop(frame, 255, 625, 440, 290);  // the first player's panel
    EXPECT_TRUE(gumo::test::MatchesGolden(panels[english], english != 0 ? "replay_info_labels_en" : "replay_info_labels_ja"));
    task.KillTask();
    RunFrame(false);
  }
  gumo::file::SetLanguage(language);
  EXPECT_GT(DifferingPixels(panels[0], panels[1]), 300) << "the Japanese labels are the English ones";
}

TEST_F(ReplayInfo, ButtonGuideVersionAndPauseGuide) {
  EXPECT_EQ(Replay::InfoButtonDisp::GetSlotMember(0, false), 49);
  EXPECT_EQ(Replay::InfoButtonDisp::GetSlotMember(5, true), 58);
  EXPECT_EQ(Replay::InfoButtonDisp::GetSlotMember(6, true), -1);
  StartVersus(1, 2, 2, 0);  // a scene archive and a manager
  ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 2000));
  std::vector<u8> h = Header(2, 1, Replay::kOldVersion);
  const u32 archive = gumo::file::ArchiveOpen("gumo/gumo2P/gumo2P.narc", 0, true);
  gumo::TaskHandle task;
  task.Assign(new Replay::InfoButtonDisp(nullptr, archive, h.data(), true));
  auto* b = task.As<Replay::InfoButtonDisp>();
  EXPECT_EQ(b->GetVersionClass(), 1u);
  EXPECT_TRUE(b->ShowsPauseGuide());
  RunFrame(false);
  // In play the guide fades out a step a frame; the version plate stays.
  EXPECT_EQ(b->GetGuideAlpha(), 30);
  EXPECT_TRUE(b->GetGuide(0)->IsVisible());
  for (int f = 0; f < 40; ++f) RunFrame(false);
  EXPECT_EQ(b->GetGuideAlpha(), 0);
  EXPECT_FALSE(b->GetGuide(0)->IsVisible());
  EXPECT_TRUE(b->GetVersionPlate()->IsVisible());
  task.KillTask();
  RunFrame(false);
  std::vector<u8> eight = Header(2, 4);
  task.Assign(new Replay::InfoButtonDisp(nullptr, archive, eight.data(), false));
  EXPECT_FALSE(task.As<Replay::InfoButtonDisp>()->ShowsPauseGuide());
  gumo::file::ArchiveRelease(archive);
}

}  // namespace
}  // namespace Gumo::P2P::Testing
