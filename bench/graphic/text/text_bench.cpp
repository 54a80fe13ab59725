// Text: laying out and drawing a full-screen page of message text per frame, drawing a page that
// is already laid out, twenty run-time name texts, and rasterising one new run-time glyph.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/graphic/null_device.h"
#include "src/graphic/graphic.h"
#include "src/graphic/text/font_build.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/shared_font.h"
#include "src/graphic/text/system_text.h"
#include "src/graphic/text/text_writer.h"
#include "src/platform/glyph/glyph.h"
#include "src/system/core/task.h"
#include "src/system/file/archive.h"
#include "src/system/file/file.h"
#include "src/system/file/narc.h"
#include "src/system/file/resdat.h"

namespace gumo {
namespace {

using bench::NullDevice;

constexpr const char* kFontPath = "bench/text_F0Japanese.narc";

// Renderer (null device or the headless GL device), file system on a temporary asset root, and a
// 32-pixel font written by the font writer.
class Stage {
 public:
  explicit Stage(bool gl) {
    SetMainWindowHandle(nullptr);
    if (gl) CreateGraphicDevice(1920, 1080);
    else CreateGraphicDeviceWith(std::make_unique<NullDevice>());
    SetFramePacer([] { return 1; });
    CreateGraphic();
    char tmpl[] = "/tmp/gumo_text_bench_XXXXXX";
    root_ = mkdtemp(tmpl);
    file::SetAssetRoot(root_);
    file::FileSystemInit();
    file::ResDatInit();
    TaskManager::Init();
    std::vector<char16_t> codes;
    for (char16_t c = 0x20; c < 0x7F; ++c) codes.push_back(c);
    std::vector<std::vector<uint8_t>> members;
    std::string why;
    RasteriseFont(codes, FontBuildOptions{}, &members, &why);
    std::filesystem::create_directories(root_ + "/bench");
    const auto bytes = file::narc::Write(members, false);
    std::ofstream out(root_ + "/" + kFontPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~Stage() {
    TaskManager::Term();
    ReleaseAllSharedGlyphs();
    file::ResDatTerm();
    file::FileSystemTerm();
    std::filesystem::remove_all(root_);
    DestroyGraphic();
    ReleaseGraphicDevice();
    SetFramePacer(nullptr);
  }

 private:
  std::string root_;
};

// A page of 30 lines of 96 characters: the target filled with 32-pixel text.
std::u16string Page() {
  const std::u16string words =
      u"The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs! ";
  std::u16string page;
  for (int line = 0; line < 30; ++line) {
    for (int i = 0; i < 96; ++i) page += words[size_t(line * 7 + i) % words.size()];
    if (line + 1 < 30) page += char16_t(0xF8FD);
  }
  return page;
}

MessageManager* PageBox(const std::u16string& page) {
  auto* m = new MessageManager(nullptr, 1, static_cast<uint32_t>(page.size()));
  m->SetFontByName(kFontPath, 0);
  m->SetLineGap(2);
  return m;
}

// Per frame: the message box lays the page out (every character measured, placed and written
// into the writer's buffer), then the draw pass turns the buffer into glyph quads.
void BM_TextPageLayoutAndDraw(benchmark::State& state) {
  Stage stage(state.range(0) != 0);
  const std::u16string page = Page();
  MessageManager* m = PageBox(page);
  Graphic* g = GetGraphic();
  std::vector<uint8_t> px;
  for (auto _ : state) {
    g->BeginFrame();
    g->SelectScreen(0, true);
    m->Clear();
    m->SetTextAt(page.c_str(), 0, 0, 0, 0xFFFFFFFF);
    m->AlignX(960, 1);
    m->AlignY(540, 1);
    m->UpdateReveal();
    m->DrawNow();
    g->EndFrame(0);
    if (state.range(0)) GetGraphicDevice()->ReadPixels({0, 0, 1, 1}, &px);
  }
  state.counters["characters"] = double(m->Writer()->CharacterCount());
  state.counters["draw_calls"] = g->LastFrameStats().drawCalls;
  state.SetItemsProcessed(state.iterations() * int64_t(m->Writer()->CharacterCount()));
  delete m;
}
BENCHMARK(BM_TextPageLayoutAndDraw)->Arg(0)->Arg(1)->ArgName("gl")->Unit(benchmark::kMillisecond)->UseRealTime();

// Per frame: only the draw of a page laid out once (what a shown message costs each frame).
void BM_TextPageDrawOnly(benchmark::State& state) {
  Stage stage(state.range(0) != 0);
  const std::u16string page = Page();
  MessageManager* m = PageBox(page);
  m->SetTextAt(page.c_str(), 0, 0, 0, 0xFFFFFFFF);
  m->UpdateReveal();
  Graphic* g = GetGraphic();
  std::vector<uint8_t> px;
  for (auto _ : state) {
    g->BeginFrame();
    g->SelectScreen(0, true);
    m->DrawNow();
    g->EndFrame(0);
    if (state.range(0)) GetGraphicDevice()->ReadPixels({0, 0, 1, 1}, &px);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(m->Writer()->CharacterCount()));
  delete m;
}
BENCHMARK(BM_TextPageDrawOnly)->Arg(0)->Arg(1)->ArgName("gl")->Unit(benchmark::kMillisecond)->UseRealTime();

// Per frame: twenty run-time texts of 18 characters from the shared glyph cache.
void BM_TwentyRunTimeTexts(benchmark::State& state) {
  Stage stage(false);
  CacheSharedFontGlyphs(&ResSharedFont::GetInstance(), u"abc", false);
  std::vector<std::unique_ptr<SystemTextDraw>> texts;
  for (int i = 0; i < 20; ++i) {
    TextCastParameter p;
    p.x = 40;
    p.y = float(i * 50);
    p.scaleX = p.scaleY = 1;
    p.color = 0xFFFFFFFF;
    texts.push_back(std::make_unique<SystemTextDraw>(nullptr, 0));
    texts.back()->SetText(u"ぐもぐも太郎 Player 0123", 32, 32, p, 1);
  }
  Graphic* g = GetGraphic();
  for (auto _ : state) {
    g->BeginFrame();
    g->SelectScreen(0, true);
    for (auto& t : texts) t->Draw();
    g->EndFrame(0);
  }
  texts.clear();
}
BENCHMARK(BM_TwentyRunTimeTexts)->Unit(benchmark::kMicrosecond);

// One new run-time glyph: drawn at 128 pixels with its outline, box-filtered to 32 x 32 and made
// a texture (the cache's whole cost per new character). Each round caches a different character.
void BM_RasteriseNewGlyph(benchmark::State& state) {
  Stage stage(state.range(0) != 0);
  ResSharedFont* font = &ResSharedFont::GetInstance();
  CacheSharedFontGlyphs(font, u"abc", false);
  char16_t c = 0x4E00;
  for (auto _ : state) {
    const char16_t text[2] = {c, 0};
    CacheSharedFontGlyphs(font, text, false);
    state.PauseTiming();
    ReleaseSharedGlyphsAboveMark();
    c = c == 0x9FA0 ? 0x4E00 : char16_t(c + 1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RasteriseNewGlyph)->Arg(0)->Arg(1)->ArgName("gl")->Unit(benchmark::kMicrosecond);

// The rasteriser alone: outline, stroke, 128 x 128 coverage and the 4 x 4 box filter.
void BM_RasteriseGlyphImage(benchmark::State& state) {
  glyph::FaceInfo info;
  glyph::ResolveFace("MS PGothic", "ja", &info);
  auto face = glyph::Face::Open(info, 128, nullptr);
  char16_t c = 0x4E00;
  glyph::GlyphImage img;
  for (auto _ : state) {
    glyph::RenderGlyphImage(*face, c, 0, 4, &img);
    benchmark::DoNotOptimize(img.rgba.data());
    c = c == 0x9FA0 ? 0x4E00 : char16_t(c + 1);
  }
}
BENCHMARK(BM_RasteriseGlyphImage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gumo
