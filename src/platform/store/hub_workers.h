// Where the hub's storage work runs. The hub hands each request's storage calls to a HubWorkers
// as one piece of work and answers the client when it is done; the network thread never waits
// for the database itself.
//
// Rules:
// - Work runs against a HubStorage of the workers' own; it may touch only what it captured (copies
//   of the request, its own result), never the hub's sessions or lobbies.
// - Done runs on the hub's thread exactly once: with true once the work has returned (its result
//   may then be read), with false when the deadline passed first (its result must not be read: the
//   work may still be running). Work whose deadline passed before it began is never run.
// - InlineWorkers runs the work at once on the caller's thread (the in-process hub, the tests that
//   drive a Hub directly); done is then called before Post returns.
#pragma once
#include <functional>

namespace gumo::store {

class HubStorage;

class HubWorkers {
 public:
  using Work = std::function<void(HubStorage&)>;
  using Done = std::function<void(bool inTime)>;
  virtual ~HubWorkers() = default;
  virtual void Post(Work work, Done done) = 0;
};

class InlineWorkers : public HubWorkers {
 public:
  explicit InlineWorkers(HubStorage* db) : db_(db) {}
  void Post(Work work, Done done) override {
    work(*db_);
    done(true);
  }

 private:
  HubStorage* db_;
};

}  // namespace gumo::store
