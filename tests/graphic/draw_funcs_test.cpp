// Global draw functions, brightness fades, sprites and the draw layers.
#include <cfloat>

#include "src/graphic/draw_list.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/sprite.h"
#include "src/system/core/task.h"
#include "tests/graphic/recording_fixture.h"

namespace gumo {
namespace {

// Checks brightness fades, packed colours, sprites and the layer lists. The tests on the recording
// fixture draw, call Submit and then read the vertices and state that reached the device.
// Drawables take another path: Execute links them into the list of their layer, and
// DrawRegisteredLayers walks those lists for one screen. Brightness levels, layer lists and layer
// depths are global, so the tests that use them set or reset them around their checks.
TEST(BrightnessTest, FadeCountsInFloat) {
  struct Case {
    const char* name;
    float start;
    bool (*fade)(int, uint16_t);
    uint16_t frames;
    // Each call adds a float step of 16 / frames. For 60 frames the rounded sum is still short of
    // -16 after 60 calls, so call 61 finishes; 16 frames step by exactly 1 and need no extra call.
    int trueOnCall;
    float end;
  } cases[] = {
      {"black 30", 0, BrightnessFadeToBlack, 30, 30, -16},
      {"black 60", 0, BrightnessFadeToBlack, 60, 61, -16},
      {"black 0", 0, BrightnessFadeToBlack, 0, 1, -16},
      {"white 0", 0, BrightnessFadeToWhite, 0, 1, 16},
      {"normal 20 from black", -16, BrightnessFadeToNormal, 20, 20, 0},
      {"normal 15 from black", -16, BrightnessFadeToNormal, 15, 16, 0},
      {"normal at normal", 0, BrightnessFadeToNormal, 20, 1, 0},
      {"normal from white", 16, BrightnessFadeToNormal, 16, 16, 0},
  };
  for (const auto& c : cases) {
    SetScreenBrightness(0, c.start);
    int call = 0;
    bool done = false;
    // The cap of 200 turns a fade that never reports its end into a failed count instead of an
    // endless loop.
    while (!done && call < 200) {
      done = c.fade(0, c.frames);
      ++call;
    }
    EXPECT_EQ(call, c.trueOnCall) << c.name;
    // Exact equality holds because the last step stops on the target instead of passing it.
    EXPECT_EQ(GetScreenBrightness(0), c.end) << c.name;
  }
  SetScreenBrightness(0, 0);
}

class DrawFuncsTest : public RecordingGraphicTest {};

TEST_F(DrawFuncsTest, PackedColoursAndAlpha) {
  struct Case {
    uint16_t c555;
    uint8_t r, g, b;
  } cases[] = {{0x7FFF, 255, 255, 255}, {0x001F, 255, 0, 0}, {0x03E0, 0, 255, 0}, {0x7C00, 0, 0, 255}};
  for (const auto& c : cases) {
    GraphicColor555(c.c555);
    const uint8_t* col = g_->GetCurrentColor();
    EXPECT_EQ(col[0], c.r);
    EXPECT_EQ(col[1], c.g);
    EXPECT_EQ(col[2], c.b);
  }
  // Red is the low byte: 0x00FF8000 gives red 0x00, green 0x80 = 128 and blue 0xFF = 255.
  GraphicColor888(0x00FF8000);
  EXPECT_EQ(g_->GetCurrentColor()[0], 0);
  EXPECT_EQ(g_->GetCurrentColor()[1], 128);
  EXPECT_EQ(g_->GetCurrentColor()[2], 255);
  // The colour keeps all 8 bits of alpha, while the return value has 5: 255 >> 3 = 31 and 7 >> 3 =
  // 0.
  EXPECT_EQ(GraphicAlpha8(255), 31);
  EXPECT_EQ(g_->GetCurrentColor()[3], 255);
  EXPECT_EQ(GraphicAlpha8(7), 0);
}

TEST_F(DrawFuncsTest, BrightnessOverlayCoversTheShiftedScreen) {
  SetScreenBrightness(0, 0);
  DrawScreenBrightness(0);
  Submit();
  EXPECT_TRUE(rec_->draws.empty());
  SetScreenBrightness(0, -8);
  float origin[2] = {100, 20};
  g_->GetDisplay(0)->SetScreenOrigin(origin);
  DrawScreenBrightness(0);
  Submit();
  ASSERT_EQ(rec_->draws.size(), 1u);
  const auto& v = rec_->draws[0].vertices;
  // The quad moves against the origin: -960 - 100 = -1060, and y -20 is negated to 20. Its width
  // of 3840 takes it to x 2780, past the right edge of the screen.
  EXPECT_EQ(v[0].x, -1060.0f);
  EXPECT_EQ(v[0].y, 20.0f);
  EXPECT_EQ(v[3].x, -1060.0f + 3840.0f);
  EXPECT_EQ(v[0].color0[3], 127);  // alpha 0.5
  EXPECT_EQ(v[0].color0[0], 0);
  EXPECT_EQ(g_->GetBlendMode(), 1);
  float zero[2] = {0, 0};
  g_->GetDisplay(0)->SetScreenOrigin(zero);
  SetScreenBrightness(0, 0);
}

// Every brightness call changes screen 0's level whatever screen it names; the level read and
// drawn for screen 1 stays at its start value 0.
TEST_F(DrawFuncsTest, BrightnessCallsChangeScreenZerosLevel) {
  SetScreenBrightness(0, 0);
  SetScreenBrightness(1, -16);
  EXPECT_EQ(GetScreenBrightness(0), -16.0f);
  EXPECT_EQ(GetScreenBrightness(1), 0.0f);
  // Zero frames means the whole way in one call, here from -16 to 0.
  EXPECT_TRUE(BrightnessFadeToNormal(1, 0));
  EXPECT_EQ(GetScreenBrightness(0), 0.0f);
  // Two frames step by 16 / 2 = 8, so the first call stops halfway and returns false.
  EXPECT_FALSE(BrightnessFadeToWhite(1, 2));
  EXPECT_EQ(GetScreenBrightness(0), 8.0f);
  EXPECT_EQ(GetScreenBrightness(1), 0.0f);
  DrawScreenBrightness(1);
  Submit();
  EXPECT_TRUE(rec_->draws.empty()) << "screen 1's level is 0: no overlay";
  DrawScreenBrightness(0);
  Submit();
  ASSERT_EQ(rec_->draws.size(), 1u);
  EXPECT_EQ(rec_->draws[0].vertices[0].color0[0], 255) << "white over screen 0";
  EXPECT_EQ(rec_->draws[0].vertices[0].color0[3], 127) << "level 8: alpha 0.5";
  SetScreenBrightness(0, 0);
}

TEST_F(DrawFuncsTest, SpriteQuadFlipsAndRotation) {
  Sprite s(nullptr, nullptr);
  // Source x, y, width and height, then the pivot. The pivot is the centre, so the corners lie 128
  // to each side of the position.
  const float cell[6] = {0, 0, 256, 256, 128, 128};
  s.SetCell(cell);
  s.SetFlipX(true);
  s.Draw();
  Submit();
  ASSERT_EQ(rec_->draws.size(), 1u);
  EXPECT_EQ(rec_->draws[0].vertices[0].x, 128.0f);
  EXPECT_EQ(rec_->draws[0].vertices[1].x, -128.0f);

  rec_->ClearLog();
  s.SetFlipX(false);
  // A full turn is 65536, so 16384 is 90 degrees.
  s.SetRotation(16384);
  s.Draw();
  Submit();
  ASSERT_EQ(rec_->draws.size(), 1u);
  // The top-left corner (-128, -128) turns to (128, -128); drawing y is negated.
  EXPECT_NEAR(rec_->draws[0].vertices[0].x, 128.0f, 1e-3);
  EXPECT_NEAR(rec_->draws[0].vertices[0].y, 128.0f, 1e-3);

  s.SetColor555(0x0010);
  // Five-bit red 16 widens to 16 * 255 / 31 = 131.6, cut to 131.
  EXPECT_EQ(s.Red(), 131);
  EXPECT_EQ(s.Green(), 0);
  s.SetColor555(0x7FFF);
  EXPECT_EQ(s.Blue(), 255);

  rec_->ClearLog();
  s.alpha = 0;
  s.Draw();
  Submit();
  EXPECT_TRUE(rec_->draws.empty());
  // With alpha 0 the sprite returns before it touches any device state, not just before the draw.
  EXPECT_TRUE(rec_->calls.empty());
}

// A drawable that records the order of its draws.
class Probe : public DrawList::Obj {
 public:
  Probe(std::vector<int>* out, int id, uint8_t layer, uint8_t screen = 0)
      : DrawList::Obj(nullptr), out_(out), id_(id) {
    SetLayer(layer);
    SetScreen(screen);
  }
  void Draw() override { out_->push_back(id_); }

