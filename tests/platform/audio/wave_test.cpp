/*
 * Assembles sound files byte by byte and checks what the reader makes of them. Small helpers nest:
 * Put16 and Put32 write little-endian fields, Fmt, Extensible, Smpl and Wsmp build chunk bodies,
 * Chunk adds tag and size, and Riff wraps the chunks into a file. Cases lists such files with the
 * expected result, and one test runs them all. The remaining tests cover a null input, a leading
 * chunk, a round trip through WriteWaveFile and the sub-format lookup.
 */
#include "src/platform/audio/wave.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gumo::audio {
namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(uint8_t(v >> (8 * i)));
}
void Put16(Bytes& o, uint16_t v) {
  o.push_back(uint8_t(v));
  o.push_back(uint8_t(v >> 8));
}
// A negative sizeField writes the real body size; another value lets the header lie about it. The
// pad byte after an odd body is not counted: 5 bytes give a size field of 5 and a chunk of 14
// bytes.
Bytes Chunk(const char* tag, const Bytes& body, int64_t sizeField = -1) {
  Bytes o(tag, tag + 4);
  Put32(o, sizeField < 0 ? uint32_t(body.size()) : uint32_t(sizeField));
  o.insert(o.end(), body.begin(), body.end());
  if (body.size() & 1) o.push_back(0);
  return o;
}
Bytes Riff(const char* form, const std::vector<Bytes>& chunks) {
  Bytes body(form, form + 4);
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return Chunk("RIFF", body);
}
// Without ext the body ends after 16 bytes; with it a size field makes 18, and totalSize adds
// zeros behind but never cuts. Fmt(2, 1, 4, 32, 50) is thus 18 + 32 bytes, and its block align is
// 4 / 8 = 0 by integer division.
Bytes Fmt(uint16_t tag, uint16_t channels = 1, uint16_t bits = 16, int ext = -1,
          size_t totalSize = 16) {
  Bytes f;
  Put16(f, tag);
  Put16(f, channels);
  Put32(f, 22050);
  Put32(f, 22050 * channels * bits / 8);
  Put16(f, uint16_t(channels * bits / 8));
  Put16(f, bits);
  if (ext >= 0) Put16(f, uint16_t(ext));
  f.resize(std::max(f.size(), totalSize), 0);
  return f;
}
// The body is 18 + 22 = 40 bytes whatever ext says, so a smaller ext tests the field alone.
Bytes Extensible(uint32_t sub, bool goodGuid, uint16_t ext = 22) {
  Bytes f = Fmt(kWaveTagExtensible, 1, 16, ext, 16);
  Put16(f, 16);    // valid bits
  Put32(f, 4);     // channel mask
  Put32(f, sub);   // GUID data1
  Put16(f, 0);
  Put16(f, 0x10);
  Bytes tail = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  // Changing just the last byte shows that the reader compares the GUID to its end.
  if (!goodGuid) tail[7] = 0x72;
  f.insert(f.end(), tail.begin(), tail.end());
  return f;
}
// The loop count sits at offset 28, and the loops follow at 36 with 24 bytes apiece. The end field
// is the last sample played, so a loop from 100 to 199 is 100 long.
Bytes Smpl(uint32_t type, uint32_t start, uint32_t end, uint32_t count = 1) {
  Bytes b(28, 0);
  Put32(b, count);
  Put32(b, 0);
  for (uint32_t i = 0; i < count; ++i) {
    Put32(b, 0);
    Put32(b, type);
    Put32(b, start);
    Put32(b, end);
    Put32(b, 0);
    Put32(b, 0);
  }
  return b;
}
// One 16-byte loop follows the 20-byte header whatever count says, so a count above 1 claims more
// than the 36 bytes hold. Unlike in Smpl, the last field is a length, not an end.
Bytes Wsmp(uint32_t type, uint32_t start, uint32_t length, uint32_t count = 1) {
  Bytes b;
  Put32(b, 20);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, count);
  Put32(b, 16);
  Put32(b, type);
  Put32(b, start);
  Put32(b, length);
  return b;
}
const Bytes kAudio(800, 0x11);

// The loop and table fields are compared only when result is kWaveOk.
struct Case {
  std::string name;
  Bytes file;
  uint32_t result;
  uint32_t loopStart = 0;
  uint32_t loopLength = 0;
  uint32_t tableCount = 0;
};

