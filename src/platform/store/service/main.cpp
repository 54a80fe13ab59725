// gumo-storehub: the store hub service that game instances meet through.
//
//   gumo-storehub --listen 127.0.0.1:PORT --data DIR [--faults seed=N,loss=P,dup=P,delay=MS,reorder=MS]
//                 [--limits NAME=N,...] [--quotas NAME=N,...] [--fd-limit N]
//                 [--tls-cert FILE --tls-key FILE] [--db postgresql://...] [--storage NAME=N,...] [--help]
//
// Keeps lobbies in memory and leaderboards, cloud files, shared content and statistics in
// DIR/storehub.sqlite3, or with --db in that PostgreSQL database (which several hubs may share;
// its password belongs in PGPASSWORD or ~/.pgpass rather than on the command line). Port 0 picks a free port. Once listening it prints
// "listening HOST:PORT" on standard output. SIGINT or SIGTERM end it cleanly. --faults (for
// tests) makes unreliable packets meet seeded loss and doubling (percent) and delay and
// reordering (milliseconds). --limits changes the per-connection limits of server.h (sign-in
// and frame time, what an unsigned connection may hold, frames and bytes a second, unsent
// answers and how long they may wait, idle and takeover time, keepalive, unfinished frames,
// connections of one address); --quotas the per-identity and per-address quotas of hub.h;
// --storage the storage workers (how many threads, each with its own database connection, and the
// deadline after which a request that waits for the database is answered with a failure);
// --help lists them all with their defaults; --fd-limit lowers the process's descriptor limit (tests of running out of them).
// --tls-cert and --tls-key (PEM: the certificate chain and its private key) make every
// connection TLS; without them the hub speaks plain TCP, meant for loopback.
#include <sys/resource.h>

#include <algorithm>
#include <asio.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "src/platform/common/log.h"
#include "src/platform/os/file.h"
#include "src/platform/store/hub.h"
#include "src/platform/store/hub_db.h"
#include "src/platform/store/hub_pg.h"
#include "src/platform/store/service/server.h"
#include "src/platform/store/service/storage_pool.h"
#include "src/platform/store/tcp_link.h"

namespace {

// The options and every limit's default; to stdout (exit 0) for --help, else to stderr (exit 2).
int Usage(bool help) {
  std::FILE* out = help ? stdout : stderr;
  std::fprintf(out,
               "usage: gumo-storehub [--listen HOST:PORT] [--data DIR] [--db postgresql://...]\n"
               "                     [--tls-cert FILE --tls-key FILE] [--limits NAME=N,...] [--fd-limit N]\n"
               "                     [--quotas NAME=N,...] [--storage NAME=N,...]\n"
               "                     [--faults seed=N,loss=P,dup=P,delay=MS,reorder=MS]\n"
               "--limits (per connection, and per address):\n"
               "  signin=MS     time to sign in after connecting (default 10000)\n"
               "  frame=MS      time to finish a frame once begun (default 30000)\n"
               "  unsigned=B    largest frame before signing in (default 16384)\n"
               "  rate=N        frames a second (default 20000)\n"
               "  bytes=B       bytes a second (default 33554432)\n"
               "  queue=B       unsent answers held for a connection (default 4194304; at least 1114116)\n"
               "  sendwait=MS   time an unsent answer may wait for the client to read (default 15000)\n"
               "  idle=MS       silence after which a signed-in connection is dropped (default 60000)\n"
               "  takeover=MS   silence after which a new sign-in with the same key takes over (default 25000)\n"
               "  keepalive=S   TCP keepalive idle time, 0 for none (default 30)\n"
               "  partial=B     bytes of unfinished frames over all connections (default 67108864)\n"
               "  peraddr=N     connections of one address (default 32)\n"
               "--quotas (per identity and per address; past one a request fails):\n"
               "  lobbies=N     lobbies on the hub (default 10000)\n"
               "  addrlobbies=N lobbies made from one address, alive at once (default 64)\n"
               "  lobbydata=B   bytes of one lobby's data, and of one member's (default 65536)\n"
               "  requests=N    storage requests a second of one identity, 10 s saved up at most (default 50)\n"
               "  addrrequests=N the same, of one address (default 200)\n"
               "  stored=B      bytes of files and shared content of one identity, 1 KiB more a row (default 67108864)\n"
               "  stats=N       statistics and achievements of one identity (default 2048)\n"
               "  boards=N      leaderboards on the hub (default 1024)\n"
               "  newids=N      new identities one address may make an hour (default 20)\n"
               "--storage (the database work, off the network thread):\n"
               "  workers=N     threads, each with its own database connection (default 4, at most 64)\n"
               "  deadline=MS   time a request may wait for the database before it is answered with a\n"
               "                failure (default 5000)\n");
  return help ? 0 : 2;
}

// "name=12,other=3" into set(name, value): false on a malformed item, a value above max or
// an item set refuses.
template <class Set> bool ParseList(const std::string& text, long long max, Set set) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(pos, end - pos);
    size_t eq = item.find('=');
    if (eq == std::string::npos || eq + 1 >= item.size() || item.size() - eq > 12) return false;
    long long v = 0;
    for (size_t i = eq + 1; i < item.size(); ++i) {
      if (item[i] < '0' || item[i] > '9') return false;
      v = v * 10 + (item[i] - '0');
    }
    if (v > max || !set(item.substr(0, eq), v)) return false;
    pos = end + 1;
  }
  return true;
}

