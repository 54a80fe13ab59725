// Net play: the packet layer of an online match. While the one instance exists, the match runs in
// lock-step with the other peers of the lobby.
//
// Every peer runs the whole match with every player. A person runs on its own peer; the CPU
// players are spread round-robin over the people's peers (the k-th CPU on the peer of person k
// mod the number of people); the endless opponent is run by nobody. A player run here steps
// every logic step and sends its operation byte of the step through the packet channel buffer
// (one channel per player slot: sequence numbers, acknowledgements and resends over unreliable
// messages); a player run elsewhere advances only with its next received byte, and its peer's
// field steps (the player stopped, knocked out or finished) arrive as packets. All peers draw
// from one seed (sent by the lobby owner), use the owner's rule settings and start together
// after a barrier, so the same bytes give the same match everywhere.
//
// Game packets (the payload of type-0 messages of the matching module): a u32 header (bits 0-3
// type, 4-6 the player slot the packet speaks for, 7 a flag, 8-31 a frame), little-endian fields,
// at most 320 bytes:
//   0 barrier {u8 counter, u8 phase (0 arrived, 1 all seen), 0, 0}    reliable to all
//   1 seed {u32}                                                      reliable to all, owner only
//   2 rule part {bytes 2-9 of the descriptor, u16 bytes 10-11, u8 part, 0}  queued, owner only
//   3 player status {24 bytes}                                        unreliable to all
//   9 field step {u8 finished, u8 step value}                         queued
//  10 handicap {4 bytes}, or a decision {0, 0, slot, decision + 1}    queued, or latest reliable
//  11 pause {u8 value, u8 ordered, u8 owner}                          queued when ordered
//  12 agreement {u8 choice, 0, 0, 0, u32 frame + 1}                   queued
//  13 alive {}                                                       unreliable, each frame to each member sent nothing else
//  14 channel data {the packet channel buffer's packet}               unreliable to one member
// Types 4-8 are reserved (no peer sends them; they would go to the sender's game ring), 15 is
// ignored.
//
// Rules of trust (a packet comes from another machine):
// - A packet is refused when it is shorter than its type's fields or longer than 320 bytes, and
//   when the slot it speaks for is not one the delivering member runs (seed, rule parts and
//   handicap decisions: only from the lobby owner). Slots and decisions are range-checked. A full
//   ring declares the connection lost (as a stuck peer would).
// - The barrier, seeds, rule parts and field steps travel reliably; a barrier waiting 240 frames
//   sends its message again, and never gives up by itself: the match sequence's time-outs and the
//   controllers' operation time-out end a dead match.
// - A field step never moves a player's frame back.
// - Waiting is counted in the slower side's frames: a step spent waiting for a player run
//   elsewhere counts towards the stall and operation time-outs (WaitStepCounts) only on a frame
//   in which something came from that player's peer (every peer sends each member something
//   every frame of its own, an alive packet when nothing else), or once that peer has been
//   silent for kSilenceFrames. A peer slower than this one is waited for as
//   long as it runs; a peer that is gone or frozen still ends the match. A barrier's wait runs
//   on the frames of the peers it still waits for, not on those of peers already in it.
// - The alive packet carries the sender's play frame (its players' highest frame). A peer that
//   has no player left in a round still plays it to its end, behind the others when it runs
//   slower; in a barrier, the frames in which such a peer is heard to move on towards the play
//   frame this peer had as it began the barrier do not count: it is on its way, however long
//   that is. Once there, or standing still, its frames count again.
//
// Main thread only (the matching module delivers packets from its per-frame update). No
// allocation after construction.
#pragma once
#include <cstdint>
#include <memory>

#include "src/game/online/packet_channel.h"
#include "src/game/rules/player/rule_block.h"

