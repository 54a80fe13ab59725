// The game's side of the UI library on the recording device: draw states per layer and cell,
// project resources, scene players and their handles.
#include <gtest/gtest.h>

#include <cmath>

#include "src/graphic/res_tex.h"
#include "src/graphic/tidewalk/draw_interface.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/graphic/tidewalk/texture_data.h"
#include "tests/graphic/recording_fixture.h"
#include "tests/graphic/tidewalk/ui_fixture.h"

namespace {

using namespace gumo;
using tidewalk_test::MakeResource;
using tidewalk_test::SolidDds;

// Shared base of the player tests. A test calls DrawPlayer and then UiDraws, which returns what
// that one Draw produced; PixelOf turns the recorded vertices back into screen pixels.
class UiPlayer : public RecordingGraphicTest {
 protected:
  // The UI draws handed to the device since the log was cleared.
  std::vector<gpu::RecordedDraw> UiDraws() {
    // Recorded work has to be submitted before the draw list is read, and draws of other programs
    // are filtered out so that tests can count and index the UI draws alone.
    Submit();
    std::vector<gpu::RecordedDraw> out;
    for (const auto& d : rec_->draws)
      if (d.program == gpu::Program::TideWalk) out.push_back(d);
    return out;
  }
  void DrawPlayer(TideWalkScenePlayer& p) {
    // Both the log and the draw list are emptied first. Otherwise draws of an earlier player or
    // loop round would shift the indices that the tests rely on.
    rec_->ClearLog();
    rec_->draws.clear();
    p.Draw();
  }
  // The pixel position a vertex of a UI draw lands on (x right, y down, 1920 x 1080).
  static std::pair<float, float> PixelOf(const gpu::RecordedDraw& d, const gpu::Vertex& v) {
    // The vertex is a row vector multiplied from the left, so elements 12 to 15 hold the
    // translation and every fourth element from 3 feeds w.
    const float* m = d.tw.wvp;
    float x = v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12];
    float y = v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13];
    float w = v.x * m[3] + v.y * m[7] + v.z * m[11] + m[15];
    // The post offset is added after the division by w, so it is in normalized device units: 1
    // moves a vertex by 960 pixels across or 540 pixels up.
    x = x / w + d.tw.postOffset[0];
    y = y / w + d.tw.postOffset[1];
    // Maps -1..1 to pixels with y flipped: x 0 lands on 960, and y 1 lands on the top row, 0.
    return {(x + 1) * 960.0f, (1 - y) * 540.0f};
  }
};

// Declaration order gives the texture indices used below: red is 0 and blue is 1.
const char* kTextures = "texture red size 4 4\ncrop 0 0 1 1\ntexture blue size 4 4\ncrop 0 0 1 1\n";

// The names must match the textures declared in kTextures, because the loader looks the images up
// by them.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Images() {
  return {{"red", SolidDds(4, 4, 0xFF0000FF)}, {"blue", SolidDds(4, 4, 0x0000FFFF)}};
}

// Every case builds three layers, one that writes the mask, one that is tested against it and one
// plain, and reads the stencil state of each from the recorded draws.
TEST_F(UiPlayer, StencilMasksPerLayerAndShift) {
  // The top byte of the mask layer's flags gives the stencil bits it writes, and the third byte of
  // the tested layer's flags gives the bits it reads. Both move left by the shift: 0x01 with shift
  // 4 becomes 0x10, and 0x02 becomes 0x20.
  struct Case {
    uint32_t mask, test, shift;
    uint8_t write, ref, read;
  } cases[] = {
      // 0x10 writes the mask; a tested layer draws where the stencil differs from the
      // accumulated bits (none): inside.
      {0x01000010, 0x00010000, 0, 0x01, 0x00, 0x01},
      // 0x20 also accumulates: the tested layer draws outside the mask.
      {0x01000020, 0x00010000, 0, 0x01, 0x01, 0x01},
      // A stencil shift moves the same masks to other bits.
      {0x01000010, 0x00010000, 4, 0x10, 0x00, 0x10},
      {0x02000020, 0x00020000, 4, 0x20, 0x20, 0x20},
  };
  for (const Case& c : cases) {
    std::string text = std::string(kTextures) + "scene s\n" + "layer m flags " + std::to_string(c.mask) +
                       "\ncast a image size 8 8\nlayer t flags " + std::to_string(c.test) +
                       "\ncast b image size 8 8 cell red 0\nlayer plain\ncast p image size 8 8\n";
    auto res = MakeResource(text, Images());
    TideWalkScenePlayer player(nullptr, res.get(), "s");
    // The shift is set before the update and the draw, as the masks in the recorded states are
    // expected to include it.
    player.SetStencilShift(c.shift);
    player.UpdateAnimation();
    DrawPlayer(player);
    auto draws = UiDraws();
    // One draw per layer, in layer order: 0 is the mask, 1 the tested layer, 2 the plain one. The
    // fatal check guards the indexing below.
    ASSERT_EQ(draws.size(), 3u) << std::hex << c.mask;
    const gpu::DepthStencilState& m = draws[0].ds;
    EXPECT_TRUE(m.stencil);
    EXPECT_EQ(m.stencilFunc, gpu::Compare::Always);
    EXPECT_EQ(m.pass, gpu::StencilOp::Replace);
    EXPECT_EQ(m.writeMask, c.write) << std::hex << c.mask;
    EXPECT_EQ(draws[0].blend.writeMask, 0) << "the mask writes no colour";
    // Bits 4 to 7 of the flags go to the shader as a number: 0x01000010 gives 1 and 0x02000020
    // gives 2.
    EXPECT_EQ(draws[0].tw.controlLayer, float((c.mask >> 4) & 15));
    const gpu::DepthStencilState& t = draws[1].ds;
    EXPECT_TRUE(t.stencil);
    EXPECT_EQ(t.stencilFunc, gpu::Compare::NotEqual);
    // The reference holds the bits accumulated by earlier 0x20 layers. With 0x02000020 and shift 4
    // that is 0x20, so NotEqual rejects the pixels the mask marked; after a 0x10 layer it stays 0,
    // so only marked pixels pass.
    EXPECT_EQ(t.ref, c.ref) << std::hex << c.mask;
    EXPECT_EQ(t.readMask, c.read) << std::hex << c.mask;
    // A tested layer must leave the stencil as it found it, or layers after it would be tested
    // against a changed mask.
    EXPECT_EQ(t.writeMask, 0);
    EXPECT_EQ(draws[1].blend.writeMask, gpu::kMaskAll);
    EXPECT_EQ(draws[1].tw.controlLayer, 0.0f);
    EXPECT_FALSE(draws[2].ds.stencil) << "a layer without mask bits uses no stencil";
    EXPECT_FALSE(draws[2].ds.depthTest);
  }
}

