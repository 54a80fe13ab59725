// Image casts: cells, corners, texture coordinates, colours, and what reaches the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "src/graphic/panel_probe.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/graphic/tidewalk/layer.h"
#include "tests/graphic/tidewalk/test_util.h"

namespace {

using namespace TideWalk;
using tidewalk_test::CellRecorder;
using tidewalk_test::LoadText;

// Time step for one update. With files that set no frame rate this moves an animation on by one
// frame: five steps take a linear width track running from 10 at frame 0 to 30 at frame 10 to a
// width of 20.
constexpr float kFrame = 1.0f / 60.0f;

// The display size and aspect factor are shared by the whole process, so a test that changes them
// would otherwise affect the tests run after it. Restoring them in a destructor also covers an
// ASSERT that returns early.
struct DisplayGuard {
  ~DisplayGuard() {
    SetDisplaySize(1920, 1080);
    SetAspectFactor(1.0f);
  }
};

// Three quarters of one 64 x 64 texture, numbered in text order: crop 0 is top-left, crop 1
// top-right, crop 2 bottom-left. A cell written "cell t 1" picks crop 1, and the tests tell the
// crops apart by where u or v starts.
const char* kTexture = "texture t size 64 64\ncrop 0 0 0.5 0.5\ncrop 0.5 0 1 0.5\ncrop 0 0.5 0.5 1\n";

// Needs a project with at least one scene holding at least one layer, because neither index is
// checked.
LayerRef FirstLayer(const ProjectRef& p) { return p->Scenes()[0]->Layers()[0]; }

// Corners run top-left, bottom-left, top-right, bottom-right. The positions get a tolerance
// because they come out of matrix arithmetic, while the vertices must match them exactly, being
// the same floats carried into the vertex data.
void ExpectCorners(const Cell& c, const float expected[4][2], const char* what) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(c.pos[i][0], expected[i][0], 1e-3) << what << " corner " << i;
    EXPECT_NEAR(c.pos[i][1], expected[i][1], 1e-3) << what << " corner " << i;
    EXPECT_EQ(c.vertices[i].x, c.pos[i][0]) << what;
    EXPECT_EQ(c.vertices[i].y, c.pos[i][1]) << what;
  }
}

// A corner is the cast's position plus the local corner after scale and turn, where the pivot
// decides which point of the quad is local zero. With pivot_at 10 5 the top-left is (200 - 10, 100
// - 5) = (190, 95). With rot 90 the centred top-left (-50, -25) becomes (-25, 50), giving (175,
// 150).
TEST(ImageCast, CornersAroundThePivot) {
  struct Case {
    const char* cast;
    float corners[4][2];  // top-left, bottom-left, top-right, bottom-right
  } cases[] = {
      // Pivot 4 (the centre) of 100 x 50: (-50, -25) ... (50, 25) before the world matrix.
      {"cast c image pos 200 100 size 100 50", {{150, 75}, {150, 125}, {250, 75}, {250, 125}}},
      {"cast c image pos 200 100 size 100 50 pivot 0", {{200, 100}, {200, 150}, {300, 100}, {300, 150}}},
      {"cast c image pos 200 100 size 100 50 pivot 8", {{100, 50}, {100, 100}, {200, 50}, {200, 100}}},
      {"cast c image pos 200 100 size 100 50 pivot_at 10 5", {{190, 95}, {190, 145}, {290, 95}, {290, 145}}},
      // A quarter turn maps +x onto -y.
      {"cast c image pos 200 100 size 100 50 rot 90", {{175, 150}, {225, 150}, {175, 50}, {225, 50}}},
      {"cast c image pos 200 100 size 100 50 scale 2 1", {{100, 75}, {100, 125}, {300, 75}, {300, 125}}},
  };
  for (const Case& c : cases) {
    ProjectRef p = LoadText(std::string("scene s\nlayer l\n") + c.cast + "\n");
    LayerRef l = FirstLayer(p);
    // The cell is filled by the update, so the corners are read only after one.
    l->Update(kFrame);
    const Cell* cell = l->FindCast("c")->GetImageData();
    ASSERT_TRUE(cell);
    ExpectCorners(*cell, c.corners, c.cast);
  }
}

