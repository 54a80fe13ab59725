// RIFF sound files: the reader that validates a member of a sound bank and finds its format,
// audio data, loop region and packet or seek table, and a writer of PCM/float files (used by
// the asset generator, the tests and the fuzz seeds).
//
// Rules of the reader:
// - Every chunk is checked against the end of the data before it is read.
// - WAVE (PCM, ADPCM, IEEE float, extensible) and XWMA/XMA2 files are parsed; only PCM and float
//   can be played by the mixer. The entry points into the caller's data, which must stay alive.
// - Results are the HRESULT-style codes below; 0 is success.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/platform/audio/wave_format.h"

namespace gumo::audio {

inline constexpr uint32_t kWaveOk = 0;
inline constexpr uint32_t kWaveInvalidArg = 0x80070057;   // no data
inline constexpr uint32_t kWaveFail = 0x80004005;         // malformed
inline constexpr uint32_t kWaveEndOfFile = 0x80070026;    // a chunk runs past the end
inline constexpr uint32_t kWaveNotSupported = 0x80070032; // unknown or unaccepted format
inline constexpr uint32_t kWaveInvalidData = 0x8007000D;  // no audio data

struct WaveEntry {
  const uint8_t* format = nullptr;  // body of the "fmt " chunk
  uint32_t formatSize = 0;
  const uint8_t* data = nullptr;    // body of the "data" chunk
  uint32_t dataSize = 0;
  uint32_t loopStart = 0;   // frames
  uint32_t loopLength = 0;  // frames, 0 = no loop
  const uint8_t* table = nullptr;  // "dpds" (XWMA) or "seek" (XMA2) entries of 4 bytes
  uint32_t tableCount = 0;
  bool xwma = false;
  bool xma2 = false;
};

// Parses one RIFF file. On failure the entry is cleared.
uint32_t WaveFileReader(const uint8_t* data, size_t size, WaveEntry* entry);

// The fixed 16 bytes of the entry's format (zero when there is none).
WaveFormat EntryFormat(const WaveEntry& entry);
// The format tag, with an extensible format counted as its sub-format; 0 when there is none.
uint16_t EntryFormatTag(const WaveEntry& entry);
// Frames of audio in the entry (0 when the needed fields are 0).
uint32_t EntrySampleCount(const WaveEntry& entry);
// Readable name of a format tag for messages.
const char* WaveTagName(uint16_t tag);

struct WaveLoop {
  uint32_t start = 0;  // first frame of the loop
  uint32_t end = 0;    // last frame of the loop (inclusive)
};

// A RIFF WAVE file of PCM (8/16-bit) or IEEE float (32-bit) frames; with a loop, an "smpl" chunk.
std::vector<uint8_t> WriteWaveFile(const WaveFormat& format, const void* frames, uint32_t bytes,
                                   const WaveLoop* loop = nullptr);

}  // namespace gumo::audio