// Six casts in one layer, each differing from its neighbour in blend or textures, so none can be
// batched together and the draw index equals the cast's position in the text.
TEST_F(UiPlayer, CellBlendModesTexturesAndControl) {
  auto res = MakeResource(std::string(kTextures) +
                              "scene s\nlayer l\n"
                              "cast a image size 8 8 cell red 0\n"
                              "cast b image size 8 8 blend add\n"
                              "cast c image size 8 8 blend sub cell red 0\n"
                              "cast d image size 8 8 blend mul cell blue 0\n"
                              "cast e image size 8 8 combine 4 cell red 0 cell2 blue 0\n"
                              "cast f image size 8 8 combine 1 cell2 blue 0\n",
                          Images());
  TideWalkScenePlayer player(nullptr, res.get(), "s");
  player.UpdateAnimation();
  DrawPlayer(player);
  auto draws = UiDraws();
  ASSERT_EQ(draws.size(), 6u);
  using F = gpu::BlendFactor;
  // Control is the cast's combine value, except for cast b: it has neither cell nor combine and
  // gets 5. Cast f has only a second cell and keeps its combine value 1, with the first texture
  // slot empty.
  struct Expect {
    F src, dst;
    gpu::BlendOp op;
    bool textured0, textured1;
    float control;
    int multiply;
  } expect[] = {
      {F::SrcAlpha, F::InvSrcAlpha, gpu::BlendOp::Add, true, false, 0, 0},
      {F::SrcAlpha, F::One, gpu::BlendOp::Add, false, false, 5, 0},
      {F::SrcAlpha, F::One, gpu::BlendOp::RevSubtract, true, false, 0, 0},
      {F::Zero, F::SrcColor, gpu::BlendOp::Add, true, false, 0, 1},
      {F::SrcAlpha, F::InvSrcAlpha, gpu::BlendOp::Add, true, true, 4, 0},
      {F::SrcAlpha, F::InvSrcAlpha, gpu::BlendOp::Add, false, true, 1, 0},
  };
  for (size_t i = 0; i < 6; ++i) {
    const auto& d = draws[i];
    EXPECT_EQ(d.blend.src, expect[i].src) << i;
    EXPECT_EQ(d.blend.dst, expect[i].dst) << i;
    EXPECT_EQ(d.blend.op, expect[i].op) << i;
    // Only whether a slot is filled is compared here, since texture handles are given out by the
    // device and have no fixed value.
    EXPECT_EQ(d.tex[0] != 0, expect[i].textured0) << i;
    EXPECT_EQ(d.tex[1] != 0, expect[i].textured1) << i;
    EXPECT_EQ(d.tw.controlCell, expect[i].control) << i;
    // Multiplying uses the factors Zero and SrcColor, in which source alpha has no part, so the
    // shader is told separately that the draw multiplies.
    EXPECT_EQ(d.tw.blendMultiply, expect[i].multiply) << i;
  }
  EXPECT_NE(draws[0].tex[0], draws[3].tex[0]) << "red and blue are different textures";
}

