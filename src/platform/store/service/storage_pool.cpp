/*
 * Runs storage work on worker threads and brings the outcome back to the io_context's thread,
 * where a request is settled once, by its answer or by its deadline. Post records it in inFlight_
 * and queues the work; whichever of Finish and Expire comes first sets settled and calls done.
 * Handlers posted by workers hold link_, so one that runs after Stop finds a null pool and does
 * nothing.
 */
#include "src/platform/store/service/storage_pool.h"

namespace gumo::store {

StoragePool::StoragePool(asio::io_context& io, std::vector<std::unique_ptr<HubStorage>> storages,
                         std::chrono::milliseconds deadline)
    : io_(io), storages_(std::move(storages)), deadline_(deadline), link_(std::make_shared<Link>()), timer_(io) {
  link_->pool = this;
  for (auto& s : storages_) threads_.emplace_back([this, storage = s.get()] { RunWorker(storage); });
}

StoragePool::~StoragePool() { Stop(); }

void StoragePool::Stop() {
  if (!link_->pool) return;
  link_->pool = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  // Joined with mutex_ released, because a waking worker must take it to see stopping_.
  for (auto& t : threads_) t.join();
  threads_.clear();
  timer_.cancel();
  inFlight_.clear();
}

void StoragePool::Post(Work work, Done done) {
  if (!link_->pool) return;  // stopped: nobody is waiting for answers
  auto p = std::make_shared<Pending>();
  p->done = std::move(done);
  p->due = Clock::now() + deadline_;
  inFlight_.push_back(p);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(Task{std::move(work), std::move(p)});
  }
  wake_.notify_one();
  Arm();
}

void StoragePool::RunWorker(HubStorage* storage) {
  for (;;) {
    Task t;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      t = std::move(queue_.front());
      queue_.pop_front();
    }
    if (t.pending->dropped.load()) continue;  // the client already has its failure
    t.work(*storage);
    t.work = nullptr;  // what it captured goes now, before the answer is read on the other thread
    asio::post(io_, [link = link_, p = std::move(t.pending)] {
      if (link->pool) link->pool->Finish(p);
    });
  }
}

void StoragePool::Finish(const std::shared_ptr<Pending>& p) {
  if (p->settled) return;  // answered at its deadline already
  p->settled = true;
  Done done = std::move(p->done);
  while (!inFlight_.empty() && inFlight_.front()->settled) inFlight_.pop_front();
  done(true);
}

void StoragePool::Expire() {
  Clock::time_point now = Clock::now();
  while (!inFlight_.empty()) {
    std::shared_ptr<Pending> p = inFlight_.front();
    // Deadlines rise along the deque, so the first unsettled request not yet due ends the scan.
    if (!p->settled && p->due > now) break;
    inFlight_.pop_front();
    if (p->settled) continue;
    p->settled = true;
    p->dropped.store(true);
    ++late_;
    Done done = std::move(p->done);
    done(false);  // may post more work
  }
  Arm();
}

void StoragePool::Arm() {
  while (!inFlight_.empty() && inFlight_.front()->settled) inFlight_.pop_front();
  // One wait runs at a time and stays put when its request finishes early. With a 5 s deadline and
  // posts at 0 s and 3 s, an answer to the first at 1 s leaves the timer at 5 s; Expire then finds
  // nothing due and arms it for 8 s.
  if (armed_ || inFlight_.empty()) return;
  armed_ = true;
  timer_.expires_at(inFlight_.front()->due);
  timer_.async_wait([link = link_](const asio::error_code& e) {
    if (e || !link->pool) return;
    link->pool->armed_ = false;
    link->pool->Expire();
  });
}

}  // namespace gumo::store
