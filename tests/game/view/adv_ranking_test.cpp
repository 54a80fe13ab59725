// The attract demo's ranking panel over the demo match (scene 15 headless): which top list of the
// network save block a demo takes, the pages of five rows that count down to the top every 300
// frames, and the texts on them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/game/view/adv_ranking.h"
#include "src/graphic/text/shared_font.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/bytes.h"
#include "src/system/file/localize.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

// A top list in the save block's layout: names at 34 bytes each, u16 rates at 680, positions at
// 720, the row count at 748.
void WriteTopList(u32 offset, const std::vector<std::u16string>& names, u16 firstRate) {
  u8* list = GetNetworkSaveRecord() + offset;
  std::fill(list, list + 752, u8{0});
  for (size_t i = 0; i < names.size(); ++i) {
    for (size_t k = 0; k < names[i].size(); ++k) gumo::bytes::PutLe16(list + 34 * i + 2 * k, names[i][k]);
    gumo::bytes::PutLe16(list + 680 + 2 * i, static_cast<u16>(firstRate - 10 * i));
    list[720 + i] = static_cast<u8>(i + 1);
  }
  gumo::bytes::PutLe16(list + 748, static_cast<u16>(names.size()));
}

std::vector<std::u16string> Names(int n, const char16_t* stem) {
  std::vector<std::u16string> out;
  for (int i = 1; i <= n; ++i) {
    std::u16string s = stem;
    if (i >= 10) s += static_cast<char16_t>(u'0' + i / 10);
    s += static_cast<char16_t>(u'0' + i % 10);
    out.push_back(s);
  }
  return out;
}

void SetHometownBit(bool on) {
  u32* options = GetGameSaveOptions();
  *options = on ? (*options | AdvRanking::kOptionHometownSet) : (*options & ~AdvRanking::kOptionHometownSet);
}

class RankingPanel : public MatchViewFixture {
 protected:
  void SetUp() override {
    MatchViewFixture::SetUp();
    AdvRanking::ResetSourceSelector();
    // As the host does at start-up: the run-time font's first caching, which stays (below the
    // mark that every later text draws above).
    if (gumo::SharedGlyphMark() == 0) gumo::CacheSharedFontGlyphs(&gumo::ResSharedFont::GetInstance(), u"abc", false);
    options_ = *GetGameSaveOptions();
  }
  void TearDown() override {
    *GetGameSaveOptions() = options_;
    MatchViewFixture::TearDown();
  }
  // A demo match's root and its panel after its first frames.
  AdvRanking* StartDemo() {
    if (root != nullptr) {
      root->Kill();
      root = nullptr;
      RunFrame(false);
    }
    SetupDemoMatch({1, 2});
    root = new cGumo2P(nullptr, false);
    for (int f = 0; f < 3; ++f) RunFrame(false);
    for (gumo::TaskBase* c = root->FirstChild(); c != nullptr; c = c->NextSibling())
      if (auto* a = dynamic_cast<AdvRanking*>(c)) return a;
    return nullptr;
  }
  static std::u16string Text(const gumo::SystemTextControl& c) {
    return c.Drawable() != nullptr ? std::u16string(c.Drawable()->Text()) : u"";
  }
  static bool Shown(const gumo::SystemTextControl& c) {
    return c.Drawable() != nullptr && c.Drawable()->IsVisible() && c.Drawable()->HasText();
  }
  // The lines (0-19) whose name and rate texts both show.
  static std::vector<int> ShownLines(const AdvRanking& a) {
    std::vector<int> lines;
    for (int line = 0; line < AdvRanking::kRows; ++line) {
      EXPECT_EQ(Shown(a.GetNameText(line)), Shown(a.GetRateText(line))) << line;
      if (Shown(a.GetNameText(line))) lines.push_back(line);
    }
    return lines;
  }
  u32 options_ = 0;
};