// The display is 1920 / 960 = 2 times the design width and 1080 / 1080 = 1 times its height. Half
// the width, 5, therefore becomes 10, and the corners lie at 100 - 10 = 90 and 100 + 10 = 110. The
// position itself must not be multiplied, or the quad would move to 200 instead of stretching in
// place.
TEST(ImageCast, FitScaleStretchesAroundTheWorldPosition) {
  DisplayGuard guard;
  SetDisplaySize(1920, 1080);
  // A scene designed 960 wide shown 1920 wide: fit (2, 1) for scale-fit mode 5.
  ProjectRef p = LoadText("scene s size 960 1080\nlayer l\ncast c image pos 100 0 size 10 10 fit_scale 5\n");
  LayerRef l = FirstLayer(p);
  l->Update(kFrame);
  CastRef c = l->FindCast("c");
  const float corners[4][2] = {{90, -5}, {90, 5}, {110, -5}, {110, 5}};
  ExpectCorners(*c->GetImageData(), corners, "fit");
  float w[2];
  // The cast downcasts to Cast2D because its layer is not declared 3d.
  static_cast<Cast2D*>(c.get())->GetWorldPosition(w);
  EXPECT_EQ(w[0], 100.0f);
  EXPECT_EQ(w[1], 0.0f);
  float size[2];
  // The size reported is the fitted one, 10 * 2 by 10 * 1, not the 10 x 10 written in the text.
  c->AsImage()->GetSize(size);
  EXPECT_EQ(size[0], 20.0f);
  EXPECT_EQ(size[1], 10.0f);
}

// Bits 0x40 and 0x80 together count quarter turns: 0x40 is one, 0x80 two and 0xC0 three. After one
// turn the quad's top-left shows the crop's top-right, so the picture appears turned
// counterclockwise. Since the mapping only moves the four edge values around, the results are
// compared exactly.
TEST(ImageCast, CropMappingPerFlipAndTurn) {
  const float crop[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  const float l = 0.1f, t = 0.2f, r = 0.3f, b = 0.4f;
  struct Case {
    uint32_t flags;
    float uv[4][2];
  } cases[] = {
      {0x00, {{l, t}, {l, b}, {r, t}, {r, b}}},
      {0x40, {{r, t}, {l, t}, {r, b}, {l, b}}},
      {0x80, {{r, b}, {r, t}, {l, b}, {l, t}}},
      {0xC0, {{l, b}, {r, b}, {l, t}, {r, t}}},
      {0x10, {{r, t}, {r, b}, {l, t}, {l, b}}},  // flip horizontally
      {0x20, {{l, b}, {l, t}, {r, b}, {r, t}}},  // flip vertically
      {0x30 | 0x80, {{l, t}, {l, b}, {r, t}, {r, b}}},  // both flips and a half turn: unchanged
  };
  for (const Case& c : cases) {
    float uv[4][2];
    CropToVertexUV(crop, c.flags, uv);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(uv[i][0], c.uv[i][0]) << std::hex << c.flags << " vertex " << i;
      EXPECT_EQ(uv[i][1], c.uv[i][1]) << std::hex << c.flags << " vertex " << i;
    }
  }
}

