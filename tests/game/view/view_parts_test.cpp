// Parts of the match view on the recording device: what they draw and where, against values
// worked out by hand from the layouts of the field panel, pieces, next pieces, warnings, score,
// boost icon and chain hint, and the layout constants of the view for three to eight players.
#include <gtest/gtest.h>

#include <cmath>

#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/game/replay/replay_record.h"
#include "src/game/rules/field/field.h"
#include "src/game/skin/gumo_skin.h"
#include "src/game/view/boost_icon.h"
#include "src/game/view/chain_hint.h"
#include "src/game/view/field_bg.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/field_pieces.h"
#include "src/game/view/layout8p.h"
#include "src/game/view/next_pieces.h"
#include "src/game/view/piece_draw.h"
#include "src/game/view/scene_cells.h"
#include "src/game/view/score_panel.h"
#include "src/game/view/stage_bg.h"
#include "src/game/view/warning_panel.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/platform/gpu/recording_device.h"
#include "src/system/core/task.h"
#include "tests/game/rules/field/test_owner.h"

namespace Gumo::P2P {
namespace {

class ViewParts : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dev = std::make_unique<gumo::gpu::RecordingDevice>(1920, 1080);
    rec_ = dev.get();
    ASSERT_TRUE(gumo::CreateGraphicDeviceWith(std::move(dev)));
    gumo::SetFramePacer([] { return 1; });
    gumo::SetMainWindowHandle(nullptr);
    gumo::CreateGraphic();
    g_ = gumo::GetGraphic();
    g_->BeginFrame();
    g_->SelectScreen(0, true);
    gumo::TaskManager::Init();
    InitGameSettingStore();
    rec_->ClearLog();
  }
  void TearDown() override {
    gumo::TaskManager::Term();
    gumo::DestroyGraphic();
    gumo::ReleaseGraphicDevice();
    gumo::SetFramePacer(nullptr);
  }
  // Every vertex staged so far, in the order staged (four a quad; positions as handed to the
  // renderer).
  std::vector<gumo::gpu::Vertex> Vertices() {
    g_->FlushBatches();
    std::vector<gumo::gpu::Vertex> out;
    for (const auto& d : rec_->draws) out.insert(out.end(), d.vertices.begin(), d.vertices.end());
    return out;
  }
  gumo::Graphic* g_ = nullptr;
  gumo::gpu::RecordingDevice* rec_ = nullptr;
};

// The digit whose number cell starts at texel u (the cells lie in two rows of five).
int DigitAt(float u, float v) {
  const SkinCellRect* cells = GetNumberCells();
  for (int d = 0; d < 10; ++d)
    if (std::fabs(cells[d].u - u) < 0.5f && std::fabs(cells[d].v - v) < 0.5f) return d;
  return -1;
}

TEST_F(ViewParts, DrawNumberPlacesDigitsByDivisor) {
  GumoField2P panel(nullptr, 0, 0, -1);
  gumo::ResTex* none = nullptr;
  g_->SetTexture(none);
  g_->SetTextureInverseSize(512, 512);
  const struct {
    u32 value, divisor;
    bool zeros;
    std::vector<std::pair<int, int>> places;  // (place, digit) drawn
  } cases[] = {
      {7, 100, false, {{2, 7}}},
      {7, 100, true, {{0, 0}, {1, 0}, {2, 7}}},
      {1234, 100, false, {{0, 9}, {1, 3}, {2, 4}}},  // a place holds at most 9
      {0, 10, false, {{1, 0}}},                      // the last place always shows
  };
  for (const auto& c : cases) {
    rec_->ClearLog();
    panel.DrawNumber(100, 50, 0, c.value, c.divisor, 0, c.zeros, GetNumberCells());
    const std::vector<gumo::gpu::Vertex> v = Vertices();
    ASSERT_EQ(v.size(), c.places.size() * 4) << c.value << "/" << c.divisor;
    for (size_t i = 0; i < c.places.size(); ++i) {
      const gumo::gpu::Vertex& tl = v[i * 4];
      EXPECT_FLOAT_EQ(tl.x, 100 + 48.0f * static_cast<float>(c.places[i].first)) << c.value;
      EXPECT_EQ(DigitAt(tl.tex[0] * 512, tl.tex[1] * 512), c.places[i].second) << c.value;
    }
  }
}

