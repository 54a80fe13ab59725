// Golden draw lists of whole match frames on the recording device, in fixed states: a two-player
// classic match 300 frames into its second game (a round won, its mark on the win counter) and a
// four-player fever match 900 frames into play. The listings are checked against the golden
// text files, and the parts of this view against the places and texels of their layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/fever_display.h"
#include "src/game/view/layout8p.h"
#include "src/game/view/match_root.h"
#include "src/game/view/stage_bg8p.h"
#include "src/game/view/view8p_cells.h"
#include "src/game/view/win_counter.h"
#include "src/graphic/graphic.h"
#include "src/graphic/text/shared_font.h"
#include "src/platform/gpu/recording_device.h"
#include "src/system/core/log.h"
#include "src/system/core/random.h"
#include "tests/game/view/draw_list_golden.h"
#include "tests/game/view/headless_scene.h"

namespace Gumo::P2P::Testing {
namespace {

class MatchDrawList : public ::testing::Test {
 protected:
  void SetUp() override {
    gumo::log::SetSink([this](gumo::log::Level level, const std::string& line) {
      if (level != gumo::log::Level::Info) problems.push_back(line);
    });
    auto device = std::make_unique<gumo::gpu::RecordingDevice>(1920, 1080);
    rec = device.get();
    scene = std::make_unique<HeadlessScene>(std::move(device));
    ASSERT_TRUE(scene->Ready());
  }
  void TearDown() override {
    scene.reset();
    gumo::log::SetSink(nullptr);
  }

  // Runs frames without drawing until the condition holds (at most `frames`).
  template <class F>
  bool RunUntil(F done, int frames) {
    for (int f = 0; f < frames; ++f) {
      if (done()) return true;
      scene->RunFrame(false);
    }
    return done();
  }

  // Draws one frame and lists it, the textures of the match named.
  std::vector<std::string> DrawAndList() {
    scene->Update();
    rec->ClearLog();
    scene->Draw();
    DrawListText text(rec);
    text.Label(root->GetNumberTexture(), "numbers");
    text.Label(root->GetGumoSkinTexture(), "skin");
    text.Label(root->GetPlateTexture(), "plate");
    text.Label(root->GetStageTexture(), "stage");
    text.Label(root->GetChainHintBadgeTexture(), "chain_badge");
    text.Label(root->GetChainHintCellTexture(), "chain_cell");
    if (WinBase2P* counter = WinBase2P::Get()) text.Label(counter->GetTexture(), "win_counter");
    if (P8P::Bg8P* bg = P8P::Bg8P::Get()) text.Label(bg->GetFrameTexture(), "view8p_frame");
    for (int n = 0; n < 8; ++n) text.Label(GetMatchEffectTexture(n), "effect" + std::to_string(n));
    if (FeverMode2P* mode = GetFeverMode2P()) {
      for (int i = 0; i < FeverMode2P::kTextures; ++i) text.Label(mode->GetTexture(i), "fever" + std::to_string(i));
    }
    for (u32 n = 0; n < 4; ++n) {
      const std::string p = std::to_string(n);
      text.Label(root->GetFieldBgTexture(n), "field_bg" + p);
      text.Label(root->GetFrameTexture(n, 0), "next_window" + p);
      text.Label(root->GetFrameTexture(n, 1), "frame_decoration" + p);
      text.Label(root->GetMediumIcon(n, cGumo2P::IconPart::kPicture), "icon_picture" + p);
    }
    for (uint32_t i = 0; i < gumo::SharedGlyphCount(); ++i) text.Label(gumo::SharedGlyphTexture(i), "glyph");
    std::vector<std::string> lines = text.Lines();
    scene->EndFrame();
    return lines;
  }

  // The primitive lines under batches of the texture.
  static std::vector<std::string> Of(const std::vector<std::string>& lines, const std::string& texture) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& l : lines) {
      if (l.rfind("draw ", 0) == 0) {
        in = l.find(" tex=" + texture + " ") != std::string::npos;
      } else if (in) {
        out.push_back(l.substr(2));
      }
    }
    return out;
  }
  static bool Has(const std::vector<std::string>& prims, const std::string& start) {
    return std::any_of(prims.begin(), prims.end(), [&](const std::string& p) { return p.rfind(start, 0) == 0; });
  }
  static bool Contains(const std::vector<std::string>& prims, const std::string& part) {
    return std::any_of(prims.begin(), prims.end(), [&](const std::string& p) { return p.find(part) != std::string::npos; });
  }

  std::unique_ptr<HeadlessScene> scene;
  gumo::gpu::RecordingDevice* rec = nullptr;
  cGumo2P* root = nullptr;
  std::vector<std::string> problems;
};

