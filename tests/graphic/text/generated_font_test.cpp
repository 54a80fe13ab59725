// The generated asset folder: every font archive listed for the generator loads, and holds a
// glyph for ASCII and for every character of every generated message table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "src/graphic/text/font.h"
#include "src/graphic/text/font_build.h"
#include "src/system/text/mtx.h"
#include "tests/graphic/recording_fixture.h"
#include "src/system/file/archive.h"
#include "src/system/file/file.h"
#include "src/system/file/resdat.h"

namespace gumo {
namespace {

class GeneratedFontTest : public RecordingGraphicTest {
 protected:
  void SetUp() override {
    RecordingGraphicTest::SetUp();
    file::FileSystemInit();
    file::ResDatInit();
  }
  void TearDown() override {
    file::ResDatTerm();
    file::FileSystemTerm();
    RecordingGraphicTest::TearDown();
  }
};

TEST_F(GeneratedFontTest, EveryListedArchiveCoversEveryTableCharacter) {
  namespace fs = std::filesystem;
  const fs::path root = file::GetAssetRoot();
  std::vector<std::unique_ptr<message::ResText>> tables;
  std::vector<const char16_t*> messages;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.path().extension() != ".mtx") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto t = std::make_unique<message::ResText>();
    ASSERT_TRUE(t->Relocate(std::move(bytes))) << e.path();
    for (uint32_t g = 0; g < t->GroupCount(); ++g)
      for (uint32_t i = 0; i < t->MessageCount(g); ++i) messages.push_back(t->GetMessage(g, i));
    tables.push_back(std::move(t));
  }
  ASSERT_FALSE(tables.empty());
  const std::vector<char16_t> codes = CollectFontCharacters(messages);

  std::ifstream list(std::string(GUMO_SOURCE_DIR) + "/assets/font/fonts.txt");
  ASSERT_TRUE(list);
  std::string line;
  int archives = 0;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::string path = line.substr(0, line.find(' '));
    SCOPED_TRACE(path);
    ResArchiveFont font;
    ASSERT_TRUE(font.Load(path.c_str(), 0));
    // One font: its table and its pages (a font of more than one page reads as more slots, as
    // every archive of pairs does; the later slots hold nothing).
    ASSERT_GE(font.FontCount(), 1);
    ASSERT_GE(font.PageCount(0), 1);
    for (uint16_t extra = 1; extra < font.FontCount(); ++extra) EXPECT_EQ(font.PageCount(extra), 0) << extra;
    ++archives;
    for (char16_t c : codes) {
      FontGlyph g;
      font.GetGlyph(&g, c);
      EXPECT_NE(g.page, 0xFFFF) << "U+" << std::hex << int(c);
      EXPECT_NE(g.texture, 0u);
    }
  }
  EXPECT_GE(archives, 4);
}

}  // namespace
}  // namespace gumo
