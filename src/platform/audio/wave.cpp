/*
 * Parses a RIFF sound file held in memory, answers questions about the result, and writes simple
 * files of the same kind. Parsing rests on one chunk walker: it first finds the outer RIFF chunk,
 * then searches the range inside it again from its start for each tag, so the order of the inner
 * chunks does not matter. The result holds pointers into the input, and the query functions decode
 * the format bytes through them on demand. The writer lays out its loop chunk so that the reader
 * gets the same region back.
 */
#include "src/platform/audio/wave.h"

#include "src/platform/common/bytes.h"

namespace gumo::audio {
namespace {

// Packs the characters with the first in the low byte, so a tag compares equal to Le32 of the
// file's bytes: "RIFF" gives 0x46464952. The casts to uint8_t stop a signed char from spreading
// its sign bit.
constexpr uint32_t Tag(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}

// Trailing bytes of the wave sub-format GUIDs (KSDATAFORMAT_SUBTYPE_*).
constexpr uint64_t kGuidSuffix8 = 0xAA00008000100000ull;
constexpr uint32_t kGuidSuffix4 = 0x719B3800u;

struct Chunk {
  uint32_t tag = 0;
  const uint8_t* body = nullptr;
  uint32_t size = 0;
  bool pastEnd = false;  // the body runs past the end of the range
};

// Walks the chunks of [p, end) and stops at the first whose tag matches; a chunk head that
// would pass the end ends the walk.
bool FindChunk(const uint8_t* p, const uint8_t* end, uint32_t tag, Chunk* out) {
  // Eight bytes are a whole chunk head, so both Le32 reads and the body pointer stay within the
  // range.
  while (end - p >= 8) {
    Chunk c;
    c.tag = bytes::Le32(p);
    c.size = bytes::Le32(p + 4);
    c.body = p + 8;
    c.pastEnd = uint64_t(c.size) > uint64_t(end - c.body);
    // The match is tested before pastEnd, so a caller can tell a chunk that is cut short from one
    // that is absent.
    if (c.tag == tag) {
      *out = c;
      return true;
    }
    if (c.pastEnd) return false;
    // Chunks are padded to an even size; a pad byte missing at the very end is tolerated.
    uint64_t advance = 8 + uint64_t(c.size) + (c.size & 1);
    // With a 5-byte body the advance is 8 + 5 + 1 = 14; if only 13 bytes remain, p would pass the
    // end, and no further chunk can follow anyway.
    if (advance > uint64_t(end - p)) return false;
    p += advance;
  }
  return false;
}

// The sub-format GUID fills bytes 24 to 39 of the format. Its first four bytes carry the format
// tag and are read by the callers, so only the twelve after them are compared. The caller must
// have checked that 40 bytes exist.
bool ExtensibleSuffixOk(const uint8_t* fmt) {
  return bytes::Le64(fmt + 28) == kGuidSuffix8 && bytes::Le32(fmt + 36) == kGuidSuffix4;
}

}  // namespace

// Builds the result in a local entry and copies it out only at the end, so each failure after the
// reset leaves the caller's entry at its defaults.
uint32_t WaveFileReader(const uint8_t* data, size_t size, WaveEntry* entry) {
  if (entry == nullptr) return kWaveInvalidArg;
  *entry = WaveEntry{};
  if (data == nullptr) return kWaveInvalidArg;
  if (size < 34) return kWaveFail;
  const uint8_t* end = data + size;

  Chunk riff;
  if (!FindChunk(data, end, Tag("RIFF"), &riff) || riff.size < 4) return kWaveFail;
  // A RIFF size that reaches past the buffer is clipped, not refused; the inner chunks are then
  // checked against the clipped end.
  const uint8_t* riffEnd = riff.pastEnd ? end : riff.body + riff.size;
  // The declared size may be 4 or more while the buffer holds fewer bytes, so the real range is
  // checked before the form is read.
  if (riffEnd - riff.body < 4) return kWaveFail;
  uint32_t form = bytes::Le32(riff.body);
  bool xwma = form == Tag("XWMA");
  bool xma2 = false;
  if (form != Tag("WAVE") && !xwma) return kWaveFail;
  const uint8_t* inner = riff.body + 4;

  Chunk fmt;
  if (!FindChunk(inner, riffEnd, Tag("fmt "), &fmt)) return kWaveFail;
  if (fmt.pastEnd) return kWaveEndOfFile;
  if (fmt.size < 16) return kWaveFail;
  const uint16_t tag = bytes::Le16(fmt.body);
  // PCM and float need only the 16 fixed bytes. The other formats must also hold the extension
  // size at offset 16 and the whole extension it announces.
  if (tag != kWaveTagPcm && tag != kWaveTagFloat) {
    if (fmt.size < 18 || fmt.size < 18u + bytes::Le16(fmt.body + 16)) return kWaveFail;
    const uint16_t ext = bytes::Le16(fmt.body + 16);
    switch (tag) {
      case kWaveTagAdpcm:
        // The minimum is the 18-byte head plus the 32 extension bytes; the cases below add up the
        // same way, 18 + 34 = 52 and 18 + 22 = 40.
        if (fmt.size < 50 || ext < 32) return kWaveFail;
        break;
      case kWaveTagWma2:
      case kWaveTagWmaPro:
        xwma = true;
        break;
      case kWaveTagXma2:
        if (fmt.size < 52 || ext < 34) return kWaveFail;
        xma2 = true;
        break;
      case kWaveTagExtensible: {
        if (fmt.size < 40 || ext < 22) return kWaveFail;
        if (!ExtensibleSuffixOk(fmt.body)) return kWaveNotSupported;
        uint32_t sub = bytes::Le32(fmt.body + 24);
        // A compressed sub-format sets the same flag as the plain tag, so the loop and table steps
        // below treat both alike.
        if (sub == kWaveTagWma2 || sub == kWaveTagWmaPro) xwma = true;
        else if (sub != kWaveTagPcm && sub != kWaveTagFloat) return kWaveNotSupported;
        break;
      }
      default:
        return kWaveNotSupported;
    }
  }

  Chunk dat;
  if (!FindChunk(inner, riffEnd, Tag("data"), &dat) || dat.size == 0) return kWaveInvalidData;
  if (dat.pastEnd) return kWaveEndOfFile;

  WaveEntry e;
  e.format = fmt.body;
  e.formatSize = fmt.size;
  e.data = dat.body;
  e.dataSize = dat.size;
  e.xwma = xwma;
  e.xma2 = xma2;

  // Loop region.
  if (!xwma) {
    // Sources of the loop in rising order of weight: "smpl" is read only if "wsmp" gave no loop,
    // and the XMA2 format fields replace either. XWMA entries get no loop.
    bool found = false;
    Chunk w;
    if (FindChunk(inner, riffEnd, Tag("wsmp"), &w) && !w.pastEnd && w.size >= 20) {
      // Body: u32 own size, ..., u32 loop count at 16; loops of 16 bytes from the own size.
      // A loop list that does not lie wholly inside the chunk makes the chunk count for nothing.
      uint32_t count = bytes::Le32(w.body + 16);
      uint32_t first = bytes::Le32(w.body);
      // With first = 20 and count = 1 the list ends at 36, so a 36-byte chunk passes. The 64-bit
      // sum matters: a count of 0x10000000 times 16 would wrap to 0 in 32 bits.
      const bool listInside = uint64_t(first) + uint64_t(count) * 16 <= w.size;
      for (uint32_t i = 0; listInside && i < count; ++i) {
        const uint8_t* loop = w.body + first + size_t(i) * 16;
        if (bytes::Le32(loop + 4) < 2) {  // forward or release loop
          // This chunk stores a start and a length, while "smpl" below stores a start and a last
          // frame.
          e.loopStart = bytes::Le32(loop + 8);
          e.loopLength = bytes::Le32(loop + 12);
          found = true;
          break;
        }
      }
    }
    Chunk s;
    if (!found && FindChunk(inner, riffEnd, Tag("smpl"), &s) && !s.pastEnd && s.size >= 36) {
      uint32_t count = bytes::Le32(s.body + 28);
      // The size check above keeps the subtraction from wrapping. A 60-byte body leaves 24 bytes,
      // room for one loop.
      if (count != 0 && uint64_t(count) * 24 <= uint64_t(s.size) - 36) {
        for (uint32_t i = 0; i < count; ++i) {
          const uint8_t* loop = s.body + 36 + size_t(i) * 24;
          // Only the first loop of type 0 is used; even if its region turns out empty, later ones
          // are not tried.
          if (bytes::Le32(loop + 4) == 0) {
            // Start 100 and last 199 give a length of 100.
            uint32_t start = bytes::Le32(loop + 8);
            uint32_t last = bytes::Le32(loop + 12);
            e.loopStart = start;
            // The region is inclusive of its last frame: length = last - start + 1. A region
            // whose last frame lies before its first one is no loop.
            e.loopLength = last >= start ? last - start + 1 : 0;
            if (e.loopLength == 0) e.loopStart = 0;
            break;
          }
        }
      }
    }
    // The 52-byte minimum checked for this tag covers both reads. They happen even when the fields
    // are 0, which clears a loop found above.
    if (xma2) {
      e.loopStart = bytes::Le32(fmt.body + 40);
      e.loopLength = bytes::Le32(fmt.body + 44);
    }
  }

  // Packet or seek table.
  if (xwma || xma2) {
    Chunk t;
    // A missing table is no error and leaves tableCount at 0, but one that is cut short or not
    // made of whole 4-byte entries fails the file.
    if (FindChunk(inner, riffEnd, xwma ? Tag("dpds") : Tag("seek"), &t)) {
      if (t.pastEnd) return kWaveEndOfFile;
      if (t.size % 4 != 0) return kWaveFail;
      e.table = t.body;
      e.tableCount = t.size / 4;
    }
  }
  *entry = e;
  return kWaveOk;
}

WaveFormat EntryFormat(const WaveEntry& e) {
  WaveFormat f;
  if (e.format == nullptr || e.formatSize < 16) return f;
  f.tag = bytes::Le16(e.format);
  f.channels = bytes::Le16(e.format + 2);
  f.sampleRate = bytes::Le32(e.format + 4);
  f.avgBytesPerSec = bytes::Le32(e.format + 8);
  f.blockAlign = bytes::Le16(e.format + 12);
  f.bitsPerSample = bytes::Le16(e.format + 14);
  return f;
}

// Repeats the reader's size and GUID checks, so an entry filled in some other way is not read past
// its formatSize.
uint16_t EntryFormatTag(const WaveEntry& e) {
  if (e.format == nullptr || e.formatSize < 16) return 0;
  uint16_t tag = bytes::Le16(e.format);
  if (tag != kWaveTagExtensible) return tag;
  if (e.formatSize < 40 || bytes::Le16(e.format + 16) < 22 || !ExtensibleSuffixOk(e.format)) return 0;
  uint32_t sub = bytes::Le32(e.format + 24);
  return sub > 0xFFFF ? 0 : uint16_t(sub);
}

uint32_t EntrySampleCount(const WaveEntry& e) {
  const WaveFormat f = EntryFormat(e);
  const uint16_t tag = EntryFormatTag(e);
  switch (tag) {
    case kWaveTagAdpcm: {
      if (e.formatSize < 20 || f.blockAlign == 0 || f.channels == 0) return 0;
      uint32_t perBlock = bytes::Le16(e.format + 18);
      uint64_t n = uint64_t(e.dataSize / f.blockAlign) * perBlock;
      uint32_t rest = e.dataSize % f.blockAlign;
      // A partial block counts once it holds the 7 header bytes per channel, which carry two
      // samples; each later byte carries two more. So the frames are (rest - 7 * channels) * 2 /
      // channels + 2, which is rest * 2 / channels - 12. A mono rest of 20 bytes gives 28.
      if (rest >= 7u * f.channels) n += uint64_t(rest) * 2 / f.channels - 12;
      return uint32_t(n);
    }
    case kWaveTagWma2:
    case kWaveTagWmaPro:
      if (e.tableCount == 0 || f.channels == 0) return 0;
      // The last table entry is taken as the running total of decoded bytes at 2 bytes per sample:
      // 176400 with two channels gives 44100 frames.
      return bytes::Le32(e.table + 4 * size_t(e.tableCount - 1)) / (uint32_t(f.channels) * 2);
    case kWaveTagXma2:
      return e.formatSize >= 52 ? bytes::Le32(e.format + 24) : 0;
    default:
      if (f.bitsPerSample == 0 || f.channels == 0) return 0;
      // The product is widened first, since dataSize * 8 passes 32 bits from 512 MiB up.
      return uint32_t(uint64_t(e.dataSize) * 8 / (uint64_t(f.bitsPerSample) * f.channels));
  }
}

const char* WaveTagName(uint16_t tag) {
  switch (tag) {
    case kWaveTagPcm: return "PCM";
    case kWaveTagAdpcm: return "ADPCM";
    case kWaveTagFloat: return "IEEE float";
    case kWaveTagWma2: return "XWMA (WMA 2)";
    case kWaveTagWmaPro: return "XWMA (WMA Pro)";
    case kWaveTagXma2: return "XMA2";
    case kWaveTagExtensible: return "extensible";
    default: return "unknown";
  }
}

namespace {
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& o, uint16_t v) {
  o.push_back(uint8_t(v));
  o.push_back(uint8_t(v >> 8));
}
void PutTag(std::vector<uint8_t>& o, const char* t) {
  for (int i = 0; i < 4; ++i) o.push_back(uint8_t(t[i]));
}
}  // namespace

