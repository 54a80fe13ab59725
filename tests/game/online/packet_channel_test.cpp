// The packet channel buffer: its packets byte by byte, acknowledgements, epochs, the window,
// the refusal of packets a peer may not send, and whole streams over a lossy, doubling and
// reordering link.
#include "src/game/online/packet_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

namespace Gumo::Online {
namespace {

struct Sent {
  uint32_t from, to;
  std::vector<uint8_t> bytes;
};

class Recorder : public PacketMediator {
 public:
  bool Send(uint32_t from, uint32_t to, const uint8_t* p, uint32_t size) override {
    sent.push_back({from, to, std::vector<uint8_t>(p, p + size)});
    return true;
  }
  std::vector<Sent> sent;
};

PacketChannelConfig Config(uint8_t channels, uint8_t localMask) {
  PacketChannelConfig c;
  c.channelCount = channels;
  c.localMask = localMask;
  return c;
}

TEST(PacketChannel, ThreeAppendsGoOutAsOnePacketWrittenByTheTable) {
  Recorder r;
  PacketChannelBuffer b;
  ASSERT_TRUE(b.Init(Config(2, 1), &r));
  EXPECT_EQ(b.packetCapacity(), 252u);  // (240 + 15) rounded down to 4
  for (uint8_t v : {0x11, 0x22, 0x33}) ASSERT_TRUE(b.Append(0, &v));
  b.SetSendNow();
  b.Update();
  ASSERT_EQ(r.sent.size(), 1u);
  const std::vector<uint8_t> expected = {1, 0, 0, 0,  0, 0, 0, 0,  3, 0, 0, 0x10,  0x11, 0x22, 0x33, 0};
  EXPECT_EQ(r.sent[0].bytes, expected);
  EXPECT_EQ(r.sent[0].from, 0u);
  EXPECT_EQ(r.sent[0].to, 1u);
}

TEST(PacketChannel, AfterTheAckOnlyOwedAcknowledgementsAreSent) {
  Recorder r;
  PacketChannelBuffer b;
  ASSERT_TRUE(b.Init(Config(2, 1), &r));
  for (uint8_t v : {1, 2, 3}) b.Append(0, &v);
  // The peer acknowledges 3 and carries one element of its own channel 1.
  const uint8_t ack[16] = {1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0x01, 0x7F, 0, 0, 0};
  ASSERT_TRUE(b.Receive(ack, sizeof ack, 1u << 1));
  EXPECT_EQ(b.PeerAcked(0, 1), 3u);
  b.Update();
  b.Update();  // the resend interval (2) has passed
  ASSERT_EQ(r.sent.size(), 1u);
  const std::vector<uint8_t> onlyAck = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x10};
  EXPECT_EQ(r.sent[0].bytes, onlyAck);
  r.sent.clear();
  for (int i = 0; i < 6; ++i) b.Update();
  EXPECT_TRUE(r.sent.empty()) << "nothing new and nothing owed";
  uint8_t got = 0;
  ASSERT_TRUE(b.Read(1, &got));
  EXPECT_EQ(got, 0x7F);
  EXPECT_FALSE(b.Read(1, &got));
}

TEST(PacketChannel, KeepsOnlyTheNextElementsOfAStream) {
  PacketChannelBuffer b;
  ASSERT_TRUE(b.Init(Config(2, 1), nullptr));
  const uint8_t firstTwo[16] = {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0x01, 10, 11, 0, 0};
  const uint8_t fromTwo[16] = {2, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0x01, 11, 12, 13, 0};
  const uint8_t gap[16] = {6, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x01, 16, 0, 0, 0};
  ASSERT_TRUE(b.Receive(firstTwo, 16, 2));
  ASSERT_TRUE(b.Receive(fromTwo, 16, 2));
  ASSERT_TRUE(b.Receive(gap, 16, 2));
  EXPECT_EQ(b.Written(1), 4u);
  std::vector<uint8_t> got;
  uint8_t v;
  while (b.Read(1, &v)) got.push_back(v);
  EXPECT_EQ(got, (std::vector<uint8_t>{10, 11, 12, 13}));
}

TEST(PacketChannel, APacketOfAnOlderEpochChangesNothing) {
  Recorder r;
  PacketChannelBuffer b;
  ASSERT_TRUE(b.Init(Config(2, 1), &r));
  b.Reset();
  EXPECT_EQ(b.epoch(), 1);
  const uint8_t old[16] = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x01, 5, 0, 0, 0};
  EXPECT_FALSE(b.Receive(old, 16, 2));
  EXPECT_EQ(b.Written(1), 0u);
  uint8_t fresh[16] = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0x01, 5, 0, 0, 0};
  EXPECT_TRUE(b.Receive(fresh, 16, 2));
  EXPECT_EQ(b.Written(1), 1u);
}