namespace Gumo {

class Manager;

// What net play needs of the online layer: the network manager and its matching module.
class NetLink {
 public:
  using Handler = void (*)(void* context, uint32_t member, const uint8_t* data, uint16_t length);
  virtual ~NetLink() = default;
  virtual uint32_t GetMemberCount() const = 0;
  // Bit m for each connected member index m. A member who leaves a running match keeps its index
  // empty, so the members after it are not the first (count - 1) indices.
  virtual uint32_t GetMemberMask() const {
    const uint32_t n = GetMemberCount() < 31 ? GetMemberCount() : 31;
    return (1u << n) - 1;
  }
  virtual uint32_t GetOwnIndex() const = 0;    // the local member (= the local player slot)
  virtual uint32_t GetOwnerIndex() const = 0;  // the lobby owner's member index
  virtual bool SendToMember(uint32_t member, const uint8_t* data, uint32_t n) = 0;  // reliable
  virtual bool SendToAll(const uint8_t* data, uint32_t n) = 0;
  virtual bool SendUnreliableToMember(uint32_t member, const uint8_t* data, uint32_t n) = 0;
  virtual void SetReceiveHandler(Handler handler, void* context) = 0;
  virtual void SuspendQueue() = 0;
  virtual void ResumeQueue() = 0;
  virtual bool IsQueueSuspended() const = 0;
  virtual void HandleConnectionLost() = 0;
};

class NetPlay {
 public:
  enum PacketType : uint32_t {
    kBarrier = 0,
    kSeed = 1,
    kRulePart = 2,
    kPlayerStatus = 3,
    kPlayerState = 4,  // reserved: no peer sends it
    kFieldStep = 9,
    kHandicap = 10,
    kPause = 11,
    kAgreement = 12,
    kChannelData = 14,
    kAlive = 13,
  };
  static constexpr uint32_t kMaxPacket = 320;
  static constexpr uint32_t kMaxChannelData = 314;
  static constexpr uint32_t kQueueEntries = 64;
  static constexpr uint32_t kRingSlots = 16;
  static constexpr uint32_t kSlots = 4;
  static constexpr uint32_t kCatchUpCount = 4;
  static constexpr uint32_t kOperationTimeout = 1800;
  static constexpr uint32_t kSilenceFrames = 120;
  static constexpr uint32_t kBarrierResend = 240;
  static constexpr uint8_t kOperationEnd = 240;
  static constexpr uint8_t kNoOperation = 255;
  static constexpr uint32_t kStatusSize = 28;

  // mode 0: a room match of up to four players; 1: a league match. Builds the owner table from
  // the player records and sets up the operation channels.
  NetPlay(uint32_t mode, NetLink* link, Manager* manager);
  ~NetPlay();
  NetPlay(const NetPlay&) = delete;
  NetPlay& operator=(const NetPlay&) = delete;

  // Each frame, after the match stepped: the channel buffer's sends and up to 4 queued packets.
  void Execute();

  uint32_t GetMode() const { return mode_; }
  bool IsLocallyControlled(uint32_t player) const;
  bool IsRemotelyControlled(uint32_t player) const;
  // The slot of the person whose peer runs a player (kSlots: nobody).
  uint8_t GetOwner(uint32_t player) const { return player < kSlots ? owner_[player] : kSlots; }
  uint32_t GetCatchUpCount() const { return kCatchUpCount; }
  uint32_t GetOperationTimeout() const { return kOperationTimeout; }

  // --- operations, one byte per player per step ---
  bool SendOperation(uint32_t player, uint8_t value);
  bool SendOperationEnd(uint32_t player) { return SendOperation(player, kOperationEnd); }
  bool ReceiveOperation(uint32_t player, uint8_t* out);
  // The player's next operation without taking it (0 for a finished player); false when none.
  bool PeekOperation(uint32_t player, uint8_t* out) const;
  bool HasOperation(uint32_t player) const;
  // Whether this frame's wait for a player counts towards its time-outs (see the rules).
  bool WaitStepCounts(uint32_t player) const;
  // Whether this frame counts towards a time-out of a step that waits for every other member
  // (a barrier): something came from some member this frame, or some member has been silent for
  // kSilenceFrames. Inside a barrier only the members whose arrival (or "all seen") is still
  // missing are looked at.
  bool WaitFrameCounts() const;
  // Frames since anything came from a member.
  uint32_t Silence(uint32_t member) const { return member < kSlots ? silence_[member] : 0; }
  // The channels start again (a new epoch) at each round's play.
  void ResetChannels();

  // --- typed packets ---
  bool SendSeed(uint32_t seed);
  bool SendRuleSettings(uint32_t* part);
  bool SendPlayerStatus(uint32_t player, const uint8_t* record);
  bool TakePlayerStatus(uint32_t player, uint8_t* record);
  bool SendFieldStep(uint32_t player, uint32_t frame, uint8_t value);
  bool SendPlayerFinished(uint32_t player, uint32_t frame);
  bool ReceiveFieldStep(uint32_t player, bool onlyWithValue);
  bool CheckPlayerFinished(uint32_t player);
  bool IsPlayerFinished(uint32_t player) const { return player < kSlots && finished_[player] != 0; }
  // Takers of the reserved types 4 (player state) and 6 (field event), which no peer sends: a
  // player state at the head of the player's ring is taken; a finished player's event reads 0.
  bool ReceivePlayerState(uint32_t player);
  bool ReceiveFieldEvent(uint32_t player, uint32_t* out);
  bool SendHandicapChoice(uint32_t player, uint32_t choice, uint32_t frame);
  bool SendHandicapDecision(uint32_t player, uint8_t decision);
  bool TakeHandicapChoice(uint32_t player, uint32_t* out);
  uint8_t GetHandicapState(uint32_t player) const { return player < kSlots ? decisions_[player] : 0; }
  void ClearHandicapRings();
  bool SendPauseState(uint32_t player, uint8_t value, uint8_t ordered, uint32_t frame);
  bool TakePauseState(uint32_t* value, uint8_t* flag, uint8_t* ownerFlag);
  void ClearPauseRing();
  bool SendAgreement(uint32_t player, uint8_t choice, uint32_t framePlusOne, uint32_t frame);
  uint32_t TakeAgreedFrame();
  uint8_t TakeAgreedChoice();
  uint8_t GetFirstAgreementChoice() const;
  uint32_t GetFirstAgreementFrame() const;
  // One step of the barrier; true once when every peer has passed it.
  bool RunBarrier();
  // Applies the field steps and finished packets of a player run elsewhere (every step of it).
  void StepPlayerExchange(uint32_t player);
  void ResetRings();
  // A player run here stalled, or a player run elsewhere stopped answering.
  void DeclareConnectionLost();
  // The first seed went through the lobby's message queue: from now on this object carries them.
  void TakeOverFromLobby();
  bool HasTakenOver() const { return takeover_ != 0; }