// Builds the file in memory in order, with the RIFF size written as 0 and filled in once the total
// is known.
std::vector<uint8_t> WriteWaveFile(const WaveFormat& f, const void* frames, uint32_t bytes,
                                   const WaveLoop* loop) {
  std::vector<uint8_t> o;
  PutTag(o, "RIFF");
  Put32(o, 0);  // patched below
  PutTag(o, "WAVE");
  PutTag(o, "fmt ");
  Put32(o, 16);
  // A zero blockAlign or byte rate is derived: 2 channels of 16 bits give 4, and at 44100 Hz
  // 176400 bytes per second.
  uint16_t align = f.blockAlign ? f.blockAlign : uint16_t(f.channels * (f.bitsPerSample / 8));
  Put16(o, f.tag);
  Put16(o, f.channels);
  Put32(o, f.sampleRate);
  Put32(o, f.avgBytesPerSec ? f.avgBytesPerSec : f.sampleRate * align);
  Put16(o, align);
  Put16(o, f.bitsPerSample);
  if (loop != nullptr) {
    PutTag(o, "smpl");
    // 36 fixed bytes plus one loop of 24. The count lands at offset 28 and the loop at 36, where
    // WaveFileReader looks for them.
    Put32(o, 36 + 24);
    for (int i = 0; i < 7; ++i) Put32(o, 0);  // manufacturer .. SMPTE offset
    Put32(o, 1);                               // loop count
    Put32(o, 0);                               // sampler data
    Put32(o, 0);                               // cue id
    Put32(o, 0);                               // type: forward
    Put32(o, loop->start);
    Put32(o, loop->end);
    Put32(o, 0);  // fraction
    Put32(o, 0);  // play count: for ever
  }
  PutTag(o, "data");
  Put32(o, bytes);
  const uint8_t* p = static_cast<const uint8_t*>(frames);
  if (bytes != 0) o.insert(o.end(), p, p + bytes);
  // The pad byte keeps the chunk even. It counts in the RIFF size below but not in the data size
  // above.
  if (bytes & 1) o.push_back(0);
  uint32_t riffSize = uint32_t(o.size() - 8);
  for (int i = 0; i < 4; ++i) o[4 + i] = uint8_t(riffSize >> (8 * i));
  return o;
}

}  // namespace gumo::audio
