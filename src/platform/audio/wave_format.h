// Wave formats shared by the sound data reader, the mixer and the asset generator.
#pragma once
#include <cstdint>

namespace gumo::audio {

// Format tags of a RIFF "fmt " chunk.
inline constexpr uint16_t kWaveTagPcm = 1;
inline constexpr uint16_t kWaveTagAdpcm = 2;
inline constexpr uint16_t kWaveTagFloat = 3;
inline constexpr uint16_t kWaveTagWma2 = 0x161;
inline constexpr uint16_t kWaveTagWmaPro = 0x162;
inline constexpr uint16_t kWaveTagXma2 = 0x166;
inline constexpr uint16_t kWaveTagExtensible = 0xFFFE;

// The fixed part of a "fmt " chunk (16 bytes on disk, little-endian).
struct WaveFormat {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

}  // namespace gumo::audio
