// Test fixture of the text code: a Graphic on the recording device, a temporary asset root with
// the file system and the resource cache, and small hand-made fonts.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "src/graphic/dds.h"
#include "src/graphic/text/font_table.h"
#include "src/system/file/archive.h"
#include "src/system/file/file.h"
#include "src/system/file/narc.h"
#include "src/system/file/resdat.h"
#include "tests/graphic/recording_fixture.h"

namespace gumo::test {

class TextFileTest : public RecordingGraphicTest {
 protected:
  void SetUp() override {
    RecordingGraphicTest::SetUp();
    char tmpl[] = "/tmp/gumo_text_XXXXXX";
    root_ = mkdtemp(tmpl);
    oldRoot_ = file::GetAssetRoot();
    file::SetAssetRoot(root_);
    file::FileSystemInit();
    file::ResDatInit();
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
  std::string root_, oldRoot_;
};

// A page texture of w x h RGBA8 texels filled with one value.
inline std::vector<uint8_t> Page(uint32_t w, uint32_t h, uint8_t fill = 255) {
  return WriteDds(w, h, gpu::Format::RGBA8, {std::vector<uint8_t>(size_t(w) * h * 4, fill)});
}

// A table on a 256x256 page grid of 8 x 8 cells of 32 x 32 with a 20 x 20 box (insets 6).
inline FontTableInfo SmallGrid(uint16_t pages) {
  FontTableInfo t;
  t.pageCount = pages;
  t.pageWidth = t.pageHeight = 256;
  t.columns = t.rows = 8;
  t.boxWidth = t.boxHeight = 20;
  t.cellWidth = t.cellHeight = 32;
  return t;
}

}  // namespace gumo::test
