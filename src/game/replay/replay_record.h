// Replay recording: Record builds a replay image while a match runs.
//
// Rules of this system:
// - At most one Record exists; GetReplayRecord names it (null when absent). It is made only when
//   no replay is played, for matches of at most four players outside challenges and the endless
//   mode. While it lives it is the match's replay hook: every player's action byte of every
//   logic step, the rules engine's timeline events and the manager's CPU retirement reach it.
// - The match flow calls WriteHeader at the start of the match, BeginRound/EndRound around each
//   round (SetRoundSeed right after BeginRound), and FinishRecord at the end, which builds the
//   92784-byte image (native form, order byte 1).
// - Recording goes into a working body of the image's body size: 22-byte chunks of operation
//   streams grow from its start, event areas from its end. When the two would meet (or 4096
//   chunks or 1440 rounds are used) the body is full and recording stops for good; the image
//   still holds every round recorded so far (the last one possibly cut), IsReplayUnsavable
//   reports it, and FinishRecord logs a warning with the rounds kept and played.
// - Main thread only.
#pragma once
#include <string>
#include <vector>

#include "src/game/match/replay_hook.h"
#include "src/game/replay/replay_format.h"
#include "src/game/replay/save_flow.h"

namespace Gumo::Replay {

// Shared by the recorder and the player.
class ReplayBase : public IReplayHook {
 public:
  ReplayBase();
  ~ReplayBase() override;
  ReplayBase(const ReplayBase&) = delete;
  ReplayBase& operator=(const ReplayBase&) = delete;
  // Once a frame: the save flow.
  virtual void Execute() { saveFlow_.Run(); }
  virtual bool IsReplayUnsavable() const = 0;
  void SetInputPlayer(u32 n) { inputPlayer_ = n; }
  u32 GetInputPlayer() const { return inputPlayer_; }
  // Starts the save flow (save_flow.h) for this replay; ask: the player asked for the save (else
  // it is saved without questions). False when there is no replay to save or the flow is busy.
  virtual bool StartSave(bool ask) = 0;
  SaveFlow& GetSaveFlow() { return saveFlow_; }
  const SaveFlow& GetSaveFlow() const { return saveFlow_; }
  // The replay of this match has been stored.
  bool IsReplaySaved() const { return saveFlow_.IsSaved(); }

 protected:
  bool StartSaveOf(const u8* image, bool ask) {
    return image != nullptr && saveFlow_.Start(image, ask, IsReplayUnsavable(), inputPlayer_);
  }

 private:
  u32 inputPlayer_ = 0;
  SaveFlow saveFlow_;
};

// The recorder's body under construction.
class WorkingBody {
 public:
  static constexpr u32 kChunkSize = 22;
  static constexpr u32 kMaxChunks = 4096;

  WorkingBody();
  void Reset(u32 playerCount);
  // Closes the previous round and opens a new one with a zeroed 64-byte round header; false (and
  // full) when it does not fit.
  bool BeginRound();
  u8* CurrentRoundHeader();
  void Append(u32 player, u8 value);
  bool PushEvent(u32 word0, u32 word1);
  bool IsFull() const { return full_; }
  u32 ChunkCount() const { return chunkCount_; }
  // Writes rounds 0..rounds-1 into a 92160-byte body.
  void Pack(u8* body, u32 rounds);

 private:
  struct Stream {
    i32 first = -1;
    i32 current = -1;
    u32 bytes = 0;
    u8 last = 0;
    i32 valueAt = -1;   // area offset of the last value byte
    i32 repeatAt = -1;  // area offset of the running repeat byte
  };
  struct RoundEntry {
    u32 headerAt = 0;
    i32 first[4] = {-1, -1, -1, -1};
    u32 eventsAtClose = 0;
  };
  i32 TakeChunk();
  bool Put(Stream& s, u8 byte, i32* at);
  void CloseRound();

