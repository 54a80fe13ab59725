// Generation steps of the boot road, from the sources in assets/boot/:
// - "boot_text" (before the fonts): the error table ("vosk/text/error/error<Language>.mtx": Japanese
//   and English) and the notice table ("vosk/text/system/system_trick<Language>.mtx": Japanese, and
//   English under the English name and the two other names the notice asks for);
// - "boot_ui": the pictures of the logo and attention screens, the UI archives of the title, the
//   auto-save notice, the notice banner, the connecting icon and the two system-dialog windows
//   (project and painted texture pack each), the large and the smallest player-icon archives;
//   and, for the match step, the save icon texture (gumo2P member 45).
// All art is painted here: gradients, shapes, and text from the installed font. The pictures that
// carry words (the title's items and question, the auto-save notice, the dialog labels, the save
// icon's label) take them from assets/text/painted_words*.txt and are written per language: in
// Japanese under the archive's own name and in English under its "_en" name.
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <sstream>
#include <utility>

#include "menus/boot/overlays.h"
#include "menus/boot/player_icons.h"
#include "src/game/view/scene_cells.h"
#include "src/system/file/narc.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/gen_common.h"
#include "tools/assetgen/match_art.h"
#include "tools/uibuild/uibuild.h"

namespace gumo::assetgen::match {

using namespace art;

// Text in the installed font made smaller where it would be wider than `room` pixels.
float BootFittedText(Canvas& c, const std::string& text, float x, float y, float height, float room, Rgba colour,
                     int align = 1, float outline = 0, Rgba outlineColour = {}) {
  const float width = FontTextWidth(text, height);
  if (width > room && width > 0) height *= room / width;
  return FontText(c, text, x, y, height, colour, align, outline, outlineColour);
}

// The save icon: a spinning disc at {0, 0, 127, 127} and the label (painted word "boot.saving")
// in {128, 0, 384 wide, 127}, whose first 64 columns lie under the icon.
std::vector<uint8_t> PaintSaveIcon(const std::string& label) {
  Canvas c(512, 128);
  const Sdf disc = Circle(64, 64, 54);
  c.Fill(Grow(disc, 4), Hex(0x16213E), 0, 0, 128, 128);
  c.Fill(disc, [](float, float y) { return Mix(Hex(0x6FA8F8), Hex(0x2050B0), y / 128.0f); }, 0, 0, 128, 128);
  // An arrow running round the disc shows the turn.
  const Sdf arc = Subtract(Ring(Circle(64, 64, 32), 7), Polygon({64, 64, 128, 20, 128, 64}));
  c.Fill(arc, Hex(0xFFFFFF), 0, 0, 128, 128);
  c.Fill(Polygon({86, 36, 108, 42, 96, 60}), Hex(0xFFFFFF), 0, 0, 128, 128);
  BootFittedText(c, label, 128 + 84, 64, 52, 512 - 128 - 84 - 8, Hex(0xFFFFFF), 0, 3, Hex(0x16213E));
  return ToDds(c, Encoding::kBc3);
}

}  // namespace gumo::assetgen::match

namespace {

using gumo::assetgen::GenContext;
using namespace gumo::assetgen::art;
namespace m = gumo::assetgen::match;
using gumo::assetgen::match::BootFittedText;

constexpr uint32_t kNavy = 0x16213E;
constexpr uint32_t kPieceColours[5] = {0xE84A5F, 0x3CB371, 0x3C8CE8, 0xF0C030, 0xA15CE0};

// A rounded panel with a vertical gradient and a border.
void Panel(Canvas& c, float x0, float y0, float x1, float y1, float radius, Rgba top, Rgba bottom, Rgba border,
           float borderWidth, bool sheen = true) {
  const Sdf body = RoundRect(x0, y0, x1, y1, radius);
  if (borderWidth > 0) c.Fill(Grow(body, borderWidth), border, x0 - borderWidth - 1, y0 - borderWidth - 1,
                              x1 + borderWidth + 1, y1 + borderWidth + 1);
  c.Fill(body, [&](float, float y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); }, x0, y0, x1, y1);
  if (!sheen) return;
  // A soft sheen over the upper half.
  c.Fill(RoundRect(x0 + radius * 0.5f, y0 + 4, x1 - radius * 0.5f, y0 + (y1 - y0) * 0.42f, radius * 0.6f),
         Rgba{1, 1, 1, 0.14f}, x0, y0, x1, y1);
}

