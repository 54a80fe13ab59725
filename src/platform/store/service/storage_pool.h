// The storage workers of `gumo-storehub`: a few threads, each with its own connection to the
// database (an SQLite connection to the hub's file, or a PostgreSQL connection), taking the hub's
// storage work from one queue and posting the answers back to the io_context's thread.
//
// Rules:
// - Every request has the same deadline, counted from when the hub posts it: past it the hub is
//   told (done(false)) on its thread and answers the client with a failure; a stalled database
//   delays only the requests that wait for it. Work still queued at its deadline is dropped
//   unrun; work already running finishes on its worker and its result is thrown away (a write
//   may so land after the client was told it failed, as after any timeout).
// - A worker touches only its own storage and the work; the queue is shared under a mutex. The
//   deadline bookkeeping, the timer and every done run on the io_context's thread.
// - Stop (and the destructor, on the io_context's thread) drops the queued work, waits for the
//   work running now and calls no done after it. A worker in a call the database never answers
//   holds Stop until the database answers or its connection fails.
#pragma once
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "src/platform/store/hub_db.h"
#include "src/platform/store/hub_workers.h"

namespace gumo::store {

class StoragePool : public HubWorkers {
 public:
  // storages: one per worker (at least one), each used by its worker only from now on.
  StoragePool(asio::io_context& io, std::vector<std::unique_ptr<HubStorage>> storages, std::chrono::milliseconds deadline);
  ~StoragePool() override;
  StoragePool(const StoragePool&) = delete;
  StoragePool& operator=(const StoragePool&) = delete;

  void Post(Work work, Done done) override;
  void Stop();
  // Requests answered at their deadline so far.
  uint64_t Late() const { return late_; }

 private:
  using Clock = std::chrono::steady_clock;
  // One request as the io_context's thread sees it; the worker reads only dropped.
  struct Pending {
    Done done;
    Clock::time_point due;
    bool settled = false;            // done has been called
    std::atomic<bool> dropped{false};  // past its deadline: not to be begun
  };
  struct Task {
    Work work;
    std::shared_ptr<Pending> pending;
  };
  // What the posted answers reach: the pool, until it stops (io_context's thread only).
  struct Link {
    StoragePool* pool = nullptr;
  };

  void RunWorker(HubStorage* storage);
  void Finish(const std::shared_ptr<Pending>& p);
  void Expire();
  void Arm();

  asio::io_context& io_;
  std::vector<std::unique_ptr<HubStorage>> storages_;
  std::chrono::milliseconds deadline_;
  std::shared_ptr<Link> link_;
  // io_context's thread only: requests in the order posted (so in deadline order).
  std::deque<std::shared_ptr<Pending>> inFlight_;
  asio::steady_timer timer_;
  bool armed_ = false;
  uint64_t late_ = 0;
  // Shared with the workers.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace gumo::store
