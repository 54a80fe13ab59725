// Layers, casts, transforms, scenes and cameras at run time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "src/graphic/tidewalk/math.h"
#include "tests/graphic/tidewalk/test_util.h"

namespace {

using namespace TideWalk;
using tidewalk_test::LoadText;

// These tests drive the runtime through small scene descriptions: LoadText turns a text into a
// project, Update advances the animations and recomputes world transforms, and the getters or a
// recording DrawInterface show the outcome. One Update of kFrame moves an animation on by one
// frame, so expected frames can be counted in updates. World positions, global colours and
// scene-fitted values are read after an Update, because that is when they are worked out. The math
// tests need no project and check the tables, colour operations and matrices directly. Display
// size is state shared by the whole process, so the test that changes it puts it back.
constexpr float kFrame = 1.0f / 60.0f;

// Restores the library's display state after a test changes it.
struct DisplayGuard {
  // Being a destructor, this also runs when an ASSERT leaves the test early. It writes set values,
  // 1920 x 1080 and factor 1, and does not save what was there before, so a test that expects
  // another starting size must set it itself.
  ~DisplayGuard() {
    SetDisplaySize(1920, 1080);
    SetAspectFactor(1.0f);
  }
};

// The key values equal the frame numbers, so pos_x under "once" and pos_y under "spin" read back
// as the current frame. "once" stops at 30, "spin" loops every 10, and "other" has an explicit id
// and no motion, which shows that an animation without tracks still runs to its end.
const char* kAnimated =
    "scene s\nlayer l\ncast c pos 0 0\n"
    "animation once end 30\nmotion c\ntrack pos_x linear\nkey 0 0\nkey 30 30\n"
    "animation spin end 10 loop\nmotion c\ntrack pos_y linear\nkey 0 0\nkey 10 10\n"
    "animation other id 40 end 5\n";

// Table entry k is sin(k pi / 2048) rounded to 6 places; the expectations are worked out from
// that formula: entry 1 = 0.001534, entry 512 = 0.707107, entry 1023 = 0.999999. Angle 16392 is
// in the second quarter, 8/16 of the way from entry 0 to 1 (cosine side: 1024 to 1023).
TEST(Math, SinCosTable) {
  // A full turn is 65536 units and neighbouring table entries are 16 units apart, since entry 1024
  // is the quarter turn at 16384. So 4100 = 256 * 16 + 4 lies 4/16 of the way past entry 256, and
  // the sine is 0.382683 + 0.25 * 0.001417. The row for -16384 checks that negative angles wrap to
  // three quarters of a turn.
  struct {
    int32_t angle;
    float s, c;
  } cases[] = {
      {0, 0, 1},
      {16384, 1, 0},
      {32768, 0, -1},
      {49152, -1, 0},
      {65536, 0, 1},
      {-16384, -1, 0},
      {16392, 0.9999995f, -0.000767f},
      {8192, 0.707107f, 0.707107f},
      {4100, 0.38303725f, 0.92373275f},  // 4/16 from entry 256 (0.382683) to 257 (0.384100); 768 (0.923880) to 767 (0.923291)
  };
  for (const auto& c : cases) {
    float s, co;
    SinCos(c.angle, &s, &co);
    EXPECT_NEAR(s, c.s, 1e-6) << c.angle;
    EXPECT_NEAR(co, c.c, 1e-6) << c.angle;
  }
  EXPECT_FLOAT_EQ(SinTableEntry(512), 0.707107f);  // rounded to 6 places
}

TEST(Math, Colours) {
  // Channels multiply as fractions of 255 and drop the remainder: 128 * 128 / 255 = 64.25 gives 64
  // (0x40), while 255 * 128 / 255 stays 128.
  EXPECT_EQ(ColorMultiply(0x80FFFFFF, 0x80808080), 0x40808080u);
  EXPECT_EQ(ColorMultiply(MakeColor(255, 128, 0, 255), MakeColor(128, 128, 128, 128)), MakeColor(128, 64, 0, 128));
  // Addition saturates per channel, so 200 + 100 stops at 255 and does not carry into the next
  // channel.
  EXPECT_EQ(ColorAdd(MakeColor(200, 0, 0, 0), MakeColor(100, 10, 0, 255)), MakeColor(255, 10, 0, 255));
  // Interpolation truncates: halfway from 0 to 255 is 127.5 and gives 127.
  EXPECT_EQ(ColorLerp(MakeColor(0, 50, 7, 255), MakeColor(255, 50, 9, 255), 0.5f), MakeColor(127, 50, 8, 255));
}

TEST(Math, MatricesAndLookAt) {
  // The factors have no zero scale, so the product can be inverted. Multiplying by the inverse
  // must give the identity within rounding.
  Mat23 m = Mat23::Translation(5, 6) * Mat23::Rotation(float(kPi / 2)) * Mat23::Scale(2, 3);
  Mat23 id = m * m.Inverse();
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(id.m[i], Mat23::Identity().m[i], 1e-5);
  // A zero scale on x leaves no inverse. The result is then a matrix of zeros, not infinities or
  // NaN, and Normalize likewise returns zero for a vector without length.
  Mat23 singular = Mat23::Scale(0, 1).Inverse();
  for (float v : singular.m) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(Normalize({0, 0, 0}).x, 0.0f);

  // The first three columns hold the camera's right, up and backward axes as rows, and the last
  // column is minus the eye projected on that axis. For the eye at (10, 0, 0) looking at the
  // origin, backward is (1, 0, 0), right is (0, 0, -1), and the last row ends in -10. A point in
  // front of the camera therefore has negative view z.
  struct {
    Vec3 eye, target;
    float rows[3][4];
  } cases[] = {
      {{0, 0, 10}, {0, 0, 0}, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -10}}},
      {{10, 0, 0}, {0, 0, 0}, {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, -10}}},
      {{0, 5, 10}, {0, 5, 0}, {{1, 0, 0, 0}, {0, 1, 0, -5}, {0, 0, 1, -10}}},
  };
  for (const auto& c : cases) {
    Mat34 v = LookAt(c.eye, c.target, {0, 1, 0});
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(v.m[r][k], c.rows[r][k], 1e-5) << r << "," << k;
  }
  // Euler decomposition gives back the angles of a composed rotation.
  Mat34 rot;
  // The matrix is Rz * Ry * Rx written out, with a, b and c as the turns about x, y and z. They
  // are 22.5, 45 and 11.25 degrees in table units. DecomposeRotation must assume the same order,
  // or the angles read back would differ.
  float sa, ca, sb, cb, sc, cc;
  SinCos(4096, &sa, &ca);
  SinCos(8192, &sb, &cb);
  SinCos(2048, &sc, &cc);
  float r[3][3] = {{cc * cb, sb * sa * cc - sc * ca, sb * ca * cc + sc * sa},
                   {sc * cb, sb * sa * sc + cc * ca, sb * ca * sc - cc * sa},
                   {-sb, cb * sa, cb * ca}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rot.m[i][j] = r[i][j];
  int32_t out[3];
  DecomposeRotation(rot, out);
  // Two units out of 65536 are about 0.01 degrees, which leaves room for the table's six-place
  // rounding.
  EXPECT_NEAR(out[0], 4096, 2);
  EXPECT_NEAR(out[1], 8192, 2);
  EXPECT_NEAR(out[2], 2048, 2);
}

