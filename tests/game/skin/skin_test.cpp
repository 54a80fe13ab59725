// Skin sheets and the skin loader.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "src/game/skin/gumo_skin.h"
#include "src/game/skin/player_icon.h"
#include "src/game/skin/skin_sheet.h"
#include "src/graphic/dds.h"
#include "src/graphic/res_tex.h"
#include "src/system/file/archive.h"
#include "src/system/file/resdat.h"

namespace Gumo::Skin {
namespace {

// The area one cell takes on the sheet, in sheet units, with x1 and y1 exclusive. The index only
// names the cell in failure messages: main cells keep their own number, marks start at 1000 and
// warning icons at 2000.
struct Box {
  float x0, y0, x1, y1;
  int index;
};

// The strict comparisons let cells share an edge: spans 0..64 and 64..128 do not overlap.
bool Overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// Every cell the sheet of a skin holds, its animation frames included, once per distinct rect.
std::vector<Box> SheetBoxes(int skin) {
  std::vector<Box> boxes;
  const SkinCellRect* main = MainCells(skin);
  auto add = [&](const SkinCellRect& r, float step, int index) {
    // A cell at the origin of a stored box is dropped if that box is at least as wide, so shared
    // cells are not reported as overlapping themselves. A wider one is kept and would then collide
    // with the first. Height is not compared.
    for (const Box& b : boxes)
      if (b.x0 == r.u && b.y0 == r.v && b.x1 - b.x0 >= r.w) return;
    // The first frame is the cell itself, so a strip reaches kAnimationFrames - 1 steps further
    // right. A step of 0 means a single picture.
    const float frames = step > 0 ? kAnimationFrames - 1 : 0;
    // The box spans the whole strip, gaps between frames included, so nothing else may be placed
    // in those gaps.
    boxes.push_back({r.u, r.v, r.u + r.w + frames * step, r.v + r.h, index});
  };
  for (int i = 0; i < kMainCellCount; ++i) add(main[i], MainCellFrameStep(skin, i), i);
  for (int i = 0; i < kMarkCellCount; ++i) add(MarkCells(skin)[i], 0, 1000 + i);
  for (int i = 0; i < kWarningIconKinds; ++i) add(WarningIconCells(skin)[i], 0, 2000 + i);
  return boxes;
}

TEST(SkinSheet, CellsFitTheSheetAndNeverOverlap) {
  for (int skin : {0, kAnimatedSkin}) {
    const SheetLayout& layout = GetSheetLayout(skin);
    const std::vector<Box> boxes = SheetBoxes(skin);
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Box& a = boxes[i];
      EXPECT_TRUE(a.x0 >= 0 && a.y0 >= 0 && a.x1 <= layout.width && a.y1 <= layout.height)
          << "skin " << skin << " cell " << a.index;
      // Starting at i + 1 takes each pair once and never compares a box with itself.
      for (size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(Overlap(a, boxes[j])) << "skin " << skin << " cells " << a.index << " and " << boxes[j].index;
    }
  }
}

// The cells the piece drawing's rule places, and the garbage warning icons of both tables.
TEST(SkinSheet, StillLayoutKeepsTheRuleOfTheColourBlocks) {
  const SkinCellRect* t = MainCells(0);
  for (int c = 1; c <= 5; ++c) {
    // Each colour owns 32 consecutive cells, and colours count from 1, so colour 3 starts at cell
    // 64. Its cell 5 is then expected at u 360, v 144.
    const int b = 32 * (c - 1);
    const float k = static_cast<float>(c - 1);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(t[b + i].u, 72.0f * static_cast<float>(i));
      EXPECT_EQ(t[b + i].v, 72.0f * k);
      EXPECT_EQ(t[b + i].w, 64.0f);
      EXPECT_EQ(t[b + i].h, 60.0f);
    }
    const struct {
      int offset;
      SkinCellRect rect;
    } cases[] = {
        {16, {144 * k, 864, 64, 60}},        {17, {144 * k + 72, 864, 64, 60}},
        {18, {72 * k, 360, 64, 120}},        {19, {360 + 144 * k, 360, 128, 120}},
        {21, {144 + 144 * k, 504, 128, 120}},
    };
    // The offsets are added to the colour's base. For colour 2, k is 1, so +16 lies at u 144 and
    // +17 at u 216 on the same row, and +19 at u 504, past the five 72-wide columns that +18 uses.
    for (const auto& cs : cases) {
      const SkinCellRect& r = t[b + cs.offset];
      EXPECT_EQ(r.u, cs.rect.u) << "colour " << c << " +" << cs.offset;
      EXPECT_EQ(r.v, cs.rect.v) << "colour " << c << " +" << cs.offset;
      EXPECT_EQ(r.w, cs.rect.w) << "colour " << c << " +" << cs.offset;
      EXPECT_EQ(r.h, cs.rect.h) << "colour " << c << " +" << cs.offset;
    }
    // Only the size of the bar body is checked here, not its place.
    EXPECT_EQ(t[b + kCellBarBody].w, 80.0f);
    EXPECT_EQ(t[b + kCellBarBody].h, 120.0f);
  }
  // The first icon is larger than the other six, which stand in one row 72 apart. The animated
  // sheet has its own places, and its first icon is 136 high instead of 120.
  const SkinCellRect still[7] = {{864, 504, 104, 120}, {720, 792, 64, 60},  {792, 792, 64, 60}, {864, 792, 64, 60},
                                 {936, 792, 64, 60},   {1008, 792, 64, 60}, {1080, 792, 64, 60}};
  const SkinCellRect animated[7] = {{936, 504, 104, 136}, {1008, 648, 64, 60}, {1080, 648, 64, 60},
                                    {1152, 648, 64, 60},  {1224, 648, 64, 60}, {1296, 648, 64, 60},
                                    {1368, 648, 64, 60}};
  for (int k = 0; k < kWarningIconKinds; ++k) {
    for (const auto& [skin, rect] : {std::pair{0, still[k]}, std::pair{kAnimatedSkin, animated[k]}}) {
      const SkinCellRect& r = WarningIconCells(skin)[k];
      // The message counts kinds from 1, so array index k is reported as kind k + 1.
      EXPECT_TRUE(r.u == rect.u && r.v == rect.v && r.w == rect.w && r.h == rect.h) << "skin " << skin << " kind " << k + 1;
    }
  }
}

TEST(SkinSheet, AnimatedStripsStepAsThePieceDrawingReadsThem) {
  // Single cells step 72, the triple and bar bodies 144, the 2 x 2 block and the connected hard
  // garbage 136; the still skins have no frames.
  const struct {
    int cell;
    float step;
  } cases[] = {{0, 72}, {kCellFace, 72}, {kCellPairBody, 72}, {kCellTripleBody, 144}, {kCellBarBody, 144},
               {kCellBigBlock, 136}, {kCellGarbage, 72}, {kCellBigGarbage + 5, 136}, {kCellHardGarbage, 0}};
  for (const auto& c : cases) {
    // The last case shows that the animated skin has still cells too: a step of 0 marks a cell
    // without frames.
    EXPECT_EQ(MainCellFrameStep(kAnimatedSkin, c.cell), c.step) << "cell " << c.cell;
    EXPECT_EQ(MainCellFrameStep(0, c.cell), 0.0f) << "cell " << c.cell;
  }
}

TEST(SkinParams, EveryBuiltInBlockBeginsWithTheGivenRow) {
  // The bytes are signed, so e9 (233) reads as 233 - 256 = -23 and f8 as -8.
  const int8_t row0[8] = {-8, -23, 7, -8, -8, 8, -23, -8};  // f8 e9 07 f8 f8 08 e9 f8
  for (int id = 0; id < kBuiltInSkinCount; ++id) {
    const int8_t* p = BuiltInSkinParams(id);
    // An assertion that ends the test, because the loop below reads through the pointer.
    ASSERT_NE(p, nullptr);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(p[k], row0[k]) << "skin " << id;
  }
  // An id without a built-in block gives null, so callers must check before reading the
  // parameters.
  EXPECT_EQ(BuiltInSkinParams(15), nullptr);
  EXPECT_EQ(BuiltInSkinPath(15), "");
}

TEST(PlayerIcon, CharacterDefaultsAndOutOfRangeIds) {
  const struct {
    int character;
    PlayerIcon icon;
  } cases[] = {{0, {0, 6, 6}}, {4, {68, 24, 24}}, {23, {74, 18, 18}}, {-1, {0, 6, 6}}, {24, {0, 6, 6}}};
  // The last two cases, -1 and 24, lie just outside the ids 0..23 and must give character 0's
  // icon.
  for (const auto& c : cases) {
    const PlayerIcon i = GetCharacterDefaultPlayerIcon(c.character);
    EXPECT_EQ(i.picture, c.icon.picture) << c.character;
    EXPECT_EQ(i.background, c.icon.background) << c.character;
    EXPECT_EQ(i.frame, c.icon.frame) << c.character;
  }
}

// The loader over the build's generated asset folder and a temporary add-on folder.
class SkinLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file system comes up before the resource data, and TearDown ends them in the opposite
    // order.
    gumo::file::FileSystemInit();
    gumo::file::ResDatInit();
    // The process id keeps test runs going on at the same time out of each other's folder.
    addOn_ = std::filesystem::temp_directory_path() / ("gumo_skin_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(addOn_ / "data");
  }
  void TearDown() override {
    // The loaded skin is released while the file services are still up.
    ReleaseGumoSkinData();
    // The folder setting belongs to the loader, not to this fixture, so it would carry over into
    // the next test.
    SetSkinAddOnFolder("");
    gumo::file::ResDatTerm();
    gumo::file::FileSystemTerm();
    std::filesystem::remove_all(addOn_);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are written
    // out before a test loads the skin.
    std::ofstream(addOn_ / "data" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static std::vector<int8_t> Params() {
    // GetGumoSkinParams receives only a pointer and no size, so the buffer must hold the full
    // kSkinParamBytes.
    std::vector<int8_t> p(kSkinParamBytes);
    GetGumoSkinParams(p.data());
    return p;
  }
  std::filesystem::path addOn_;
};

TEST_F(SkinLoader, BuiltInSkinsLoadTheirSheetAndBlock) {
  for (int id : {0, 3, kAnimatedSkin}) {
    // With false as the second argument the load is finished when the call returns, as the loading
    // check below shows. Each pass loads over the previous skin without releasing it first.
    LoadGumoSkin(id, false);
    EXPECT_EQ(GetCurrentGumoSkinId(), id);
    EXPECT_FALSE(IsGumoSkinLoading());
    const std::unique_ptr<gumo::ResTex> tex = CreateGumoSkinTexture();
    EXPECT_EQ(tex->Width(), GetSheetLayout(id).width) << "skin " << id;
    EXPECT_EQ(tex->Height(), GetSheetLayout(id).height) << "skin " << id;
    EXPECT_EQ(tex->GetData(), nullptr) << "the texture keeps no copy of the sheet";
    EXPECT_EQ(Params(), std::vector<int8_t>(BuiltInSkinParams(id), BuiltInSkinParams(id) + kSkinParamBytes));
  }
}

TEST_F(SkinLoader, AddOnSkinsAndTheirFallback) {
  std::vector<uint8_t> face(kSkinParamBytes);
  // Neighbouring bytes differ, so a shifted or cut block would show. Values wrap at 256: byte 37
  // is 259 - 256 = 3.
  for (size_t i = 0; i < face.size(); ++i) face[i] = static_cast<uint8_t>(i * 7);
  // 4 x 4 pixels of 4 bytes make the 64 bytes, and the width of 4 later tells this sheet from a
  // built-in one.
  const std::vector<uint8_t> sheet = gumo::WriteDds(4, 4, gumo::gpu::Format::RGBA8, {std::vector<uint8_t>(64, 200)});
  Write("dlc_skin_face_p06.dat", face);
  Write("dlc_skin_p06.dat", sheet);
  Write("dlc_skin_face_p07.dat", std::vector<uint8_t>(kSkinParamBytes - 1, 1));  // one byte short
  Write("dlc_skin_p07.dat", sheet);

  // Without an add-on folder, and with a face file one byte short: built-in skin 0.
  for (const auto& [folder, id] : {std::pair{std::string(), 20}, std::pair{addOn_.string(), 21}}) {
    SetSkinAddOnFolder(folder);
    LoadGumoSkin(id, false);
    // After a fallback the current id is 0, not the id asked for, so a caller can tell that the
    // skin was not used.
    EXPECT_EQ(GetCurrentGumoSkinId(), 0) << "skin " << id;
    EXPECT_EQ(Params(), std::vector<int8_t>(BuiltInSkinParams(0), BuiltInSkinParams(0) + kSkinParamBytes));
  }
  // Skin 20 is add-on skin 6: its block is the face file's, its sheet the add-on's.
  SetSkinAddOnFolder(addOn_.string());
  LoadGumoSkin(20, false);
  EXPECT_EQ(GetCurrentGumoSkinId(), 20);
  const std::vector<int8_t> p = Params();
  // The parameters are signed, so they are cast back before comparing: byte 19 is 133 in the file
  // but reads as -123.
  for (size_t i = 0; i < p.size(); ++i) ASSERT_EQ(static_cast<uint8_t>(p[i]), face[i]) << i;
  EXPECT_EQ(CreateGumoSkinTexture()->Width(), 4);
  // Ids from 60 on only become the current id.
  LoadGumoSkin(60, false);
  EXPECT_EQ(GetCurrentGumoSkinId(), 60);
  // Skin 20's block is still loaded: its first byte is 0, where a built-in block would begin with
  // -8. The current id and the loaded data can therefore belong to different skins.
  EXPECT_EQ(Params()[0], static_cast<int8_t>(face[0]));
}

}  // namespace
}  // namespace Gumo::Skin
