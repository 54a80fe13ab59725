// Textures read through the resource cache: archive members and loose files, synchronous and
// asynchronous (completed by the file poll).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "src/graphic/dds.h"
#include "src/graphic/res_tex.h"
#include "src/system/core/subthread.h"
#include "src/system/file/archive.h"
#include "src/system/file/file.h"
#include "src/system/file/narc.h"
#include "src/system/file/resdat.h"
#include "tests/graphic/recording_fixture.h"

namespace gumo {
namespace {

std::vector<uint8_t> Dds(uint32_t w, uint32_t h, uint8_t fill) {
  return WriteDds(w, h, gpu::Format::RGBA8, {std::vector<uint8_t>(w * h * 4, fill)});
}

class ResTexFileTest : public RecordingGraphicTest {
 protected:
  void SetUp() override {
    RecordingGraphicTest::SetUp();
    char tmpl[] = "/tmp/gumo_restex_XXXXXX";
    root_ = mkdtemp(tmpl);
    oldRoot_ = file::GetAssetRoot();
    file::SetAssetRoot(root_);
    file::FileSystemInit();
    file::ResDatInit();
    // Member 0: 8x4, member 1: not an image, member 2: 16x16.
    Put("tex/set.narc", file::narc::Write({Dds(8, 4, 1), {'b', 'a', 'd', '!'}, Dds(16, 16, 2)},
                                          false));
    Put("loose.dds", Dds(4, 2, 3));
  }
  void TearDown() override {
    file::ResDatTerm();
    file::FileSystemTerm();
    file::SetAssetRoot(oldRoot_);
    std::filesystem::remove_all(root_);
    RecordingGraphicTest::TearDown();
  }
  void Put(const std::string& rel, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(root_ + "/" + rel).parent_path());
    std::ofstream out(root_ + "/" + rel, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Binds through the renderer, as drawing does, and answers the bound device texture.
  gpu::TextureId BindNow(ResTex* t) {
    g_->SetTexture(t);
    return g_->GetBoundTexture() == t ? t->DeviceTexture() : 0;
  }
  std::string root_, oldRoot_;
};

TEST_F(ResTexFileTest, ArchiveMembersShareOneBlockAndReleaseTheCache) {
  const uint32_t arc = file::ArchiveOpen("tex/set.narc", 0, true);
  ASSERT_NE(arc, file::kInvalidArchiveId);
  auto a = ResTex::FromArchive(arc, 0, 2);  // loading constructors still try pool 0 first
  auto b = ResTex::FromArchive(arc, 0);
  EXPECT_EQ(a->Width(), 8);
  EXPECT_EQ(a->Height(), 4);
  ASSERT_NE(a->Block(), nullptr);
  EXPECT_EQ(a->PoolIndex(), 0u);
  EXPECT_EQ(a->Block(), b->Block());
  EXPECT_EQ(a->Block()->Refs(), 2u);
  // The data was dropped after the build, and with it the cache record.
  EXPECT_EQ(a->GetData(), nullptr);
  EXPECT_EQ(file::ResDatCount(), 0u);
  b.reset();
  EXPECT_TRUE(a->Block()->InUse());

  struct Case {
    int index;
    const char* what;
  };
  for (const Case& c : {Case{-1, "negative index"}, Case{1, "not an image"}, Case{7, "past the end"}}) {
    auto t = ResTex::FromArchive(arc, c.index);
    EXPECT_EQ(t->DeviceTexture(), 0u) << c.what;
    EXPECT_EQ(t->Block(), nullptr) << c.what;
    EXPECT_EQ(BindNow(t.get()), 0u) << c.what;
  }
  file::ArchiveRelease(arc);
}

TEST_F(ResTexFileTest, DeferredBuildHoldsTheCacheRecordUntilTheFirstBind) {
  const uint32_t arc = file::ArchiveOpen("tex/set.narc", 0, true);
  bool was = SetResTexDeferredBuild(true);
  auto t = ResTex::FromArchive(arc, 2);
  EXPECT_EQ(file::ResDatCount(), 1u);
  EXPECT_NE(t->GetData(), nullptr);
  EXPECT_EQ(t->Block(), nullptr);
  EXPECT_NE(BindNow(t.get()), 0u);
  EXPECT_NE(t->Block(), nullptr);
  SetResTexDeferredBuild(was);
  t.reset();
  EXPECT_EQ(file::ResDatCount(), 0u);
  file::ArchiveRelease(arc);
}

TEST_F(ResTexFileTest, LoadByIdCompletesAfterTheFilePollInTheAskedPool) {
  // A streamed archive: the member is read on a worker until the poll takes it.
  const uint32_t arc = file::ArchiveOpen("tex/set.narc", 0, false);
  ASSERT_NE(arc, file::kInvalidArchiveId);
  auto t = ResTex::Empty(3);
  t->LoadById(arc, 2, 2);
  EXPECT_EQ(t->Block(), nullptr);
  EXPECT_EQ(t->DeviceTexture(), 0u);
  // Bound while loading: nothing, and the texture stays dirty so the next bind looks again.
  if (t->IsLoading()) {
    EXPECT_EQ(BindNow(t.get()), 0u);
    EXPECT_TRUE(t->SamplerDirty());
  }
  file::WaitForFileRequest(file::ArchiveFileId(arc, 2));
  EXPECT_FALSE(t->IsLoading());
  EXPECT_NE(BindNow(t.get()), 0u);
  EXPECT_EQ(t->Width(), 16);
  ASSERT_NE(t->Block(), nullptr);
  EXPECT_EQ(t->PoolIndex(), 2u);  // LoadById keeps its pool
  EXPECT_FALSE(t->SamplerDirty());
  EXPECT_EQ(file::ResDatCount(), 0u);

  // Loading again drops the old texture first; a bad member ends as an empty texture.
  t->LoadById(arc, 1, 0);
  EXPECT_EQ(t->Block(), nullptr);
  file::WaitForFileRequest(file::ArchiveFileId(arc, 1));
  EXPECT_EQ(BindNow(t.get()), 0u);
  EXPECT_FALSE(t->IsLoading());
  // A negative index requests nothing.
  t->LoadById(arc, -1, 0);
  EXPECT_FALSE(t->IsLoading());
  EXPECT_EQ(BindNow(t.get()), 0u);
  file::ArchiveRelease(arc);
}

TEST_F(ResTexFileTest, LooseFilesSynchronousAndAsynchronous) {
  auto a = ResTex::FromFile("loose.dds");
  EXPECT_EQ(a->Width(), 4);
  EXPECT_NE(a->DeviceTexture(), 0u);

  auto b = ResTex::Empty();
  b->LoadByName("loose.dds", 1);
  file::WaitForFileRequest(file::FileNameId("loose.dds"));
  EXPECT_TRUE(b->CompleteLoad());
  EXPECT_EQ(b->Width(), 4);
  EXPECT_EQ(b->PoolIndex(), 1u);
  EXPECT_NE(BindNow(b.get()), 0u);

  auto missing = ResTex::Empty();
  missing->LoadByName("no_such.dds", 0);
  EXPECT_FALSE(missing->IsLoading());
  EXPECT_EQ(BindNow(missing.get()), 0u);
  EXPECT_EQ(ResTex::FromFile("no_such.dds")->DeviceTexture(), 0u);

  // A texture destroyed while its read runs waits for the read and frees the record.
  auto c = ResTex::Empty();
  c->LoadByName("loose.dds", 0);
  c.reset();
  EXPECT_EQ(file::ResDatCount(), 0u);
}

TEST_F(ResTexFileTest, OnlyTheMainThreadTakesAFinishedRead) {
  ASSERT_TRUE(SubThreadStart());
  auto t = ResTex::Empty();
  t->LoadByName("loose.dds", 0);
  file::WaitForFileRequest(file::FileNameId("loose.dds"));
  bool taken = true;
  std::thread other([&] { taken = t->CompleteLoad(); });
  other.join();
  EXPECT_FALSE(taken);
  EXPECT_EQ(t->DeviceTexture(), 0u);
  EXPECT_TRUE(t->CompleteLoad());
  EXPECT_EQ(t->Width(), 4);
  SubThreadStop();
}

}  // namespace
}  // namespace gumo