// A gumo: a round piece with a highlight and two eyes.
void Blob(Canvas& c, float cx, float cy, float r, uint32_t colour) {
  const Rgba body = Hex(colour);
  c.Fill(Grow(Circle(cx, cy, r), r * 0.08f), Hex(kNavy), cx - r * 1.2f, cy - r * 1.2f, cx + r * 1.2f, cy + r * 1.2f);
  c.Fill(Circle(cx, cy, r), [&](float, float y) { return Mix(Shade(body, 1.35f), Shade(body, 0.7f), (y - cy + r) / (2 * r)); },
         cx - r, cy - r, cx + r, cy + r);
  c.Fill(Ellipse(cx - r * 0.38f, cy - r * 0.5f, r * 0.28f, r * 0.16f), Rgba{1, 1, 1, 0.55f}, cx - r, cy - r, cx, cy);
  for (const float side : {-1.0f, 1.0f}) {
    const float ex = cx + side * r * 0.32f, ey = cy + r * 0.05f;
    c.Fill(Ellipse(ex, ey, r * 0.17f, r * 0.23f), Hex(0xFFFFFF), ex - r * 0.3f, ey - r * 0.3f, ex + r * 0.3f, ey + r * 0.3f);
    c.Fill(Circle(ex + r * 0.04f, ey + r * 0.05f, r * 0.09f), Hex(kNavy), ex - r * 0.3f, ey - r * 0.3f, ex + r * 0.3f,
           ey + r * 0.3f);
  }
}

std::vector<uint8_t> Solid(int size) {
  Canvas c(size, size);
  c.FillRect(0, 0, static_cast<float>(size), static_cast<float>(size), Hex(0xFFFFFF));
  return ToDds(c, Encoding::kRgba);
}

// ---- full-screen pictures ----

std::vector<uint8_t> PaintLogo() {
  Canvas c(1920, 1080);
  c.VerticalGradient(0, 0, 1920, 1080, Hex(0xFFFFFF), Hex(0xE6EEF8));
  const float cx = 960, cy = 400;
  const float offsets[4][2] = {{0, -78}, {-82, 0}, {82, 0}, {0, 78}};
  for (int i = 0; i < 4; ++i) Blob(c, cx + offsets[i][0], cy + offsets[i][1], 62, kPieceColours[i]);
  FontText(c, "TARVEX WORKS", 960, 640, 120, Hex(kNavy));
  c.FillRect(700, 712, 1220, 716, Hex(0x9AA8C0));
  FontText(c, "games made with care", 960, 760, 40, Hex(0x5A6A88));
  return ToDds(c, Encoding::kBc1);
}

std::vector<uint8_t> PaintAttention(int page) {
  Canvas c(1920, 1080);
  c.VerticalGradient(0, 0, 1920, 1080, Hex(0x1A2748), Hex(0x0C1226));
  Panel(c, 220, 140, 1700, 940, 40, Hex(0x24345A), Hex(0x18223E), Hex(0x6F8FD0), 3, false);
  struct Page {
    const char* title;
    std::vector<const char*> lines;
  };
  const Page pages[2] = {
      {"健康のためのご注意",
       {"ゲームをするときは、部屋を明るくし、", "画面からできるだけ離れてプレイしてください。",
        "長い時間プレイするときは、適度に休憩をとってください。", "疲れているときや体調がよくないときは、",
        "プレイをひかえてください。"}},
      {"ご注意",
       {"このゲームに登場する人物・団体・名称などは", "すべて架空のものです。", "このゲームは進みぐあいを自動でセーブします。",
        "セーブ中のマークが出ているあいだは、", "電源を切らないでください。"}},
  };
  const Page& p = pages[page & 1];
  FontText(c, p.title, 960, 250, 72, Hex(0xFFFFFF), 1, 3, Hex(0x0C1226));
  c.FillRect(560, 312, 1360, 316, Hex(0x6F8FD0));
  for (size_t i = 0; i < p.lines.size(); ++i)
    FontText(c, p.lines[i], 960, 420 + static_cast<float>(i) * 86, 46, Hex(0xE8EEF8));
  return ToDds(c, Encoding::kBc1);
}