TEST(Layer, NonLoopingAnimationEndsOnItsLastFrame) {
  ProjectRef p = LoadText(kAnimated);
  SceneRef s = p->Scenes()[0];
  LayerRef l = s->FindLayer("l");
  ASSERT_TRUE(l->SetAnimationByName("once"));
  // Frames 1 to 29 lie before the end, so the 30th update is the first that may report it.
  for (int i = 1; i <= 29; ++i) {
    s->Update(kFrame);
    ASSERT_FALSE(l->IsAnimationEnded()) << i;
  }
  s->Update(kFrame);
  EXPECT_TRUE(l->IsAnimationEnded());
  EXPECT_EQ(l->GetFrame(), 30.0f);
  EXPECT_EQ(l->GetLoopCount(), 1u);
  // The tracks are evaluated at the end frame too, so the cast lands on the last key and does not
  // stop one frame short.
  EXPECT_NEAR(l->FindCast("c")->GetPosition()[0], 30.0f, 1e-3);
  s->Update(kFrame);
  EXPECT_EQ(l->GetFrame(), 30.0f);
  EXPECT_EQ(l->GetLoopCount(), 1u);  // set only on the update that reaches the end
}

// A looping animation carries its overshoot round: 9.5 + 1 = 10.5 becomes 0.5 in a range of 10,
// and 25 frames from 0 pass the end twice and stop at 5. Backwards, 0.5 - 1 = -0.5 becomes 9.5. A
// non-looping one clamps instead, so 29.5 + 1 gives 30, and reaching either limit counts as one
// loop.
TEST(Layer, FrameAdvanceTable) {
  struct {
    const char* anim;
    bool reverse;
    float start;
    int updates;
    float frame;
    uint32_t loops;
    bool ended;
  } cases[] = {
      {"spin", false, 9.5f, 1, 0.5f, 1, false},  // loop wraps once, keeps the overshoot
      {"spin", false, 0.0f, 25, 5.0f, 2, false},
      {"once", false, 29.5f, 1, 30.0f, 1, true},
      {"once", true, 5.0f, 4, 1.0f, 0, false},
      {"once", true, 5.0f, 5, 0.0f, 1, true},  // reverse stops at the start
      {"spin", true, 0.5f, 1, 9.5f, 1, false},
      {"other", false, 0.0f, 5, 5.0f, 1, true},
  };
  for (const auto& c : cases) {
    // A new project per row keeps the loop count and the ended state of one case out of the next.
    ProjectRef p = LoadText(kAnimated);
    LayerRef l = p->Scenes()[0]->FindLayer("l");
    ASSERT_TRUE(l->SetAnimationByName(c.anim));
    l->SetReverse(c.reverse);
    // The start frame has to be set after the selection, because selecting an animation goes back
    // to frame 0.
    l->SetFrame(c.start);
    for (int i = 0; i < c.updates; ++i) l->Update(kFrame);
    EXPECT_NEAR(l->GetFrame(), c.frame, 1e-4) << c.anim << " from " << c.start;
    EXPECT_EQ(l->GetLoopCount(), c.loops) << c.anim << " from " << c.start;
    EXPECT_EQ(l->IsAnimationEnded(), c.ended) << c.anim << " from " << c.start;
  }
}

