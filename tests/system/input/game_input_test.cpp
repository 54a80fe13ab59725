#include "src/system/input/game_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "src/system/input/input.h"

namespace Gumo::Input {
namespace {

using gumo::input::FakeInputBackend;

class GameInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<FakeInputBackend>();
    fake = b.get();
    gumo::CreateInput(std::move(b));
  }
  void TearDown() override { gumo::DestroyInput(); }
  FakeInputBackend* fake = nullptr;
};

TEST(GameInputMap, RotationFollowsTheLayout) {
  // Layout 1 rotates right with A and left with B; layout 0 the reverse.
  EXPECT_EQ(GumoInputCommon::MapButtons(1, 0x01, false), 0x20);
  EXPECT_EQ(GumoInputCommon::MapButtons(1, 0x02, false), 0x10);
  EXPECT_EQ(GumoInputCommon::MapButtons(0, 0x01, false), 0x10);
  EXPECT_EQ(GumoInputCommon::MapButtons(0, 0x02, false), 0x20);
  EXPECT_EQ(GumoInputCommon::MapButtons(5, 0x20, false), 0x10);  // layout 5 is not swapped
  EXPECT_EQ(GumoInputCommon::MapButtons(0, 0x03, true), 0);
  // Alternatives and the hold columns.
  EXPECT_EQ(GumoInputCommon::MapButtons(8, 0x800, false), 0x01);
  EXPECT_EQ(GumoInputCommon::MapButtons(8, 0x8000, false), 0x40);
  EXPECT_EQ(GumoInputCommon::MapButtons(8, 0x4000, false), 0x40);
  EXPECT_EQ(GumoInputCommon::MapButtons(2, 0x40, false), 0x04);
  EXPECT_EQ(GumoInputCommon::MapButtons(99, 0x100, false), 0x40);  // unknown: layout 0
  EXPECT_EQ(*GumoInputCommon::GetButtonMap(3, 2, 1), 0x40u);
  EXPECT_EQ(GumoInputCommon::GetButtonMap(0, 12, 0), nullptr);
}

TEST_F(GameInputTest, HoldingThroughAResetDoesNotTrigger) {
  GumoInputBase in({}, 0);
  fake->keys[0x39] = 0x80;  // space: hard drop in the default layout...
  gumo::SetMouseControlMode(1);
  gumo::UpdateInput();
  in.Update();
  EXPECT_EQ(in.Held(), 0x04);
  EXPECT_EQ(in.Triggered(), 0);
  fake->keys[0x39] = 0;
  gumo::UpdateInput();
  in.Update();
  fake->keys[0x39] = 0x80;
  gumo::UpdateInput();
  in.Update();
  EXPECT_EQ(in.Triggered(), 0x04);
}

TEST_F(GameInputTest, RepeatOnPressThenTenStepsLaterThenEveryStep) {
  GumoInputBase in({}, 0);
  gumo::SetMouseControlMode(1);
  std::vector<int> fired;
  for (int step = 0; step < 14; ++step) {
    fake->keys[0xCB] = 0x80;  // left
    gumo::UpdateInput();
    in.Update();
    if (in.Repeat() & 0x01) fired.push_back(step);
  }
  EXPECT_EQ(fired, (std::vector<int>{0, 10, 11, 12, 13}));
}

TEST_F(GameInputTest, RotationLockBlocksPadAndKeyboard) {
  fake->connected[0] = true;
  for (int i = 0; i < 30; ++i) gumo::UpdateInput();
  GameInputHooks hooks;
  hooks.rotationLocked = [] { return true; };
  GumoInputBase in(hooks, 0);
  gumo::SetMouseControlMode(1);
  fake->pads[0].buttons = gumo::input::kPadA;
  fake->keys[0x2D] = 0x80;  // X: rotate right
  gumo::UpdateInput();
  in.Update();
  EXPECT_EQ(in.Held(), 0);
}

