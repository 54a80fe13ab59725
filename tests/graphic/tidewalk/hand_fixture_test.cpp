// A UI project file whose bytes are written out by hand from the file format's tables (every
// offset below is a table offset, every value a literal), read by the loader; and the builder's
// file for the same description, read back by walking those tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/graphic/tidewalk/project.h"
#include "src/graphic/tidewalk/track.h"
#include "tests/graphic/tidewalk/test_util.h"

namespace {

using namespace TideWalk;

struct Bytes {
  std::vector<uint8_t> b = std::vector<uint8_t>(720, 0);
  void U16(size_t at, uint16_t v) { memcpy(&b[at], &v, 2); }
  void U32(size_t at, uint32_t v) { memcpy(&b[at], &v, 4); }
  void F32(size_t at, float v) { memcpy(&b[at], &v, 4); }
  void Ptr(size_t at, uint64_t fileOffset) { memcpy(&b[at], &fileOffset, 8); }
  void Str(size_t at, const char* s) { memcpy(&b[at], s, strlen(s) + 1); }
  void Tag(size_t at, const char* t) { memcpy(&b[at], t, 4); }
};

// One scene "menu" (id 7, 1920 x 1080) with one 2D layer "base" holding the cast "root" and its
// child "child"; one animation "in" (end 30) moves the child's position y linearly from -100 at
// frame 0 to 0 at frame 30. No texture lists; the scene uses the project's camera "main".
//
//   0 header "TKIF", size 16, 1 chunk, relocation block at 600
//  24 chunk "TKPR", size 560 (to 592), project record at +16
//  40 project record (116 bytes)     160 scene record (72)      232 layer record (72)
// 304 cast nodes 2 x 40              384 2D cast data 2 x 36    456 animation record (48)
// 504 motion record (16)             520 track record (24)      544 keys 2 x 8
// 560 names                          600 relocation block, 14 entries
std::vector<uint8_t> HandMadeProject() {
  Bytes f;
  f.Tag(0, "TKIF");
  f.U32(4, 16);
  f.U32(8, 1);
  f.U32(20, 600);

  f.Tag(24, "TKPR");
  f.U32(28, 560);
  f.U32(32, 16);

  const size_t project = 40;
  f.U16(project + 8, 1);    // scenes
  f.U16(project + 10, 0);   // default scene
  f.U16(project + 12, 0);   // texture lists
  f.Ptr(project + 16, 160);
  const size_t camera = project + 40;  // inline camera record
  f.Ptr(camera + 0, 595);
  f.F32(camera + 12 + 8, 1000.0f);   // eye z
  f.U32(camera + 36, 8192);          // 45 degrees
  f.F32(camera + 40, 1.0f);
  f.F32(camera + 44, 5000.0f);
  f.F32(project + 112, 60.0f);

  const size_t scene = 160;
  f.Ptr(scene + 0, 560);
  f.U32(scene + 8, 7);
  f.U32(scene + 16, 1);
  f.Ptr(scene + 24, 232);
  f.F32(scene + 52, 1920.0f);
  f.F32(scene + 56, 1080.0f);

  const size_t layer = 232;
  f.Ptr(layer + 0, 565);
  f.U32(layer + 8, 1);
  f.U32(layer + 16, 2);
  f.Ptr(layer + 24, 304);
  f.Ptr(layer + 32, 384);
  f.U32(layer + 40, 1);
  f.Ptr(layer + 48, 456);

  f.Ptr(304 + 0, 570);       // node 0 "root": plain, first child node 1, no sibling
  f.U32(304 + 8, 10);
  f.U16(304 + 24, 1);
  f.U16(304 + 26, 0xFFFF);
  f.Ptr(344 + 0, 575);       // node 1 "child": plain, no child, no sibling
  f.U32(344 + 8, 11);
  f.U16(344 + 24, 0xFFFF);
  f.U16(344 + 26, 0xFFFF);

  f.U32(384 + 0, 0xFFFFFFFF);  // root: white, shown, at (960, 540), scale 1
  f.b[384 + 8] = 1;
  f.F32(384 + 12, 960.0f);
  f.F32(384 + 16, 540.0f);
  f.F32(384 + 24, 1.0f);
  f.F32(384 + 28, 1.0f);
  f.b[420 + 0] = 0xFF;         // child: colour bytes ff 80 00 ff, shown, at (10, -100),
  f.b[420 + 1] = 0x80;         // a quarter turn, scale (2, 0.5)
  f.b[420 + 3] = 0xFF;
  f.b[420 + 8] = 1;
  f.F32(420 + 12, 10.0f);
  f.F32(420 + 16, -100.0f);
  f.U32(420 + 20, 16384);
  f.F32(420 + 24, 2.0f);
  f.F32(420 + 28, 0.5f);

  f.Ptr(456 + 0, 581);       // animation "in"
  f.U32(456 + 12, 1);
  f.U32(456 + 16, 30);
  f.Ptr(456 + 24, 504);

  f.U16(504 + 0, 11);        // motion of cast 11, one track
  f.U16(504 + 2, 1);
  f.Ptr(504 + 8, 520);

  f.U16(520 + 0, 1);         // position y
  f.U16(520 + 2, 2);
  f.U32(520 + 4, 0x11);      // linear, f32
  f.U32(520 + 12, 30);
  f.Ptr(520 + 16, 544);
  f.U32(544, 0);
  f.F32(548, -100.0f);
  f.U32(552, 30);
  f.F32(556, 0.0f);

  f.Str(560, "menu");
  f.Str(565, "base");
  f.Str(570, "root");
  f.Str(575, "child");
  f.Str(581, "in");
  f.Str(595, "main");

  const uint32_t pointers[] = {56, 80, 160, 184, 232, 256, 264, 280, 304, 344, 456, 480, 512, 536};
  f.U32(600 + 8, 14);
  for (size_t i = 0; i < 14; ++i) f.U32(616 + 4 * i, pointers[i]);
  f.b.resize(616 + 4 * 14);
  return f.b;
}

const char* kSameProject =
    "project default_scene menu frame_rate 60\n"
    "camera name main eye 0 0 1000 target 0 0 0 fov 45 near 1 far 5000\n"
    "scene menu size 1920 1080 id 7\n"
    "layer base\n"
    "cast root pos 960 540\n"
    "cast child parent root pos 10 -100 rot 90 scale 2 0.5 color ff8000ff\n"
    "animation in end 30\nmotion child\ntrack pos_y linear\nkey 0 -100\nkey 30 0\n";

TEST(HandMadeFile, LoadsAsTheTablesDescribe) {
  const std::vector<uint8_t> bytes = HandMadeProject();
  std::string error;
  ProjectRef p = LoadProjectFromMemory(bytes.data(), bytes.size(), false, &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->GetFrameRate(), 60.0f);
  EXPECT_EQ(p->GetTextureListCount(), 0u);
  SceneRef menu = p->GetDefaultScene();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->GetName(), "menu");
  EXPECT_EQ(menu->GetRecord()->id, 7u);
  EXPECT_EQ(menu->DesignWidth(), 1920u);
  EXPECT_EQ(menu->DesignHeight(), 1080u);
  EXPECT_EQ(menu->GetCamera()->record.name, "main");
  EXPECT_EQ(menu->GetCamera()->record.fov, 8192);
  EXPECT_EQ(menu->GetCamera()->record.eye[2], 1000.0f);
  LayerRef base = menu->FindLayer("base");
  ASSERT_TRUE(base);
  ASSERT_EQ(base->GetCastCount(), 2u);
  CastRef root = base->FindCast("root");
  CastRef child = base->FindCast("child");
  ASSERT_TRUE(root && child);
  EXPECT_EQ(child->GetParent(), root.get());
  EXPECT_EQ(child->GetId(), 11u);
  EXPECT_EQ(root->GetCastData()->pos[0], 960.0f);
  const CastData* d = child->GetCastData();
  EXPECT_EQ(d->color, MakeColor(0xFF, 0x80, 0x00, 0xFF));
  EXPECT_EQ(d->pos[1], -100.0f);
  EXPECT_EQ(d->rot[2], 16384);
  EXPECT_EQ(d->scale[0], 2.0f);
  EXPECT_EQ(d->scale[1], 0.5f);
  const auto& anims = base->GetRecord()->animations;
  ASSERT_EQ(anims.size(), 1u);
  EXPECT_EQ(anims[0].name, "in");
  EXPECT_EQ(anims[0].endFrame, 30);
  ASSERT_EQ(anims[0].motions.size(), 1u);
  EXPECT_EQ(anims[0].motions[0].castId, 11);
  float y = 0;
  ASSERT_TRUE(EvaluateTrack(15, anims[0].motions[0].tracks[0], &y));
  EXPECT_FLOAT_EQ(y, -50.0f);
}