TEST(Layer, SelectingAnimations) {
  ProjectRef p = LoadText(kAnimated);
  LayerRef l = p->Scenes()[0]->FindLayer("l");
  EXPECT_STREQ(l->GetCurrentAnimationName(), "once");  // the first is current when built
  l->Update(kFrame);
  l->Update(kFrame);
  // Names match by exact case, so "Once" does not find "once". The reserved id kNoAnimation is
  // refused in the same way.
  EXPECT_FALSE(l->SetAnimationByName("Once"));
  EXPECT_FALSE(l->SetAnimationById(kNoAnimation));
  EXPECT_STREQ(l->GetCurrentAnimationName(), "once");
  EXPECT_GT(l->GetFrame(), 1.5f);  // a failed selection changes nothing
  EXPECT_TRUE(l->SetAnimationById(l->GetAnimationIdByName("once")));
  EXPECT_EQ(l->GetFrame(), 0.0f);  // selecting the same animation restarts it
  EXPECT_TRUE(l->SetAnimationById(40));
  EXPECT_STREQ(l->GetCurrentAnimationName(), "other");
  EXPECT_EQ(l->GetCurrentAnimationId(), 40u);
}

TEST(Layer, PausedLayerStillAppliesTracks) {
  ProjectRef p = LoadText(kAnimated);
  LayerRef l = p->Scenes()[0]->FindLayer("l");
  auto c = std::static_pointer_cast<Cast2D>(l->FindCast("c"));
  l->SetFrame(15);
  l->Update(kFrame);
  l->SetPaused(true);
  float frame = l->GetFrame();
  const float moved[2] = {100, 0};
  // The track writes its value over the one set here. Pausing stops the frame counter but not the
  // tracks, so a position set by hand on a tracked property does not last past the next update.
  c->SetPosition(moved);
  l->Update(kFrame);
  EXPECT_EQ(l->GetFrame(), frame);
  EXPECT_NEAR(c->GetPosition()[0], frame, 1e-3);
}

TEST(Layer, FinishedTracksAreSkippedUntilForced) {
  ProjectRef p = LoadText(kAnimated);
  LayerRef l = p->Scenes()[0]->FindLayer("l");
  auto c = std::static_pointer_cast<Cast2D>(l->FindCast("c"));
  // The end is reached at update 30, and the two extra updates make sure the layer has been idle
  // at its last frame.
  for (int i = 0; i < 32; ++i) l->Update(kFrame);
  ASSERT_TRUE(l->IsAnimationEnded());
  const float moved[2] = {99, 0};
  c->SetPosition(moved);
  l->Update(kFrame);
  // Unlike in a paused layer, the value set by hand stays, because a finished animation no longer
  // writes its tracks.
  EXPECT_EQ(c->GetPosition()[0], 99.0f);
  // Setting the frame makes the tracks run again even though the number is still 30, and the next
  // update puts the cast back on its last key.
  l->SetFrame(30);
  l->Update(kFrame);
  EXPECT_EQ(c->GetPosition()[0], 30.0f);
}