// ---- the title ----

struct TitleItem {
  const char* layer;
  float x, y;           // centre on the screen
  float w, h;           // size on the screen
  int cell;             // panel cell of "items"; its label is word `cell` of "boot.title_labels" and
                        // (all but the corner's) its caption word `cell` of "boot.title_captions"
  uint32_t top, bottom;
  uint32_t piece;       // colour of the panel's gumo
};
// The title's items in link-table order. The middle row is "gumo2", "mainmenu", "gumofever";
// "challenge" lies below "mainmenu"; "game_quit" sits in the corner (pointer only).
const TitleItem kTitleItems[5] = {
    {"mainmenu", 960, 700, 480, 150, 0, 0x4F8CF0, 0x2050B0, 0x3C8CE8},
    {"gumo2", 450, 700, 480, 150, 1, 0xF07850, 0xC03A2A, 0xE84A5F},
    {"gumofever", 1470, 700, 480, 150, 2, 0xD060E0, 0x8030A0, 0xA15CE0},
    {"challenge", 960, 870, 480, 150, 3, 0x50C878, 0x208850, 0x3CB371},
    {"game_quit", 1760, 1010, 240, 80, 4, 0x9098A8, 0x505868, 0},
};
constexpr float kItemCells[5][4] = {{0, 0, 480, 150}, {512, 0, 992, 150}, {0, 170, 480, 320}, {512, 170, 992, 320},
                                     {0, 340, 240, 420}};

std::vector<uint8_t> PaintTitleLogo() {
  Canvas c(1280, 400);
  FontText(c, "GUMO GUMO", 640, 130, 170, Hex(0xFFD84A), 1, 9, Hex(kNavy));
  FontText(c, "TARVEXIUM", 640, 290, 110, Hex(0xFFFFFF), 1, 8, Hex(kNavy));
  for (int i = 0; i < 2; ++i) {
    Blob(c, 90 + i * 1100.0f, 240, 58, kPieceColours[i * 2]);
    Blob(c, 150 + i * 980.0f, 330, 40, kPieceColours[i * 2 + 1]);
  }
  return ToDds(c, Encoding::kBc3);
}

void KeyCap(Canvas& c, float x0, float y0, float x1, float y1, const char* text, float height) {
  c.Fill(RoundRect(x0 + 4, y0 + 8, x1 - 4, y1 - 2, 12), Hex(0x8A94A8), x0, y0, x1, y1);
  c.Fill(RoundRect(x0 + 4, y0 + 4, x1 - 4, y1 - 8, 12), Hex(0xF4F6FA), x0, y0, x1, y1);
  FontText(c, text, (x0 + x1) / 2, (y0 + y1) / 2 - 2, height, Hex(kNavy));
}

void PadButton(Canvas& c, float cx, float cy, float r, uint32_t colour, const char* text) {
  c.Fill(Circle(cx, cy, r), Hex(kNavy), cx - r, cy - r, cx + r, cy + r);
  c.Fill(Circle(cx, cy, r - 4), Hex(colour), cx - r, cy - r, cx + r, cy + r);
  FontText(c, text, cx, cy, r * 1.1f, Hex(0xFFFFFF));
}