  // A game packet delivered by the matching module from a member; false when refused.
  bool OnReceive(uint32_t member, const uint8_t* data, uint32_t length);
  static void ReceiveHandler(void* context, uint32_t member, const uint8_t* data, uint16_t length);

  // Makes this the instance GetNetPlay answers (tests that run several peers in one process).
  void MakeCurrent();
  Online::PacketChannelBuffer& channels() { return buffer_; }
  uint32_t queuedPackets() const { return queueCount_; }
  // 0 outside a barrier; 4 once this peer's "all seen" is sent and it waits for the others' (tests).
  uint8_t barrierStep() const { return barrierStep_; }

 private:
  struct Ring {
    uint32_t read = 0;
    uint32_t count = 0;
    uint8_t slots[kRingSlots][kMaxPacket];
    uint32_t sizes[kRingSlots];
  };
  struct QueueEntry {
    uint32_t member;
    uint32_t length;
    uint8_t data[kMaxPacket];
  };
  class Gate;

  static uint32_t Header(uint32_t type, uint32_t slot, uint32_t frame);
  uint32_t LocalSlot() const;
  uint32_t PlayerCount() const;
  uint32_t ConnectedMask() const;  // members other than the local one that are connected
  uint32_t PlayerFrame(uint32_t player) const;
  uint32_t PlayFrame() const;  // the highest frame of the match's players (0 without any)
  bool QueueSend(const uint8_t* data, uint32_t length);
  bool Insert(Ring& ring, const uint8_t* data, uint32_t length);
  bool Take(Ring& ring, uint32_t type, bool remove, uint8_t* out);
  void ClearRing(Ring& ring);
  bool SendBarrier(uint8_t phase);
  uint32_t SlotsOfMember(uint32_t member) const;
  void ApplyAgreement(uint32_t slot, uint8_t choice, uint32_t frame, uint32_t framePlusOne);
  bool ChannelSend(uint32_t from, uint32_t to, const uint8_t* packet, uint32_t size);

  NetLink* link_;
  Manager* manager_;
  uint8_t takeover_ = 0;
  uint32_t mode_;
  // Send queue.
  uint32_t queueHead_ = 0;
  uint32_t queueCount_ = 0;
  std::unique_ptr<QueueEntry[]> queue_;
  // Receiving.
  std::unique_ptr<Ring[]> gameRings_;
  std::unique_ptr<Ring[]> handicapRings_;
  std::unique_ptr<Ring> pauseRing_;
  uint8_t status_[kSlots][kStatusSize] = {};
  uint8_t statusArrived_[kSlots] = {};
  uint8_t latestHandicap_[kSlots][8] = {};
  uint8_t decisions_[kSlots] = {};
  uint8_t latestPause_[8] = {};
  // Barrier.
  uint8_t barrierCounter_ = 0;
  uint8_t barrierStep_ = 0;
  uint16_t currentMask_ = 0;
  uint16_t nextMask_ = 0;
  uint16_t doneMask_ = 0;
  uint16_t waitCounter_ = 0;
  // Agreements.
  struct Agreement {
    uint32_t frame = 0;
    uint8_t choice = 0;
    uint32_t framePlusOne = 0;
  } agreements_[kSlots];
  uint8_t owner_[kSlots] = {};
  uint32_t silence_[kSlots] = {};
  uint8_t heard_[kSlots] = {};  // something came from the member this frame
  uint32_t told_[kSlots] = {};   // the play frame the member's latest alive packet told
  uint8_t movedOn_[kSlots] = {};  // an alive packet this frame told a later play frame
  uint32_t barrierFrame_ = 0;     // this peer's play frame as the current barrier began
  uint32_t sentMask_ = 0;       // members sent something this frame
  uint8_t finished_[kSlots] = {};
  std::unique_ptr<Gate> gate_;
  Online::PacketChannelBuffer buffer_;
};

// The running match's net play, or null.
NetPlay* GetNetPlay();
bool IsNetPlayRunning();
bool IsNetPlayMode0();
bool IsNetPlayMode1();
// An online match of the fever (rule 0) or of the classic rule (1) runs.
bool IsNetPlayFeverRule();
bool IsNetPlayGumo2Rule();

}  // namespace Gumo
