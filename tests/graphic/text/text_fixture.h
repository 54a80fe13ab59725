// Test fixture of the text code: a Graphic on the recording device, a temporary asset root with
// the file system and the resource cache, and small hand-made fonts.
#pragma once
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "src/graphic/dds.h"
#include "src/graphic/text/font.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/text_writer.h"
#include "src/system/core/task.h"
#include "src/system/text/mtx.h"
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
    TaskManager::Init();
  }
  void TearDown() override {
    TaskManager::Term();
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

// One character drawn by a writer's buffer: the state in force when it was met.
struct WrittenChar {
  float x, y;
  uint32_t color;
  char16_t code;
};

// Decodes a text writer's buffer from its format: commands 0xF8nn with two operand units (four
// for 0xF805); every other unit but 0 is a character.
inline std::vector<WrittenChar> DecodeWriter(const char16_t* b, size_t size) {
  std::vector<WrittenChar> out;
  float x = 0, y = 0;
  uint32_t color = 0xFFFFFFFF;
  for (size_t i = 0; i < size && b[i];) {
    const char16_t u = b[i];
    if ((u & 0xFF00) == 0xF800) {
      const uint32_t v = uint32_t(b[i + 1]) | (uint32_t(b[i + 2]) << 16);
      float f;
      std::memcpy(&f, &v, 4);
      if (u == 0xF800) x = f;
      if (u == 0xF801) y = f;
      if (u == 0xF804) color = v;
      i += u == 0xF805 ? 5 : 3;
      continue;
    }
    out.push_back({x, y, color, u});
    ++i;
  }
  return out;
}
inline std::vector<WrittenChar> Written(const TextWriter& w) {
  return DecodeWriter(w.Buffer(), w.UnitsCapacity());
}

// A font archive of one font: records on a 256 x 256 page of 8 x 8 cells of 32 x 32, box 20.
inline std::vector<uint8_t> FontArchive(const std::vector<FontGlyphRecord>& glyphs) {
  return file::narc::Write({WriteFontTable(SmallGrid(1), glyphs), Page(256, 256)}, false);
}

// Fixed advances for measuring: 'A' 10, 'B' 20, 'C' 30, 'D' 40, ' ' 5, 'x' -4 (negative).
inline std::vector<FontGlyphRecord> MeasuringGlyphs() {
  return {{0, 10, 0, 'A', 0}, {0, 18, 2, 'B', 1}, {0, 30, 0, 'C', 2}, {0, 40, 0, 'D', 3},
          {0, 0, 5, ' ', 4}, {-8, 4, 0, 'x', 5}};
}

// A message table of the given groups (writer of src/system/text).
inline std::vector<uint8_t> Table(const std::vector<std::vector<std::u16string>>& groups) {
  return message::WriteMtx(groups);
}

}  // namespace gumo::test
