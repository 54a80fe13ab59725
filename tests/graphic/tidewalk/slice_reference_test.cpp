// Slice casts (stretching, shared corners, colours, cells, anchors) and reference casts (layers
// shown in another cast's place).
#include <gtest/gtest.h>

#include <cstring>

#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/reference_cast.h"
#include "src/graphic/tidewalk/slice_cast.h"
#include "tests/graphic/tidewalk/test_util.h"

namespace {

using namespace TideWalk;
using tidewalk_test::CellRecorder;
using tidewalk_test::LoadText;

// These tests check the cells that slice casts and reference casts produce, either from the cast's
// image data after an Update or through a CellRecorder that collects what Draw emits. The slice
// tests build a one-layer scene with MakeGrid, change the cast and update again, since cells are
// rebuilt during the update and not by the setters. The reference tests compare the x centres of
// the drawn cells, so one list shows how often and where a layer appears. Cell corners are
// numbered top left, bottom left, top right, bottom right.
constexpr float kFrame = 1.0f / 60.0f;

LayerRef FirstLayer(const ProjectRef& p) { return p->Scenes()[0]->Layers()[0]; }

struct Grid {
  // The project is held because a cast loses its layer when the project goes away. The slice
  // member is a plain pointer into the object that the cast reference keeps alive.
  ProjectRef project;
  LayerRef layer;
  CastRef cast;
  SliceCast* slice;
};

Grid MakeGrid(const std::string& castLine, const std::string& more = "") {
  Grid g;
  // The cast to test must be called "g". The texture's crops are the whole image and its top left
  // quarter, used as cells 0 and 1.
  g.project = LoadText("texture t size 16 16\ncrop 0 0 1 1\ncrop 0 0 0.5 0.5\nscene s\nlayer l\n" + castLine + "\n" + more);
  g.layer = FirstLayer(g.project);
  g.cast = g.layer->FindCast("g");
  g.slice = g.cast->AsSlice();
  // Builds the cells once, so a test can read them straight away and needs another update only
  // after a change.
  g.layer->Update(kFrame);
  return g;
}

TEST(SliceCast, StretchColumnsAndRows) {
  // Stretching columns share what the set ones leave: 300 - 20 - 30 = 250, which puts the right
  // edges at 20, 270 and 300. With nothing left to stretch the width is 0, and with no columns
  // line all three stretch, 90 / 3 = 30. Pivot 0 places the left edge at x = 0, so the edges are
  // plain sums of widths.
  struct Case {
    const char* lines;
    float stretchW, stretchH;
    float rightEdges[3];  // x of the top-right corner of the three slices of the first row
  } cases[] = {
      {"cast g slice 3 3 pivot 0 size 300 90\ncolumns 20 * 30", 250, 30, {20, 270, 300}},
      {"cast g slice 3 3 pivot 0 size 300 90\ncolumns 10 10 10\nrows 5 * 5", 0, 80, {10, 20, 30}},
      {"cast g slice 3 3 pivot 0 size 90 90", 30, 30, {30, 60, 90}},
  };
  for (const Case& c : cases) {
    Grid g = MakeGrid(c.lines);
    EXPECT_EQ(g.slice->GetStretchWidth(), c.stretchW) << c.lines;
    EXPECT_EQ(g.slice->GetStretchHeight(), c.stretchH) << c.lines;
    const Cell* cells = g.cast->GetImageData();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(cells[k].pos[2][0], c.rightEdges[k], 1e-4) << c.lines << " slice " << k;
  }
  // With every column fixed the cast's width has no effect on the columns.
  Grid fixed = MakeGrid("cast g slice 3 3 pivot 0 size 300 90\ncolumns 10 10 10");
  const float wider[2] = {600, 90};
  fixed.slice->SetSize(wider);
  fixed.layer->Update(kFrame);
  EXPECT_NEAR(fixed.cast->GetImageData()[2].pos[2][0], 30, 1e-4);
}

TEST(SliceCast, ColumnAndRowOverrides) {
  Grid g = MakeGrid("cast g slice 3 3 pivot 0 size 300 90");
  g.slice->SetColumnWidth(1, 40);
  // The override is stored per slice, so setting one column marks all its slices, here 1, 4 and 7.
  // Bit 0 marks a set width and bit 1 a set height, and slice 7 ends up with both.
  for (uint32_t k = 0; k < 9; ++k) EXPECT_EQ(g.slice->GetState(k).flags & 1, k % 3 == 1 ? 1u : 0u) << k;
  g.slice->SetRowHeight(2, 12);
  for (uint32_t k = 0; k < 9; ++k) EXPECT_EQ(g.slice->GetState(k).flags & 2, k / 3 == 2 ? 2u : 0u) << k;
  g.slice->SetColumnWidth(3, 1);  // outside the grid: ignored
  g.slice->SetRowHeight(7, 1);
  g.layer->Update(kFrame);
  const Cell* cells = g.cast->GetImageData();
  EXPECT_NEAR(cells[1].pos[2][0] - cells[1].pos[0][0], 40, 1e-4);
  EXPECT_NEAR(cells[8].pos[3][1] - cells[8].pos[2][1], 12, 1e-4);
  // The clone copies the overrides.
  CastRef clone = Cast::Clone(g.cast);
  // Slice 4 is the middle of the grid and lies in the overridden column 1.
  EXPECT_EQ(clone->AsSlice()->GetState(4).flags & 1, 1u);
}

TEST(SliceCast, SliceCells) {
  Grid g = MakeGrid("cast g slice 2 1 size 20 10 cell t 0 cell t 1");
  // The steps run in order on the same cast, so the accepted ones build on each other. With two
  // cells, index 2 is refused and 0xFFFFFFFF empties the slice, which leaves slice 0 empty at the
  // end. A column or row outside the 2 x 1 grid is refused too.
  struct Step {
    uint32_t column, row, index;
    bool accepted;
  } steps[] = {{0, 0, 2, false}, {0, 0, 1, true}, {0, 0, 0xFFFFFFFF, true}, {2, 0, 0, false}, {0, 1, 0, false}};
  for (const Step& s : steps)
    EXPECT_EQ(g.slice->SetSliceCell(s.column, s.row, s.index), s.accepted) << s.column << "," << s.row << " " << s.index;
  g.layer->Update(kFrame);
  const Cell* cells = g.cast->GetImageData();
  EXPECT_EQ(cells[0].layers[0].texture, 0xFFFF) << "emptied";
  EXPECT_EQ(cells[1].layers[0].texture, 0);
  EXPECT_EQ(cells[1].layers[0].uv[3][0], 0.5f) << "slice 1 takes cell 1 (slice index modulo the cells)";
}

TEST(SliceCast, SecondColourBlend) {
  // Each colour is weighted by its own alpha before the sum is held at 255, and the result is
  // opaque. In the third row 100 * 128 / 255 and 200 * 64 / 255 both give 50. The flag in the last
  // row leaves the cast's second colour as it is.
  struct Case {
    uint32_t global, slice, expected;
    bool noBlend;
  } cases[] = {
      {MakeColor(100, 100, 0, 255), MakeColor(200, 0, 0, 255), MakeColor(255, 100, 0, 255), false},
      {MakeColor(0, 200, 0, 255), MakeColor(0, 100, 0, 255), MakeColor(0, 255, 0, 255), false},
      {MakeColor(100, 100, 0, 128), MakeColor(0, 0, 200, 64), MakeColor(50, 50, 50, 255), false},
      {MakeColor(100, 100, 0, 255), MakeColor(200, 0, 0, 255), MakeColor(100, 100, 0, 255), true},
  };
  for (const Case& c : cases) {
    Grid g = MakeGrid("cast g slice 1 1 size 10 10");
    // The record is reachable through a const accessor, hence the cast. It has to be changed
    // before the update below, which builds the cell from it.
    auto& rec = const_cast<SliceRecord&>(g.slice->TypeData().records[0]);
    rec.subColor = c.slice;
    if (c.noBlend) rec.flags |= 1u << 29;
    g.cast->SetSubColor(&c.global);
    g.layer->Update(kFrame);
    const Cell& cell = g.cast->GetImageData()[0];
    EXPECT_EQ(cell.subColor, c.expected) << std::hex << c.global << " " << c.slice;
    EXPECT_EQ(memcmp(cell.vertices[3].color1, &c.expected, 4), 0);
  }
}

TEST(SliceCast, AdjacentSlicesShareTheirCorners) {
  Grid g = MakeGrid("cast g slice 3 3 pos 333.3 77.7 rot 33 scale 1.37 0.71 size 301.3 97.1\ncolumns 17.3 * 29.9\nrows * 11.1 *");
  const Cell* c = g.cast->GetImageData();
  // The comparison is exact on purpose, since corners that differ in the last bit would leave a
  // thin gap between slices. The uneven sizes, the turn and the scale make such rounding
  // differences likely if neighbours computed a shared corner separately.
  auto same = [](const Cell& a, int i, const Cell& b, int j) {
    return memcmp(a.pos[i], b.pos[j], sizeof a.pos[i]) == 0 && a.vertices[i].x == b.vertices[j].x &&
           a.vertices[i].y == b.vertices[j].y;
  };
  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 3; ++col) {
      int k = r * 3 + col;
      // The left corners 0 and 1 are the right corners 2 and 3 of the slice before.
      if (col > 0) {
        EXPECT_TRUE(same(c[k], 0, c[k - 1], 2)) << k;
        EXPECT_TRUE(same(c[k], 1, c[k - 1], 3)) << k;
      }
      // The top corners 0 and 2 are the bottom corners 1 and 3 of the slice one row up, three
      // indices back.
      if (r > 0) {
        EXPECT_TRUE(same(c[k], 0, c[k - 3], 1)) << k;
        EXPECT_TRUE(same(c[k], 2, c[k - 3], 3)) << k;
      }
    }
  }
}