// Both players come from one resource. A replacement is kept in the player and not in the shared
// texture list, so player b must go on drawing the resource's own red.
TEST_F(UiPlayer, TextureOverridesBelongToOnePlayer) {
  auto res = MakeResource(std::string(kTextures) + "scene s\nlayer l\ncast a image size 8 8 cell red 0\n", Images());
  TideWalkScenePlayer a(nullptr, res.get(), "s"), b(nullptr, res.get(), "s");
  auto data = std::make_shared<ResDat>();
  // The data is held by a shared pointer, and the texture made from it stays with this test: the
  // false passed to ReplaceTexture below leaves ownership here.
  data->bytes = SolidDds(2, 2, 0x00FF00FF);
  std::unique_ptr<ResTex> green = ResTex::FromData(data);
  EXPECT_EQ(res->FindTextureIndex("red"), 0);
  // Texture names are compared with case, and a name that is not found gives -1, which
  // ReplaceTexture accepts and ignores.
  EXPECT_EQ(res->FindTextureIndex("Red"), -1);
  EXPECT_EQ(res->FindTextureIndex("nothing"), -1);
  a.ReplaceTexture(res->FindTextureIndex("red"), green.get(), false);
  a.ReplaceTexture(-1, green.get(), false);  // an absent placeholder changes nothing
  // The resource has textures 0 and 1, so 2 is the first index past the end and is ignored as
  // well.
  a.ReplaceTexture(2, green.get(), false);
  a.UpdateAnimation();
  b.UpdateAnimation();
  DrawPlayer(a);
  auto da = UiDraws();
  DrawPlayer(b);
  auto db = UiDraws();
  ASSERT_EQ(da.size(), 1u);
  ASSERT_EQ(db.size(), 1u);
  EXPECT_EQ(da[0].tex[0], green->DeviceTexture());
  EXPECT_NE(db[0].tex[0], green->DeviceTexture());
  // Being different from green is not enough, as an empty slot would pass too; b must still have a
  // real texture bound.
  EXPECT_NE(db[0].tex[0], 0u);
}

TEST_F(UiPlayer, OwnedReplacementsAreDeleted) {
  auto res = MakeResource(std::string(kTextures) + "scene s\nlayer l\ncast a image size 8 8 cell red 0\n", Images());
  auto player = std::make_unique<TideWalkScenePlayer>(nullptr, res.get(), "s");
  // Counted after the player and its resource exist, so that later differences come from the
  // replacements alone.
  size_t base = rec_->textures.size();
  auto make = [] {
    auto d = std::make_shared<ResDat>();
    d->bytes = SolidDds(2, 2, 0x00FF00FF);
    // The raw pointer is released on purpose: passing true to ReplaceTexture hands it to the
    // player, which must delete it exactly once.
    return ResTex::FromData(d).release();
  };
  player->ReplaceTexture(1, make(), true);
  EXPECT_EQ(rec_->textures.size(), base + 1);
  // Replacing the same index again has to free the previous owned texture at that moment. Kept
  // until the player goes, it would bring the count to base + 2.
  player->ReplaceTexture(1, make(), true);
  EXPECT_EQ(rec_->textures.size(), base + 1) << "the first owned texture is deleted";
  player.reset();
  EXPECT_EQ(rec_->textures.size(), base) << "the player deletes what it owns";
}

// Layer "once" starts in "in", which moves x by 10 units a frame up to frame 10; "out" goes from
// 500 to 600 in 4 frames, 25 units each. Layer "spin" loops over 20 frames and so never ends. The
// frame and position numbers in the tests below follow from these values.
const char* kTwoLayers =
    "scene s\n"
    "layer once initial in\ncast c image size 8 8\n"
    "animation in end 10\nmotion c\ntrack pos_x linear\nkey 0 0\nkey 10 100\n"
    "animation out end 4\nmotion c\ntrack pos_x linear\nkey 0 500\nkey 4 600\n"
    "layer spin\ncast d image size 8 8\nanimation loop end 20 loop\n";

TEST_F(UiPlayer, PlayersAnimateIndependentlyAtTheirSpeed) {
  auto res = MakeResource(kTwoLayers, {});
  TideWalkScenePlayer slow(nullptr, res.get(), "s"), fast(nullptr, res.get(), "s");
  ASSERT_TRUE(slow.HasScene());
  // One authored scene plus one clone for each of the two players. The clones are what keeps their
  // frames independent.
  EXPECT_EQ(res->GetProject()->Scenes().size(), 3u) << "each player adds its clone to the project";
  // An update advances by the speed in frames: four updates at 0.5 reach frame 2, and four at 2
  // reach frame 8.
  slow.SetSpeed(0.5f);
  fast.SetSpeed(2.0f);
  for (int i = 0; i < 4; ++i) {
    slow.UpdateAnimation();
    fast.UpdateAnimation();
  }
  EXPECT_NEAR(slow.GetLayer("once").Get()->GetFrame(), 2.0f, 1e-4);
  EXPECT_NEAR(fast.GetLayer("once").Get()->GetFrame(), 8.0f, 1e-4);
  // An unknown scene name gives a player without a scene. Its layer handles are empty, and
  // updating or drawing it must simply do nothing.
  TideWalkScenePlayer missing(nullptr, res.get(), "nothing");
  EXPECT_FALSE(missing.HasScene());
  EXPECT_FALSE(missing.GetLayer("once"));
  missing.UpdateAnimation();
  missing.Draw();
}