std::vector<uint8_t> PaintTitleItems(const std::vector<std::string>& labels, const std::vector<std::string>& captions) {
  Canvas c(1024, 1024);
  for (const TitleItem& item : kTitleItems) {
    const std::string& label = labels[static_cast<size_t>(item.cell)];
    const float* r = kItemCells[item.cell];
    const float x0 = r[0] + 6, y0 = r[1] + 6, x1 = r[2] - 6, y1 = r[3] - 6;
    Panel(c, x0, y0, x1, y1, (y1 - y0) * 0.3f, Hex(item.top), Hex(item.bottom), Hex(0xFFFFFF), 4);
    const float midY = (y0 + y1) / 2;
    if (item.piece != 0) {
      Blob(c, x0 + 62, midY, 40, item.piece);
      const float textX = (x0 + 120 + x1) / 2;
      const float room = x1 - (x0 + 120) - 16;
      BootFittedText(c, label, textX, midY - 18, 54, room, Hex(0xFFFFFF), 1, 3, Hex(kNavy));
      BootFittedText(c, captions[static_cast<size_t>(item.cell)], textX, midY + 34, 28, room, Hex(0xF0F4FF));
    } else {
      BootFittedText(c, label, (x0 + x1) / 2, midY, 40, x1 - x0 - 24, Hex(0xFFFFFF), 1, 2, Hex(kNavy));
    }
  }
  // The highlight glow behind a chosen item.
  c.Fill(Ellipse(762, 420, 244, 74), [](float x, float y) {
    const float dx = (x - 762) / 244, dy = (y - 420) / 74;
    return Rgba{1, 1, 0.85f, std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy)) * 0.9f};
  }, 512, 340, 1012, 500);
  KeyCap(c, 260, 340, 340, 420, "Esc", 30);
  PadButton(c, 400, 380, 36, 0xE04848, "B");
  KeyCap(c, 0, 440, 160, 520, "Enter", 30);
  PadButton(c, 220, 480, 36, 0x3CB371, "A");
  return ToDds(c, Encoding::kBc3);
}

void DarkWindow(Canvas& c, float x0, float y0, float x1, float y1) {
  Panel(c, x0, y0, x1, y1, 36, Hex(0x2A3C66), Hex(0x141C34), Hex(0x8FB4F0), 4, false);
}

void Button(Canvas& c, float x0, float y0, float x1, float y1, bool lit, const char* text, float height) {
  if (lit) {
    Panel(c, x0, y0, x1, y1, (y1 - y0) * 0.45f, Hex(0x6FA8F8), Hex(0x2F5FBF), Hex(0xFFFFFF), 4);
  } else {
    Panel(c, x0, y0, x1, y1, (y1 - y0) * 0.45f, Hex(0x3A4A70), Hex(0x28344F), Hex(0x6A7A9C), 3);
  }
  if (text != nullptr)
    BootFittedText(c, text, (x0 + x1) / 2, (y0 + y1) / 2, height, x1 - x0 - 40, Hex(lit ? 0xFFFFFF : 0xB8C4DC));
}

// The title's quit question: its window, and the buttons "no" (left) and "yes" (right) unlit and lit
// (painted words "boot.title_prompt": no, yes).
std::vector<uint8_t> PaintTitlePrompt(const std::vector<std::string>& labels) {
  Canvas c(1024, 1024);
  DarkWindow(c, 8, 8, 1016, 432);
  const float lefts[2] = {0, 512};
  const float widths[2] = {500, 500};
  for (int lit = 0; lit < 2; ++lit)
    for (int i = 0; i < 2; ++i) {
      const float y0 = lit ? 576 : 448;
      Button(c, lefts[i] + 8, y0 + 8, lefts[i] + widths[i] - 8, y0 + 114, lit != 0, labels[static_cast<size_t>(i)].c_str(), 56);
    }
  return ToDds(c, Encoding::kBc3);
}