// 12 rows make pages 0-2: page 2 (rows 11 and 12, layer "Rank3") comes first; every 300 frames
// the page before it ("out" on the old layer, "in" on the new one), and after page 0 page 2
// again. Each line shows its position and name, and its rate.
TEST_F(RankingPanel, PagesCountDownToTheTopEvery300Frames) {
  const u32 language = gumo::file::GetLanguage();
  gumo::file::SetLanguage(1);  // English
  SetHometownBit(false);
  WriteTopList(AdvRanking::kNationalList, Names(12, u"Ace"), 2400);
  AdvRanking* panel = StartDemo();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->IsActive());
  gumo::TideWalkScenePlayer* scene = panel->GetScenePlayer();
  EXPECT_EQ(panel->GetSource(), 0);
  EXPECT_EQ(panel->GetRowCount(), 12);
  EXPECT_TRUE(scene->GetLayer("Ranking_panel").IsVisible());
  EXPECT_FALSE(scene->GetLayer("Ranking_panel2").IsVisible());
  EXPECT_FALSE(scene->GetLayer("Base").IsVisible());
  EXPECT_EQ(Text(panel->GetTitleText()), u"National League Top 20");
  EXPECT_EQ(Text(panel->GetNameText(0)), u"1.  Ace1");
  EXPECT_EQ(Text(panel->GetRateText(0)), u"2400");
  EXPECT_EQ(Text(panel->GetNameText(11)), u"12.  Ace12");
  EXPECT_EQ(Text(panel->GetRateText(11)), u"2290");
  EXPECT_EQ(Text(panel->GetNameText(12)), u"") << "no row 13";

  // The panel was made in the root's first frame and has run in each of the three frames.
  EXPECT_EQ(panel->GetPage(), 2);
  EXPECT_EQ(panel->GetPageTimer(), 297);
  EXPECT_TRUE(scene->GetLayer("Rank3").IsVisible());
  EXPECT_FALSE(scene->GetLayer("Rank1").IsVisible());
  EXPECT_EQ(ShownLines(*panel), (std::vector<int>{10, 11}));
  struct Step {
    u16 page;
    const char* layerIn;
    const char* layerOut;
    std::vector<int> lines;
  };
  const Step steps[] = {{1, "Rank2", "Rank3", {5, 6, 7, 8, 9}},
                        {0, "Rank1", "Rank2", {0, 1, 2, 3, 4}},
                        {2, "Rank3", "Rank1", {10, 11}}};
  for (const Step& s : steps) {
    const int left = panel->GetPageTimer();
    if (&s != &steps[0]) EXPECT_EQ(left, 300);
    for (int f = 0; f < left - 1; ++f) RunFrame(false);
    EXPECT_EQ(panel->GetPageTimer(), 1);
    EXPECT_EQ(panel->GetPage(), (&s == &steps[0] ? 2 : (&s)[-1].page));
    RunFrame(false);
    EXPECT_EQ(panel->GetPage(), s.page);
    EXPECT_EQ(panel->GetPageTimer(), 300);
    const gumo::TideWalkLayerHandle in = scene->GetLayer(s.layerIn), out = scene->GetLayer(s.layerOut);
    EXPECT_TRUE(in.IsVisible()) << s.layerIn;
    EXPECT_EQ(in.GetCurrentAnimationId(), in.GetAnimationId("in")) << s.layerIn;
    EXPECT_EQ(out.GetCurrentAnimationId(), out.GetAnimationId("out")) << s.layerOut;
    EXPECT_EQ(ShownLines(*panel), s.lines) << "page " << s.page;
  }
  gumo::file::SetLanguage(language);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// With a hometown (option bit 8) the demos take the two lists in turn, the national one first;
