// The loader refuses damaged files with a message, and keeps each project's data private.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "src/graphic/tidewalk/format.h"
#include "tests/graphic/tidewalk/test_util.h"

namespace {

using namespace TideWalk;
namespace f = TideWalk::format;

// The casts become nodes 0 (a), 1 (b) and 2 (c): b is the first child of a, and c is a's next
// sibling. The damage cases depend on this numbering, on the scene having exactly one camera, and
// on the single animation with one two-key track.
const char* kText =
    "texture t size 8 8\ncrop 0 0 1 1\n"
    "scene s camera 0\ncamera name c eye 0 0 5\nlayer l\ncast a image size 4 4 cell t 0\ncast b parent a\ncast c\n"
    "animation in end 10\nmotion b\ntrack pos_x linear\nkey 0 0\nkey 10 5\n";

// Navigates a built file by its own offsets.
struct File {
  // Reads and writes index these bytes without a bounds check, so every offset on the way to a
  // field must still be intact. A damage step has to work out its target before it breaks anything
  // on that path.
  std::vector<uint8_t> b;
  uint32_t U32(uint32_t at) const {
    uint32_t v;
    memcpy(&v, &b[at], 4);
    return v;
  }
  // Pointers are stored as 8-byte offsets from the start of the file; 32 bits are enough for the
  // small files built here.
  uint32_t Ptr(uint32_t at) const {
    uint64_t v;
    memcpy(&v, &b[at], 8);
    return uint32_t(v);
  }
  void Set32(uint32_t at, uint32_t v) { memcpy(&b[at], &v, 4); }
  void Set16(uint32_t at, uint16_t v) { memcpy(&b[at], &v, 2); }
  void Set64(uint32_t at, uint64_t v) { memcpy(&b[at], &v, 8); }
  uint32_t Reloc() const { return U32(f::kHeaderRelocOffset); }
  // The texture chunk is taken to come first, directly after the 24-byte header, with the project
  // chunk behind it. A builder that changed this order would break all the offsets below.
  uint32_t Textures() const { return 24; }
  // A chunk's size word does not count its own 8-byte head of tag and size, hence the extra 8 to
  // reach the next chunk.
  uint32_t ProjectChunk() const { return Textures() + 8 + U32(Textures() + 4); }
  // The word at +8 of a chunk gives the distance from the chunk's start to its record.
  uint32_t Project() const { return ProjectChunk() + U32(ProjectChunk() + 8); }
  uint32_t Scene() const { return Ptr(Project() + f::project::kScenes); }
  uint32_t Layer() const { return Ptr(Scene() + f::scene::kLayers); }
  uint32_t Node(uint32_t i) const { return Ptr(Layer() + f::layer::kNodes) + i * f::node::kSize; }
  // Follows the first entry at each level, which is the pos_x track of cast b.
  uint32_t Track() const {
    uint32_t anim = Ptr(Layer() + f::layer::kAnimations);
    uint32_t motion = Ptr(anim + f::animation::kMotions);
    return Ptr(motion + f::motion::kTracks);
  }
};

// Each case damages one thing in a fresh copy of a good file and expects a refusal whose message
// names that fault, so a file refused for some other reason fails too. In the relocation block the
// entry count is at +8, the applied mark at +12 and the entries start at +16, 4 bytes each; "reloc
// twice" copies entry 0 over entry 1.
TEST(Loader, RefusesDamagedFiles) {
  struct Case {
    const char* what;
    std::function<void(File&)> damage;
    // A part of the expected message, not all of it, so the loader may add details around it.
    const char* message;
  } cases[] = {
      {"short", [](File& x) { x.b.resize(10); }, "too short"},
      {"tag", [](File& x) { x.b[0] = 'X'; }, "not a UI project file"},
      {"reloc block", [](File& x) { x.Set32(f::kHeaderRelocOffset, uint32_t(x.b.size())); }, "relocation block"},
      {"reloc count", [](File& x) { x.Set32(x.Reloc() + 8, 0x40000000); }, "relocation entries"},
      {"reloc applied", [](File& x) { x.Set32(x.Reloc() + 12, 1); }, "already applied"},
      {"reloc negative", [](File& x) { x.Set32(x.Reloc() + 16, 0x80000000); }, "negative"},
      {"reloc outside", [](File& x) { x.Set32(x.Reloc() + 16, uint32_t(x.b.size()) - 4); }, "outside the file"},
      {"reloc twice", [](File& x) { x.Set32(x.Reloc() + 20, x.U32(x.Reloc() + 16)); }, "twice"},
      {"reloc null", [](File& x) { x.Set32(x.Reloc() + 16, 12); }, "null pointer"},
      {"pointer outside", [](File& x) { x.Set64(x.Project() + f::project::kScenes, 0x7FFFFFFF); }, "points outside"},
      {"unlisted pointer", [](File& x) { x.Set32(x.Reloc() + 8, x.U32(x.Reloc() + 8) - 1); }, "not in the relocation block"},
      {"chunk size", [](File& x) { x.Set32(x.Textures() + 4, 0xFFFFFFF0); }, "outside the file"},
      {"chunk count", [](File& x) { x.Set32(f::kHeaderChunkCount, 1000); }, "chunk head"},
      {"scene count", [](File& x) { x.Set16(x.Project() + f::project::kSceneCount, 60000); }, "scene records"},
      {"camera index", [](File& x) { x.Set16(x.Scene() + f::scene::kCameraIndex, 1); }, "camera index 1 outside its 1 cameras"},
      {"cast count", [](File& x) { x.Set32(x.Layer() + f::layer::kCastCount, 70000); }, "more than 65535 casts"},
      {"child index", [](File& x) { x.Set16(x.Node(0) + f::node::kFirstChild, 9); }, "outside its 3 casts"},
      {"sibling cycle", [](File& x) { x.Set16(x.Node(2) + f::node::kNextSibling, 0); }, "linked twice"},
      {"orphan", [](File& x) { x.Set16(x.Node(0) + f::node::kNextSibling, 0xFFFF); }, "not in the cast tree"},
      {"initial animation", [](File& x) { x.Set32(x.Layer() + f::layer::kInitialAnimation, 1); }, "initial animation 1 of 1"},
      {"key order", [](File& x) { x.Set32(x.Ptr(x.Track() + f::track::kKeys), 50); }, "not sorted"},
      {"key count", [](File& x) { x.Set16(x.Track() + f::track::kKeyCount, 5000); }, "track keys"},
      // The texture record gives no crop count: a crop is refused when the file does not hold it.
      {"cell crop", [](File& x) {
         // Goes from cast a's node to its image data and on to its first cell, whose crop number
         // is at +4.
         uint32_t td = x.Ptr(x.Node(0) + f::node::kTypeData);
         x.Set16(x.Ptr(td + f::image::kCellTables) + 4, 60000);
       }, "crop 60000 of texture \"t\", which lies outside the file"},
      {"image without data", [](File& x) { x.Set32(x.Node(1) + f::node::kFlags, 1); }, "without type data"},
  };
  std::vector<uint8_t> good = tidewalk_test::BuildBytes(kText);
  // The undamaged file must load; otherwise the refusals below would prove nothing.
  ASSERT_TRUE(LoadProjectFromMemory(good.data(), good.size(), false));
  for (const Case& c : cases) {
    File x{good};
    c.damage(x);
    std::string error;
    EXPECT_FALSE(LoadProjectFromMemory(x.b.data(), x.b.size(), false, &error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
  // Names are bounded: a name without a terminator within 256 bytes is refused.
  File longName{tidewalk_test::BuildBytes("scene " + std::string(256, 'n') + "\n")};
  // The name has 256 letters, so its terminating zero is at +256. Overwriting that zero lets the
  // letters run on into the bytes behind it.
  longName.b[longName.Ptr(longName.Scene() + f::scene::kName) + 256] = 'n';
  std::string error;
  EXPECT_FALSE(LoadProjectFromMemory(longName.b.data(), longName.b.size(), false, &error));
  EXPECT_NE(error.find("not terminated"), std::string::npos) << error;
}

// The 8 bytes at +8 of a texture record may hold anything: with 0 there (or any other value) the
// cells' crops are read from the crop rectangles where the file holds them.
TEST(Loader, TextureRecordsCarryNoCropCount) {
  // The only cell uses crop 1, the second rectangle, so the loader has to find two crops from the
  // cell's index alone. Both values written at +8, zero and a huge one, must give the same result.
  const std::string text =
      "texture t size 8 8\ncrop 0 0 0.5 0.5\ncrop 0.5 0.25 1 0.75\n"
      "scene s\nlayer l\ncast a image size 4 4 cell t 1\n";
  for (uint32_t carried : {0u, 0xDEADBEEFu}) {
    File x{tidewalk_test::BuildBytes(text)};
    // The chunk's data offset counts from the chunk's start, so it is added to the chunk's own
    // position.
    const uint32_t list = x.Textures() + x.U32(x.Textures() + f::kChunkDataOffset);
    const uint32_t record = x.Ptr(list + f::texlist::kTextures);
    x.Set32(record + 8, carried);
    std::string error;
    ProjectRef p = LoadProjectFromMemory(x.b.data(), x.b.size(), false, &error);
    ASSERT_TRUE(p) << error;
    const TextureRecord& t = p->GetBinary()->textureLists[0].textures[0];
    ASSERT_EQ(t.crops.size(), 2u);
    EXPECT_EQ(t.crops[1].left, 0.5f);
    EXPECT_EQ(t.crops[1].top, 0.25f);
    EXPECT_EQ(t.crops[1].right, 1.0f);
    EXPECT_EQ(t.crops[1].bottom, 0.75f);
  }
}

// Missing content is not damage: each of these files loads, and the project simply has less in it.
// Callers must therefore expect a loaded project without scenes, or one whose default scene is
// null.
TEST(Loader, EmptyAndPartialFiles) {
  std::vector<uint8_t> good = tidewalk_test::BuildBytes(kText);
  {
    File x{good};
    x.Set32(f::kHeaderChunkCount, 0);
    ProjectRef p = LoadProjectFromMemory(x.b.data(), x.b.size(), false);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->Scenes().empty());
    EXPECT_TRUE(p->TextureLists().empty());
    EXPECT_FALSE(p->GetDefaultScene());
  }
  {
    File x{good};
    x.Set32(x.ProjectChunk(), f::MakeTag('T', 'K', 'X', 'X'));  // unknown chunks are skipped
    ProjectRef p = LoadProjectFromMemory(x.b.data(), x.b.size(), false);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->Scenes().empty());
    EXPECT_EQ(p->TextureLists().size(), 1u);
  }
  {
    File x{good};
    // The file holds one scene, so index 5 is past the end. Unlike a wrong camera index, which
    // refuses the file, this only leaves the project without a default scene.
    x.Set16(x.Project() + f::project::kDefaultScene, 5);
    ProjectRef p = LoadProjectFromMemory(x.b.data(), x.b.size(), false);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->GetDefaultScene()) << "a default index past the scenes gives no scene";
  }
}

// Both projects are read from the same bytes, once with each value of the third argument, and the
// block must be unchanged afterwards. Otherwise the second load could meet pointers already
// altered by the first.
TEST(Loader, OneBlockLoadsTwiceIntoPrivateProjects) {
  std::vector<uint8_t> bytes = tidewalk_test::BuildBytes(kText);
  std::vector<uint8_t> before = bytes;
  ProjectRef a = LoadProjectFromMemory(bytes.data(), bytes.size(), false);
  ProjectRef b = LoadProjectFromMemory(bytes.data(), bytes.size(), true);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(bytes, before) << "the caller's bytes are never relocated in place";
  LayerRef la = a->Scenes()[0]->Layers()[0], lb = b->Scenes()[0]->Layers()[0];
  // Only the first project's layer advances. Five frames along a track from 0 to 5 over ten frames
  // put its cast b near 2.5, while the other project's b must still be at 0.
  for (int i = 0; i < 5; ++i) la->Update(1.0f / 60.0f);
  EXPECT_NE(la->FindCast("b")->GetPosition()[0], lb->FindCast("b")->GetPosition()[0]);
  EXPECT_EQ(lb->FindCast("b")->GetPosition()[0], 0.0f);
}

}  // namespace