TEST_F(ViewParts, CellToScreenAndTheNextPieceAnchor) {
  const struct {
    u32 mode;
    float dx, dy;
  } cases[] = {{0, 64, 60}, {1, 128, 120}, {2, 40, 40}};
  for (const auto& c : cases) {
    GumoField2P panel(nullptr, 0, 1, -1);
    panel.SetCellSizeMode(c.mode);
    const Vec2 a = panel.CellToScreen({0, 0}), b = panel.CellToScreen({1, 1});
    EXPECT_FLOAT_EQ(a.x, 1248);
    EXPECT_FLOAT_EQ(a.y, 159);
    EXPECT_FLOAT_EQ(b.x - a.x, c.dx) << "mode " << c.mode;
    EXPECT_FLOAT_EQ(b.y - a.y, c.dy) << "mode " << c.mode;
  }
  GetGameSetting()->rule = 2;  // no parts: only the panel's own set-up
  for (u8 slot : {0, 1}) {
    GumoField2P panel(nullptr, 0, slot, -1);
    panel.Setup();
    EXPECT_FLOAT_EQ(panel.GetNextAnchor().x, slot == 0 ? 714.0f : 1110.0f);
    EXPECT_FLOAT_EQ(panel.GetNextAnchor().y, 582.0f);
    EXPECT_FLOAT_EQ(panel.GetTopCentre().x, slot == 0 ? 472.0f : 1448.0f);
    EXPECT_FLOAT_EQ(panel.GetTopCentre().y, 157.0f);
  }
}

TEST_F(ViewParts, PanelsWithoutAPlayerRefuseToDraw) {
  GumoField2P panel(nullptr, 1, 1, -1);
  panel.Update();  // no match manager: no player
  EXPECT_FALSE(panel.IsVisible());
  EXPECT_FALSE(panel.BeginPartDraw({0, 0}));
  EXPECT_FALSE(panel.BeginFieldDraw({0, 0}));
  EXPECT_FALSE(panel.BeginScaledPartDraw({0, 0}));
  EXPECT_EQ(g_->GetMatrixDepth(), 0);
}

// A piece flying free turns about its own offset (half the size it had when it came free): one
// that came free at half size is drawn from its position less a quarter cell, and a quarter turn
// swings it about that point.
TEST_F(ViewParts, FreePiecesTurnAboutTheirOwnOffset) {
  fieldtest::TestTuning tuning;
  Field::SetTuningSource(&tuning);
  fieldtest::TestOwner owner;
  Field::GumoFieldBase field(&owner);
  owner.field = &field;
  GumoField2P panel(nullptr, 0, 0, -1);
  panel.SetCellSizeMode(0);
  g_->SetTextureInverseSize(1152, 1280);
  const struct {
    float offset;
    uint16_t angle;
  } cases[] = {{0.5f, 0}, {0.25f, 0}, {0.25f, 0x4000}};
  for (const auto& c : cases) {
    Obj::GumoObjBase* piece = field.CreateObject(2, 5, 1, Obj::kRest);
    ASSERT_NE(piece, nullptr);
    piece->SetPosition({2, 3});
    piece->SetCenterOffset({c.offset, c.offset});
    piece->SetAngle(c.angle);
    rec_->ClearLog();
    gumo::GraphicBegin(2);
    panel.DrawObjectCell(*piece);
    gumo::GraphicEnd();
    const std::vector<gumo::gpu::Vertex> v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    // The corner that starts at the top left (field pixels, y down), turned about the position.
    const float px = 2 * 64, py = 3 * 60, dx = -c.offset * 64, dy = -c.offset * 60;
    const float x = c.angle == 0 ? px + dx : px + dy, y = c.angle == 0 ? py + dy : py - dx;
    EXPECT_NEAR(v[0].x, x, 1e-2f) << c.offset << "/" << c.angle;
    EXPECT_NEAR(-v[0].y, y, 1e-2f) << c.offset << "/" << c.angle;
  }
  Field::SetTuningSource(nullptr);
}

