// The hub service under hostile clients on loopback: what one player (or one address) can make
// it hold stays bounded, and other players sign in and get answers within a second while it
// runs. Each load is bounded in count and time; the limits are set small on the command line.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "tests/platform/store/harness.h"

// The hub under test is built like this test; with AddressSanitizer (gcc's or clang's way of saying
// so) its quarantine keeps freed memory resident, so the memory bounds are not measured there.
#if defined(__SANITIZE_ADDRESS__)
#define GUMO_HUB_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GUMO_HUB_UNDER_ASAN 1
#endif
#endif
#ifndef GUMO_HUB_UNDER_ASAN
#define GUMO_HUB_UNDER_ASAN 0
#endif

namespace gumo::store::test {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

PgCluster* AbuseCluster() {
  static PgCluster cluster;
  return &cluster;
}

int OpenDescriptors(int pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = opendir(path.c_str());
  if (!d) return -1;
  int n = 0;
  while (readdir(d)) ++n;
  closedir(d);
  return n - 2;
}

// Another player's experience: time to sign in, and to have a file write answered.
struct Experience {
  bool ok = false;
  Clock::duration signIn{}, answer{};
};

Experience AnotherPlayer(const std::string& address, const std::string& profile) {
  Experience e;
  World world(MakeServiceBackendAt(address));
  auto start = Clock::now();
  Client* c = world.Add(profile);
  if (!world.Until([&] { return c->IsConnected(); })) return e;
  e.signIn = Clock::now() - start;
  start = Clock::now();
  CallResult<RemoteStorageFileWriteAsyncComplete> call;
  int32_t result = 0;
  call.Set(c, c->FileWriteAsync("note.txt", "hello", 5), [&](const RemoteStorageFileWriteAsyncComplete& r, bool) { result = r.result; });
  if (!world.Until([&] { return result != 0; })) return e;
  e.answer = Clock::now() - start;
  e.ok = result == kResultOk;
  return e;
}

class HubAbuseTest : public ::testing::TestWithParam<const char*> {
 protected:
  // Starts the service on this test's backend with the given --limits (and more arguments).
  void Start(const std::string& limits, std::vector<std::string> more = {}) {
    std::vector<std::string> args;
    if (!limits.empty()) args = {"--limits", limits};
    if (std::string(GetParam()) == "postgresql") {
      PgCluster* pg = AbuseCluster();
      if (!pg->installed()) GTEST_SKIP() << "no PostgreSQL server for the test: " << pg->why();
      ASSERT_TRUE(pg->ok()) << pg->why();
      url_ = pg->NewDatabase();
      ASSERT_FALSE(url_.empty());
      args.push_back("--db");
      args.push_back(url_);
    }
    args.insert(args.end(), more.begin(), more.end());
    hub_ = std::make_unique<HubProcess>(dir_.path(), args);
    ASSERT_TRUE(hub_->ok());
#if GUMO_HUB_UNDER_ASAN
    // The faster of two players (the first meets the hub's first connections to its storage).
    for (const char* profile : {"baseline 1", "baseline 2"}) {
      Experience b = AnotherPlayer(hub_->address(), profile);
      ASSERT_TRUE(b.ok) << "a player could not sign in and write on the idle hub";
      if (!baseline_.ok || b.signIn + b.answer < baseline_.signIn + baseline_.answer) baseline_ = b;
    }
#endif
  }
  // Another player signs in and has a file write answered, each within a second while the load
  // runs. Under the sanitizers (several times slower, and run on loaded machines) the second is
  // what the load may add to the same player's times on the idle hub, measured as the test began.
  void ExpectAnotherPlayerServedWithinASecond() {
    Experience e = AnotherPlayer(hub_->address(), "bystander");
    ASSERT_TRUE(e.ok) << "another player could not sign in and write";
    auto ms = [](Clock::duration d) { return (long long)std::chrono::duration_cast<milliseconds>(d).count(); };
    std::printf("another player: signed in in %lld ms, answered in %lld ms", ms(e.signIn), ms(e.answer));
    if (baseline_.ok) std::printf(" (idle hub: %lld and %lld ms)", ms(baseline_.signIn), ms(baseline_.answer));
    std::printf("\n");
    EXPECT_LT(e.signIn - baseline_.signIn, milliseconds(1000)) << "another player's sign-in";
    EXPECT_LT(e.answer - baseline_.answer, milliseconds(1000)) << "another player's answer";
  }
  // A signed-in raw connection with a new identity.
  std::unique_ptr<Raw> SignedIn(const std::string& source = "") {
    auto r = std::make_unique<Raw>(hub_->port(), source);
    Identity id = NewIdentity();
    if (!r->ok() || !r->SignIn(id, UserIdForKey(id.publicKey))) return nullptr;
    return r;
  }
  TempDir dir_;
  std::string url_;  // the PostgreSQL database's
  Experience baseline_;  // another player's times on the idle hub (sanitizer builds; else none)
  std::unique_ptr<HubProcess> hub_;
};

// Ten signed-in clients ask for a shared 1 MiB file twenty times each and never read: each is
// dropped once its unsent answers pass the send budget, the hub's memory stays bounded, and
// another player is served within a second meanwhile.
TEST_P(HubAbuseTest, ClientsThatDoNotReadAreDroppedNotBufferedFor) {
  Start("queue=2000000,sendwait=2000");
  if (IsSkipped()) return;
  auto owner = SignedIn();
  ASSERT_TRUE(owner);
  ASSERT_TRUE(owner->Send(wire::Encode(wire::FileWrite{1, "big.bin", std::vector<uint8_t>(wire::kMaxFile, 7)})));
  wire::FileWritten written;
  ASSERT_TRUE(owner->Receive(&written, 5000) && written.result == kResultOk);
  ASSERT_TRUE(owner->Send(wire::Encode(wire::FileShare{2, "big.bin"})));
  wire::FileShared shared;
  ASSERT_TRUE(owner->Receive(&shared, 5000) && shared.result == kResultOk);

  [[maybe_unused]] long before = ResidentKiB(hub_->pid());
  double cpuBefore = CpuSeconds(hub_->pid());
  constexpr int kReaders = 10, kAsks = 20;
  std::vector<std::unique_ptr<Raw>> readers;
  for (int i = 0; i < kReaders; ++i) {
    readers.push_back(SignedIn());
    ASSERT_TRUE(readers.back());
    std::vector<uint8_t> asks;
    for (int k = 0; k < kAsks; ++k) {
      std::vector<uint8_t> f = wire::Encode(wire::UgcDownload{uint64_t(k + 1), shared.ugc});
      asks.insert(asks.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(readers.back()->Send(asks));
  }
  std::this_thread::sleep_for(milliseconds(300));
  ExpectAnotherPlayerServedWithinASecond();
  std::this_thread::sleep_for(milliseconds(2500));  // past sendwait
  [[maybe_unused]] long peak = ResidentKiB(hub_->pid());
  double cpu = CpuSeconds(hub_->pid()) - cpuBefore;
#if !GUMO_HUB_UNDER_ASAN  // the sanitizer's quarantine keeps freed memory resident, and its checks
                          // multiply the cost of copying the answers
  EXPECT_LT(peak - before, 64 * 1024) << "KiB the hub holds for clients that do not read";
  EXPECT_LT(cpu / (kReaders * kAsks), 0.02) << "processor seconds per request";
#else
  (void)cpu;
#endif
  for (auto& r : readers) {
    EXPECT_TRUE(r->ClosedWithin(3000)) << "a client that did not read was kept";
    EXPECT_LT(r->Received(), size_t(kAsks) * wire::kMaxFile) << "it got every answer";
  }
}

// A frozen client (connected, silent) does not lock its player out: a new sign-in with the same
// key takes over once it has been silent past the takeover limit, and a signed-in connection
// silent past the idle limit is dropped. A session that speaks is not taken over.
TEST_P(HubAbuseTest, AFrozenSessionIsTakenOverAndSilentSessionsEnd) {
  Start("takeover=500,idle=1500");
  if (IsSkipped()) return;
  Identity key = NewIdentity();
  UserId user = UserIdForKey(key.publicKey);
  Raw frozen(hub_->port());
  ASSERT_TRUE(frozen.SignIn(key, user));
  Raw early(hub_->port());
  EXPECT_FALSE(early.SignIn(key, user)) << "taken over while the first session was still lively";
  std::this_thread::sleep_for(milliseconds(700));
  Raw back(hub_->port());
  ASSERT_TRUE(back.SignIn(key, user)) << "the player is locked out by a frozen session";
  EXPECT_TRUE(frozen.ClosedWithin(1000)) << "the frozen session was not closed";
  // The new session keeps itself alive with pings; another silent one is dropped.
  auto silent = SignedIn();
  ASSERT_TRUE(silent);
  auto start = Clock::now();
  bool closed = false;
  while (!closed && Clock::now() - start < milliseconds(3000)) {
    ASSERT_TRUE(back.Send(wire::Encode(wire::Ping{})));
    closed = silent->ClosedWithin(200);
  }
  EXPECT_TRUE(closed) << "a silent signed-in session outlived the idle limit";
  EXPECT_GT(Clock::now() - start, milliseconds(1000)) << "dropped long before the idle limit";
  EXPECT_FALSE(back.ClosedWithin(100)) << "a pinging session was dropped";
  wire::PlayerCount count;
  ASSERT_TRUE(back.Send(wire::Encode(wire::CountPlayers{9})));
  ASSERT_TRUE(back.Receive(&count, 2000));
}

// Signed-in clients each holding most of a 1 MiB frame: past the hub-wide budget for unfinished
// frames the next one is dropped; the rest and other players go on.
TEST_P(HubAbuseTest, UnfinishedFramesStayWithinTheirBudget) {
  Start("partial=3500000,frame=20000");
  if (IsSkipped()) return;
  [[maybe_unused]] long before = ResidentKiB(hub_->pid());
  std::vector<std::unique_ptr<Raw>> holders;
  std::vector<uint8_t> part = FrameHeader(wire::kMaxFile);
  part.resize(4 + 900000, 1);
  int dropped = 0;
  for (int i = 0; i < 8; ++i) {
    holders.push_back(SignedIn());
    ASSERT_TRUE(holders.back());
    ASSERT_TRUE(holders.back()->Send(part));
    if (holders.back()->ClosedWithin(300)) ++dropped;
  }
  EXPECT_EQ(dropped, 5) << "three fit in 3.5 MB of unfinished frames, the rest do not";
  ExpectAnotherPlayerServedWithinASecond();
#if !GUMO_HUB_UNDER_ASAN
  EXPECT_LT(ResidentKiB(hub_->pid()) - before, 32 * 1024) << "KiB held for unfinished frames";
#endif
}

// Many silent connections from one address: past its limit they are closed at once, the hub's
// descriptors stay free, and a player from another address signs in within a second.
TEST_P(HubAbuseTest, OneAddressCannotTakeTheHubsConnections) {
  Start("peraddr=20,signin=60000");
  if (IsSkipped()) return;
  std::vector<std::unique_ptr<Raw>> crowd;
  for (int i = 0; i < 300; ++i) crowd.push_back(std::make_unique<Raw>(hub_->port(), "127.0.0.2"));
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_LT(OpenDescriptors(hub_->pid()), 20 + 32) << "descriptors held for one address";
  ExpectAnotherPlayerServedWithinASecond();
}

// Identities made from one address cost it: past its allowance a new one is refused, while a
// known one still signs in and other addresses are not affected.
TEST_P(HubAbuseTest, NewIdentitiesFromOneAddressAreLimited) {
  Start("", {"--quotas", "newids=5"});
  if (IsSkipped()) return;
  std::vector<Identity> keys;
  int welcomed = 0;
  for (int i = 0; i < 8; ++i) {
    keys.push_back(NewIdentity());
    Raw r(hub_->port(), "127.0.0.3");
    if (r.SignIn(keys.back(), UserIdForKey(keys.back().publicKey))) ++welcomed;
  }
  EXPECT_EQ(welcomed, 5);
  Raw again(hub_->port(), "127.0.0.3");
  EXPECT_TRUE(again.SignIn(keys[0], UserIdForKey(keys[0].publicKey))) << "a known identity costs nothing";
  ExpectAnotherPlayerServedWithinASecond();
}

// The lobbies of one address, and the hub's boards, have a ceiling.
TEST_P(HubAbuseTest, LobbiesOfOneAddressAndBoardsAreLimited) {
  Start("", {"--quotas", "addrlobbies=5,boards=3"});
  if (IsSkipped()) return;
  std::vector<std::unique_ptr<Raw>> makers;
  int made = 0;
  for (int i = 0; i < 8; ++i) {
    makers.push_back(SignedIn("127.0.0.4"));
    ASSERT_TRUE(makers.back());
    wire::LobbyCreated created;
    ASSERT_TRUE(makers.back()->Send(wire::Encode(wire::CreateLobby{1, uint8_t(kLobbyPublic), 4})));
    ASSERT_TRUE(makers.back()->Receive(&created, 3000));
    if (created.result == kResultOk) ++made;
  }
  EXPECT_EQ(made, 5);
  auto other = SignedIn("127.0.0.5");
  ASSERT_TRUE(other);
  wire::LobbyCreated created;
  ASSERT_TRUE(other->Send(wire::Encode(wire::CreateLobby{1, uint8_t(kLobbyPublic), 4})));
  ASSERT_TRUE(other->Receive(&created, 3000));
  EXPECT_EQ(created.result, uint32_t(kResultOk)) << "another address makes a lobby";
  ExpectAnotherPlayerServedWithinASecond();
  makers.resize(1);  // the others leave, and their lobbies go
  std::this_thread::sleep_for(milliseconds(200));
  auto later = SignedIn("127.0.0.4");
  ASSERT_TRUE(later);
  ASSERT_TRUE(later->Send(wire::Encode(wire::CreateLobby{1, uint8_t(kLobbyPublic), 4})));
  ASSERT_TRUE(later->Receive(&created, 3000));
  EXPECT_EQ(created.result, uint32_t(kResultOk)) << "the address's allowance came back with its lobbies";

  const char* names[] = {"a", "b", "c", "d", "a"};
  const uint8_t found[] = {1, 1, 1, 0, 1};
  for (int i = 0; i < 5; ++i) {
    wire::BoardFound b;
    ASSERT_TRUE(other->Send(wire::Encode(wire::FindBoard{uint64_t(10 + i), names[i], kSortDescending, kDisplayNumeric})));
    ASSERT_TRUE(other->Receive(&b, 3000));
    EXPECT_EQ(b.found, found[i]) << names[i];
  }
}

// Bytes that do not compress (PostgreSQL compresses what it stores).
std::vector<uint8_t> NoiseBytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> out(n);
  for (auto& b : out) {
    seed = seed * 1664525u + 1013904223u;
    b = uint8_t(seed >> 24);
  }
  return out;
}

// One identity sharing a file again and again: past its storage quota the shares fail and the
// database stops growing (the SQLite file, or PostgreSQL's tables of files and shared content);
// statistics have a ceiling too; another player is answered within a second meanwhile.
TEST_P(HubAbuseTest, OneIdentitysStorageIsLimited) {
  Start("", {"--quotas", "stored=300000,stats=10"});
  if (IsSkipped()) return;
  auto r = SignedIn();
  ASSERT_TRUE(r);
  wire::FileWritten written;
  ASSERT_TRUE(r->Send(wire::Encode(wire::FileWrite{1, "replay.bin", NoiseBytes(100000, 3)})));
  ASSERT_TRUE(r->Receive(&written, 3000));
  EXPECT_EQ(written.result, uint32_t(kResultOk));
  auto folderBytes = [&] {
    uintmax_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) n += e.is_regular_file() ? e.file_size() : 0;
    return n;
  };
  uintmax_t before = folderBytes();
  // 101,024 for the file, 101,024 for each share: one fits in 300,000, the rest do not.
  std::vector<uint32_t> results;
  for (int i = 0; i < 40; ++i) {
    wire::FileShared shared;
    ASSERT_TRUE(r->Send(wire::Encode(wire::FileShare{uint64_t(2 + i), "replay.bin"})));
    ASSERT_TRUE(r->Receive(&shared, 3000));
    results.push_back(shared.result);
  }
  EXPECT_EQ(results[0], uint32_t(kResultOk));
  EXPECT_EQ(std::count(results.begin(), results.end(), uint32_t(kResultOk)), 1);
  ASSERT_TRUE(r->Send(wire::Encode(wire::FileWrite{50, "second.bin", NoiseBytes(100000, 4)})));
  ASSERT_TRUE(r->Receive(&written, 3000));
  EXPECT_NE(written.result, uint32_t(kResultOk)) << "a second file past the quota";
  ASSERT_TRUE(r->Send(wire::Encode(wire::FileWrite{51, "replay.bin", NoiseBytes(90000, 5)})));
  ASSERT_TRUE(r->Receive(&written, 3000));
  EXPECT_EQ(written.result, uint32_t(kResultOk)) << "rewriting a file within the quota";
  if (std::string(GetParam()) == "sqlite") {
    EXPECT_LT(folderBytes() - before, uintmax_t(1) << 20) << "bytes the database grew by";
  } else {
    // Forty shares of 100,000 bytes would take 4 MB.
    EXPECT_EQ(AbuseCluster()->Sql(url_, "DO $$ BEGIN IF pg_total_relation_size('files') + pg_total_relation_size('ugc') "
                                        "> 1048576 THEN RAISE EXCEPTION 'files and shared content take %', "
                                        "pg_total_relation_size('files') + pg_total_relation_size('ugc'); END IF; END $$;"),
              "");
  }
  ExpectAnotherPlayerServedWithinASecond();
  std::vector<wire::Stat> eight, four;
  for (int i = 0; i < 8; ++i) eight.push_back({"S" + std::to_string(i), i});
  for (int i = 0; i < 4; ++i) four.push_back({"T" + std::to_string(i), i});
  wire::StatsStored stored;
  ASSERT_TRUE(r->Send(wire::Encode(wire::StoreStats{60, eight, {}})));
  ASSERT_TRUE(r->Receive(&stored, 3000));
  EXPECT_EQ(stored.result, uint32_t(kResultOk));
  ASSERT_TRUE(r->Send(wire::Encode(wire::StoreStats{61, four, {}})));
  ASSERT_TRUE(r->Receive(&stored, 3000));
  EXPECT_NE(stored.result, uint32_t(kResultOk)) << "twelve statistics where ten are allowed";
}

// Storage requests and lobby searches past an identity's rate are answered with failures (the connection stays),
// and another player's requests are answered within a second meanwhile.
TEST_P(HubAbuseTest, StorageRequestsPastTheRateFail) {
  Start("", {"--quotas", "requests=5"});
  if (IsSkipped()) return;
  auto r = SignedIn();
  ASSERT_TRUE(r);
  wire::LobbyCreated created;
  ASSERT_TRUE(r->Send(wire::Encode(wire::CreateLobby{1, uint8_t(kLobbyPublic), 4})));
  ASSERT_TRUE(r->Receive(&created, 3000) && created.result == kResultOk);
  std::vector<uint8_t> many;
  for (int i = 0; i < 200; ++i) {
    std::vector<uint8_t> f = wire::Encode(wire::FindBoard{uint64_t(i + 1), "rate", kSortDescending, kDisplayNumeric});
    many.insert(many.end(), f.begin(), f.end());
  }
  // A lobby search right behind the flood: it finds the quota spent.
  std::vector<uint8_t> search = wire::Encode(wire::RequestLobbyList{7, {}, {}, 3, 10});
  many.insert(many.end(), search.begin(), search.end());
  auto start = Clock::now();
  ASSERT_TRUE(r->Send(many));
  int found = 0;
  for (int i = 0; i < 200; ++i) {
    wire::BoardFound b;
    ASSERT_TRUE(r->Receive(&b, 3000));
    found += b.found;
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_GE(found, 50) << "ten seconds' worth may be saved up";
  EXPECT_LE(found, 50 + 5 * seconds + 1);
  // Lobby searches share the quota: this one found nothing though a lobby is there.
  wire::LobbyList list;
  ASSERT_TRUE(r->Receive(&list, 3000));
  EXPECT_TRUE(list.lobbies.empty());
  auto other = SignedIn();
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->Send(wire::Encode(wire::RequestLobbyList{8, {}, {}, 3, 10})));
  ASSERT_TRUE(other->Receive(&list, 3000));
  EXPECT_EQ(list.lobbies.size(), 1u) << "another identity searches as before";
  ExpectAnotherPlayerServedWithinASecond();
}

// A board of 200,000 entries (user kRankedBase + i scores i * 7 % n, so the lowest-ranked users
// are spread over the board), filled beside the running hub on its own database.
constexpr int64_t kRankedEntries = 200000;
constexpr uint64_t kRankedBase = 1000;

// The hundred users ranked lowest on that board.
std::vector<uint64_t> LowestRanked() {
  std::vector<uint64_t> users;
  for (int64_t i = 0; i < kRankedEntries && users.size() < wire::kMaxForUsers; ++i) {
    if (i * 7 % kRankedEntries < int64_t(wire::kMaxForUsers)) users.push_back(kRankedBase + uint64_t(i));
  }
  return users;
}

// Requests for the entries of the hundred lowest-ranked users of a 200,000-entry board, as fast as
// four identities may send them: each costs the hub (and its database server) a bounded processor
// time whatever the board's size, every one is answered with the right ranks, and another player
// signs in and is answered within a second meanwhile.
TEST_P(HubAbuseTest, RankedDownloadsOnALargeBoardStayCheap) {
  Start("");
  if (IsSkipped()) return;
  auto maker = SignedIn();
  ASSERT_TRUE(maker);
  wire::BoardFound found;
  ASSERT_TRUE(maker->Send(wire::Encode(wire::FindBoard{1, "big", kSortDescending, kDisplayNumeric})));
  ASSERT_TRUE(maker->Receive(&found, 5000) && found.found);
  std::string n = std::to_string(kRankedEntries), base = std::to_string(kRankedBase), board = std::to_string(found.board);
  std::vector<int> database;  // the processes whose processor time the requests cost
  if (std::string(GetParam()) == "postgresql") {
    ASSERT_EQ(AbuseCluster()->Sql(url_, "INSERT INTO entries (board, \"user\", score, details, ugc, seq) SELECT " + board +
                                           ", " + base + " + i, (i * 7) % " + n + ", '\\x01000000'::bytea, -1, i + 1 " +
                                           "FROM generate_series(0, " + n + " - 1) AS i"),
              "");
    // As autovacuum leaves a board that has grown: its visibility map set, so counts read the index only.
    ASSERT_EQ(AbuseCluster()->Sql(url_, "VACUUM ANALYZE entries"), "");
    database = ProcessAndChildren(AbuseCluster()->ServerPid());
  } else {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_.path() + "/storehub.sqlite3").c_str(), &db), SQLITE_OK);
    std::string fill = "BEGIN; WITH RECURSIVE i(v) AS (SELECT 0 UNION ALL SELECT v + 1 FROM i WHERE v + 1 < " + n +
                       ") INSERT INTO entries (board, user, score, details, ugc, seq) SELECT " + board + ", " + base +
                       " + v, (v * 7) % " + n + ", x'01000000', -1, v + 1 FROM i; COMMIT; ANALYZE";
    char* error = nullptr;
    int rc = sqlite3_exec(db, fill.c_str(), nullptr, nullptr, &error);
    std::string why = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << why;
  }
  database.push_back(hub_->pid());
  auto cpuNow = [&] {
    double t = 0;
    for (int p : database) t += CpuSeconds(p);
    return t;
  };

  const std::vector<uint64_t> users = LowestRanked();
  constexpr int kFlooders = 4, kAsks = 25;  // within an identity's saved-up requests (500)
  std::vector<std::unique_ptr<Raw>> flooders;
  for (int i = 0; i < kFlooders; ++i) {
    flooders.push_back(SignedIn("127.0.0.6"));
    ASSERT_TRUE(flooders.back());
  }
  double cpuBefore = cpuNow();
  auto start = Clock::now();
  for (auto& f : flooders) {
    std::vector<uint8_t> asks;
    for (int k = 0; k < kAsks; ++k) {
      std::vector<uint8_t> a = wire::Encode(wire::DownloadForUsers{uint64_t(k + 1), found.board, users});
      asks.insert(asks.end(), a.begin(), a.end());
    }
    ASSERT_TRUE(f->Send(asks));
  }
  std::this_thread::sleep_for(milliseconds(50));
  ExpectAnotherPlayerServedWithinASecond();
  // Each flooder reads its answers on a thread of its own (one read after another would leave
  // the others' answers unread past the send wait).
  struct Read {
    int answered = 0;
    std::string wrong;
  };
  std::vector<Read> reads(kFlooders);
  std::vector<std::thread> readers;
  for (int i = 0; i < kFlooders; ++i) {
    readers.emplace_back([&, i] {
      Read& r = reads[size_t(i)];
      for (int k = 0; k < kAsks && r.wrong.empty(); ++k) {
        wire::Entries e;
        if (!flooders[size_t(i)]->Receive(&e, 30000)) r.wrong = "a ranked download got no answer";
        else if (!e.ok || e.entries.size() != users.size()) r.wrong = "a ranked download failed";
        // User kRankedBase + i scores i * 7 % n, so the one scoring s ranks n - s.
        for (const wire::Entry& entry : e.entries) {
          if (r.wrong.empty() && (entry.rank != kRankedEntries - entry.score ||
                                  entry.score != int64_t(entry.user - kRankedBase) * 7 % kRankedEntries)) {
            r.wrong = "user " + std::to_string(entry.user) + " has rank " + std::to_string(entry.rank) + " and score " +
                      std::to_string(entry.score);
          }
        }
        if (r.wrong.empty()) ++r.answered;
      }
    });
  }
  for (auto& t : readers) t.join();
  int answered = 0;
  for (const Read& r : reads) {
    EXPECT_EQ(r.wrong, "");
    answered += r.answered;
  }
  ASSERT_EQ(answered, kFlooders * kAsks);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  double perRequest = (cpuNow() - cpuBefore) / answered;
  std::printf("%d ranked downloads answered in %.2f s, %.2f ms of processor time each\n", answered, seconds, perRequest * 1000);
  // A count per user cost 2.7 s a request on a board of this size. The ranks still count the
  // entries above the first user (on a loaded machine about 15 ms on SQLite, 125 ms of the
  // PostgreSQL server's time), so the bound is not tight; another player's wait above is the
  // bound that matters.
  EXPECT_LT(perRequest, 0.25) << "processor seconds per ranked download";
}

INSTANTIATE_TEST_SUITE_P(Backends, HubAbuseTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
}  // namespace gumo::store::test