TEST(PacketChannel, APeerAWholeWindowBehindIsGivenUp) {
  Recorder r;
  PacketChannelBuffer b;
  ASSERT_TRUE(b.Init(Config(2, 1), &r));
  uint8_t v = 0;
  for (int i = 0; i < 239; ++i) b.Append(0, &v);
  b.SetSendNow();
  b.Update();
  ASSERT_EQ(r.sent.size(), 1u);
  EXPECT_EQ(r.sent[0].bytes[8], 239);
  EXPECT_EQ(r.sent[0].bytes.size(), 252u);
  EXPECT_TRUE(b.IsActive(1));
  b.Append(0, &v);
  r.sent.clear();
  b.SetSendNow();
  b.Update();
  EXPECT_TRUE(r.sent.empty());
  EXPECT_FALSE(b.IsActive(1));
  b.Reset();
  EXPECT_TRUE(b.IsActive(1));
}

// The owner's send request goes with the first produced channel that sends; a second produced
// channel (a CPU run by this peer) waits for its own resend interval.
TEST(PacketChannel, TheSendRequestIsTakenByTheFirstChannelThatSends) {
  Recorder r;
  PacketChannelBuffer b;
  ASSERT_TRUE(b.Init(Config(3, 0b011), &r));  // this peer produces 0 and 1; the peer runs 2
  uint8_t v = 7;
  ASSERT_TRUE(b.Append(0, &v));
  ASSERT_TRUE(b.Append(1, &v));
  b.SetSendNow();
  b.Update();  // one frame of the interval of 2
  ASSERT_EQ(r.sent.size(), 1u);
  EXPECT_EQ(r.sent[0].from, 0u);
  EXPECT_EQ(r.sent[0].to, 2u);
  r.sent.clear();
  b.Update();  // the interval has passed: both channels send what is unacknowledged
  ASSERT_EQ(r.sent.size(), 2u);
  EXPECT_EQ(r.sent[0].from, 0u);
  EXPECT_EQ(r.sent[1].from, 1u);
}

// Packets may come late and out of order: an old acknowledgement arriving after a newer one does
// not take the peer's acknowledged count back, which would make it look a whole window behind and
// give it up for the rest of the round (the match would then stall for nothing).
TEST(PacketChannel, AnOldAcknowledgementArrivingLateDoesNotGiveUpThePeer) {
  Recorder r;
  PacketChannelBuffer b;
  ASSERT_TRUE(b.Init(Config(2, 1), &r));
  uint8_t v = 1;
  for (int i = 0; i < 200; ++i) b.Append(0, &v);
  const uint8_t ack200[12] = {0, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0x01};
  const uint8_t ack50[12] = {0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0x01};
  ASSERT_TRUE(b.Receive(ack200, sizeof ack200, 1u << 1));
  for (int i = 0; i < 200; ++i) b.Append(0, &v);
  ASSERT_TRUE(b.Receive(ack50, sizeof ack50, 1u << 1));  // sent before the other, late
  EXPECT_EQ(b.PeerAcked(0, 1), 200u);
  b.SetSendNow();
  b.Update();
  EXPECT_TRUE(b.IsActive(1));
  ASSERT_EQ(r.sent.size(), 1u);
  EXPECT_EQ(r.sent[0].bytes[0], 201) << "the first element not acknowledged";
  EXPECT_EQ(r.sent[0].bytes[8], 200);
}

