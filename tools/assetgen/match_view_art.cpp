// The textures of the match views around the fields: the win counter (scene member 59), the
// team badges of the stage texture (member 43), the four-column view's archive
// "gumo/gumo8P/gumo8P.narc" (chain-hint badges, and the frame texture of the column frames,
// next-piece windows, name strips, win counters, boost icons and fever gauges) and the winner's
// pictures of the result window. Every cell is painted where src/game/view/scene_cells.h and
// view8p_cells.h put it.
#include <cstdio>
#include <map>

#include "src/game/view/scene_cells.h"
#include "src/game/view/view8p_cells.h"
#include "src/system/core/roster.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/match_art.h"

namespace gumo::assetgen::match {
namespace {

using namespace art;
using Gumo::P2P::SkinCellRect;

void Panel(Canvas& c, float x0, float y0, float x1, float y1, float radius, Rgba top, Rgba bottom, Rgba border,
           float borderWidth) {
  const Sdf shape = RoundRect(x0, y0, x1, y1, radius);
  c.Fill(shape, border, x0, y0, x1, y1);
  c.Fill(Grow(shape, -borderWidth), [=](float, float y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); }, x0, y0,
         x1, y1);
}

void PanelIn(Canvas& c, const SkinCellRect& r, float inset, float radius, Rgba top, Rgba bottom, Rgba border,
             float borderWidth) {
  Panel(c, r.u + inset, r.v + inset, r.u + r.w - inset, r.v + r.h - inset, radius, top, bottom, border, borderWidth);
}

// A digit (or sign) of the stroke font centred in a cell, white with a dark outline.
void CellText(Canvas& c, const SkinCellRect& r, const std::string& text, float height) {
  const float cx = r.u + r.w / 2, cy = r.v + r.h / 2;
  c.Text(text, cx, cy, height, height * 0.28f, Hex(0x101020));
  c.Text(text, cx, cy, height, height * 0.16f, Hex(0xFFFFFF));
}

// A round-win mark: won, a gold star on a red disc; open, a dim ring.
void Mark(Canvas& c, const SkinCellRect& r, bool won) {
  const float cx = r.u + r.w / 2, cy = r.v + std::min(r.w, r.h) / 2, rad = std::min(r.w, r.h) / 2 - 1;
  if (won) {
    c.Fill(Circle(cx, cy, rad), Hex(0x401008), r.u, r.v, r.u + r.w, r.v + r.h);
    c.Fill(Circle(cx, cy, rad - 2), [=](float, float y) { return Mix(Hex(0xFF7050), Hex(0xB01818), (y - cy + rad) / (2 * rad)); },
           r.u, r.v, r.u + r.w, r.v + r.h);
    c.Fill(Star(cx, cy + rad * 0.05f, rad * 0.78f, rad * 0.34f, 5), Hex(0xFFE060), r.u, r.v, r.u + r.w, r.v + r.h);
  } else {
    c.Fill(Circle(cx, cy, rad), Rgba{0.05f, 0.06f, 0.1f, 0.8f}, r.u, r.v, r.u + r.w, r.v + r.h);
    c.Fill(Ring(Circle(cx, cy, rad - 2), 2.5f), Rgba{0.7f, 0.72f, 0.8f, 0.9f}, r.u, r.v, r.u + r.w, r.v + r.h);
  }
}

// The suit of team badge 0-3: spade, heart, diamond, club.
Sdf Suit(int badge, float cx, float cy, float s) {
  switch (badge & 3) {
    case 0:
      return Union(Union(Circle(cx - s * 0.42f, cy + s * 0.1f, s * 0.42f), Circle(cx + s * 0.42f, cy + s * 0.1f, s * 0.42f)),
                   Union(Polygon({cx, cy - s * 1.0f, cx + s * 0.82f, cy + s * 0.02f, cx - s * 0.82f, cy + s * 0.02f}),
                         Polygon({cx, cy + s * 0.2f, cx + s * 0.3f, cy + s * 0.95f, cx - s * 0.3f, cy + s * 0.95f})));
    case 1:
      return Union(Union(Circle(cx - s * 0.42f, cy - s * 0.3f, s * 0.45f), Circle(cx + s * 0.42f, cy - s * 0.3f, s * 0.45f)),
                   Polygon({cx - s * 0.85f, cy - s * 0.15f, cx + s * 0.85f, cy - s * 0.15f, cx, cy + s * 0.95f}));
    case 2: return Polygon({cx, cy - s, cx + s * 0.7f, cy, cx, cy + s, cx - s * 0.7f, cy});
    default:
      return Union(Union(Circle(cx, cy - s * 0.45f, s * 0.38f), Union(Circle(cx - s * 0.45f, cy + s * 0.1f, s * 0.38f),
                                                                    Circle(cx + s * 0.45f, cy + s * 0.1f, s * 0.38f))),
                   Polygon({cx, cy, cx + s * 0.3f, cy + s * 0.95f, cx - s * 0.3f, cy + s * 0.95f}));
  }
}

const uint32_t kTeamColours[4] = {0x3048C0, 0xD83040, 0xE09020, 0x30A050};

std::vector<uint8_t> WinCounter(const Words& words) {
  Canvas c(Gumo::P2P::kWinCounterTexW, Gumo::P2P::kWinCounterTexH);
  const SkinCellRect plate = Gumo::P2P::WinCounterCell(0, false);
  PanelIn(c, plate, 1, 30, Hex(0x384870), Hex(0x101828), Hex(0xE0C060), 4);
  PaintMatchLabel(c, words, "match.win", plate.u + plate.w / 2, plate.v + plate.h / 2, 22, 5, plate.w - 24, 0xF0E0A0);
  // Marks painted 36 high inside the 38-texel Japanese cells (the rows below stay clear).
  Mark(c, Gumo::P2P::WinCounterCell(1, false), true);
  Mark(c, Gumo::P2P::WinCounterCell(2, false), false);
  for (int d = 0; d < 10; ++d) CellText(c, Gumo::P2P::WinCounterDigit(d), std::string(1, static_cast<char>('0' + d)), 26);
  return ToDds(c, Encoding::kRgba);
}

std::vector<uint8_t> TeamBadges() {
  Canvas c(Gumo::P8P::kStageTextureW, Gumo::P8P::kStageTextureH);
  for (int b = 0; b < 4; ++b) {
    const SkinCellRect r = Gumo::P8P::TeamBadgeCell(b);
    const Rgba tone = Hex(kTeamColours[b]);
    PanelIn(c, r, 1, 14, Hex(0xF8F8F8), Hex(0xC8CCD8), Shade(tone, 0.6f), 4);
    c.Fill(Suit(b, r.u + r.w / 2, r.v + r.h / 2, r.h * 0.34f), tone, r.u, r.v, r.u + r.w, r.v + r.h);
  }
  return ToDds(c, Encoding::kRgba);
}

std::vector<uint8_t> ChainHintBadges8P(const Words& words) {
  Canvas c(Gumo::P8P::kChainHintBadgeTextureW, Gumo::P8P::kChainHintBadgeTextureH);
  for (int level = 0; level <= 6; ++level) {
    const SkinCellRect r = Gumo::P8P::ChainHintBadgeCell8P(level);
    const Rgba hot = Hsv(0.13f - 0.02f * static_cast<float>(level), 0.85f, 1.0f);
    PanelIn(c, r, 2, 18, Shade(hot, 1.2f), Shade(hot, 0.7f), Hex(0x201008), 3);
    PaintChainHintText(c, words, level, r.u + r.w / 2, r.v + r.h / 2, 22, 4, r.w - 16);
  }
  return ToDds(c, Encoding::kBc3);
}

// One column's frame as it stands on the screen, 404 x 1044: the field (x 10-390, y 238-927)
// stays clear; above it the header (win counter, next window, fever gauge), below it the footer
// (score, icon, name strip).
Canvas ColumnImage(int column) {
  Canvas c(404, 1044);
  const Rgba tone = Hex(PlayerColour(column));
  const Rgba dark{0.04f, 0.05f, 0.10f, 0.86f};
  const Sdf outer = RoundRect(2, 2, 402, 1042, 22);
  c.Fill(outer, Shade(tone, 0.55f), 0, 0, 404, 1044);
  c.Fill(Grow(outer, -3), tone, 0, 0, 404, 1044);
  const Sdf inner = Grow(outer, -8);
  c.Fill(inner, [=](float, float y) { return Mix(dark, Rgba{0.08f, 0.10f, 0.18f, 0.86f}, y / 1044.0f); }, 0, 0, 404,
         1044);
  // The field's well: a bevelled rim around a clear hole.
  const Sdf well = RoundRect(8, 232, 396, 933, 8);
  c.Fill(well, Shade(tone, 0.45f), 0, 228, 404, 940);
  c.Clear(10, 238, 390, 927);
  // A faint band behind the win counter and the player's number.
  c.Fill(RoundRect(14, 54, 246, 108, 14), Rgba{1, 1, 1, 0.06f}, 0, 40, 260, 120);
  char label[4];
  std::snprintf(label, sizeof label, "%dP", column + 1);
  c.Text(label, 34, 28, 22, 5, Shade(tone, 1.3f));
  return c;
}

std::vector<uint8_t> Frame8P(const Words& words) {
  Canvas c(Gumo::P8P::kFrameTextureW, Gumo::P8P::kFrameTextureH);
  for (int k = 0; k < 4; ++k) {
    Canvas column = ColumnImage(k);
    // Pieces: top from the image's row 0, the middle band from row 248 (only the side rims),
    // the bottom from row 716.
    const int rows[3] = {0, 248, 716};
    for (int piece = 0; piece < Gumo::P8P::kFramePieces; ++piece) {
      const Gumo::P8P::FramePiece p = Gumo::P8P::ColumnFramePiece(k, piece);
      c.Blit(column, 0, rows[piece], static_cast<int>(p.cell.w), static_cast<int>(p.cell.h), static_cast<int>(p.cell.u),
             static_cast<int>(p.cell.v));
    }
    // Next-piece window: the plate (where the pieces show) and the frame over it.
    const SkinCellRect plate = Gumo::P8P::NextWindowPlate(k);
    const Rgba tone = Hex(PlayerColour(k));
    PanelIn(c, plate, 4, 14, Mix(Hex(0x141C30), tone, 0.22f), Mix(Hex(0x070A14), tone, 0.12f), Mix(Hex(0x141C30), tone, 0.22f), 0);
    // Name strip.
    PanelIn(c, Gumo::P8P::NameStrip(k), 1, 20, Shade(tone, 1.15f), Shade(tone, 0.55f), Hex(0x101018), 3);
  }
  const SkinCellRect frame = Gumo::P8P::NextWindowFrame();
  // The label is a small tab on the frame's top edge, clear of the first piece below it.
  c.Fill(Ring(RoundRect(frame.u + 4, frame.v + 7, frame.u + frame.w - 4, frame.v + frame.h - 4, 14), 5), Hex(0xE8ECF4),
         frame.u, frame.v, frame.u + frame.w, frame.v + frame.h);
  Panel(c, frame.u + 34, frame.v + 0, frame.u + frame.w - 34, frame.v + 15, 6, Hex(0xF4F6FA), Hex(0xB8C0D0),
        Hex(0x202830), 2);
  PaintMatchLabel(c, words, "match.next", frame.u + frame.w / 2, frame.v + 8, 10, 2, frame.w - 72, 0x202830);
  // Win counter.
  PanelIn(c, Gumo::P8P::WinCounterCell(0), 1, 14, Hex(0x384870), Hex(0x101828), Hex(0xE0C060), 3);
  Mark(c, Gumo::P8P::WinCounterCell(1), true);
  Mark(c, Gumo::P8P::WinCounterCell(2), false);
  for (int d = 0; d < 10; ++d) CellText(c, Gumo::P8P::WinCounterDigit(d), std::string(1, static_cast<char>('0' + d)), 18);
  // Set counter plate (the count is written over it).
  PanelIn(c, Gumo::P8P::SetCounterPlate(), 1, 8, Hex(0x384870), Hex(0x101828), Hex(0xE0C060), 2);
  // Boost icons.
  for (int i = 0; i < 2; ++i) {
    const SkinCellRect r = Gumo::P8P::BoostIconCell(i);
    const float cx = r.u + r.w / 2, cy = r.v + r.h / 2;
    if (i == 0) {
      PanelIn(c, r, 1, 14, Hex(0xFFB040), Hex(0xE05010), Hex(0x301000), 2);
      for (int k = 0; k < 2; ++k) {
        const float y = cy + 5 - 8 * static_cast<float>(k);
        c.Fill(Union(Segment(cx - 8, y + 4, cx, y - 3, 2), Segment(cx, y - 3, cx + 8, y + 4, 2)), Hex(0xFFFFFF), r.u,
               r.v, r.u + r.w, r.v + r.h);
      }
    } else {
      PanelIn(c, r, 1, 14, Hex(0x80C0FF), Hex(0x2060C0), Hex(0x001030), 2);
      c.Fill(Polygon({cx - 7, cy - 10, cx + 7, cy - 10, cx, cy}), Hex(0xFFFFFF), r.u, r.v, r.u + r.w, r.v + r.h);
      c.Fill(Polygon({cx, cy, cx + 7, cy + 10, cx - 7, cy + 10}), Hex(0xFFFFFF), r.u, r.v, r.u + r.w, r.v + r.h);
    }
  }
  // Fever gauge cells: a dark gem, and its lit form to the right.
  for (int cell = 0; cell < Gumo::P8P::kFeverGaugeCells; ++cell) {
    const float* row = Gumo::P8P::FeverGaugeLayout(cell);
    const Rgba lit = Hsv(0.62f - 0.1f * static_cast<float>(cell), 0.8f, 1.0f);
    for (int on = 0; on < 2; ++on) {
      const float u = row[0] + (on != 0 ? Gumo::P8P::kFeverLitOffset : 0), v = row[1];
      const float cx = u + row[4], cy = v + row[5];
      c.Fill(Circle(cx, cy, 20), Hex(0x0A0C18), u, v, u + row[2], v + row[3]);
      const Rgba top = on != 0 ? Shade(lit, 1.4f) : Hex(0x303848), bottom = on != 0 ? Shade(lit, 0.7f) : Hex(0x141824);
      c.Fill(Circle(cx, cy, 17), [=](float, float y) { return Mix(top, bottom, (y - cy + 17) / 34); }, u, v, u + row[2],
             v + row[3]);
      c.Fill(Ellipse(cx - 5, cy - 7, 7, 4), Rgba{1, 1, 1, on != 0 ? 0.6f : 0.15f}, u, v, u + row[2], v + row[3]);
    }
  }
  return ToDds(c, Encoding::kBc3);
}

}  // namespace

std::vector<uint8_t> PaintViewTexture(const std::string& name, const Words& words) {
  if (name == "win_counter") return WinCounter(words);
  if (name == "view8p_frame") return Frame8P(words);
  if (name == "view8p_chain_hint") return ChainHintBadges8P(words);
  static const std::map<std::string, std::vector<uint8_t> (*)()> kPainters = {
      {"team_badges", &TeamBadges},
  };
  const auto it = kPainters.find(name);
  return it != kPainters.end() ? it->second() : std::vector<uint8_t>{};
}

std::vector<uint8_t> PaintResultPicture(int character) {
  // Characters 24 and 25 are the alternate costumes of 2 and 6.
  const int base = character == 24 ? 2 : character == 25 ? 6 : character;
  Canvas c(256, 256);
  PaintEmblem(c, base, character >= 24, 128, 128, 120);
  return ToDds(c, Encoding::kBc3);
}

}  // namespace gumo::assetgen::match
