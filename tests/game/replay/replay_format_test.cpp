/*
 * Checks the replay image code from the smallest piece up: run-length streams, packed events,
 * header comparison, player entries, byte-order conversion and the checked reader. Most tests
 * start from a synthetic replay, change chosen bytes at the named header, entry or round offsets,
 * and compare the result byte by byte or against hand-computed values. Conversion and loading are
 * tested together because the reader accepts both byte orders and must give the native image for
 * either. The last test sends the same conversion through the save system's worker, which needs
 * the replay hooks installed first and must be idle before its record is read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "src/game/replay/replay_format.h"
#include "src/system/save/data_convert.h"
#include "tests/game/replay/synthetic_replay.h"

namespace Gumo::Replay {
namespace {

// A value that repeats is stored with bit 7 set, followed by the number of further frames. 300
// frames of 5 therefore become 133, 255 (1 + 255 = 256 frames) and 133, 43 (1 + 43 = 44 frames). A
// value that lasts one frame is a single plain byte, so the changing sequence encodes to itself.
TEST(ReplayStream, LongRunsSplitAt256Frames) {
  const std::vector<u8> values(300, 5);
  EXPECT_EQ(EncodeStream(values), (std::vector<u8>{5 | 128, 255, 5 | 128, 43}));
  const std::vector<u8> changing{1, 2, 3, 2, 1};
  EXPECT_EQ(EncodeStream(changing), changing);
}

TEST(ReplayStream, ReaderGivesBackEveryFrameThenZeroAndFinished) {
  std::vector<u8> values;
  for (int i = 0; i < 2000; ++i) values.push_back(static_cast<u8>((i / 7) % 3 == 0 ? 9 : i % 128));
  // 700 equal frames need more than two full runs (256 + 256 + 188), so the reader must carry a
  // value across run boundaries.
  values.insert(values.end(), 700, 17);
  const std::vector<u8> coded = EncodeStream(values);
  EXPECT_EQ(CountStreamFrames(coded.data(), static_cast<u32>(coded.size())), values.size());
  StreamReader r(coded.data(), static_cast<u32>(coded.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(r.Next(), values[i]) << "frame " << i;
    // Reading the last frame does not finish the stream; only the read past the end does. A loop
    // that tests IsFinished after Next therefore handles every real frame.
    ASSERT_FALSE(r.IsFinished());
  }
  EXPECT_EQ(r.Next(), 0);
  EXPECT_TRUE(r.IsFinished());
  EXPECT_EQ(r.Next(), 0);
  // A marked value whose repeat byte is cut off holds for one frame.
  const u8 cut[] = {3 | 128};
  StreamReader c(cut, 1);
  EXPECT_EQ(c.Next(), 3);
  EXPECT_EQ(c.Next(), 0);
  EXPECT_TRUE(c.IsFinished());
}

// Frames are packed relative to a base, here 1000, and the same base must be passed to decode
// them: 1234 is stored as 234 in the low 13 bits. The start is kept as a distance in steps of 8
// frames, so 34 frames become 4 steps and the decoded start is 1202 instead of 1200.
TEST(ReplayEvents, PackAndDecodeWithCaps) {
  ReplayEvent e{1234, 1200, 2, 500, 12, 9, 3};
  u32 w0 = 0, w1 = 0;
  PackEvent(e, 1000, &w0, &w1);
  EXPECT_EQ(w0 & 0x1FFF, 234u);
  EXPECT_EQ(w1 >> 18, 0u);
  ReplayEvent d = DecodeEvent(w0, w1, 1000);
  EXPECT_EQ(d.frame, 1234u);
  EXPECT_EQ(d.startFrame, 1234u - 32);  // 34 frames stored as 4 steps of 8
  EXPECT_EQ(d.player, 2u);
  EXPECT_EQ(d.amount, 500u);
  EXPECT_EQ(d.count, 12u);
  EXPECT_EQ(d.detail, 9u);
  EXPECT_EQ(d.kind, 3u);

  // Every field is beyond its range and must be clamped, not masked: player 9 gives 3, where its
  // low two bits would give 1. The frame stops at 1000 + 8191 = 9191, and the span of 10000 is
  // capped to 511, which is 63 whole steps or 504 frames, giving a start of 8687.
  ReplayEvent big{10000, 0, 9, 99999, 500, 77, 12};
  PackEvent(big, 1000, &w0, &w1);  // 9000 frames later
  d = DecodeEvent(w0, w1, 1000);
  EXPECT_EQ(d.frame, 1000u + 8191);
  EXPECT_EQ(d.startFrame, d.frame - 8 * 63);  // span capped to 511 first
  EXPECT_EQ(d.player, 3u);
  EXPECT_EQ(d.amount, 16383u);
  EXPECT_EQ(d.count, 127u);
  EXPECT_EQ(d.detail, 31u);
  EXPECT_EQ(d.kind, 7u);
}

TEST(ReplayHeader, SameReplayIgnoresListFlagsAndOrigin) {
  std::vector<u8> a = Testing::MakeSyntheticReplay(2, 1, 10);
  std::vector<u8> b = a;
  Put32(b.data() + Hdr::kListFlags, 3);
  b[Hdr::kOrigin] = 1;
  EXPECT_TRUE(IsSameReplay(a.data(), b.data()));
  EXPECT_TRUE(IsOwnReplay(a.data()));
  EXPECT_FALSE(IsOwnReplay(b.data()));
  // Bytes after a name's terminator do not count; the name itself does.
  const u32 name1 = Hdr::kSummaries + Sum::kSize + Sum::kName;
  // Unit 17 is the last of the 18. The next line ends a non-empty name at unit 16, so the 'x'
  // always lies behind a terminator.
  Put16(b.data() + name1 + 2 * 17, 'x');
  if (Get16(b.data() + name1) != 0) Put16(b.data() + name1 + 2 * 16, 0);
  EXPECT_TRUE(IsSameReplay(a.data(), b.data()));
  Put16(b.data() + name1, static_cast<u16>(Get16(a.data() + name1) + 1));
  EXPECT_FALSE(IsSameReplay(a.data(), b.data()));
  // Names that fill all 18 units are compared without reading past them.
  std::vector<u8> c = a, d = a;
  for (int i = 0; i < kNameLength; ++i) Put16(c.data() + name1 + 2 * i, 'A'), Put16(d.data() + name1 + 2 * i, 'A');
  EXPECT_TRUE(IsSameReplay(c.data(), d.data()));
  // Starting again from a undoes the name change, so the tick is the only difference left.
  b = a;
  Put32(b.data() + Hdr::kTick, Get32(a.data() + Hdr::kTick) + 1);
  EXPECT_FALSE(IsSameReplay(a.data(), b.data()));
}

TEST(ReplayHeader, VersionClassesAndHometowns) {
  EXPECT_EQ(GetReplayVersionClass(22), 1);
  EXPECT_EQ(GetReplayVersionClass(23), 2);
  EXPECT_EQ(GetReplayVersionClass(24), 0);
  u8 s[64] = {};
  SetPlayerSummaryHometown(s, 13);
  EXPECT_EQ(s[43], 13);
  EXPECT_EQ(s[59], 0);
  // 60 does not go into byte 43. That byte is cleared, so the old 13 cannot be read back, and the
  // getter finds the 60 elsewhere in the summary.
  SetPlayerSummaryHometown(s, 60);
  EXPECT_EQ(s[43], 0);
  EXPECT_EQ(GetSummaryHometown(s), 60);
}

// The flags word is filled with a different value in each group of bits, so a group that is lost
// or shifted in the entry shows up in the comparison. The name is set in name2 only and comes back
// in name.
TEST(ReplayEntry, RoundTripKeepsOtherFieldsAndClampsOutsideValues) {
  PlayerSettingRecord r{};
  CopyName(r.name2, u"Second", 0);
  r.flags = static_cast<u16>(3 | (5 << 3) | (2 << 7) | (1 << 9) | (6 << 10) | (1 << 14));
  r.setsWon = 4;
  r.leagueRate = 1500;
  r.replayWord = 0xBEEF;
  r.strength = static_cast<u16>(1 | 2 | (300 << 2));
  r.character = 17;
  r.boost = 1 | (3 << 1);
  u8 e[64];
  WritePlayerEntry(e, r);
  PlayerSettingRecord back{};
  // The target is filled beforehand to show what a read touches: roundWins 9 is reset to 0, while
  // ranking1 77 stays because the entry does not supply it. The boost level 3 is set here to match
  // r, since only bit 0 of that word comes from the entry.
  back.roundWins = 9;
  back.boost = 3 << 1;  // boost level is not carried
  back.ranking1 = 77;
  ReadPlayerEntry(e, &back);
  EXPECT_EQ(std::u16string(back.name), u"Second");
  EXPECT_EQ(back.flags, r.flags);
  EXPECT_EQ(back.roundWins, 0);
  EXPECT_EQ(back.setsWon, 4);
  EXPECT_EQ(back.leagueRate, 1500);
  EXPECT_EQ(back.replayWord, 0xBEEF);
  EXPECT_EQ(back.strength, r.strength);
  EXPECT_EQ(back.character, 17);
  EXPECT_EQ(back.boost, r.boost);
  EXPECT_EQ(back.ranking1, 77u);
  // The substitute mark: CPU number 0 in the entry, read back as 1.
  r.layout = kLayoutSubstitute;
  WritePlayerEntry(e, r);
  EXPECT_EQ(e[Ent::kCpu], 0);
  ReadPlayerEntry(e, &back);
  EXPECT_EQ(back.CpuNumber(), 1);
  // The entry has no other sign of the substitute here than CPU number 0; reading it must set the
  // layout mark again as well as return number 1.
  EXPECT_NE(back.layout & kLayoutSubstitute, 0);
  // Levels and ids from outside: handicap 7 reads 4, character 99 reads 0, and a name without
  // a terminator is cut to 17 characters.
  e[Ent::kHandicap] = 7;
  Put32(e + Ent::kCharacter, 99);
  for (int i = 0; i < kNameLength; ++i) Put16(e + 2 * i, 'Z');
  ReadPlayerEntry(e, &back);
  EXPECT_EQ(back.HandicapLevel(), 4);
  EXPECT_EQ(back.character, 0);
  EXPECT_EQ(std::u16string(back.name).size(), 17u);
}

// A player's alternate-language voice is byte 58 of its entry (bit 0 of the boost word); the
// boost level beside it in the word is not stored and keeps the reader's value.
TEST(ReplayEntry, AlternateVoiceIsByte58) {
  PlayerSettingRecord r{};
  r.boost = static_cast<u16>((5 << 1) | 1);
  u8 e[64];
  WritePlayerEntry(e, r);
  EXPECT_EQ(e[58], 1);
  EXPECT_EQ(e[59], 0);
  r.boost = static_cast<u16>(5 << 1);
  WritePlayerEntry(e, r);
  EXPECT_EQ(e[58], 0);
  PlayerSettingRecord back{};
  // Level 4 is 8 in the word. Reading byte 58 as 1 gives 9 and reading it as 0 gives 8 again, so a
  // read must both set and clear bit 0 without touching the bits above it.
  back.boost = static_cast<u16>(4 << 1);
  e[58] = 1;
  ReadPlayerEntry(e, &back);
  EXPECT_TRUE(back.AlternateVoice());
  EXPECT_EQ(back.boost, (4 << 1) | 1);
  e[58] = 0;
  ReadPlayerEntry(e, &back);
  EXPECT_FALSE(back.AlternateVoice());
  EXPECT_EQ(back.boost, 4 << 1);
}

TEST(ReplayByteOrder, ExchangeFormAndBackRestoresEveryByte) {
  const std::vector<u8> native = Testing::MakeSyntheticReplay(4, 3, 500);
  ASSERT_EQ(native.size(), kImageWithOrderSize);
  ASSERT_EQ(native[kImageSize], kNativeOrder);
  std::vector<u8> x = native;
  ASSERT_TRUE(ConvertReplayByteOrder(x.data(), kExchangeOrder));
  EXPECT_EQ(x[kImageSize], kExchangeOrder);
  EXPECT_EQ(std::memcmp(x.data(), "CERG", 4), 0);
  EXPECT_EQ(x[Hdr::kRoundCount], 0);  // round count 3, big-endian
  EXPECT_EQ(x[Hdr::kRoundCount + 1], 3);
  // Round header words are swapped, except the event area size; streams are not.
  const u32 seedBe = Get32(x.data() + kBodyOffset + Rnd::kSeed);
  EXPECT_EQ(seedBe, __builtin_bswap32(Get32(native.data() + kBodyOffset + Rnd::kSeed)));
  // The event area size stays in native order even in the exchange form, so code that reads an
  // unconverted image must not swap it along with its neighbours.
  EXPECT_EQ(Get32(x.data() + kBodyOffset + Rnd::kEventAreaSize), Get32(native.data() + kBodyOffset + Rnd::kEventAreaSize));
  // Everything behind the three round headers, events included, must stay byte for byte the same.
  EXPECT_EQ(std::memcmp(x.data() + kBodyOffset + 3 * kRoundHeaderSize, native.data() + kBodyOffset + 3 * kRoundHeaderSize,
                        kBodySize - 3 * kRoundHeaderSize), 0);
  std::vector<u8> again = x;
  // Asking for the order the image already has succeeds and changes nothing; the order byte at the
  // end tells the two cases apart.
  ASSERT_TRUE(ConvertReplayByteOrder(again.data(), kExchangeOrder));
  EXPECT_EQ(again, x);
  ASSERT_TRUE(ConvertReplayByteOrder(x.data(), kNativeOrder));
  EXPECT_EQ(x, native);
  // The reader takes either form and gives the native image.
  std::vector<u8> loaded;
  std::string error;
  ASSERT_TRUE(ConvertReplayByteOrder(again.data(), kExchangeOrder));
  ASSERT_TRUE(LoadReplayImage(again.data(), again.size(), &loaded, &error)) << error;
  EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), native.begin()));
  // The size without the trailing order byte is also accepted, and such an image is read as
  // native.
  ASSERT_TRUE(LoadReplayImage(native.data(), kImageSize, &loaded, &error)) << error;
}

TEST(ReplayByteOrder, HeaderConversionIsItsOwnInverse) {
  std::vector<u8> img = Testing::MakeSyntheticReplay(2, 1, 10);
  // Neighbouring bytes now differ by 7, so swapping any multi-byte field in this range visibly
  // changes it. Zeros or repeated bytes would hide a field that was missed or swapped wrongly.
  for (u32 i = 40; i < kHeaderSize; ++i) img[i] = static_cast<u8>(i * 7);
  const std::vector<u8> before(img.begin(), img.begin() + kHeaderSize);
  ConvertReplayHeaderByteOrder(img.data());
  EXPECT_EQ(Get16(img.data() + Hdr::kMarginTime), __builtin_bswap16(Get16(before.data() + Hdr::kMarginTime)));
  EXPECT_EQ(img[Hdr::kSkin], before[Hdr::kSkin]);
  ConvertReplayHeaderByteOrder(img.data());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), img.begin()));
}

// One way to spoil a good replay. The edit runs on a fresh copy, and the expected text ties the
// refusal to the check meant to catch it, not to some earlier one.
struct Corruption {
  const char* name;
  std::function<void(std::vector<u8>&)> apply;
  const char* expect;  // part of the error message
};

TEST(ReplayReader, RefusesBadImagesWithAClearError) {
  const std::vector<u8> good = Testing::MakeSyntheticReplay(2, 3, 300);
  // The first and the last of the three round headers are spoiled, so a reader that checks only
  // the first round fails. Stream offsets count from the start of the body: offset 8 falls inside
  // the round headers, and kBodySize - 10 falls in the events at the end. The length 0xFFFFFF00
  // wraps a 32-bit sum with any offset of 256 or more.
  const u32 rh0 = kBodyOffset, rh2 = kBodyOffset + 2 * kRoundHeaderSize;
  const Corruption table[] = {
      {"short", [](std::vector<u8>& i) { i.resize(5000); }, "size 5000"},
      {"long", [](std::vector<u8>& i) { i.push_back(0); }, "size"},
      {"magic", [](std::vector<u8>& i) { i[0] = 'X'; }, "magic"},
      {"order byte", [](std::vector<u8>& i) { i[kImageSize] = 2; }, "byte-order mark"},
      {"no players", [](std::vector<u8>& i) { i[Hdr::kPlayerCount] = 0; }, "player count 0"},
      {"five players", [](std::vector<u8>& i) { i[Hdr::kPlayerCount] = 5; }, "player count 5"},
      {"local slot", [](std::vector<u8>& i) { i[Hdr::kLocalSlot] = 4; }, "local player slot"},
      {"rule", [](std::vector<u8>& i) { i[Hdr::kRule] = 2; }, "rule 2"},
      {"game type", [](std::vector<u8>& i) { i[Hdr::kGameType] = 9; }, "game type 9"},
      {"round count", [](std::vector<u8>& i) { Put16(i.data() + Hdr::kRoundCount, 1441); }, "round count 1441"},
      {"round count in exchange form",
       [](std::vector<u8>& i) {
         ASSERT_TRUE(ConvertReplayByteOrder(i.data(), kExchangeOrder));
         // In the exchange form the high byte comes first, so 00 03 becomes FF 03, which is 65283.
         // The message must show the count as converted, not as stored.
         i[Hdr::kRoundCount] = 0xFF;
       },
       "round count 65283"},
      {"event area too big", [=](std::vector<u8>& i) { Put32(i.data() + rh0 + Rnd::kEventAreaSize, 92000); }, "event area"},
      {"event area zero", [=](std::vector<u8>& i) { Put32(i.data() + rh2 + Rnd::kEventAreaSize, 0); }, "event area of 0"},
      {"event count", [](std::vector<u8>& i) { Put16(i.data() + kImageSize - 4, 900); }, "events overflow"},
      {"stream past body", [=](std::vector<u8>& i) { Put32(i.data() + rh0 + Rnd::kStreamLengths, 0xFFFFFF00u); }, "outside"},
      {"stream in headers", [=](std::vector<u8>& i) { Put32(i.data() + rh2 + Rnd::kStreamOffsets + 4, 8); }, "outside"},
      {"stream over events", [=](std::vector<u8>& i) { Put32(i.data() + rh2 + Rnd::kStreamOffsets, kBodySize - 10); },
       "outside"},
  };
  for (const Corruption& c : table) {
    std::vector<u8> img = good;
    c.apply(img);
    std::vector<u8> out;
    std::string error;
    EXPECT_FALSE(LoadReplayImage(img.data(), img.size(), &out, &error)) << c.name;
    EXPECT_NE(error.find(c.expect), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(out.empty()) << c.name;
  }
  std::vector<u8> out;
  std::string error;
  // The unedited replay must load, otherwise the refusals above would prove nothing about the
  // edits.
  EXPECT_TRUE(LoadReplayImage(good.data(), good.size(), &out, &error)) << error;
}

// The round count decides how many round headers are swapped, so it must be checked against the
// body before the first write. A refused image has to stay unchanged, as a half-converted one
// would fit neither order.
TEST(ReplayByteOrder, ConversionRefusesARoundCountBeyondTheBody) {
  std::vector<u8> img = Testing::MakeSyntheticReplay(2, 1, 10);
  Put16(img.data() + Hdr::kRoundCount, 60000);
  const std::vector<u8> before = img;
  std::string error;
  EXPECT_FALSE(ConvertReplayByteOrder(img.data(), kExchangeOrder, &error));
  EXPECT_NE(error.find("60000"), std::string::npos);
  EXPECT_EQ(img, before);
}

}  // namespace
}  // namespace Gumo::Replay

namespace Gumo::Replay {
namespace {

TEST(ReplayByteOrder, TheByteOrderWorkerConvertsRecords) {
  InstallReplaySaveHooks();
  const std::vector<u8> native = Testing::MakeSyntheticReplay(2, 2, 100);
  std::vector<u8> expected = native;
  ASSERT_TRUE(ConvertReplayByteOrder(expected.data(), kExchangeOrder));
  // The record is cut to kImageSize and has no order byte, so the target order passed to
  // PostConvert is all that names the direction. The comparisons below cover the record's length
  // only and leave out the order byte of expected.
  std::vector<u8> record(native.begin(), native.begin() + kImageSize);
  gumo::save::CreateDataConvert();
  gumo::save::DataConvert* worker = gumo::save::GetDataConvert();
  ASSERT_TRUE(worker->PostConvert(record.data(), kExchangeOrder));
  worker->WaitIdle();
  EXPECT_TRUE(std::equal(record.begin(), record.end(), expected.begin()));
  ASSERT_TRUE(worker->PostConvert(record.data(), kNativeOrder));
  worker->WaitIdle();
  EXPECT_TRUE(std::equal(record.begin(), record.end(), native.begin()));
  gumo::save::DestroyDataConvert();
}

}  // namespace
}  // namespace Gumo::Replay