std::vector<Case> Cases() {
  std::vector<Case> c;
  c.push_back({"pcm", Riff("WAVE", {Chunk("fmt ", Fmt(1)), Chunk("data", kAudio)}), kWaveOk});
  c.push_back({"float", Riff("WAVE", {Chunk("fmt ", Fmt(3, 1, 32)), Chunk("data", kAudio)}),
               kWaveOk});
  c.push_back({"smpl 100..199", Riff("WAVE", {Chunk("fmt ", Fmt(1)), Chunk("smpl", Smpl(0, 100, 199)),
                                              Chunk("data", kAudio)}), kWaveOk, 100, 100});
  c.push_back({"smpl skips non-forward loops",
               Riff("WAVE", {Chunk("fmt ", Fmt(1)), Chunk("smpl", Smpl(1, 5, 9)),
                             Chunk("data", kAudio)}), kWaveOk, 0, 0});
  c.push_back({"smpl end before start is no loop",
               Riff("WAVE", {Chunk("fmt ", Fmt(1)), Chunk("smpl", Smpl(0, 300, 100)),
                             Chunk("data", kAudio)}), kWaveOk, 0, 0});
  Bytes shortSmpl = Smpl(0, 1, 2);
  shortSmpl.resize(50);  // the loop list does not fit
  c.push_back({"smpl loop list past the chunk",
               Riff("WAVE", {Chunk("fmt ", Fmt(1)), Chunk("smpl", shortSmpl), Chunk("data", kAudio)}),
               kWaveOk, 0, 0});
  c.push_back({"wsmp gives start and length", Riff("WAVE", {Chunk("fmt ", Fmt(1)),
               Chunk("wsmp", Wsmp(0, 100, 50)), Chunk("data", kAudio)}), kWaveOk, 100, 50});
  c.push_back({"wsmp wins over smpl", Riff("WAVE", {Chunk("fmt ", Fmt(1)), Chunk("smpl", Smpl(0, 1, 2)),
               Chunk("wsmp", Wsmp(1, 7, 8)), Chunk("data", kAudio)}), kWaveOk, 7, 8});
  // The list claims two loops but holds one: the chunk is passed over and the smpl loop counts.
  c.push_back({"wsmp loop list past the chunk", Riff("WAVE", {Chunk("fmt ", Fmt(1)), Chunk("smpl", Smpl(0, 1, 2)),
               Chunk("wsmp", Wsmp(1, 7, 8, 2)), Chunk("data", kAudio)}), kWaveOk, 1, 2});
  c.push_back({"wsmp loop list past the chunk, no smpl", Riff("WAVE", {Chunk("fmt ", Fmt(1)),
               Chunk("wsmp", Wsmp(0, 7, 8, 3)), Chunk("data", kAudio)}), kWaveOk, 0, 0});
  c.push_back({"33 bytes", Bytes(33, 0), kWaveFail});
  c.push_back({"no RIFF", Chunk("LIST", Bytes(40, 0)), kWaveFail});
  c.push_back({"wrong form", Riff("AVI ", {Chunk("fmt ", Fmt(1)), Chunk("data", kAudio)}), kWaveFail});
  c.push_back({"short fmt", Riff("WAVE", {Chunk("fmt ", Bytes(14, 0)), Chunk("data", kAudio)}), kWaveFail});
  c.push_back({"no fmt", Riff("WAVE", {Chunk("junk", Bytes(30, 0)), Chunk("data", kAudio)}), kWaveFail});
  // The size field claims 5000 bytes where 16 follow, which is reported as end of file and not as
  // a malformed fmt.
  c.push_back({"fmt past the end", Riff("WAVE", {Chunk("fmt ", Fmt(1), 5000)}), kWaveEndOfFile});
  c.push_back({"no data", Riff("WAVE", {Chunk("fmt ", Fmt(1)), Chunk("junk", Bytes(30, 0))}),
               kWaveInvalidData});
  c.push_back({"empty data", Riff("WAVE", {Chunk("fmt ", Fmt(1)), Chunk("data", {}), Chunk("junk", Bytes(30, 0))}),
               kWaveInvalidData});
  Bytes truncated = Riff("WAVE", {Chunk("fmt ", Fmt(1)), Chunk("data", kAudio)});
  // The data header still claims 800 bytes, but 790 are left.
  truncated.resize(truncated.size() - 10);
  c.push_back({"data past the end", truncated, kWaveEndOfFile});
  c.push_back({"unknown tag", Riff("WAVE", {Chunk("fmt ", Fmt(0x55, 1, 16, 0, 18)), Chunk("data", kAudio)}),
               kWaveNotSupported});
  // The body has 50 bytes here and in the next case; only the extension size differs, so 32 is
  // accepted and 30 is not.
  c.push_back({"adpcm short extension", Riff("WAVE", {Chunk("fmt ", Fmt(2, 1, 4, 30, 50)), Chunk("data", kAudio)}),
               kWaveFail});
  c.push_back({"adpcm", Riff("WAVE", {Chunk("fmt ", Fmt(2, 1, 4, 32, 50)), Chunk("data", kAudio)}), kWaveOk});
  // 18 + 40 = 58 bytes would be needed, but the chunk has 50.
  c.push_back({"extension larger than fmt", Riff("WAVE", {Chunk("fmt ", Fmt(2, 1, 4, 40, 50)), Chunk("data", kAudio)}),
               kWaveFail});
  c.push_back({"extensible pcm", Riff("WAVE", {Chunk("fmt ", Extensible(1, true)), Chunk("data", kAudio)}), kWaveOk});
  c.push_back({"extensible extension 20", Riff("WAVE", {Chunk("fmt ", Extensible(1, true, 20)), Chunk("data", kAudio)}),
               kWaveFail});
  c.push_back({"extensible foreign GUID", Riff("WAVE", {Chunk("fmt ", Extensible(1, false)), Chunk("data", kAudio)}),
               kWaveNotSupported});
  c.push_back({"extensible adpcm", Riff("WAVE", {Chunk("fmt ", Extensible(2, true)), Chunk("data", kAudio)}),
               kWaveNotSupported});
  // A table entry is 4 bytes, so 12 bytes make 3 entries, while the 10 bytes further down leave a
  // remainder and fail the file.
  c.push_back({"xwma with table", Riff("XWMA", {Chunk("fmt ", Fmt(0x161, 2, 16, 0, 18)),
               Chunk("dpds", Bytes(12, 1)), Chunk("data", kAudio)}), kWaveOk, 0, 0, 3});
  c.push_back({"xwma without table", Riff("XWMA", {Chunk("fmt ", Fmt(0x161, 2, 16, 0, 18)),
               Chunk("data", kAudio)}), kWaveOk, 0, 0, 0});
  c.push_back({"dpds of 10 bytes", Riff("XWMA", {Chunk("fmt ", Fmt(0x161, 2, 16, 0, 18)),
               Chunk("dpds", Bytes(10, 1)), Chunk("data", kAudio)}), kWaveFail});
  Bytes xma = Fmt(0x166, 2, 16, 34, 52);
  // Both values are little-endian 32-bit fields whose upper bytes Fmt left at zero, so setting the
  // low byte is enough.
  xma[40] = 9;  // loop begin
  xma[44] = 4;  // loop length
  c.push_back({"xma2 loop from the format", Riff("WAVE", {Chunk("fmt ", xma), Chunk("seek", Bytes(8, 0)),
               Chunk("data", kAudio)}), kWaveOk, 9, 4, 2});
  return c;
}