TEST(SliceCast, GradientOverTheSlices) {
  // Left edge white, right edge black: the middle column edge takes the colour halfway.
  Grid g = MakeGrid("cast g slice 2 1 size 100 10 vcolor ffffffff 000000ff ffffffff 000000ff");
  const Cell* c = g.cast->GetImageData();
  EXPECT_EQ(c[0].vertexColors[0], MakeColor(255, 255, 255, 255));
  // In the vcolor line the right-hand colours are the second and fourth, while in a cell the
  // right-hand corners are 2 and 3. Halfway from 255 to 0 is 127.5, cut to 127, and both slices
  // must agree on it.
  EXPECT_EQ(c[0].vertexColors[2], MakeColor(127, 127, 127, 255));
  EXPECT_EQ(c[1].vertexColors[0], MakeColor(127, 127, 127, 255));
  EXPECT_EQ(c[1].vertexColors[3], MakeColor(0, 0, 0, 255));
}

TEST(SliceCast, TransparentSlicesAreNotDrawnNorTheirEffects) {
  Grid g = MakeGrid("cast g slice 3 3 size 90 90 vcolor ffffff00 ffffff00 ffffff00 ffffff00\nblur 3 0\n"
                    "cast h slice 3 3 size 90 90\nreflect x 0 10 1 1",
                    "animation a end 10\nmotion g\ntrack pos_x linear\nkey 0 0\nkey 10 100\n");
  SceneRef s = g.project->Scenes()[0];
  CellRecorder r;
  // Several updates move g along its track before drawing, so its blur is tested on a cast in
  // motion.
  for (int i = 0; i < 4; ++i) s->Update(kFrame);
  s->Draw(&r);
  // Only h: its reflection (9 cells) and itself (9 cells).
  ASSERT_EQ(r.batches.size(), 2u);
  EXPECT_EQ(r.batches[0].size(), 9u);
  EXPECT_EQ(r.batches[1].size(), 9u);
  EXPECT_EQ(r.fades.size(), 1u);
}

