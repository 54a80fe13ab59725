// Replay record: the fixed-size image of one recorded match, its parts and its two byte orders.
//
// Image (92784 bytes):
//   0    header (368): "GREC", version 23, match kind, counts, date, player summaries, rule bytes
//   368  four player entries of 64 bytes (the compact set-up of players 0-3)
//   624  body (92160): round headers of 64 bytes from its start, then the run-length coded
//        operation streams of every round and player, free space, and at its very end the event
//        areas of the rounds (round 0 highest), each a count word and 8-byte event records.
// In memory a byte follows the image and names its form: 0 the exchange form (multi-byte fields
// big-endian; uploads and downloads), 1 the native form (little-endian; recorded, saved, played).
//
// Rules of this system:
// - Replays are downloaded from other machines: no count, offset or length of an image is used
//   before CheckReplayImage accepted it, and the byte-order conversion refuses an image whose
//   round count does not fit the body. Bad images get a clear error, never a crash.
// - Names are 18 UTF-16 units with no guaranteed terminator; they are read bounded.
// - The recorder writes native images with the order byte 1, so a fresh recording always says
//   which form it is in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/game/match/game_setting.h"
#include "src/system/core/bytes.h"

namespace Gumo::Replay {

constexpr u32 kImageSize = 92784;
constexpr u32 kHeaderSize = 368;
constexpr u32 kEntrySize = 64;
constexpr u32 kEntriesOffset = 368;
constexpr u32 kBodyOffset = 624;
constexpr u32 kBodySize = 92160;
constexpr u32 kRoundHeaderSize = 64;
constexpr u32 kMaxRounds = 1440;  // kMaxRounds round headers fill the body
constexpr u32 kImageWithOrderSize = kImageSize + 1;
constexpr u8 kVersion = 23;
constexpr u8 kOldVersion = 22;
constexpr u8 kExchangeOrder = 0;
constexpr u8 kNativeOrder = 1;
constexpr u32 kEventMarker = 7;  // high half of an event area's count word

// Header fields (offsets from the start of the image).
namespace Hdr {
constexpr u32 kMagic = 0, kVersion = 4, kGameType = 5, kRule = 6, kPlayerCount = 7, kOnlineKind = 8,
              kLocalSlot = 9, kWinsToTakeSet = 10, kListFlags = 12, kOrigin = 16, kTags = 18, kRoundCount = 20,
              kPlayTime = 22, kTick = 24, kRandom = 28, kRuleFlags = 31, kYear = 32, kMonth = 34, kDay = 35,
              kHour = 36, kMinute = 37, kSummaries = 40, kMarginTime = 296, kTargetPoints = 298, kRuleBytes = 300,
              kShare1 = 308, kShare2 = 312, kShareText = 316, kShare3 = 352, kMusic = 360, kSkin = 364,
              kBackground = 365;
}
// Player summary fields (from the start of summary k, at kSummaries + 64 k).
namespace Sum {
constexpr u32 kSize = 64, kName = 0, kCharacter = 36, kLeagueRate = 38, kLeagueRank = 40, kHometown = 43,
              kLeagueByte = 44, kCpu = 45, kRanking1 = 48, kRanking2 = 52, kTeam = 56, kWinner = 57,
              kSubstitute = 58, kHometown2 = 59, kIcon = 60, kDecoration1 = 61, kDecoration2 = 62, kSeat = 63;
}
// Player entry fields.
namespace Ent {
constexpr u32 kName = 0, kHandicap = 36, kCpu = 37, kRandomChar = 38, kEndless = 39, kTeam = 40, kSetWinner = 41,
              kSetsWon = 42, kLeagueRate = 44, kReplayWord = 46, kMaxStrength = 48, kAutoPlay = 49, kStrength = 50,
              kCharacter = 54, kAlternateVoice = 58, kSubstitute = 60;
}
// Round header fields.
namespace Rnd {
constexpr u32 kSeed = 0, kRetireStep = 8, kStreamOffsets = 28, kStreamLengths = 44, kEventAreaSize = 60;
}

// Little-endian access to image fields.
inline u16 Get16(const u8* p) { return gumo::bytes::Le16(p); }
inline u32 Get32(const u8* p) { return gumo::bytes::Le32(p); }
inline void Put16(u8* p, u16 v) { gumo::bytes::PutLe16(p, v); }
inline void Put32(u8* p, u32 v) { gumo::bytes::PutLe32(p, v); }

// One timeline event as the rules engine reports it.
struct ReplayEvent {
  u32 frame = 0;
  u32 startFrame = 0;
  u32 player = 0;
  u32 amount = 0;
  u32 count = 0;
  u32 detail = 0;
  u32 kind = 0;
  bool operator==(const ReplayEvent&) const = default;
};
// Packs an event against the frame of the player's previous event; every value beyond its field
// is stored as the field's maximum.
void PackEvent(const ReplayEvent& e, u32 previousFrame, u32* word0, u32* word1);
ReplayEvent DecodeEvent(u32 word0, u32 word1, u32 previousFrame);

// Reads one player's run-length coded operation stream, one value per frame; 0 once it is used up.
class StreamReader {
 public:
  StreamReader() = default;
  StreamReader(const u8* data, u32 length) : data_(data), length_(length) {}
  u8 Next();
  bool IsFinished() const { return finished_; }

