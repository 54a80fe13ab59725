// Feeds arbitrary bytes to the hub as one connection's stream, through the frame reader: the
// first input byte chooses whether the session has signed in first, so both the gate before the
// hello and the request handlers are reached. The hub must refuse, never crash.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "src/platform/store/client.h"
#include "src/platform/store/hub.h"
#include "src/platform/store/hub_db.h"
#include "src/platform/store/wire.h"

namespace {

struct Sink : gumo::store::HubSink {
  void Send(std::vector<uint8_t>) override {}
};

struct World {
  World() {
    db.Open(":memory:");
    hub = std::make_unique<gumo::store::Hub>(&db, gumo::store::HubFaults{3, 10, 10, 1, 2});
    // A second member so lobby, chat and packet paths have someone to reach.
    peerSession = hub->Connect(&sink);
    gumo::store::wire::Hello hello;
    hello.user = gumo::store::UserIdForProfile("peer");
    std::vector<uint8_t> f = gumo::store::wire::Encode(hello);
    hub->Receive(peerSession, f.data() + 4, f.size() - 4);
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
  if (data[0] & 1) {
    wire::Hello hello;
    hello.user = UserIdForProfile("fuzz");
    std::vector<uint8_t> f = wire::Encode(hello);
    hub.Receive(s, f.data() + 4, f.size() - 4);
  }
  wire::FrameReader reader;
  reader.Feed(data + 1, size - 1);
  std::vector<uint8_t> body;
  while (reader.Next(&body) == wire::FrameReader::kFrame) {
    if (!hub.Receive(s, body.data(), body.size())) break;
  }
  hub.Tick(++tick);
  hub.Disconnect(s);
  return 0;
}