// "seed=3,loss=20": false on an unknown name or a value outside 0..1000000.
bool ParseFaults(const std::string& text, gumo::store::HubFaults* f) {
  bool ok = ParseList(text, 1000000, [f](const std::string& name, long long v) {
    if (name == "seed") {
      f->seed = uint32_t(v);
    } else if (name == "loss") {
      f->lossPercent = int(v);
    } else if (name == "dup") {
      f->duplicatePercent = int(v);
    } else if (name == "delay") {
      f->delayTicks = int(v);
    } else if (name == "reorder") {
      f->reorderTicks = int(v);
    } else {
      return false;
    }
    return true;
  });
  return ok && f->lossPercent <= 100 && f->duplicatePercent <= 100;
}

// "signin=200,frame=200": every value at least 1.
bool ParseLimits(const std::string& text, gumo::store::HubLimits* l) {
  return ParseList(text, 1ll << 40, [l](const std::string& name, long long v) {
    if (v < 1 && name != "keepalive") return false;
    if (name == "signin") {
      l->signIn = std::chrono::milliseconds(v);
    } else if (name == "frame") {
      l->frame = std::chrono::milliseconds(v);
    } else if (name == "unsigned") {
      l->unsignedBytes = size_t(v);
    } else if (name == "rate" && v <= 0xFFFFFFFFll) {
      l->messagesPerSecond = uint32_t(v);
    } else if (name == "bytes") {
      l->bytesPerSecond = size_t(v);
    } else if (name == "queue" && v >= (1 << 20) + 65536 + 4) {
      l->queuedBytes = size_t(v);  // at least one frame of the largest size
    } else if (name == "sendwait") {
      l->sendWait = std::chrono::milliseconds(v);
    } else if (name == "idle") {
      l->idle = std::chrono::milliseconds(v);
    } else if (name == "takeover") {
      l->takeover = std::chrono::milliseconds(v);
    } else if (name == "keepalive" && v <= 86400) {
      l->keepalive = int(v);
    } else if (name == "partial") {
      l->partialBytes = size_t(v);
    } else if (name == "peraddr") {
      l->perAddress = size_t(v);
    } else {
      return false;
    }
    return true;
  });
}

// "lobbies=10,stored=1000000": every value at least 1.
bool ParseQuotas(const std::string& text, gumo::store::HubQuotas* q) {
  return ParseList(text, 1ll << 40, [q](const std::string& name, long long v) {
    if (v < 1) return false;
    if (name == "lobbies") {
      q->lobbies = size_t(v);
    } else if (name == "addrlobbies") {
      q->addressLobbies = size_t(v);
    } else if (name == "lobbydata") {
      q->lobbyDataBytes = size_t(v);
    } else if (name == "requests") {
      q->requests = double(v);
    } else if (name == "addrrequests") {
      q->addressRequests = double(v);
    } else if (name == "stored") {
      q->storedBytes = v;
    } else if (name == "stats") {
      q->stats = v;
    } else if (name == "boards") {
      q->boards = v;
    } else if (name == "newids") {
      q->newIdentities = double(v);
    } else {
      return false;
    }
    return true;
  });
}

struct StorageSettings {
  int workers = 4;
  std::chrono::milliseconds deadline{5000};
};

// "workers=2,deadline=1000": every value at least 1.
bool ParseStorage(const std::string& text, StorageSettings* st) {
  return ParseList(text, 1ll << 40, [st](const std::string& name, long long v) {
    if (v < 1) return false;
    if (name == "workers" && v <= 64) {
      st->workers = int(v);
    } else if (name == "deadline") {
      st->deadline = std::chrono::milliseconds(v);
    } else {
      return false;
    }
    return true;
  });
}

// Moves the hub's clock in milliseconds: every millisecond while faults hold packets back,
// otherwise every tenth of a second (for the hub's limits on failed joins).
void TickEvery(int ms, asio::steady_timer& timer, gumo::store::Hub& hub, std::chrono::steady_clock::time_point start) {
  timer.expires_after(std::chrono::milliseconds(ms));
  timer.async_wait([ms, &timer, &hub, start](const asio::error_code& e) {
    if (e) return;
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    hub.Tick(uint64_t(now));
    TickEvery(ms, timer, hub, start);
  });
}

}  // namespace

