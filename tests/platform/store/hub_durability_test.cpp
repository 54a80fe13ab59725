// No acknowledgement before the write is durable: the hub's system calls (and, on PostgreSQL, the
// database server's) are traced with strace while a client makes writes one at a time, and every
// acknowledgement the hub sends must come after a sync (fsync or fdatasync) of what the write
// changed in the database's files, with nothing written and left unsynced.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "src/platform/store/hub_pg.h"
#include "tests/platform/store/harness.h"

namespace gumo::store::test {
namespace {

const char* StraceProgram() {
  for (const char* p : {"/usr/bin/strace", "/bin/strace", "/usr/local/bin/strace"}) {
    if (access(p, X_OK) == 0) return p;
  }
  return nullptr;
}

std::vector<std::string> StraceOptions(const std::string& out) {
  return {"-f", "-ttt", "-yy", "-xx", "-s", "8", "-e", "signal=none", "-e",
          "trace=write,pwrite64,writev,pwritev,fsync,fdatasync,sendto,sendmsg", "-o", out};
}

// One traced system call: when it started (or, for a sync, ended), its name, the path of its
// descriptor and the first bytes of its buffer.
struct Call {
  double at = 0;
  std::string name, path;
  std::vector<uint8_t> bytes;
  bool ok = true;
};

// strace -xx writes every byte of a path as \xHH.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      out.push_back(char(std::stoi(text.substr(i + 2, 2), nullptr, 16)));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Reads strace -f -ttt -yy -xx lines: "PID TIME name(FD<path>, "\xHH..."..." with "<unfinished ...>"
// and "<... name resumed>" halves joined (a sync counts when it returns).
std::vector<Call> ReadTrace(const std::string& file) {
  std::vector<Call> calls;
  std::map<std::string, Call> open;  // by pid: a call still unfinished
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string pid;
    double at = 0;
    if (!(ls >> pid >> at)) continue;
    std::string rest;
    std::getline(ls, rest);
    size_t start = rest.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    rest = rest.substr(start);
    if (rest.rfind("<... ", 0) == 0) {  // the second half of a call
      auto it = open.find(pid);
      if (it == open.end()) continue;
      Call c = it->second;
      open.erase(it);
      c.ok = rest.find(") = -1") == std::string::npos;
      if (c.name == "fsync" || c.name == "fdatasync") c.at = at;
      calls.push_back(c);
      continue;
    }
    size_t paren = rest.find('(');
    if (paren == std::string::npos) continue;
    Call c;
    c.at = at;
    c.name = rest.substr(0, paren);
    size_t lt = rest.find('<', paren), gt = rest.find(">,", paren);
    if (gt == std::string::npos) gt = rest.find(">)", paren);
    if (lt != std::string::npos && gt != std::string::npos && lt < gt) c.path = Unescape(rest.substr(lt + 1, gt - lt - 1));
    size_t quote = rest.find('"', paren);
    for (size_t i = quote; quote != std::string::npos && i + 3 < rest.size() && rest[i + 1] == '\\' && rest[i + 2] == 'x';
         i += 4) {
      c.bytes.push_back(uint8_t(std::stoi(rest.substr(i + 3, 2), nullptr, 16)));
    }
    if (rest.find("<unfinished ...>") != std::string::npos) {
      open[pid] = c;
      continue;
    }
    c.ok = rest.find(") = -1") == std::string::npos;
    calls.push_back(c);
  }
  return calls;
}

struct Verdict {
  int acks = 0;
  std::vector<std::string> faults;
};

// Walks the calls of all traces in time order. A write to a database file makes it dirty; a sync
// of it makes it clean. An acknowledgement (a frame of an ack type sent to a client on the hub's
// port) must find no file dirty and at least one sync since the acknowledgement before it.
Verdict Check(std::vector<Call> calls, int hubPort, const std::function<bool(const std::string&)>& databaseFile,
              const std::set<uint8_t>& ackTypes) {
  std::stable_sort(calls.begin(), calls.end(), [](const Call& a, const Call& b) { return a.at < b.at; });
  Verdict v;
  std::set<std::string> dirty;
  int syncsSinceAck = 0;
  std::string clientSide = "TCP:[127.0.0.1:" + std::to_string(hubPort) + "->";
  for (const Call& c : calls) {
    bool sync = c.name == "fsync" || c.name == "fdatasync";
    if (databaseFile(c.path)) {
      if (sync && c.ok) {
        if (dirty.erase(c.path)) ++syncsSinceAck;
      } else if (!sync) {
        dirty.insert(c.path);
      }
      continue;
    }
    bool send = c.name == "sendto" || c.name == "sendmsg" || c.name == "write" || c.name == "writev";
    if (!send || c.path.rfind(clientSide, 0) != 0 || c.bytes.size() < 5 || !ackTypes.count(c.bytes[4])) continue;
    ++v.acks;
    char what[160];
    if (!dirty.empty()) {
      std::snprintf(what, sizeof(what), "acknowledgement %d (type %d) sent with %s written and not synced", v.acks,
                    int(c.bytes[4]), dirty.begin()->c_str());
      v.faults.push_back(what);
    } else if (syncsSinceAck == 0) {
      std::snprintf(what, sizeof(what), "acknowledgement %d (type %d) sent with no sync since the one before", v.acks,
                    int(c.bytes[4]));
      v.faults.push_back(what);
    }
    syncsSinceAck = 0;
  }
  return v;
}

std::set<uint8_t> AckTypes() {
  return {uint8_t(wire::Type::kWelcome), uint8_t(wire::Type::kBoardFound), uint8_t(wire::Type::kScoreUploaded),
          uint8_t(wire::Type::kFileWritten), uint8_t(wire::Type::kFileShared), uint8_t(wire::Type::kStatsStored)};
}

constexpr int kDurableRounds = 4;
constexpr int kDurableAcks = 2 + kDurableRounds * 4;  // welcome, board, then four writes a round

// Writes that each change the database, one at a time: a new identity, a board, then rounds of a
// file, a statistic, a score and a share.
void MakeWrites(int port) {
  Raw r(port);
  ASSERT_TRUE(r.ok());
  Identity id = NewIdentity();
  ASSERT_TRUE(r.SignIn(id, UserIdForKey(id.publicKey)));
  wire::BoardFound board;
  ASSERT_TRUE(r.Send(wire::Encode(wire::FindBoard{1, "durable", kSortDescending, kDisplayNumeric})));
  ASSERT_TRUE(r.Receive(&board, 5000) && board.found);
  for (int i = 0; i < kDurableRounds; ++i) {
    uint64_t call = 10 + uint64_t(i) * 4;
    wire::FileWritten written;
    ASSERT_TRUE(r.Send(wire::Encode(wire::FileWrite{call, "save.dat", std::vector<uint8_t>(3000, uint8_t(i + 1))})));
    ASSERT_TRUE(r.Receive(&written, 5000));
    EXPECT_EQ(written.result, uint32_t(kResultOk));
    wire::StatsStored stored;
    ASSERT_TRUE(r.Send(wire::Encode(wire::StoreStats{call + 1, {{"WINS", i + 1}}, {}})));
    ASSERT_TRUE(r.Receive(&stored, 5000));
    EXPECT_EQ(stored.result, uint32_t(kResultOk));
    wire::ScoreUploaded up;
    ASSERT_TRUE(r.Send(wire::Encode(wire::UploadScore{call + 2, board.board, kUploadForceUpdate, 100 + i, {}})));
    ASSERT_TRUE(r.Receive(&up, 5000));
    EXPECT_TRUE(up.success);
    wire::FileShared shared;
    ASSERT_TRUE(r.Send(wire::Encode(wire::FileShare{call + 3, "save.dat"})));
    ASSERT_TRUE(r.Receive(&shared, 5000));
    EXPECT_EQ(shared.result, uint32_t(kResultOk));
  }
}

TEST(HubDurability, OnSqliteEveryAcknowledgedWriteIsSyncedBeforeTheAcknowledgementLeaves) {
  const char* strace = StraceProgram();
  if (!strace) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  std::string trace = dir.path() + "/hub.trace", data = dir.path() + "/data";
  std::vector<std::string> wrapper = {strace};
  for (const std::string& o : StraceOptions(trace)) wrapper.push_back(o);
  wrapper.push_back("--");
  auto hub = std::make_unique<HubProcess>(data, std::vector<std::string>{}, wrapper);
  ASSERT_TRUE(hub->ok());
  int port = hub->port();
  MakeWrites(port);
  hub->Stop();
  std::string db = data + "/storehub.sqlite3";
  Verdict v = Check(ReadTrace(trace), port,
                    [&](const std::string& p) { return p == db || p == db + "-wal" || p == db + "-journal"; }, AckTypes());
  EXPECT_EQ(v.acks, kDurableAcks) << "every acknowledgement was found in the trace";
  for (const std::string& f : v.faults) ADD_FAILURE() << f;
}

// On PostgreSQL the sync happens in the database server: its processes are traced too. The
// server's own default (and the database's) is synchronous_commit off, so only the hub's session
// setting makes the commits wait for the disk.
TEST(HubDurability, OnPostgresqlEveryAcknowledgedWriteIsSyncedBeforeTheAcknowledgementLeaves) {
  const char* strace = StraceProgram();
  if (!strace) GTEST_SKIP() << "strace is not installed";
  PgCluster pg(/*durable=*/true);
  if (!pg.installed()) GTEST_SKIP() << "no PostgreSQL server for the test: " << pg.why();
  ASSERT_TRUE(pg.ok()) << pg.why();
  std::string url = pg.NewDatabase();
  ASSERT_FALSE(url.empty());
  std::string name = url.substr(url.rfind('/') + 1);
  ASSERT_EQ(pg.Sql(name, "ALTER DATABASE " + name + " SET synchronous_commit = off"), "");
  {
    HubPostgres db;
    ASSERT_TRUE(db.Open(url));
    EXPECT_EQ(db.Setting("synchronous_commit"), "on") << "the session setting wins over the database's";
  }
  TempDir dir;
  std::string hubTrace = dir.path() + "/hub.trace", pgTrace = dir.path() + "/pg.trace", pgErr = dir.path() + "/pg.err";
  // Attach to the server and every process it has; -f follows the backends it starts later.
  int server = pg.ServerPid();
  ASSERT_GT(server, 0);
  std::vector<int> pids = {server};
  {
    std::ifstream children("/proc/" + std::to_string(server) + "/task/" + std::to_string(server) + "/children");
    int c = 0;
    while (children >> c) pids.push_back(c);
  }
  pid_t tracer = fork();
  if (tracer == 0) {
    FILE* err = std::freopen(pgErr.c_str(), "w", stderr);
    (void)err;
    std::vector<std::string> args = {strace};
    for (const std::string& o : StraceOptions(pgTrace)) args.push_back(o);
    for (int p : pids) {
      args.push_back("-p");
      args.push_back(std::to_string(p));
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ASSERT_GT(tracer, 0);
  // Wait until strace says it has attached to every process.
  for (int i = 0; i < 500; ++i) {
    std::ifstream e(pgErr);
    std::string all((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
    size_t n = 0;
    for (size_t p = all.find("attached"); p != std::string::npos; p = all.find("attached", p + 1)) ++n;
    if (n >= pids.size()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::vector<std::string> wrapper = {strace};
  for (const std::string& o : StraceOptions(hubTrace)) wrapper.push_back(o);
  wrapper.push_back("--");
  auto hub = std::make_unique<HubProcess>(dir.path() + "/data", std::vector<std::string>{"--db", url}, wrapper);
  ASSERT_TRUE(hub->ok());
  int port = hub->port();
  MakeWrites(port);
  hub->Stop();
  kill(tracer, SIGINT);
  int status = 0;
  waitpid(tracer, &status, 0);
  std::vector<Call> calls = ReadTrace(hubTrace), server_calls = ReadTrace(pgTrace);
  calls.insert(calls.end(), server_calls.begin(), server_calls.end());
  Verdict v = Check(calls, port, [](const std::string& p) { return p.find("/pg_wal/") != std::string::npos; }, AckTypes());
  EXPECT_EQ(v.acks, kDurableAcks) << "every acknowledgement was found in the trace";
  for (const std::string& f : v.faults) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace gumo::store::test