TEST_F(ViewParts, BevelFollowsTheTilt) {
  const struct {
    uint16_t angle;
    int level;
    bool flipped;
  } cases[] = {{0, 6, false}, {16384, 0, true}, {32768, 6, true}, {8192, 3, false}, {49152, 0, false}, {60000, 3, false}};
  for (const auto& c : cases) {
    int level = -1;
    bool flipped = false;
    FieldBg2P::GetTiltBevel(c.angle, &level, &flipped);
    EXPECT_EQ(level, c.level) << c.angle;
    EXPECT_EQ(flipped, c.flipped) << c.angle;
  }
}

TEST_F(ViewParts, FlashRisesAndFallsOverSeventyTwoFrames) {
  GumoField2P panel(nullptr, 0, 0, -1);
  FieldBg2P bg(&panel, nullptr, nullptr, nullptr);
  float peak = 0;
  int peakFrame = 0;
  for (int f = 1; f <= 72; ++f) {
    bg.DrawFlash(0, 0, 400, 725);
    if (bg.GetFlashAlpha() > peak) {
      peak = bg.GetFlashAlpha();
      peakFrame = f;
    }
  }
  // Thirds add up in single precision: the turns may come a frame late.
  EXPECT_FLOAT_EQ(peak, 12);
  EXPECT_NEAR(peakFrame, 36, 1);
  EXPECT_LE(bg.GetFlashAlpha(), 1.0f / 3.0f + 1e-5f);
  bool risingAgain = false;
  for (int f = 0; f < 3; ++f) {
    const float before = bg.GetFlashAlpha();
    bg.DrawFlash(0, 0, 400, 725);
    risingAgain = risingAgain || bg.GetFlashAlpha() > before;
  }
  EXPECT_TRUE(risingAgain);
}

TEST_F(ViewParts, DeathMarksCycleThroughTheirTable) {
  GumoField2P panel(nullptr, 0, 0, -1);
  FieldGumo2P pieces(&panel);
  // 40 + 4 + 8 + 4 + nine steps of 2 frames: 74 frames to come back to the first step.
  const struct {
    int frames, step;
  } checkpoints[] = {{39, 0}, {40, 1}, {44, 2}, {52, 3}, {56, 4}, {73, 12}, {74, 0}};
  int done = 0;
  for (const auto& c : checkpoints) {
    for (; done < c.frames; ++done) pieces.UpdateFrameState();
    EXPECT_EQ(pieces.GetMarkStep(), c.step) << "after " << c.frames << " frames";
  }
}