TEST_F(UiPlayer, AnimationFinishedNeedsEveryLayerEnded) {
  auto res = MakeResource(kTwoLayers, {});
  TideWalkScenePlayer p(nullptr, res.get(), "s");
  // Forty updates are well past the 10 frames of "in" and make two full rounds of the loop, so
  // "once" has ended while "spin" runs on.
  for (int i = 0; i < 40; ++i) p.UpdateAnimation();
  EXPECT_TRUE(p.GetLayer("once").IsAnimationEnded());
  EXPECT_FALSE(p.IsAnimationFinished()) << "a looping layer never ends";
  // Hiding a layer does not take it out of the question: the hidden loop still keeps the player
  // unfinished. Only removing the layer does.
  p.GetLayer("spin").SetVisible(false);
  EXPECT_FALSE(p.IsAnimationFinished());
  TideWalkLayerHandle spin = p.GetLayer("spin");
  p.RemoveLayer(spin);
  EXPECT_TRUE(p.IsAnimationFinished());
  // "out" exists on the remaining layer, so playing it makes the player unfinished again until its
  // frame 4 is reached.
  p.PlayAnimationByName("out", false);
  EXPECT_FALSE(p.IsAnimationFinished());
  for (int i = 0; i < 4; ++i) p.UpdateAnimation();
  EXPECT_TRUE(p.IsAnimationFinished()) << "ended exactly on the last frame";
}

// Sampling writes the values of another animation into the casts but leaves the layer's current
// animation and frame alone, so it lasts only until the next update.
TEST_F(UiPlayer, SamplingShowsAFrameAndKeepsTheAnimation) {
  auto res = MakeResource(kTwoLayers, {});
  TideWalkScenePlayer p(nullptr, res.get(), "s");
  TideWalkLayerHandle once = p.GetLayer("once");
  for (int i = 0; i < 3; ++i) p.UpdateAnimation();
  TideWalkCastHandle c = once.GetCast("c");
  float pos[2];
  c.GetPositionAndScale(pos, nullptr);
  EXPECT_NEAR(pos[0], 30, 1e-3);
  // Frame 2 of 4 in "out" is halfway from 500 to 600, hence 550.
  p.SampleAnimationAtFrame(once, "out", 2);
  c.GetPositionAndScale(pos, nullptr);
  EXPECT_NEAR(pos[0], 550, 1e-3) << "the casts show the sampled frame";
  EXPECT_EQ(once.GetCurrentAnimationId(), once.GetAnimationId("in"));
  EXPECT_EQ(once.Get()->GetFrame(), 3.0f);
  // The layer was still at frame 3, so this update takes it to frame 4 of "in", where x is 40.
  p.UpdateAnimation();
  c.GetPositionAndScale(pos, nullptr);
  EXPECT_NEAR(pos[0], 40, 1e-3) << "the next update applies the layer's own animation again";
}

TEST_F(UiPlayer, HiddenPlayersNeitherAdvanceNorDraw) {
  auto res = MakeResource(kTwoLayers, {});
  TideWalkScenePlayer p(nullptr, res.get(), "s");
  p.UpdateAnimation();
  p.SetVisible(false);
  // Execute is the per-frame entry, and while the player is hidden it must not advance the layer:
  // after five calls it still stands at frame 1, where the direct update left it.
  for (int i = 0; i < 5; ++i) p.Execute();
  EXPECT_EQ(p.GetLayer("once").Get()->GetFrame(), 1.0f);
  EXPECT_FALSE(p.IsVisible());
  p.SetVisible(true);
  p.Execute();
  EXPECT_EQ(p.GetLayer("once").Get()->GetFrame(), 2.0f);
  // Bit 5: the owner advances the player itself.
  p.SetFlags(p.GetFlags() | TideWalkPlayerObjBase::kNoAutoUpdate);
  p.Execute();
  EXPECT_EQ(p.GetLayer("once").Get()->GetFrame(), 2.0f);
}

// The cast's pivot is its centre, so at 100, 50 with size 20 x 10 the top-left corner is at 90,
// 45. All expected positions start from that corner and apply origin offset, scale, mirroring and
// position.
TEST_F(UiPlayer, PlacementAndMirroring) {
  auto res = MakeResource("scene s\nlayer l\ncast c image pos 100 50 size 20 10\n", {});
  struct Case {
    float x, y, sx;
    uint16_t flags;
    float px, py;  // where the cast's top-left vertex lands
    float ox = 0, oy = 0;  // origin offset
  } cases[] = {
      {0, 0, 1, 0, 90, 45},
      {300, 200, 1, 0, 390, 245},
      {0, 0, 2, 0, 180, 45},
      // Mirrored about the player's position: at x 1920 the scene shows mirrored on screen.
      {1920, 0, 1, TideWalkPlayerObjBase::kMirrorX, 1830, 45},
      // The origin offset moves the scene by (-x, +y): 90 - 100, 45 + 50.
      {0, 0, 1, 0, -10, 95, 100, 50},
      // Scaled after the move: (90 - 100) x 2, 45 + 50.
      {0, 0, 2, 0, -20, 95, 100, 50},
  };
  for (const Case& c : cases) {
    // A new player for each case, so no placement from the case before carries over.
    TideWalkScenePlayer p(nullptr, res.get(), "s");
    p.SetPosition(c.x, c.y);
    p.SetOriginOffset(c.ox, c.oy);
    p.SetScale(c.sx, 1);
    p.SetFlags(c.flags);
    p.UpdateAnimation();
    DrawPlayer(p);
    auto draws = UiDraws();
    ASSERT_EQ(draws.size(), 1u);
    // Vertex 0 is the corner that is top-left in the cast's own space. Under mirroring it stays
    // the same vertex and lands at 1920 - 90 = 1830.
    auto px = PixelOf(draws[0], draws[0].vertices[0]);
    EXPECT_NEAR(px.first, c.px, 1e-2) << c.x << " " << c.flags;
    EXPECT_NEAR(px.second, c.py, 1e-2) << c.x << " " << c.flags;
  }
}