TEST(Layer, HiddenLayerFreezes) {
  ProjectRef p = LoadText(kAnimated);
  LayerRef l = p->Scenes()[0]->FindLayer("l");
  l->Update(kFrame);
  l->SetHidden(true);
  float frame = l->GetFrame();
  // The time spent hidden is lost, not caught up: after ten updates the frame is unchanged, and
  // once shown the layer goes on from there.
  for (int i = 0; i < 10; ++i) l->Update(kFrame);
  EXPECT_EQ(l->GetFrame(), frame);
  l->SetHidden(false);
  l->Update(kFrame);
  EXPECT_GT(l->GetFrame(), frame);
}

TEST(Layer, ClonesAreIndependent) {
  ProjectRef p = LoadText(kAnimated);
  SceneRef s = p->Scenes()[0];
  LayerRef l = s->FindLayer("l");
  for (int i = 0; i < 10; ++i) s->Update(kFrame);
  // The clone starts from the current state of the source, here frame 10 of "once" with the cast
  // at x = 10, and not from the state as loaded. Both scenes also share the name "s", which is why
  // the lookup by name is checked after the append.
  SceneRef clone = Scene::Clone(s);
  p->AppendScene(clone);
  EXPECT_EQ(p->FindScene("s"), s) << "the file's own scene comes first";
  LayerRef lc = clone->FindLayer("l");
  EXPECT_NE(lc, l);
  EXPECT_EQ(lc->GetFrame(), l->GetFrame());
  EXPECT_STREQ(lc->GetCurrentAnimationName(), "once");
  EXPECT_EQ(lc->FindCast("c")->GetPosition()[0], l->FindCast("c")->GetPosition()[0]);
  // Updating the clone alone takes it from 10 to 15 while the original stays at 10, so neither the
  // frame counter nor the cast values are shared.
  for (int i = 0; i < 5; ++i) clone->Update(kFrame);
  EXPECT_NEAR(lc->GetFrame(), 15.0f, 1e-3);
  EXPECT_NEAR(l->GetFrame(), 10.0f, 1e-3);
  EXPECT_NEAR(lc->FindCast("c")->GetPosition()[0], 15.0f, 1e-3);
  EXPECT_NEAR(l->FindCast("c")->GetPosition()[0], 10.0f, 1e-3);
  lc->SetAnimationByName("spin");
  EXPECT_STREQ(l->GetCurrentAnimationName(), "once");
  EXPECT_TRUE(p->RemoveScene(clone));
  // Removing a scene that is no longer in the project reports false and is not an error. The same
  // holds for a scene that belongs to another project.
  EXPECT_FALSE(p->RemoveScene(clone));
  ProjectRef other = LoadText(kAnimated);
  EXPECT_FALSE(other->RemoveScene(s)) << "a scene of another project";
}

// Records the drawing walk.
struct Recorder : DrawInterface {
  // Begin calls add a plain mark and End calls the same mark with a slash, so one comparison of
  // the list checks nesting as well as order. Cells are logged by castIndex, the index of the cast
  // in its layer.
  std::vector<std::string> calls;
  void BeginScene() override { calls.push_back("scene"); }
  void EndScene() override { calls.push_back("/scene"); }
  void BeginLayer2D(uint32_t, Cast*, TransformArray*) override { calls.push_back("2d"); }
  void EndLayer2D(uint32_t) override { calls.push_back("/2d"); }
  void BeginLayer3D(const Camera& c, uint32_t, TransformArray*) override { calls.push_back("3d:" + c.record.name); }
  void EndLayer3D(uint32_t) override { calls.push_back("/3d"); }
  void DrawCells2D(const Cell* cells, uint32_t count, const std::vector<TextureList>*) override {
    for (uint32_t i = 0; i < count; ++i) calls.push_back("cast" + std::to_string(cells[i].castIndex));
  }
};

// The tree is a(b(d, e), c) and f. The casts are declared as a, b, c, d, e, f, which differs from
// the pre-order a, b, d, e, c, f, so a mix-up of file order and node order would show.
const char* kTree =
    "scene s\nlayer l\n"
    "cast a image size 1 1\ncast b image parent a size 1 1\ncast c image parent a size 1 1\n"
    "cast d image parent b size 1 1\ncast e image parent b size 1 1\ncast f image size 1 1\n"
    "layer hidden hidden\ncast x\n"
    "layer w 3d\ncast y\n";

