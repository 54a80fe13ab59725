// A described project goes through the builder and the loader, and every name, record and track
// reads back as described.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "src/graphic/tidewalk/project.h"
#include "src/graphic/tidewalk/track.h"
#include "tools/uibuild/uibuild.h"

namespace {

using namespace TideWalk;

// Paths are relative to the source root compiled in, so the tests don't depend on the working
// directory. A file that can't be opened gives an empty string, not an error at this point.
std::string ReadText(const char* path) {
  std::ifstream in(std::string(GUMO_SOURCE_DIR) + "/" + path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The check is not fatal, since a function that returns a value can't use the ASSERT macros.
// Callers get the empty vector and have to stop on their own check of the loaded project.
std::vector<uint8_t> Build(const std::string& text) {
  std::string error;
  std::vector<uint8_t> bytes = gumo::uibuild::BuildProjectFromText(text, &error);
  EXPECT_FALSE(bytes.empty()) << error;
  return bytes;
}

class RoundTrip : public ::testing::Test {
 protected:
  // Builds and loads the project anew for each test. A fatal failure in SetUp keeps the test body
  // from running, so the tests use the project without checking it again.
  void SetUp() override {
    bytes = Build(ReadText("tests/graphic/tidewalk/data/roundtrip.txt"));
    std::string error;
    project = LoadProjectFromMemory(bytes.data(), bytes.size(), false, &error);
    ASSERT_TRUE(project) << error;
  }
  // Declared before the project and so destroyed after it: should the project refer into this
  // buffer, the bytes outlast it.
  std::vector<uint8_t> bytes;
  ProjectRef project;
};

TEST_F(RoundTrip, ProjectScenesAndCameras) {
  EXPECT_EQ(project->GetFrameRate(), 60.0f);
  EXPECT_EQ(project->GetTextureListCount(), 2u);
  ASSERT_EQ(project->Scenes().size(), 2u);
  SceneRef menu = project->GetDefaultScene();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->GetName(), "menu");
  EXPECT_EQ(menu->GetRecord()->id, 7u);
  EXPECT_EQ(menu->DesignWidth(), 1920u);
  EXPECT_EQ(menu->DesignHeight(), 1080u);
  // The menu scene has no cameras of its own: it uses the project's.
  EXPECT_EQ(menu->GetCamera()->record.name, "main");
  // Angles are stored with 65536 units to the full circle: 8192 is 45 degrees, and 30 degrees is
  // 5461.33, cut to 5461.
  EXPECT_EQ(menu->GetCamera()->record.fov, 8192);
  SceneRef stage = project->FindScene("stage3d");
  ASSERT_TRUE(stage);
  // The index counts from 0, so the scene uses its second camera.
  EXPECT_EQ(stage->GetCameraIndex(), 1u);
  const Camera* cam = stage->GetCamera();
  EXPECT_EQ(cam->record.name, "right");
  EXPECT_EQ(cam->record.eye[0], 10.0f);
  EXPECT_EQ(cam->record.eye[1], 5.0f);
  EXPECT_EQ(cam->record.target[1], 1.0f);
  EXPECT_EQ(cam->record.fov, 5461);  // 30 degrees
  EXPECT_EQ(cam->record.nearZ, 0.5f);
  EXPECT_EQ(cam->record.farZ, 100.0f);
  EXPECT_FALSE(project->FindScene("Menu")) << "names are case-sensitive";
}

TEST_F(RoundTrip, TextureLists) {
  const auto& lists = project->GetBinary()->textureLists;
  ASSERT_EQ(lists.size(), 2u);
  ASSERT_EQ(lists[0].textures.size(), 1u);
  const TextureRecord& panel = lists[0].textures[0];
  EXPECT_EQ(panel.name, "panel");
  EXPECT_EQ(panel.width, 256);
  EXPECT_EQ(panel.height, 128);
  EXPECT_EQ(panel.flags, 0x010u);  // u clamp, v wrap
  ASSERT_EQ(panel.crops.size(), 2u);
  // Crops are fractions of the texture: a top of 0.5 starts at row 64 of the 128.
  EXPECT_EQ(panel.crops[1].top, 0.5f);
  EXPECT_EQ(panel.crops[1].right, 1.0f);
  EXPECT_EQ(lists[1].textures[0].name, "button");
  EXPECT_EQ(lists[1].textures[0].flags, 0x120u);
}

TEST_F(RoundTrip, LayersCastsAndTree) {
  SceneRef menu = project->FindScene("menu");
  ASSERT_EQ(menu->Layers().size(), 2u);
  LayerRef base = menu->FindLayer("base");
  ASSERT_TRUE(base);
  EXPECT_EQ(base->GetCastCount(), 7u);
  // Nodes are written in tree pre-order: root, its children in order, then the next root.
  const char* order[] = {"root", "panel", "label", "null_hit", "pos_cursor", "frame", "mirror"};
  // The index of a cast is its place in this order, so a change in how the builder walks the tree
  // would show here first.
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(base->GetCast(i)->GetName(), order[i]) << i;
  CastRef root = base->FindCast("root");
  CastRef panel = base->FindCast("panel");
  CastRef label = base->FindCast("label");
  // The parent is a plain pointer and the cast a counted reference, hence the get().
  EXPECT_EQ(panel->GetParent(), root.get());
  EXPECT_EQ(label->GetParent(), panel.get());
  EXPECT_EQ(panel->GetType(), uint32_t(kCastImage));
  EXPECT_EQ(base->FindCast("frame")->GetType(), uint32_t(kCastSlice));
  EXPECT_EQ(base->FindCast("frame")->GetImageSlotCount(), 6u);
  EXPECT_EQ(base->FindCast("mirror")->GetType(), uint32_t(kCastReference));
  EXPECT_EQ(base->FindCast("null_hit")->GetType(), uint32_t(kCastImage));
  EXPECT_EQ(base->FindCast("pos_cursor")->GetType(), uint32_t(kCastPlain));
  EXPECT_EQ(base->FindCast("pos_cursor")->GetCastData()->fitPos, 33);
  // Reference data points at the layer record of "top".
  LayerRef top = menu->FindLayer("top");
  // The reference is resolved through the address of the layer record and not by name. It only
  // works if the loader has tied it to the very record that "top" was made from.
  EXPECT_EQ(menu->FindLayerByRecord(base->FindCast("mirror")->GetNode()->referenceLayer), top);
  // Cast values.
  const CastData* pd = panel->GetCastData();
  EXPECT_EQ(pd->pos[1], -100.0f);
  EXPECT_EQ(pd->color, MakeColor(0xFF, 0x80, 0x00, 0xFF));
  // The mask picks the three inherit bits, so the comparison also proves that the sub-colour bit
  // is off, while other flags may have any value.
  EXPECT_EQ(panel->GetFlags() & (kCastInheritColor | kCastInheritDisplay | kCastInheritSubColor),
            kCastInheritColor | kCastInheritDisplay);
  const CastData* ld = label->GetCastData();
  // A quarter of 65536, thus 90 degrees.
  EXPECT_EQ(ld->rot[2], 16384);
  EXPECT_EQ(ld->scale[0], 2.0f);
  EXPECT_EQ(ld->scale[1], 0.5f);
  // Image type data and cells.
  const ImageTypeData& im = base->GetRecord()->images[size_t(panel->GetNode()->image)];
  EXPECT_EQ(im.width, 256.0f);
  ASSERT_EQ(im.cells[0].size(), 2u);
  // A cell is addressed by texture list, texture within the list and crop within the texture, all
  // counted from 0.
  EXPECT_EQ(im.cells[0][1].list, 0);
  EXPECT_EQ(im.cells[0][1].texture, 0);
  EXPECT_EQ(im.cells[0][1].crop, 1);
  // User data.
  const uint8_t* v = root->FindUserData("font_type");
  ASSERT_TRUE(v);
  uint32_t value;
  memcpy(&value, v, 4);
  EXPECT_EQ(value, 2u);
  EXPECT_FALSE(root->FindUserData("Font_type"));
  // User data belongs to one cast: label is a descendant of root but does not inherit the key.
  EXPECT_FALSE(label->FindUserData("font_type"));
}

TEST_F(RoundTrip, AnimationsMotionsAndTracks) {
  LayerRef base = project->FindScene("menu")->FindLayer("base");
  const auto& anims = base->GetRecord()->animations;
  ASSERT_EQ(anims.size(), 3u);
  EXPECT_EQ(anims[0].name, "in");
  EXPECT_EQ(anims[0].endFrame, 30);
  EXPECT_FALSE(anims[0].loop);
  EXPECT_TRUE(anims[1].loop);
  EXPECT_EQ(anims[2].name, "out");
  // "initial loop" makes the loop animation current.
  EXPECT_STREQ(base->GetCurrentAnimationName(), "loop");
  // Animation ids are positions in the order of declaration, so "out", the third, has id 2.
  EXPECT_EQ(base->GetAnimationIdByName("out"), 2u);
  EXPECT_EQ(base->GetAnimationIdByName("missing"), kNoAnimation);

  const MotionRecord& m = anims[0].motions[0];
  // A motion finds its cast by id, and the builder has to write the id of the cast that was named
  // in the text.
  EXPECT_EQ(m.castId, base->FindCast("panel")->GetId());
  ASSERT_EQ(m.tracks.size(), 2u);
  EXPECT_EQ(m.tracks[0].code, 1);
  EXPECT_EQ(TrackInterp(m.tracks[0]), uint32_t(kInterpLinear));
  EXPECT_EQ(TrackValueTypeOf(m.tracks[0]), uint32_t(kValueF32));
  EXPECT_EQ(m.tracks[0].keyCount, 2);
  EXPECT_EQ(m.tracks[0].firstFrame, 0);
  EXPECT_EQ(m.tracks[0].lastFrame, 30);
  float y = 0;
  // Frame 15 is halfway between the two keys at 0 and 30, so a linear track gives the mean of
  // their values.
  ASSERT_TRUE(EvaluateTrack(15, m.tracks[0], &y));
  EXPECT_FLOAT_EQ(y, -50.0f);
  EXPECT_EQ(m.tracks[1].code, 24);  // colour alpha channel

  const TrackRecord& rot = anims[0].motions[1].tracks[0];
  EXPECT_EQ(TrackInterp(rot), uint32_t(kInterpHermite));
  int32_t angle = 0;
  // The output type must match the value type of the track: angles go to a 32-bit integer, and
  // further down colours to uint32_t, switches to uint8_t and doubles to double.
  ASSERT_TRUE(EvaluateTrack(30, rot, &angle));
  EXPECT_EQ(angle, 32768);  // 180 degrees

  const TrackRecord& color = anims[1].motions[0].tracks[1];
  EXPECT_EQ(TrackValueTypeOf(color), uint32_t(kValueColor));
  uint32_t c = 0;
  ASSERT_TRUE(EvaluateTrack(60, color, &c));
  EXPECT_EQ(c, MakeColor(0, 0, 0, 0x80));
  EXPECT_EQ(anims[1].motions[1].tracks[0].code, 17);

  const TrackRecord& display = anims[2].motions[0].tracks[0];
  EXPECT_EQ(TrackValueTypeOf(display), uint32_t(kValueBool));
  // Starts as 1, so that a 0 can only come from the track.
  uint8_t shown = 1;
  ASSERT_TRUE(EvaluateTrack(12, display, &shown));
  EXPECT_EQ(shown, 0);

  LayerRef world = project->FindScene("stage3d")->FindLayer("world");
  ASSERT_TRUE(world->Is3D());
  const auto& spin = world->GetRecord()->animations[0].motions[0].tracks;
  EXPECT_TRUE(TrackRepeats(spin[0]));
  EXPECT_EQ(spin[0].lastFrame, 60);
  EXPECT_EQ(TrackValueTypeOf(spin[1]), uint32_t(kValueF64));
  // Per-key interpolation stores the kind with each key, so the track itself can't tell how a
  // given span runs.
  EXPECT_EQ(TrackInterp(spin[1]), uint32_t(kInterpPerKey));
  double z = 0;
  ASSERT_TRUE(EvaluateTrack(90, spin[1], &z));  // linear key: halfway from 10 to 5
  EXPECT_DOUBLE_EQ(z, 7.5);
  CastRef cube = world->FindCast("cube");
  EXPECT_EQ(cube->GetCastData()->pos[2], 3.0f);
  EXPECT_EQ(cube->GetCastData()->rot[1], 16384);
}

TEST(RoundTripAssets, CallSceneBuildsAndPlays) {
  std::vector<uint8_t> bytes = Build(ReadText("assets/ui/call.txt"));
  ProjectRef p = LoadProjectFromMemory(bytes.data(), bytes.size(), false);
  ASSERT_TRUE(p);
  SceneRef call = p->FindScene("call");
  ASSERT_TRUE(call);
  LayerRef ready = call->FindLayer("Ready");
  ASSERT_TRUE(ready);
  EXPECT_TRUE(ready->FindCast("dummy_chara_tex_LL_04"));
  // The three animations run one after another on the same layer, so selecting one also has to
  // clear the ended state left by the one before; otherwise the loop would count 0 frames.
  for (const char* name : {"in", "in_short", "in_challenge"}) {
    ASSERT_TRUE(ready->SetAnimationByName(name)) << name;
    int frames = 0;
    // The limit turns an animation that never ends into a failed comparison rather than a test
    // that hangs.
    while (!ready->IsAnimationEnded() && frames < 1000) {
      // A sixtieth of a second is one frame at 60 frames per second, so the number of updates
      // should equal the end frame.
      call->Update(1.0f / 60.0f);
      ++frames;
    }
    EXPECT_EQ(float(frames), ready->GetEndFrame()) << name;
  }
}

TEST(Builder, ReportsMistakesWithLineNumbers) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"scene a\nlayer l\ncast c parent nobody\n", "parent \"nobody\" is not declared"},
      {"layer l\n", "line 1: no scene declared yet"},
      {"scene a\nlayer l\ncast c\ncast c\n", "declared twice"},
      {"scene a\nlayer l\ncast c image cell nothing 0\n", "texture \"nothing\" is not declared"},
      {"texture t\ncrop 0 0 1 1\nscene a\nlayer l\ncast c image cell t 3\n", "has no crop 3"},
      {"scene a\nlayer l\ncast null_x\n", "hit box \"null_x\" needs to be an image cast with a size"},
      {"scene a\nlayer l\ncast pos_x image\n", "anchor \"pos_x\" must be a plain cast"},
      {"scene a\nlayer l\ncast c\nanimation in end 10\nmotion c\ntrack pos_x\nkey 5 1\nkey 2 0\n", "line 8: keys must be given in frame order"},
      {"scene a\nlayer l\ncast c color 12345\n", "must be 8 hex digits"},
      {"scene a\nlayer l\nanimation in\n", "needs an end frame"},
      {"scene a\nlayer l initial out\n", "initial animation \"out\" is not declared"},
      {"scene a\nlayer l\ncast c\nanimation in end 1\nmotion d\n", "motion for cast \"d\""},
      {"scene a\nlayer l\ncast c wobble\n", "unknown cast attribute \"wobble\""},
      {"scene " + std::string(300, 'x') + "\n", "the runtime would refuse this project"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_TRUE(gumo::uibuild::BuildProjectFromText(c.text, &error).empty()) << c.text;
    // Only a part of the message is compared, so most cases leave the line number open; the two
    // that spell it out check it.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
}

}  // namespace