TEST_F(UiPlayer, LayerCopiesAndOrder) {
  auto res = MakeResource("scene s\nlayer a\ncast x image size 8 8\nlayer b\ncast y image size 8 8\nlayer c\n", {});
  TideWalkScenePlayer p(nullptr, res.get(), "s");
  // Copies keep the name of their source, so the string shows the order but not which b is which;
  // the identity of the copy is checked separately.
  auto names = [&] {
    std::string s;
    for (const auto& l : p.GetScene()->Layers()) s += l->GetName();
    return s;
  };
  TideWalkLayerHandle b = p.GetLayer("b");
  // InsertLayerCopy puts the copy directly before its source, while AddLayerCopy puts it at the
  // end of the scene.
  TideWalkLayerHandle copy = p.InsertLayerCopy(b);
  ASSERT_TRUE(copy);
  EXPECT_EQ(names(), "abbc");
  EXPECT_EQ(p.GetScene()->Layers()[1], copy.Ref());
  p.AddLayerCopy(p.GetLayer("a"));
  EXPECT_EQ(names(), "abbca");
  // The order is the index the layer ends up at. Anything beyond the last index is clamped, so 99
  // moves b to the end of the five layers.
  b.SetSceneOrder(0);
  EXPECT_EQ(names(), "babca");
  b.SetSceneOrder(99);
  EXPECT_EQ(names(), "abcab");
  TideWalkScenePlayer other(nullptr, res.get(), "s");
  EXPECT_FALSE(p.InsertLayerCopy(other.GetLayer("a"))) << "a layer of another scene";
  // Removing the layer also empties the handle passed in, so it can't be used on a layer that has
  // left the scene. What remains is a, c, the copy of a, and the original b.
  p.RemoveLayer(copy);
  EXPECT_FALSE(copy);
  EXPECT_EQ(names(), "acab");
}

// The last argument of AddMotionCallback chooses between one call when the animation ends and a
// call on every update. "once" ends in the tenth of the twelve updates; "spin" never ends, yet its
// listener hears all twelve.
TEST_F(UiPlayer, MotionCallbacksHearEnds) {
  // The listeners are declared before the player and so are destroyed after it. The player is
  // given plain pointers to them, and they have to stay valid while it can still call.
  struct Listener : TideWalkMotionCallback::CallbackListenerBase {
    std::vector<uint32_t> heard;
    void OnMotion(uint32_t id, const TideWalkLayerHandle&) override { heard.push_back(id); }
  } once, every;
  auto res = MakeResource(kTwoLayers, {});
  TideWalkScenePlayerCallbackable p(nullptr, res.get(), "s");
  p.AddMotionCallback(7, p.GetLayer("once"), &once, false);
  p.AddMotionCallback(8, p.GetLayer("spin"), &every, true);
  for (int i = 0; i < 12; ++i) p.UpdateAnimation();
  EXPECT_EQ(once.heard, std::vector<uint32_t>{7}) << "once, when the layer's animation ends";
  EXPECT_EQ(every.heard.size(), 12u);
  // A callback is removed only when layer and listener both match.
  p.RemoveMotionCallback(p.GetLayer("spin"), &once);  // another listener: kept
  p.RemoveMotionCallback(p.GetLayer("spin"), &every);
  p.UpdateAnimation();
  EXPECT_EQ(every.heard.size(), 12u);
}

TEST_F(UiPlayer, ObserverChangesShowInTheSameDraw) {
  // The observer moves the cast while the player is being processed. The vertices drawn must
  // already use the new position and not the one computed from the authored 100, 50.
  struct Observer : TWCObserverProtocol {
    void OnScenePlayerUpdate(TideWalkScenePlayer* p) override {
      float pos[2] = {700, 5};
      p->GetLayer("l").GetCast("c").SetPositionAndScale(pos, nullptr);
    }
  } observer;
  // Pivot 0 puts the cast's position at its left edge, so x 700 is expected directly, without
  // subtracting half the width.
  auto res = MakeResource("scene s\nlayer l\ncast c image pos 100 50 size 20 10 pivot 0\n", {});
  TideWalkScenePlayerWithObserver p(nullptr, res.get(), "s", &observer);
  p.UpdateAnimation();
  DrawPlayer(p);
  auto draws = UiDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_NEAR(PixelOf(draws[0], draws[0].vertices[0]).first, 700, 1e-2);
}

