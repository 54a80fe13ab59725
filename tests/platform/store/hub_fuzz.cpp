// Feeds arbitrary bytes to the hub as one connection's stream, through the frame reader: the
// first input byte chooses whether the session has signed in first, so both the gate before the
// hello and the request handlers are reached. The hub must refuse, never crash.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "src/platform/store/client.h"
#include "src/platform/store/hub.h"
#include "src/platform/store/identity.h"
#include "src/platform/store/hub_db.h"
#include "src/platform/store/wire.h"

namespace {

// Keeps the last challenge the hub sent, so a session can sign in.
struct Sink : gumo::store::HubSink {
  void Send(std::vector<uint8_t> f) override {
    gumo::store::wire::Challenge c;
    if (f.size() > 4 && gumo::store::wire::Decode(f.data() + 4, f.size() - 4, &c)) challenge = c.nonce;
  }
  std::vector<uint8_t> challenge;
};

void SignIn(gumo::store::Hub& hub, Sink& sink, gumo::store::Hub::SessionId s, const gumo::store::Identity& id,
            uint64_t user) {
  using namespace gumo::store;
  wire::Hello hello;
  hello.user = user;
  hello.key.assign(id.publicKey.begin(), id.publicKey.end());
  std::vector<uint8_t> f = wire::Encode(hello);
  hub.Receive(s, f.data() + 4, f.size() - 4);
  f = wire::Encode(wire::Prove{Sign(id, SignInMessage(sink.challenge, user))});
  hub.Receive(s, f.data() + 4, f.size() - 4);
}

constexpr gumo::store::HubFaults kFaults{3, 10, 10, 1, 2};
constexpr uint64_t kLongestHold = uint64_t(kFaults.delayTicks + kFaults.reorderTicks);

struct World {
  World() {
    db.Open(":memory:");
    hub = std::make_unique<gumo::store::Hub>(&db, kFaults);
    // A second member so lobby, chat and packet paths have someone to reach.
    peerSession = hub->Connect(&sink);
    // A fixed key, so the seeds can address the peer's id.
    const gumo::store::Identity peer = gumo::store::IdentityFromText("gumo fuzz peer");
    SignIn(*hub, sink, peerSession, peer, gumo::store::UserIdForKey(peer.publicKey));
  }
  gumo::store::HubDatabase db;
  std::unique_ptr<gumo::store::Hub> hub;
  Sink sink;
  gumo::store::Hub::SessionId peerSession = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace gumo::store;
  static World world;
  static uint64_t tick = 0;
  if (size == 0) return 0;
  Hub& hub = *world.hub;
  Hub::SessionId s = hub.Connect(&world.sink);
  static const Identity key = NewIdentity();
  if (data[0] & 1) SignIn(hub, world.sink, s, key, UserIdForKey(key.publicKey));
  wire::FrameReader reader;
  reader.Feed(data + 1, size - 1);
  std::vector<uint8_t> body;
  while (reader.Next(&body) == wire::FrameReader::kFrame) {
    if (!hub.Receive(s, body.data(), body.size())) break;
  }
  hub.Tick(++tick);
  hub.Disconnect(s);
  // The clock then runs past the longest hold, so every packet this input made the hub hold is
  // delivered within it: no input leaves memory behind for the next, and the leak check after an
  // input sees the hub as it was before.
  tick += kLongestHold;
  hub.Tick(tick);
  return 0;
}
