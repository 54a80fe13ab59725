// Packet channel buffer: reliable, ordered streams of small fixed-size elements over unreliable
// packets, one stream (channel) per player slot of an online match.
//
// Every peer appends the elements (operation bytes) of the channels it produces and reads the
// channels of the other peers. Elements are numbered from 1 per channel; a produced channel keeps
// every element until each peer has acknowledged it and resends what is unacknowledged every
// resend interval; received elements are taken strictly in sequence (duplicates and gaps are
// dropped, a later resend fills the gap). Reset starts a new epoch: packets of an older epoch
// are ignored.
//
// Channel packet (little-endian): u32 first sequence (0: no elements), u32 acknowledgement (the
// highest sequence of the destination's channel the sender holds), u8 element count, u8 0,
// u8 the sender's epoch, u8 channels (low nibble the sender's channel, high nibble the
// destination), then the elements; the size is rounded up to a multiple of 4.
//
// Rules:
// - Config: element size 1..64, window 2..240 (the most unacknowledged elements towards one
//   peer; a peer that falls a whole window behind is given up until the next reset), channel
//   count 1..8, resend interval 1.. frames. Init allocates everything; nothing is allocated
//   afterwards.
// - A received packet is outside input: Receive checks its size against its count, both channel
//   numbers against the channel count, that the sender's channel is one the sending peer may
//   speak for (senderMask) and is not produced here, and that the destination is produced here.
//   An acknowledgement never runs past what was sent and never moves back. Elements that would
//   overwrite elements not read yet are not stored (the sender resends them).
// - Receive and ResetChannels run under the buffer's lock; the owner calls the rest from the
//   main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Gumo::Online {

struct PacketChannelConfig {
  uint16_t elementSize = 1;
  uint16_t window = 240;
  uint8_t channelCount = 2;
  uint8_t localMask = 1;       // bit c: this peer produces channel c
  uint8_t resendInterval = 2;  // frames
  uint8_t zero = 0;
};

// What the owner supplies to send a channel packet from one channel to another.
class PacketMediator {
 public:
  virtual ~PacketMediator() = default;
  virtual bool Send(uint32_t fromChannel, uint32_t toChannel, const uint8_t* packet, uint32_t size) = 0;
};

class PacketChannelBuffer {
 public:
  static constexpr uint32_t kHeaderSize = 12;

  // False (and nothing usable) for a config outside the ranges of the rules.
  bool Init(const PacketChannelConfig& config, PacketMediator* mediator);
  // Appends an element (elementSize bytes) to a produced channel; false for another channel.
  bool Append(uint32_t channel, const uint8_t* element);
  // Takes the next element of a channel; false when there is none.
  bool Read(uint32_t channel, uint8_t* element);
  // The next element of a channel without taking it; false when there is none.
  bool Peek(uint32_t channel, uint8_t* element) const;
  bool HasData(uint32_t channel) const;
  // Sends what is due; once a frame.
  void Update();
  // The next Update sends without waiting for the interval.
  void SetSendNow() { sendNow_ = true; }
  // Clears the sequence counters and starts a new epoch.
  void Reset();
  // A channel packet from a peer that may speak for the channels of senderMask; false when it
  // was refused (malformed, wrong channels, old epoch) or changed nothing.
  bool Receive(const uint8_t* packet, uint32_t size, uint32_t senderMask);

  const PacketChannelConfig& config() const { return config_; }
  uint8_t epoch() const { return epoch_; }
  uint32_t packetCapacity() const { return static_cast<uint32_t>(packet_.size()); }
  // Counters of a channel (tests).
  uint32_t Written(uint32_t channel) const;
  uint32_t ReadCount(uint32_t channel) const;
  uint32_t PeerAcked(uint32_t channel, uint32_t peer) const;
  bool IsActive(uint32_t channel) const;
  // The most elements a produced channel has waiting for a peer's acknowledgement.
  uint32_t MaxUnacknowledged() const;

 private:
  struct Channel {
    std::vector<uint8_t> ring;
    std::vector<uint8_t> ackPending;
    std::vector<uint32_t> peerAcked;
    uint32_t written = 0;
    uint32_t read = 0;
    uint8_t resendTimer = 0;
    uint8_t epoch = 0;
    uint8_t active = 0;
  };
  bool Valid(uint32_t channel) const { return channel < channels_.size(); }
  bool Produced(uint32_t channel) const { return Valid(channel) && ((config_.localMask >> channel) & 1) != 0; }
  uint32_t RingElements() const { return static_cast<uint32_t>(channels_[0].ring.size() / config_.elementSize); }
  uint8_t* Slot(Channel& c, uint32_t sequence) {
    return c.ring.data() + (static_cast<uint64_t>(sequence) * config_.elementSize) % c.ring.size();
  }
  void ResetChannels(uint8_t epoch);
  void SendPacket(uint32_t from, uint32_t to, uint32_t count);

  mutable std::mutex lock_;
  PacketChannelConfig config_{};
  PacketMediator* mediator_ = nullptr;
  std::vector<Channel> channels_;
  std::vector<uint8_t> packet_;
  std::vector<uint32_t> appendCounters_;
  bool sendNow_ = false;
  uint8_t epoch_ = 0;
};

}  // namespace Gumo::Online
