// Emulated video-memory pools and texture resources.
#include <gtest/gtest.h>

#include "src/graphic/dds.h"
#include "src/graphic/res_tex.h"
#include "tests/graphic/recording_fixture.h"

namespace gumo {
namespace {

class VramTest : public ::testing::Test {
 protected:
  void SetUp() override { VramSystemInit(256, 4096, 4096, 4096); }
  void TearDown() override { VramSystemShutdown(); }
};

TEST_F(VramTest, FreeOrderMiddleFirstLastMergesIntoOneBlock) {
  VramAllocator* pool = GetVramPool(1);
  VramBlock* a = pool->Alloc(0, 100, 4, 0, false);
  VramBlock* b = pool->Alloc(0, 100, 4, 0, false);
  VramBlock* c = pool->Alloc(0, 100, 4, 0, false);
  ASSERT_TRUE(a && b && c);
  pool->Free(b, false);
  pool->Free(a, false);
  pool->Free(c, false);
  auto blocks = pool->Blocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_FALSE(blocks[0]->InUse());
  EXPECT_EQ(blocks[0]->size, 4096u);
  EXPECT_EQ(VramFreeRecords(), 256u - 3u);  // one block per pool
}

TEST_F(VramTest, AlignmentSplitsAGapOffTheFront) {
  VramAllocator pool;
  pool.Init(0, 100, 1000);
  VramBlock* b = pool.Alloc(1, 64, 0, 0, false);  // kind 1 aligns to 128
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->address, 128u);
  auto blocks = pool.Blocks();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0]->size, 28u);
  EXPECT_FALSE(blocks[0]->InUse());
  // Kind 3 aligns to 192, which is not a power of two.
  VramBlock* c = pool.Alloc(3, 10, 0, 0, false);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->address % 192, 0u);
  // From the top: the used part is the end of the free block.
  VramBlock* t = pool.Alloc(0, 8, 0, 0, true);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->address + t->size, 1100u);
  pool.Reset();
}

TEST_F(VramTest, KeyedBlocksAreSharedAndCounted) {
  VramBlock* a = VramAlloc(0, 1, 256, 42, false);
  VramBlock* b = VramAlloc(0, 1, 256, 42, false);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->Refs(), 2u);
  VramFree(a);
  EXPECT_TRUE(b->InUse());
  VramFree(b);
  EXPECT_EQ(GetVramPool(0)->Blocks().size(), 1u);
}

TEST_F(VramTest, FullPoolsEndTheTriesAndRecordsRunOutCleanly) {
  // Pools of 4096 bytes: a 3000-byte texture fits each pool once.
  auto data = std::make_shared<ResDat>();
  std::vector<uint8_t> px(16 * 16 * 4, 1);
  data->bytes = WriteDds(16, 16, gpu::Format::RGBA8, {px});
  data->bytes.resize(3000, 0);
  std::vector<std::unique_ptr<ResTex>> texs;
  for (uint32_t id = 1; id <= 4; ++id) {
    auto d = std::make_shared<ResDat>(*data);
    d->id = id;
    texs.push_back(ResTex::FromData(d, 2));
  }
  // Stored pool 0 tries 0 then 2; pool 1 is never tried by loaded textures; the rest get none.
  EXPECT_EQ(texs[0]->PoolIndex(), 0u);
  ASSERT_NE(texs[1]->Block(), nullptr);
  EXPECT_EQ(texs[1]->PoolIndex(), 2u);
  EXPECT_EQ(texs[2]->Block(), nullptr);
  EXPECT_EQ(texs[3]->Block(), nullptr);

  VramAllocator pool;
  pool.Init(0, 0, 1 << 20);
  int made = 0;
  while (pool.Alloc(0, 4, 4, 0, false)) ++made;  // each takes a record for the rest
  EXPECT_GT(made, 100);
  EXPECT_EQ(VramFreeRecords(), 0u);
  pool.Reset();
}

class ResTexTest : public RecordingGraphicTest {};

