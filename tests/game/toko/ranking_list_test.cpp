// The challenge ranking list headless, stepped one Update at a time: the rows of modes 0 and 1
// start one frame apart, mode 2 slides the rows below the new entry frame by frame onto the next
// display row while row 9 fades, mode 3 takes one display row a frame and stops the list; the
// rows' rank marks, values, letters and language layout; the name cursor's motions.
//
// Hand-worked numbers: the display rows' anchors of the generated list ("pos01"-"pos10" of
// "list_pos", tools/assetgen/gen_toko.cpp) stand at x 1250 (menu) or 960 (result) and y 250, 322,
// 394, 462, 526, 590, 654, 718, 782, 846; so the slide vectors are (0, 72) for rows 0 and 1,
// (0, 68) for row 2 and (0, 64) for rows 3-9. A row's "in" lasts 10 frames, its "out" 8, the
// cursor's motions 8.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "src/game/match/game_setting.h"
#include "src/game/toko/challenge_records.h"
#include "src/game/toko/ranking_list.h"
#include "src/game/toko/ranking_result.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/task.h"
#include "src/system/file/localize.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::Toko {
namespace {

using P2P::Testing::MatchViewFixture;

constexpr float kRowY[10] = {250, 322, 394, 462, 526, 590, 654, 718, 782, 846};
constexpr float kMenuX = 1250, kResultX = 960;
constexpr int kInFrames = 10, kOutFrames = 8, kCursorFrames = 8;

struct ListOwner final : gumo::TaskBase {
  ListOwner() : TaskBase(1, nullptr) {}
};

int RowCell(const gumo::TideWalkLayerHandle& layer, const char* cast) {
  const gumo::TideWalkCastHandle c = layer.GetCast(cast);
  TideWalk::ImageCast* image = c ? c.Get()->AsImage() : nullptr;
  return image != nullptr ? image->GetCellIndex(0) : -1;
}
bool CastShown(const gumo::TideWalkLayerHandle& layer, const char* cast) {
  const gumo::TideWalkCastHandle c = layer.GetCast(cast);
  return c && !c.Get()->IsHidden();
}
float WorldX(const gumo::TideWalkLayerHandle& layer, const char* cast) {
  float p[2] = {0, 0};
  layer.GetCast(cast).GetWorldPositionAndScale(p, nullptr);
  return p[0];
}

class RankingListTest : public MatchViewFixture {
 protected:
  void SetUp() override {
    MatchViewFixture::SetUp();
    gumo::file::SetLanguage(1);
    ResetAdditionalSaveRecord(GetAdditionalSaveRecord());
    ResetChallengeMemory();
    owner_ = new ListOwner();
  }
  void TearDown() override {
    list_.reset();
    owner_->Kill();
    RunFrame(false);
    gumo::file::SetLanguage(1);
    ResetChallengeMemory();
    MatchViewFixture::TearDown();
  }
  // A score list of group 1, setting 0 with `count` records: score 100000 - 100 n, names "A" + n.
  static void FillScores(int count) {
    u8* list = ChallengeList(GetAdditionalSaveRecord(), kChallengeScore, 1, 0);
    for (int n = 0; n < count; ++n) {
      ChallengeRecord r;
      r.value = 100000 - 100 * static_cast<u32>(n);
      r.name[0] = static_cast<u8>(n % 26);
      r.name[1] = 0;
      r.name[2] = static_cast<u8>(26 + n % 10);
      r.bestChain = static_cast<u8>(n % 9);
      r.character = static_cast<std::int8_t>(n % 24);
      r.flags = static_cast<u8>(1 | (n == 4 ? 2 : 0));
      WriteChallengeRecord(list, n, r);
    }
  }
  ChallengeRankingList* Make(ChallengeRankingList::Kind kind, i32 challenge = kChallengeScore) {
    GameSettingRecord g = *GetGameSetting();
    g.challengeKind = challenge;
    SetGameSetting(g);
    list_ = std::make_unique<ChallengeRankingList>(owner_, kind, 38);
    list_->SetKind(challenge);
    list_->SetGroup(1);
    list_->SetListIndex(0);
    return list_.get();
  }
  // Updates until the mode is done (at most `max`), counting them.
  int UpdatesUntilDone(int max = 200) {
    for (int n = 1; n <= max; ++n) {
      list_->Update();
      if (list_->IsDone()) return n;
    }
    return -1;
  }
  ListOwner* owner_ = nullptr;
  std::unique_ptr<ChallengeRankingList> list_;
};

// Where a result shows and what the rows around it show before it slides in, by the rules: rank 0
// takes display row 0 and rows 0-9 show entries 1-10; rank 150 display row 6 with entries 147-149
// above it and 151 onwards below; ranks 298 and 299 rows 7 and 8, row 9 showing the last entry
// 300; rank 300 row 9 with entries 294-299 above.
TEST(RankingResultRows, DisplayRowFirstIndexAndTheRowsAroundTheEntry) {
  struct Case {
    int rank, displayRow, first;
    std::array<int, 10> records;
  };
  const Case cases[] = {
      {0, 0, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {1, 1, 3, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {5, 5, 3, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10}},
      {6, 6, 3, {0, 1, 2, 3, 4, 5, 7, 8, 9, 10}},
      {150, 6, 147, {0, 1, 2, 147, 148, 149, 151, 152, 153, 154}},
      {296, 6, 293, {0, 1, 2, 293, 294, 295, 297, 298, 299, 300}},
      {298, 7, 294, {0, 1, 2, 294, 295, 296, 297, 299, 300, 301}},
      {299, 8, 294, {0, 1, 2, 294, 295, 296, 297, 298, 300, 301}},
      {300, 9, 294, {0, 1, 2, 294, 295, 296, 297, 298, 299, 301}},  // row 9 (past the list) stands aside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rank);
    EXPECT_EQ(ResultDisplayRow(c.rank), c.displayRow);
    EXPECT_EQ(ResultFirstIndex(c.rank), c.first);
    for (int row = 0; row < 10; ++row) EXPECT_EQ(ResultRowRecord(row, c.first, c.rank), c.records[static_cast<size_t>(row)]) << row;
  }
}

// Mode 0: after the first update every row is hidden; in update k (2 to 11) row k - 2 comes in on
// its display row; the list is done once the last row's "in" has ended, at update 11 + 10.
TEST_F(RankingListTest, ModeZeroStartsTheRowsOneFrameApart) {
  FillScores(12);
  ChallengeRankingList* list = Make(ChallengeRankingList::kMenu);
  list->SetFirstIndex(0);
  list->RefreshRows();
  list->SetVisible(true);
  list->SetMode(0);
  for (int k = 1; k <= 11; ++k) {
    SCOPED_TRACE(k);
    list->Update();
    for (int i = 0; i < 10; ++i) {
      const ChallengeRankingList::RowView v = list->GetRowView(i);
      const bool started = i <= k - 2;
      EXPECT_EQ(v.shown, started) << "row " << i;
      if (!started) continue;
      EXPECT_EQ(v.motion, "in") << "row " << i;
      EXPECT_FLOAT_EQ(v.x, kMenuX) << "row " << i;
      EXPECT_FLOAT_EQ(v.y, kRowY[i]) << "row " << i;
      EXPECT_EQ(v.alpha, 255) << "row " << i;
    }
    EXPECT_FALSE(list->IsDone());
  }
  EXPECT_EQ(UpdatesUntilDone(), kInFrames) << "done with the last row's in, at update 21";
  EXPECT_EQ(list->RowText(0), "1 AA0 00100000 0");
  EXPECT_EQ(list->RowText(9), "10 JA9 00099100 0");
}

// Mode 1 (a result that reached no rank): the player's row stands in for row 9 and comes in on
// display row 9 in the tenth frame; row 9 stays hidden.
TEST_F(RankingListTest, ModeOnePutsThePlayersRowInPlaceOfRowNine) {
  FillScores(300);
  ChallengeRankingList* list = Make(ChallengeRankingList::kResult);
  list->ShowResult(300);
  EXPECT_EQ(list->GetPlayerDisplayRow(), 9);
  list->RefreshRows();
  list->SetVisible(true);
  list->SetMode(1);
  for (int k = 1; k <= 11; ++k) list->Update();
  EXPECT_FALSE(list->GetRowView(9).shown);
  const ChallengeRankingList::RowView you = list->GetRowView(ChallengeRankingList::kPlayerRow);
  EXPECT_TRUE(you.shown);
  EXPECT_EQ(you.motion, "in");
  EXPECT_FLOAT_EQ(you.x, kResultX);
  EXPECT_FLOAT_EQ(you.y, kRowY[9]);
  EXPECT_EQ(UpdatesUntilDone(), kInFrames);
  // Rows 3-8 show entries 294-299, the player's row entry 300 with its "OUT".
  EXPECT_EQ(list->RowText(3).substr(0, 4), "295 ");
  EXPECT_EQ(list->RowText(8).substr(0, 4), "300 ");
  EXPECT_EQ(list->PlayerRowText().substr(0, 3), "-- ");
}

// Mode 2 frame by frame: the rows from the player's display row down move by their slide vector x
// (update - 1) / 5 while row 9 fades by 51 a frame; in update 7 row 9 goes and the player's row
// comes in on its display row; done 10 frames later. The rows keep the slide.
TEST_F(RankingListTest, ModeTwoSlidesTheRowsBelowTheNewEntry) {
  struct Case {
    int rank;
    int playerRow;
  };
  for (const Case c : {Case{1, 1}, Case{150, 6}}) {
    SCOPED_TRACE(c.rank);
    ResetAdditionalSaveRecord(GetAdditionalSaveRecord());
    FillScores(200);
    ChallengeRankingList* list = Make(ChallengeRankingList::kResult);
    list->ShowResult(c.rank);
    ASSERT_EQ(list->GetPlayerDisplayRow(), c.playerRow);
    list->RefreshRows();
    list->SetVisible(true);
    list->SetPlayerRowVisible(false);
    list->SetMode(0);
    ASSERT_GT(UpdatesUntilDone(), 0);
    list->SetMode(2);
    // Each row's vector (its y step) by the rule: rows 0 and 1 pos02 - pos01, row 2 pos04 - pos03,
    // rows 3-9 pos06 - pos05.
    const float step[10] = {72, 72, 68, 64, 64, 64, 64, 64, 64, 64};
    for (int k = 1; k <= 6; ++k) {
      SCOPED_TRACE(k);
      list->Update();
      EXPECT_EQ(list->GetSlideCounter(), k - 1);
      for (int i = 0; i < 10; ++i) {
        const ChallengeRankingList::RowView v = list->GetRowView(i);
        const float expected = i >= c.playerRow ? kRowY[i] + step[i] * static_cast<float>(k - 1) / 5.0f : kRowY[i];
        EXPECT_FLOAT_EQ(v.y, expected) << "row " << i;
        EXPECT_FLOAT_EQ(v.x, kResultX) << "row " << i;
      }
      EXPECT_TRUE(list->GetRowView(9).shown);
      EXPECT_EQ(list->GetRowView(9).alpha, 255 - 51 * (k - 1)) << "row 9 fades";
      EXPECT_EQ(list->GetRowView(8).alpha, 255);
      EXPECT_FALSE(list->GetRowView(ChallengeRankingList::kPlayerRow).shown);
    }
    // Each moved row now stands on the next display row.
    for (int i = c.playerRow; i < 9; ++i) EXPECT_FLOAT_EQ(list->GetRowView(i).y, kRowY[i + 1]) << "row " << i;
    list->Update();  // update 7
    EXPECT_FALSE(list->GetRowView(9).shown);
    const ChallengeRankingList::RowView you = list->GetRowView(ChallengeRankingList::kPlayerRow);
    EXPECT_TRUE(you.shown);
    EXPECT_EQ(you.motion, "in");
    EXPECT_FLOAT_EQ(you.y, kRowY[c.playerRow]);
    EXPECT_EQ(UpdatesUntilDone(), kInFrames);
    list->Update();
    EXPECT_FLOAT_EQ(list->GetRowView(8).y, kRowY[9]) << "the slide stays";
  }
}

// Mode 3 after a slide: display row d plays "out" in update d + 2 with the row shown there (rows
// above the entry, the player's row on it, the row above below it); done and stopped once the
// last "out" has ended (update 11 + 8); a stopped list stays as it is until the next mode.
TEST_F(RankingListTest, ModeThreeTakesOneDisplayRowAFrameAndStops) {
  FillScores(200);
  ChallengeRankingList* list = Make(ChallengeRankingList::kResult);
  list->ShowResult(4);
  list->RefreshRows();
  list->SetVisible(true);
  list->SetPlayerRowVisible(false);
  list->SetMode(0);
  ASSERT_GT(UpdatesUntilDone(), 0);
  list->SetMode(2);
  ASSERT_GT(UpdatesUntilDone(), 0);
  list->SetMode(3);
  list->Update();  // "list_pos" goes out; no row yet
  for (int i = 0; i < 10; ++i) EXPECT_NE(list->GetRowView(i).motion, "out") << "row " << i;
  // Display row d shows: d < 4 row d, 4 the player's row, d > 4 row d - 1.
  auto shownAt = [](int d) { return d < 4 ? d : d == 4 ? ChallengeRankingList::kPlayerRow : d - 1; };
  for (int d = 0; d < 10; ++d) {
    SCOPED_TRACE(d);
    list->Update();
    EXPECT_EQ(list->GetRowView(shownAt(d)).motion, "out");
    if (d < 9) EXPECT_NE(list->GetRowView(shownAt(d + 1)).motion, "out");
  }
  EXPECT_EQ(list->GetRowView(9).motion, "in") << "row 9 went in the slide and does not play";
  EXPECT_EQ(UpdatesUntilDone(), kOutFrames);
  EXPECT_TRUE(list->IsStopped());
  const ChallengeRankingList::RowView before = list->GetRowView(0);
  list->Update();
  EXPECT_FLOAT_EQ(list->GetRowView(0).y, before.y);
  list->SetMode(0);
  EXPECT_FALSE(list->IsStopped());
}

// The rank marks, values and letters of a row: medals for the top three, the number with its mark
// after, the "qd" icon, empty entries as "-" and no value; the time challenge's times with the
// time's place of the value; the rank mark after the number in Japanese, before it in English.
TEST_F(RankingListTest, RowsShowTheirRankValueAndLayout) {
  struct Case {
    uint32_t language;
    i32 kind;
    float rankMarkX, valueX;  // world x of "rank_th" and "scoretime_num" (menu list at 1250)
  };
  for (const Case c : {Case{1, kChallengeScore, 1250 - 578, 1250 + 190}, Case{0, kChallengeScore, 1250 - 490, 1250 + 190},
                       Case{1, kChallengeTime, 1250 - 578, 1250 + 150}}) {
    SCOPED_TRACE(c.language);
    SCOPED_TRACE(c.kind);
    gumo::file::SetLanguage(c.language);
    ResetAdditionalSaveRecord(GetAdditionalSaveRecord());
    if (c.kind == kChallengeScore) {
      FillScores(6);
    } else {
      u8* times = ChallengeList(GetAdditionalSaveRecord(), kChallengeTime, 1, 0);
      ChallengeRecord r;
      r.value = 3723;  // 1 minute, 2 seconds and 3 frames: 01:02.05
      r.flags = 1;
      WriteChallengeRecord(times, 0, r);
    }
    ChallengeRankingList* list = Make(ChallengeRankingList::kMenu, c.kind);
    list->SetFirstIndex(0);
    list->RefreshRows();
    list->SetVisible(true);
    list->SetMode(0);
    ASSERT_GT(UpdatesUntilDone(), 0);
    list->Update();
    // Row 3 (rank 4) of the score list: its number with the mark; rows 0-2 their medal cells.
    if (c.kind == kChallengeScore) {
      EXPECT_EQ(list->RowText(3), "4 DA3 00099700 3");
      EXPECT_EQ(list->RowText(4), "5 EA4 00099600 4");
      EXPECT_EQ(list->RowText(7), "8 --- 00000000 0") << "an empty entry";
    } else {
      EXPECT_EQ(list->RowText(0), "1 AAA 01:02.05 0");
      EXPECT_EQ(list->RowText(1), "2 --- --:--.-- 0") << "an empty entry";
    }
    // The rank marks: medal cells 0-2 without a number, then cell 3 with the number and its mark.
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const gumo::TideWalkLayerHandle row = list->GetRowLayer(i);
      ASSERT_TRUE(row);
      EXPECT_EQ(RowCell(row, "rank_base"), i < 3 ? i : 3);
      EXPECT_EQ(CastShown(row, "rank_num"), i >= 3);
      EXPECT_EQ(CastShown(row, "rank_th"), i >= 3);
    }
    const gumo::TideWalkLayerHandle row3 = list->GetRowLayer(3);
    EXPECT_FLOAT_EQ(WorldX(row3, "rank_th"), c.rankMarkX) << "the language's place of the rank mark";
    EXPECT_FLOAT_EQ(WorldX(row3, "scoretime_num"), c.valueX) << "the kind's place of the value";
    if (c.kind == kChallengeScore) {
      EXPECT_TRUE(CastShown(list->GetRowLayer(4), "icon_qd")) << "entry 4 has the qd rule";
      EXPECT_FALSE(CastShown(row3, "icon_qd"));
    }
    // The value titles: cell 1 for a time, 0 for a score.
    EXPECT_EQ(RowCell(list->GetScenePlayer()->GetLayer("list_pos"), "menu_title2"), c.kind == kChallengeTime ? 1 : 0);
    // Letters: three layers per row on the row's name anchors.
    const gumo::TideWalkLayerHandle letter = list->GetLetterLayer(3, 0);
    ASSERT_TRUE(letter);
    EXPECT_EQ(std::string(letter.Get()->GetCurrentAnimationName()), "normal");
    float at[2] = {0, 0};
    letter.GetCast("null_all").GetWorldPositionAndScale(at, nullptr);
    EXPECT_FLOAT_EQ(at[0], 1250 - 350);
    EXPECT_FLOAT_EQ(at[1], kRowY[3]);
    EXPECT_NE(list->GetRowLayer(1).Get(), list->GetRowLayer(0).Get()) << "each row its own copy";
    for (int i : {0, 1, 9}) EXPECT_EQ(list->GetRowLayer(i).Get()->GetName(), "list_menu") << "a copy of the menu's row, " << i;
  }
}

// The templates (the letter, the end mark, the cursor) stay hidden: nothing of the list stands
// at the scene's origin once the rows are in.
TEST_F(RankingListTest, TheTemplatesStayHidden) {
  FillScores(12);
  for (const ChallengeRankingList::Kind kind : {ChallengeRankingList::kMenu, ChallengeRankingList::kResult}) {
    SCOPED_TRACE(kind);
    ChallengeRankingList* list = Make(kind);
    if (kind == ChallengeRankingList::kResult) list->ShowResult(20);
    list->RefreshRows();
    list->SetVisible(true);
    list->SetMode(0);
    ASSERT_GT(UpdatesUntilDone(), 0);
    for (const auto& l : list->GetScenePlayer()->GetScene()->Layers()) {
      if (l->IsHidden()) continue;
      for (uint32_t k = 0; k < l->GetCastCount(); ++k) {
        const TideWalk::CastRef& c = l->GetCast(k);
        float p[2] = {0, 0};
        gumo::TideWalkCastHandle(c).GetWorldPositionAndScale(p, nullptr);
        EXPECT_FALSE(p[0] < 1 && p[1] < 1 && !c->IsHidden() && c->AsImage() != nullptr)
            << "layer " << l->GetName() << " cast " << c->GetName() << " at the origin";
      }
    }
  }
}

// The name cursor: "in" when it comes, then "loop"; a letter step down kicks "press_under", up
// "press_top", each back to "loop"; the end of the entry plays "out" and hides it. Letters wrap
// over the 69 of the alphabet.
TEST_F(RankingListTest, TheNameCursorPlaysItsMotions) {
  FillScores(3);
  ChallengeRankingList* list = Make(ChallengeRankingList::kResult, kChallengeScore);
  list->ShowResult(0);
  list->RefreshRows();
  list->SetVisible(true);
  list->SetNameCursorVisible(false);
  list->SetMode(0);
  ASSERT_GT(UpdatesUntilDone(), 0);
  list->SelectNameSlot(0);
  list->SetNameCursorVisible(true);
  EXPECT_EQ(list->GetCursorState(), ChallengeRankingList::kCursorIn);
  for (int f = 0; f < kCursorFrames + 1; ++f) list->Update();
  EXPECT_EQ(list->GetCursorState(), ChallengeRankingList::kCursorLoop);
  list->ChangeLetter(0, -1);
  EXPECT_EQ(list->GetCursorState(), ChallengeRankingList::kCursorPressTop);
  EXPECT_EQ(list->GetLetter(0), 68) << "below A wraps to ~";
  for (int f = 0; f < kCursorFrames + 1; ++f) list->Update();
  EXPECT_EQ(list->GetCursorState(), ChallengeRankingList::kCursorLoop);
  list->ChangeLetter(0, 1);
  EXPECT_EQ(list->GetCursorState(), ChallengeRankingList::kCursorPressUnder);
  EXPECT_EQ(list->GetLetter(0), 0) << "above ~ wraps to A";
  list->SelectNameSlot(3);
  EXPECT_EQ(std::string(list->GetEndMark().Get()->GetCurrentAnimationName()), "select");
  EXPECT_EQ(std::string(list->GetLetterLayer(ChallengeRankingList::kPlayerRow, 0).Get()->GetCurrentAnimationName()), "normal");
  EXPECT_TRUE(list->GetNameCursor().GetCast("tab_arrow_right0").Get()->IsHidden()) << "no arrows on the end mark";
  list->EndNameEntry();
  EXPECT_EQ(list->GetCursorState(), ChallengeRankingList::kCursorOut);
  EXPECT_FALSE(list->GetEndMark().IsVisible());
  for (int f = 0; f < kCursorFrames + 1; ++f) list->Update();
  EXPECT_FALSE(list->GetNameCursor().IsVisible());
}

// The ranking result's title and rule line are cells: the title's logo by the kind (2 the
// official challenge, 0 the score challenge, 1 the time challenge), the time limit's cell (its
// index in 60, 90, 120, 180, 240 seconds) or the score target's (in 5,000, 9,000, 20,000, ...),
// and the handicap level's cell 0-4, which the official challenge hides once the list comes in.
TEST_F(RankingListTest, TheResultShowsTheCellsOfItsKindSettingAndLevel) {
  struct Case {
    i32 kind;
    u16 seconds;
    u32 target;
    u16 level;
    int logo;
    const char* number;
    int cell;
  };
  const Case cases[] = {{kChallengeScore, 90, 0, 2, 0, "time_num", 1},
                        {kChallengeTime, 60, 20000, 4, 1, "score_num", 2},
                        {kChallengeOfficial, 120, 0, 0, 2, "time_num", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ResetGumo2ModeSetting();
    Gumo2ModeSetting rules = *GetGumo2ModeSetting();
    rules.challengeTimeLimit = c.seconds;
    rules.challengeTargetScore = c.target;
    SetGumo2ModeSetting(rules);
    GameSettingRecord g = *GetGameSetting();
    g.challengeKind = c.kind;
    SetGameSetting(g);
    PlayerSettingRecord p = *GetPlayerSetting(0);
    p.character = 3;
    p.flags = static_cast<u16>((p.flags & ~kFlagHandicapMask) | c.level);
    SetPlayerSetting(0, p);
    auto* result = new ChallengeRankingResultTask(owner_);
    gumo::TideWalkScenePlayer* scene = result->GetScenePlayer();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(RowCell(scene->GetLayer("index"), "logo2"), c.logo);
    EXPECT_EQ(RowCell(scene->GetLayer("rule"), c.number), c.cell);
    EXPECT_EQ(RowCell(scene->GetLayer("rule"), "lv"), c.level);
    EXPECT_EQ(std::string(scene->GetLayer("rule").Get()->GetCurrentAnimationName()), c.kind == kChallengeTime ? "score" : "time");
    result->Start();
    for (int f = 0; f < 60 && result->GetState() < 3; ++f) RunFrame(false);
    EXPECT_GE(result->GetState(), 2u);
    EXPECT_EQ(CastShown(scene->GetLayer("rule"), "lv"), c.kind != kChallengeOfficial);
    result->Kill();
    RunFrame(false);
  }
}

}  // namespace
}  // namespace Gumo::Toko