TEST(SliceCast, ChildrenAnchoredToASlice) {
  // 60 x 30 around its centre: slice 0 spans (-30, -15) to (-10, -5).
  Grid g = MakeGrid("cast g slice 3 3 pos 500 400 size 60 30\ncast a parent g pos 1 2 anchor_slice 1");
  float w[2];
  std::static_pointer_cast<Cast2D>(g.layer->FindCast("a"))->GetWorldPosition(w);
  // The anchor counts slices from 1, so anchor_slice 1 is slice 0. Its centre is (-20, -10),
  // giving 500 - 20 + 1 = 481 and 400 - 10 + 2 = 392.
  EXPECT_NEAR(w[0], 481, 1e-4);
  EXPECT_NEAR(w[1], 392, 1e-4);
  const float wider[2] = {120, 30};
  g.slice->SetSize(wider);
  g.layer->Update(kFrame);
  std::static_pointer_cast<Cast2D>(g.layer->FindCast("a"))->GetWorldPosition(w);
  // Slice 0 now spans -60 to -20 with its centre at -40, so 500 - 40 + 1 = 461.
  EXPECT_NEAR(w[0], 461, 1e-4) << "the anchor follows the slice (now 40 wide)";
}

// ---- References ----

const char* kIcon =
    "scene s\n"
    "layer icon\ncast i image pos 10 0 size 8 8\n"
    "animation a end 10\nmotion i\ntrack pos_x linear\nkey 0 10\nkey 10 60\n"
    "animation gone end 10\nmotion i\ntrack display step\nkey 0 0\n"
    "layer host\ncast r1 reference icon pos 100 0\ncast r2 reference icon pos 300 0\n";