 private:
  // Not owned: the vector must outlive the probe's last Draw.
  std::vector<int>* out_;
  int id_;
};

TEST_F(DrawFuncsTest, DrawLayersBackToFrontLastLinkedFirst) {
  ResetDrawLayers();
  std::vector<int> order;
  Probe front(&order, 0, 0), a(&order, 1, 5), b(&order, 2, 5), back(&order, 3, 127),
      hidden(&order, 4, 5), second(&order, 5, 3, 1), both(&order, 6, 3, 2);
  hidden.SetVisible(false);
  for (DrawList::Obj* o : std::initializer_list<DrawList::Obj*>{&front, &a, &b, &back, &hidden,
                                                                &second, &both}) {
    // The order of this loop matters, since a later Execute puts its object ahead of earlier ones
    // in the same layer.
    o->Execute();
  }
  EXPECT_EQ(second.PendingDraws(), 2);
  {
    Probe doomed(&order, 7, 5);
    doomed.Execute();
  }  // destroyed before the draw: unlinked
  SetScreenBrightness(0, -16);
  DrawRegisteredLayers(0);
  SetScreenBrightness(0, 0);
  // Layer 127 comes first, then layer 5 with b ahead of a, then layer 3 and layer 0. Id 6 has
  // screen value 2 and is drawn for screen 0 too; id 5 belongs to screen 1.
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 6, 0}));
  EXPECT_EQ(hidden.PendingDraws(), 0);  // counted down though not drawn
  EXPECT_EQ(second.PendingDraws(), 2);  // never drawn, never counted
  ClearDrawLayerLists();
  for (int l = 0; l < kDrawLayerCount; ++l) EXPECT_EQ(GetDrawLayerHead(l), nullptr);
}

