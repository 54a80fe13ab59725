// The textures that the in-match menus and the replay overlays read: of the match scene archive,
// the set counter's plate (member 41) and match-point mark (34), and the replay's button guides
// and version plate (46-58, src/game/view/replay_info.h); the handicap menu's two textures.
// Guides show their picture in the first kGuideW x kGuideH texels; the version plate is read from x = 106,
// 512 texels wide.
#include <map>

#include "src/game/view/handicap_layout.h"
#include "src/game/view/replay_cells.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/gen_common.h"
#include "tools/assetgen/match_art.h"

namespace gumo::assetgen::match {
namespace {

using namespace art;

// A text height no taller than `height` at which `word` is at most `width` texels wide.
float MenuArtFitHeight(const std::string& word, float height, float width) {
  const float w = FontTextWidth(word, height);
  return w > width ? height * width / w : height;
}

std::vector<uint8_t> SetPlate() {
  Canvas c(128, 64);
  const Sdf plate = RoundRect(1, 1, 105, 35, 12);
  c.Fill(plate, Hex(0xFFD040), 0, 0, 106, 36);
  c.Fill(Grow(plate, -3), [](float, float y) { return Mix(Hex(0x2A3A66), Hex(0x101830), y / 36.0f); }, 0, 0, 106, 36);
  return ToDds(c, Encoding::kBc3);
}

std::vector<uint8_t> MatchPointMark(const Words& words) {
  Canvas c(256, 64);
  const Sdf badge = RoundRect(4, 6, 252, 58, 24);
  c.Fill(Grow(badge, 3), Rgba{1, 0.3f, 0.2f, 0.35f}, 0, 0, 256, 64);
  c.Fill(badge, [](float, float y) { return Mix(Hex(0xFF6040), Hex(0xB01828), (y - 6) / 52.0f); }, 0, 0, 256, 64);
  const std::string& word = words.Word("match.match_point");
  FontText(c, word, 128, 32, MenuArtFitHeight(word, 34, 228), Hex(0xFFFFFF), 1, 2, Hex(0x601010));
  return ToDds(c, Encoding::kBc3);
}

// A guide line: a dark band with the button's cap and what it does. The band is as wide as the
// viewer draws a guide (src/game/view/replay_cells.h), so it stands left of the first
// player's field; a long action is made smaller to keep inside it.
std::vector<uint8_t> Guide(const std::string& button, const std::string& action) {
  constexpr float kW = Gumo::P2P::ReplayGuideArt::kWidth, kH = Gumo::P2P::ReplayGuideArt::kHeight;
  Canvas c(512, 64);
  c.Fill(RoundRect(0, 2, kW - 2, kH - 2, 12), Rgba{0.02f, 0.04f, 0.10f, 0.72f}, 0, 0, kW, kH);
  const float w = std::max(40.0f, FontTextWidth(button, 24) + 16);
  const Sdf cap = RoundRect(8, 9, 8 + w, 40, 8);
  c.Fill(cap, Hex(0xE8ECF4), 0, 0, kW, kH);
  FontText(c, button, 8 + w / 2, 25, 24, Hex(0x18203A));
  const float at = 18 + w, room = kW - 10 - at;
  FontText(c, action, at, 25, MenuArtFitHeight(action, 28, room), Hex(0xFFFFFF), 0);
  return ToDds(c, Encoding::kBc3);
}

std::vector<uint8_t> VersionPlate() {
  Canvas c(1024, 64);
  c.Fill(RoundRect(106, 4, 640, 46, 14), Rgba{0.02f, 0.04f, 0.10f, 0.72f}, 106, 0, 618, 49);
  c.Fill(Segment(112, 44, 400, 44, 1.5f), Rgba{1, 0.82f, 0.25f, 0.9f}, 106, 0, 618, 49);
  return ToDds(c, Encoding::kBc3);
}

// The handicap menu's selector texture (src/game/view/handicap_layout.h): the five level labels,
// the players' marks (another person's, the local player's, a CPU's), the cursor marks, the
// player frames and the panel border's corners and edges.
std::vector<uint8_t> HandicapSelector(const Words& words) {
  const int size = Gumo::kHandicapSelectorTextureSize;
  Canvas c(size, size);
  const uint32_t kLevelColours[5] = {0x3A8F4A, 0x5C9E3A, 0x2F6FB8, 0xC07A20, 0xB83232};
  for (int k = 0; k < 5; ++k) {
    const Gumo::HandicapRect r = Gumo::HandicapLevelLabelRect(k);
    // Labels stand 28 texels apart in a panel: the plate keeps to the middle 28 rows.
    const Sdf box = RoundRect(r.u + 1, r.v + 6, r.u + r.w - 1, r.v + r.h - 6, 8);
    c.Fill(box, Hex(0xF4F4F4), r.u, r.v, r.u + r.w, r.v + r.h);
    const Rgba base = Hex(kLevelColours[k]);
    c.Fill(Grow(box, -2), [&](float, float y) { return Mix(Shade(base, 1.35f), base, (y - r.v - 6) / 28); }, r.u, r.v,
           r.u + r.w, r.v + r.h);
    FontText(c, words.Word("match.handicap_level") + " " + std::to_string(k + 1), r.u + r.w / 2, r.v + r.h / 2, 22, Hex(0xFFFFFF), 1, 2, Hex(0x202020));
  }
  // Marks: a disc with the player's number; persons blue, the local player gold, CPUs grey.
  for (int mark = 5; mark <= 28; ++mark) {
    const Gumo::HandicapRect r = Gumo::HandicapPlayerMarkRect(mark);
    const int player = (mark - 5) % 8;
    const Rgba fill = mark >= 21 ? Hex(0x707880) : mark >= 13 ? Hex(0xE8B020) : Hex(0x3060C0);
    const Sdf disc = Circle(r.u + 10, r.v + 10, 9.5f);
    c.Fill(disc, Hex(0xFFFFFF), r.u, r.v, r.u + r.w, r.v + r.h);
    c.Fill(Grow(disc, -1.5f), fill, r.u, r.v, r.u + r.w, r.v + r.h);
    FontText(c, mark >= 21 ? "C" : std::to_string(player + 1), r.u + 10, r.v + 10, 17, Hex(0xFFFFFF), 1, 1,
             Hex(0x101010));
  }
  // Cursor marks: an arrow pointing at the label, one colour a player.
  const uint32_t kCursorColours[4] = {0xE03030, 0x3070E0, 0x30B040, 0xE0C020};
  for (int p = 0; p < 4; ++p) {
    const Gumo::HandicapRect r = Gumo::HandicapCursorRect(p);
    const Sdf arrow = Polygon({r.u + 3, r.v + 2, r.u + 18, r.v + 10, r.u + 3, r.v + 18});
    c.Fill(Grow(arrow, 1), Hex(0xFFFFFF), r.u, r.v, r.u + r.w, r.v + r.h);
    c.Fill(arrow, Hex(kCursorColours[p]), r.u, r.v, r.u + r.w, r.v + r.h);
  }
  // Player frames: a rounded plate behind the player's mark.
  for (const Gumo::HandicapRect& r : {Gumo::kHandicapPersonFrame, Gumo::kHandicapCpuFrame}) {
    const Sdf plate = RoundRect(r.u + 1, r.v + 1, r.u + r.w - 1, r.v + r.h - 1, 6);
    c.Fill(plate, Hex(0xFFD040), r.u, r.v, r.u + r.w, r.v + r.h);
    c.Fill(Grow(plate, -2), Hex(0x1A2448), r.u, r.v, r.u + r.w, r.v + r.h);
  }
  // The border: a light rim with a dark inside, cut into corners and stretchable edges.
  Canvas frame(30, 30);
  const Sdf box = RoundRect(0.5f, 0.5f, 29.5f, 29.5f, 8);
  frame.Fill(box, Hex(0xF0F4FF), 0, 0, 30, 30);
  frame.Fill(Grow(box, -2.5f), Rgba{0.06f, 0.09f, 0.2f, 0.85f}, 0, 0, 30, 30);
  const int pieces[8][2] = {{0, 0}, {11, 0}, {20, 0}, {0, 11}, {20, 11}, {0, 20}, {11, 20}, {20, 20}};
  for (int k = 0; k < 8; ++k) {
    const Gumo::HandicapRect& r = Gumo::kHandicapBorder[k];
    c.Blit(frame, pieces[k][0], pieces[k][1], static_cast<int>(r.w), static_cast<int>(r.h), static_cast<int>(r.u),
           static_cast<int>(r.v));
  }
  return ToDds(c, Encoding::kRgba);
}

// The decide-for-all prompt: "all ready" above the key that decides it.
std::vector<uint8_t> HandicapPrompt(const Words& words) {
  Canvas c(Gumo::kHandicapPromptTextureSize[0], Gumo::kHandicapPromptTextureSize[1]);
  const Gumo::HandicapRect top = Gumo::kHandicapPromptTop, bottom = Gumo::kHandicapPromptBottom;
  const Sdf band = RoundRect(top.u + 1, top.v + 1, top.u + top.w - 1, top.v + top.h - 1, 10);
  c.Fill(band, Rgba{0.05f, 0.08f, 0.18f, 0.85f}, top.u, top.v, top.u + top.w, top.v + top.h);
  const std::string& ready = words.Word("match.handicap_prompt", 0, 2);
  FontText(c, ready, top.u + top.w / 2, top.v + top.h / 2, MenuArtFitHeight(ready, 20, top.w - 8), Hex(0xFFD040), 1, 1, Hex(0x202020));
  const Sdf cap = RoundRect(bottom.u + 14, bottom.v + 1, bottom.u + bottom.w - 14, bottom.v + bottom.h - 1, 7);
  c.Fill(cap, Hex(0xE8ECF4), bottom.u, bottom.v, bottom.u + bottom.w, bottom.v + bottom.h);
  const std::string& key = words.Word("match.handicap_prompt", 1, 2);
  FontText(c, key, bottom.u + bottom.w / 2, bottom.v + bottom.h / 2, MenuArtFitHeight(key, 16, bottom.w - 32), Hex(0x18203A));
  return ToDds(c, Encoding::kRgba);
}

}  // namespace

const std::string& Words::Word(const std::string& key) const { return words.Word(english, key); }

const std::string& Words::Word(const std::string& key, size_t index, size_t count) const {
  return words.List(english, key, count)[index];
}

void PaintMatchLabel(Canvas& canvas, const Words& words, const std::string& key, float x, float y, float height,
                     float stroke, float width, uint32_t rgb) {
  const std::string& word = words.Word(key);
  if (words.english) {
    canvas.Text(word, x, y, height, stroke, Hex(rgb));
    return;
  }
  FontText(canvas, word, x, y, MenuArtFitHeight(word, height * 1.3f, width), Hex(rgb));
}

void PaintChainHintText(Canvas& canvas, const Words& words, int level, float x, float y, float height, float stroke,
                        float width) {
  std::string text = words.Word("match.chain_hint", level == 6 ? 1 : 0, 2);
  const std::string count = std::to_string(level + 2);
  for (size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + count.size())) {
    text.replace(at, 1, count);
  }
  if (words.english) {
    canvas.Text(text, x + 2, y + 2, height, stroke + 1, Rgba{0, 0, 0, 0.5f});
    canvas.Text(text, x, y, height, stroke, Hex(0xFFFFFF));
    return;
  }
  const float h = MenuArtFitHeight(text, height * 1.3f, width);
  FontText(canvas, text, x + 2, y + 2, h, Rgba{0, 0, 0, 0.5f});
  FontText(canvas, text, x, y, h, Hex(0xFFFFFF), 1, 2, Hex(0x402008));
}