TEST(WaveFileReader, Cases) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    WaveEntry e;
    e.dataSize = 1234;  // must be cleared on failure
    uint32_t r = WaveFileReader(c.file.data(), c.file.size(), &e);
    EXPECT_EQ(r, c.result) << std::hex << r;
    if (r != kWaveOk) {
      EXPECT_EQ(e.dataSize, 0u);
      EXPECT_EQ(e.data, nullptr);
      continue;
    }
    EXPECT_EQ(e.loopStart, c.loopStart);
    EXPECT_EQ(e.loopLength, c.loopLength);
    EXPECT_EQ(e.tableCount, c.tableCount);
    EXPECT_EQ(e.dataSize, kAudio.size());
    ASSERT_NE(e.data, nullptr);
    // The entry points into the caller's buffer, so the file bytes must outlive it.
    EXPECT_GE(e.data, c.file.data());
    EXPECT_LE(e.data + e.dataSize, c.file.data() + c.file.size());
  }
}

TEST(WaveFileReader, NoDataIsAnInvalidArgument) {
  WaveEntry e;
  EXPECT_EQ(WaveFileReader(nullptr, 100, &e), kWaveInvalidArg);
}

TEST(WaveFileReader, FindsRiffAfterOtherChunks) {
  // A 6-byte body needs no padding, so RIFF starts at offset 14.
  Bytes file = Chunk("JUNK", Bytes(6, 0));
  Bytes riff = Riff("WAVE", {Chunk("fmt ", Fmt(1)), Chunk("data", kAudio)});
  file.insert(file.end(), riff.begin(), riff.end());
  WaveEntry e;
  EXPECT_EQ(WaveFileReader(file.data(), file.size(), &e), kWaveOk);
}

TEST(WaveWriter, RoundTripsFormatLoopAndSampleCount) {
  const int16_t frames[] = {1, -1, 2, -2, 3, -3, 4, -4};
  // The two zeros are left to be derived: blockAlign reads back as 2 * 16 / 8 = 4, and the 16
  // bytes of frames make 4 samples per channel.
  WaveFormat f{kWaveTagPcm, 2, 44100, 0, 0, 16};
  WaveLoop loop{1, 2};
  Bytes file = WriteWaveFile(f, frames, sizeof frames, &loop);
  WaveEntry e;
  ASSERT_EQ(WaveFileReader(file.data(), file.size(), &e), kWaveOk);
  WaveFormat g = EntryFormat(e);
  EXPECT_EQ(g.channels, 2);
  EXPECT_EQ(g.sampleRate, 44100u);
  EXPECT_EQ(g.blockAlign, 4);
  EXPECT_EQ(EntryFormatTag(e), kWaveTagPcm);
  EXPECT_EQ(EntrySampleCount(e), 4u);
  EXPECT_EQ(e.loopStart, 1u);
  EXPECT_EQ(e.loopLength, 2u);
}

TEST(WaveEntry, ExtensibleCountsAsItsSubFormat) {
  Bytes file = Riff("WAVE", {Chunk("fmt ", Extensible(3, true)), Chunk("data", kAudio)});
  WaveEntry e;
  ASSERT_EQ(WaveFileReader(file.data(), file.size(), &e), kWaveOk);
  EXPECT_EQ(EntryFormatTag(e), kWaveTagFloat);
}

}  // namespace
}  // namespace gumo::audio
