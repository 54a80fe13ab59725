// Pictures drawn headless on the software rasteriser, compared with PNG goldens.
// Regenerate with GUMO_UPDATE_GOLDENS=1 and look at every changed picture before committing it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "src/graphic/dds.h"
#include "src/graphic/graphic.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/sprite.h"
#include "src/graphic/window_mapping.h"
#include "tests/graphic/dds_files.h"
#include "tests/graphic/png_image.h"

namespace gumo {
namespace {

using test::Image;
using test::MatchesGolden;

// Draws small pictures into the corner of the offscreen target and compares them with stored PNG
// files, or with known texel values. SetUp leaves a frame begun with screen 0 selected, so a test
// can draw at once and then call Capture. The letterbox tests go further: they resize the window,
// end the frame and read the back buffer instead, because the scaling happens on the way there.
class GoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMainWindowHandle(nullptr);
    ASSERT_TRUE(CreateGraphicDevice(1920, 1080));
    SetFramePacer([] { return 1; });
    CreateGraphic();
    g_ = GetGraphic();
    ASSERT_NE(g_, nullptr);
    g_->GetDisplay(0)->SetClearColor(0.25f, 0.25f, 0.25f);
    g_->BeginFrame();
    g_->SelectScreen(0, true);
  }
  void TearDown() override {
    // The Graphic must still exist here, as the display is reached through it.
    g_->GetDisplay(0)->SetClearColor(0, 0, 0);
    DestroyGraphic();
    ReleaseGraphicDevice();
    SetFramePacer(nullptr);
  }
  // The top-left w x h pixels of the 1920x1080 target.
  Image Capture(int w, int h) {
    // Primitives wait in a batch until a flush; without it the last ones would be absent from the
    // pixels read.
    g_->FlushBatches();
    Image img;
    img.width = w;
    img.height = h;
    gpu::Device* d = GetGraphicDevice();
    d->SetRenderTarget(g_->OffscreenTarget());
    EXPECT_TRUE(d->ReadPixels({0, 0, w, h}, &img.rgba));
    return img;
  }
  Graphic* g_ = nullptr;
};

TEST_F(GoldenTest, ColouredStrip) {
  const float colours[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
  g_->Begin(0);
  // Vertices come in pairs, upper then lower, that share an x and a colour. Six pairs 19 apart
  // span x 0 to 95, and the strip joins them into five quads. Vertex takes y upwards, so -32 is 32
  // pixels down.
  for (int i = 0; i < 12; ++i) {
    const float* c = colours[(i / 2) % 6];
    g_->SetColor(c[0], c[1], c[2]);
    g_->Vertex(float(i / 2) * 19.0f, i % 2 ? -32.0f : 0.0f, 0);
  }
  g_->End();
  EXPECT_TRUE(MatchesGolden(Capture(96, 32), "strip"));
}

std::unique_ptr<ResTex> GradientTexture() {
  std::vector<uint8_t> px(16 * 16 * 4);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      uint8_t* p = &px[(y * 16 + x) * 4];
      // Red rises from 15 to 255 along a row and alpha does the same down the rows, while green
      // falls from 255 to 15. No two texels are equal, so a flipped or shifted picture shows.
      p[0] = static_cast<uint8_t>(x * 16 + 15);
      p[1] = static_cast<uint8_t>(255 - y * 16);
      p[2] = 96;
      p[3] = static_cast<uint8_t>(y * 16 + 15);
    }
  }
  auto data = std::make_shared<ResDat>();
  data->bytes = WriteDds(16, 16, gpu::Format::RGBA8, {px});
  data->id = 77;
  auto tex = ResTex::FromData(data);
  tex->SetFilter(0);
  return tex;
}

