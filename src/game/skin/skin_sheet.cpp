#include "src/game/skin/skin_sheet.h"

#include <array>
#include <cstddef>

namespace Gumo::Skin {
namespace {

constexpr float kCellW = 64, kCellH = 60;
constexpr float kPitch = 72;

struct Tables {
  SheetLayout layout;
  std::array<SkinCellRect, kMainCellCount> main{};
  std::array<float, kMainCellCount> step{};
  std::array<SkinCellRect, kMarkCellCount> marks{};
  std::array<SkinCellRect, kWarningIconKinds> warning{};
  std::array<SkinCellRect, kEffectCellCount> effect{};
};

SkinCellRect Cell(float u, float v) { return {u, v, kCellW, kCellH}; }

// Cells of a colour block that show something of their own; the others show the plain piece.
bool HasOwnCell(int k) { return k != 29 && k != 31; }

// The still layout (1152 x 1280). The connection cells, the erase and face cells, the bodies and
// the 2 x 2 blocks stand where the piece drawing's cell rule puts them; the bars, which that rule
// would lay over the erase and face cells of colours 4 and 5, stand in the free band beside them.
Tables BuildStill() {
  Tables t;
  t.layout = {1152, 1280, false};
  // A grid of free 64 x 60 slots below the bodies, filled in order.
  int slot = 0;
  auto bottomSlot = [&slot]() {
    const int s = slot++;
    return Cell(kPitch * static_cast<float>(s % 16), 1000 + kPitch * static_cast<float>(s / 16));
  };
  for (int ci = 0; ci < 5; ++ci) {
    const int b = 32 * ci;
    const float c = static_cast<float>(ci);
    for (int i = 0; i < 16; ++i) t.main[b + i] = Cell(kPitch * static_cast<float>(i), kPitch * c);
    t.main[b + kCellErase] = Cell(144 * c, 864);
    t.main[b + kCellFace] = Cell(144 * c + 72, 864);
    t.main[b + kCellPairBody] = {72 * c, 360, 64, 120};
    t.main[b + kCellTripleBody] = {360 + 144 * c, 360, 128, 120};
    t.main[b + kCellBarBody] = {720 + 84 * c, 864, 80, 120};
    t.main[b + kCellBigBlock] = {144 + 144 * c, 504, 128, 120};
    for (int k = 22; k < 32; ++k) t.main[b + k] = HasOwnCell(k) ? bottomSlot() : t.main[b];
  }
  // Garbage and special cells in the two free rows under the 2 x 2 blocks.
  for (int i = 160; i <= 188; ++i) {
    const int s = i - 160;
    t.main[i] = Cell(kPitch * static_cast<float>(s % 16), 640 + kPitch * static_cast<float>(s / 16));
  }
  for (int i = 0; i < 11; ++i) t.main[kCellSmallMarks + i] = {56 * static_cast<float>(i), 792, 48, 44};
  for (int i = 200; i < kMainCellCount; ++i) t.main[i] = bottomSlot();
  // Marks: the last three slots of the garbage rows, then the bottom grid.
  for (int i = 0; i < kMarkCellCount; ++i)
    t.marks[i] = i < 3 ? Cell(kPitch * static_cast<float>(13 + i), 712) : bottomSlot();
  t.warning[0] = {864, 504, 104, 120};
  for (int k = 1; k < kWarningIconKinds; ++k) t.warning[k] = Cell(720 + kPitch * static_cast<float>(k - 1), 792);
  return t;
}

// The animated layout (2048 x 2048): every colour and garbage cell below 164 is a strip of four
// frames 72 texels apart, the bodies strips at their own steps; the warning icons stand where
// the garbage warning reads them for this skin.
Tables BuildAnimated() {
  Tables t;
  t.layout = {2048, 2048, true};
  constexpr float kStrip = 288;  // pitch of the 280-texel single-cell strips
  int strip = 0;
  auto nextStrip = [&strip]() {
    const int s = strip++;
    if (s < 49) return Cell(kStrip * static_cast<float>(s % 7), kPitch * static_cast<float>(s / 7));
    if (s < 55) {  // two short rows left of the warning icons
      const int r = s - 49;
      return Cell(kStrip * static_cast<float>(r % 3), 504 + kPitch * static_cast<float>(r / 3));
    }
    const int r = s - 55;  // below the still cells
    return Cell(kStrip * static_cast<float>(r % 7), 1744 + kPitch * static_cast<float>(r / 7));
  };
  int still = 0;
  auto nextStill = [&still]() {
    const int s = still++;
    return Cell(kPitch * static_cast<float>(s % 28), 1672 + kPitch * static_cast<float>(s / 28));
  };
  for (int ci = 0; ci < 5; ++ci) {
    const int b = 32 * ci;
    const float c = static_cast<float>(ci);
    t.main[b] = nextStrip();
    for (int k = 1; k < 32; ++k) {
      const bool own = k == kCellErase || k == kCellFace || k == kCellGuide || k == kCellLand1 || k == kCellLand2 ||
                       k == kCellHighlight || k == kCellShadow || k == kCellPop1 || k == kCellPop2 || k == kCellHard;
      t.main[b + k] = own ? nextStrip() : t.main[b];
    }
    t.main[b + kCellPairBody] = {kStrip * c, 720, 64, 120};
    t.main[b + kCellTripleBody] = {576 * static_cast<float>(ci % 3), 856 + 136 * static_cast<float>(ci / 3), 128, 120};
    t.main[b + kCellBarBody] = {520 * static_cast<float>(ci % 3), 1128 + 136 * static_cast<float>(ci / 3), 80, 120};
    t.main[b + kCellBigBlock] = {544 * static_cast<float>(ci % 3), 1400 + 136 * static_cast<float>(ci / 3), 128, 120};
  }
  for (int i = kCellGarbage; i < kCellBigGarbage; ++i) t.main[i] = nextStrip();
  for (int i = kCellBigGarbage; i < kCellHardGarbage; ++i) t.main[i] = Cell(1560, 1128);
  for (int i = kCellHardGarbage; i < kCellSmallMarks; ++i) t.main[i] = nextStill();
  for (int i = 0; i < 11; ++i) t.main[kCellSmallMarks + i] = {56 * static_cast<float>(i), 1960, 48, 44};
  for (int i = 200; i < kMainCellCount; ++i) t.main[i] = nextStill();
  for (int i = 0; i < kMarkCellCount; ++i) t.marks[i] = nextStill();
  t.warning[0] = {936, 504, 104, 136};
  for (int k = 1; k < kWarningIconKinds; ++k) t.warning[k] = Cell(1008 + kPitch * static_cast<float>(k - 1), 648);
  for (int i = 0; i < kMainCellCount; ++i) t.step[i] = i < kCellBigGarbage ? 72.0f : 0.0f;
  for (int i = kCellBigGarbage; i < kCellHardGarbage; ++i) t.step[i] = 136;
  for (int ci = 0; ci < 5; ++ci) {
    t.step[32 * ci + kCellTripleBody] = 144;
    t.step[32 * ci + kCellBarBody] = 144;
    t.step[32 * ci + kCellBigBlock] = 136;
  }
  return t;
}

const Tables& Still() {
  static const Tables t = [] {
    Tables s = BuildStill();
    for (int i = 0; i < kEffectCellCount; ++i) s.effect[i] = s.warning[i];
    return s;
  }();
  return t;
}

const Tables& Animated() {
  static const Tables t = [] {
    Tables s = BuildAnimated();
    for (int i = 0; i < kEffectCellCount; ++i) s.effect[i] = s.warning[i];
    return s;
  }();
  return t;
}

const Tables& For(int skinId) { return IsAnimatedSkin(skinId) ? Animated() : Still(); }

}  // namespace

bool IsAnimatedSkin(int skinId) { return skinId == kAnimatedSkin; }
const SheetLayout& GetSheetLayout(int skinId) { return For(skinId).layout; }
const SkinCellRect* MainCells(int skinId) { return For(skinId).main.data(); }
const SkinCellRect* MarkCells(int skinId) { return For(skinId).marks.data(); }
const SkinCellRect* EffectCells(int skinId) { return For(skinId).effect.data(); }
const SkinCellRect* WarningIconCells(int skinId) { return For(skinId).warning.data(); }

float MainCellFrameStep(int skinId, int index) {
  if (index < 0 || index >= kMainCellCount) return 0;
  return For(skinId).step[static_cast<std::size_t>(index)];
}

CellInfo DescribeMainCell(int index) {
  CellInfo info;
  if (index < 0 || index >= kMainCellCount) return info;
  if (index < kCellGarbage) {
    info.colour = static_cast<uint8_t>(index / 32 + 1);
    const int k = index % 32;
    if (k < 16) {
      info.art = CellArt::kPiece;
      info.arg = static_cast<uint8_t>(k);
      return info;
    }
    switch (k) {
      case kCellErase: info.art = CellArt::kPieceErase; break;
      case kCellFace: info.art = CellArt::kFace; break;
      case kCellPairBody: info.art = CellArt::kPairBody; break;
      case kCellTripleBody: info.art = CellArt::kTripleBody; break;
      case kCellBarBody: info.art = CellArt::kBarBody; break;
      case kCellBigBlock: info.art = CellArt::kBigBlock; break;
      case kCellGuide: info.art = CellArt::kGuide; break;
      case kCellLand1: info.art = CellArt::kLand; info.arg = 1; break;
      case kCellLand2: info.art = CellArt::kLand; info.arg = 2; break;
      case kCellHighlight: info.art = CellArt::kHighlight; break;
      case kCellShadow: info.art = CellArt::kShadow; break;
      case kCellPop1: info.art = CellArt::kPop; info.arg = 1; break;
      case kCellPop2: info.art = CellArt::kPop; info.arg = 2; break;
      case kCellHard: info.art = CellArt::kHardPiece; break;
      default: info.art = CellArt::kPiece; break;  // shows the plain piece
    }
    return info;
  }
  if (index < kCellGarbageShadow) return {CellArt::kGarbage, 0, static_cast<uint8_t>(index - kCellGarbage)};
  if (index == kCellGarbageShadow) return {CellArt::kGarbageShadow, 0, 0};
  if (index < kCellHardGarbage) return {CellArt::kBigGarbage, 0, static_cast<uint8_t>(index - kCellBigGarbage)};
  switch (index) {
    case kCellHardGarbage: return {CellArt::kHardGarbage, 0, 0};
    case kCellHardGarbageErase: return {CellArt::kHardGarbage, 0, 1};
    case kCellHardGarbageCracked: return {CellArt::kHardGarbage, 0, 2};
    case kCellHardGarbageShadow: return {CellArt::kHardGarbageShadow, 0, 0};
    case kCellWall: return {CellArt::kWall, 0, 0};
    case kCellSpecialErase: return {CellArt::kSpecial, 0, 5};
    case kCellKind19: return {CellArt::kHardGarbage, 0, 0};
    default: break;
  }
  if (index >= kCellSpecial && index < kCellSpecialErase) {
    return {CellArt::kSpecial, 0, static_cast<uint8_t>(index - kCellSpecial)};
  }
  if (index >= kCellSmallMarks && index < kCellSmallMarks + 11) {
    return {CellArt::kSmallMark, 0, static_cast<uint8_t>(index - kCellSmallMarks)};
  }
  return {CellArt::kSpecial, 0, 0};  // 187, 188 and 200-202: further special pieces
}

}  // namespace Gumo::Skin