// The steps run in order on one cast, so each rejected index also proves that the cell chosen
// before it stays. After 2 is accepted, 3 equals the cell count and is refused, leaving 2 shown.
// Index -1 is the one accepted negative value; it means no cell and reads back as 0xFFFF.
TEST(ImageCast, SetCellRange) {
  struct Step {
    int32_t index;
    bool accepted;
    uint16_t shown;
  };
  const Step steps[] = {{2, true, 2}, {3, false, 2}, {-2, false, 2}, {-1, true, 0xFFFF}, {0, true, 0}};
  for (const char* cast : {"cast c image size 8 8 cell t 0 cell t 1 cell t 2",
                           "cast c image size 8 8 combine 1 cell t 0 cell2 t 0 cell2 t 1 cell2 t 2"}) {
    ProjectRef p = LoadText(std::string(kTexture) + "scene s\nlayer l\n" + cast + "\n");
    LayerRef l = FirstLayer(p);
    ImageCast* image = l->FindCast("c")->AsImage();
    // With combine mode 1, SetCell acts on the second layer. That cast has a single first-layer
    // cell but three second-layer cells, so accepting index 2 shows that the range comes from the
    // second layer.
    int layer = image->GetImageMode() == 1 ? 1 : 0;
    for (const Step& s : steps) {
      EXPECT_EQ(image->SetCell(s.index), s.accepted) << cast << " " << s.index;
      EXPECT_EQ(image->GetCellIndex(layer), s.shown) << cast << " " << s.index;
    }
  }
}

TEST(ImageCast, CellTexturesAndCoordinates) {
  ProjectRef p = LoadText(std::string(kTexture) + "scene s\nlayer l\ncast c image size 8 8 cell t 0 cell t 1\n");
  LayerRef l = FirstLayer(p);
  CastRef c = l->FindCast("c");
  l->Update(kFrame);
  // This pointer is fetched once and read again after later updates, which relies on the cast
  // refilling the same cell in place.
  const Cell* cell = c->GetImageData();
  EXPECT_EQ(cell->layers[0].list, 0);
  EXPECT_EQ(cell->layers[0].texture, 0);
  // Vertex 3 is the bottom-right corner, so crop 0 gives it u = v = 0.5. The same coordinates must
  // also reach the vertex data that is drawn.
  EXPECT_EQ(cell->layers[0].uv[3][0], 0.5f);
  EXPECT_EQ(cell->vertices[3].tex[1], 0.5f);
  c->AsImage()->SetCell(1);
  l->Update(kFrame);
  EXPECT_EQ(cell->layers[0].uv[0][0], 0.5f);  // crop 1 starts at u = 0.5
  EXPECT_EQ(cell->vertices[0].tex[0], 0.5f);
  c->AsImage()->SetCell(-1);
  l->Update(kFrame);
  EXPECT_EQ(cell->layers[0].texture, 0xFFFF);  // drawn without texture
}

// The first layer keeps its cell index 0 even though the running animation's key asks for cell 1,
// and it goes out with no texture and zero coordinates. Only the second layer's crop reaches the
// cell.
TEST(ImageCast, CombineModeOneIgnoresTheFirstLayer) {
  ProjectRef p = LoadText(std::string(kTexture) +
                          "scene s\nlayer l\ncast c image size 8 8 combine 1 cell t 0 cell t 1 cell2 t 2\n"
                          "animation a end 10\nmotion c\ntrack cell\nkey 0 1\n");
  LayerRef l = FirstLayer(p);
  l->Update(kFrame);
  CastRef c = l->FindCast("c");
  EXPECT_EQ(c->AsImage()->GetCellIndex(0), 0) << "a track of code 17 is ignored";
  const Cell* cell = c->GetImageData();
  EXPECT_EQ(cell->layers[0].texture, 0xFFFF);
  EXPECT_EQ(cell->layers[0].uv[3][0], 0.0f);
  EXPECT_EQ(cell->layers[1].texture, 0);
  EXPECT_EQ(cell->layers[1].uv[0][1], 0.5f);  // crop 2 starts at v = 0.5
  EXPECT_EQ(CombineMode(cell->flags), 1u);
}