TEST_F(GoldenTest, TexturedQuadPerBlendMode) {
  auto tex = GradientTexture();
  ASSERT_EQ(tex->Width(), 16);
  // One 16-pixel column per mode: 14 * 16 = 224, the width captured.
  for (int mode = 0; mode < 14; ++mode) {
    float x = float(mode) * 16.0f;
    // A half-transparent base under the lower three quarters, so the destination alpha matters.
    g_->SetTexture(nullptr);
    // Mode 6 replaces the target's colour and alpha, so the base's alpha of 0.5 is stored as it is
    // and can feed the modes that read destination alpha.
    g_->SetBlendMode(6);
    g_->SetColor(0.2f, 0.4f, 0.8f);
    g_->SetAlpha(0.5f);
    g_->DrawRect(x, 8, 0, 16, 24);
    g_->SetTexture(tex.get());
    g_->SetBlendMode(mode);
    g_->SetColor(1, 1, 1);
    g_->SetAlpha(1);
    // The quad covers rows 4 to 19 and the base starts at row 8, so the top four rows blend with
    // the clear colour and the other twelve with the base.
    g_->DrawTexRect(x, 4, 0, 0, 0, 16, 16);
  }
  g_->SetBlendMode(0);
  EXPECT_TRUE(MatchesGolden(Capture(224, 32), "blend_modes"));
}

TEST_F(GoldenTest, DepthEqualClipsToTheMask) {
  // Mask: a turned square, depth only.
  g_->SetDepthState(true, true, 1);
  // Depth index 1 is Always with writes on, so with colour masked the square leaves only its depth
  // behind.
  g_->SetColorWrite(false, false, false, false);
  g_->PushMatrix();
  g_->Translate(48, -32, 0);
  // A turn about z leaves the depth at 5, which the exact comparison below depends on.
  g_->RotateZ(0.5f);
  g_->DrawRect(-20, -20, 5, 40, 40);
  g_->PopMatrix(1);
  g_->SetColorWrite(true, true, true, true);
  // Pieces: equal depth passes inside the mask only; another depth never passes.
  g_->SetDepthState(true, false, 2);
  // Red is drawn at the mask's depth of 5 and shows inside the square. Green at depth 6 must not
  // show anywhere.
  g_->SetColor(1, 0.2f, 0.2f);
  g_->DrawRect(0, 0, 5, 96, 64);
  g_->SetColor(0.2f, 1, 0.2f);
  g_->DrawRect(0, 0, 6, 96, 64);
  // Equal would reject nearly everything drawn later, so the Always test is put back.
  g_->SetDepthState(true, true, 1);
  EXPECT_TRUE(MatchesGolden(Capture(96, 64), "depth_equal"));
}

TEST_F(GoldenTest, StencilMaskedQuad) {
  g_->SetStencilEnable(true);
  // Mask bit 1: a triangle; mask bit 2: a bar.
  g_->SetColorWrite(false, false, false, false);
  // Function 7 is Always and the last argument, 2, is Replace. The reference is 255, but write
  // mask 0x01 lets only the lowest bit through.
  g_->SetStencilFunc(7, 255, 255, 0x01, 0, 0, 2);
  g_->Begin(2);
  g_->Vertex(8, -4, 0);
  g_->Vertex(88, -4, 0);
  g_->Vertex(48, -60, 0);
  g_->End();
  // Write mask 0x02 leaves the triangle's bit alone, so pixels under both shapes hold 3.
  g_->SetStencilFunc(7, 255, 255, 0x02, 0, 0, 2);
  g_->DrawRect(40, 0, 0, 16, 64);
  g_->SetColorWrite(true, true, true, true);
  // Draw where bit 1 is set, then where bit 2 is set.
  g_->SetStencilFunc(5, 0, 0x01, 0, 0, 0, 0);
  g_->SetColor(0.2f, 0.4f, 1);
  g_->DrawRect(0, 0, 0, 96, 64);
  g_->SetStencilFunc(5, 0, 0x02, 0, 0, 0, 0);
  g_->SetColor(1, 1, 0.2f);
  // Starts at row 32, so yellow fills only the lower half of the bar and blue stays visible above
  // it where the triangle lies.
  g_->DrawRect(0, 32, 0, 96, 32);
  g_->SetStencilEnable(false);
  EXPECT_TRUE(MatchesGolden(Capture(96, 64), "stencil_mask"));
}

