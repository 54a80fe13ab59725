// Sound banks: every sound-effect bank, music cue and character voice bank that the audio
// manager loads, filled with short generated tones (assets/sound/sound.txt).
#include <array>
#include <cmath>
#include <sstream>

#include "src/platform/audio/wave.h"
#include "src/system/file/narc.h"
#include "src/system/sound/sound_names.h"
#include "tools/assetgen/gen_common.h"

namespace {

using namespace gumo;

// Turns each row of a text table into archives of synthesized WAV tones. The registered step
// parses a row into a Line, picks output paths by its kind, and has BankOf call Tone once per
// archive member. An "se" row yields one archive, while "bgm" and "voice" rows fan out over all
// cues or bank ids with shifted pitch. The first bad row or failed write stops the step.
struct Line {
  std::string kind, name;
  int entries = 0, hz = 0, ms = 0, rate = 0, bits = 0;
};

// A tone with a short fade in and out; a music phrase steps through four notes and loops whole.
std::vector<uint8_t> Tone(const Line& l, int index, bool phrase) {
  // The row check guarantees at least 8 frames (8000 Hz for 1 ms), so the division by frames and
  // the frames - 1 loop end stay valid.
  const int frames = l.rate * l.ms / 1000;
  const double base = l.hz * std::pow(2.0, index / 12.0);
  std::vector<uint8_t> pcm;
  for (int i = 0; i < frames; ++i) {
    double hz = base;
    // With 800 frames, i = 450 gives 1800 / 800 = 2, so the third note, 7 semitones up.
    if (phrase) hz *= std::pow(2.0, (std::array<int, 4>{0, 4, 7, 12})[size_t(i * 4 / frames)] / 12.0);
    // The ramp lasts 5 ms, 40 frames at 8000 Hz, and reaches zero at both ends to avoid clicks.
    const double edge = std::min(1.0, std::min(i, frames - 1 - i) / (0.005 * l.rate));
    const double v = 0.5 * edge * std::sin(2.0 * M_PI * hz * i / l.rate);
    if (l.bits == 8) {
      // 8-bit WAV samples are unsigned with silence at 128; 16-bit ones are signed, low byte
      // first.
      pcm.push_back(uint8_t(std::lround(128.0 + v * 127.0)));
    } else {
      const int16_t s = int16_t(std::lround(v * 32767.0));
      pcm.push_back(uint8_t(s & 0xFF));
      pcm.push_back(uint8_t((s >> 8) & 0xFF));
    }
  }
  audio::WaveFormat f{audio::kWaveTagPcm, 1, uint32_t(l.rate), 0, 0, uint16_t(l.bits)};
  audio::WaveLoop loop{0, uint32_t(frames - 1)};
  return audio::WriteWaveFile(f, pcm.data(), uint32_t(pcm.size()), phrase ? &loop : nullptr);
}

// Member i sounds i semitones above the row's pitch.
std::vector<uint8_t> BankOf(const Line& l, int entries, bool phrase) {
  std::vector<std::vector<uint8_t>> members;
  for (int i = 0; i < entries; ++i) members.push_back(Tone(l, i, phrase));
  return file::narc::Write(members, false);
}

assetgen::GenStepRegistrar reg("sound", 400, [](assetgen::GenContext& ctx) {
  std::string text;
  if (!ctx.ReadSource("sound/sound.txt", &text)) return false;
  std::istringstream in(text);
  std::string row;
  while (std::getline(in, row)) {
    if (row.empty() || row[0] == '#') continue;
    std::istringstream fields(row);
    Line l;
    if (!(fields >> l.kind >> l.name >> l.entries >> l.hz >> l.ms >> l.rate >> l.bits) ||
        l.entries < 0 || l.entries > 999 || l.hz <= 0 || l.ms <= 0 || l.rate < 8000 ||
        (l.bits != 8 && l.bits != 16)) {
      ctx.Error("bad line: " + row);
      return false;
    }
    bool ok = true;
    if (l.kind == "se") {
      ok = ctx.WriteFile("sound/se/" + l.name + ".narc", BankOf(l, l.entries, false));
    } else if (l.kind == "bgm") {
      // Music ignores the row's entry count, though the field must still be present.
      for (uint32_t cue = 0; ok && cue < sound::kBgmCueCount; ++cue) {
        Line c = l;
        c.hz = l.hz + int(cue) * 5;
        ok = ctx.WriteFile(sound::BgmPath(cue), BankOf(c, 1, true));
      }
    } else if (l.kind == "voice") {
      // Ids 24-47 are the alternate-language banks: the same character a fifth lower.
      for (uint32_t id = 0; ok && id < 2 * sound::kCharacterCount; ++id) {
        Line c = l;
        const uint32_t character = id % sound::kCharacterCount;
        c.hz = l.hz + int(character) * 7;
        // The character offset is added first, so 300 Hz for character 1 becomes 307, then 204
        // after integer division.
        if (id >= sound::kCharacterCount) c.hz = c.hz * 2 / 3;
        ok = ctx.WriteFile(sound::VoiceBankPath(id), BankOf(c, l.entries, false));
      }
    } else {
      ctx.Error("unknown kind: " + l.kind);
      return false;
    }
    if (!ok) return false;
  }
  return true;
});

}  // namespace