TEST(PacketChannel, RefusesWhatAPeerMayNotSend) {
  PacketChannelBuffer b;
  ASSERT_TRUE(b.Init(Config(4, 0b0101), nullptr));  // this peer produces 0 and 2
  struct Case {
    const char* what;
    std::vector<uint8_t> packet;
    uint32_t senderMask;
  };
  const std::vector<Case> cases = {
      {"too short", {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, 0b0010},
      {"count past the end", {1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0x01, 1, 2, 3, 4}, 0b0010},
      {"sender channel out of range", {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x09, 1, 0, 0, 0}, 0xFF},
      {"destination out of range", {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x71, 1, 0, 0, 0}, 0xFF},
      {"another peer's channel", {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x03, 1, 0, 0, 0}, 0b0010},
      {"a channel produced here", {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x02, 1, 0, 0, 0}, 0b0100},
      {"to a channel produced elsewhere", {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x31, 1, 0, 0, 0}, 0b0010},
      {"elements without a first sequence", {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x01, 1, 0, 0, 0}, 0b0010},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(b.Receive(c.packet.data(), static_cast<uint32_t>(c.packet.size()), c.senderMask)) << c.what;
  }
  for (uint32_t ch = 0; ch < 4; ++ch) EXPECT_EQ(b.Written(ch), 0u);
  // An acknowledgement beyond what was sent is cut to it.
  uint8_t v = 1;
  b.Append(0, &v);
  const uint8_t bigAck[12] = {0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0x01};
  EXPECT_TRUE(b.Receive(bigAck, 12, 0b0010));
  EXPECT_EQ(b.PeerAcked(0, 1), 1u);
}

// Peers exchanging whole streams over a link that loses, doubles and reorders packets.
struct Link : PacketMediator {
  int peer = 0;
  std::vector<struct Peer*>* peers = nullptr;
  std::mt19937* rng = nullptr;
  std::deque<std::pair<int, std::vector<uint8_t>>>* wire = nullptr;  // (destination peer, bytes)
  std::vector<int> ownerOf;  // channel -> peer
  bool Send(uint32_t, uint32_t to, const uint8_t* p, uint32_t size) override;
};

struct Peer {
  PacketChannelBuffer buffer;
  Link link;
  uint32_t mask = 0;
};

bool Link::Send(uint32_t, uint32_t to, const uint8_t* p, uint32_t size) {
  std::uniform_int_distribution<int> pct(0, 99);
  if (pct(*rng) < 20) return true;  // lost
  const int copies = pct(*rng) < 20 ? 2 : 1;
  for (int i = 0; i < copies; ++i) {
    auto item = std::make_pair(ownerOf[to], std::vector<uint8_t>(p, p + size));
    if (!wire->empty() && pct(*rng) < 20) {
      wire->insert(wire->begin() + std::uniform_int_distribution<size_t>(0, wire->size() - 1)(*rng), item);
    } else {
      wire->push_back(item);
    }
  }
  return true;
}

TEST(PacketChannel, StreamsArriveWholeAndInOrderOverALossyLink) {
  // Four channels on three peers: peer 0 runs channels 0 and 1 (a person and a CPU), peer 1
  // channel 2, peer 2 channel 3.
  const std::vector<int> ownerOf = {0, 0, 1, 2};
  std::mt19937 rng(12345);
  std::deque<std::pair<int, std::vector<uint8_t>>> wire;
  std::vector<Peer*> peers;
  std::vector<std::unique_ptr<Peer>> owned;
  for (int p = 0; p < 3; ++p) {
    owned.push_back(std::make_unique<Peer>());
    Peer& peer = *owned.back();
    for (int c = 0; c < 4; ++c)
      if (ownerOf[c] == p) peer.mask |= 1u << c;
    peer.link.peer = p;
    peer.link.peers = &peers;
    peer.link.rng = &rng;
    peer.link.wire = &wire;
    peer.link.ownerOf = ownerOf;
    ASSERT_TRUE(peer.buffer.Init(Config(4, static_cast<uint8_t>(peer.mask)), &peer.link));
    peers.push_back(&peer);
  }
  std::vector<std::vector<uint8_t>> appended(4);
  std::vector<std::vector<std::vector<uint8_t>>> received(3, std::vector<std::vector<uint8_t>>(4));
  for (int frame = 0; frame < 3000; ++frame) {
    for (int p = 0; p < 3; ++p) {
      for (int c = 0; c < 4; ++c) {
        if (ownerOf[c] != p || frame >= 2800) continue;
        const uint8_t v = static_cast<uint8_t>(rng());
        peers[p]->buffer.Append(static_cast<uint32_t>(c), &v);
        appended[c].push_back(v);
      }
      peers[p]->buffer.SetSendNow();
      peers[p]->buffer.Update();
    }
    // Deliver what is on the wire now; the sender's peer may speak for its own channels only.
    const size_t n = wire.size();
    for (size_t i = 0; i < n && !wire.empty(); ++i) {
      auto [dest, bytes] = wire.front();
      wire.pop_front();
      const uint32_t from = bytes[11] & 15;
      peers[dest]->buffer.Receive(bytes.data(), static_cast<uint32_t>(bytes.size()), peers[ownerOf[from]]->mask);
    }
    for (int p = 0; p < 3; ++p) {
      for (uint32_t c = 0; c < 4; ++c) {
        uint8_t v;
        while (peers[p]->buffer.Read(c, &v)) received[p][c].push_back(v);
      }
    }
  }
  for (int p = 0; p < 3; ++p) {
    for (int c = 0; c < 4; ++c) {
      if (ownerOf[c] == p) continue;
      EXPECT_EQ(received[p][c], appended[c]) << "peer " << p << " channel " << c;
      EXPECT_TRUE(peers[p]->buffer.IsActive(static_cast<uint32_t>(c)));
    }
  }
}

TEST(PacketChannel, RefusesConfigsOutsideItsRanges) {
  PacketChannelBuffer b;
  PacketChannelConfig c;
  c.window = 241;
  EXPECT_FALSE(b.Init(c, nullptr));
  c = PacketChannelConfig{};
  c.channelCount = 9;
  EXPECT_FALSE(b.Init(c, nullptr));
  c = PacketChannelConfig{};
  c.elementSize = 0;
  EXPECT_FALSE(b.Init(c, nullptr));
}

}  // namespace
}  // namespace Gumo::Online
