// Text drawn headless on the software rasteriser, compared with PNG goldens (regenerate with
// GUMO_UPDATE_GOLDENS=1 and look at every changed picture before committing it).
#include <gtest/gtest.h>

#include "src/graphic/graphic.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/shared_font.h"
#include "src/graphic/text/system_text.h"
#include "src/graphic/text/text_writer.h"
#include "src/system/core/task.h"
#include "src/system/file/archive.h"
#include "src/system/file/file.h"
#include "src/system/file/resdat.h"
#include "src/system/text/mtx.h"
#include "tests/graphic/png_image.h"

namespace gumo {
namespace {

class TextGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMainWindowHandle(nullptr);
    ASSERT_TRUE(CreateGraphicDevice(1920, 1080));
    SetFramePacer([] { return 1; });
    CreateGraphic();
    g_ = GetGraphic();
    g_->GetDisplay(0)->SetClearColor(0.15f, 0.2f, 0.3f);
    g_->BeginFrame();
    g_->SelectScreen(0, true);
    file::FileSystemInit();  // the build's generated asset folder
    file::ResDatInit();
    TaskManager::Init();
  }
  void TearDown() override {
    TaskManager::Term();
    ReleaseAllSharedGlyphs();
    file::ResDatTerm();
    file::FileSystemTerm();
    g_->GetDisplay(0)->SetClearColor(0, 0, 0);
    DestroyGraphic();
    ReleaseGraphicDevice();
    SetFramePacer(nullptr);
  }
  // The top-left w x h pixels as the window shows them (the blit to the window is opaque: the
  // target's alpha, which glyph quads overwrite, is not part of the picture).
  test::Image Capture(int w, int h) {
    g_->FlushBatches();
    test::Image img;
    img.width = w;
    img.height = h;
    gpu::Device* d = GetGraphicDevice();
    d->SetRenderTarget(g_->OffscreenTarget());
    EXPECT_TRUE(d->ReadPixels({0, 0, w, h}, &img.rgba));
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
  }
  Graphic* g_ = nullptr;
};

// A message with colour codes and a line break, in the generated system font, typed out: the
// upper box has revealed all of it, the lower one only what 14 frames at 1 frame a character show.
TEST_F(TextGoldenTest, TypedMessageWithColoursAndALineBreak) {
  std::vector<std::vector<std::u16string>> groups;
  std::string why;
  ASSERT_TRUE(message::ParseMessageSource(
      "Ready? {color 4}Red{default} and {color 8}blue{default},{br}then {color 5}yellow{default}!\n",
      &groups, &why)) << why;
  message::ResText table;
  ASSERT_TRUE(table.Relocate(message::WriteMtx(groups), &why)) << why;
  const float y[2] = {8, 112};
  const int frames[2] = {200, 14};
  for (int k = 0; k < 2; ++k) {
    auto* m = new MessageManager(nullptr, 1, 0);
    m->SetFontByName("vosk/text/system/system_text_F0Japanese.narc", 0);
    ASSERT_NE(m->Writer()->GetFont(), nullptr);
    m->SetMessageTable(&table);
    m->SetShadowColor(0x000000C0);
    m->SetSpeed(1);
    m->SetDefaultSpeed(1);
    m->SetMessageAt(0, 0, 0, 8, y[k], 0xFFFFFFFF);
    for (int f = 0; f < frames[k]; ++f) m->Update();
    m->DrawNow();
  }
  EXPECT_TRUE(test::MatchesGolden(Capture(448, 184), "text_typed_message"));
}

// A player name of Japanese and Latin letters drawn through the run-time glyph cache: at the
// design size, then centred at three quarters of it in yellow with a slight turn.
TEST_F(TextGoldenTest, RunTimeNameThroughTheGlyphCache) {
  CacheSharedFontGlyphs(&ResSharedFont::GetInstance(), u"abc", false);  // as at start-up
  TextCastParameter p;
  p.x = 8;
  p.y = 8;
  p.scaleX = p.scaleY = 1;
  p.color = 0xFFFFFFFF;
  SystemTextDraw name(nullptr, 0);
  name.SetText(u"ぐもぐも太郎 Gumo-Taro 2", 32, 32, p, 1);
  name.Draw();
  p.x = 192;
  p.y = 64;
  p.scaleX = p.scaleY = 0.75f;
  p.color = 0xFFE040FF;
  p.rotation = 65536 - 1200;
  p.alignH = 1;
  SystemTextDraw centred(nullptr, 0);
  centred.SetText(u"対戦相手: Anna", 32, 32, p, 1);
  centred.Draw();
  EXPECT_TRUE(test::MatchesGolden(Capture(384, 112), "text_runtime_name"));
}

}  // namespace
}  // namespace gumo
