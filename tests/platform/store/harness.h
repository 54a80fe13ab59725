// Test harness of the store: the two hub backends behind one face, so every hub test runs
// against the in-process hub and against a real gumo-storehub process started by the test.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/platform/store/client.h"
#include "src/platform/store/identity.h"
#include "src/platform/store/inprocess_hub.h"
#include "src/platform/store/wire.h"

namespace gumo::store::test {

// A gumo-storehub child process on a free loopback port.
class HubProcess {
 public:
  // Starts the service with its data in dataDir (extra arguments appended); waits for its
  // "listening" line. With a wrapper (a command such as strace and its options) the service
  // runs under it: pid() is then the service's own process, a child of the wrapper.
  explicit HubProcess(const std::string& dataDir, const std::vector<std::string>& extra = {},
                      const std::vector<std::string>& wrapper = {});
  ~HubProcess();
  bool ok() const { return port_ != 0; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }
  int pid() const { return hubPid_; }
  // Sends SIGTERM and waits; the exit status (0: a clean stop), -1 if it did not end normally.
  int Stop();

 private:
  int pid_ = -1, hubPid_ = -1;
  int port_ = 0;
};

// The resident memory of a process in KiB (VmRSS), -1 when it cannot be read.
long ResidentKiB(int pid);
// The processor time a process has used (user and system), in seconds.
double CpuSeconds(int pid);
// The process and its children (a PostgreSQL server's postmaster and its backends, which lead
// process groups of their own and so are found by their parent).
std::vector<int> ProcessAndChildren(int pid);

// A throw-away PostgreSQL server of the test's own: initdb into a temporary folder, a free port
// on 127.0.0.1, trust for local connections, started with pg_ctl (as the "postgres" user, or
// "nobody", when the test runs as root, since the server refuses root) and stopped with the
// object. Debian's postgresql package provides the programs; without them installed() is
// false, and whenever ok() is false why() says why.
class PgCluster {
 public:
  // durable: the server syncs its log (fsync on); otherwise it runs with fsync off, for speed.
  explicit PgCluster(bool durable = false);
  ~PgCluster();
  bool ok() const { return port_ != 0; }
  // PostgreSQL's programs were found (when they were, a cluster that did not start is a failure).
  bool installed() const { return !bin_.empty(); }
  const std::string& why() const { return why_; }
  // A new empty database of the cluster, as a URL for libpq and gumo-storehub --db.
  std::string NewDatabase();
  // The server's main process (from postmaster.pid), -1 when unknown.
  int ServerPid() const;
  // Runs one SQL statement in a database of the cluster with psql; "" or what went wrong.
  std::string Sql(const std::string& database, const std::string& sql);

 private:
  std::string Run(const std::vector<std::string>& args);  // "" or what went wrong
  std::string bin_, dir_, why_;
  int port_ = 0, databases_ = 0;
  unsigned uid_ = 0, gid_ = 0;
  bool dropPrivileges_ = false;
};

// A bare TCP connection to the hub, for sending what no client would.
class Raw {
 public:
  // source: the loopback address to connect from ("" for the system's choice, 127.0.0.1).
  explicit Raw(int port, const std::string& source = "");
  ~Raw();
  Raw(const Raw&) = delete;
  Raw& operator=(const Raw&) = delete;
  bool ok() const { return fd_ >= 0; }
  bool Send(const std::vector<uint8_t>& b);
  // Reads whatever comes within ms; true once the hub has closed the connection.
  bool ClosedWithin(int ms);
  // The next whole frame body of type M within ms (frames of other types before it are skipped).
  template <class M> bool Receive(M* m, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      wire::FrameReader r;
      r.Feed(got_.data(), got_.size());
      std::vector<uint8_t> body;
      size_t used = 0;
      while (r.Next(&body) == wire::FrameReader::kFrame) {
        used += 4 + body.size();
        if (wire::Decode(body.data(), body.size(), m)) {
          got_.erase(got_.begin(), got_.begin() + long(used));
          return true;
        }
      }
      if (ClosedWithin(20)) return false;
    }
    return false;
  }
  // Hello and proof; true once welcomed.
  bool SignIn(const Identity& id, UserId user);
  int fd() const { return fd_; }
  size_t Received() const { return got_.size(); }

 private:
  int fd_ = -1;
  std::vector<uint8_t> got_;
};

// A frame header announcing length bytes.
std::vector<uint8_t> FrameHeader(uint32_t length);

// A fresh temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::unique_ptr<Client> NewClient(const std::string& profile, const std::string& country) = 0;
  // One step of the hub's world: a tick of the in-process hub, a short sleep for the service.
  virtual void Step() = 0;
  // Steps to try before a wait gives up.
  virtual int Patience() const = 0;
  virtual bool ok() const { return true; }
};

struct Faults {
  int loss = 0, dup = 0, delay = 0, reorder = 0;
};

std::unique_ptr<Backend> MakeInProcessBackend(const Faults& faults = {});
std::unique_ptr<Backend> MakeServiceBackend(const std::string& dataDir, const Faults& faults = {});
// Clients of a service already running at address; with caFile they speak TLS and check the
// service's certificate against that CA.
std::unique_ptr<Backend> MakeServiceBackendAt(const std::string& address, const std::string& caFile = "");

// Throw-away TLS files made at test time: a certificate authority of their own and a server
// certificate it signed for one IP address, with its private key (PEM files in dir).
struct TlsFiles {
  std::string ca, cert, key;
};
// name prefixes the files; false when OpenSSL cannot make them.
bool MakeTlsFiles(const std::string& dir, const std::string& name, const std::string& ip, TlsFiles* out);
// A server certificate for ip signed by the CA of files (its key beside it), for a second name.
bool MakeTlsServerFiles(const TlsFiles& ca, const std::string& dir, const std::string& name, const std::string& ip,
                        TlsFiles* out);

// The clients of a test, pumped together.
class World {
 public:
  explicit World(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}
  Client* Add(const std::string& profile, const std::string& country = "JP");
  // Steps and runs every client's callbacks until cond holds; false when patience runs out.
  bool Until(const std::function<bool()>& cond);
  // Steps n times, running callbacks.
  void Pump(int n);
  Backend& backend() { return *backend_; }
  const std::vector<std::unique_ptr<Client>>& clients() const { return clients_; }

 private:
  std::unique_ptr<Backend> backend_;
  std::vector<std::unique_ptr<Client>> clients_;
};

}  // namespace gumo::store::test
