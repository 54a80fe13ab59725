// Image layouts of the replay playback's overlays, shared by the views and the asset generator:
// the play-speed overlay's texture ("vosk/replay/replay.narc" member 0) and the glyphs of the
// playback time counter (member 37 of the scene archive); the size of the key guides.
#pragma once

namespace Gumo::P2P {

struct TexRect {
  int u, v, w, h;
};

struct ReplaySpeedArt {
  static constexpr const char* kArchive = "vosk/replay/replay.narc";
  static constexpr int kWidth = 1024, kHeight = 324;
  // The speed labels 0.5x, 0.75x, 1x, 1.5x, 2x, 2.5x, 3x for speed index 0..6.
  static constexpr TexRect Label(int index) { return {132 + 212 * (index % 4), 188 + 64 * (index / 4), 212, 64}; }
  static constexpr TexRect kPlayMark{0, 184, 120, 136};
  static constexpr TexRect kPauseBar{984, 188, 32, 136};
  static constexpr TexRect kPadBanner{0, 0, 1024, 88};
  static constexpr TexRect kKeyboardBanner{0, 92, 1024, 88};
};

struct TimecountArt {
  static constexpr int kMember = 37;
  static constexpr int kWidth = 512, kHeight = 128;
  // Cell 1..10: the digits 0..9; 11: the colon; 12: the full stop.
  static constexpr TexRect Cell(int k) { return k == 12 ? TexRect{340, 28, 36, 44} : TexRect{4 + 44 * (k - 1), 80, 36, 44}; }
  // The painted figures, outline included, lie in rows 3-38 of a cell.
  static constexpr int kFigureTop = 3, kFigureBottom = 39;
};

// A key guide of the replay viewer, on the screen and in its texture: narrow enough to end left of
// the first player's field in a match of two.
struct ReplayGuideArt {
  static constexpr float kWidth = 236, kHeight = 49;
};

}  // namespace Gumo::P2P
