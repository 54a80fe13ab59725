// Headless online matches: one seat of a room match played through a store hub, with the real
// online layer (store client, network session, lobby, message queue, net play) and the real match
// sequence, players and fields.
//
// Seats are the people of the match (the players without a CPU level); seat N plays player slot N
// (its place in the lobby), the CPU players run on the seats round-robin. Seat 0 makes the room
// (rule, a tag and a title from the seed and the match's name), seat N joins it once N members are in it. When every
// seat is in, the members start the message queue and the match runs: the first round's seeds
// through the queue, then net play. Every seat prints the same lines and hash:
// "round <n> winner <player index, or -1> steps <the game step at which the round was decided>"
// (the round's end in the players' own steps, which every seat computes alike), then
// "hash <16 hex digits>" over the lines and every player's score and round wins. The same seed
// plays the same match whatever the timing: the rounds' seeds come from it (see Frame), and a
// person's script gives one byte per step its player takes.
//
// Rules:
// - A seat is stepped one frame at a time (Frame); the caller paces the frames. Before the match a
//   seat gives up (Failed) after maxSetupFrames frames; in the match the game's own time-outs end
//   a dead connection (the network error shows as a failure).
// - Several seats may run in one process (tests): each frame of a seat first makes its match, game
//   mode, net play and store wrapper the current ones.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/matchsim/matchsim.h"

namespace gumo::store {
class Client;
}

namespace Gumo {
class IMatchPlayer;
class Manager;
class NetPlay;
namespace Main {
class Base;
}
}  // namespace Gumo

namespace Gumo::MatchSim {

// Test seam: told of a seat's match as it plays, so that a test can look inside it and set a
// field up (the same on every seat, at the same step of the same player).
class NetSeatObserver {
 public:
  virtual ~NetSeatObserver() = default;
  // Test seam: a round's play begins; every player has started and taken no step.
  virtual void OnPlayBegins(uint32_t /*seat*/, Manager& /*manager*/) {}
  // Test seam: a step of a player begins, its input is read; it may yet wait for another player.
  virtual void OnStep(uint32_t /*seat*/, Manager& /*manager*/, int /*player*/) {}
};

// The digest of a player's frame, score, pending garbage and field kinds (seats and playbacks
// compare them frame by frame).
uint64_t PlayerDigest(const IMatchPlayer& player);

struct NetOptions {
  Options match;       // rule, players, CPU levels, scripts, seed
  uint32_t seat = 0;   // 0 makes the room
  std::string matchName;  // up to 6 characters; goes into the room's title, so matches can share a hub
  uint32_t maxSetupFrames = 60000;
  uint8_t winsToTakeSet = 0;  // rounds a player needs to take the match (0: the rule's default)
  // No net play: the steps and the persons' input go through the message queue (the wireless way).
  bool queueOnly = false;
  // The match's replay is recorded (NetSeat::replay gives it once the match is over).
  bool recordReplay = false;
  NetSeatObserver* observer = nullptr;  // test seam: see NetSeatObserver
};

// The people (seats) of a match: its players without a CPU level.
uint32_t CountSeats(const Options& o);

class NetSeat {
 public:
  enum class Phase { kSignIn, kSession, kCreating, kSearching, kJoining, kGathering, kQueue, kMatch, kDone, kFailed };

  // The seat's store client (connected to the hub or about to be) and a folder for its files.
  NetSeat(const NetOptions& options, std::unique_ptr<gumo::store::Client> client, const std::string& folder);
  ~NetSeat();
  NetSeat(const NetSeat&) = delete;
  NetSeat& operator=(const NetSeat&) = delete;

  void Frame();
  Phase phase() const { return phase_; }
  bool IsOver() const { return phase_ == Phase::kDone || phase_ == Phase::kFailed; }
  // Nothing moved in the last frame but the clock (the caller may wait a little).
  bool IsWaiting() const { return waiting_; }
  const std::string& error() const { return error_; }
  const Result& result() const { return result_; }
  uint32_t slot() const { return slot_; }
  // The digest of a player's field and score at the end of its frame, as seen in the frames this
  // seat stepped (tests compare seats frame by frame).
  struct FrameDigest {
    uint32_t frame;
    uint64_t digest;
  };
  const std::vector<FrameDigest>& digests(uint32_t player) const { return digests_[player & 3]; }
  void RecordDigests(bool on) { recordDigests_ = on; }
  uint32_t framesRun() const { return frames_; }
  // The match's player frames (tests).
  uint32_t PlayerFrame(uint32_t player) const;
  // The match sequence and its net play while the match runs, else null (tests).
  Main::Base* match() const;
  NetPlay* netPlay() const;
  void MakeCurrent();
  // The match scene calls it as a round ends.
  void NoteRound();
  // The scene's play of a round begins.
  void NotePlayBegins();
  // The recorded replay image (options.recordReplay), empty until the match has ended.
  const std::vector<uint8_t>& replay() const;

  struct Impl;

 private:
  void Fail(const std::string& error);
  void SetUpMatch();
  void Finish();

  NetOptions options_;
  std::unique_ptr<Impl> impl_;
  Phase phase_ = Phase::kSignIn;
  std::string error_;
  Result result_;
  uint32_t slot_ = 0;
  uint32_t frames_ = 0;
  uint32_t phaseFrames_ = 0;
  bool waiting_ = false;
  bool recordDigests_ = false;
  std::vector<FrameDigest> digests_[4];
};

}  // namespace Gumo::MatchSim