// The text lists vertex colours as top-left, top-right, bottom-left, bottom-right, while the cell
// stores top-left, bottom-left, top-right, bottom-right; so blue, written third, is expected at
// index 1. Products are scaled by 255: 0x80 times 0xFF stays 128, and the last vertex's alpha is
// 128 * 128 / 255, about 64.
TEST(ImageCast, ColoursAndSecondColour) {
  ProjectRef p = LoadText(
      "scene s\nlayer l\ncast c image size 8 8 color 80808080 subcolor 10203040 "
      "vcolor ff0000ff 00ff00ff 0000ffff ffffff80\n");
  LayerRef l = FirstLayer(p);
  l->Update(kFrame);
  CastRef c = l->FindCast("c");
  // Taken as a copy, because the next update rewrites the cell that the pointer refers to.
  Cell before = *c->GetImageData();
  // Vertex colours are the global colour times each vertex's colour (vertex order TL, BL, TR, BR).
  EXPECT_EQ(before.vertexColors[0], MakeColor(128, 0, 0, 128));
  EXPECT_EQ(before.vertexColors[1], MakeColor(0, 0, 128, 128));
  EXPECT_EQ(before.vertexColors[2], MakeColor(0, 128, 0, 128));
  EXPECT_EQ(before.vertexColors[3], MakeColor(128, 128, 128, 64));
  EXPECT_EQ(before.subColor, MakeColor(0x10, 0x20, 0x30, 0x40));
  // One bit for each vertex with some alpha, bit i for vertex i; all four are visible here, so 1 +
  // 2 + 4 + 8 = 15.
  EXPECT_EQ(before.alphaMask, 15u);
  // Changing only the second colour rewrites the second colours and nothing else.
  uint32_t sub = MakeColor(1, 2, 3, 4);
  c->SetSubColor(&sub);
  l->Update(kFrame);
  Cell after = *c->GetImageData();
  EXPECT_EQ(after.subColor, sub);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(memcmp(after.vertices[i].color1, &sub, 4), 0);
  // Putting the old second colour back in its five places, the cell's own and one per vertex,
  // makes the two cells equal again. Any other byte touched by the update then fails the
  // comparison.
  after.subColor = before.subColor;
  for (int i = 0; i < 4; ++i) memcpy(after.vertices[i].color1, before.vertices[i].color1, 4);
  EXPECT_EQ(memcmp(&after, &before, sizeof(Cell)), 0);
}

// A quad is dropped only when all four vertices have zero alpha. "half" has alpha 1 on its last
// vertex alone, which is enough to send it and gives mask 8. "clear" moves every frame and has a
// blur, so a trail of it would show up in the counts.
TEST(ImageCast, TransparentQuadsAreNotSent) {
  ProjectRef p = LoadText(
      "scene s\nlayer l\n"
      "cast clear image pos 0 0 size 8 8 vcolor ffffff00 ffffff00 ffffff00 ffffff00\nblur 3 0\n"
      "cast half image pos 0 0 size 8 8 vcolor ffffff00 ffffff00 ffffff00 ffffff01\n"
      "animation a end 10\nmotion clear\ntrack pos_x linear\nkey 0 0\nkey 10 100\n");
  SceneRef s = p->Scenes()[0];
  // One recorder collects all five frames, so the totals below are sums over the frames.
  CellRecorder r;
  for (int i = 0; i < 5; ++i) {
    s->Update(kFrame);
    s->Draw(&r);
  }
  // Only "half" is drawn: one cell per frame, and the invisible cast's blur never appears.
  EXPECT_EQ(r.batches.size(), 5u);
  EXPECT_EQ(r.CellCount(), 5u);
  EXPECT_EQ(r.batches[0][0].alphaMask, 8u);
}

