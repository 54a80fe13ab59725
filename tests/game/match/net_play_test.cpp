// Net play's packets against a recording link: who runs which player, the packets it writes, and
// the packets from other machines it refuses (a slot the sender does not run, owner-only packets
// from another member, short packets, values out of range).
#include "src/game/match/net_play.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/system/core/bytes.h"

namespace Gumo {
namespace {

using gumo::bytes::PutLe32;

struct Sent {
  uint32_t member;  // 99: to all
  bool reliable;
  std::vector<uint8_t> data;
};

class Link : public NetLink {
 public:
  uint32_t GetMemberCount() const override { return members; }
  uint32_t GetMemberMask() const override { return mask != 0 ? mask : NetLink::GetMemberMask(); }
  uint32_t GetOwnIndex() const override { return own; }
  uint32_t GetOwnerIndex() const override { return owner; }
  bool SendToMember(uint32_t m, const uint8_t* d, uint32_t n) override { return Record(m, true, d, n); }
  bool SendToAll(const uint8_t* d, uint32_t n) override { return Record(99, true, d, n); }
  bool SendUnreliableToMember(uint32_t m, const uint8_t* d, uint32_t n) override { return Record(m, false, d, n); }
  void SetReceiveHandler(Handler h, void* c) override {
    handler = h;
    context = c;
  }
  void SuspendQueue() override { suspended = true; }
  void ResumeQueue() override { suspended = false; }
  bool IsQueueSuspended() const override { return suspended; }
  void HandleConnectionLost() override { ++lost; }
  bool Record(uint32_t m, bool reliable, const uint8_t* d, uint32_t n) {
    sent.push_back({m, reliable, std::vector<uint8_t>(d, d + n)});
    return !refuse;
  }

  uint32_t members = 4, own = 0, owner = 0;
  uint32_t mask = 0;  // 0: every member index below the count
  bool suspended = false, refuse = false;
  int lost = 0;
  Handler handler = nullptr;
  void* context = nullptr;
  std::vector<Sent> sent;
};

std::vector<uint8_t> Packet(uint32_t type, uint32_t slot, uint32_t frame, std::vector<uint8_t> body) {
  std::vector<uint8_t> p(4);
  PutLe32(p.data(), type | (slot << 4) | (frame << 8));
  p.insert(p.end(), body.begin(), body.end());
  return p;
}

class NetPlayTest : public ::testing::Test {
 protected:
  // People in the given slots, CPUs in the others; the local player in slot local.
  void Make(std::vector<bool> people, uint32_t local, uint32_t members) {
    InitGameSettingStore();
    SetupOnlineMatch(kPlayRoom, static_cast<u8>(people.size()), static_cast<u8>(local));
    for (u32 n = 0; n < people.size(); ++n) {
      PlayerSettingRecord r = *GetPlayerSetting(n);
      r.flags = static_cast<u16>(r.flags & ~kFlagCpuMask);
      if (!people[n]) r.flags = static_cast<u16>(r.flags | ((n + 1) << kFlagCpuShift));
      SetPlayerSetting(n, r);
    }
    link.own = local;
    link.members = members;
    manager = std::make_unique<Manager>(1, static_cast<int>(people.size()));
    net = std::make_unique<NetPlay>(0, &link, manager.get());
  }
  bool Deliver(uint32_t member, const std::vector<uint8_t>& p) {
    return net->OnReceive(member, p.data(), static_cast<uint32_t>(p.size()));
  }