TEST_F(UiPlayer, ResourcesNeedTheirTexturePack) {
  std::string text = std::string(kTextures) + "scene s\nlayer l\ncast c image size 8 8 cell red 0\n";
  // The last argument leaves out the texture pack. A project that declares textures is then
  // refused as a whole, instead of loading with empty textures.
  EXPECT_FALSE(MakeResource(text, Images(), false)->HasProject());
  auto plain = MakeResource("scene s\nlayer l\n", {}, false);
  EXPECT_TRUE(plain->HasProject()) << "a project without textures needs no pack";
  EXPECT_EQ(plain->GetTextureCount(), 0u);
  EXPECT_EQ(plain->FindTextureIndex("red"), -1);
  // A pack that lacks a texture: the texture stays empty, nothing else is touched.
  auto partial = MakeResource(text, {{"red", SolidDds(4, 4, 0xFF0000FF)}});
  ASSERT_TRUE(partial->HasProject());
  // The texture list stores only its base type; the cast down relies on the resource having filled
  // it with TextureDataImpl.
  auto* data = static_cast<TideWalk::TextureDataImpl*>(partial->GetProject()->TextureLists()[0].textureData.get());
  EXPECT_TRUE(data->GetTexture(0));
  EXPECT_FALSE(data->GetTexture(1));
  EXPECT_FALSE(data->LoadTexture(5, "red.dds")) << "beyond the pack's members";
  auto a = MakeResource(text, Images()), b = MakeResource(text, Images());
  EXPECT_EQ(a->GetTextureCount(), 2u);
  TideWalkScenePlayer pa(nullptr, a.get(), "s");
  EXPECT_EQ(a->GetProject()->Scenes().size(), 2u);
  // The player's clone went into a's project alone. If the two resources shared a project, b would
  // show two scenes here as well.
  EXPECT_EQ(b->GetProject()->Scenes().size(), 1u) << "two resources of one file are two projects";
}

// Reads a placement from the authored data without any player, with the parents applied: 100 + 2 x
// 10 = 120 across and 50 + 2 x 20 = 90 down.
TEST_F(UiPlayer, CastPlacementAsAuthored) {
  auto res = MakeResource("scene s\nlayer l\ncast p pos 100 50 scale 2 2\ncast c parent p pos 10 20\n"
                          "scene t\nlayer m\ncast c pos 1 2\n", {});
  float pos[2] = {-1, -1}, scale[2] = {-1, -1};
  // Null for scene and layer leaves them open, and the cast is taken from scene "s", although "t"
  // has a cast of that name too. Position and scale can each be left out, as the next call does
  // with scale.
  EXPECT_TRUE(res->GetCastPlacement(nullptr, nullptr, "c", pos, scale));
  EXPECT_EQ(pos[0], 120.0f);
  EXPECT_EQ(pos[1], -90.0f);  // world y negated
  EXPECT_EQ(scale[0], 2.0f);
  EXPECT_TRUE(res->GetCastPlacement("t", "m", "c", pos, nullptr));
  EXPECT_EQ(pos[0], 1.0f);
  // A failed lookup must leave the output alone, so that callers can preset a default. Layer "l"
  // exists, but in the other scene, which counts as not found.
  float untouched[2] = {7, 7};
  EXPECT_FALSE(res->GetCastPlacement("t", "l", "c", untouched, nullptr));
  EXPECT_FALSE(res->GetCastPlacement("x", nullptr, "c", untouched, nullptr));
  EXPECT_EQ(untouched[0], 7.0f);
}

TEST_F(UiPlayer, LayerHandleAnimationControl) {
  auto res = MakeResource(kTwoLayers, {});
  TideWalkScenePlayer p(nullptr, res.get(), "s");
  TideWalkLayerHandle once = p.GetLayer("once"), spin = p.GetLayer("spin");
  uint32_t in = once.GetAnimationId("in");
  // Animation names are looked up within the handle's own layer: "loop" belongs to "spin", so
  // "once" doesn't know it.
  EXPECT_EQ(once.GetAnimationId("loop"), TideWalk::kNoAnimation);
  for (int i = 0; i < 5; ++i) p.UpdateAnimation();
  // The second argument asks for a restart. Without it, playing the animation that is already
  // current must not jump back to frame 0.
  once.PlayAnimation(in, false);
  EXPECT_EQ(once.Get()->GetFrame(), 5.0f) << "without restart the current animation keeps running";
  // Five more updates from frame 5 reach the end at 10, which also shows that the call above did
  // not stop the animation.
  for (int i = 0; i < 5; ++i) p.UpdateAnimation();
  EXPECT_TRUE(once.IsAnimationEnded());
  once.PlayAnimation(in, true);
  EXPECT_EQ(once.Get()->GetFrame(), 0.0f);
  EXPECT_FALSE(once.IsAnimationEnded());
  once.PlayAnimation(12345, true);
  EXPECT_EQ(once.GetCurrentAnimationId(), in) << "an unknown id changes nothing";
  EXPECT_TRUE(spin.IsLooping());
  // Five full rounds of the 20-frame loop. The check after each update also covers the moments
  // where the loop wraps.
  for (int i = 0; i < 100; ++i) {
    p.UpdateAnimation();
    ASSERT_FALSE(spin.IsAnimationEnded());
  }
  spin.SetPaused(true);
  float frame = spin.Get()->GetFrame();
  p.UpdateAnimation();
  EXPECT_TRUE(spin.IsPaused());
  EXPECT_EQ(spin.Get()->GetFrame(), frame);
  // An empty handle accepts every call: actions do nothing, questions answer false and lookups
  // give another empty handle.
  TideWalkLayerHandle empty;
  empty.PlayAnimation(in, true);
  EXPECT_FALSE(empty.IsAnimationEnded());
  EXPECT_FALSE(empty.GetCast("c"));
}