// Casts a and b are switched off by two separate settings and draw nothing, leaving c and its
// child d, with the parent first. Hiding c must then take d along, as d inherits the display flag.
TEST(ImageCast, HiddenAndUndisplayedCastsDrawNothing) {
  ProjectRef p = LoadText("scene s\nlayer l\ncast a image size 8 8 hidden\ncast b image size 8 8 display 0\n"
                          "cast c image size 8 8\ncast d image parent c size 8 8 inherit display\n");
  SceneRef s = p->Scenes()[0];
  LayerRef l = s->Layers()[0];
  s->Update(kFrame);
  CellRecorder r;
  s->Draw(&r);
  ASSERT_EQ(r.CellCount(), 2u);
  EXPECT_EQ(r.batches[0][0].castIndex, l->FindCast("c")->GetIndex());
  l->FindCast("c")->SetDisplayFlag(false);
  s->Update(kFrame);
  // A fresh recorder, since the first still holds the two cells of the earlier draw.
  CellRecorder none;
  s->Draw(&none);
  EXPECT_EQ(none.CellCount(), 0u) << "a child that inherits the display flag hides with its parent";
}

// The clone runs five frames and reaches width 10 + 20 * 5 / 10 = 20. The source then runs one
// frame and must show 12; a shared timeline or shared width would give another number. With pivot
// 0 at x = 0, the top-right corner's x is the width itself.
TEST(ImageCast, SizeTracksAndClonesOwnTheirData) {
  ProjectRef p = LoadText("scene s\nlayer l\ncast c image size 10 10 pivot 0\n"
                          "animation a end 10\nmotion c\ntrack width linear\nkey 0 10\nkey 10 30\n"
                          "track vcolor_tr\nkey 0 ff0000ff\n");
  SceneRef s = p->Scenes()[0];
  SceneRef clone = Scene::Clone(s);
  for (int i = 0; i < 5; ++i) clone->Update(kFrame);
  const Cell* cc = clone->Layers()[0]->FindCast("c")->GetImageData();
  EXPECT_NEAR(cc->pos[2][0], 20, 1e-3);
  EXPECT_EQ(cc->vertexColors[2], MakeColor(255, 0, 0, 255));  // top-right is the third word
  // The source scene's cast has its own width and vertex colours.
  s->Update(kFrame);
  CastRef sc = s->Layers()[0]->FindCast("c");
  EXPECT_NEAR(sc->GetImageData()->pos[2][0], 12, 1e-3);
  // Writing to the source's vertex colours must leave the clone's red in place, which shows that
  // the type data was copied and not shared.
  sc->AsImage()->MutableTypeData().vertexColors[2] = 0xFFFFFFFF;
  EXPECT_EQ(clone->Layers()[0]->FindCast("c")->AsImage()->TypeData().vertexColors[2], MakeColor(255, 0, 0, 255));
}