int main(int argc, char** argv) {
  using namespace gumo;
  std::string listen = "127.0.0.1:27960", data = ".", tlsCert, tlsKey, dbUrl;
  store::HubFaults faults;
  store::HubLimits limits;
  store::HubQuotas quotas;
  StorageSettings storage;
  bool withFaults = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--listen" || a == "--data") && i + 1 < argc) {
      (a == "--listen" ? listen : data) = argv[++i];
    } else if (a == "--db" && i + 1 < argc &&
               (std::strncmp(argv[i + 1], "postgresql://", 13) == 0 || std::strncmp(argv[i + 1], "postgres://", 11) == 0)) {
      dbUrl = argv[++i];
    } else if ((a == "--tls-cert" || a == "--tls-key") && i + 1 < argc && argv[i + 1][0] != '\0') {
      (a == "--tls-cert" ? tlsCert : tlsKey) = argv[++i];
    } else if (a == "--faults" && i + 1 < argc && ParseFaults(argv[i + 1], &faults)) {
      withFaults = true;
      ++i;
    } else if (a == "--limits" && i + 1 < argc && ParseLimits(argv[i + 1], &limits)) {
      ++i;
    } else if (a == "--quotas" && i + 1 < argc && ParseQuotas(argv[i + 1], &quotas)) {
      ++i;
    } else if (a == "--storage" && i + 1 < argc && ParseStorage(argv[i + 1], &storage)) {
      ++i;
    } else if (a == "--fd-limit" && i + 1 < argc && std::atoi(argv[i + 1]) >= 16) {
      struct rlimit r {};
      getrlimit(RLIMIT_NOFILE, &r);
      r.rlim_cur = std::min<rlim_t>(r.rlim_max, rlim_t(std::atoi(argv[++i])));
      setrlimit(RLIMIT_NOFILE, &r);
    } else {
      return Usage(a == "--help" || a == "-h");
    }
  }
  if (tlsCert.empty() != tlsKey.empty()) {
    std::fprintf(stderr, "gumo-storehub: --tls-cert and --tls-key go together\n");
    return 2;
  }
  std::unique_ptr<asio::ssl::context> tls;
  if (!tlsCert.empty()) {
    std::string error;
    tls = store::HubServer::MakeTlsContext(tlsCert, tlsKey, &error);
    if (!tls) {
      std::fprintf(stderr, "gumo-storehub: %s\n", error.c_str());
      return 1;
    }
  }
  std::string host;
  uint16_t port = 0;
  bool anyPort = listen.size() > 2 && listen.compare(listen.size() - 2, 2, ":0") == 0;
  if (anyPort) {
    host = listen.substr(0, listen.size() - 2);
  } else if (!store::SplitHostPort(listen, &host, &port)) {
    std::fprintf(stderr, "gumo-storehub: --listen wants HOST:PORT, not \"%s\"\n", listen.c_str());
    return 2;
  }
  if (!os::DirectoryExists(data) && !os::CreateDirectories(data)) {
    std::fprintf(stderr, "gumo-storehub: cannot create the data folder %s\n", data.c_str());
    return 1;
  }
  // One database connection per storage worker, opened here one after the other.
  std::vector<std::unique_ptr<store::HubStorage>> storages;
  for (int i = 0; i < storage.workers; ++i) {
    if (dbUrl.empty()) {
      auto sqlite = std::make_unique<store::HubDatabase>();
      // A write waiting for another's lock gives up at the deadline, freeing its worker.
      sqlite->SetBusyTimeout(int(std::min<long long>(storage.deadline.count(), 1 << 30)));
      if (!sqlite->Open(data + "/storehub.sqlite3")) return 1;
      storages.push_back(std::move(sqlite));
    } else {
      auto postgres = std::make_unique<store::HubPostgres>();
      // The server itself cancels a statement at the deadline (a lock wait, a slow query), so the
      // worker is free again and the late write does not land.
      postgres->SetStatementTimeout(int(std::min<long long>(storage.deadline.count(), 1 << 30)));
      if (!postgres->Open(dbUrl)) return 1;
      storages.push_back(std::move(postgres));
    }
  }
  if (!dbUrl.empty()) log::Info("storehub: storage in a PostgreSQL database");
  asio::io_context io;
  store::StoragePool pool(io, std::move(storages), storage.deadline);
  store::Hub hub(&pool, faults, quotas);
  asio::error_code ec;
  asio::ip::address address = asio::ip::make_address(host, ec);
  if (ec) {
    std::fprintf(stderr, "gumo-storehub: \"%s\" is not an IP address\n", host.c_str());
    return 2;
  }
  try {
    store::HubServer server(io, hub, asio::ip::tcp::endpoint(address, port), limits, tls.get());
    if (tls) log::Info("storehub: TLS with the certificate %s", tlsCert.c_str());
    asio::steady_timer ticker(io);
    TickEvery(withFaults ? 1 : 100, ticker, hub, std::chrono::steady_clock::now());
    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](const asio::error_code&, int sig) {
      log::Info("storehub: signal %d, stopping", sig);
      server.Stop();
      ticker.cancel();
      io.stop();
    });
    std::printf("listening %s:%u\n", host.c_str(), unsigned(server.port()));
    std::fflush(stdout);
    io.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gumo-storehub: %s\n", e.what());
    return 1;
  }
  pool.Stop();
  log::Info("storehub: stopped");
  return 0;
}