class FakeQueue : public MatchingQueue {
 public:
  uint32_t frame = 100;
  bool ready = true;
  std::map<std::pair<int, uint32_t>, std::array<uint8_t, 64>> entries;
  uint32_t CurrentEntryFrame() const override { return frame; }
  bool IsExchangeActive() const override { return true; }
  bool IsReady(int) const override { return ready; }
  uint8_t* GetLocalEntry(uint32_t f) override { return entries[{0, f}].data(); }
  uint8_t* GetMemberEntry(int m, uint32_t f) override {
    auto it = entries.find({m, f});
    return it == entries.end() ? nullptr : it->second.data();
  }
};

TEST_F(GameInputTest, LocalInputIsAppliedThreeStepsLaterAndSent) {
  FakeQueue q;
  uint32_t remote = 0;
  GameInputHooks hooks;
  hooks.playerFrame = [&] { return q.frame; };
  hooks.setRemoteFrame = [&](uint32_t f) { remote = f; };
  Wireless in(hooks, 0, &q, 0, 0);
  gumo::SetMouseControlMode(1);
  std::vector<uint16_t> held;
  for (int step = 0; step < 6; ++step) {
    fake->keys[0xCB] = step == 0 ? 0x80 : 0;
    gumo::UpdateInput();
    in.Update();
    held.push_back(in.Held());
    ++q.frame;
  }
  EXPECT_EQ(held, (std::vector<uint16_t>{0, 0, 0, 0x01, 0, 0}));
  const uint8_t* e = q.entries[{0, 100}].data();
  EXPECT_EQ(e[0], kEntryKindInput);
  EXPECT_EQ(e[1] >> 2, 1);
  EXPECT_EQ(e[2], 0x01);
  uint32_t f;
  std::memcpy(&f, e + 8, 4);
  EXPECT_EQ(f, 100u);
  EXPECT_EQ(remote, 105u);
}

TEST_F(GameInputTest, RemoteInputSkipsThreeAndRejectsOverlongEntries) {
  FakeQueue q;
  Wireless in({}, 1, &q, 1, 0);
  EXPECT_TRUE(in.HasRemoteInput());  // the three lead-in bytes
  auto& e = q.entries[{1, 100}];
  e.fill(0xAB);  // garbage beyond the six input bytes
  e[0] = kEntryKindInput;
  e[1] = uint8_t(63 << 2);  // claims 63 bytes
  for (int i = 0; i < 6; ++i) e[2 + i] = uint8_t(0x01 + i);
  in.ReceiveInput();
  EXPECT_EQ(e[0], 0);
  EXPECT_EQ(in.RingCount(), 3u + 6u);
  EXPECT_EQ(in.FrameCounter(), 101u);
  std::vector<uint16_t> held;
  for (int i = 0; i < 10; ++i) {
    in.Update();
    held.push_back(in.Held());
  }
  EXPECT_EQ(held, (std::vector<uint16_t>{0, 0, 0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0}));
  in.ResetDelay();
  q.entries[{1, 101}] = {};
  q.entries[{1, 101}][0] = kEntryKindInput;
  q.entries[{1, 101}][1] = 4 << 2;
  for (int i = 0; i < 4; ++i) q.entries[{1, 101}][2 + i] = 0x40;
  in.ReceiveInput();
  held.clear();
  for (int i = 0; i < 4; ++i) {
    in.Update();
    held.push_back(in.Held());
  }
  EXPECT_EQ(held, (std::vector<uint16_t>{0, 0, 0, 0x40}));
}

TEST_F(GameInputTest, RemoteRingNeverOverflows) {
  FakeQueue q;
  Wireless in({}, 1, &q, 1, 0);
  for (uint32_t f = 100; f < 160; ++f) {
    auto& e = q.entries[{1, f}];
    e[0] = kEntryKindInput;
    e[1] = 6 << 2;
    in.ReceiveInput();
  }
  EXPECT_EQ(in.RingCount(), 256u);
}


// A person's bytes from the machine it plays on to another one, through entries the way the
// message queue keeps them: the sender's entry of the next frame starts as a copy of the one just
// sent, and the receiver reads each member entry once, at its frame.
class SenderQueue : public MatchingQueue {
 public:
  uint32_t frame = 40;
  bool ready = true;
  std::array<uint8_t, 64> local{};
  std::map<uint32_t, std::array<uint8_t, 64>> sent;
  uint32_t CurrentEntryFrame() const override { return frame; }
  bool IsExchangeActive() const override { return true; }
  bool IsReady(int) const override { return ready; }
  uint8_t* GetLocalEntry(uint32_t f) override { return f == frame ? local.data() : nullptr; }
  uint8_t* GetMemberEntry(int, uint32_t) override { return nullptr; }
  void Close() {
    if (ready) sent[frame++] = local;  // held: the entry stays open
  }
};