// The panel probe hears every quad an image or slice cast draws, in drawing order: its screen box,
// its scene, its alpha and blend mode. Transparent quads and casts of 3D layers are not reported.
TEST(ImageCast, PanelProbeReportsTheDrawnQuads) {
  ProjectRef p = LoadText(std::string(kTexture) +
                          "scene s\nlayer l\n"
                          "cast pad image pos 200 100 size 100 50 cell t 0\n"
                          "cast glow image pos 10 20 size 8 8 pivot 0 blend add vcolor ffffff80 ffffff80 ffffff80 ffffff80\n"
                          "cast clear image pos 0 0 size 8 8 vcolor ffffff00 ffffff00 ffffff00 ffffff00\n"
                          "cast frame slice 3 3 pos 500 400 size 60 30\n"
                          "layer deep 3d\ncast far image size 8 8\n");
  SceneRef s = p->Scenes()[0];
  s->Update(kFrame);
  // The observer gets this vector's address as its user pointer, so it has to be removed before
  // the vector goes away.
  std::vector<gumo::PanelDrawBox> seen;
  gumo::SetPanelBoxObserver(
      [](const gumo::PanelDrawBox& box, void* user) { static_cast<std::vector<gumo::PanelDrawBox>*>(user)->push_back(box); },
      &seen);
  CellRecorder r;
  s->Draw(&r);
  gumo::SetPanelBoxObserver(nullptr, nullptr);
  // The pad, the glow, then the frame's nine slices (the clear quad and the 3D cast are not heard).
  ASSERT_EQ(seen.size(), 11u);
  const struct {
    float left, top, right, bottom, alpha;
    uint32_t blend;
    bool textured;
  } expected[] = {
      {150, 75, 250, 125, 1.0f, 0, true},          // the quad around its centre pivot
      {10, 20, 18, 28, 128 / 255.0f, 1, false},    // from its top-left pivot, half transparent, additive
      {470, 385, 530, 415, 1.0f, 0, false},        // the frame as a whole (its slices' union)
  };
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(seen[k].left, expected[k].left, 1e-3) << k;
    EXPECT_NEAR(seen[k].top, expected[k].top, 1e-3) << k;
    EXPECT_NEAR(seen[k].right, expected[k].right, 1e-3) << k;
    EXPECT_NEAR(seen[k].bottom, expected[k].bottom, 1e-3) << k;
    EXPECT_NEAR(seen[k].alpha, expected[k].alpha, 1e-4) << k;
    EXPECT_EQ(seen[k].blend, expected[k].blend) << k;
    EXPECT_EQ(seen[k].textured, expected[k].textured) << k;
  }
  // The bounds start reversed, so the first slice replaces all four. The union of the nine slices
  // must be the 60 x 30 frame around its centre: 500 - 30 = 470 to 530 across and 400 - 15 = 385
  // to 415 down.
  float l = 1e9f, t = 1e9f, right = -1e9f, b = -1e9f;
  for (size_t k = 2; k < seen.size(); ++k) {
    EXPECT_FALSE(seen[k].Empty()) << "slice " << k - 2;
    l = std::min(l, seen[k].left), t = std::min(t, seen[k].top);
    right = std::max(right, seen[k].right), b = std::max(b, seen[k].bottom);
  }
  EXPECT_NEAR(l, expected[2].left, 1e-3);
  EXPECT_NEAR(t, expected[2].top, 1e-3);
  EXPECT_NEAR(right, expected[2].right, 1e-3);
  EXPECT_NEAR(b, expected[2].bottom, 1e-3);
  for (const gumo::PanelDrawBox& box : seen) EXPECT_EQ(box.owner, s.get()) << "the cast's scene";
  // Without an observer nothing is heard.
  seen.clear();
  CellRecorder again;
  s->Draw(&again);
  EXPECT_TRUE(seen.empty());
  // Equal counts show that observing does not change what is drawn.
  EXPECT_EQ(again.CellCount(), r.CellCount());
  // Drawn by a scene player that doubles the scene about (100, 50), puts it at (300, 200) and
  // fades it by half: the boxes land where the player puts them.
  gumo::ProbePlacement& placement = gumo::CurrentProbePlacement();
  // A point maps to (point - origin) * scale + position. The pad's left edge goes from 150 to (150
  // - 100) * 2 + 300 = 400 and its top from 75 to (75 - 50) * 2 + 200 = 250; its alpha 1 becomes
  // 0.5.
  placement.scaleX = placement.scaleY = 2, placement.originX = 100, placement.originY = 50;
  placement.x = 300, placement.y = 200, placement.alpha = 0.5f;
  gumo::SetPanelBoxObserver(
      [](const gumo::PanelDrawBox& box, void* user) { static_cast<std::vector<gumo::PanelDrawBox>*>(user)->push_back(box); },
      &seen);
  CellRecorder placed;
  s->Draw(&placed);
  gumo::SetPanelBoxObserver(nullptr, nullptr);
  // The placement is a reference to shared state, so it is reset before the ASSERT below can leave
  // the test early.
  placement = gumo::ProbePlacement();
  ASSERT_FALSE(seen.empty());
  EXPECT_NEAR(seen[0].left, 400, 1e-3);
  EXPECT_NEAR(seen[0].top, 250, 1e-3);
  EXPECT_NEAR(seen[0].right, 600, 1e-3);
  EXPECT_NEAR(seen[0].bottom, 350, 1e-3);
  EXPECT_NEAR(seen[0].alpha, 0.5f, 1e-4);
}

}  // namespace