// The item layers of the title: every motion of an item in one place. Each item is a panel with
// a glow behind it; "game_quit" adds its hint glyph (the Escape key or the B button), which only
// the device poses show.
std::string TitleItemLayers() {
  constexpr float kOn = 1.08f, kDim = 0.62f, kGlow = 0.75f;
  std::ostringstream s;
  auto track = [&](const char* name, std::initializer_list<std::pair<int, float>> keys) {
    s << "        track " << name << "\n";
    for (const auto& [frame, value] : keys) s << "          key " << frame << " " << value << "\n";
  };
  auto motion = [&](const std::string& cast) { s << "      motion " << cast << "\n"; };
  auto tone = [&](float from, float to, int frames) {
    for (const char* channel : {"color_r", "color_g", "color_b"}) track(channel, {{0, from}, {frames, to}});
  };
  auto scale = [&](std::initializer_list<std::pair<int, float>> keys) {
    track("scale_x", keys);
    track("scale_y", keys);
  };
  for (const TitleItem& item : kTitleItems) {
    const std::string name = item.layer, panel = name + "_panel", glow = name + "_glow";
    const bool quit = name == "game_quit";
    s << "  layer " << name << "\n"
      << "    cast " << glow << " image pos " << item.x << " " << item.y << " size " << item.w * 1.1f << " "
      << item.h * 1.15f << " cell items 5 blend add color FFFFFF00\n"
      << "    cast " << panel << " image pos " << item.x << " " << item.y << " size " << item.w << " " << item.h
      << " cell items " << item.cell << "\n";
    if (quit) {
      for (const auto& [cast, cell] : {std::pair{"quit_key", 6}, std::pair{"quit_pad", 7}})
        s << "    cast " << cast << " image pos " << item.x - 168 << " " << item.y << " size 64 64 cell items " << cell
          << "\n";
    }
    for (const bool on : {true, false}) {
      s << "    animation " << (on ? "in_on" : "in_off") << " end 45\n";
      motion(panel);
      track("color_a", {{0, 0}, {24, 1}});
      track("pos_y", {{0, item.y + 60}, {24, item.y}});
      if (on) {
        scale({{0, 1}, {24, 1}, {45, kOn}});
        tone(kDim, 1, 45);
      } else {
        scale({{0, 1}});
        tone(kDim, kDim, 1);
      }
      motion(glow);
      track("color_a", {{24, 0}, {45, on ? kGlow : 0}});
    }
    for (const bool on : {true, false}) {
      s << "    animation " << (on ? "on" : "off") << " end 8\n";
      motion(panel);
      track("color_a", {{0, 1}});
      track("pos_y", {{0, item.y}});
      scale({{0, on ? 1 : kOn}, {8, on ? kOn : 1}});
      tone(on ? kDim : 1, on ? 1 : kDim, 8);
      motion(glow);
      track("color_a", {{0, on ? 0 : kGlow}, {8, on ? kGlow : 0}});
    }
    s << "    animation loop_on end 60 loop\n";
    motion(panel);
    track("color_a", {{0, 1}});
    track("pos_y", {{0, item.y}});
    tone(1, 1, 1);
    scale({{0, kOn}, {30, kOn + 0.03f}, {60, kOn}});
    motion(glow);
    track("color_a", {{0, kGlow}, {30, 0.35f}, {60, kGlow}});
    s << "    animation press end 14\n";
    motion(panel);
    track("color_a", {{0, 1}});
    track("pos_y", {{0, item.y}});
    tone(1, 1, 1);
    scale({{0, kOn}, {5, 1.18f}, {14, kOn}});
    motion(glow);
    track("color_a", {{0, 1}, {14, 0.4f}});
    if (quit) {
      for (const bool keyboard : {true, false}) {
        s << "    animation " << (keyboard ? "typ_keyboard" : "typ_gamepad") << " end 1\n";
        motion("quit_key");
        track("display", {{0, keyboard ? 1.0f : 0.0f}});
        motion("quit_pad");
        track("display", {{0, keyboard ? 0.0f : 1.0f}});
      }
    }
  }
  return s.str();
}

// ---- the other UI archives ----

std::vector<uint8_t> PaintNoticeWindow(const std::string& heading) {
  Canvas c(1024, 400);
  Panel(c, 6, 6, 1018, 394, 34, Hex(0xF8FAFE), Hex(0xDCE6F4), Hex(0x3A6FD6), 5, false);
  c.Fill(RoundRect(6, 6, 1018, 70, 30), Hex(0x2F5FBF), 0, 0, 1024, 80);
  c.FillRect(6, 40, 1018, 70, Hex(0x2F5FBF));
  BootFittedText(c, heading, 512, 40, 36, 900, Hex(0xFFFFFF));
  // The save disc as the player will see it at the top left.
  const float cx = 120, cy = 230, r = 64;
  c.Fill(Grow(Circle(cx, cy, r), 4), Hex(kNavy), cx - r - 6, cy - r - 6, cx + r + 6, cy + r + 6);
  c.Fill(Circle(cx, cy, r), [&](float, float y) { return Mix(Hex(0x6FA8F8), Hex(0x2050B0), (y - cy + r) / (2 * r)); },
         cx - r, cy - r, cx + r, cy + r);
  c.Fill(Subtract(Ring(Circle(cx, cy, 38), 8), Polygon({cx, cy, cx + 70, cy - 50, cx + 70, cy})), Hex(0xFFFFFF),
         cx - r, cy - r, cx + r, cy + r);
  return ToDds(c, Encoding::kBc3);
}

