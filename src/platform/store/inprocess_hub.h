// A hub in the test's own process, on a manual clock: clients made here talk to it through the
// same frames as over TCP, without sockets or threads, so a test is repeatable tick by tick.
//
// Rules:
// - Nothing moves until Advance: each tick delivers the frames due at it to the hub, lets the
//   hub answer, and hands the answers due to the clients' links (the client still reads them
//   only in its RunCallbacks). With no latency a request is answered within one tick.
// - Link faults: every frame in either direction waits latencyTicks plus up to jitterTicks
//   (seeded), but a connection never reorders its frames. The hub's own faults (HubFaults) hit
//   unreliable packets. Disconnects come from Client::DropConnection or SetDown; a dropped link
//   connects again reconnectTicks later, unless the hub is down.
// - The clients and the hub may be destroyed in any order.
// - A client made without a key gets one grown from its profile name (IdentityFromText), so a
//   profile is the same user id in every run.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "src/platform/store/client.h"
#include "src/platform/store/hub.h"

namespace gumo::store {

struct InProcessFaults : HubFaults {
  int latencyTicks = 0;
  int jitterTicks = 0;
  int reconnectTicks = 60;
};

class InProcessHub {
 public:
  explicit InProcessHub(InProcessFaults faults = {}, const std::string& databasePath = ":memory:");
  ~InProcessHub();
  std::unique_ptr<Client> NewClient(ClientConfig config);
  void Advance(int ticks = 1);
  uint64_t Now() const;
  // Test seam: while down, every connection is dropped and none is accepted.
  void SetDown(bool down);
  Hub& hub();

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace gumo::store