TEST(CastTree, Walks) {
  ProjectRef p = LoadText(kTree);
  SceneRef s = p->Scenes()[0];
  LayerRef l = s->FindLayer("l");
  // Pre-order node numbering.
  const char* nodes[] = {"a", "b", "d", "e", "c", "f"};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(l->GetCast(i)->GetName(), nodes[i]);
  // Drawing: parent before children, earlier siblings first (cells name their cast by node
  // index); hidden layers skipped; 3D layers with the scene's camera (the plain cast y draws
  // nothing).
  Recorder r;
  s->Update(1.0f / 60.0f);
  s->Draw(&r);
  std::vector<std::string> expected = {"scene", "2d", "cast0", "cast1", "cast2", "cast3", "cast4", "cast5", "/2d", "3d:camera", "/3d", "/scene"};
  EXPECT_EQ(r.calls, expected);
  // Image slots: children before their parent.
  const int32_t slots[] = {2, 3, 1, 4, 0, 5};
  ASSERT_EQ(l->GetImageData()->cells.size(), 6u);
  // The slots follow a post-order walk. With the node numbers a0 b1 d2 e3 c4 f5, the walk d, e, b,
  // c, a, f gives 2, 3, 1, 4, 0, 5. An image slot is therefore not a node index, and castIndex is
  // the way from a cell back to its cast.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(l->GetImageData()->cells[size_t(i)].castIndex, slots[i]) << i;
  // Root and child iterators.
  std::vector<std::string> roots;
  for (auto it = l->RootCastsBegin(); it != l->RootCastsEnd(); ++it) roots.push_back((*it)->GetName());
  EXPECT_EQ(roots, (std::vector<std::string>{"a", "f"}));
  CastRef a = l->FindCast("a");
  std::vector<std::string> kids;
  for (auto it = a->ChildrenBegin(); it != a->ChildrenEnd(); ++it) kids.push_back((*it)->GetName());
  EXPECT_EQ(kids, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(l->FindCast("b")->GetLastSibling()->GetName(), "c");
  // The last child answers with itself and not with null.
  EXPECT_EQ(l->FindCast("c")->GetLastSibling()->GetName(), "c");
  EXPECT_EQ(s->FindCast("y")->GetLayer(), s->FindLayer("w").get());
  // A flagged scene is neither updated nor drawn, but its layers can still be found.
  s->SetFlags(1);
  Recorder none;
  s->Draw(&none);
  EXPECT_TRUE(none.calls.empty());
  EXPECT_TRUE(s->FindLayer("l"));
}

TEST(CastTree, SurvivesItsLayer) {
  // Declared outside the block so that it outlives the project, which ends at the closing brace.
  CastRef kept;
  {
    ProjectRef p = LoadText(kTree);
    kept = p->Scenes()[0]->FindLayer("l")->FindCast("b");
  }
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->GetName(), "b");
  // The cast lives on through the reference, but its links to child, sibling and layer are gone,
  // so callers must expect null from them. b had both a child and a sibling before.
  EXPECT_FALSE(kept->GetFirstChild());
  EXPECT_FALSE(kept->GetNextSibling());
  EXPECT_EQ(kept->GetLayer(), nullptr);
  // Starting from 1 shows that GetColor really writes 0 when there is no layer left, and does not
  // just leave the argument alone.
  uint32_t c = 1;
  kept->GetColor(&c);
  EXPECT_EQ(c, 0u);
  EXPECT_EQ(kept->GetPosition()[0], 0.0f);
}

TEST(CastTree, PivotOffsets) {
  const float expected[9][2] = {{0, 0}, {5, 0}, {10, 0}, {0, 2}, {5, 2}, {10, 2}, {0, 4}, {5, 4}, {10, 4}};
  for (uint32_t mode = 0; mode < 16; ++mode) {
    // The mode sits in the flags from bit 19 upwards. Modes 0 to 8 form a 3 x 3 grid with the
    // column in mode % 3 and the row in mode / 3, in steps of half the size: mode 5 is column 2,
    // row 1, so (10, 2) for a 10 x 4 cast. From 9 on the custom pivot (7, 8) is used.
    Vec2 o = Cast::GetPivotOffset(mode << 19, 10, 4, {7, 8});
    float ex = mode < 9 ? expected[mode][0] : 7, ey = mode < 9 ? expected[mode][1] : 8;
    EXPECT_EQ(o.x, ex) << mode;
    EXPECT_EQ(o.y, ey) << mode;
  }
}

struct Vec2Case {
  const char* casts;  // cast lines of a 2D layer; the last cast is measured
  float x, y;         // its world position
  float sx, sy;       // its world scale
};