std::vector<uint8_t> PaintBanner() {
  Canvas c(768, 96);
  Panel(c, 4, 4, 764, 92, 40, Hex(0xF8B040), Hex(0xD0701A), Hex(0xFFFFFF), 3);
  c.Fill(Circle(48, 48, 30), Hex(0xFFFFFF), 0, 0, 96, 96);
  FontText(c, "!", 48, 47, 46, Hex(0xD0701A));
  return ToDds(c, Encoding::kBc3);
}

std::vector<uint8_t> PaintSpinner() {
  Canvas c(128, 128);
  const Sdf ring = Subtract(Ring(Circle(64, 64, 44), 12), Polygon({64, 64, 128, 0, 128, 40}));
  c.Fill(ring, [](float x, float y) { return Mix(Hex(0x9FD0FF), Hex(0x3C8CE8), (std::atan2(y - 64, x - 64) + 3.1416f) / 6.2832f); },
         0, 0, 128, 128);
  return ToDds(c, Encoding::kBc3);
}

// The connecting icon's picture beside the ring, the same in every language (no letters): two
// stations with a row of dots running from the one to the other.
std::vector<uint8_t> PaintConnectingLabel() {
  Canvas c(320, 64);
  const Rgba light = Hex(0x9FD0FF), deep = Hex(0x3C8CE8);
  c.Fill(Ring(Circle(34, 32, 20), 7), Hex(0xFFFFFF), 0, 0, 64, 64);
  c.Fill(Circle(34, 32, 7), light, 0, 0, 64, 64);
  for (int i = 0; i < 5; ++i) {
    const float x = 88 + i * 36.0f, r = 5 + i * 1.0f;
    c.Fill(Circle(x, 32, r), Mix(light, deep, i / 4.0f), x - r - 1, 32 - r - 1, x + r + 1, 32 + r + 1);
  }
  c.Fill(Circle(286, 32, 20), Hex(0xFFFFFF), 256, 0, 320, 64);
  c.Fill(Circle(286, 32, 11), deep, 256, 0, 320, 64);
  return ToDds(c, Encoding::kBc3);
}

std::vector<uint8_t> PaintDialogWindow() {
  Canvas c(1024, 400);
  DarkWindow(c, 6, 6, 1018, 394);
  return ToDds(c, Encoding::kBc3);
}

std::vector<uint8_t> PaintDialogButtons() {
  Canvas c(512, 256);
  Button(c, 6, 6, 354, 94, false, nullptr, 0);
  Button(c, 6, 134, 354, 222, true, nullptr, 0);
  return ToDds(c, Encoding::kBc3);
}

// The dialog's button labels (painted words "boot.dialog": yes, no, OK).
std::vector<uint8_t> PaintDialogLabels(const std::vector<std::string>& words) {
  Canvas c(512, 256);
  // Cells: on labels at 0, 1, 2, off labels at 3, 4, 5, two a row.
  for (int i = 0; i < 6; ++i) {
    const float x = (i % 2) * 256.0f + 120, y = (i / 2) * 64.0f + 32;
    BootFittedText(c, words[static_cast<size_t>(i % 3)], x, y, 44, 220, Hex(i < 3 ? 0xFFFFFF : 0xAAB6CE), 1,
                   i < 3 ? 2.0f : 0.0f, Hex(kNavy));
  }
  return ToDds(c, Encoding::kBc3);
}

// ---- writing ----

using Painter = std::function<std::vector<uint8_t>()>;