  u32 playerCount_ = 0;
  std::vector<u8> area_;
  std::vector<i32> next_;   // per chunk: the chunk after it in its stream, -1 none
  std::vector<u8> used_;    // per chunk: bytes used
  u32 chunkCount_ = 0;
  Stream streams_[4];
  u32 eventPtr_ = 0;        // lowest used byte of the event areas
  u32 countWordAt_ = 0;
  std::vector<RoundEntry> rounds_;
  bool roundOpen_ = false;
  bool full_ = false;
};

class Record : public ReplayBase {
 public:
  Record();
  ~Record() override;

  // onlineKind: 0 local, 1 online league, 2 another online match (others read as 2);
  // leagueStake: what a league match decides (0 nothing, 1 promotion, 2 demotion). Every
  // control step of a player's falling shape adds one byte to its stream: the actions that took
  // effect in that step (OnControlTaken), whoever steered it (a person, the computer, a peer).
  void WriteHeader(u8 onlineKind = 0, u32 leagueStake = 0);
  void RefreshPlayerCopies();
  void BeginRound();
  void EndRound();
  void RecordOperation(u8 player, u8 value);
  void RecordMove(const ReplayEvent& event);
  void SetRoundSeed(u32 seed);
  void SetRetireStep(u32 step);
  void SetBackgroundId(u8 id) { header_[Hdr::kBackground] = id; }
  void SetBgmIndex(u32 index) { Put32(header_ + Hdr::kMusic, index); }
  void SetSkinId(u8 id) { header_[Hdr::kSkin] = id; }
  void StoreRuleSettings();
  void MarkResults();
  void CheckCloseMatch();
  void BeginPause();
  void EndPause();
  void FinishRecord();
  // Only once a round was recorded and the image built.
  bool StartSave(bool ask) override;

  bool IsRecording() const { return recording_; }
  bool IsReplayUnsavable() const override { return body_.IsFull(); }
  u16 GetRoundCount() const { return Get16(header_ + Hdr::kRoundCount); }
  // Rounds the match played since WriteHeader, recorded or not.
  u32 GetRoundsPlayed() const { return roundsPlayed_; }
  // What a full body left out (rounds kept of those played, a last round kept in part); empty
  // while the whole match is in the record.
  std::string DescribeCut() const;
  // The built image followed by its order byte (empty until FinishRecord built it).
  const std::vector<u8>& GetImage() const { return image_; }

  std::unique_ptr<Input::IActionInput> WrapInput(int player, std::unique_ptr<Input::IActionInput> input) override;
  void OnChainEvent(const Field::ChainEventRecord& event) override;
  void OnRetire(u32 step) override { SetRetireStep(step); }
  void OnControlTaken(int player, u8 taken) override;

 private:
  void ChooseTags();
  void AddTag(u8 tag, u8 mask);

  u8 header_[kHeaderSize] = {};
  PlayerSettingRecord copies_[4] = {};
  u8 resultMarks_[4] = {};
  u8 closeMatch_ = 0;
  u8 tagMask_ = 0;
  u8 tagCount_ = 0;
  u8 tags_[11] = {};
  u64 startTime_ = 0;
  u64 pauseStart_ = 0;
  u64 pausedTotal_ = 0;
  ReplayEvent lastEvent_[4] = {};
  u32 lastEventFrame_[4] = {};
  u32 longestFrames_ = 0;  // player 0's longest round, for the fever highlight
  u32 leagueStake_ = 0;
  bool recording_ = false;
  u32 roundsPlayed_ = 0;
  bool lastRoundPartial_ = false;
  bool roundOpen_ = false;
  std::vector<u8> image_;
  WorkingBody body_;
};

Record* GetReplayRecord();

// Whether player n has started its round: it is active and its frame advances.
bool TakesOperation(int player);

// Whether the match the store describes is recorded: not a playback, not a challenge, not the
// endless mode, and at most four players at once (a tournament match of the five-to-eight-player
// mode is played one against one and is recorded, with the entrants' seats).
bool IsRecordedMatch(const GameSettingRecord& setting);

}  // namespace Gumo::Replay
