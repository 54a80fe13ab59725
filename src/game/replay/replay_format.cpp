/*
 * Writes, reads, converts and checks replay images, working on raw bytes at fixed offsets. An
 * image holds a header with four player summaries, four player entries and a body; in the body the
 * round headers come first, event areas are stacked down from the end, and operation streams lie
 * between. LoadReplayImage converts a copy to native byte order and only then checks it, because
 * the check reads counts and offsets as native numbers. The save hooks reuse the same comparison,
 * check and conversion for stored records.
 */
#include "src/game/replay/replay_format.h"

#include <cstring>
#include <utility>

#include "src/game/match/match_setup.h"
#include "src/system/save/data_convert.h"
#include "src/system/save/ext_save.h"

namespace Gumo::Replay {
namespace {

u16 Swap16(u16 v) { return static_cast<u16>((v >> 8) | (v << 8)); }

// Single bytes are exchanged, so the field may lie at any offset, aligned or not.
void Swap16At(u8* p) {
  std::swap(p[0], p[1]);
}
void Swap32At(u8* p) {
  std::swap(p[0], p[3]);
  std::swap(p[1], p[2]);
}
void SwapName(u8* p) {
  for (int i = 0; i < kNameLength; ++i) Swap16At(p + 2 * i);
}

u32 Cap(u32 v, u32 max) { return v > max ? max : v; }

// Returns false in every case so that a check can report and leave in one statement; a null error
// drops the message.
bool Fail(std::string* error, const std::string& message) {
  if (error != nullptr) *error = "replay: " + message;
  return false;
}

// Reads an 18-unit name field, stopping at the first zero.
void ReadName(const u8* p, char16_t* out) {
  for (int i = 0; i < kNameLength; ++i) out[i] = static_cast<char16_t>(Get16(p + 2 * i));
}
// Everything after the first zero is written as zero, so leftovers behind a short name never reach
// the record. A name that fills all the units is stored without a terminator.
void WriteName(u8* p, const char16_t* name) {
  bool ended = false;
  for (int i = 0; i < kNameLength; ++i) {
    if (name[i] == 0) ended = true;
    Put16(p + 2 * i, ended ? 0 : static_cast<u16>(name[i]));
  }
}
// Zero-terminated comparison of two name fields of one form, bounded by the field.
bool SameName(const u8* a, const u8* b) {
  for (int i = 0; i < kNameLength; ++i) {
    const u16 x = Get16(a + 2 * i), y = Get16(b + 2 * i);
    if (x != y) return false;
    if (x == 0) return true;
  }
  return true;
}

}  // namespace

// Word 0 holds the frame delta in bits 0-12, amount in 13-26, kind in 27-29 and player in 30-31;
// word 1 holds count in bits 0-6, detail in 7-11 and the span in 12-17. Each value is capped to
// its width so it cannot spill into its neighbour. The span counts in steps of 8 frames: with
// frame 1000, previous frame 900 and start 950, delta is 100 and span 50 / 8 = 6, which decodes to
// start 952.
void PackEvent(const ReplayEvent& e, u32 previousFrame, u32* word0, u32* word1) {
  const u32 delta = e.frame >= previousFrame ? Cap(e.frame - previousFrame, 8191) : 0;
  const u32 span = e.frame >= e.startFrame ? Cap(e.frame - e.startFrame, 511) : 0;
  *word0 = delta | (Cap(e.amount, 16383) << 13) | (Cap(e.kind, 7) << 27) | (Cap(e.player, 3) << 30);
  *word1 = Cap(e.count, 127) | (Cap(e.detail, 31) << 7) | ((span / 8) << 12);
}

ReplayEvent DecodeEvent(u32 word0, u32 word1, u32 previousFrame) {
  ReplayEvent e;
  e.frame = previousFrame + (word0 & 0x1FFF);
  const u32 back = 8 * ((word1 >> 12) & 0x3F);
  // A span reaching back before frame 0 gives 0 instead of wrapping the unsigned subtraction.
  e.startFrame = e.frame >= back ? e.frame - back : 0;
  e.amount = (word0 >> 13) & 0x3FFF;
  e.kind = (word0 >> 27) & 7;
  e.player = word0 >> 30;
  e.count = word1 & 0x7F;
  e.detail = (word1 >> 7) & 0x1F;
  return e;
}

// The low 7 bits of a byte are the value, and bit 7 says that the next byte counts extra repeats:
// 0x85 0x03 yields 5 four times. The finished flag is set only by the call after the last value,
// so a returned 0 is real data until then.
u8 StreamReader::Next() {
  if (finished_) return 0;
  if (repeat_ > 0) {
    repeat_--;
    return last_;
  }
  if (data_ == nullptr || pos_ >= length_) {
    finished_ = true;
    return 0;
  }
  const u8 b = data_[pos_++];
  last_ = static_cast<u8>(b & 0x7F);
  // A repeat byte cut off by the end of the stream counts as no repeat.
  if ((b & 0x80) != 0 && pos_ < length_) repeat_ = data_[pos_++];
  return last_;
}

// Must follow the same rules as StreamReader::Next, including the cut-off repeat byte: 0x85 0x03
// 0x02 counts 1 + 3 + 1 = 5 frames.
u32 CountStreamFrames(const u8* data, u32 length) {
  u32 frames = 0;
  for (u32 i = 0; i < length; ++i) {
    frames++;
    if ((data[i] & 0x80) != 0 && i + 1 < length) frames += data[++i];
  }
  return frames;
}

// Inverse of StreamReader for 7-bit values; bit 7 of the input is dropped because the stream uses
// it as the repeat mark. The values 5, 5, 5, 2 become 0x85 0x02 0x02.
std::vector<u8> EncodeStream(const std::vector<u8>& values) {
  std::vector<u8> out;
  int repeatAt = -1;  // index of the running repeat byte
  u8 last = 0;
  for (u8 raw : values) {
    const u8 v = static_cast<u8>(raw & 0x7F);
    // The first value needs its own case: a leading 0 would equal the initial last value and reach
    // out.back() on an empty vector.
    if (out.empty()) {
      out.push_back(v);
    } else if (repeatAt >= 0 && v == last) {
      // One value byte covers at most 1 + 255 frames. The 257th equal value starts a new value
      // byte, and clearing repeatAt lets that byte take a repeat count of its own.
      if (out[static_cast<size_t>(repeatAt)] < 255) {
        out[static_cast<size_t>(repeatAt)]++;
      } else {
        out.push_back(v);
        repeatAt = -1;
      }
    } else if (v == last) {
      out.back() |= 0x80;
      out.push_back(1);
      repeatAt = static_cast<int>(out.size() - 1);
    } else {
      out.push_back(v);
      repeatAt = -1;
    }
    last = v;
  }
  return out;
}

u8 GetReplayVersionClass(u8 version) { return version == kOldVersion ? 1 : version == kVersion ? 2 : 0; }

// Compares identifying fields only, not the whole header. Both headers must be in the same byte
// order, since the fields are compared as stored.
bool IsSameReplay(const u8* a, const u8* b) {
  if (std::memcmp(a + 4, b + 4, 4) != 0) return false;
  if (Get16(a + Hdr::kWinsToTakeSet) != Get16(b + Hdr::kWinsToTakeSet)) return false;
  if (Get32(a + Hdr::kTick) != Get32(b + Hdr::kTick)) return false;
  if (Get16(a + Hdr::kRandom) != Get16(b + Hdr::kRandom)) return false;
  if (Get16(a + Hdr::kYear) != Get16(b + Hdr::kYear)) return false;
  if (std::memcmp(a + Hdr::kMonth, b + Hdr::kMonth, 4) != 0) return false;
  for (u32 k = 0; k < 4; ++k) {
    const u32 off = Hdr::kSummaries + k * Sum::kSize + Sum::kName;
    if (!SameName(a + off, b + off)) return false;
  }
  return true;
}

bool IsOwnReplay(const u8* header) { return header[Hdr::kOrigin] == 0; }

bool IsPrimaryHometownId(u8 id) { return id >= 1 && id <= 47; }

u8 GetSummaryHometown(const u8* s) { return s[Sum::kHometown] != 0 ? s[Sum::kHometown] : s[Sum::kHometown2]; }

// Ids 1 to 47 go into the first byte and others into the second, with the unused byte cleared: 50
// is stored as 0 and 50. GetSummaryHometown relies on this, as it takes the first byte whenever
// that is not 0.
void SetPlayerSummaryHometown(u8* s, u8 hometown) {
  const bool primary = IsPrimaryHometownId(hometown);
  s[Sum::kHometown] = primary ? hometown : 0;
  s[Sum::kHometown2] = primary ? 0 : hometown;
}

// Unpacks the record's bit fields into separate bytes. Flags 0x0418, for example, give handicap 0,
// CPU 3 and team 1. Bit 15 of the flags is not stored. A substitute is written with CPU 0 and
// marked by its own byte.
void WritePlayerEntry(u8* e, const PlayerSettingRecord& r) {
  std::memset(e, 0, kEntrySize);
  WriteName(e + Ent::kName, r.name2);
  const bool substitute = (r.layout & kLayoutSubstitute) != 0;
  e[Ent::kHandicap] = static_cast<u8>(r.flags & 7);
  e[Ent::kCpu] = substitute ? 0 : static_cast<u8>((r.flags >> 3) & 15);
  e[Ent::kRandomChar] = static_cast<u8>((r.flags >> 7) & 3);
  e[Ent::kEndless] = static_cast<u8>((r.flags >> 9) & 1);
  e[Ent::kTeam] = static_cast<u8>((r.flags >> 10) & 15);
  e[Ent::kSetWinner] = static_cast<u8>((r.flags >> 14) & 1);
  Put16(e + Ent::kSetsWon, r.setsWon);
  Put16(e + Ent::kLeagueRate, r.leagueRate);
  Put16(e + Ent::kReplayWord, r.replayWord);
  e[Ent::kMaxStrength] = static_cast<u8>(r.strength & 1);
  e[Ent::kAutoPlay] = static_cast<u8>((r.strength >> 1) & 1);
  // Bits 0 and 1 of strength were stored above, so only the rest remains: 407 is split into 1, 1
  // and 101, and ReadPlayerEntry rebuilds 101 * 4 + 3.
  Put16(e + Ent::kStrength, static_cast<u16>(r.strength >> 2));
  Put32(e + Ent::kCharacter, static_cast<u32>(r.character));
  e[Ent::kAlternateVoice] = r.AlternateVoice() ? 1 : 0;
  e[Ent::kSubstitute] = substitute ? 1 : 0;
}

// Updates an existing record rather than filling a blank one: flag bit 15 and the other layout and
// boost bits keep their values, while round wins restart at 0. Fields are masked and the handicap
// and character clamped, because the entry's bytes may hold any value. A substitute comes back as
// CPU 1.
void ReadPlayerEntry(const u8* e, PlayerSettingRecord* r) {
  char16_t name[kNameLength];
  ReadName(e + Ent::kName, name);
  CopyName(r->name, name, kNameLength);
  const bool substitute = e[Ent::kSubstitute] != 0;
  const u16 cpu = substitute ? 1 : static_cast<u16>(e[Ent::kCpu] & 15);
  u16 f = static_cast<u16>(r->flags & 0x8000);
  f |= static_cast<u16>(ClampHandicapLevel(e[Ent::kHandicap] & 7));
  f |= static_cast<u16>(cpu << 3);
  f |= static_cast<u16>((e[Ent::kRandomChar] & 3) << 7);
  f |= static_cast<u16>((e[Ent::kEndless] & 1) << 9);
  f |= static_cast<u16>((e[Ent::kTeam] & 15) << 10);
  f |= static_cast<u16>((e[Ent::kSetWinner] & 1) << 14);
  r->flags = f;
  r->layout = static_cast<u8>(substitute ? (r->layout | kLayoutSubstitute) : (r->layout & ~kLayoutSubstitute));
  r->roundWins = 0;
  r->setsWon = Get16(e + Ent::kSetsWon);
  r->leagueRate = Get16(e + Ent::kLeagueRate);
  r->replayWord = Get16(e + Ent::kReplayWord);
  r->strength = static_cast<u16>((e[Ent::kMaxStrength] & 1) | ((e[Ent::kAutoPlay] & 1) << 1) |
                                 (Get16(e + Ent::kStrength) << 2));
  r->character = ClampCharacterId(static_cast<i32>(Get32(e + Ent::kCharacter)));
  r->boost = static_cast<u16>((r->boost & ~kBoostAlternateVoice) | ((e[Ent::kAlternateVoice] & 1) != 0 ? kBoostAlternateVoice : 0));
}

void WritePlayerSummary(u8* s, const PlayerSettingRecord& r, u8 seat, bool winner) {
  std::memset(s, 0, Sum::kSize);
  WriteName(s + Sum::kName, r.name);
  const bool substitute = (r.layout & kLayoutSubstitute) != 0;
  Put16(s + Sum::kCharacter, static_cast<u16>(r.character));
  Put16(s + Sum::kLeagueRate, r.leagueRate);
  Put16(s + Sum::kLeagueRank, r.leagueRank);
  SetPlayerSummaryHometown(s, r.hometown);
  s[Sum::kLeagueByte] = r.leagueByte;
  s[Sum::kCpu] = substitute ? 0 : static_cast<u8>(r.CpuNumber());
  Put32(s + Sum::kRanking1, r.ranking1);
  Put32(s + Sum::kRanking2, r.ranking2);
  s[Sum::kTeam] = static_cast<u8>(r.Team());
  s[Sum::kWinner] = winner ? 1 : 0;
  s[Sum::kSubstitute] = substitute ? 1 : 0;
  s[Sum::kIcon] = r.icon;
  s[Sum::kDecoration1] = r.decoration1;
  s[Sum::kDecoration2] = r.decoration2;
  // Bit 3 is set for every written summary, so seat 0 is stored as 8 and differs from a cleared
  // byte; readers mask with 7.
  s[Sum::kSeat] = static_cast<u8>((seat & 7) | 8);
}

// Reads single-byte fields only, so it works on summaries in either byte order. Seat 2 is shown as
// player 3. The built-in formats stand in when the text service is unset or returns nothing.
void FormatPlayerSummaryNames(std::u16string* out, const u8* summaries, int count) {
  const auto& text = GetGameSettingServices().systemText;
  for (int k = 0; k < count && k < 4; ++k) {
    const u8* s = summaries + k * Sum::kSize;
    const bool cpu = s[Sum::kCpu] != 0;
    std::string format = text ? text(cpu ? 84 : 85) : std::string();
    if (format.empty()) format = cpu ? "CPU %d" : "Player %d";
    out[k] = FormatNameText(format, cpu ? s[Sum::kCpu] : (s[Sum::kSeat] & 7) + 1);
  }
}

// Applying it twice restores the header. It does not look at the byte-order mark, so the caller
// must know which form the header is in.
void ConvertReplayHeaderByteOrder(u8* h) {
  Swap32At(h + Hdr::kMagic);
  Swap16At(h + Hdr::kWinsToTakeSet);
  Swap32At(h + Hdr::kListFlags);
  Swap16At(h + Hdr::kRoundCount);
  Swap16At(h + Hdr::kPlayTime);
  Swap32At(h + Hdr::kTick);
  Swap16At(h + Hdr::kRandom);
  Swap16At(h + Hdr::kYear);
  for (u32 k = 0; k < 4; ++k) {
    u8* s = h + Hdr::kSummaries + k * Sum::kSize;
    SwapName(s + Sum::kName);
    Swap16At(s + Sum::kCharacter);
    Swap16At(s + Sum::kLeagueRate);
    Swap16At(s + Sum::kLeagueRank);
    Swap32At(s + Sum::kRanking1);
    Swap32At(s + Sum::kRanking2);
  }
  Swap16At(h + Hdr::kMarginTime);
  Swap16At(h + Hdr::kTargetPoints);
  Swap32At(h + Hdr::kShare1);
  Swap32At(h + Hdr::kShare2);
  SwapName(h + Hdr::kShareText);
  Swap16At(h + Hdr::kShare3);
  Swap32At(h + Hdr::kMusic);
}

// The image needs one byte beyond kImageSize, which holds its current order. All refusals come
// before the first swap, so a failed call leaves the image unchanged.
bool ConvertReplayByteOrder(u8* image, u8 target, std::string* error) {
  u8& order = image[kImageSize];
  if (order > 1) return Fail(error, "unknown byte-order mark " + std::to_string(order));
  if (target > 1) return Fail(error, "unknown target byte order");
  if (order == target) return true;
  const u16 stored = Get16(image + Hdr::kRoundCount);
  // The count is needed before the header is converted: 3 rounds in the other order read as 0x0300
  // and must be swapped first.
  const u32 rounds = order == kNativeOrder ? stored : Swap16(stored);
  // The round headers are converted in place: a count beyond the body would reach past it.
  if (rounds > kMaxRounds)
    return Fail(error, "round count " + std::to_string(rounds) + " exceeds " + std::to_string(kMaxRounds));
  ConvertReplayHeaderByteOrder(image);
  for (u32 k = 0; k < 4; ++k) {
    u8* e = image + kEntriesOffset + k * kEntrySize;
    SwapName(e + Ent::kName);
    for (u32 off : {Ent::kSetsWon, Ent::kLeagueRate, Ent::kReplayWord, Ent::kStrength, Ent::kCharacter, Ent::kAlternateVoice})
      Swap16At(e + off);
  }
  for (u32 r = 0; r < rounds; ++r) {
    u8* rh = image + kBodyOffset + r * kRoundHeaderSize;
    for (u32 off = 0; off < Rnd::kEventAreaSize; off += 4) Swap32At(rh + off);
  }
  order = target;
  return true;
}

// Expects native byte order. The size test comes first because everything after it reads at fixed
// offsets.
bool CheckReplayImage(const u8* image, std::size_t size, std::string* error) {
  if (image == nullptr || size < kImageSize)
    return Fail(error, "image of " + std::to_string(size) + " bytes, expected " + std::to_string(kImageSize));
  if (std::memcmp(image, "GREC", 4) != 0) return Fail(error, "not a replay record (magic is not GREC)");
  const u8 players = image[Hdr::kPlayerCount];
  if (players < 1 || players > 4) return Fail(error, "player count " + std::to_string(players) + " is not 1-4");
  if (image[Hdr::kLocalSlot] > 3) return Fail(error, "local player slot " + std::to_string(image[Hdr::kLocalSlot]));
  if (image[Hdr::kRule] > 1) return Fail(error, "unknown rule " + std::to_string(image[Hdr::kRule]));
  if (image[Hdr::kGameType] > 6) return Fail(error, "unknown game type " + std::to_string(image[Hdr::kGameType]));
  const u32 rounds = Get16(image + Hdr::kRoundCount);
  if (rounds > kMaxRounds)
    return Fail(error, "round count " + std::to_string(rounds) + " exceeds " + std::to_string(kMaxRounds));
  const u8* body = image + kBodyOffset;
  const u32 headersEnd = rounds * kRoundHeaderSize;
  // Event areas, from the end of the body downward.
  u32 cursor = kBodySize;
  for (u32 r = 0; r < rounds; ++r) {
    const u32 areaSize = Get32(body + r * kRoundHeaderSize + Rnd::kEventAreaSize);
    // The area must at least hold its closing count word. Comparing with the space left, instead
    // of adding sizes, cannot overflow, and it keeps cursor from dropping below headersEnd.
    if (areaSize < 4 || areaSize > cursor - headersEnd)
      return Fail(error, "round " + std::to_string(r) + ": event area of " + std::to_string(areaSize) +
                             " bytes does not fit the body");
    const u32 count = Get32(body + cursor - 4) & 0xFFFF;
    // Each event takes 8 bytes beside the count word, so a 20-byte area holds at most 2.
    if (4 + 8ull * count > areaSize)
      return Fail(error, "round " + std::to_string(r) + ": " + std::to_string(count) + " events overflow their area");
    cursor -= areaSize;
  }
  // Operation streams lie between the round headers and the lowest event area.
  for (u32 r = 0; r < rounds; ++r) {
    const u8* rh = body + r * kRoundHeaderSize;
    for (u32 p = 0; p < 4; ++p) {
      const u32 off = Get32(rh + Rnd::kStreamOffsets + 4 * p);
      const u32 len = Get32(rh + Rnd::kStreamLengths + 4 * p);
      // An empty stream may carry any offset, as nothing is read from it.
      if (len == 0) continue;
      // Offsets count from the start of the body. The sum is taken in 64 bits because a huge
      // offset plus a length could wrap in 32 bits and appear to fit.
      if (off < headersEnd || static_cast<uint64_t>(off) + len > cursor)
        return Fail(error, "round " + std::to_string(r) + " player " + std::to_string(p) + ": stream at " +
                               std::to_string(off) + " of " + std::to_string(len) + " bytes is outside the body");
    }
  }
  return true;
}

bool LoadReplayImage(const u8* data, std::size_t size, std::vector<u8>* native, std::string* error) {
  if (data == nullptr || (size != kImageSize && size != kImageWithOrderSize))
    return Fail(error, "size " + std::to_string(size) + " is neither " + std::to_string(kImageSize) + " nor " +
                           std::to_string(kImageWithOrderSize) + " bytes");
  std::vector<u8> img(data, data + size);
  // A bare image carries no order mark and is taken as native.
  if (size == kImageSize) img.push_back(kNativeOrder);
  if (!ConvertReplayByteOrder(img.data(), kNativeOrder, error)) return false;
  if (!CheckReplayImage(img.data(), kImageSize, error)) return false;
  // The mark is dropped again, so the result is a bare native image; the output vector is assigned
  // only on success.
  img.resize(kImageSize);
  *native = std::move(img);
  return true;
}

void InstallReplaySaveHooks() {
  gumo::save::SetReplayHeaderCompare([](const uint8_t* a, const uint8_t* b) { return IsSameReplay(a, b); });
  // Stored replays are native images; the save load checks each by its structure.
  gumo::save::SetReplaySlotCheck([](const uint8_t* record) { return CheckReplayImage(record, kImageSize, nullptr); });
  // The byte-order worker hands a bare record and the form to bring it into; it is taken to be
  // in the other form. A record the conversion refuses stays as it was.
  gumo::save::SetReplayByteOrderRoutine([](uint8_t* record, uint8_t direction) {
    if (record == nullptr || direction > 1) return;
    std::vector<u8> img(record, record + kImageSize);
    // Marking the copy with the opposite order makes the conversion run; a mark equal to the
    // target would return early without swapping.
    img.push_back(static_cast<u8>(direction ^ 1));
    if (ConvertReplayByteOrder(img.data(), direction)) std::memcpy(record, img.data(), kImageSize);
  });
}

}  // namespace Gumo::Replay