TEST_F(MatchDrawList, TwoPlayerClassicInItsSecondGame) {
  gumo::SysRandSetState(31337);
  gumo::CacheSharedFontGlyphs(&gumo::ResSharedFont::GetInstance(), u"abc", false);
  ResetGumo2ModeSetting();
  GetGumo2ModeSetting()->winsToTakeSet = 2;
  root = scene->StartVersus(1, 2, 2, 6);
  ASSERT_TRUE(RunUntil([&] { return root->GetRoundsPlayed() == 1 && root->GetState() == Main::Base::kStatePlay; }, 20000));
  for (int f = 0; f < 300; ++f) scene->RunFrame(false);
  const std::vector<std::string> lines = DrawAndList();
  EXPECT_TRUE(MatchesGoldenText(lines, "draw_list_2p_classic"));
  // The win counter: the plate (Japanese set) at (768, 954); marks of two wins a set at 869 and
  // 825 on the left, 1011 and 1055 on the right, y 968, 40 x 38; the winner's first mark won.
  const std::vector<std::string> win = Of(lines, "win_counter");
  EXPECT_TRUE(Has(win, "n=4 xy=768.0,954.0-1152.0,1022.0 uv=4.0,4.0-388.0,72.0"));
  const Manager* m = root->GetMatchManager();
  const int winner = m->GetRoundWins(0) == 1 ? 0 : 1;
  const int slot = m->GetDisplaySlot(winner);
  const char* wonMark = slot == 0 ? "n=4 xy=869.0,968.0-909.0,1006.0 uv=396.0,4.0-436.0,42.0"
                                  : "n=4 xy=1011.0,968.0-1051.0,1006.0 uv=396.0,4.0-436.0,42.0";
  EXPECT_TRUE(Has(win, wonMark)) << "the won mark of display slot " << slot;
  EXPECT_TRUE(Has(win, slot == 0 ? "n=4 xy=1011.0,968.0-1051.0,1006.0 uv=444.0,4.0-484.0,42.0"
                                 : "n=4 xy=869.0,968.0-909.0,1006.0 uv=444.0,4.0-484.0,42.0"))
      << "the loser's first mark open";
  EXPECT_EQ(WinBase2P::Get()->GetWins(static_cast<u32>(slot)), 1);
  // Name plates: rows of players 0 and 1 at x 198 and 1174, y 950, 552 x 56.
  const std::vector<std::string> plates = Of(lines, "tex1024x512");
  EXPECT_TRUE(Has(plates, "n=4 xy=198.0,950.0-750.0,1006.0 uv=4.0,4.0-556.0,60.0"));
  EXPECT_TRUE(Has(plates, "n=4 xy=1174.0,950.0-1726.0,1006.0 uv=4.0,68.0-556.0,124.0"));
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(MatchDrawList, FourPlayerFeverInPlay) {
  gumo::SysRandSetState(4711);
  gumo::CacheSharedFontGlyphs(&gumo::ResSharedFont::GetInstance(), u"abc", false);
  ResetFeverModeSetting();
  root = scene->StartVersus(0, 4, 4, 6);
  ASSERT_TRUE(RunUntil([&] { return root->GetState() == Main::Base::kStatePlay; }, 4000));
  for (int f = 0; f < 900; ++f) scene->RunFrame(false);
  const std::vector<std::string> lines = DrawAndList();
  EXPECT_TRUE(MatchesGoldenText(lines, "draw_list_4p_fever"));
  const std::vector<std::string> frame = Of(lines, "view8p_frame");
  // Column frames: column 3's top piece at (1398 - 10, 240 - 238), 404 x 248, texels from
  // u 4 + 412 * 3.
  EXPECT_TRUE(Has(frame, "n=4 xy=1388.0,2.0-1792.0,250.0 uv=1240.0,4.0-1644.0,252.0"));
  // The middle piece stretched to 468, the bottom one from y 718 down to 1046.
  EXPECT_TRUE(Has(frame, "n=4 xy=132.0,250.0-536.0,718.0 uv=4.0,252.0-408.0,264.0"));
  EXPECT_TRUE(Has(frame, "n=4 xy=132.0,718.0-536.0,1046.0 uv=4.0,264.0-408.0,592.0"));
  // Win counter plates at column + (8, -175); name strips at column + (-14, 722).
  EXPECT_TRUE(Has(frame, "n=4 xy=568.0,65.0-668.0,101.0 uv=428.0,764.0-528.0,800.0"));
  EXPECT_TRUE(Has(frame, "n=4 xy=966.0,962.0-1378.0,1006.0 uv=664.0,704.0-1076.0,748.0"));
  // The next-piece window of column 1: its plate and frame at its panel (560, 240) + (251, -196).
  EXPECT_TRUE(Has(frame, "n=4 xy=811.0,44.0-935.0,200.0 uv=268.0,600.0-392.0,756.0"));
  EXPECT_TRUE(Has(frame, "n=4 xy=811.0,44.0-935.0,200.0 uv=4.0,600.0-128.0,756.0"));
  // The field pictures, 400 x 720 squeezed into 380 x 689, mirrored in columns 2 and 3.
  EXPECT_TRUE(Contains(Of(lines, "field_bg1"), "uv=0.0,0.0-400.0,720.0"));
  EXPECT_TRUE(Contains(Of(lines, "field_bg3"), "n=4 xy=1398.0,240.0-1778.0,929.0 uv=400.0,0.0-0.0,720.0"));
  // Score digits of column 3 (eight digits between chains): 32 x 36 from (1398 + 94, 240 + 689),
  // 24 apart, the small digits of the number texture.
  const std::vector<std::string> numbers = Of(lines, "numbers");
  EXPECT_TRUE(Has(numbers, "n=4 xy=1492.0,929.0-1524.0,965.0 uv=284.0,4.0-316.0,40.0"));
  EXPECT_TRUE(Has(numbers, "n=4 xy=1660.0,929.0-1692.0,965.0"));
  // The fever timers over the columns' next windows draw the same small cells (32 x 36, 32
  // apart): column 0's at its anchor (327, 99) shows 15 seconds, "1" from (284 + 40, 4) and "5"
  // from (284, 4 + 44).
  EXPECT_TRUE(Has(numbers, "n=4 xy=327.0,99.0-359.0,135.0 uv=324.0,4.0-356.0,40.0"));
  EXPECT_TRUE(Has(numbers, "n=4 xy=359.0,99.0-391.0,135.0 uv=284.0,48.0-316.0,84.0"));
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace Gumo::P2P::Testing