// Casts for the handle tests. The last two digits of a colour are its alpha, so box, kid and
// grandkid start at 0x80, 0x10 and 0x20. With a centre pivot, box covers 90 to 110 across and 45
// to 55 down, and ghost is the same rectangle, hidden.
const char* kCasts =
    "scene s\nlayer l\n"
    "cast box image pos 100 50 size 20 10 color ffffff80\n"
    "  user font_type 2\n"
    "cast kid image parent box size 4 4 color ffffff10\n"
    "cast grandkid image parent kid size 4 4 color ffffff20\n"
    "cast ghost image pos 100 50 size 20 10 hidden\n"
    "cast dot image pos 300 300 size 0.5 0.5\n"
    "cast frame slice 3 3 pos 500 400 size 60 30\n"
    "cast plain pos 1 2\n";

TEST_F(UiPlayer, CastHandleColoursAndUserData) {
  auto res = MakeResource(kCasts, {});
  TideWalkScenePlayer p(nullptr, res.get(), "s");
  TideWalkLayerHandle l = p.GetLayer("l");
  TideWalkCastHandle box = l.GetCast("box"), kid = l.GetCast("kid"), grandkid = l.GetCast("grandkid");
  EXPECT_EQ(box.GetAlpha(), 0x80);
  box.SetColorRGB(10, 20, 30);
  EXPECT_EQ(box.GetAlpha(), 255) << "SetColorRGB makes the cast opaque";
  uint8_t r, g, b;
  box.GetColorRGB(&r, &g, &b);
  EXPECT_EQ(r + g + b, 60);
  // The recursion compares with the cast's present alpha and stops when it is equal. SetColorRGB
  // has just made it 255, so the children keep the values they were authored with.
  box.SetAlphaRecursive(255);  // already 255: nothing changes below it either
  EXPECT_EQ(kid.GetAlpha(), 0x10);
  EXPECT_EQ(grandkid.GetAlpha(), 0x20);
  box.SetAlphaRecursive(0x40);
  EXPECT_EQ(box.GetAlpha(), 0x40);
  EXPECT_EQ(kid.GetAlpha(), 0x40);
  EXPECT_EQ(grandkid.GetAlpha(), 0x40);
  // The global alphas are worked out when a frame is applied. Whole-number division is done at
  // each level: 64 x 64 / 255 is 16, and 16 x 64 / 255 is 4.
  l.ApplyCurrentFrame();
  EXPECT_EQ(grandkid.GetGlobalAlpha(), 0x40 * 0x40 / 255 * 0x40 / 255) << "alphas multiply down the tree";
  uint32_t v = 99;
  EXPECT_TRUE(box.GetUserDataInt("font_type", &v));
  EXPECT_EQ(v, 2u);
  v = 99;
  // A missing key returns false and leaves the value as it was, so 99 must survive.
  EXPECT_FALSE(box.GetUserDataInt("font_align_h", &v));
  EXPECT_EQ(v, 99u);
  // A plain cast has no image to set a cell on, so the call is refused.
  EXPECT_FALSE(l.GetCast("plain").SetImageCell(0));
  EXPECT_FALSE(l.GetCast("missing"));
}

