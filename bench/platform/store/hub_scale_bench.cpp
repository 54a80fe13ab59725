// How the hub's board and lobby queries grow with their size: at 10k, 100k and 1M board entries,
// a download of 100 low-ranked users (one ranked query), a download around a low-ranked user
// (its rank, then its neighbours from the top; and as the hub now asks, by HubStorage::Around) and
// the top 100, on SQLite and on PostgreSQL; at 10k, 100k
// and 1M lobbies, a search with 16 string and 16 near-value filters and one with equality filters
// only, on the in-process hub.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "src/platform/store/hub.h"
#include "src/platform/store/hub_db.h"
#include "src/platform/store/hub_pg.h"
#include "src/platform/store/identity.h"
#include "tests/platform/store/harness.h"

namespace gumo::store::test {
namespace {

constexpr uint64_t kBenchUserBase = 1000;

// A board of n entries: user kBenchUserBase + i has score i * 7 % n (descending board), so
// ranks are spread over the users.
std::unique_ptr<HubStorage> FilledBoard(int backend, int64_t n, TempDir& dir, uint64_t* board, std::string* why) {
  if (backend == 0) {
    std::string path = dir.path() + "/bench.sqlite3";
    {
      HubDatabase db;
      if (!db.Open(path) || !db.FindOrCreateBoard("bench", kSortDescending, kDisplayNumeric, board)) {
        *why = "cannot make the SQLite board";
        return nullptr;
      }
    }
    sqlite3* raw = nullptr;
    sqlite3_open(path.c_str(), &raw);
    sqlite3_exec(raw, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(raw, "INSERT INTO entries (board, user, score, details, ugc, seq) VALUES (?, ?, ?, x'01000000', -1, ?)",
                       -1, &ins, nullptr);
    for (int64_t i = 0; i < n; ++i) {
      sqlite3_bind_int64(ins, 1, int64_t(*board));
      sqlite3_bind_int64(ins, 2, int64_t(kBenchUserBase) + i);
      sqlite3_bind_int64(ins, 3, i * 7 % n);
      sqlite3_bind_int64(ins, 4, i + 1);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    auto db = std::make_unique<HubDatabase>();
    if (!db->Open(path)) return nullptr;
    return db;
  }
  static PgCluster cluster;
  if (!cluster.ok()) {
    *why = "no PostgreSQL server: " + cluster.why();
    return nullptr;
  }
  std::string url = cluster.NewDatabase();
  auto db = std::make_unique<HubPostgres>();
  if (url.empty() || !db->Open(url) || !db->FindOrCreateBoard("bench", kSortDescending, kDisplayNumeric, board)) {
    *why = "cannot make the PostgreSQL board";
    return nullptr;
  }
  std::string name = url.substr(url.rfind('/') + 1), N = std::to_string(n);
  std::string fill = "INSERT INTO entries (board, \"user\", score, details, ugc, seq) SELECT " + std::to_string(*board) + ", " +
                     std::to_string(kBenchUserBase) + " + i, (i * 7) % " + N + ", '\\x01000000'::bytea, -1, i + 1 " +
                     "FROM generate_series(0, " + N + " - 1) AS i; ANALYZE entries";
  if (std::string e = cluster.Sql(name, fill); !e.empty()) {
    *why = e;
    return nullptr;
  }
  return db;
}

// The users ranked lowest: score i*7%n is low for i with i*7%n < 100.
std::vector<uint64_t> LowRanked(int64_t n) {
  std::vector<uint64_t> users;
  for (int64_t i = 0; i < n && users.size() < 100; ++i) {
    if (i * 7 % n < 100) users.push_back(kBenchUserBase + uint64_t(i));
  }
  return users;
}

void BM_BoardForUsers(benchmark::State& state) {
  TempDir dir;
  uint64_t board = 0;
  std::string why;
  auto db = FilledBoard(int(state.range(1)), state.range(0), dir, &board, &why);
  if (!db) return state.SkipWithError(why.c_str());
  std::vector<uint64_t> users = LowRanked(state.range(0));
  std::vector<wire::Entry> out;
  for (auto _ : state) {
    if (!db->ForUsers(board, users, &out) || out.size() != users.size()) return state.SkipWithError("bad answer");
  }
  state.SetLabel(state.range(1) ? "postgresql" : "sqlite");
}

void BM_BoardAroundLowUser(benchmark::State& state) {
  TempDir dir;
  uint64_t board = 0;
  std::string why;
  auto db = FilledBoard(int(state.range(1)), state.range(0), dir, &board, &why);
  if (!db) return state.SkipWithError(why.c_str());
  uint64_t user = LowRanked(state.range(0)).front();
  std::vector<wire::Entry> out;
  for (auto _ : state) {
    int rank = db->Rank(board, user);
    if (rank <= 0 || !db->Range(board, rank - 5, rank + 5, &out)) return state.SkipWithError("bad answer");
  }
  state.SetLabel(state.range(1) ? "postgresql" : "sqlite");
}

// The same window as the hub asks for it now: HubStorage::Around (on PostgreSQL a walk of the index
// from the user's entry; the rank count remains).
void BM_BoardAroundLowUserWalk(benchmark::State& state) {
  TempDir dir;
  uint64_t board = 0;
  std::string why;
  auto db = FilledBoard(int(state.range(1)), state.range(0), dir, &board, &why);
  if (!db) return state.SkipWithError(why.c_str());
  uint64_t user = LowRanked(state.range(0)).front();
  std::vector<wire::Entry> out;
  for (auto _ : state) {
    int rank = 0;
    if (!db->Around(board, user, -5, 5, &rank, &out) || rank <= 0 || out.empty()) return state.SkipWithError("bad answer");
  }
  state.SetLabel(state.range(1) ? "postgresql" : "sqlite");
}

void BM_BoardTop100(benchmark::State& state) {
  TempDir dir;
  uint64_t board = 0;
  std::string why;
  auto db = FilledBoard(int(state.range(1)), state.range(0), dir, &board, &why);
  if (!db) return state.SkipWithError(why.c_str());
  std::vector<wire::Entry> out;
  for (auto _ : state) {
    if (!db->Range(board, 1, 100, &out) || out.size() != 100) return state.SkipWithError("bad answer");
  }
  state.SetLabel(state.range(1) ? "postgresql" : "sqlite");
}

#define GUMO_BOARD_SIZES ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_BoardForUsers) GUMO_BOARD_SIZES;
BENCHMARK(BM_BoardAroundLowUser) GUMO_BOARD_SIZES;
BENCHMARK(BM_BoardAroundLowUserWalk) GUMO_BOARD_SIZES;
BENCHMARK(BM_BoardTop100) GUMO_BOARD_SIZES;

class NullSink : public HubSink {
 public:
  void Send(std::vector<uint8_t> frame) override { last = std::move(frame); }
  std::vector<uint8_t> last;
};

// A hub with n public lobbies, each with a mode and a level in its data; made by signed-in
// sessions of 16 lobbies each. Then the search, again and again.
void LobbySearchBench(benchmark::State& state, const wire::RequestLobbyList& search) {
  const int64_t n = state.range(0);
  HubDatabase db;
  if (!db.Open(":memory:")) return state.SkipWithError("no database");
  HubQuotas q;
  q.lobbies = size_t(n) + 1;
  Hub hub(&db, {}, q);
  NullSink sink;
  std::vector<Hub::SessionId> sessions;
  for (int64_t made = 0, k = 0; made < n; ++k) {
    Identity id = IdentityFromText("lobby bench " + std::to_string(k));
    UserId user = UserIdForKey(id.publicKey);
    Hub::SessionId s = hub.Connect(&sink);
    wire::Hello hello;
    hello.user = user;
    hello.key.assign(id.publicKey.begin(), id.publicKey.end());
    std::vector<uint8_t> f = wire::Encode(hello);
    hub.Receive(s, f.data() + 4, f.size() - 4);
    wire::Challenge c;
    if (!wire::Decode(sink.last.data() + 4, sink.last.size() - 4, &c)) return state.SkipWithError("no challenge");
    f = wire::Encode(wire::Prove{Sign(id, SignInMessage(c.nonce, user))});
    hub.Receive(s, f.data() + 4, f.size() - 4);
    if (!hub.IsWelcomed(s)) return state.SkipWithError("not welcomed");
    sessions.push_back(s);
    for (int k = 0; k < 16 && made < n; ++k, ++made) {
      f = wire::Encode(wire::CreateLobby{1, uint8_t(kLobbyPublic), 4});
      hub.Receive(s, f.data() + 4, f.size() - 4);
      wire::LobbyCreated created;
      if (!wire::Decode(sink.last.data() + 4, sink.last.size() - 4, &created) || created.result != kResultOk) {
        return state.SkipWithError("lobby not made");
      }
      f = wire::Encode(wire::SetLobbyData{created.lobby.id, "mode", std::to_string(made % 5)});
      hub.Receive(s, f.data() + 4, f.size() - 4);
      f = wire::Encode(wire::SetLobbyData{created.lobby.id, "level", std::to_string(made % 1000)});
      hub.Receive(s, f.data() + 4, f.size() - 4);
    }
  }
  std::vector<uint8_t> f = wire::Encode(search);
  for (auto _ : state) {
    hub.Receive(sessions.front(), f.data() + 4, f.size() - 4);
    benchmark::DoNotOptimize(sink.last.data());
  }
  if (hub.LobbyCount() != size_t(n)) state.SkipWithError("lobbies missing");
}
// 16 string filters (8 asking for mode 3, 8 for a key to be absent) and 16 near-value filters.
void BM_LobbySearch(benchmark::State& state) {
  wire::RequestLobbyList search;
  search.call = 1;
  for (int i = 0; i < 16; ++i) search.strings.push_back({i % 2 ? "mode" : "absent" + std::to_string(i), i % 2 ? "3" : "", 0});
  for (int i = 0; i < 16; ++i) search.near.push_back({i % 2 ? "level" : "other", 500});
  search.distance = 3;
  LobbySearchBench(state, search);
}

// The game's room search: equality filters only (here mode 3 and an absent key), the default
// number of results.
void BM_LobbySearchByValue(benchmark::State& state) {
  wire::RequestLobbyList search;
  search.call = 1;
  search.strings = {{"mode", "3", 0}, {"absent", "", 0}};
  search.distance = 3;
  LobbySearchBench(state, search);
}
BENCHMARK(BM_LobbySearch)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LobbySearchByValue)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gumo::store::test