TEST_F(GoldenTest, SpriteFromGeneratedDds) {
  std::vector<uint8_t> px(32 * 32 * 4);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      uint8_t* p = &px[(y * 32 + x) * 4];  // BGRA
      // Squares of 8 texels: dark ones are red (40, 40, 255 in BGRA order), the others white. The
      // single transparent square marks the top-left corner and so shows which way the sprite is
      // turned.
      bool dark = ((x / 8) + (y / 8)) % 2;
      p[0] = dark ? 40 : 255;
      p[1] = dark ? 40 : 255;
      p[2] = 255;
      p[3] = (x < 8 && y < 8) ? 0 : 255;  // a transparent corner
    }
  }
  auto data = std::make_shared<ResDat>();
  data->bytes = WriteDds(32, 32, gpu::Format::BGRA8, {px});
  data->id = 78;
  auto tex = ResTex::FromData(data);
  tex->SetFilter(0);
  Sprite s(nullptr, tex.get());
  const float cell[6] = {0, 0, 32, 32, 16, 16};
  s.SetCell(cell);
  s.SetPosition({48, 32});
  s.SetScale({1.5f, 1.5f});
  // 8192 of 65536 is 45 degrees. The 32-texel cell scaled by 1.5 is 48 wide with a diagonal of
  // about 68, so its tips reach just past the 64 rows captured.
  s.SetRotation(8192);
  s.Draw();
  EXPECT_TRUE(MatchesGolden(Capture(96, 64), "sprite_dds"));
}

// Textures the DDS loader and the picture reader make on the OpenGL device, drawn texel for texel:
// a BC7 block, a cube map (its +x face), a texture array (its first element), a PNG made by
// ImageMagick and a 24-bit DDS file. The colours are those written into the files.
TEST_F(GoldenTest, TexturesOfEveryKindDrawTheirTexels) {
  auto make = [](std::vector<uint8_t> bytes) {
    auto d = std::make_shared<ResDat>();
    d->bytes = std::move(bytes);
    auto t = ResTex::FromData(d);
    t->SetFilter(0);
    return t;
  };
  // Packed as red, green, blue, alpha from the top byte down; the first entry is the +x face,
  // opaque red.
  const uint32_t faces[6] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFF00FF, 0x00FFFFFF, 0xFF00FFFF};
  std::vector<uint8_t> array;  // two 2 x 2 BGRA8 elements: green, then blue
  for (int i = 0; i < 4; ++i) array.insert(array.end(), {0, 255, 0, 255});
  for (int i = 0; i < 4; ++i) array.insert(array.end(), {255, 0, 0, 255});
  std::ifstream png(std::string(GUMO_TEST_DATA) + "/pictures/four.png", std::ios::binary);
  std::vector<uint8_t> dds24 = test::DdsHeader(1, 1, 1);
  // Offsets into the DDS header's pixel format: the RGB flag, 24 bits per pixel, then the red,
  // green and blue masks. Red has the highest mask and so comes last in the little-endian file:
  // bytes 1, 2, 3 read as colour 3, 2, 1.
  test::DdsPut32(dds24, 80, 0x40);
  test::DdsPut32(dds24, 88, 24);
  test::DdsPut32(dds24, 92, 0xFF0000);
  test::DdsPut32(dds24, 96, 0xFF00);
  test::DdsPut32(dds24, 100, 0xFF);
  dds24.insert(dds24.end(), {1, 2, 3});  // blue, green, red
  struct Case {
    const char* name;
    std::unique_ptr<ResTex> tex;
    std::vector<uint8_t> rgb;  // the first texels of the top row
  };
  // The BC7 block takes 7-bit endpoints with an extra low bit set: 127 becomes 255, 64 becomes 129
  // and 0 becomes 1.
  Case cases[] = {
      {"BC7", make(test::Dx10Dds(98, 3, 0, 1, 4, 4, 1, 1, test::Bc7SolidBlock(127, 64, 0, 127))), {255, 129, 1}},
      {"cube map", make(test::RgbaCubeDds(2, faces)), {255, 0, 0}},
      {"array", make(test::Dx10Dds(87, 3, 0, 2, 2, 2, 1, 1, array)), {0, 255, 0}},
      {"PNG", make({std::istreambuf_iterator<char>(png), {}}), {255, 0, 0, 0, 255, 0, 0, 0, 255}},
      {"24-bit DDS", make(dds24), {3, 2, 1}},
  };
  float x = 0;
  for (const Case& c : cases) {
    // A width of 0 would leave nothing to draw or compare, so the test stops here.
    ASSERT_NE(c.tex->Width(), 0) << c.name;
    g_->SetTexture(c.tex.get());
    g_->SetColor(1, 1, 1);
    g_->SetAlpha(1);
    g_->DrawTexRect(x, 0, 0, 0, 0, c.tex->Width(), 1);
    // Slots are 8 pixels apart; five of them make the 40 captured.
    x += 8;
  }
  Image img = Capture(40, 1);
  x = 0;
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.rgb.size(); ++i) {
      // Three bytes per texel: for the PNG in slot x = 24, i = 4 is the green channel of pixel 25.
      const size_t px = static_cast<size_t>(x) + i / 3;
      EXPECT_EQ(img.rgba[px * 4 + i % 3], c.rgb[i]) << c.name << " texel " << i / 3 << " channel " << i % 3;
    }
    x += 8;
  }
}