TEST_F(UiPlayer, CastHandleHitTests) {
  auto res = MakeResource(kCasts, {});
  TideWalkScenePlayer p(nullptr, res.get(), "s");
  p.UpdateAnimation();
  TideWalkLayerHandle l = p.GetLayer("l");
  TideWalkCastHandle box = l.GetCast("box"), ghost = l.GetCast("ghost"), plain = l.GetCast("plain");
  // All edges count as hits: 90 and 110 across, 45 and 55 down. The misses lie a tenth of a pixel
  // outside.
  struct Case {
    float x, y;
    bool hit;
  } cases[] = {{100, 50, true}, {90, 45, true}, {110, 55, true}, {89.9f, 50, false},
               {100, 55.1f, false}, {110.1f, 45, false}};
  for (const Case& c : cases) {
    const float pt[2] = {c.x, c.y};
    EXPECT_EQ(box.HitTest(pt, false), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(box.HitTestImage(pt), c.hit) << c.x << "," << c.y;
    EXPECT_FALSE(ghost.HitTest(pt, false));
    // The second argument lets hidden casts take part. The ghost then answers exactly like the
    // box, while "plain", which has no area, still never hits.
    EXPECT_EQ(ghost.HitTest(pt, true), c.hit);
    EXPECT_FALSE(ghost.HitTestImage(pt)) << "hidden casts never hit the image test";
    EXPECT_FALSE(plain.HitTest(pt, true));
  }
  const float dotPoint[2] = {300, 300};
  EXPECT_FALSE(l.GetCast("dot").HitTestImage(dotPoint)) << "sizes below 1 never hit";
  float tl[2], size[2];
  box.GetWorldRect(tl, size);
  EXPECT_EQ(tl[0], 90.0f);
  EXPECT_EQ(tl[1], 45.0f);
  EXPECT_EQ(size[0], 20.0f);
  l.GetCast("dot").GetWorldRect(tl, size);
  EXPECT_EQ(tl[0], 300.0f) << "a size of at most 1: the world position";
  // A slice cast gives its rectangle too: 500 - 30 = 470 and 400 - 15 = 385.
  l.GetCast("frame").GetWorldRect(tl, size);
  EXPECT_EQ(tl[0], 470.0f);
  EXPECT_EQ(tl[1], 385.0f);
  // Moved through the handle: the rectangle follows.
  const float pos[2] = {200, 100}, scale[2] = {2, 2};
  // With scale 2 the box measures 40 x 20 and covers 180 to 220 across and 90 to 110 down. The
  // tests below follow without another update, so the handle has to refresh the world values
  // itself.
  box.SetPositionAndScale(pos, scale);
  float wpos[2], wscale[2];
  box.GetWorldPositionAndScale(wpos, wscale);
  EXPECT_EQ(wpos[0], 200.0f);
  EXPECT_EQ(wscale[1], 2.0f);
  const float inside[2] = {219, 109}, outside[2] = {221, 100};
  EXPECT_TRUE(box.HitTest(inside, false));
  EXPECT_FALSE(box.HitTest(outside, false));
  box.SetVisible(false);
  EXPECT_FALSE(box.HitTest(inside, false));
}


TEST_F(UiPlayer, ThreeDimensionalLayersThroughTheCamera) {
  // A 45-degree camera 1000 units in front of the origin: 100 units at the origin cover
  // 100 x 540 / (1000 x tan 22.5 degrees) = 130.37 pixels; y points up.
  auto res = MakeResource(
      "camera eye 0 0 1000 target 0 0 0 fov 45 near 1 far 5000\n"
      "scene s\nlayer w 3d\ncast c image pos 0 0 0 size 100 100\ncast d image pos 200 100 0 size 10 10\n",
      {});
  TideWalkScenePlayer p(nullptr, res.get(), "s");
  p.UpdateAnimation();
  DrawPlayer(p);
  auto draws = UiDraws();
  // Both casts share state and texture, so they are merged: vertices 0 to 3 belong to the first
  // and 4 to 7 to the second.
  ASSERT_EQ(draws.size(), 1u) << "two cells of one state: one batch";
  ASSERT_EQ(draws[0].vertices.size(), 8u);
  // Half the first cast's width in pixels, about 65.2. Divided by 50 it gives pixels per world
  // unit in the plane of the origin, which the corner checks below reuse.
  const float half = 50 * 540 / (1000 * std::tan(float(M_PI) / 8));
  auto tl = PixelOf(draws[0], draws[0].vertices[0]);
  auto br = PixelOf(draws[0], draws[0].vertices[3]);
  EXPECT_NEAR(tl.first, 960 - half, 0.05);
  EXPECT_NEAR(tl.second, 540 - half, 0.05) << "the top-left corner is above the centre";
  EXPECT_NEAR(br.first, 960 + half, 0.05);
  EXPECT_NEAR(br.second, 540 + half, 0.05);
  // The second cast's top-left corner, (195, 105) in world units.
  auto corner = PixelOf(draws[0], draws[0].vertices[4]);
  // 195 units at about 1.304 pixels each are some 254 pixels right of the centre.
  EXPECT_NEAR(corner.first, 960 + 195 * half / 50, 0.05);
  EXPECT_NEAR(corner.second, 540 - 105 * half / 50, 0.05) << "positive y is up";
  // Screen positions of 3D casts read back through the handle: centre-relative to pixels.
  float pos[2];
  // This conversion doesn't go through the camera: one world unit counts as one pixel from the
  // screen centre, with y turned over. Projected, the 200 units would be about 261 pixels.
  p.GetLayer("w").GetCast("d").GetScreenPositionAndScale(0, pos, nullptr);
  EXPECT_EQ(pos[0], 960 + 200.0f);
  EXPECT_EQ(pos[1], 540 - 100.0f);
}

}  // namespace

// Unlike PlayAnimation with restart, which goes back to frame 0, this call renews the animation
// but keeps the frame the layer had reached.
TEST_F(UiPlayer, ALayerRestartedAtItsFrameRunsOnFromThere) {
  auto res = MakeResource(kTwoLayers, {});
  TideWalkScenePlayer p(nullptr, res.get(), "s");
  TideWalkLayerHandle once = p.GetLayer("once");
  for (int i = 0; i < 40; ++i) p.UpdateAnimation();
  ASSERT_TRUE(once.IsAnimationEnded());
  const float end = once.Get()->GetFrame();
  p.RestartLayerAtCurrentFrame("once");
  EXPECT_FALSE(once.IsAnimationEnded()) << "the restart renews the ended flag";
  EXPECT_EQ(once.Get()->GetFrame(), end) << "and keeps the frame it had reached";
  EXPECT_EQ(once.GetCurrentAnimationId(), once.GetAnimationId("in"));
  // The layer already stands on its last frame, so a single update is enough to end it again.
  p.UpdateAnimation();
  EXPECT_TRUE(once.IsAnimationEnded());
  // An unknown layer name must be ignored.
  p.RestartLayerAtCurrentFrame("no such layer");
}
