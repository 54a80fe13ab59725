// The textures of the match scene archive that the in-match menus and the replay overlays read:
// the set counter's plate (member 41) and match-point mark (34), and the replay's button guides
// and version plate (46-58, src/game/view/replay_info.h). Guides show their picture in the first
// 406 x 49 texels; the version plate is read from x = 106, 512 texels wide.
#include <map>

#include "tools/assetgen/art.h"
#include "tools/assetgen/match_art.h"

namespace gumo::assetgen::match {
namespace {

using namespace art;

std::vector<uint8_t> SetPlate() {
  Canvas c(128, 64);
  const Sdf plate = RoundRect(1, 1, 105, 35, 12);
  c.Fill(plate, Hex(0xFFD040), 0, 0, 106, 36);
  c.Fill(Grow(plate, -3), [](float, float y) { return Mix(Hex(0x2A3A66), Hex(0x101830), y / 36.0f); }, 0, 0, 106, 36);
  return ToDds(c, Encoding::kBc3);
}

std::vector<uint8_t> MatchPointMark() {
  Canvas c(256, 64);
  const Sdf badge = RoundRect(4, 6, 252, 58, 24);
  c.Fill(Grow(badge, 3), Rgba{1, 0.3f, 0.2f, 0.35f}, 0, 0, 256, 64);
  c.Fill(badge, [](float, float y) { return Mix(Hex(0xFF6040), Hex(0xB01828), (y - 6) / 52.0f); }, 0, 0, 256, 64);
  FontText(c, "MATCH POINT", 128, 32, 34, Hex(0xFFFFFF), 1, 2, Hex(0x601010));
  return ToDds(c, Encoding::kBc3);
}

// A guide line: a dark band with the button's cap and what it does.
std::vector<uint8_t> Guide(const std::string& button, const std::string& action) {
  Canvas c(512, 64);
  c.Fill(RoundRect(0, 2, 404, 47, 12), Rgba{0.02f, 0.04f, 0.10f, 0.72f}, 0, 0, 406, 49);
  const float w = std::max(44.0f, FontTextWidth(button, 28) + 22);
  const Sdf cap = RoundRect(12, 8, 12 + w, 41, 9);
  c.Fill(cap, Hex(0xE8ECF4), 0, 0, 406, 49);
  FontText(c, button, 12 + w / 2, 25, 28, Hex(0x18203A));
  FontText(c, action, 26 + w, 25, 30, Hex(0xFFFFFF), 0);
  return ToDds(c, Encoding::kBc3);
}

std::vector<uint8_t> VersionPlate() {
  Canvas c(1024, 64);
  c.Fill(RoundRect(106, 4, 640, 46, 14), Rgba{0.02f, 0.04f, 0.10f, 0.72f}, 106, 0, 618, 49);
  c.Fill(Segment(112, 44, 400, 44, 1.5f), Rgba{1, 0.82f, 0.25f, 0.9f}, 106, 0, 618, 49);
  return ToDds(c, Encoding::kBc3);
}

}  // namespace

std::vector<uint8_t> PaintMenuTexture(const std::string& name) {
  static const std::map<std::string, std::vector<uint8_t> (*)()> kPainters = {
      {"set_plate", &SetPlate},
      {"match_point_mark", &MatchPointMark},
      {"replay_version_plate", &VersionPlate},
      {"replay_guide_pause_pad", [] { return Guide("A", "Pause"); }},
      {"replay_guide_pause_key", [] { return Guide("Space", "Pause"); }},
      {"replay_guide_speed_pad", [] { return Guide("\u25C0 \u25B6", "Slower / Faster"); }},
      {"replay_guide_speed_key", [] { return Guide("\u2190 \u2192", "Slower / Faster"); }},
      {"replay_guide_info_pad", [] { return Guide("Back", "Player Info"); }},
      {"replay_guide_info_key", [] { return Guide("P", "Player Info"); }},
      {"replay_guide_history_pad", [] { return Guide("B", "Close History"); }},
      {"replay_guide_history_key", [] { return Guide("B", "Close History"); }},
  };
  const auto it = kPainters.find(name);
  return it != kPainters.end() ? it->second() : std::vector<uint8_t>{};
}

}  // namespace gumo::assetgen::match
