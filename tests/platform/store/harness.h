// Test harness of the store: the two hub backends behind one face, so every hub test runs
// against the in-process hub and against a real gumo-storehub process started by the test.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/platform/store/client.h"
#include "src/platform/store/inprocess_hub.h"

namespace gumo::store::test {

// A gumo-storehub child process on a free loopback port.
class HubProcess {
 public:
  // Starts the service with its data in dataDir (extra arguments appended); waits for its
  // "listening" line.
  explicit HubProcess(const std::string& dataDir, const std::vector<std::string>& extra = {});
  ~HubProcess();
  bool ok() const { return port_ != 0; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }
  int pid() const { return pid_; }
  // Sends SIGTERM and waits; the exit status (0: a clean stop), -1 if it did not end normally.
  int Stop();

 private:
  int pid_ = -1;
  int port_ = 0;
};

// A throw-away PostgreSQL server of the test's own: initdb into a temporary folder, a free port
// on 127.0.0.1, trust for local connections, started with pg_ctl (as the "postgres" user, or
// "nobody", when the test runs as root, since the server refuses root) and stopped with the
// object. Debian's postgresql package provides the programs; without them installed() is
// false, and whenever ok() is false why() says why.
class PgCluster {
 public:
  PgCluster();
  ~PgCluster();
  bool ok() const { return port_ != 0; }
  // PostgreSQL's programs were found (when they were, a cluster that did not start is a failure).
  bool installed() const { return !bin_.empty(); }
  const std::string& why() const { return why_; }
  // A new empty database of the cluster, as a URL for libpq and gumo-storehub --db.
  std::string NewDatabase();

 private:
  std::string Run(const std::vector<std::string>& args);  // "" or what went wrong
  std::string bin_, dir_, why_;
  int port_ = 0, databases_ = 0;
  unsigned uid_ = 0, gid_ = 0;
  bool dropPrivileges_ = false;
};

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
