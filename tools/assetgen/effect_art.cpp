// The effect and fever textures of the match scene archive and the pictures of the effect UI
// projects. Cells are the ones src/game/view/effect_cells.h names; additive effects are white
// shapes whose alpha is their brightness (the effects tint them).
#include "tools/assetgen/effect_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "src/game/view/effect_cells.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/match_art.h"
#include "tools/uibuild/uibuild.h"

namespace gumo::assetgen::match {
namespace {

using namespace art;
using Gumo::P2P::SkinCellRect;

constexpr float kPi = 3.14159265f;

Canvas CanvasOf(int member) {
  int w = 0, h = 0;
  Gumo::P2P::GetEffectTextureSize(member, &w, &h);
  return Canvas(w, h);
}

// Text with a dark outline, a coloured body and a light upper highlight.
void BoldText(Canvas& c, const std::string& text, float cx, float cy, float height, Rgba body, Rgba outline) {
  c.Text(text, cx + height * 0.05f, cy + height * 0.07f, height, height * 0.42f, Rgba{0, 0, 0, 0.45f});
  c.Text(text, cx, cy, height, height * 0.36f, outline);
  c.Text(text, cx, cy, height, height * 0.22f, body);
  c.Text(text, cx, cy - height * 0.04f, height, height * 0.08f, Shade(body, 1.45f));
}

// A bold word of the effects: in English the stroke font's BoldText (letters `height` tall); in
// Japanese the installed font with a shadow and an outline, its cell 1.3 x height tall and narrowed
// to at most `maxWidth` pixels.
void BoldWord(Canvas& c, const Words& words, const std::string& word, float cx, float cy, float height, Rgba body,
              Rgba outline, float maxWidth) {
  if (words.english) {
    BoldText(c, word, cx, cy, height, body, outline);
    return;
  }
  float h = height * 1.3f;
  const float w = FontTextWidth(word, h);
  if (w > maxWidth && w > 0) h *= maxWidth / w;
  const Rgba shadow{0, 0, 0, 0.45f};
  FontText(c, word, cx + h * 0.04f, cy + h * 0.05f, h, shadow, 1, h * 0.12f, shadow);
  FontText(c, word, cx, cy, h, body, 1, h * 0.09f, outline);
}

// A soft round glow: alpha falls from `centre` at the middle to 0 at radius r (power shapes it).
void Glow(Canvas& c, float cx, float cy, float r, float centre, float power = 2.0f) {
  c.Fill(Circle(cx, cy, r),
         [=](float x, float y) {
           const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
           return Rgba{1, 1, 1, centre * std::pow(std::max(0.0f, 1 - d), power)};
         },
         cx - r, cy - r, cx + r, cy + r);
}

// A four-pointed sparkle with a glow.
void Sparkle(Canvas& c, float cx, float cy, float r) {
  Glow(c, cx, cy, r * 0.7f, 0.6f);
  c.Fill(Star(cx, cy, r * 0.95f, r * 0.16f, 4), Rgba{1, 1, 1, 0.95f}, cx - r, cy - r, cx + r, cy + r);
  Glow(c, cx, cy, r * 0.25f, 1.0f, 1.0f);
}

// One frame of a smoke puff in cell r at time t (0 fresh .. 1 gone): seven round billows around
// the middle, spreading out and fading with t; each billow is shaded from a light top to a grey
// underside, with a soft edge.
void SmokePuffFrame(Canvas& c, const SkinCellRect& r, float t, int frame) {
  struct Billow {
    float x, y, r;
  };
  const float cx = r.u + r.w / 2, cy = r.v + r.h / 2 - 6 * t;
  const float spread = 12 + 14 * t, size = 26 + 10 * t;
  std::vector<Billow> billows;
  billows.push_back({cx, cy, size * 1.1f});
  for (int j = 0; j < 6; ++j) {
    const float a = static_cast<float>(j) * 2 * kPi / 6 + 0.45f * static_cast<float>(frame);
    const float grow = 0.7f + 0.1f * static_cast<float>((j * 3) % 4);
    billows.push_back({cx + spread * std::cos(a), cy + spread * 0.75f * std::sin(a), size * grow});
  }
  Sdf body = Circle(billows[0].x, billows[0].y, billows[0].r);
  for (size_t j = 1; j < billows.size(); ++j) body = Union(body, Circle(billows[j].x, billows[j].y, billows[j].r));
  const float soft = 5 + 12 * t, opacity = 0.95f * (1 - 0.8f * t);
  const Rgba top = Hex(0xFAFBFD), under = Hex(0x9AA0AC);
  c.Fill(body,
         [=](float x, float y) {
           // The billow in front here is the lowest one covering the point (billows further down
           // overlap the ones above them, as smoke does).
           const Billow* front = nullptr;
           const Billow* nearest = &billows[0];
           float nearestGap = 1e9f;
           for (const Billow& b : billows) {
             const float gap = std::sqrt((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y)) - b.r;
             if (gap <= 0 && (front == nullptr || b.y > front->y)) front = &b;
             if (gap < nearestGap) {
               nearestGap = gap;
               nearest = &b;
             }
           }
           if (front == nullptr) front = nearest;
           const float shade = std::clamp(0.5f + 0.5f * (y - front->y) / front->r, 0.0f, 1.0f);
           Rgba colour = Mix(top, under, shade * shade);
           colour.a = opacity * std::clamp(-body(x, y) / soft, 0.0f, 1.0f);
           return colour;
         },
         r.u, r.v, r.u + r.w, r.v + r.h);
}

std::vector<uint8_t> ChainFont(const Words& words) {
  Canvas c = CanvasOf(44);
  const Rgba body = Hex(0xFFD23C), outline = Hex(0x6A1E08);
  for (int d = 0; d < 10; ++d) {
    const SkinCellRect r = Gumo::P2P::ChainFontDigitCell(d);
    BoldText(c, std::string(1, static_cast<char>('0' + d)), r.u + r.w / 2, r.v + r.h / 2, 70, body, outline);
  }
  const Rgba word = Hex(0xFFF4E0);
  auto wordAt = [&](const Gumo::P2P::ChainFontImage& img, const std::string& text, float height, Rgba colour) {
    const SkinCellRect& r = img.cell;
    BoldWord(c, words, text, r.u + r.w / 2, r.v + r.h / 2, height, colour, outline, r.w - 8);
  };
  // The words after the digits: chain, pieces, colours and the big chain's.
  auto chainWord = [&](size_t i) -> const std::string& { return words.Word("match.chain_font", i, 4); };
  wordAt(Gumo::P2P::ChainFontTrailingImage(0), chainWord(0), 24, word);
  wordAt(Gumo::P2P::ChainFontTrailingImage(1), chainWord(1), 19, word);
  wordAt(Gumo::P2P::ChainFontTrailingImage(2), chainWord(2), 19, word);
  const SkinCellRect& plus = Gumo::P2P::ChainFontLeadingImage(3).cell;
  BoldText(c, "+", plus.u + plus.w / 2, plus.v + plus.h / 2, 40, body, outline);
  wordAt(Gumo::P2P::ChainFontTrailingImage(4), chainWord(3), 30, Hex(0xFF8A5A));
  return ToDds(c, Encoding::kRgba);
}

std::vector<uint8_t> Bursts() {
  Canvas c = CanvasOf(12);
  auto cell = [](int row) {
    const float* r = Gumo::P2P::GetEffectSpriteRect(row);
    return SkinCellRect{r[0], r[1], r[2], r[3]};
  };
  // Flashes 16-22: a glow with a horizontal lens streak, each a little different.
  for (int i = 0; i < 7; ++i) {
    const SkinCellRect r = cell(16 + i);
    const float cx = r.u + r.w / 2, cy = r.v + r.h / 2;
    Glow(c, cx, cy, r.w * 0.48f, 0.55f + 0.05f * static_cast<float>(i));
    c.Fill(Ellipse(cx, cy, r.w * 0.48f, r.h * (0.05f + 0.01f * static_cast<float>(i))),
           [=](float x, float) { return Rgba{1, 1, 1, 1 - std::fabs(x - cx) / (r.w * 0.48f)}; }, r.u, r.v, r.u + r.w,
           r.v + r.h);
    Glow(c, cx, cy, r.w * 0.14f, 1.0f, 1.0f);
  }
  // The erase burst: a bright ring of sparkles around a glow.
  {
    const SkinCellRect r = cell(38);
    const float cx = r.u + r.w / 2, cy = r.v + r.h / 2;
    Glow(c, cx, cy, 100, 0.45f);
    c.Fill(Ring(Circle(cx, cy, 84), 10),
           [=](float x, float y) {
             const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
             return Rgba{1, 1, 1, 0.9f - std::fabs(d - 84) / 12};
           },
           r.u, r.v, r.u + r.w, r.v + r.h);
    for (int k = 0; k < 8; ++k) {
      const float a = static_cast<float>(k) * kPi / 4;
      Sparkle(c, cx + 96 * std::cos(a), cy + 96 * std::sin(a), 22);
    }
  }
  for (int row : {40, 41, 42}) {
    const SkinCellRect r = cell(row);
    Sparkle(c, r.u + r.w / 2, r.v + r.h / 2, r.w * 0.46f);
  }
  // Eight frames of a puff of smoke: billows lit from above (white tops, grey undersides) that
  // swell, rise a little, drift apart and thin out.
  for (int k = 0; k < 8; ++k) SmokePuffFrame(c, cell(44 + k), static_cast<float>(k) / 7, k);
  return ToDds(c, Encoding::kRgba);
}

std::vector<uint8_t> Results(const Words& words) {
  Canvas c = CanvasOf(63);
  const float* win = Gumo::P2P::GetEffectSpriteRect(52);
  const float* lose = Gumo::P2P::GetEffectSpriteRect(54);
  Glow(c, win[0] + win[2] / 2, win[1] + win[3] / 2, 200, 0.35f);
  BoldWord(c, words, words.Word("match.results", 0, 2), win[0] + win[2] / 2, win[1] + win[3] / 2, 120, Hex(0xFFD84A),
           Hex(0x7A3A00), win[2] - 16);
  BoldWord(c, words, words.Word("match.results", 1, 2), lose[0] + lose[2] / 2, lose[1] + lose[3] / 2, 110,
           Hex(0x9AB8E8), Hex(0x182848), lose[2] - 16);
  return ToDds(c, Encoding::kRgba);
}

std::vector<uint8_t> AllClear(const Words& words) {
  Canvas c = CanvasOf(10);
  const float* t = Gumo::P2P::GetEffectSpriteRect(62);
  const float cx = t[0] + t[2] / 2, cy = t[1] + t[3] / 2;
  const Sdf plate = RoundRect(t[0] + 6, t[1] + 24, t[0] + t[2] - 6, t[1] + t[3] - 24, 40);
  c.Fill(plate, Rgba{1, 1, 1, 0.85f}, t[0], t[1], t[0] + t[2], t[1] + t[3]);
  c.Fill(Grow(plate, -5), [=](float, float y) { return Mix(Hex(0xFF6AB8, 0.8f), Hex(0x6A48E8, 0.8f), (y - t[1]) / t[3]); },
         t[0], t[1], t[0] + t[2], t[1] + t[3]);
  BoldWord(c, words, words.Word("match.all_clear", 0, 2), cx, cy - 40, 56, Hex(0xFFF07A), Hex(0x6A2A08), t[2] - 40);
  BoldWord(c, words, words.Word("match.all_clear", 1, 2), cx, cy + 42, 56, Hex(0x8AF0FF), Hex(0x0A2A5A), t[2] - 40);
  const float* s = Gumo::P2P::GetEffectSpriteRect(63);
  const float sx = s[0] + s[2] / 2, sy = s[1] + s[3] / 2;
  Glow(c, sx, sy, 21, 0.5f);
  c.Fill(Star(sx, sy, 20, 8, 5), Hex(0xFFF6B0), s[0], s[1], s[0] + s[2], s[1] + s[3]);
  c.Fill(Star(sx, sy, 12, 5, 5), Hex(0xFFFFFF), s[0], s[1], s[0] + s[2], s[1] + s[3]);
  return ToDds(c, Encoding::kRgba);
}

std::vector<uint8_t> FeverTimeAdd(const Words& words) {
  Canvas c = CanvasOf(35);
  const Rgba body = Hex(0xFFFFFF), outline = Hex(0xC02060);
  for (int d = 0; d < 10; ++d) {
    const SkinCellRect r = Gumo::P2P::FeverTimeDigitCell(d);
    BoldText(c, std::string(1, static_cast<char>('0' + d)), r.u + r.w / 2, r.v + r.h / 2, 40, body, outline);
  }
  const SkinCellRect& plus = Gumo::P2P::kFeverTimePlusCell;
  BoldText(c, "+", plus.u + plus.w / 2, plus.v + plus.h / 2, 32, body, outline);
  const SkinCellRect whole = Gumo::P2P::FeverTimeSuffixCell(true), part = Gumo::P2P::FeverTimeSuffixCell(false);
  const std::string& seconds = words.Word("match.seconds");
  BoldWord(c, words, seconds, whole.u + whole.w / 2, whole.v + whole.h / 2 + 8, 26, body, outline, whole.w);
  BoldWord(c, words, seconds, part.u + part.w / 2 - 6, part.v + part.h / 2 + 8, 26, body, outline, part.w - 12);
  BoldText(c, "+", part.u + part.w - 8, part.v + 18, 14, body, outline);
  return ToDds(c, Encoding::kRgba);
}

// The fire's head and tail (its 256 x 256 square serves both: u runs along the tail), the hit
// burst and its sparks.
std::vector<uint8_t> Fire(bool alternate) {
  Canvas c = CanvasOf(alternate ? 1 : 2);
  // Row 0: a streak across the square (bright towards u = 256) with a glowing core in the
  // middle: the tail strip shows the streak, the head sprite the core with its trail.
  c.Fill(RoundRect(0, 0, 256, 256, 0),
         [](float x, float y) {
           const float across = (y - 128) / 30;
           const float along = std::pow(x / 256, 1.6f);
           return Rgba{1, 1, 1, along * std::exp(-across * across)};
         },
         0, 0, 256, 256);
  Glow(c, 128, 128, 72, 0.9f, 1.8f);
  Glow(c, 128, 128, 26, 1.0f, 0.8f);
  // Row 2: the burst, a ring of rays.
  {
    const float cx = 384, cy = 128;
    Glow(c, cx, cy, 120, 0.5f);
    for (int k = 0; k < (alternate ? 8 : 12); ++k) {
      const float a = static_cast<float>(k) * 2 * kPi / (alternate ? 8.0f : 12.0f);
      c.Fill(Segment(cx + 30 * std::cos(a), cy + 30 * std::sin(a), cx + 118 * std::cos(a), cy + 118 * std::sin(a), 5),
             Rgba{1, 1, 1, 0.7f}, 256, 0, 512, 256);
    }
    c.Fill(Ring(Circle(cx, cy, 60), 8), Rgba{1, 1, 1, 0.85f}, 256, 0, 512, 256);
  }
  for (int row = 3; row <= 6; ++row) {
    const float* r = Gumo::P2P::GetEffectSpriteRect(row);
    Sparkle(c, r[0] + r[2] / 2, r[1] + r[3] / 2, r[2] * 0.44f);
  }
  return ToDds(c, Encoding::kRgba);
}

std::vector<uint8_t> FeverGauge() {
  Canvas c = CanvasOf(Gumo::P2P::FeverMember::kGauge);
  for (int i = 0; i < Gumo::P2P::kFeverGaugeSegments; ++i) {
    const SkinCellRect r = Gumo::P2P::GetFeverGaugeSegment(i).cell;
    // Dark, lit (white, tinted by the state colour) and the white highlight.
    for (int k = 0; k < 3; ++k) {
      const float u = r.u + r.w * static_cast<float>(k);
      const float x0 = u + 6, y0 = r.v + 5, x1 = u + r.w - 6, y1 = r.v + r.h - 5;
      const Sdf shape = RoundRect(x0, y0, x1, y1, std::min(r.w, r.h) * 0.32f);
      if (k == 0) {
        c.Fill(shape, Hex(0x101018), u, r.v, u + r.w, r.v + r.h);
        c.Fill(Grow(shape, -4), Rgba{0.26f, 0.27f, 0.34f, 1}, u, r.v, u + r.w, r.v + r.h);
      } else if (k == 1) {
        c.Fill(shape, Hex(0x202028), u, r.v, u + r.w, r.v + r.h);
        c.Fill(Grow(shape, -4), [=](float, float y) { return Mix(Hex(0xFFFFFF), Hex(0xA8A8A8), (y - y0) / (y1 - y0)); },
               u, r.v, u + r.w, r.v + r.h);
      } else {
        c.Fill(Intersect(Grow(shape, -8), RoundRect(x0, y0, x1, (y0 + y1) / 2, 0)), Rgba{1, 1, 1, 0.55f}, u, r.v,
               u + r.w, r.v + r.h);
      }
    }
  }
  return ToDds(c, Encoding::kRgba);
}

std::vector<uint8_t> FeverSpark() {
  Canvas c = CanvasOf(Gumo::P2P::FeverMember::kGaugeSpark);
  Glow(c, 36, 36, 35, 0.9f, 1.5f);
  c.Fill(Star(36, 36, 30, 6, 4), Rgba{1, 1, 1, 0.9f}, 0, 0, 72, 72);
  return ToDds(c, Encoding::kRgba);
}

// A tunnel picture: dark bands in the shade of the fever colour level and bright streaks over a
// translucent ground, wrapping at every edge (u runs down the tunnel, v around it).
std::vector<uint8_t> Tunnel(int level) {
  Canvas c = CanvasOf(Gumo::P2P::FeverMember::kTunnel[level]);
  const float n = static_cast<float>(c.Width());
  const uint32_t ground = Gumo::P2P::GetFeverTunnelColour(level);
  const Rgba shade = Shade(Rgba{static_cast<float>(ground & 255) / 255, static_cast<float>((ground >> 8) & 255) / 255,
                                static_cast<float>((ground >> 16) & 255) / 255, 1},
                           0.35f);
  c.Fill(RoundRect(0, 0, n, n, 0),
         [=](float x, float y) {
           const float a = 2 * kPi * x / n, b = 2 * kPi * y / n;
           const float bands = 0.5f + 0.5f * std::sin(a * 2 + 0.6f * std::sin(b * 2));
           const float streak = std::pow(0.5f + 0.5f * std::sin(b * 4 + a), 8.0f);
           const float dark = 0.75f * std::pow(bands, 2.0f);
           return Mix(Rgba{shade.r, shade.g, shade.b, dark}, Rgba{1, 1, 1, 0.85f}, streak);
         },
         0, 0, n, n);
  for (int k = 0; k < 6; ++k) {
    const float x = std::fmod(23.0f * static_cast<float>(k) + 11 * static_cast<float>(level), n);
    const float y = std::fmod(41.0f * static_cast<float>(k) + 7, n);
    Sparkle(c, std::clamp(x, 12.0f, n - 12), std::clamp(y, 12.0f, n - 12), 10);
  }
  return ToDds(c, Encoding::kRgba);
}

// ---- Pictures of the UI projects.

std::vector<uint8_t> Word(const Words& words, int w, int h, const std::string& text, float height, Rgba body,
                          Rgba outline) {
  Canvas c(w, h);
  BoldWord(c, words, text, static_cast<float>(w) / 2, static_cast<float>(h) / 2, height, body, outline,
           static_cast<float>(w) - 48);
  return ToDds(c, Encoding::kRgba);
}

std::vector<uint8_t> ProjectArt(const std::string& name, const Words& words) {
  // Each picture: its size, its word (word `index` of a key with `count` words), the letters'
  // height and the colours.
  struct WordArt {
    int w, h;
    const char* key;
    size_t index, count;
    float height;
    uint32_t body, outline;
  };
  static const std::map<std::string, WordArt> kPictures = {
      {"art_ready", {1024, 256, "match.calls", 0, 3, 120, 0xFFF2A0, 0x5A2000}},
      {"art_go", {1024, 256, "match.calls", 1, 3, 160, 0xFF7A4A, 0x4A0A00}},
      {"art_finish", {1024, 256, "match.calls", 2, 3, 130, 0xFFFFFF, 0x8A1020}},
      {"art_kime1", {768, 192, "match.cut_in_words", 0, 5, 110, 0xFFF4C0, 0x402010}},
      {"art_kime2", {768, 192, "match.cut_in_words", 1, 5, 110, 0xFFE070, 0x502000}},
      {"art_kime3", {768, 192, "match.cut_in_words", 2, 5, 100, 0xFFA060, 0x500A00}},
      {"art_hangeki", {768, 192, "match.cut_in_words", 3, 5, 100, 0xA0E8FF, 0x082848}},
      {"art_fever", {768, 192, "match.cut_in_words", 4, 5, 110, 0xFF9AE0, 0x4A0838}},
      {"art_big_chain_s", {1024, 192, "match.big_chains", 0, 3, 96, 0xFFF09A, 0x5A2800}},
      {"art_big_chain_m", {1024, 192, "match.big_chains", 1, 3, 88, 0xFFB860, 0x5A1800}},
      {"art_big_chain_l", {1024, 192, "match.big_chains", 2, 3, 96, 0xFF7070, 0x4A0010}},
      {"art_offset", {512, 128, "match.offset", 0, 1, 64, 0xFFFFFF, 0x202848}},
      {"art_demo_play", {512, 128, "match.demo", 0, 3, 56, 0xFFFFFF, 0x183060}},
      {"art_press_enter", {768, 128, "match.demo", 1, 3, 56, 0xFFE890, 0x402000}},
      {"art_press_start", {768, 128, "match.demo", 2, 3, 56, 0xFFE890, 0x402000}},
  };
  const auto it = kPictures.find(name);
  if (it == kPictures.end()) return {};
  const WordArt& a = it->second;
  // The offsetting cut-in's archive is one for every language (its folder is language-neutral):
  // its word is painted in English.
  const Words shown{words.words, words.english || name == "art_offset"};
  return Word(shown, a.w, a.h, shown.Word(a.key, a.index, a.count), a.height, Hex(a.body), Hex(a.outline));
}

}  // namespace

std::vector<uint8_t> PaintEffectTexture(const std::string& name, const Words& words) {
  if (name == "fx_chain_font") return ChainFont(words);
  if (name == "fx_bursts") return Bursts();
  if (name == "fx_results") return Results(words);
  if (name == "fx_all_clear") return AllClear(words);
  if (name == "fx_fever_time") return FeverTimeAdd(words);
  if (name == "fx_fire") return Fire(false);
  if (name == "fx_fire_alt") return Fire(true);
  if (name == "fever_gauge") return FeverGauge();
  if (name == "fever_spark") return FeverSpark();
  if (name.rfind("fever_tunnel_", 0) == 0 && name.size() == 14 && name[13] >= '0' && name[13] <= '4') {
    return Tunnel(name[13] - '0');
  }
  return {};
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> PaintProjectArt(const std::string& description,
                                                                          const Words& words) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  uibuild::ProjectDesc desc;
  std::string error;
  if (!uibuild::ParseProjectText(description, &desc, &error) || desc.textureLists.empty()) return out;
  for (const uibuild::TextureDesc& t : desc.textureLists[0]) {
    std::vector<uint8_t> image = ProjectArt(t.name, words);
    if (!image.empty()) out.emplace_back(t.name, std::move(image));
  }
  return out;
}

}  // namespace gumo::assetgen::match