TEST(Transform, Composition2D) {
  // Scales multiply down the chain: q stands at (120, 80) with scale (1, 1.5), so c at (4, 4)
  // lands on (124, 86). In the follow rows the child's position still passes through the parent's
  // whole transform: (10, 0) turned and doubled is (0, -20), hence y = 30. What the child does not
  // take over is the parent's turn and size for its own shape.
  const Vec2Case cases[] = {
      {"cast p pos 100 50\ncast c parent p pos 10 20", 110, 70, 1, 1},
      // A quarter turn maps +x onto -y.
      {"cast p pos 100 50 rot 90\ncast c parent p pos 10 0", 100, 40, 1, 1},
      {"cast p pos 100 50 scale 2 3\ncast c parent p pos 10 10", 120, 80, 2, 3},
      {"cast p pos 100 50 scale 2 3\ncast q parent p pos 10 10 scale 0.5 0.5\ncast c parent q pos 4 4", 124, 86, 1, 1.5},
      // Follow mode: the parent's translation only, the cast's own rotation and scale.
      {"cast p pos 100 50 rot 90 scale 2 2\ncast c parent p pos 10 0 follow 1", 100, 30, 1, 1},
      {"cast p pos 100 50 rot 90 scale 2 2\ncast c parent p pos 10 0 scale 3 3 follow 1", 100, 30, 3, 3},
  };
  for (const auto& c : cases) {
    ProjectRef p = LoadText(std::string("scene s\nlayer l\n") + c.casts + "\n");
    LayerRef l = p->Scenes()[0]->Layers()[0];
    l->Update(kFrame);
    // Casts are indexed in pre-order, so the highest index is the last line of the text only
    // because every case is a single chain of parents.
    auto cast = std::static_pointer_cast<Cast2D>(l->GetCast(l->GetCastCount() - 1));
    float w[2], s[2];
    cast->GetWorldPosition(w);
    cast->GetWorldScale(s);
    EXPECT_NEAR(w[0], c.x, 1e-3) << c.casts;
    EXPECT_NEAR(w[1], c.y, 1e-3) << c.casts;
    EXPECT_NEAR(s[0], c.sx, 1e-4) << c.casts;
    EXPECT_NEAR(s[1], c.sy, 1e-4) << c.casts;
  }
}

TEST(Transform, Composition3D) {
  // A quarter turn about y carries +z onto +x, so the child's offset (0, 0, 5) is added to the
  // parent's x: 1 + 5 = 6, with y and z unchanged.
  ProjectRef p = LoadText(
      "scene s\nlayer w 3d\ncast p pos 1 2 3 rot 0 90 0\ncast c parent p pos 0 0 5\n"
      "cast f parent p pos 0 0 5 rot 30 0 0 scale 2 2 2 follow 6\n"
      "cast d pos 0 0 0 rot 45 0 0 flags 0x200\n"
      "cast g rot 10 20 30\n");
  LayerRef l = p->Scenes()[0]->Layers()[0];
  l->Update(kFrame);
  auto c = std::static_pointer_cast<Cast3D>(l->FindCast("c"));
  float w[3];
  c->GetWorldPosition(w);
  EXPECT_NEAR(w[0], 6, 1e-4);
  EXPECT_NEAR(w[1], 2, 1e-4);
  EXPECT_NEAR(w[2], 3, 1e-4);
  float rot[3];
  // The description gives degrees but GetWorldRotation answers in radians: 10, 20 and 30 degrees
  // are pi/18, pi/9 and pi/6.
  std::static_pointer_cast<Cast3D>(l->FindCast("g"))->GetWorldRotation(rot);
  EXPECT_NEAR(rot[0], float(kPi / 18), 1e-3);
  EXPECT_NEAR(rot[1], float(kPi / 9), 1e-3);
  EXPECT_NEAR(rot[2], float(kPi / 6), 1e-3);
  // Mode 6 shows no rotation at all, only its own scale.
  auto f = std::static_pointer_cast<Cast3D>(l->FindCast("f"));
  const Mat34& m = static_cast<Transform3D*>(f->GetTransform())->world;
  EXPECT_EQ(m.m[0][0], 2.0f);
  EXPECT_EQ(m.m[0][2], 0.0f);
  EXPECT_EQ(m.m[2][0], 0.0f);
  EXPECT_NEAR(m.m[0][3], 6, 1e-4);
  // Flag bit 9 (rotation left at default) ignores the rotation values.
  auto d = std::static_pointer_cast<Cast3D>(l->FindCast("d"));
  // The array still holds the angles of g, so a zero here must have been written by this call.
  d->GetWorldRotation(rot);
  EXPECT_EQ(rot[0], 0.0f);
}