TEST_F(ViewParts, FaceOffsetsOfTheQuarterTurns) {
  const int8_t entry[8] = {-8, -23, 7, -8, -8, 8, -23, -8};
  const struct {
    int q;
    float x, y;
  } cases[] = {{0, 0, -62}, {1, -2, -60}, {2, 0, -62}, {3, 2, -60}, {4, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    const Vec2 o = GetSkinFaceOffset(entry, c.q, 32, 30, 1, 1);
    EXPECT_FLOAT_EQ(o.x, c.x) << "quarter " << c.q;
    EXPECT_FLOAT_EQ(o.y, c.y) << "quarter " << c.q;
  }
  const Vec2 scaled = GetSkinFaceOffset(entry, 1, 16, 15, 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(scaled.x, 15 + 4 * 0.5f * -8);
  EXPECT_FLOAT_EQ(scaled.y, -16 - 4 * 0.5f * 7);
}

TEST_F(ViewParts, PieceOffsetsTurnWithTheGroup) {
  const GumoGroupShape pair{};
  const struct {
    uint16_t angle;
    float x, y;
  } cases[] = {{0, 0, -1}, {0x4000, 1, 0}, {0x8000, 0, 1}, {0xC000, -1, 0}, {0x2000, 0.70710677f, -0.70710677f}};
  for (const auto& c : cases) {
    const Vec2 o = GetPieceOffsetAtAngle(pair, c.angle, 1);
    EXPECT_NEAR(o.x, c.x, 1e-3f) << c.angle;
    EXPECT_NEAR(o.y, c.y, 1e-3f) << c.angle;
  }
}

// A linked pair turning from 0 towards a quarter turn: its face stands at the body point plus
// the mix of the two quarter offsets, turned by the angle.
TEST_F(ViewParts, LinkedPairFaceFollowsTheTurn) {
  SetFieldSkin(0);
  int8_t block[Skin::kSkinParamBytes];
  Skin::GetGumoSkinParams(block);
  const int8_t* e = block;  // size 0, the pair's body, colour 1
  const SkinCellRect* cells = GetSkinCellTable();
  g_->SetTextureInverseSize(1152, 1280);
  DrawLinkedPair(cells, 1, 300, 200, 0, 64, 60, 1, 1, 0x2000, 0x4000, 0, kFaceOnly);
  const std::vector<gumo::gpu::Vertex> v = Vertices();
  ASSERT_EQ(v.size(), 4u);
  float cx = 0, cy = 0;
  for (const auto& p : v) {
    cx += p.x / 4;
    cy += -p.y / 4;
  }
  // Quarter 0 gives (32 + 4 e0, 30 + 4 e1), quarter 1 (30 + 4 e3, -32 - 4 e2); half way between
  // them, turned by an eighth (cos = sin = 0.7071).
  const float ox = (32 + 4.0f * e[0] + 30 + 4.0f * e[3]) / 2, oy = (30 + 4.0f * e[1] - 32 - 4.0f * e[2]) / 2;
  const float c = 0.70710677f;
  EXPECT_NEAR(cx, 300 + ox * c - oy * c, 0.05f);
  EXPECT_NEAR(cy, 200 + ox * c + oy * c, 0.05f);
}

TEST_F(ViewParts, PairOfOneColourDrawsItsLinkedBody) {
  SetFieldSkin(0);
  const SkinCellRect* cells = GetSkinCellTable();
  g_->SetTextureInverseSize(1152, 1280);
  const auto uvs = [&](const GumoGroupShape& shape) {
    rec_->ClearLog();
    DrawPieceGroup(cells, &shape, 100, 100, 0, 64, 60, 1, 1, 0, 0, 0, kBodyAndFace);
    std::vector<std::pair<float, float>> out;
    const auto v = Vertices();
    for (size_t i = 0; i < v.size(); i += 4) out.push_back({v[i].tex[0] * 1152, v[i].tex[1] * 1280});
    return out;
  };
  GumoGroupShape same{};
  same.kind = 0x200;
  same.colour[0] = same.colour[1] = 3;
  const auto linked = uvs(same);
  ASSERT_EQ(linked.size(), 2u);  // body, then face
  EXPECT_FLOAT_EQ(linked[0].first, cells[64 + Skin::kCellPairBody].u);
  EXPECT_FLOAT_EQ(linked[1].first, cells[64 + Skin::kCellFace].u);
  GumoGroupShape mixed = same;
  mixed.colour[1] = 2;
  const auto singles = uvs(mixed);
  ASSERT_EQ(singles.size(), 2u);
  EXPECT_FLOAT_EQ(singles[0].first, cells[64].u);
  EXPECT_FLOAT_EQ(singles[0].second, cells[64].v);
  EXPECT_FLOAT_EQ(singles[1].second, cells[32].v);
}

TEST_F(ViewParts, PivotScalesOnlyWithAScale) {
  const SkinCellRect r{0, 0, 64, 60};
  const struct {
    float scale;
    float x0, y0, x1, y1;
  } cases[] = {{1, 68, 70, 132, 130}, {2, 36, 40, 164, 160}, {0.5f, 84, 85, 116, 115}};
  for (const auto& c : cases) {
    rec_->ClearLog();
    DrawSkinCell(r, 100, 100, 0, 32, 30, 64, 60, c.scale, c.scale, 0, 0);
    const auto v = Vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, c.x0) << c.scale;
    EXPECT_FLOAT_EQ(-v[0].y, c.y0) << c.scale;
    EXPECT_FLOAT_EQ(v[3].x, c.x1) << c.scale;
    EXPECT_FLOAT_EQ(-v[3].y, c.y1) << c.scale;
  }
}

TEST_F(ViewParts, NextPiecesSlideAlongTheirPath) {
  GumoField2P left(nullptr, 0, 0, -1), right(nullptr, 1, 1, -1);
  NextGumo2P nl(&left), nr(&right);
  GumoGroupShape pair{};
  pair.kind = 0x200;
  GumoGroupShape quad{};
  quad.kind = 0x401;
  const struct {
    NextGumo2P* next;
    int i;
    float t;
    const GumoGroupShape* shape;
    float x, y, scale;
  } cases[] = {
      {&nl, 0, 0, &pair, 479 - 32, 64, 1.0f},         // at rest group 0 stands at P1, full size
      {&nl, 1, 0, &pair, 524 - 25.6f, 183, 0.8f},     // group 1 at P2, 80 per cent
      {&nl, 0, 1, &pair, 479 - 32, -192, 1.0f},       // leaving upwards to P0
      {&nl, 1, 0.5f, &pair, 501.5f - 28.8f, 123.5f, 0.9f},
      {&nl, 0, 0, &quad, 440, 64, 1.0f},              // two cells wide: centred in the frame (444-564)
      {&nl, 1, 0, &quad, 564 - 102.4f, 183, 0.8f},    // at 80 per cent: just moved off the right rim
      {&nr, 0, 0, &pair, -81 - 32, 64, 1.0f},
      {&nr, 0, 0, &quad, -162, 64, 1.0f},             // the right window's frame: -158 to -38
      {&nr, 1, 0, &quad, -158, 183, 0.8f},
  };
  for (const auto& c : cases) {
    float scale = 0;
    const Vec2 p = c.next->GroupPosition(c.i, c.t, *c.shape, &scale);
    EXPECT_NEAR(p.x, c.x, 1e-4f) << c.i << " at " << c.t;
    EXPECT_NEAR(p.y, c.y, 1e-4f) << c.i << " at " << c.t;
    EXPECT_NEAR(scale, c.scale, 1e-6f) << c.i << " at " << c.t;
  }
}

TEST_F(ViewParts, WarningRowsGatherAndSwap) {
  GumoField2P left(nullptr, 0, 0, -1), right(nullptr, 1, 1, -1);
  WarningOjama2P front(&left, 0), back(&left, 1), rightBack(&right, 1);
  // Six icons at row scale 1 span the field from x 8 to 392 (icon i's quad starts at
  // origin + 64 i - 32).
  const Vec2 o = front.RowOrigin(1, 0);
  EXPECT_FLOAT_EQ(o.x, 40);
  float q[4];
  front.IconQuad(6, o.x + 0, 0, q);
  EXPECT_FLOAT_EQ(q[0], 8);
  front.IconQuad(6, o.x + 64 * 5, 0, q);
  EXPECT_FLOAT_EQ(q[0] + q[2], 392);
  EXPECT_FLOAT_EQ(front.RowOrigin(0.5f, 0).x, 232 - 96);
  // The comet icon stands on the same floor, larger than a cell.
  front.IconQuad(1, 0, 0, q);
  EXPECT_FLOAT_EQ(q[1], -120);
  EXPECT_FLOAT_EQ(q[2], 104);
  // Fever: at swap progress 0 the first row is in front, bright and unshifted; the second dimmed
  // to 16/31, 32 across and 30 up, behind; at 1 they have traded places.
  const uint16_t bright = 31 | 31 << 5 | 31 << 10, dim = 16 | 16 << 5 | 16 << 10;
  EXPECT_EQ(front.RowGrey(0), bright);
  EXPECT_EQ(back.RowGrey(0), dim);
  EXPECT_EQ(front.RowGrey(1), dim);
  EXPECT_EQ(back.RowGrey(1), bright);
  EXPECT_FLOAT_EQ(back.RowOrigin(1, 0).x - front.RowOrigin(1, 0).x, -32);
  EXPECT_FLOAT_EQ(back.RowOrigin(1, 0).y, -30);
  EXPECT_FLOAT_EQ(rightBack.RowOrigin(1, 0).x - front.RowOrigin(1, 0).x, 32);
  EXPECT_FLOAT_EQ(front.RowDepth(0), 0);
  EXPECT_FLOAT_EQ(back.RowDepth(0), 8);
  EXPECT_FLOAT_EQ(back.RowDepth(1), 0);
}

TEST_F(ViewParts, ScoreCellsBecomeGlyphsOfThePlayersRow) {
  GumoField2P p0(nullptr, 0, 0, -1), p1(nullptr, 1, 1, -1);
  Score2P s0(&p0), s1(&p1);
  EXPECT_EQ(s0.GlyphOf(0), -1);
  EXPECT_EQ(s0.GlyphOf(1), 32);      // digit 0 of row (0 + 2)
  EXPECT_EQ(s1.GlyphOf(10), 48 + 9); // digit 9 of row (1 + 2)
  EXPECT_EQ(s1.GlyphOf(11), 48 + 10);
  EXPECT_EQ(s1.GlyphOf(12), -1);
  EXPECT_FLOAT_EQ(s0.GetPosition().x, 78);
  EXPECT_FLOAT_EQ(s1.GetPosition().x, 0);
  EXPECT_FLOAT_EQ(s1.GetPosition().y, 724);
}

TEST_F(ViewParts, BoostIconsByLevelAndSlot) {
  EXPECT_FALSE(BoostIcon2P::ShowsIcon(0, 0));
  EXPECT_TRUE(BoostIcon2P::ShowsIcon(1, 0));
  EXPECT_FALSE(BoostIcon2P::ShowsIcon(2, 1));  // levels 0-2 make no garbage wait
  EXPECT_TRUE(BoostIcon2P::ShowsIcon(3, 1));
  EXPECT_FLOAT_EQ(BoostIcon2P::IconX(0, 0), -110);
  EXPECT_FLOAT_EQ(BoostIcon2P::IconX(1, 1), 69);
  EXPECT_FLOAT_EQ(BoostIcon2P::IconX(2, 0), 0);
}

TEST_F(ViewParts, ChainHintBadgePlaces) {
  EXPECT_FLOAT_EQ(ChainHint::BadgePosition(0, 2).x, 257);
  EXPECT_FLOAT_EQ(ChainHint::BadgePosition(1, 2).x, 1233);
  EXPECT_FLOAT_EQ(ChainHint::BadgePosition(1, 2).y, 882);
  EXPECT_FLOAT_EQ(ChainHint::BadgePosition(3, 4).x, 1448);
  EXPECT_FLOAT_EQ(ChainHint::BadgePosition(3, 4).y, 920);
  EXPECT_FLOAT_EQ(ChainHintBadgeCell(6).v, 396);
  EXPECT_FLOAT_EQ(ChainHintBadgeCell(9).v, 396);
}

// The layout constants of the three-to-eight-player view, as the layout's own table gives them.
TEST(Layout8P, DerivedOffsetsFromTheFieldInset) {
  const auto& l = P8P::kLayout8P;
  const struct {
    P8P::Point got;
    float x, y;
  } cases[] = {
      {P8P::kFieldInset8P, 18, 4},          {l.teamBadgeOffset, 114, -173},      {l.scorePosition, 94, 689},
      {l.winPlateOffset, 8, -175},          {l.winMarkOffsets[0], 57, -171},     {l.winMarkOffsets[1], 29, -171},
      {l.winMarkOffsets[2], 67, -171},      {l.winSingleMarkOffset, 43, -171},   {l.winDigitOffsets[0], 50, -170},
      {l.winDigitOffsets[1], 32, -170},     {l.winDigitOffsets[2], 14, -170},    {l.setPlateOffset, 57, -180},
      {l.setMarkOffset, 157, -192},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].got.x, cases[i].x) << "row " << i;
    EXPECT_EQ(cases[i].got.y, cases[i].y) << "row " << i;
  }
  // The win plate at the second panel origin, and the wide set-counter places of positions 0 and 3.
  const P8P::Point plate = P8P::Add(P8P::kPanelOrigins8P[1], l.winPlateOffset);
  EXPECT_EQ(plate.x, 568);
  EXPECT_EQ(plate.y, 65);
  EXPECT_EQ(P8P::Add(P8P::kPanelOrigins8P[3], l.setPlateOffset).x, 1455);
  EXPECT_EQ(P8P::Add(P8P::kPanelOrigins8P[3], l.setMarkOffset).y, 48);
  EXPECT_EQ(P8P::Add(P8P::kPanelOrigins8P[0], l.setPlateOffset).x, 199);
}