// Centres (x) of the cells drawn, in drawing order.
std::vector<float> Centres(const SceneRef& s) {
  // The centre is the mean of the top left and top right x. It holds for the cells used here,
  // which are not turned.
  CellRecorder r;
  s->Draw(&r);
  std::vector<float> out;
  for (const auto& b : r.batches)
    for (const Cell& c : b) out.push_back((c.pos[0][0] + c.pos[2][0]) / 2);
  return out;
}

TEST(ReferenceCast, RootReferencesStandAtTheirOwnPlaces) {
  ProjectRef p = LoadText(kIcon);
  SceneRef s = p->Scenes()[0];
  s->Update(kFrame);
  // The track moves the icon 5 units per frame, so its own layer shows 15 after one update. The
  // references add their place to the position from the description: 100 + 10 and 300 + 10.
  EXPECT_EQ(Centres(s), (std::vector<float>{15, 110, 310}));
  // A position track of the referenced cast moves it in its own layer, not at the references.
  for (int i = 0; i < 5; ++i) s->Update(kFrame);
  // Six updates in all: 10 + 6 * 5 = 40.
  EXPECT_EQ(Centres(s), (std::vector<float>{40, 110, 310}));
  // A display track hides it everywhere.
  s->FindLayer("icon")->SetAnimationByName("gone");
  s->Update(kFrame);
  EXPECT_TRUE(Centres(s).empty());
  // Another animation resets no property: the display flag is set back by hand.
  s->FindCast("i")->SetDisplayFlag(true);
  s->FindLayer("icon")->SetAnimationByName("a");
  s->Update(kFrame);
  // Hiding one reference hides the layer at that place only.
  s->FindCast("r1")->SetHidden(true);
  // No update lies between hiding r1 and drawing, so the hidden flag takes effect at the draw
  // itself.
  EXPECT_EQ(Centres(s), (std::vector<float>{15, 310}));
  // A hidden referenced layer is neither updated nor drawn at the references.
  s->FindLayer("icon")->SetHidden(true);
  s->Update(kFrame);
  EXPECT_TRUE(Centres(s).empty());
}

TEST(ReferenceCast, ClonedScenesKeepTheirInstances) {
  ProjectRef p = LoadText(kIcon);
  SceneRef clone = Scene::Clone(p->Scenes()[0]);
  p->AppendScene(clone);
  // Only the clone is updated, so its references must get their positions without the original
  // scene being run.
  clone->Update(kFrame);
  std::vector<float> c = Centres(clone);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[1], 110.0f);
  EXPECT_EQ(c[2], 310.0f);
  auto* ref = clone->FindCast("r1")->AsReference();
  EXPECT_TRUE(ref->HasInstance());
  EXPECT_EQ(ref->GetReferencedLayer(), p->Scenes()[0]->FindLayer("icon")) << "the project's own layer";
}

// A reference with a parent gets no instance, unlike the root references above. It places the
// referenced layer's own casts instead, 1000 + 10, so the same position shows up in both drawings.
TEST(ReferenceCast, NestedReferencesMoveTheLayerItself) {
  ProjectRef p = LoadText(
      "scene s\nlayer icon\ncast i image pos 10 0 size 8 8\n"
      "layer host\ncast p pos 1000 0\ncast r reference icon parent p\n");
  SceneRef s = p->Scenes()[0];
  s->Update(kFrame);
  // The icon layer's own cast now follows the reference: drawn at 1010 by its own layer and by
  // the reference.
  EXPECT_EQ(Centres(s), (std::vector<float>{1010, 1010}));
  EXPECT_FALSE(s->FindCast("r")->AsReference()->HasInstance());
}

TEST(ReferenceCast, CyclesStop) {
  ProjectRef p = LoadText(
      "scene s\nlayer a\ncast x image size 8 8\ncast ra reference b pos 100 0\n"
      "layer b\ncast y image size 8 8\ncast rb reference a pos 0 100\n"
      "layer self\ncast z image size 8 8\ncast rs reference self pos 50 50\n");
  SceneRef s = p->Scenes()[0];
  s->Update(kFrame);
  CellRecorder r;
  s->Draw(&r);
  // The three plain images x, y and z alone would give 3 cells, so more means that references were
  // followed. The upper limit is a loose one that shows the recursion ends, and the exact depth is
  // left open.
  EXPECT_GT(r.CellCount(), 3u);
  EXPECT_LT(r.CellCount(), 2000u);
}

}  // namespace
