// The store hub measured through a real gumo-storehub on loopback:
// - P2P round trips per second, plain and over TLS: A sends a reliable packet to B, B answers
//   it, A reads the answer; one iteration is one round trip.
// - Sign-ins per second.
// - Concurrent matches: many pairs play lock-step "matches" through one hub at once (each frame
//   both send their input and wait for the other's), and every pair's two running hashes must
//   agree at the end.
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
  const bool tls = state.range(1) != 0;
  TlsFiles files;
  if (tls && !MakeTlsFiles(dir.path(), "bench", "127.0.0.1", &files)) {
    state.SkipWithError("no TLS files");
    return;
  }
  HubProcess hub(dir.path() + "/data",
                 tls ? std::vector<std::string>{"--tls-cert", files.cert, "--tls-key", files.key} : std::vector<std::string>{});
  if (!hub.ok()) {
    state.SkipWithError("gumo-storehub did not start");
    return;
  }
  ClientConfig ca, cb;
  ca.profile = "bench_a";
  cb.profile = "bench_b";
  ca.hub = cb.hub = hub.address();
  ca.hubCa = cb.hubCa = files.ca;
  Client a(ca, MakeTcpLink(ca.hub, ca.hubCa)), b(cb, MakeTcpLink(cb.hub, cb.hubCa));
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
BENCHMARK(BM_P2PRoundTripThroughTheService)
    ->ArgNames({"bytes", "tls"})
    ->Args({16, 0})
    ->Args({252, 0})
    ->Args({16, 1})
    ->Args({252, 1})
    ->UseRealTime();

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

// range(0) pairs play 300-frame lock-step matches at once through one hub, each frame a 4-byte
// input each way. One iteration is one such round of matches; agreeing_pairs counts the pairs
// whose two sides ended with the same hash (it must equal pairs), frames_per_s_each is how fast
// each match moved (a real match needs 60).
void BM_ConcurrentMatchesThroughTheService(benchmark::State& state) {
  constexpr uint32_t kFrames = 300;
  const int pairs = int(state.range(0));
  TempDir dir;
  HubProcess hub(dir.path());
  if (!hub.ok()) {
    state.SkipWithError("gumo-storehub did not start");
    return;
  }
  struct Side {
    std::unique_ptr<Client> client;
    UserId peer = 0;
    uint32_t frame = 0;  // inputs of frames below this were sent
    uint32_t seen = 0;   // the peer's inputs read
    uint64_t hash = 1469598103934665603ull;
  };
  std::vector<Side> sides(size_t(pairs) * 2);
  for (size_t i = 0; i < sides.size(); ++i) {
    ClientConfig c;
    c.profile = "pair" + std::to_string(i);
    c.identity = NewIdentity();
    c.hub = hub.address();
    sides[i].client = std::make_unique<Client>(c, MakeTcpLink(c.hub));
  }
  for (;;) {
    bool all = true;
    for (Side& s : sides) {
      s.client->RunCallbacks();
      all = all && s.client->IsConnected();
    }
    if (all) break;
    std::this_thread::yield();
  }
  for (size_t i = 0; i < sides.size(); i += 2) {
    sides[i].peer = sides[i + 1].client->GetSteamID();
    sides[i + 1].peer = sides[i].client->GetSteamID();
    sides[i].client->AcceptP2PSessionWithUser(sides[i].peer);
    sides[i + 1].client->AcceptP2PSessionWithUser(sides[i + 1].peer);
  }
  int agreeing = 0;
  for (auto _ : state) {
    for (Side& s : sides) s = Side{std::move(s.client), s.peer};
    size_t done = 0;
    while (done < sides.size()) {
      done = 0;
      for (size_t i = 0; i < sides.size(); ++i) {
        Side& s = sides[i];
        s.client->RunCallbacks();
        // An input a frame: the side may run one frame ahead of what it has seen of its peer.
        if (s.frame < kFrames && s.frame <= s.seen) {
          uint32_t input = s.frame * 2654435761u ^ uint32_t(i & 1);
          s.client->SendP2PPacket(s.peer, &input, 4, kSendReliable);
          ++s.frame;
        }
        uint32_t input = 0, size = 0;
        UserId from = 0;
        while (s.client->ReadP2PPacket(&input, 4, &size, &from)) {
          // Both sides fold both inputs of a frame in seat order, so a pair that agrees ends
          // with one hash.
          uint32_t mine = s.seen * 2654435761u ^ uint32_t(i & 1);
          uint32_t first = (i & 1) ? input : mine, second = (i & 1) ? mine : input;
          s.hash = (s.hash ^ first) * 1099511628211ull;
          s.hash = (s.hash ^ second) * 1099511628211ull;
          ++s.seen;
        }
        if (s.frame == kFrames && s.seen == kFrames) ++done;
      }
    }
    agreeing = 0;
    for (size_t i = 0; i < sides.size(); i += 2) agreeing += sides[i].hash == sides[i + 1].hash;
  }
  state.counters["agreeing_pairs"] = double(agreeing);
  state.counters["frames_per_s_each"] =
      benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConcurrentMatchesThroughTheService)->Arg(8)->Arg(32)->Arg(128)->Arg(256)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gumo::store::test
