// P2P round trips per second through a real gumo-storehub on loopback: A sends a reliable
// packet to B, B answers it, A reads the answer; one iteration is one round trip.
#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>

#include "src/platform/store/tcp_link.h"
#include "tests/platform/store/harness.h"

namespace gumo::store::test {
namespace {

void Wait(Client* c, const std::function<bool()>& cond) {
  while (!cond()) {
    std::this_thread::yield();
    c->RunCallbacks();
  }
}

void BM_P2PRoundTripThroughTheService(benchmark::State& state) {
  TempDir dir;
  HubProcess hub(dir.path());
  if (!hub.ok()) {
    state.SkipWithError("gumo-storehub did not start");
    return;
  }
  ClientConfig ca, cb;
  ca.profile = "bench_a";
  cb.profile = "bench_b";
  ca.hub = cb.hub = hub.address();
  Client a(ca, MakeTcpLink(ca.hub)), b(cb, MakeTcpLink(cb.hub));
  Wait(&a, [&] {
    b.RunCallbacks();
    return a.IsConnected() && b.IsConnected();
  });
  a.AcceptP2PSessionWithUser(b.GetSteamID());
  b.AcceptP2PSessionWithUser(a.GetSteamID());
  const size_t payload = size_t(state.range(0));
  std::vector<uint8_t> msg(payload, 7), buf(payload);
  uint32_t size = 0;
  UserId from = 0;
  for (auto _ : state) {
    a.SendP2PPacket(b.GetSteamID(), msg.data(), uint32_t(payload), kSendReliable);
    Wait(&b, [&] { return b.ReadP2PPacket(buf.data(), uint32_t(buf.size()), &size, &from); });
    b.SendP2PPacket(a.GetSteamID(), buf.data(), size, kSendReliable);
    Wait(&a, [&] { return a.ReadP2PPacket(buf.data(), uint32_t(buf.size()), &size, &from); });
  }
  state.counters["round_trips_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_P2PRoundTripThroughTheService)->Arg(16)->Arg(252)->UseRealTime();

// Sign-ins through a real service: connect, hello, the signed challenge, welcome. Each
// iteration is a new client with a key of its own (keys are made outside the timing).
void BM_SignInThroughTheService(benchmark::State& state) {
  TempDir dir;
  HubProcess hub(dir.path());
  if (!hub.ok()) {
    state.SkipWithError("gumo-storehub did not start");
    return;
  }
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ClientConfig c;
    c.profile = "bench" + std::to_string(n++);
    c.hub = hub.address();
    c.identity = NewIdentity();
    state.ResumeTiming();
    Client client(c, MakeTcpLink(c.hub));
    Wait(&client, [&] { return client.IsConnected(); });
  }
  state.counters["sign_ins_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SignInThroughTheService)->UseRealTime();

}  // namespace
}  // namespace gumo::store::test