// Stage backgrounds: the choice of id and the fallback when a background cannot be built.
class StageBackgroundChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    gumo::TaskManager::Init();
    InitGameSettingStore();
    ResetGameSaveRecord(GetGameSaveRecord());
    SetupVersusMatch(1, 2, 2);
    SetStageBackgroundFactory([this](gumo::TaskBase*, int id, bool) {
      asked.push_back(id);
      return id == refused ? nullptr : std::make_unique<StageBackground>();
    });
  }
  void TearDown() override {
    SetStageBackgroundFactory(nullptr);
    gumo::TaskManager::Term();
  }
  std::vector<int> asked;
  int refused = -1;
};

TEST_F(StageBackgroundChoice, OneShotRandomValueIsUsedOnce) {
  StyleOptionRecord* style = GetCurrentStyleOptionRecord();
  ASSERT_NE(style, nullptr);
  style->randomFlags = 1;
  style->randomBackground = 12;
  Bg2P bg(nullptr);
  EXPECT_EQ(bg.SelectBackground(), 12);
  EXPECT_EQ(style->randomBackground, -1);
  for (int i = 0; i < 50; ++i) {
    const int id = bg.SelectBackground();
    EXPECT_TRUE(id != 34 && id != 35 && id != 36 && id != 37 && id != 38) << "the list's last five never come";
  }
  style->randomFlags = 0;
  style->background = 17;
  EXPECT_EQ(bg.SelectBackground(), 17);
  style->background = -4;
  EXPECT_EQ(bg.SelectBackground(), 3);
  GetGameSetting()->challengeKind = 0;
  EXPECT_EQ(bg.SelectBackground(), 3);
}

TEST_F(StageBackgroundChoice, RefusedBackgroundFallsBackToThree) {
  StyleOptionRecord* style = GetCurrentStyleOptionRecord();
  style->randomFlags = 0;
  style->background = 9;
  refused = 9;
  Replay::Record record;
  Bg2P bg(nullptr);
  bg.Setup();
  EXPECT_EQ(asked, (std::vector<int>{9, 3}));
  EXPECT_EQ(bg.GetBuiltId(), 3);
  EXPECT_TRUE(bg.HasBackground());
  asked.clear();
  GetGameSetting()->gameType = 3;  // the attract demo always shows 3
  refused = -1;
  bg.Setup();
  EXPECT_EQ(asked, (std::vector<int>{9, 3}));
  EXPECT_EQ(bg.GetBuiltId(), 3);
}

}  // namespace
}  // namespace Gumo::P2P