TEST(Transform, ColoursAndDisplayInherit) {
  ProjectRef p = LoadText(
      "scene s\nlayer l\ncast p color 80808080 subcolor 640a00ff\n"
      "cast c parent p color ff8000ff subcolor c8000000 inherit color,subcolor\n"
      "cast n parent p color ff8000ff inherit none\n"
      "cast h display 0\ncast k parent h inherit display\n");
  LayerRef l = p->Scenes()[0]->Layers()[0];
  l->Update(kFrame);
  uint32_t g;
  l->FindCast("c")->GetGlobalColor(&g);
  // Colours are written as RRGGBBAA in the text and combine by multiplication: 255 * 128 / 255 =
  // 128 and 128 * 128 / 255 = 64.
  EXPECT_EQ(g, MakeColor(128, 64, 0, 128));
  l->FindCast("c")->GetGlobalSubColor(&g);
  // Second colours add up instead of multiplying: red is 100 + 200, held at 255, and alpha comes
  // from the parent's 255 + 0.
  EXPECT_EQ(g, MakeColor(255, 10, 0, 255));
  l->FindCast("n")->GetGlobalColor(&g);
  EXPECT_EQ(g, MakeColor(255, 128, 0, 255));
  EXPECT_FALSE(l->FindCast("k")->GetGlobalDisplayFlag());
  // A parent colour change reaches inheriting children on the next update.
  uint32_t white = 0xFFFFFFFF;
  l->FindCast("p")->SetColor(&white);
  l->Update(kFrame);
  l->FindCast("c")->GetGlobalColor(&g);
  EXPECT_EQ(g, MakeColor(255, 128, 0, 255));
  // Setting the same colour again leaves the transform clean but clears the default bit.
  CastRef n = l->FindCast("n");
  // The default bit is set by hand first, otherwise finding it clear afterwards would prove
  // nothing.
  n->SetFlags(n->GetFlags() | kCastDefaultColor);
  uint32_t same = MakeColor(255, 128, 0, 255);
  n->SetColor(&same);
  EXPECT_EQ(n->GetTransform()->dirty & kDirtyColor, 0u);
  EXPECT_EQ(n->GetFlags() & kCastDefaultColor, 0u);
}

TEST(Transform, ChannelTracksClamp) {
  struct {
    const char* value;
    uint32_t alpha;
  } cases[] = {{"1.2", 255}, {"-0.1", 0}, {"0.5", 127}, {"1", 255}};
  for (const auto& c : cases) {
    ProjectRef p = LoadText(std::string("scene s\nlayer l\ncast c\nanimation a end 10\nmotion c\ntrack color_a step\nkey 0 ") +
                            c.value + "\n");
    LayerRef l = p->Scenes()[0]->Layers()[0];
    l->Update(kFrame);
    uint32_t color;
    l->FindCast("c")->GetColor(&color);
    // The float is clamped to 0..1 and then scaled by 255 with truncation, so 0.5 gives 127. Alpha
    // is the top byte of the packed colour, and a track on it leaves the other three channels at
    // their white default.
    EXPECT_EQ(color >> 24, c.alpha) << c.value;
    EXPECT_EQ(color & 0xFFFFFF, 0xFFFFFFu);
  }
}

// The 2D convention: design pixels with the origin at the top-left of the scene's design area,
// x to the right and y downwards. Positions read back are in the same space, and the 2D
// projection maps them to clip space with y flipped.
TEST(Convention, TwoDimensionalYPointsDown) {
  ProjectRef p = LoadText("scene s size 1920 1080\nlayer l\ncast top pos 960 0\ncast below parent top pos 0 100\n");
  LayerRef l = p->Scenes()[0]->Layers()[0];
  l->Update(kFrame);
  float w[2];
  std::static_pointer_cast<Cast2D>(l->FindCast("below"))->GetWorldPosition(w);
  EXPECT_EQ(w[0], 960.0f);
  EXPECT_EQ(w[1], 100.0f);  // +y in the description is further down the screen
  Mat44 proj = Projection2D(1920, 1080);
  // The matrix is stored by columns, so the scales are at 0 and 5 and the offsets at 12 and 13.
  // Clip y is 1 - 2y / 1080: y = 100 gives about 0.815, below the 1 of the top edge.
  auto clip = [&](float x, float y) { return std::make_pair(proj.m[0] * x + proj.m[12], proj.m[5] * y + proj.m[13]); };
  EXPECT_EQ(clip(0, 0), std::make_pair(-1.0f, 1.0f));        // top-left
  EXPECT_EQ(clip(1920, 1080), std::make_pair(1.0f, -1.0f));  // bottom-right
  EXPECT_LT(clip(w[0], w[1]).second, clip(960, 0).second);   // lower on screen
}