TEST_F(ResTexTest, SamplerDirtyOnlyOnChangeAndDeferredBuild) {
  auto data = std::make_shared<ResDat>();
  data->bytes = WriteDds(4, 4, gpu::Format::A8, {std::vector<uint8_t>(16, 9)});
  data->id = 5;
  auto a = ResTex::FromData(data);
  EXPECT_EQ(a->Format(), 65u);
  EXPECT_NE(a->Block(), nullptr);
  EXPECT_EQ(a->GetData(), nullptr);  // dropped after the build
  gpu::TextureId id;
  gpu::SamplerState s;
  a->Bind(&id, &s);
  EXPECT_FALSE(a->SamplerDirty());
  a->SetAddressMode(1, 1);
  EXPECT_TRUE(a->SamplerDirty());
  a->Bind(&id, &s);
  a->SetAddressMode(1, 1);
  EXPECT_FALSE(a->SamplerDirty());
  EXPECT_EQ(s.u, gpu::Address::Wrap);

  // A second texture of the same file shares the block.
  auto b = ResTex::FromData(data);
  EXPECT_EQ(a->Block(), b->Block());
  EXPECT_EQ(a->Block()->Refs(), 2u);
  b.reset();
  EXPECT_TRUE(a->Block()->InUse());

  bool was = SetResTexDeferredBuild(true);
  auto c = ResTex::FromData(data);
  EXPECT_EQ(c->Block(), nullptr);
  EXPECT_NE(c->GetData(), nullptr);
  c->Bind(&id, &s);
  EXPECT_NE(c->Block(), nullptr);
  SetResTexDeferredBuild(was);

  // An alpha-only texture selects texture mode 4.
  g_->SetTexture(a.get());
  EXPECT_EQ(g_->GetTextureMode(), 4);
}

TEST_F(ResTexTest, UnreadableImagesMakeEmptyTextures) {
  auto bad = std::make_shared<ResDat>();
  bad->bytes = {'n', 'o', 't', ' ', 'd', 'd', 's'};
  auto t = ResTex::FromData(bad);
  EXPECT_EQ(t->DeviceTexture(), 0u);
  EXPECT_EQ(t->Width(), 0);
  EXPECT_EQ(t->Format(), 87u);
  auto none = ResTex::FromArchive(3, -1);
  EXPECT_EQ(none->DeviceTexture(), 0u);
  auto missing = ResTex::FromFile("no_such_file.dds");
  EXPECT_EQ(missing->DeviceTexture(), 0u);
}

// A texture handed to a task is one of its work items: it goes with the task (its shared block
// losing that reference), and one deleted before takes itself off the task's list.
TEST_F(ResTexTest, ATextureGivenToATaskDiesWithIt) {
  TaskManager::Init();
  auto data = std::make_shared<ResDat>();
  data->bytes = WriteDds(4, 4, gpu::Format::A8, {std::vector<uint8_t>(16, 7)});
  data->id = 9;
  auto kept = ResTex::FromData(data);
  ASSERT_NE(kept->Block(), nullptr);
  auto* owner = new TaskBase(3, nullptr);
  ResTex* given = ResTex::GiveTo(ResTex::FromData(data), owner);
  ResTex* early = ResTex::GiveTo(ResTex::FromData(data), owner);
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(owner->FirstWork(), early);
  EXPECT_EQ(kept->Block()->Refs(), 3u);
  delete early;
  EXPECT_EQ(owner->FirstWork(), given);
  EXPECT_EQ(kept->Block()->Refs(), 2u);
  TaskManager::Execute();  // the work pass leaves textures alone
  owner->Kill();
  TaskManager::Execute();
  TaskManager::DeleteKilled();
  EXPECT_EQ(kept->Block()->Refs(), 1u);
  EXPECT_EQ(ResTex::GiveTo(ResTex::FromData(data), nullptr), nullptr);
  EXPECT_EQ(kept->Block()->Refs(), 1u);
  TaskManager::Term();
}

// A texture deleted while bound is forgotten by the renderer: the next texture bound (which may
// sit at the deleted one's address) is bound for real, and its device texture is what draws.
TEST_F(ResTexTest, DeletingTheBoundTextureForgetsTheBinding) {
  auto data = std::make_shared<ResDat>();
  data->bytes = WriteDds(4, 4, gpu::Format::A8, {std::vector<uint8_t>(16, 3)});
  data->id = 11;
  auto a = ResTex::FromData(data);
  g_->SetTexture(a.get());
  ASSERT_EQ(g_->GetBoundTexture(), a.get());
  a.reset();
  EXPECT_EQ(g_->GetBoundTexture(), nullptr);
  auto other = std::make_shared<ResDat>();
  other->bytes = WriteDds(8, 8, gpu::Format::A8, {std::vector<uint8_t>(64, 5)});
  other->id = 12;
  auto b = ResTex::FromData(other);
  g_->SetTexture(b.get());
  EXPECT_EQ(g_->GetBoundTexture(), b.get());
  g_->DrawTexRect(0, 0, 0, 0, 0, 8, 8);
  Submit();
  ASSERT_FALSE(rec_->draws.empty());
  EXPECT_EQ(rec_->draws.back().tex[0], b->DeviceTexture());
  // Deleting a texture that is not bound changes nothing.
  auto c = ResTex::FromData(data);
  c.reset();
  EXPECT_EQ(g_->GetBoundTexture(), b.get());
}

}  // namespace
}  // namespace gumo