 private:
  const u8* data_ = nullptr;
  u32 length_ = 0;
  u32 pos_ = 0;
  u32 repeat_ = 0;
  u8 last_ = 0;
  bool finished_ = false;
};
// The number of frames a coded stream holds.
u32 CountStreamFrames(const u8* data, u32 length);
// Run-length codes a whole value sequence the way the recorder does (values are taken & 127).
std::vector<u8> EncodeStream(const std::vector<u8>& values);

// 22 -> 1, 23 -> 2, else 0.
u8 GetReplayVersionClass(u8 version);
// Same match: version, game type, rule, player count, wins per set, finish tick, random value,
// finish date and time, and the four summary names all equal (list flags and origin ignored).
bool IsSameReplay(const u8* headerA, const u8* headerB);
bool IsOwnReplay(const u8* header);
// The summary's hometown id: the primary one when set, else the secondary one.
u8 GetSummaryHometown(const u8* summary);
void SetPlayerSummaryHometown(u8* summary, u8 hometown);
bool IsPrimaryHometownId(u8 id);

// Player entries <-> set-up records. Reading keeps the record's other fields, clamps the handicap
// level to 0-4 and reads a character id outside 0-23 as 0.
void WritePlayerEntry(u8* entry, const PlayerSettingRecord& record);
void ReadPlayerEntry(const u8* entry, PlayerSettingRecord* record);
// Fills summary k from a player's record.
void WritePlayerSummary(u8* summary, const PlayerSettingRecord& record, u8 seat, bool winner);
// Display names of shared replays: a CPU "CPU n" from system text 84, a person from text 85 with
// its seat + 1. count is limited to 4.
void FormatPlayerSummaryNames(std::u16string* out, const u8* summaries, int count);

// Swaps the header's multi-byte fields (its own inverse).
void ConvertReplayHeaderByteOrder(u8* header);
// Converts an image followed by its order byte into the target form (0 exchange, 1 native).
// Nothing happens when the order byte already names the target. False, with nothing changed,
// when the order byte or target is not 0/1 or the round count does not fit the body.
bool ConvertReplayByteOrder(u8* imageWithOrder, u8 target, std::string* error = nullptr);

// Checks a native image: magic, counts, and every round header's stream offsets and lengths and
// event area sizes against the body. False with a message naming the first fault.
bool CheckReplayImage(const u8* image, std::size_t size, std::string* error);
// Takes replay bytes as stored or downloaded: a bare native image (92784 bytes, as in a save slot)
// or an image followed by its order byte (either form). Converts to native and checks it.
bool LoadReplayImage(const u8* data, std::size_t size, std::vector<u8>* nativeImage, std::string* error);

// Lets the save-data utility recognise an already saved replay with IsSameReplay and check stored
// replays with CheckReplayImage, and gives the replay byte-order worker its conversion. The host
// calls it at start-up, before the save file is loaded.
void InstallReplaySaveHooks();

}  // namespace Gumo::Replay