// the hometown list shows on its own panel and title. Without a hometown every demo takes the
// national list and leaves the selector alone. An empty list leaves the panel inactive, and
// taking it sets the selector: the next demo takes the hometown list again.
TEST_F(RankingPanel, DemosTakeTheTwoListsInTurnWithAHometown) {
  const u32 language = gumo::file::GetLanguage();
  gumo::file::SetLanguage(0);  // Japanese
  WriteTopList(AdvRanking::kNationalList, Names(20, u"N"), 3000);
  WriteTopList(AdvRanking::kHometownList, Names(7, u"H"), 1800);
  SetHometownBit(true);
  struct Expect {
    int source;
    bool selectorAfter;
    int rows;
  };
  for (const Expect& e : {Expect{0, true, 20}, Expect{1, false, 7}, Expect{0, true, 20}}) {
    AdvRanking* panel = StartDemo();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetSource(), e.source);
    EXPECT_EQ(AdvRanking::GetSourceSelector(), e.selectorAfter);
    EXPECT_TRUE(panel->IsActive());
    EXPECT_EQ(panel->GetRowCount(), e.rows);
    gumo::TideWalkScenePlayer* scene = panel->GetScenePlayer();
    EXPECT_EQ(scene->GetLayer("Ranking_panel").IsVisible(), e.source == 0);
    EXPECT_EQ(scene->GetLayer("Ranking_panel2").IsVisible(), e.source == 1);
    EXPECT_EQ(Text(panel->GetTitleText()), e.source == 0 ? u"全国リーグ　トップ20" : u"地元リーグ　トップ20");
    // 20 rows start on page 3 ("Rank4"), 7 on page 1 ("Rank2").
    EXPECT_EQ(panel->GetPage(), e.rows == 20 ? 3 : 1);
    EXPECT_EQ(Text(panel->GetNameText(e.rows - 1)), e.source == 0 ? u"20位  N20" : u"7位  H7");
  }
  SetHometownBit(false);
  for (int i = 0; i < 2; ++i) {
    AdvRanking* panel = StartDemo();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetSource(), 0);
    EXPECT_TRUE(AdvRanking::GetSourceSelector()) << "left as the last demo with a hometown set it";
  }
  SetHometownBit(true);
  WriteTopList(AdvRanking::kHometownList, {}, 0);
  for (int i = 0; i < 2; ++i) {
    AdvRanking* panel = StartDemo();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetSource(), 1);
    EXPECT_FALSE(panel->IsActive());
    EXPECT_TRUE(AdvRanking::GetSourceSelector());
    for (const char* name : {"Ranking_panel", "Ranking_panel2", "Rank1", "Rank2", "Rank3", "Rank4"})
      EXPECT_FALSE(panel->GetScenePlayer()->GetLayer(name).IsVisible()) << name;
  }
  gumo::file::SetLanguage(language);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The panel as drawn, in both languages, for a look (GUMO_DUMP_FRAMES=<folder> writes the frames):
// a full list on its last page and, with the names' own scripts, on its first.
TEST_F(RankingPanel, DrawnInBothLanguages) {
  const u32 language = gumo::file::GetLanguage();
  SetHometownBit(false);
  std::vector<std::u16string> names = Names(20, u"Player");
  names[0] = u"とてもながいなまえのプレイヤー";
  names[1] = u"ぷよ名人";
  names[2] = u"WWWWWWWWWWWWWWWW";
  WriteTopList(AdvRanking::kNationalList, names, 4980);
  for (u32 lang : {1u, 0u}) {
    gumo::file::SetLanguage(lang);
    AdvRanking* panel = StartDemo();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->IsActive());
    for (int f = 0; f < 30; ++f) RunFrame(f == 29);
    const gumo::test::Image last = Capture();
    for (int f = 0; f < 3 * 300; ++f) RunFrame(false);
    for (int f = 0; f < 30; ++f) RunFrame(f == 29);
    EXPECT_EQ(panel->GetPage(), 0);
    const gumo::test::Image first = Capture();
    if (const char* dir = std::getenv("GUMO_DUMP_FRAMES")) {
      const std::string tag = lang == 1 ? "_en" : "_ja";
      gumo::test::WritePng(std::string(dir) + "/adv_ranking_page4" + tag + ".png", last);
      gumo::test::WritePng(std::string(dir) + "/adv_ranking_page1" + tag + ".png", first);
    }
  }
  gumo::file::SetLanguage(language);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace Gumo::P2P::Testing
