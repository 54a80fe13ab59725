// What one connection may cost the hub service: time to sign in, time to finish a frame, what it
// may hold before signing in, how fast it may send, and how the service behaves when it has no
// descriptors left. The limits are set short on the command line so the tests stay quick.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "src/platform/store/identity.h"
#include "src/platform/store/tcp_link.h"
#include "src/platform/store/wire.h"
#include "tests/platform/store/harness.h"

namespace gumo::store::test {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

class HubLimitsTest : public ::testing::Test {
 protected:
  void Start(const std::string& limits, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--limits", limits};
    args.insert(args.end(), more.begin(), more.end());
    hub_ = std::make_unique<HubProcess>(dir_.path(), args);
    ASSERT_TRUE(hub_->ok());
  }
  TempDir dir_;
  std::unique_ptr<HubProcess> hub_;
};

TEST_F(HubLimitsTest, AnUnsignedConnectionCannotAnnounceALargeFrame) {
  Start("signin=5000,frame=5000,unsigned=4096");
  Raw r(hub_->port());
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(r.Send(FrameHeader(wire::kMaxFrameBody)));  // and then nothing
  EXPECT_TRUE(r.ClosedWithin(2000)) << "dropped at once, long before its time limits";
}

TEST_F(HubLimitsTest, StalledAndDribblingConnectionsAreDroppedInTime) {
  Start("signin=300,frame=300");
  Raw idle(hub_->port()), dribble(hub_->port()), stalled(hub_->port());
  ASSERT_TRUE(idle.ok() && dribble.ok() && stalled.ok());
  Identity stalledKey = NewIdentity();
  ASSERT_TRUE(stalled.SignIn(stalledKey, UserIdForKey(stalledKey.publicKey)));
  std::vector<uint8_t> half = FrameHeader(1000);
  half.resize(4 + 10);
  ASSERT_TRUE(stalled.Send(half));  // a frame begun and never finished
  // A hello sent a byte at a time, slower than the sign-in limit allows.
  wire::Hello hello;
  hello.user = MakeId(1, 1, 1, 78);
  hello.key.resize(kPublicKeyBytes);
  std::vector<uint8_t> h = wire::Encode(hello);
  size_t sent = 0;
  bool dropped = false;
  auto start = Clock::now();
  for (; sent < h.size() && !dropped; ++sent) {
    dribble.Send({h[sent]});
    dropped = dribble.ClosedWithin(50);
  }
  EXPECT_TRUE(dropped) << "the dribbled hello was never cut off";
  EXPECT_LT(sent, h.size());
  EXPECT_LT(Clock::now() - start, milliseconds(3000));
  EXPECT_TRUE(idle.ClosedWithin(3000)) << "a connection that never signs in";
  EXPECT_TRUE(stalled.ClosedWithin(3000)) << "a signed-in connection stalled in a frame";
}

// A flooding client is dropped; a pair of players on the same hub goes on undisturbed.
TEST_F(HubLimitsTest, AFloodingClientIsDroppedWhileOthersPlay) {
  Start("rate=200");
  World world(MakeServiceBackendAt(hub_->address()));
  Client* a = world.Add("alice");
  Client* b = world.Add("bob");
  ASSERT_TRUE(world.Until([&] { return a->IsConnected() && b->IsConnected(); }));
  Raw flood(hub_->port());
  Identity floodKey = NewIdentity();
  ASSERT_TRUE(flood.SignIn(floodKey, UserIdForKey(floodKey.publicKey)));
  std::vector<uint8_t> many;
  for (int i = 0; i < 1000; ++i) {
    std::vector<uint8_t> f = wire::Encode(wire::CountPlayers{uint64_t(i + 1)});
    many.insert(many.end(), f.begin(), f.end());
  }
  flood.Send(many);
  EXPECT_TRUE(flood.ClosedWithin(3000));
  ASSERT_TRUE(b->AcceptP2PSessionWithUser(a->GetSteamID()));
  ASSERT_TRUE(a->SendP2PPacket(b->GetSteamID(), "turn", 4, kSendReliable));
  uint32_t size = 0;
  ASSERT_TRUE(world.Until([&] { return b->IsP2PPacketAvailable(&size); }));
  EXPECT_TRUE(a->IsConnected() && b->IsConnected());
}

// With its descriptors used up the service waits instead of spinning, and serves again once
// connections close.
TEST_F(HubLimitsTest, OutOfDescriptorsTheServiceWaitsAndRecovers) {
  Start("signin=60000", {"--fd-limit", "32"});
  std::vector<std::unique_ptr<Raw>> crowd;
  for (int i = 0; i < 60; ++i) crowd.push_back(std::make_unique<Raw>(hub_->port()));  // the backlog takes the rest
  auto cpu = [&] {
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%d/stat", hub_->pid());
    FILE* f = std::fopen(path, "r");
    if (!f) return 0L;
    char buf[1024] = {};
    size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const char* p = std::strrchr(buf, ')');
    long utime = 0, stime = 0;
    // After the name: state and 10 more fields, then utime and stime (clock ticks).
    if (p) std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime);
    return utime + stime;
  };
  std::this_thread::sleep_for(milliseconds(100));
  long before = cpu();
  std::this_thread::sleep_for(milliseconds(1000));
  long used = cpu() - before;
  EXPECT_LT(used, sysconf(_SC_CLK_TCK) / 4) << "the service spins at the descriptor limit";
  crowd.clear();
  World world(MakeServiceBackendAt(hub_->address()));
  Client* a = world.Add("after");
  EXPECT_TRUE(world.Until([&] { return a->IsConnected(); }));
}

}  // namespace
}  // namespace gumo::store::test