class ReceiverQueue : public MatchingQueue {
 public:
  uint32_t frame = 40;
  std::array<uint8_t, 64> own{};
  std::map<uint32_t, std::array<uint8_t, 64>>* arrived = nullptr;
  uint32_t CurrentEntryFrame() const override { return frame; }
  bool IsExchangeActive() const override { return true; }
  bool IsReady(int) const override { return true; }
  uint8_t* GetLocalEntry(uint32_t) override { return own.data(); }
  uint8_t* GetMemberEntry(int member, uint32_t f) override {
    auto it = arrived->find(f);
    return member == 0 && f == frame && it != arrived->end() ? it->second.data() : nullptr;
  }
};

TEST(WirelessLink, EveryByteArrivesOnceAndInOrder) {
  // Per frame of the sender: the steps its person takes (Update calls), whether it takes input
  // then, and whether the queue is ready. 0 steps: a frame in which the input is not read at all.
  struct Frame {
    int steps;
    bool accepting;
    bool ready;
  };
  const Frame pattern[] = {{1, true, true},  {1, true, true},   {0, true, true},  {2, true, true},
                           {1, false, true}, {1, true, true},   {1, true, false}, {1, true, false},
                           {0, true, false}, {1, true, true},   {3, true, true},  {0, true, true},
                           {0, true, true},  {1, false, true},  {1, true, true},  {2, true, false}};
  SenderQueue a;
  ReceiverQueue b;
  b.arrived = &a.sent;
  uint32_t step = 0;
  bool accepting = true;
  GameInputHooks sendHooks;
  sendHooks.acceptsInput = [&] { return accepting; };
  // Moves, turns, drops and hold, a new byte every step.
  sendHooks.localActions = [&] { return uint8_t(1u << (step % 7)) | uint8_t(step % 5 == 0 ? 0x08 : 0); };
  Wireless sender(sendHooks, 0, &a, 0, 0);
  Wireless receiver({}, 0, &b, 0, 1);
  std::vector<uint16_t> applied, received;
  a.local[7] = 2;  // the retire vote's byte
  for (int round = 0; round < 40; ++round) {
    for (const Frame& f : pattern) {
      a.ready = f.ready;
      accepting = f.accepting;
      sender.ReceiveInput();  // the match manager's call of every frame
      for (int i = 0; i < f.steps; ++i) {
        sender.Update();
        if (accepting) {
          applied.push_back(sender.Held());
          ++step;
        }
      }
      EXPECT_EQ(a.local[7], 2) << "input bytes never reach the vote's byte";
      EXPECT_LE(a.local[1] >> 2, kMaxInputBytesSent);
      a.Close();
      // Two frames later the entry is read on the other machine; its person steps while it has
      // input, at most twice a frame.
      if (a.frame >= 42 && b.frame + 2 < a.frame) {
        receiver.ReceiveInput();
        for (int i = 0; i < 2 && receiver.HasRemoteInput(); ++i) {
          receiver.Update();
          received.push_back(receiver.Held());
        }
        ++b.frame;
      }
    }
  }
  // The receiver runs a few steps behind: what it applied is the sender's sequence so far.
  ASSERT_GT(received.size(), 500u);
  ASSERT_LE(received.size(), applied.size());
  EXPECT_TRUE(std::equal(received.begin(), received.end(), applied.begin()));
  EXPECT_EQ(std::vector<uint16_t>(applied.begin(), applied.begin() + 4), (std::vector<uint16_t>{0, 0, 0, 0x01 | 0x08}));
  EXPECT_EQ(sender.DroppedBytes(), 0u);
  EXPECT_EQ(receiver.DroppedBytes(), 0u);
  EXPECT_LT(sender.RingCount(), 16u) << "the sender's ring drains as fast as its person steps";
}

}  // namespace
}  // namespace Gumo::Input