std::vector<uint8_t> PaintMenuTexture(const std::string& name, const Words& words) {
  // The replay guides' buttons (the keyboard's words, the pad's letters) and actions.
  const auto guide = [&](size_t button, size_t action) {
    return Guide(words.Word("match.replay_guide_keys", button, 7), words.Word("match.replay_guides", action, 4));
  };
  static const std::map<std::string, std::vector<uint8_t> (*)()> kPlain = {
      {"set_plate", &SetPlate},
      {"replay_version_plate", &VersionPlate},
  };
  if (const auto it = kPlain.find(name); it != kPlain.end()) return it->second();
  if (name == "handicap_selector") return HandicapSelector(words);
  if (name == "handicap_prompt") return HandicapPrompt(words);
  if (name == "match_point_mark") return MatchPointMark(words);
  // Keys: A, Space, the pad's arrows, the keyboard's arrows, Back, P, B.
  if (name == "replay_guide_pause_pad") return guide(0, 0);
  if (name == "replay_guide_pause_key") return guide(1, 0);
  if (name == "replay_guide_speed_pad") return guide(2, 1);
  if (name == "replay_guide_speed_key") return guide(3, 1);
  if (name == "replay_guide_info_pad") return guide(4, 2);
  if (name == "replay_guide_info_key") return guide(5, 2);
  if (name == "replay_guide_history_pad" || name == "replay_guide_history_key") return guide(6, 3);
  return PaintReplayTexture(name, words);
}

}  // namespace gumo::assetgen::match
