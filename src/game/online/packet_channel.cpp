/*
 * Keeps a numbered ring of elements per channel and turns the unacknowledged part of each locally
 * produced ring into packets. Append numbers and stores an element, Update decides which peers are
 * due a packet, and SendPacket builds it in one shared buffer for the mediator. Receive does the
 * opposite half: it stores the next elements of a peer's channel for Read and Peek and records how
 * far that peer has acknowledged ours. Init must succeed first, since with an empty channel list
 * no channel number is valid.
 */
#include "src/game/online/packet_channel.h"

#include <algorithm>
#include <cstring>

#include "src/system/core/bytes.h"

namespace Gumo::Online {

using gumo::bytes::Le32;
using gumo::bytes::PutLe32;

bool PacketChannelBuffer::Init(const PacketChannelConfig& config, PacketMediator* mediator) {
  channels_.clear();
  packet_.clear();
  appendCounters_.clear();
  if (config.elementSize < 1 || config.elementSize > 64 || config.window < 2 || config.window > 240 ||
      config.channelCount < 1 || config.channelCount > 8 || config.resendInterval < 1)
    return false;
  config_ = config;
  mediator_ = mediator;
  const uint32_t n = config.channelCount;
  appendCounters_.assign(n, 0);
  channels_.resize(n);
  // Room for three times window plus interval: 3 * (240 + 2) = 726 elements for window 240 and
  // interval 2. The size is a whole multiple of elementSize, so no element is split across the
  // ring's end.
  const size_t ringBytes = 3u * (config.window + config.resendInterval) * config.elementSize;
  for (Channel& c : channels_) {
    c.ring.assign(ringBytes, 0);
    c.ackPending.assign(n, 0);
    c.peerAcked.assign(n, 0);
  }
  // Header, a full window and the padding: one-byte elements with window 2 give (2 + 15) & ~3 =
  // 16, which holds 12 + 2 bytes rounded up.
  packet_.assign((static_cast<size_t>(config.window) * config.elementSize + 15) & ~size_t{3}, 0);
  epoch_ = 0;
  ResetChannels(0);
  return true;
}

void PacketChannelBuffer::ResetChannels(uint8_t epoch) {
  std::lock_guard<std::mutex> hold(lock_);
  for (Channel& c : channels_) {
    c.written = c.read = 0;
    c.resendTimer = 0;
    c.epoch = epoch;
    c.active = 1;
    std::fill(c.ackPending.begin(), c.ackPending.end(), 0);
    std::fill(c.peerAcked.begin(), c.peerAcked.end(), 0);
  }
  sendNow_ = false;
}

// The append counters must return to 0 together with written. A counter left at 50 would number
// the next element 51, and peers expecting 1 would drop it as a gap. The one-byte epoch wraps from
// 255 to 0.
void PacketChannelBuffer::Reset() {
  std::fill(appendCounters_.begin(), appendCounters_.end(), 0);
  ++epoch_;
  ResetChannels(epoch_);
}

bool PacketChannelBuffer::Append(uint32_t channel, const uint8_t* element) {
  if (!Produced(channel)) return false;
  Channel& c = channels_[channel];
  const uint32_t sequence = ++appendCounters_[channel];
  std::memcpy(Slot(c, sequence), element, config_.elementSize);
  if (sequence > c.written) {
    c.written = sequence;
    c.peerAcked[channel] = sequence;
  }
  return true;
}

bool PacketChannelBuffer::Read(uint32_t channel, uint8_t* element) {
  if (!Valid(channel)) return false;
  std::lock_guard<std::mutex> hold(lock_);
  Channel& c = channels_[channel];
  if (c.read >= c.written) return false;
  // Sequences start at 1, so read is advanced first and then names the slot to copy.
  ++c.read;
  std::memcpy(element, Slot(c, c.read), config_.elementSize);
  return true;
}

bool PacketChannelBuffer::Peek(uint32_t channel, uint8_t* element) const {
  if (!Valid(channel)) return false;
  std::lock_guard<std::mutex> hold(lock_);
  const Channel& c = channels_[channel];
  if (c.read >= c.written) return false;
  std::memcpy(element, c.ring.data() + (static_cast<uint64_t>(c.read + 1) * config_.elementSize) % c.ring.size(),
              config_.elementSize);
  return true;
}

bool PacketChannelBuffer::HasData(uint32_t channel) const {
  if (!Valid(channel)) return false;
  std::lock_guard<std::mutex> hold(lock_);
  return channels_[channel].read < channels_[channel].written;
}

void PacketChannelBuffer::Update() {
  for (uint32_t c = 0; c < channels_.size(); ++c) {
    if (!Produced(c)) continue;
    Channel& from = channels_[c];
    // With interval 2 the timer reaches 1 on one call and 2 on the next, so every second call
    // sends. A send requested through sendNow_ leaves the timer running.
    if (++from.resendTimer >= config_.resendInterval) {
      from.resendTimer = 0;
    } else if (!sendNow_) {
      continue;
    }
    // The first channel that sends takes the request: a later one waits for its own interval.
    sendNow_ = false;
    for (uint32_t d = 0; d < channels_.size(); ++d) {
      if (Produced(d) || channels_[d].active == 0) continue;
      // Receive caps peerAcked at written, so this unsigned difference cannot wrap.
      const uint32_t unacked = from.written - from.peerAcked[d];
      // At most window - 1 elements go out, 239 for window 240, which fits the one-byte count and
      // the packet buffer. The flag belongs to the destination, so one overdue channel ends the
      // sends of all produced channels to it.
      if (unacked >= config_.window) {
        channels_[d].active = 0;  // that peer is given up until the next reset
        continue;
      }
      // With nothing unacknowledged this sends a bare acknowledgement with first 0. Receive sets
      // ackPending only for a nonzero first, so two idle peers do not acknowledge each other
      // forever.
      if (unacked > 0 || from.ackPending[d] != 0) {
        from.ackPending[d] = 0;
        SendPacket(c, d, unacked);
      }
    }
  }
}

void PacketChannelBuffer::SendPacket(uint32_t from, uint32_t to, uint32_t count) {
  Channel& c = channels_[from];
  const Channel& d = channels_[to];
  const uint32_t first = count > 0 ? c.peerAcked[to] + 1 : 0;
  uint8_t* p = packet_.data();
  PutLe32(p, first);
  PutLe32(p + 4, d.written);
  p[8] = static_cast<uint8_t>(count);
  p[9] = 0;
  p[10] = d.epoch;
  p[11] = static_cast<uint8_t>((to << 4) | from);
  const uint32_t es = config_.elementSize;
  for (uint32_t i = 0; i < count; ++i) std::memcpy(p + kHeaderSize + i * es, Slot(c, first + i), es);
  uint32_t size = kHeaderSize + count * es;
  const uint32_t padded = (size + 3) & ~3u;
  while (size < padded) p[size++] = 0;
  if (mediator_ != nullptr) mediator_->Send(from, to, p, size);
}

bool PacketChannelBuffer::Receive(const uint8_t* packet, uint32_t size, uint32_t senderMask) {
  if (packet == nullptr || size < kHeaderSize || channels_.empty()) return false;
  const uint32_t s = packet[11] & 15;
  const uint32_t t = packet[11] >> 4;
  const uint32_t first = Le32(packet);
  const uint32_t count = packet[8];
  const uint32_t es = config_.elementSize;
  if (!Valid(s) || !Valid(t) || ((senderMask >> s) & 1) == 0 || Produced(s) || !Produced(t)) return false;
  if (kHeaderSize + count * es > size || (first == 0 && count != 0)) return false;
  std::lock_guard<std::mutex> hold(lock_);
  Channel& from = channels_[s];
  Channel& to = channels_[t];
  if (packet[10] != from.epoch) return false;
  const uint32_t capacity = RingElements();
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t sequence = first + i;
    // Holding 10, a packet of 9..12 skips 9 and 10 and stores 11 and 12; a packet starting at 12
    // stores nothing.
    if (sequence != from.written + 1) continue;
    if (from.written - from.read >= capacity) break;  // the reader is a whole ring behind
    std::memcpy(Slot(from, sequence), packet + kHeaderSize + i * es, es);
    ++from.written;
  }
  // Packets can arrive out of order, so the larger acknowledgement wins; an older one would cause
  // needless resends.
  const uint32_t ack = std::min(Le32(packet + 4), to.written);
  to.peerAcked[s] = std::max(to.peerAcked[s], ack);
  // Set even when all elements were duplicates: the peer resends because our last acknowledgement
  // may have been lost.
  if (first != 0) to.ackPending[s] = 1;
  return true;
}

uint32_t PacketChannelBuffer::Written(uint32_t channel) const { return Valid(channel) ? channels_[channel].written : 0; }
uint32_t PacketChannelBuffer::ReadCount(uint32_t channel) const { return Valid(channel) ? channels_[channel].read : 0; }
uint32_t PacketChannelBuffer::PeerAcked(uint32_t channel, uint32_t peer) const {
  return Valid(channel) && Valid(peer) ? channels_[channel].peerAcked[peer] : 0;
}
uint32_t PacketChannelBuffer::MaxUnacknowledged() const {
  uint32_t most = 0;
  for (uint32_t c = 0; c < channels_.size(); ++c) {
    if (!Produced(c)) continue;
    for (uint32_t d = 0; d < channels_.size(); ++d)
      if (!Produced(d) && channels_[d].active != 0) most = std::max(most, channels_[c].written - channels_[c].peerAcked[d]);
  }
  return most;
}

bool PacketChannelBuffer::IsActive(uint32_t channel) const { return Valid(channel) && channels_[channel].active != 0; }

}  // namespace Gumo::Online
