#include "src/platform/store/inprocess_hub.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "src/platform/common/log.h"
#include "src/platform/store/hub_db.h"
#include "src/platform/store/link.h"
#include "src/platform/store/wire.h"

namespace gumo::store {
// A connection has a named namespace of its own (not the unnamed one): InProcessHub::Core, which
// has linkage, holds connections.
namespace inprocess_hub {
struct Conn;
}  // namespace inprocess_hub

namespace {
using inprocess_hub::Conn;
}  // namespace

struct InProcessHub::Core {
  InProcessFaults faults;
  HubDatabase db;
  std::unique_ptr<Hub> hub;
  uint64_t now = 0;
  uint32_t rng = 1;
  bool down = false;
  uint64_t sent = 0;           // frames sent to the hub so far: their order across connections
  std::vector<Conn*> conns;    // in the order they were made (never by address: runs repeat)

  uint32_t Roll(uint32_t n) {
    rng = rng * 1103515245u + 12345u;
    return n == 0 ? 0 : (rng >> 8) % n;
  }
  uint64_t Due(uint64_t* last) {
    uint64_t due = now + uint64_t(std::max(faults.latencyTicks, 0));
    if (faults.jitterTicks > 0) due += Roll(uint32_t(faults.jitterTicks) + 1);
    *last = std::max(*last, due);  // a connection keeps its order
    return *last;
  }
  void Connect(Conn* c);
  void Drop(Conn* c, bool reconnect);
  void Step();
};

// One client's connection, on both sides.
struct inprocess_hub::Conn : HubSink {
  InProcessHub::Core* core = nullptr;
  bool up = false;
  Hub::SessionId session = 0;
  std::vector<uint8_t> hello;
  struct ToHub {
    uint64_t due = 0, order = 0;
    std::vector<uint8_t> frame;
  };
  std::deque<ToHub> toHub;
  std::deque<std::pair<uint64_t, std::vector<uint8_t>>> toClient;
  uint64_t lastToHub = 0, lastToClient = 0, reconnectAt = 0;
  std::vector<Link::Event> events;
  wire::FrameReader reader;

  void Send(std::vector<uint8_t> frame) override {
    if (up) toClient.emplace_back(core->Due(&lastToClient), std::move(frame));
  }
};

namespace {

class InProcessLink : public Link {
 public:
  explicit InProcessLink(std::shared_ptr<InProcessHub::Core> core) : core_(std::move(core)) {
    conn_.core = core_.get();
    core_->conns.push_back(&conn_);
  }
  ~InProcessLink() override {
    core_->Drop(&conn_, false);
    std::erase(core_->conns, &conn_);
  }
  void Start(std::vector<uint8_t> hello) override {
    conn_.hello = std::move(hello);
    if (core_->down) {
      conn_.reconnectAt = core_->now + 1;
    } else {
      core_->Connect(&conn_);
    }
  }
  void Send(std::vector<uint8_t> frame) override {
    if (conn_.up) conn_.toHub.push_back({core_->Due(&conn_.lastToHub), ++core_->sent, std::move(frame)});
  }
  void Poll(std::vector<Event>* out) override {
    for (Event& e : conn_.events) out->push_back(std::move(e));
    conn_.events.clear();
  }
  void Drop() override { core_->Drop(&conn_, true); }

 private:
  std::shared_ptr<InProcessHub::Core> core_;
  Conn conn_;
};

}  // namespace

void InProcessHub::Core::Connect(Conn* c) {
  c->session = hub->Connect(c);
  c->up = true;
  c->reconnectAt = 0;
  c->reader = wire::FrameReader();
  c->lastToHub = c->lastToClient = now;
  c->events.push_back(Link::Event{Link::Event::kUp, {}});
  c->toHub.push_back({Due(&c->lastToHub), ++sent, c->hello});
}

void InProcessHub::Core::Drop(Conn* c, bool reconnect) {
  if (!c->up) return;
  hub->Disconnect(c->session);
  c->up = false;
  c->toHub.clear();
  c->toClient.clear();
  c->events.push_back(Link::Event{Link::Event::kDown, {}});
  c->reconnectAt = reconnect ? now + uint64_t(std::max(faults.reconnectTicks, 1)) : 0;
}

void InProcessHub::Core::Step() {
  ++now;
  std::vector<Conn*> list(conns.begin(), conns.end());
  for (Conn* c : list) {
    if (!c->up && !down && c->reconnectAt != 0 && now >= c->reconnectAt) Connect(c);
  }
  // The frames due reach the hub in the order they were sent, whichever connection sent them (a
  // member's join sent after the owner's lobby data is read after it).
  for (;;) {
    Conn* c = nullptr;
    for (Conn* k : list)
      if (k->up && !k->toHub.empty() && k->toHub.front().due <= now &&
          (c == nullptr || k->toHub.front().order < c->toHub.front().order))
        c = k;
    if (c == nullptr) break;
    std::vector<uint8_t> frame = std::move(c->toHub.front().frame);
    c->toHub.pop_front();
    c->reader.Feed(frame.data(), frame.size());
    std::vector<uint8_t> body;
    wire::FrameReader::Result r;
    while (c->up && (r = c->reader.Next(&body)) == wire::FrameReader::kFrame) {
      if (!hub->Receive(c->session, body.data(), body.size())) Drop(c, true);
    }
    if (c->up && r == wire::FrameReader::kError) Drop(c, true);
  }
  hub->Tick(now);
  for (Conn* c : list) {
    while (c->up && !c->toClient.empty() && c->toClient.front().first <= now) {
      std::vector<uint8_t>& frame = c->toClient.front().second;
      c->events.push_back(Link::Event{Link::Event::kFrame, std::vector<uint8_t>(frame.begin() + 4, frame.end())});
      c->toClient.pop_front();
    }
  }
}

InProcessHub::InProcessHub(InProcessFaults faults, const std::string& databasePath) : core_(std::make_shared<Core>()) {
  core_->faults = faults;
  core_->rng = faults.seed * 2654435761u + 1;
  if (!core_->db.Open(databasePath)) log::Error("store: the in-process hub has no database");
  core_->hub = std::make_unique<Hub>(&core_->db, faults);
}

InProcessHub::~InProcessHub() {
  // Clients may outlive this object; they keep the core, which drops them now.
  for (Conn* c : std::vector<Conn*>(core_->conns.begin(), core_->conns.end())) core_->Drop(c, false);
  core_->down = true;
}

std::unique_ptr<Client> InProcessHub::NewClient(ClientConfig config) {
  if (config.hub.empty()) config.hub = "in-process";
  // Repeatable runs: a client without a key of its own gets its profile's, so the same profile
  // is the same user in every run.
  if (!config.identity.valid) config.identity = IdentityFromText("gumo in-process profile " + config.profile);
  return std::make_unique<Client>(std::move(config), std::make_unique<InProcessLink>(core_));
}

void InProcessHub::Advance(int ticks) {
  for (int i = 0; i < ticks; ++i) core_->Step();
}

uint64_t InProcessHub::Now() const { return core_->now; }

void InProcessHub::SetDown(bool down) {
  core_->down = down;
  if (!down) return;
  for (Conn* c : std::vector<Conn*>(core_->conns.begin(), core_->conns.end())) core_->Drop(c, true);
}

Hub& InProcessHub::hub() { return *core_->hub; }

}  // namespace gumo::store
