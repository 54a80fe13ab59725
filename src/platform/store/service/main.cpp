// gumo-storehub: the store hub service that game instances meet through.
//
//   gumo-storehub --listen 127.0.0.1:PORT --data DIR [--faults seed=N,loss=P,dup=P,delay=MS,reorder=MS]
//
// Keeps lobbies in memory and leaderboards, cloud files, shared content and statistics in
// DIR/storehub.sqlite3. Port 0 picks a free port. Once listening it prints
// "listening HOST:PORT" on standard output. SIGINT or SIGTERM end it cleanly. --faults (for
// tests) makes unreliable packets meet seeded loss and doubling (percent) and delay and
// reordering (milliseconds).
#include <asio.hpp>
#include <cstdio>
#include <cstring>
#include <string>

#include "src/platform/common/log.h"
#include "src/platform/os/file.h"
#include "src/platform/store/hub.h"
#include "src/platform/store/hub_db.h"
#include "src/platform/store/service/server.h"
#include "src/platform/store/tcp_link.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: gumo-storehub [--listen HOST:PORT] [--data DIR] [--faults seed=N,loss=P,dup=P,delay=MS,reorder=MS]\n");
  return 2;
}

// "seed=3,loss=20": false on an unknown name or a value outside 0..1000000.
bool ParseFaults(const std::string& text, gumo::store::HubFaults* f) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(pos, end - pos);
    size_t eq = item.find('=');
    if (eq == std::string::npos || eq + 1 >= item.size() || item.size() - eq > 8) return false;
    long v = 0;
    for (size_t i = eq + 1; i < item.size(); ++i) {
      if (item[i] < '0' || item[i] > '9') return false;
      v = v * 10 + (item[i] - '0');
    }
    if (v > 1000000) return false;
    std::string name = item.substr(0, eq);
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
    pos = end + 1;
  }
  return f->lossPercent <= 100 && f->duplicatePercent <= 100;
}

// Moves the hub's clock in milliseconds while faults hold packets back.
void TickEveryMillisecond(asio::steady_timer& timer, gumo::store::Hub& hub, std::chrono::steady_clock::time_point start) {
  timer.expires_after(std::chrono::milliseconds(1));
  timer.async_wait([&timer, &hub, start](const asio::error_code& e) {
    if (e) return;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    hub.Tick(uint64_t(ms));
    TickEveryMillisecond(timer, hub, start);
  });
}

}  // namespace

int main(int argc, char** argv) {
  using namespace gumo;
  std::string listen = "127.0.0.1:27960", data = ".";
  store::HubFaults faults;
  bool withFaults = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--listen" || a == "--data") && i + 1 < argc) {
      (a == "--listen" ? listen : data) = argv[++i];
    } else if (a == "--faults" && i + 1 < argc && ParseFaults(argv[i + 1], &faults)) {
      withFaults = true;
      ++i;
    } else {
      return Usage();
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
  store::HubDatabase db;
  if (!db.Open(data + "/storehub.sqlite3")) return 1;
  store::Hub hub(&db, faults);
  asio::io_context io;
  asio::error_code ec;
  asio::ip::address address = asio::ip::make_address(host, ec);
  if (ec) {
    std::fprintf(stderr, "gumo-storehub: \"%s\" is not an IP address\n", host.c_str());
    return 2;
  }
  try {
    store::HubServer server(io, hub, asio::ip::tcp::endpoint(address, port));
    asio::steady_timer ticker(io);
    if (withFaults) TickEveryMillisecond(ticker, hub, std::chrono::steady_clock::now());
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
  db.Close();
  log::Info("storehub: stopped");
  return 0;
}