  Link link;
  std::unique_ptr<Manager> manager;
  std::unique_ptr<NetPlay> net;
};

TEST_F(NetPlayTest, CpusRunOnThePeoplesMachinesInTurn) {
  Make({true, false, true, false}, 0, 2);
  EXPECT_EQ(net->GetOwner(0), 0);
  EXPECT_EQ(net->GetOwner(1), 0) << "CPU 1 is the first CPU: person 0";
  EXPECT_EQ(net->GetOwner(2), 2);
  EXPECT_EQ(net->GetOwner(3), 2) << "CPU 3 is the second CPU: person 2";
  EXPECT_TRUE(net->IsLocallyControlled(0));
  EXPECT_TRUE(net->IsLocallyControlled(1));
  EXPECT_TRUE(net->IsRemotelyControlled(2));
  EXPECT_TRUE(net->IsRemotelyControlled(3));
  EXPECT_EQ(net->channels().config().localMask, 0b0011);
  EXPECT_EQ(link.handler, &NetPlay::ReceiveHandler);
  EXPECT_EQ(GetNetPlay(), net.get());
  net.reset();
  EXPECT_EQ(link.handler, nullptr);
  EXPECT_EQ(GetNetPlay(), nullptr);
}

TEST_F(NetPlayTest, OperationsGoOnlyForPlayersRunHereAnd255NeverGoes) {
  Make({true, true}, 1, 2);
  EXPECT_FALSE(net->SendOperation(0, 5)) << "player 0 runs elsewhere";
  EXPECT_FALSE(net->SendOperation(1, 255));
  EXPECT_TRUE(net->SendOperation(1, 0x21));
  EXPECT_EQ(net->channels().Written(1), 1u);
  uint8_t op = 9;
  EXPECT_FALSE(net->ReceiveOperation(0, &op));
  // A finished player reads 0 for every further step.
  link.owner = 0;
  ASSERT_TRUE(Deliver(0, Packet(NetPlay::kFieldStep, 0, 0, {1, 0, 0, 0})));
  EXPECT_TRUE(net->CheckPlayerFinished(0));
  EXPECT_TRUE(net->ReceiveOperation(0, &op));
  EXPECT_EQ(op, 0);
}

TEST_F(NetPlayTest, WaitingCountsInTheSlowerPeersFramesOrInSilence) {
  Make({true, true}, 0, 2);  // player 0 here, player 1 on member 1
  EXPECT_FALSE(net->WaitStepCounts(0)) << "a player run here waits for nobody's time-out";
  // Member 1 runs a quarter as fast: what it sends a frame comes every fourth frame here.
  int counted = 0, framesCounted = 0;
  for (int frame = 1; frame <= 40; ++frame) {
    if (frame % 4 == 0) {
      ASSERT_TRUE(Deliver(1, Packet(NetPlay::kAlive, 0, 0, {})));
    }
    if (net->WaitStepCounts(1)) ++counted;
    if (net->WaitFrameCounts()) ++framesCounted;
    net->Execute();
  }
  EXPECT_EQ(counted, 10) << "one wait step per frame of the slower peer";
  EXPECT_EQ(framesCounted, 10);
  // A silent peer: every frame counts once it has been silent for kSilenceFrames.
  ASSERT_EQ(net->Silence(1), 1u);  // frame 40 brought the last packet
  for (uint32_t i = 0; i + 2 < NetPlay::kSilenceFrames; ++i) net->Execute();
  EXPECT_FALSE(net->WaitStepCounts(1));
  net->Execute();
  EXPECT_TRUE(net->WaitStepCounts(1));
  EXPECT_TRUE(net->WaitFrameCounts());
  // A frame on which nothing else went to member 1 sends it an alive packet, unreliably.
  ASSERT_FALSE(link.sent.empty());
  EXPECT_EQ(link.sent.back().member, 1u);
  EXPECT_FALSE(link.sent.back().reliable);
  EXPECT_EQ(link.sent.back().data[0] & 15, NetPlay::kAlive);
}

// In a barrier, the members that have arrived wait too and keep sending (member 2 here, heard
// every frame); the time-out runs only on the frames of the member still on its way (member 1, a
// quarter as fast), and, once every arrival is in, on those of the members whose "all seen" is
// still missing.
TEST_F(NetPlayTest, ABarrierCountsItsWaitInTheFramesOfTheMembersNotYetArrived) {
  Make({true, true, true}, 0, 3);
  EXPECT_FALSE(net->RunBarrier());  // counter 1, own arrival sent
  ASSERT_TRUE(Deliver(2, {0, 0, 0, 0, 1, 0, 0, 0}));
  int framesCounted = 0;
  for (int frame = 1; frame <= 40; ++frame) {
    ASSERT_TRUE(Deliver(2, Packet(NetPlay::kAlive, 0, 0, {})));
    if (frame % 4 == 0) {
      ASSERT_TRUE(Deliver(1, Packet(NetPlay::kAlive, 0, 0, {})));
    }
    EXPECT_FALSE(net->RunBarrier());
    if (net->WaitFrameCounts()) ++framesCounted;
    net->Execute();
  }
  EXPECT_EQ(framesCounted, 10) << "one frame per frame of member 1, none for member 2's";
  // Member 1 arrives; every arrival is in and this peer's "all seen" goes out. Member 2 answers
  // with its own: now member 1's is the one waited for, in member 1's frames.
  ASSERT_TRUE(Deliver(1, {0, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_FALSE(net->RunBarrier());
  ASSERT_EQ(net->barrierStep(), 4);
  net->Execute();
  ASSERT_TRUE(Deliver(2, {0, 0, 0, 0, 1, 1, 0, 0}));
  EXPECT_FALSE(net->WaitFrameCounts()) << "member 2's word is in; member 1 was not heard this frame";
  ASSERT_TRUE(Deliver(1, Packet(NetPlay::kAlive, 0, 0, {})));
  EXPECT_TRUE(net->WaitFrameCounts());
  net->Execute();
  // A member on its way that falls silent counts every frame once silent for kSilenceFrames.
  for (uint32_t i = 0; i + 1 < NetPlay::kSilenceFrames; ++i) {
    ASSERT_TRUE(Deliver(2, Packet(NetPlay::kAlive, 0, 0, {})));
    EXPECT_FALSE(net->WaitFrameCounts());
    net->Execute();
  }
  EXPECT_TRUE(net->WaitFrameCounts());
  // Member 1's "all seen": passed.
  ASSERT_TRUE(Deliver(1, {0, 0, 0, 0, 1, 1, 0, 0}));
  EXPECT_TRUE(net->RunBarrier());
}

TEST_F(NetPlayTest, FieldStepsComeOutInFrameOrder) {
  Make({true, true}, 0, 2);
  ASSERT_TRUE(Deliver(1, Packet(NetPlay::kFieldStep, 1, 10, {1, 0, 0, 0})));  // finished at 10
  ASSERT_TRUE(Deliver(1, Packet(NetPlay::kFieldStep, 1, 7, {0, 2, 0, 0})));   // a step at 7
  EXPECT_FALSE(net->CheckPlayerFinished(1)) << "the step at frame 7 comes first";
  EXPECT_TRUE(net->ReceiveFieldStep(1, false));
  EXPECT_TRUE(net->CheckPlayerFinished(1));
  EXPECT_TRUE(net->IsPlayerFinished(1));
  EXPECT_FALSE(net->ReceiveFieldStep(1, false));
}

TEST_F(NetPlayTest, RefusesPacketsAPeerMayNotSend) {
  Make({true, true, true, false}, 0, 3);  // player 3 is a CPU run by person 0 (this machine)
  link.owner = 0;
  const u32 seed = manager->GetSeed();
  struct Case {
    const char* what;
    uint32_t member;
    std::vector<uint8_t> packet;
  };
  const std::vector<Case> cases = {
      {"a seed from a member that is not the owner", 1, Packet(NetPlay::kSeed, 0, 0, {1, 2, 3, 4})},
      {"a rule part from a member that is not the owner", 2, Packet(NetPlay::kRulePart, 0, 0, std::vector<uint8_t>(12, 1))},
      {"a field step for another member's player", 1, Packet(NetPlay::kFieldStep, 2, 5, {0, 1, 0, 0})},
      {"a field step for the CPU run here", 1, Packet(NetPlay::kFieldStep, 3, 5, {0, 1, 0, 0})},
      {"an agreement for another member's player", 2, Packet(NetPlay::kAgreement, 1, 5, {3, 0, 0, 0, 6, 0, 0, 0})},
      {"channel data for another member's player", 1, Packet(NetPlay::kChannelData, 2, 0, std::vector<uint8_t>(16, 0))},
      {"a slot beyond the players", 1, Packet(NetPlay::kFieldStep, 5, 5, {0, 1, 0, 0})},
      {"a handicap decision from a member that is not the owner", 1, Packet(NetPlay::kHandicap, 1, 0, {0, 0, 1, 3})},
      {"a handicap decision for a slot beyond the players", 0, Packet(NetPlay::kHandicap, 0, 0, {0, 0, 7, 3})},
      {"a short field step", 1, Packet(NetPlay::kFieldStep, 1, 5, {0})},
      {"a short agreement", 1, Packet(NetPlay::kAgreement, 1, 5, {3, 0, 0, 0})},
      {"a packet longer than 320 bytes", 1, Packet(NetPlay::kFieldStep, 1, 5, std::vector<uint8_t>(320, 0))},
      {"a member beyond the table", 6, Packet(NetPlay::kFieldStep, 1, 5, {0, 1, 0, 0})},
  };
  for (const Case& c : cases) EXPECT_FALSE(Deliver(c.member, c.packet)) << c.what;
  EXPECT_EQ(manager->GetSeed(), seed);
  EXPECT_EQ(net->GetFirstAgreementChoice(), 0);
  EXPECT_EQ(net->GetHandicapState(1), 0);
  EXPECT_FALSE(net->ReceiveFieldStep(2, false));
  EXPECT_FALSE(net->ReceiveFieldStep(3, false));
  // The same packets from the members entitled to them are taken.
  EXPECT_TRUE(Deliver(0, Packet(NetPlay::kSeed, 0, 0, {1, 2, 3, 4})));
  EXPECT_EQ(manager->GetSeed(), 0x04030201u);
  EXPECT_TRUE(Deliver(2, Packet(NetPlay::kAgreement, 2, 5, {3, 0, 0, 0, 6, 0, 0, 0})));
  EXPECT_EQ(net->GetFirstAgreementChoice(), 3);
  EXPECT_TRUE(Deliver(0, Packet(NetPlay::kHandicap, 0, 0, {0, 0, 1, 3})));
  EXPECT_EQ(net->GetHandicapState(1), 3);
}

// A handicap choice goes with its first three bytes and byte 3 zero, so that the machines it
// reaches take it as that player's choice and not as the lobby owner's decision for a slot.
TEST_F(NetPlayTest, AHandicapChoiceGoesWithItsLastByteZero) {
  Make({true, true}, 0, 2);
  ASSERT_TRUE(net->SendHandicapChoice(0, 0xAB030201u, 7));
  ASSERT_EQ(link.sent.size(), 1u);
  const std::vector<uint8_t> sent = link.sent[0].data;
  ASSERT_EQ(sent.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 4, sent.end()), (std::vector<uint8_t>{1, 2, 3, 0}));
  // The other machine, where the lobby owner's member 0 runs player 0.
  Make({true, true}, 1, 2);
  ASSERT_TRUE(Deliver(0, sent));
  uint32_t choice = 0;
  ASSERT_TRUE(net->TakeHandicapChoice(0, &choice));
  EXPECT_EQ(choice, 0x00030201u);
  for (uint32_t slot = 0; slot < 2; ++slot) EXPECT_EQ(net->GetHandicapState(slot), 0) << slot;
}

// A player state (a reserved type no peer sends) that reached a player's ring is taken by its
// taker, and the field step behind it can then be taken.
TEST_F(NetPlayTest, APlayerStateIsTakenOffTheRingOfItsPlayer) {
  Make({true, true}, 0, 2);
  EXPECT_FALSE(net->ReceivePlayerState(1));
  ASSERT_TRUE(Deliver(1, Packet(NetPlay::kPlayerState, 1, 5, {0, 0, 0, 0})));
  ASSERT_TRUE(Deliver(1, Packet(NetPlay::kFieldStep, 1, 6, {0, 1, 0, 0})));
  EXPECT_FALSE(net->ReceiveFieldStep(1, false));
  EXPECT_TRUE(net->ReceivePlayerState(1));
  EXPECT_FALSE(net->ReceivePlayerState(1));
  EXPECT_TRUE(net->ReceiveFieldStep(1, false));
  EXPECT_FALSE(net->ReceivePlayerState(9));
}

TEST_F(NetPlayTest, APauseStateCarriesTheOwnerMarkOfItsRealSender) {
  Make({true, true}, 0, 2);
  link.owner = 0;
  ASSERT_TRUE(Deliver(1, Packet(NetPlay::kPause, 1, 9, {4, 0, 1 /* claims to be the owner */, 0})));
  uint32_t value = 0;
  uint8_t flag = 9, owner = 9;
  ASSERT_TRUE(net->TakePauseState(&value, &flag, &owner));
  EXPECT_EQ(value, 4u);
  EXPECT_EQ(flag, 0);
  EXPECT_FALSE(net->TakePauseState(&value, &flag, &owner)) << "a latest state is taken once";
  ASSERT_TRUE(Deliver(1, Packet(NetPlay::kPause, 1, 9, {5, 1, 1, 0})));
  ASSERT_TRUE(net->TakePauseState(&value, &flag, &owner));
  EXPECT_EQ(owner, 0) << "member 1 is not the lobby owner";
}

TEST_F(NetPlayTest, AFullQueueTakesNothingAndAFullRingEndsTheMatch) {
  Make({true, true, true}, 0, 3);
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(net->SendFieldStep(0, static_cast<uint32_t>(i), 0));
  link.members = 2;
  ASSERT_TRUE(net->SendFieldStep(0, 31, 0));
  link.members = 3;
  EXPECT_EQ(net->queuedPackets(), 63u);
  EXPECT_FALSE(net->SendFieldStep(0, 40, 0)) << "two more copies do not fit 64";
  EXPECT_EQ(net->queuedPackets(), 63u);
  net->Execute();
  EXPECT_EQ(link.sent.size(), 4u) << "at most four a frame";
  EXPECT_EQ(link.sent[0].member, 1u);
  EXPECT_EQ(link.sent[1].member, 2u);
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(Deliver(1, Packet(NetPlay::kFieldStep, 1, static_cast<uint32_t>(i), {0, 0, 0, 0})));
  EXPECT_EQ(link.lost, 0);
  EXPECT_FALSE(Deliver(1, Packet(NetPlay::kFieldStep, 1, 99, {0, 0, 0, 0})));
  EXPECT_EQ(link.lost, 1);
}

TEST_F(NetPlayTest, AMemberWhoLeftTheMatchLeavesTheMembersAfterItInPlay) {
  Make({true, true, true, true}, 0, 4);
  // Member 1 has left the running match: the lobby counts three, members 2 and 3 still play.
  link.members = 3;
  link.mask = 0b1101;
  ASSERT_TRUE(net->SendFieldStep(0, 1, 0));
  net->Execute();
  ASSERT_EQ(link.sent.size(), 2u);
  EXPECT_EQ(link.sent[0].member, 2u);
  EXPECT_EQ(link.sent[1].member, 3u) << "the last member is not cut off by the smaller count";
  // The barrier waits for members 2 and 3, and not for the one who left.
  EXPECT_FALSE(net->RunBarrier());
  ASSERT_TRUE(Deliver(2, {0, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_FALSE(net->RunBarrier());
  EXPECT_NE(link.sent.back().data[5], 1) << "member 3 has not arrived yet";
  ASSERT_TRUE(Deliver(3, {0, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_FALSE(net->RunBarrier());
  EXPECT_EQ(link.sent.back().data, (std::vector<uint8_t>{0, 0, 0, 0, 1, 1, 0, 0}));
  ASSERT_TRUE(Deliver(2, {0, 0, 0, 0, 1, 1, 0, 0}));
  ASSERT_TRUE(Deliver(3, {0, 0, 0, 0, 1, 1, 0, 0}));
  EXPECT_TRUE(net->RunBarrier());
}

TEST_F(NetPlayTest, TheBarrierCountsAnEarlyArrivalForTheNextOne) {
  Make({true, true}, 0, 2);
  EXPECT_FALSE(net->RunBarrier());  // counter 1, sends {1, 0}
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0].data, (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0}));
  ASSERT_TRUE(Deliver(1, {0, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_FALSE(net->RunBarrier());  // all arrived: {1, 1}
  EXPECT_EQ(link.sent.back().data, (std::vector<uint8_t>{0, 0, 0, 0, 1, 1, 0, 0}));
  ASSERT_TRUE(Deliver(1, {0, 0, 0, 0, 1, 1, 0, 0}));
  ASSERT_TRUE(Deliver(1, {0, 0, 0, 0, 2, 0, 0, 0}));  // the peer is already at the next barrier
  EXPECT_TRUE(net->RunBarrier());
  EXPECT_FALSE(net->RunBarrier());  // counter 2: the early arrival counts
  EXPECT_FALSE(net->RunBarrier());
  EXPECT_EQ(link.sent.back().data, (std::vector<uint8_t>{0, 0, 0, 0, 2, 1, 0, 0}));
  // Waiting 240 frames for the last phase sends the first one again.
  for (int i = 0; i < 240; ++i) EXPECT_FALSE(net->RunBarrier());
  EXPECT_FALSE(net->RunBarrier());
  EXPECT_EQ(link.sent.back().data, (std::vector<uint8_t>{0, 0, 0, 0, 2, 0, 0, 0}));
}

TEST_F(NetPlayTest, OnlyTheOwnerSendsSeedsAndRules) {
  Make({true, true}, 1, 2);
  link.owner = 0;
  EXPECT_TRUE(net->SendSeed(77));
  EXPECT_TRUE(link.sent.empty());
  link.own = 0;
  EXPECT_TRUE(net->SendSeed(0x01020304));
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0].data, (std::vector<uint8_t>{1, 0, 0, 0, 4, 3, 2, 1}));
  EXPECT_EQ(manager->GetSeed(), 0x01020304u);
  net->TakeOverFromLobby();
  EXPECT_TRUE(link.suspended);
  net.reset();
  EXPECT_FALSE(link.suspended) << "the message queue runs again once net play ends";
}

}  // namespace
}  // namespace Gumo