// Writes a UI archive: the project of the description (members project, project + 1 the pack of
// the textures of its first list, each painted by name).
bool WriteUiArchive(GenContext& ctx, const std::string& archive, const std::string& what, const std::string& text,
                    uint32_t projectMember, const std::map<std::string, Painter>& painters) {
  gumo::uibuild::ProjectDesc desc;
  std::string error;
  if (!gumo::uibuild::ParseProjectText(text, &desc, &error)) {
    ctx.Error(what + ": " + error);
    return false;
  }
  std::vector<std::vector<uint8_t>> members(projectMember + 2);
  members[projectMember] = gumo::uibuild::WriteProject(desc, &error);
  if (members[projectMember].empty()) {
    ctx.Error(what + ": " + error);
    return false;
  }
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (const auto& tex : desc.textureLists.empty() ? std::vector<gumo::uibuild::TextureDesc>{} : desc.textureLists[0]) {
    const auto it = painters.find(tex.name);
    if (it == painters.end()) {
      ctx.Error(what + ": no painter for the texture \"" + tex.name + "\"");
      return false;
    }
    files.emplace_back(tex.name, it->second());
  }
  members[projectMember + 1] = gumo::uibuild::WriteTexturePack(files);
  return ctx.WriteFile(archive, gumo::file::narc::Write(members, false));
}

bool WriteUiSource(GenContext& ctx, const std::string& archive, const std::string& source, uint32_t projectMember,
                   const std::map<std::string, Painter>& painters) {
  std::string text;
  return ctx.ReadSource(source, &text) && WriteUiArchive(ctx, archive, source, text, projectMember, painters);
}

// The two languages of an archive whose pictures carry painted words: Japanese under its own name,
// English under its "_en" name.
std::string LanguagePath(const std::string& archive, bool english) {
  return english ? gumo::assetgen::EnglishArchivePath(archive) : archive;
}

// The painters of the system dialogs' textures in a language.
std::map<std::string, Painter> DialogPainters(const gumo::assetgen::PaintedWords& words, bool english) {
  const std::vector<std::string> labels = words.List(english, "boot.dialog", 3);
  return {{"white", [] { return Solid(16); }},
          {"window", PaintDialogWindow},
          {"button", PaintDialogButtons},
          {"labels", [labels] { return PaintDialogLabels(labels); }}};
}

bool WriteArchive(GenContext& ctx, const std::string& path, std::vector<std::vector<uint8_t>> members) {
  return ctx.WriteFile(path, gumo::file::narc::Write(members, false));
}

gumo::assetgen::GenStepRegistrar text("boot_text", 120, [](GenContext& ctx) {
  // The error table in Japanese (every language's fallback) and in English (taken first in English).
  if (!gumo::assetgen::GenMessageTable(ctx, "boot/error_ja.txt", {"vosk/text/error/errorJapanese.mtx"}, {4})) return false;
  if (!gumo::assetgen::GenMessageTable(ctx, "boot/error.txt", {"vosk/text/error/errorEnglish.mtx"}, {4})) return false;
  // The notice asks for the Japanese name in every other language; the English table stands
  // beside it under the English name, which the language-named look-up takes first in English.
  std::vector<std::string> english = {"vosk/text/system/system_trickEnglish.mtx"};
  for (uint32_t language : {2u, 3u}) english.push_back(gumo::boot::TrickTablePath(language));
  if (!gumo::assetgen::GenMessageTable(ctx, "boot/system_trick.txt", english, {14})) return false;
  return gumo::assetgen::GenMessageTable(ctx, "boot/system_trick_ja.txt", {gumo::boot::TrickTablePath(0)}, {14});
});