// Runs the golden fixture once per window size, given as width and height.
class LetterboxGoldenTest : public GoldenTest,
                            public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(LetterboxGoldenTest, TargetScaledIntoTheWindow) {
  const int w = GetParam().first, h = GetParam().second;
  GraphicsConfig c = GetGraphicsConfig();
  c.Width = static_cast<uint32_t>(w);
  c.Height = static_cast<uint32_t>(h);
  c.FullScreen = 0;
  ApplyGraphicsConfig(&c);
  g_->BeginFrame();
  g_->SelectScreen(0, true);
  const float quads[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
  for (int q = 0; q < 4; ++q) {
    g_->SetColor(quads[q][0], quads[q][1], quads[q][2]);
    // Each quad sits in a 960x540 quarter of the target with a margin of 80 on every side: 960 -
    // 160 = 800 and 540 - 160 = 380.
    g_->DrawRect(float(q % 2) * 960 + 80, float(q / 2) * 540 + 80, 0, 800, 380);
  }
  g_->EndFrame(0);
  std::vector<uint8_t> px;
  gpu::Device* d = GetGraphicDevice();
  d->SetRenderTarget(0);
  ASSERT_TRUE(d->ReadPixels({0, 0, w, h}, &px));
  // Box-filtered by 20 into a small picture.
  Image img;
  img.width = w / 20;
  img.height = h / 20;
  img.rgba.resize(size_t(img.width) * img.height * 4);
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      for (int ch = 0; ch < 4; ++ch) {
        int sum = 0;
        for (int dy = 0; dy < 20; ++dy) {
          for (int dx = 0; dx < 20; ++dx) sum += px[((size_t(y) * 20 + dy) * w + x * 20 + dx) * 4 + ch];
        }
        // Averages 20 * 20 = 400 pixels, rounding down. Both window sizes divide evenly by 20, so
        // no edge pixels are dropped.
        img.rgba[(size_t(y) * img.width + x) * 4 + ch] = static_cast<uint8_t>(sum / 400);
      }
    }
  }
  // The bars are black.
  auto bar = [&](int x, int y) { return &px[(size_t(y) * w + x) * 4]; };
  // Taller than 16:9 puts bars above and below: for 1920x1200, 19200 > 17280, with 60 rows each.
  // Otherwise they stand at the sides, 320 columns each at 2560x1080. The probes 10 pixels in lie
  // well inside either.
  if (h * 16 > w * 9) {
    EXPECT_EQ(bar(w / 2, 10)[0], 0);
    EXPECT_EQ(bar(w / 2, h - 10)[1], 0);
  } else {
    EXPECT_EQ(bar(10, h / 2)[2], 0);
    EXPECT_EQ(bar(w - 10, h / 2)[0], 0);
  }
  EXPECT_TRUE(MatchesGolden(img, "letterbox_" + std::to_string(w) + "x" + std::to_string(h)));
}

INSTANTIATE_TEST_SUITE_P(Windows, LetterboxGoldenTest,
                         ::testing::Values(std::make_pair(1920, 1200), std::make_pair(2560, 1080)),
                         [](const auto& info) {
                           // Test names allow no punctuation but the underscore, so the size is
                           // joined with an x.
                           return std::to_string(info.param.first) + "x" +
                                  std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace gumo