TEST(DrawLayerDepthTest, DefaultDepthsAndRanges) {
  SetDefaultDrawLayerDepths(0.0f);
  struct Case {
    int layer;
    float depth;
  } cases[] = {{0, 0}, {20, 0}, {21, 5}, {80, 10}, {81, 40}, {127, 50}};
  for (const auto& c : cases) EXPECT_EQ(GetDrawLayerDepth(c.layer), c.depth) << c.layer;
  // The end of the range is exclusive: 10 to 10 sets nothing, and 10 to 12 sets layers 10 and 11.
  SetDrawLayerDepthRange(10, 10, 99.0f);
  EXPECT_EQ(GetDrawLayerDepth(10), 0.0f);
  SetDrawLayerDepthRange(10, 12, 99.0f);
  EXPECT_EQ(GetDrawLayerDepth(11), 99.0f);
  EXPECT_EQ(GetDrawLayerDepth(12), 0.0f);
  // A layer number out of range reads as depth 0.
  EXPECT_EQ(GetDrawLayerDepth(500), 0.0f);
  ResetDrawLayerDepths();
  EXPECT_EQ(GetDrawLayerDepth(127), 0.0f);
}

TEST(DrawLayerTaskTest, WorkPassLinksDrawablesOfLiveTasks) {
  TaskManager::Init();
  ResetDrawLayers();
  std::vector<int> order;
  auto* task = new TaskBase(3, nullptr);
  Probe unowned(&order, 1, 11);  // no owner task: the work pass never links it
  // Not deleted here: once attached, the probe belongs to the task, and DeleteKilled destroys
  // both.
  auto* owned = new Probe(&order, 2, 10);
  owned->AttachTo(task);
  TaskManager::Execute();
  EXPECT_NE(GetDrawLayerHead(10), nullptr);
  EXPECT_EQ(GetDrawLayerHead(11), nullptr);
  task->Kill();
  TaskManager::Execute();
  TaskManager::DeleteKilled();  // the probe dies with its task and leaves the list
  EXPECT_EQ(GetDrawLayerHead(10), nullptr);
  TaskManager::Term();
}

}  // namespace
}  // namespace gumo