gumo::assetgen::GenStepRegistrar ui("boot_ui", 330, [](GenContext& ctx) {
  if (!WriteArchive(ctx, "logo/Logo.narc", {PaintLogo()})) return false;
  if (!WriteArchive(ctx, "logo/Attention.narc", {PaintAttention(0), PaintAttention(1)})) return false;

  std::string title;
  if (!ctx.ReadSource("boot/title.txt", &title)) return false;
  const size_t marker = title.find("@items\n");
  if (marker == std::string::npos) {
    ctx.Error("boot/title.txt: no line \"@items\"");
    return false;
  }
  title.replace(marker, 7, TitleItemLayers());
  const Painter white = [] { return Solid(16); };
  const gumo::assetgen::PaintedWords* words = gumo::assetgen::PaintedWords::Load(ctx);
  if (words == nullptr) return false;
  for (const bool english : {false, true}) {
    const std::vector<std::string> labels = words->List(english, "boot.title_labels", 5);
    const std::vector<std::string> captions = words->List(english, "boot.title_captions", 4);
    const std::vector<std::string> prompt = words->List(english, "boot.title_prompt", 2);
    const std::string notice = words->Word(english, "boot.autosave");
    if (!WriteUiArchive(ctx, LanguagePath("title/title.narc", english), "boot/title.txt", title, 1,
                        {{"white", white},
                         {"title_logo", PaintTitleLogo},
                         {"items", [&] { return PaintTitleItems(labels, captions); }},
                         {"prompt", [&] { return PaintTitlePrompt(prompt); }}}))
      return false;
    if (!WriteUiSource(ctx, LanguagePath("savecheck/savecheck.narc", english), "boot/savecheck.txt", 0,
                       {{"window", [&] { return PaintNoticeWindow(notice); }}}))
      return false;
    for (const char* style : {"01", "02"}) {
      const std::string name = std::string("window") + style + "_popup";
      if (!WriteUiSource(ctx, LanguagePath("menu/" + name + ".narc", english), "boot/" + name + ".txt", 0,
                         DialogPainters(*words, english)))
        return false;
    }
  }
  if (!words->Check(ctx)) return false;
  if (!WriteUiSource(ctx, "common/info_command.narc", "boot/info_command.txt", 0, {{"banner", PaintBanner}}))
    return false;
  if (!WriteUiSource(ctx, "internet/loading_logo.narc", "boot/loading_logo.txt", 0,
                     {{"white", white}, {"spinner", PaintSpinner}, {"label", PaintConnectingLabel}}))
    return false;
  // The player icons in the largest and the smallest size (the match step writes M and S).
  const std::pair<int, int> sizes[2] = {{0, 256}, {3, 64}};
  for (const auto& [size, pixels] : sizes) {
    std::vector<std::vector<uint8_t>> members;
    for (int i = 0; i < Gumo::P2P::kIconMembers; ++i) members.push_back(m::PaintPlayerIcon(i, pixels));
    if (!WriteArchive(ctx, gumo::boot::PlayerIconArchive(size), std::move(members))) return false;
  }
  return true;
});

}  // namespace

namespace gumo::assetgen {

// The yes/no dialog's project and texture pack (the system dialog's style 2), for archives that
// carry their own copy of the dialog (the challenge ranking menu's clear question).
bool BuildYesNoDialogMembers(GenContext& ctx, const std::vector<std::pair<std::string, std::string>>& edits, bool english,
                             std::vector<uint8_t>* project, std::vector<uint8_t>* pack) {
  const std::string source = "boot/window02_popup.txt";
  std::string text;
  if (!ctx.ReadSource(source, &text)) return false;
  for (const auto& [from, to] : edits) {
    const size_t at = text.find(from);
    if (at == std::string::npos) {
      ctx.Error(source + ": no line \"" + from + "\" to change");
      return false;
    }
    text.replace(at, from.size(), to);
  }
  gumo::uibuild::ProjectDesc desc;
  std::string error;
  if (!gumo::uibuild::ParseProjectText(text, &desc, &error)) {
    ctx.Error(source + ": " + error);
    return false;
  }
  *project = gumo::uibuild::WriteProject(desc, &error);
  if (project->empty()) {
    ctx.Error(source + ": " + error);
    return false;
  }
  const PaintedWords* words = PaintedWords::Load(ctx);
  if (words == nullptr) return false;
  const std::map<std::string, Painter> painters = DialogPainters(*words, english);
  if (!words->Check(ctx)) return false;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (const auto& tex : desc.textureLists.empty() ? std::vector<gumo::uibuild::TextureDesc>{} : desc.textureLists[0]) {
    const auto it = painters.find(tex.name);
    if (it == painters.end()) {
      ctx.Error(source + ": no painter for the texture \"" + tex.name + "\"");
      return false;
    }
    files.emplace_back(tex.name, it->second());
  }
  *pack = gumo::uibuild::WriteTexturePack(files);
  return true;
}

}  // namespace gumo::assetgen