// The builder's file for the same description, walked by the table offsets alone.
TEST(HandMadeFile, BuilderWritesTheSameRecords) {
  const std::vector<uint8_t> b = tidewalk_test::BuildBytes(kSameProject);
  // Reads a value at a file offset; b.at() throws (failing the test) past the end of the file.
  auto read = [&b](size_t at, auto v) {
    b.at(at + sizeof v - 1);
    memcpy(&v, &b[at], sizeof v);
    return v;
  };
  auto u16 = [&](size_t at) { return read(at, uint16_t{}); };
  auto u32 = [&](size_t at) { return read(at, uint32_t{}); };
  auto f32 = [&](size_t at) { return read(at, float{}); };
  auto ptr = [&](size_t at) { return size_t(read(at, uint64_t{})); };
  auto str = [&](size_t at) { return std::string(reinterpret_cast<const char*>(&b.at(ptr(at)))); };
  ASSERT_EQ(memcmp(b.data(), "TKIF", 4), 0);
  size_t chunk = 0, project = 0;
  for (uint32_t i = 0, n = u32(8); i < n; ++i) {
    chunk += 8 + u32(chunk + 4);
    if (memcmp(&b.at(chunk), "TKPR", 4) == 0) project = chunk + u32(chunk + 8);
  }
  ASSERT_NE(project, 0u);
  EXPECT_EQ(u16(project + 8), 1);
  EXPECT_EQ(u16(project + 12), 0);
  EXPECT_EQ(f32(project + 112), 60.0f);
  EXPECT_EQ(str(project + 40), "main");
  EXPECT_EQ(u32(project + 40 + 36), 8192u);
  const size_t scene = ptr(project + 16);
  EXPECT_EQ(str(scene), "menu");
  EXPECT_EQ(u32(scene + 8), 7u);
  EXPECT_EQ(u32(scene + 16), 1u);
  EXPECT_EQ(f32(scene + 52), 1920.0f);
  EXPECT_EQ(f32(scene + 56), 1080.0f);
  const size_t layer = ptr(scene + 24);
  EXPECT_EQ(str(layer), "base");
  ASSERT_EQ(u32(layer + 16), 2u);
  const size_t nodes = ptr(layer + 24), data = ptr(layer + 32);
  EXPECT_EQ(str(nodes), "root");
  EXPECT_EQ(u16(nodes + 24), 1);        // first child: node 1
  EXPECT_EQ(str(nodes + 40), "child");
  EXPECT_EQ(u16(nodes + 40 + 26), 0xFFFF);
  EXPECT_EQ(f32(data + 36 + 16), -100.0f);
  EXPECT_EQ(u32(data + 36 + 20), 16384u);
  EXPECT_EQ(b.at(data + 36 + 1), 0x80);  // colour bytes r, g, b, a
  EXPECT_EQ(u32(layer + 40), 1u);
  const size_t anim = ptr(layer + 48);
  EXPECT_EQ(str(anim), "in");
  EXPECT_EQ(u32(anim + 16), 30u);
  const size_t motion = ptr(anim + 24);
  EXPECT_EQ(u16(motion), u32(nodes + 40 + 8));  // the child's cast id
  const size_t track = ptr(motion + 8);
  EXPECT_EQ(u16(track), 1);
  EXPECT_EQ(u16(track + 2), 2);
  EXPECT_EQ(u32(track + 4), 0x11u);
  EXPECT_EQ(f32(ptr(track + 16) + 4), -100.0f);
  EXPECT_EQ(u32(ptr(track + 16) + 8), 30u);
}

}  // namespace