TEST(Scene, ScreenFit) {
  // Must outlive the projects below, which load and update under the changed display sizes.
  DisplayGuard guard;
  const char* text = "scene s size 1920 1080\nlayer l\ncast edge pos 1800 30 fit_pos 33\ncast mid pos 960 540 fit_pos 2\n";
  {
    ProjectRef p = LoadText(text);
    SceneRef s = p->Scenes()[0];
    EXPECT_FALSE(s->IsFitActive());
    EXPECT_EQ(s->FitX(), 1.0f);
  }
  // Each new size is set before its project is loaded, so this test says nothing about resizing
  // the display under a scene that already exists.
  SetDisplaySize(1280, 720);
  {
    ProjectRef p = LoadText(text);
    SceneRef s = p->Scenes()[0];
    ASSERT_TRUE(s->IsFitActive());
    // The factors are display over design size, 1280 / 1920 and 720 / 1080. The middle cast scales
    // along with them: 960 becomes 640 and 540 becomes 360.
    EXPECT_NEAR(s->FitX(), 0.6667f, 1e-4);
    EXPECT_NEAR(s->FitY(), 0.6667f, 1e-4);
    EXPECT_NEAR(s->FitUniform(), 0.6667f, 1e-4);
    s->Update(kFrame);
    float w[2];
    std::static_pointer_cast<Cast2D>(s->FindCast("mid"))->GetWorldPosition(w);
    EXPECT_NEAR(w[0], 640, 1e-3);
    EXPECT_NEAR(w[1], 360, 1e-3);
  }
  SetDisplaySize(2560, 1080);
  {
    ProjectRef p = LoadText(text);
    SceneRef s = p->Scenes()[0];
    s->Update(kFrame);
    float w[2];
    std::static_pointer_cast<Cast2D>(s->FindCast("edge"))->GetWorldPosition(w);
    // The cast is 1920 - 1800 = 120 from the right edge of the design, so on a 2560 wide display
    // it stands at 2560 - 120 = 2440.
    EXPECT_NEAR(w[0], 2440, 1e-3);  // keeps its distance to the right edge
    EXPECT_NEAR(w[1], 30, 1e-3);    // top anchor: unchanged
  }
}

TEST(Scene, CameraValues) {
  ProjectRef p = LoadText(
      "camera name proj eye 0 0 10 target 0 0 0 fov 45\n"
      "scene a\nlayer l\n"
      "scene b camera 1\ncamera name c0 eye 1 1 1 target 0 0 0\ncamera name c1 eye 10 0 0 target 0 0 0 fov 90 near 2 far 50\nlayer l\n");
  // Scene a declares no camera of its own and falls back to the project's. Scene b picks c1 by the
  // index in its "camera 1", counted from 0.
  const Camera* a = p->FindScene("a")->GetCamera();
  EXPECT_EQ(a->record.name, "proj");
  EXPECT_NEAR(a->view.m[2][3], -10, 1e-5);
  const Camera* b = p->FindScene("b")->GetCamera();
  EXPECT_EQ(b->record.name, "c1");
  // Angles are stored in table units: 90 degrees of 360 is 16384 of 65536.
  EXPECT_EQ(b->record.fov, 16384);
  EXPECT_EQ(b->record.nearZ, 2.0f);
  EXPECT_EQ(b->record.farZ, 50.0f);
  EXPECT_NEAR(b->view.m[0][2], -1, 1e-5);
  EXPECT_NEAR(b->view.m[2][0], 1, 1e-5);
  EXPECT_NEAR(b->view.m[2][3], -10, 1e-5);
  EXPECT_EQ(p->GetDefaultCamera().record.name, "proj");
}

TEST(Scene, LayerListEdits) {
  ProjectRef p = LoadText("scene a\nlayer one\nlayer two\nscene b\nlayer three\n");
  SceneRef a = p->FindScene("a");
  LayerRef three = p->FindScene("b")->FindLayer("three");
  // The return value is the index where the layer was put, and the insertion also changes the
  // layer's owner to scene a.
  EXPECT_EQ(a->InsertLayer(1, three), 1u);
  EXPECT_EQ(three->GetScene(), a.get());
  EXPECT_EQ(a->Layers()[1], three);
  EXPECT_TRUE(a->RemoveLayer(three));
  EXPECT_FALSE(a->RemoveLayer(three));
  EXPECT_FALSE(a->RemoveLayer(nullptr));
  EXPECT_EQ(a->Layers().size(), 2u);
}

}  // namespace
