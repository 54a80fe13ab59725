// The hub service while its database stalls: the requests that wait for the stalled storage are
// answered with a failure at the storage deadline (never left hanging, and in the order the
// session sent them), while other players sign in and get answers within a second. The stall is a
// write lock held by another connection to the same database (both backends), or the whole
// PostgreSQL server stopped (SIGSTOP).
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "tests/platform/store/harness.h"

namespace gumo::store::test {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

PgCluster* StallCluster() {
  static PgCluster cluster;
  return &cluster;
}

constexpr int kDeadlineMs = 1000;
constexpr int kStallMs = 5000;
constexpr int kFrameMs = 400;
// How late an answer at the deadline may come on a busy machine; still well before the stall ends,
// so it was the deadline that answered.
constexpr int kLateMs = 2500;

class HubStallTest : public ::testing::TestWithParam<const char*> {
 protected:
  bool Postgres() const { return std::string(GetParam()) == "postgresql"; }
  void Start() {
    // The frame limit is below the deadline: a session whose whole frames wait behind a stalled
    // request is not late with a frame, and must not be dropped as if it were.
    std::vector<std::string> args = {"--storage", "workers=3,deadline=" + std::to_string(kDeadlineMs), "--limits",
                                     "frame=" + std::to_string(kFrameMs)};
    if (Postgres()) {
      PgCluster* pg = StallCluster();
      if (!pg->installed()) GTEST_SKIP() << "no PostgreSQL server for the test: " << pg->why();
      ASSERT_TRUE(pg->ok()) << pg->why();
      url_ = pg->NewDatabase();
      ASSERT_FALSE(url_.empty());
      args.push_back("--db");
      args.push_back(url_);
    }
    hub_ = std::make_unique<HubProcess>(dir_.path(), args);
    ASSERT_TRUE(hub_->ok());
  }
  // Another connection holds a lock for kStallMs (from a thread of its own); returns once it holds
  // it. On SQLite the database's write lock (every write waits); on PostgreSQL an exclusive lock of
  // one table (reads of it wait too).
  void HoldLock(const std::string& table = "files") {
    if (Postgres()) {
      holder_ = std::thread([this, table] {
        holderWhy_ = StallCluster()->Sql(url_, "BEGIN; LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE; SELECT pg_sleep(" +
                                                   std::to_string(kStallMs / 1000.0) + "); COMMIT;");
      });
      // Held once the lock shows in the server's table of locks.
      for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(milliseconds(50));
        std::string why = StallCluster()->Sql(
            url_, "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_locks l JOIN pg_class c ON c.oid = l.relation "
                  "WHERE c.relname = '" + table + "' AND l.mode = 'AccessExclusiveLock' AND l.granted) THEN "
                  "RAISE EXCEPTION 'not yet'; END IF; END $$;");
        if (why.empty()) return;
      }
      FAIL() << "the lock was not taken";
    } else {
      ASSERT_EQ(sqlite3_open((dir_.path() + "/storehub.sqlite3").c_str(), &lite_), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(lite_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
      holder_ = std::thread([this] {
        std::this_thread::sleep_for(milliseconds(kStallMs));
        sqlite3_exec(lite_, "ROLLBACK", nullptr, nullptr, nullptr);
      });
    }
  }
  void TearDown() override {
    if (holder_.joinable()) holder_.join();
    if (lite_) sqlite3_close(lite_);
    EXPECT_EQ(holderWhy_, "");
  }
  // A signed-in raw connection; the time its sign-in took in *took.
  std::unique_ptr<Raw> SignedIn(const Identity& id, Clock::duration* took = nullptr) {
    auto start = Clock::now();
    auto r = std::make_unique<Raw>(hub_->port());
    if (!r->ok() || !r->SignIn(id, UserIdForKey(id.publicKey))) return nullptr;
    if (took) *took = Clock::now() - start;
    return r;
  }
  TempDir dir_;
  std::string url_, holderWhy_;
  std::unique_ptr<HubProcess> hub_;
  std::thread holder_;
  sqlite3* lite_ = nullptr;
};

// One player's file write meets the held lock: it is answered with a failure at the deadline, and
// the request it sent behind it is answered after it. Meanwhile a returning player signs in and
// downloads a board, and a signed-in player makes a lobby, each within a second. Once the lock
// goes, writes work again.
TEST_P(HubStallTest, AStalledWriteFailsAtItsDeadlineWhileOthersAreServed) {
  Start();
  if (IsSkipped()) return;
  Identity returning = NewIdentity(), writer = NewIdentity(), lobbyist = NewIdentity();
  uint64_t board = 0;
  {
    auto r = SignedIn(returning);
    ASSERT_TRUE(r);
    wire::BoardFound found;
    ASSERT_TRUE(r->Send(wire::Encode(wire::FindBoard{1, "stall", kSortDescending, kDisplayNumeric})));
    ASSERT_TRUE(r->Receive(&found, 3000) && found.found);
    board = found.board;
    wire::ScoreUploaded up;
    ASSERT_TRUE(r->Send(wire::Encode(wire::UploadScore{2, board, kUploadKeepBest, 4321, {}})));
    ASSERT_TRUE(r->Receive(&up, 3000) && up.success);
  }
  auto w = SignedIn(writer);
  auto l = SignedIn(lobbyist);
  ASSERT_TRUE(w && l);
  std::this_thread::sleep_for(milliseconds(100));  // the returning player's first session has ended

  HoldLock();
  if (HasFatalFailure()) return;
  auto sent = Clock::now();
  std::vector<uint8_t> both = wire::Encode(wire::FileWrite{7, "save.bin", std::vector<uint8_t>(1000, 1)});
  std::vector<uint8_t> count = wire::Encode(wire::CountPlayers{8});
  both.insert(both.end(), count.begin(), count.end());
  ASSERT_TRUE(w->Send(both));
  std::this_thread::sleep_for(milliseconds(100));  // the write waits for the lock by now

  // Other players, while the write waits.
  Clock::duration signIn{};
  auto back = SignedIn(returning, &signIn);
  ASSERT_TRUE(back) << "a returning player could not sign in during the stall";
  EXPECT_LT(signIn, milliseconds(1000)) << "a returning player's sign-in during the stall";
  auto start = Clock::now();
  wire::Entries entries;
  ASSERT_TRUE(back->Send(wire::Encode(wire::DownloadEntries{3, board, kRequestGlobal, 1, 10})));
  ASSERT_TRUE(back->Receive(&entries, 3000));
  EXPECT_LT(Clock::now() - start, milliseconds(1000)) << "a board download during the stall";
  EXPECT_TRUE(entries.ok);
  ASSERT_EQ(entries.entries.size(), 1u);
  EXPECT_EQ(entries.entries[0].score, 4321);
  start = Clock::now();
  wire::LobbyCreated created;
  ASSERT_TRUE(l->Send(wire::Encode(wire::CreateLobby{4, uint8_t(kLobbyPublic), 4})));
  ASSERT_TRUE(l->Receive(&created, 3000));
  EXPECT_LT(Clock::now() - start, milliseconds(1000)) << "making a lobby during the stall";
  EXPECT_EQ(created.result, uint32_t(kResultOk));
  if (Postgres()) {
    // PostgreSQL's lock is on the files only: a new identity is bound meanwhile as well.
    Clock::duration fresh{};
    EXPECT_TRUE(SignedIn(NewIdentity(), &fresh)) << "a new player could not sign in during the stall";
    EXPECT_LT(fresh, milliseconds(1000)) << "a new player's sign-in during the stall";
  }

  std::printf("during the stall: a returning player signed in in %lld ms\n",
              (long long)std::chrono::duration_cast<milliseconds>(signIn).count());

  // The stalled write: a failure at its deadline, then the request behind it.
  wire::FileWritten written;
  ASSERT_TRUE(w->Receive(&written, 5000)) << "the stalled write got no answer";
  auto waited = Clock::now() - sent;
  EXPECT_EQ(written.call, 7u);
  EXPECT_EQ(written.result, uint32_t(kResultFail));
  EXPECT_GE(waited, milliseconds(kDeadlineMs - 50)) << "answered before its deadline";
  EXPECT_LT(waited, milliseconds(kDeadlineMs + kLateMs)) << "answered long after its deadline";
  wire::PlayerCount players;
  ASSERT_TRUE(w->Receive(&players, 2000)) << "the request behind the stalled one";
  EXPECT_EQ(players.call, 8u);
  EXPECT_LT(Clock::now() - sent, milliseconds(kStallMs)) << "the request behind waited for the whole stall";

  holder_.join();
  ASSERT_TRUE(w->Send(wire::Encode(wire::FileWrite{9, "save.bin", std::vector<uint8_t>(1000, 2)})));
  ASSERT_TRUE(w->Receive(&written, 3000));
  EXPECT_EQ(written.call, 9u);
  EXPECT_EQ(written.result, uint32_t(kResultOk)) << "writes work again after the stall";
}

// A new player's sign-in that needs the stalled storage (binding its key: on SQLite a write that
// waits for the write lock, on PostgreSQL a look-up in the locked key bindings) is refused at the
// deadline, not left waiting.
TEST_P(HubStallTest, ASignInThatNeedsTheStalledStorageIsRefusedAtItsDeadline) {
  Start();
  if (IsSkipped()) return;
  HoldLock("identities");
  if (HasFatalFailure()) return;
  Identity fresh = NewIdentity();
  Raw r(hub_->port());
  wire::Hello hello;
  hello.user = UserIdForKey(fresh.publicKey);
  hello.key.assign(fresh.publicKey.begin(), fresh.publicKey.end());
  wire::Challenge c;
  ASSERT_TRUE(r.Send(wire::Encode(hello)) && r.Receive(&c, 3000));
  auto sent = Clock::now();
  ASSERT_TRUE(r.Send(wire::Encode(wire::Prove{Sign(fresh, SignInMessage(c.nonce, hello.user))})));
  wire::Welcome welcome;
  ASSERT_TRUE(r.Receive(&welcome, 5000)) << "the sign-in got no answer";
  auto waited = Clock::now() - sent;
  EXPECT_EQ(welcome.result, uint32_t(kResultFail));
  EXPECT_GE(waited, milliseconds(kDeadlineMs - 50));
  EXPECT_LT(waited, milliseconds(kDeadlineMs + kLateMs));
}

// The whole PostgreSQL server stopped: requests that need it fail at their deadline, one
// session's requests keep their order, and what needs no storage (lobbies, player counts) is
// answered within a second for everyone. Once the server goes on, storage works again.
TEST_P(HubStallTest, AStoppedDatabaseServerDelaysOnlyTheStorageRequests) {
  // SQLite runs inside the hub: there is no server to stop. Its stall, the held write lock, is the
  // other tests' on that backend.
  if (!Postgres()) GTEST_SKIP() << "PostgreSQL only: SQLite has no server to stop";
  Start();
  if (IsSkipped()) return;
  Identity a = NewIdentity(), b = NewIdentity();
  auto ra = SignedIn(a), rb = SignedIn(b);
  ASSERT_TRUE(ra && rb);
  int server = StallCluster()->ServerPid();
  ASSERT_GT(server, 0);
  // The server's processes: the postmaster and its children (each backend leads a process
  // group of its own, so they are found by their parent).
  std::vector<int> processes = ProcessAndChildren(server);
  ASSERT_GT(processes.size(), 1u);
  struct Resume {
    std::vector<int> processes;
    ~Resume() {
      for (int p : processes) kill(p, SIGCONT);
    }
  } resume{processes};
  for (int p : processes) ASSERT_EQ(kill(p, SIGSTOP), 0);

  auto sent = Clock::now();
  std::vector<uint8_t> frames;
  for (const auto& f : {wire::Encode(wire::FindBoard{1, "stopped", kSortDescending, kDisplayNumeric}),
                        wire::Encode(wire::CreateLobby{2, uint8_t(kLobbyPublic), 4})}) {
    frames.insert(frames.end(), f.begin(), f.end());
  }
  ASSERT_TRUE(ra->Send(frames));
  std::this_thread::sleep_for(milliseconds(100));
  // The other player's requests that need no storage, while a's waits.
  for (int i = 0; i < 3; ++i) {
    auto start = Clock::now();
    wire::PlayerCount players;
    ASSERT_TRUE(rb->Send(wire::Encode(wire::CountPlayers{uint64_t(10 + i)})));
    ASSERT_TRUE(rb->Receive(&players, 3000));
    EXPECT_LT(Clock::now() - start, milliseconds(1000)) << "a player count while the database is stopped";
    EXPECT_EQ(players.players, 2);
  }
  auto start = Clock::now();
  wire::LobbyCreated created;
  ASSERT_TRUE(rb->Send(wire::Encode(wire::CreateLobby{20, uint8_t(kLobbyPublic), 4})));
  ASSERT_TRUE(rb->Receive(&created, 3000));
  EXPECT_LT(Clock::now() - start, milliseconds(1000)) << "making a lobby while the database is stopped";
  EXPECT_EQ(created.result, uint32_t(kResultOk));
  // b's storage request fails at its deadline too.
  start = Clock::now();
  wire::BoardFound found;
  ASSERT_TRUE(rb->Send(wire::Encode(wire::FindBoard{21, "stopped", kSortDescending, kDisplayNumeric})));
  ASSERT_TRUE(rb->Receive(&found, 5000));
  EXPECT_EQ(found.found, 0);
  EXPECT_LT(Clock::now() - start, milliseconds(kDeadlineMs + kLateMs));

  ASSERT_TRUE(ra->Receive(&found, 5000)) << "the stalled request got no answer";
  EXPECT_EQ(found.call, 1u);
  EXPECT_EQ(found.found, 0);
  auto waited = Clock::now() - sent;
  EXPECT_GE(waited, milliseconds(kDeadlineMs - 50));
  EXPECT_LT(waited, milliseconds(kDeadlineMs + kLateMs));
  ASSERT_TRUE(ra->Receive(&created, 2000)) << "the lobby request behind the stalled one";
  EXPECT_EQ(created.call, 2u);
  EXPECT_EQ(created.result, uint32_t(kResultOk));

  for (int p : processes) kill(p, SIGCONT);
  // The workers stuck in the stopped server come back; storage answers again.
  bool ok = false;
  for (int i = 0; i < 20 && !ok; ++i) {
    ASSERT_TRUE(ra->Send(wire::Encode(wire::FindBoard{uint64_t(30 + i), "after", kSortDescending, kDisplayNumeric})));
    ASSERT_TRUE(ra->Receive(&found, 5000));
    ok = found.found == 1;
  }
  EXPECT_TRUE(ok) << "storage did not come back after the server went on";
}

INSTANTIATE_TEST_SUITE_P(Backends, HubStallTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
}  // namespace gumo::store::test
