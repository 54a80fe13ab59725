// The textures of the replay playback's overlays (layouts in src/game/view/replay_cells.h): the
// play-speed overlay ("vosk/replay/replay.narc" member 0: the two control banners, the play mark,
// the pause bar and the seven speed labels) and the time counter's glyphs (scene archive member
// 37: digits, colon and full stop). The banners carry painted words: the archive is written in
// Japanese and in English.
#include <map>

#include "src/game/view/replay_cells.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/match_art.h"

namespace gumo::assetgen::match {
namespace {

using namespace art;
using Gumo::P2P::ReplaySpeedArt;
using Gumo::P2P::TexRect;
using Gumo::P2P::TimecountArt;

// A banner: a dark band with the controls as button caps and what they do.
void Banner(Canvas& c, const TexRect& r, const std::vector<std::pair<std::string, std::string>>& items) {
  const float y0 = static_cast<float>(r.v), y1 = static_cast<float>(r.v + r.h);
  c.Fill(RoundRect(4, y0 + 4, r.w - 4, y1 - 4, 20), Rgba{0.02f, 0.04f, 0.10f, 0.78f}, 0, y0, r.w, y1);
  c.Fill(Ring(RoundRect(4, y0 + 4, r.w - 4, y1 - 4, 20), 2), Rgba{1, 0.82f, 0.25f, 0.9f}, 0, y0, r.w, y1);
  float width = 0;
  for (const auto& [button, action] : items)
    width += std::max(40.0f, FontTextWidth(button, 26) + 20) + 10 + FontTextWidth(action, 28) + 34;
  float x = (r.w - width + 34) / 2;
  const float cy = (y0 + y1) / 2;
  for (const auto& [button, action] : items) {
    const float w = std::max(40.0f, FontTextWidth(button, 26) + 20);
    c.Fill(RoundRect(x, cy - 18, x + w, cy + 18, 9), Hex(0xE8ECF4), 0, y0, r.w, y1);
    FontText(c, button, x + w / 2, cy, 26, Hex(0x18203A));
    x += w + 10;
    x += FontText(c, action, x, cy, 28, Hex(0xFFFFFF), 0) + 34;
  }
}

// The banner's items: the device's buttons with what each does (painted words).
std::vector<std::pair<std::string, std::string>> BannerItems(const Words& words, const std::string& buttons) {
  std::vector<std::pair<std::string, std::string>> items;
  for (size_t i = 0; i < 4; ++i) items.emplace_back(words.Word(buttons, i, 4), words.Word("match.replay_banner", i, 4));
  return items;
}

std::vector<uint8_t> ReplaySpeed(const Words& words) {
  Canvas c(ReplaySpeedArt::kWidth, ReplaySpeedArt::kHeight);
  Banner(c, ReplaySpeedArt::kPadBanner, BannerItems(words, "match.replay_banner_pad"));
  Banner(c, ReplaySpeedArt::kKeyboardBanner, BannerItems(words, "match.replay_banner_key"));
  // The play mark: a white triangle with a dark rim, pointing right.
  const TexRect m = ReplaySpeedArt::kPlayMark;
  const Sdf mark = Polygon({m.u + 14.0f, m.v + 12.0f, m.u + 108.0f, m.v + 68.0f, m.u + 14.0f, m.v + 124.0f});
  c.Fill(Grow(mark, 5), Rgba{0.05f, 0.08f, 0.18f, 0.85f}, m.u, m.v, m.u + m.w, m.v + m.h);
  c.Fill(mark, [&](float, float y) { return Mix(Hex(0xFFFFFF), Hex(0xA8D8FF), (y - m.v) / m.h); }, m.u, m.v,
         m.u + m.w, m.v + m.h);
  // The pause bar.
  const TexRect b = ReplaySpeedArt::kPauseBar;
  const Sdf bar = RoundRect(b.u + 5.0f, b.v + 12.0f, b.u + b.w - 5.0f, b.v + b.h - 12.0f, 5);
  c.Fill(Grow(bar, 4), Rgba{0.05f, 0.08f, 0.18f, 0.85f}, b.u, b.v, b.u + b.w, b.v + b.h);
  c.Fill(bar, Hex(0xFFFFFF), b.u, b.v, b.u + b.w, b.v + b.h);
  static const char* kLabels[7] = {"x0.5", "x0.75", "x1", "x1.5", "x2", "x2.5", "x3"};
  for (int k = 0; k < 7; ++k) {
    const TexRect l = ReplaySpeedArt::Label(k);
    FontText(c, kLabels[k], l.u + l.w / 2.0f, l.v + l.h / 2.0f, 52, Hex(0xFFFFFF), 1, 4, Hex(0x101830));
  }
  return ToDds(c, Encoding::kBc3);
}

std::vector<uint8_t> TimecountDigits() {
  Canvas c(TimecountArt::kWidth, TimecountArt::kHeight);
  static const char* kGlyphs[13] = {"", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", "."};
  for (int k = 1; k <= 12; ++k) {
    const TexRect r = TimecountArt::Cell(k);
    FontText(c, kGlyphs[k], r.u + r.w / 2.0f, r.v + r.h / 2.0f, 44, Hex(0xFFFFFF), 1, 3, Hex(0x101830));
  }
  return ToDds(c, Encoding::kBc3);
}

}  // namespace

std::vector<uint8_t> PaintReplayTexture(const std::string& name, const Words& words) {
  if (name == "replay_speed") return ReplaySpeed(words);
  if (name == "timecount_digits") return TimecountDigits();
  return {};
}

}  // namespace gumo::assetgen::match
