// The drill guides' rules on hand-made field pictures: target marks met, left and missed, the
// reference picture that a check does not renew, frames hit by landings on their cells, and what the
// guide text shows for pairs, three- and four-piece shapes and the big piece.
#include <gtest/gtest.h>

#include "lesson/guide_overlays.h"

#include <utility>
#include <vector>

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/fever/fever_mode.h"
#include "src/game/rules/player/color_buf.h"
#include "src/game/rules/player/player.h"

namespace Gumo::Lesson {
namespace {

// Cell i: column i % 6 and row i / 6 from the top of the 6 x 12 visible field.
constexpr int Cell(int column, int row) { return column + row * 6; }

TEST(GuideMarks, ChecksAgainstTheStoredPicture) {
  GuideMarks marks(nullptr);
  GuideCells field{}, marksIn{};
  EXPECT_EQ(marks.Check(field), 3u) << "no marks set";
  marksIn[Cell(0, 11)] = 1;  // red in the bottom left corner
  marksIn[Cell(1, 11)] = 2;  // green beside it
  marks.SetMarks(marksIn.data(), true);
  marks.StoreReference(field);
  field[Cell(0, 11)] = 1;
  EXPECT_EQ(marks.Check(field), 1u) << "the red is met, the green is left";
  EXPECT_EQ(marks.Check(field), 0u) << "the reference was not stored again: the red counts as a wrong change";
  marks.SetMarks(marksIn.data(), true);
  marks.StoreReference(field);
  field[Cell(1, 11)] = 2;
  field[Cell(0, 11)] = 1;
  EXPECT_EQ(marks.Check(field), 1u) << "only the green changed: met";
  marks.StoreReference(field);
  field[Cell(0, 11)] = 1;
  EXPECT_EQ(marks.Check(field), 1u) << "no change: the red target stays";

  GuideMarks single(nullptr);
  GuideCells empty{}, one{};
  one[Cell(3, 11)] = 1;
  single.SetMarks(one.data(), true);
  single.StoreReference(empty);
  GuideCells placed{};
  placed[Cell(3, 11)] = 1;
  EXPECT_EQ(single.Check(placed), 2u) << "the last target met";
  single.SetMarks(one.data(), true);
  GuideCells elsewhere{};
  elsewhere[Cell(2, 11)] = 1;
  EXPECT_EQ(single.Check(elsewhere), 0u) << "a red beside the target";
  single.SetMarks(one.data(), false);
  EXPECT_EQ(single.Check(elsewhere), 3u) << "inactive marks";
}

// Hits are landings on frame cells, counted one a landing and cleared by every check.
TEST(GuideFrame, CountsLandingsOnItsCellsAndClearsThemOnEachCheck) {
  GuideFrame frame(nullptr);
  GuideCells mask{};
  frame.SetMask(mask.data());
  EXPECT_TRUE(frame.IsAllHit()) << "a frame without cells";
  frame.OnPieceLanded(1, 14);
  EXPECT_TRUE(frame.IsAllHit()) << "a frame without cells, a landing elsewhere";
  mask[Cell(4, 11)] = 1;  // column 5, row 14
  mask[Cell(4, 10)] = 1;  // column 5, row 13
  frame.SetMask(mask.data());
  EXPECT_EQ(frame.GetCount(), 2);
  frame.OnPieceLanded(5, 14);
  EXPECT_FALSE(frame.IsAllHit()) << "one hit of two";
  EXPECT_EQ(frame.GetHits(), 0) << "the check cleared the hit";
  frame.OnPieceLanded(5, 14);
  frame.OnPieceLanded(5, 14);
  EXPECT_TRUE(frame.IsAllHit()) << "landing twice on the same frame cell counts twice";
  EXPECT_FALSE(frame.IsAllHit()) << "the hits went with the last check";
  // Landings off the frame and outside the visible grid count nothing.
  for (auto [column, row] : {std::pair{4, 14}, {6, 13}, {5, 2}, {5, 15}, {0, 14}, {7, 13}}) frame.OnPieceLanded(column, row);
  EXPECT_EQ(frame.GetHits(), 0);
  frame.OnPieceLanded(5, 13);
  frame.OnPieceLanded(5, 14);
  frame.SetMask(mask.data());
  EXPECT_EQ(frame.GetHits(), 0) << "setting the mask clears the hits";
}

// The frame on the field of a lesson match (its own game mode, the lesson's player): pieces at
// rest to begin with, then pieces dropped into the columns (each column's lowest first); the
// field plays its falls, landings and chains while the next turn is held. Landings on frame cells
// count, one a landing; a cell landed on twice counts twice (the red lands on the frame cell and
// erases with the three reds beside it, then the yellow that landed on it falls onto the same
// cell); erasures count nothing; a frame without cells is all hit.
TEST(GuideFrame, CountsTheLandingsOfALessonField) {
  struct Piece {
    int x, y;
    u32 kind;
  };
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> frame;  // (column, row)
    std::vector<Piece> resting;
    std::vector<Piece> dropped;  // y: 0 lowest of its column, 1 above it
    int hits;
    bool allHit;
    u32 chain;  // the chain the field played
  } cases[] = {
      {"no frame cells", {}, {}, {{1, 0, 1}}, 0, true, 0},
      {"a landing on a frame cell", {{1, 14}}, {}, {{1, 0, 1}}, 1, true, 0},
      {"a landing beside the frame", {{2, 14}}, {}, {{1, 0, 1}}, 0, false, 0},
      {"one landing, two frame cells", {{1, 14}, {1, 13}}, {}, {{1, 0, 1}}, 1, false, 0},
      {"an erasure in frame cells counts nothing",
       {{1, 14}, {2, 14}, {3, 14}, {4, 14}},
       {{1, 14, 1}, {2, 14, 1}, {3, 14, 1}, {6, 14, 5}},  // the blue keeps the field from an all clear
       {{4, 0, 1}},
       1,
       false,
       1},
      {"landed on twice", {{1, 14}}, {{2, 14, 1}, {3, 14, 1}, {4, 14, 1}}, {{1, 0, 1}, {1, 1, 4}}, 2, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetMatchAudio(nullptr);
    ResetMatchFeedback();
    InitGameSettingStore();
    ResetGameSaveRecord(GetGameSaveRecord());
    SetupLessonMatch();
    const u32 rule = GetGameSetting()->rule;
    Manager manager(rule, 1);
    std::unique_ptr<GameMode::Base> mode = GameMode::CreateGameMode(rule);
    manager.SetGameMode(mode.get());
    manager.ResetMatch();
    manager.SetSeed(1);
    manager.ResetRound();
    manager.BeginPlay();
    auto* player = dynamic_cast<Player::GumoPlayerBase*>(manager.GetPlayer(GetLocalPlayerSlot()));
    ASSERT_NE(player, nullptr);
    Field::GumoFieldBase* field = player->GetField();
    field->SetTurnHold(true);  // no pair comes into play
    GuideFrame frame(nullptr);
    GuideCells mask{};
    for (auto [x, y] : c.frame) mask[Cell(x - 1, y - 3)] = 1;
    frame.SetMask(mask.data());
    GuideFrame::AttachToField(field);
    for (const Piece& p : c.resting) field->CreateObject(p.x, p.y, p.kind, Obj::kRest);
    std::uint32_t drop[12] = {};  // 6 columns x 2 rows, the upper row first
    for (const Piece& p : c.dropped) drop[(1 - p.y) * 6 + (p.x - 1)] = p.kind;
    field->DropPattern(drop, 6, 2);
    for (int i = 0; i < 600 && !(i > 0 && field->IsWaitingTurn() && !field->IsMoving()); ++i) player->Step();
    EXPECT_TRUE(field->IsWaitingTurn()) << "the field has settled";
    EXPECT_EQ(field->GetMaxChain(), c.chain);
    EXPECT_EQ(frame.GetHits(), c.hits);
    EXPECT_EQ(frame.IsAllHit(), c.allHit);
    field->SetLandCallback(nullptr, nullptr);
    manager.EndRound();
  }
}

TEST(GuideText, ShowsTheFallingPieces) {
  struct Case {
    u32 kind;
    u32 colours[4];
    u32 big;
    int shown;
    u32 expected[4];
    bool bigIcon;
  } cases[] = {
      {0x200, {1, 2, 0, 0}, 0, 2, {1, 2, 0, 0}, false},
      {769, {3, 4, 5, 0}, 0, 3, {4, 3, 5, 0}, false},   // the three-piece shape swaps its first two
      {0x302, {3, 4, 5, 0}, 0, 3, {3, 4, 5, 0}, false},
      {0x401, {1, 1, 2, 2}, 0, 4, {1, 1, 2, 2}, false},
      {1024, {1, 1, 1, 1}, 5, 4, {5, 5, 5, 5}, true},   // the big piece takes the list's colour
      {1024, {2, 2, 2, 2}, 0, 4, {2, 2, 2, 2}, true},   // ... unless the list is used up
      {0x100, {1, 0, 0, 0}, 0, 0, {0, 0, 0, 0}, false},  // one piece: nothing
      {0x500, {1, 2, 3, 4}, 0, 0, {0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    GuideText text(nullptr);
    Next::PairRecord pair;
    pair.kind = c.kind;
    for (int i = 0; i < 4; ++i) pair.colour[i] = c.colours[i];
    text.SetPair(pair, c.big);
    EXPECT_EQ(text.GetShownCount(), c.shown) << "kind " << c.kind;
    EXPECT_EQ(text.IsBig(), c.bigIcon) << "kind " << c.kind;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(text.GetShownColour(i), c.expected[i]) << "kind " << c.kind << " piece " << i;
    text.Clear();
    EXPECT_EQ(text.GetShownCount(), 0);
  }
}

// Where the icons of the guide text stand, worked out by hand from the grid rules: the first grid
// (ringed set, cells 7-11) at a, step 64; the second (plain set, cells 2-6) at b, step 60, or the
// large icon (cells 12-16) at c; rows 66 apart.
TEST(GuideText, LaysTheIconsOutByTheTextLanguage) {
  struct Icon {
    int cell;
    float x, y;
  };
  struct Case {
    const char* name;
    u32 language, kind;
    u32 colours[4];
    int box;
    std::vector<Icon> icons;
  } cases[] = {
      {"English pair", 1, 0x200, {1, 2, 0, 0}, 0, {{7, 342, -5}, {8, 406, -5}, {2, 138, -5}, {3, 198, -5}}},
      {"German pair", 5, 0x200, {4, 4, 0, 0}, 0, {{10, 342, -5}, {10, 406, -5}, {5, 138, -5}, {5, 198, -5}}},
      {"Japanese three", 0, 0x302, {3, 4, 5, 0}, 1,
       {{9, 20, -5}, {10, 20, 61}, {11, 84, 61}, {4, 199, -5}, {5, 199, 61}, {6, 259, 61}}},
      {"Korean four", 3, 0x401, {1, 1, 2, 2}, 1,
       {{7, 20, -5}, {7, 84, -5}, {8, 20, 61}, {8, 84, 61}, {2, 199, -5}, {2, 259, -5}, {3, 199, 61}, {3, 259, 61}}},
      {"Chinese big", 7, 1024, {5, 5, 5, 5}, 1,
       {{11, 296, -5}, {11, 360, -5}, {11, 296, 61}, {11, 360, 61}, {16, 58, -3}}},
      {"traditional Chinese pair", 2, 0x200, {2, 3, 0, 0}, 0, {{8, 296, -5}, {9, 360, -5}, {3, 60, -5}, {4, 120, -5}}},
      {"English big", 1, 1024, {2, 2, 2, 2}, 1, {{8, 342, -5}, {8, 406, -5}, {8, 342, 61}, {8, 406, 61}, {13, 136, -3}}},
      {"no first colour", 1, 0x200, {0, 2, 0, 0}, -1, {}},
      {"one piece", 1, 0x100, {1, 0, 0, 0}, -1, {}},
      {"five pieces", 0, 0x500, {1, 2, 3, 4}, -1, {}},
  };
  for (const Case& c : cases) {
    const GuideTextLayout l = LayoutGuideText(c.kind, c.colours, c.language);
    EXPECT_EQ(l.box, c.box) << c.name;
    ASSERT_EQ(l.count, static_cast<int>(c.icons.size())) << c.name;
    for (int i = 0; i < l.count; ++i) {
      EXPECT_EQ(l.icons[i].cell, c.icons[i].cell) << c.name << " icon " << i;
      EXPECT_FLOAT_EQ(l.icons[i].x, c.icons[i].x) << c.name << " icon " << i;
      EXPECT_FLOAT_EQ(l.icons[i].y, c.icons[i].y) << c.name << " icon " << i;
      EXPECT_FLOAT_EQ(l.icons[i].size, c.icons[i].cell >= 12 ? 138.0f : 74.0f) << c.name << " icon " << i;
    }
  }
}

}  // namespace
}  // namespace Gumo::Lesson
