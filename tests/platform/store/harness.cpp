#include "tests/platform/store/harness.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "src/platform/store/tcp_link.h"

namespace gumo::store::test {

HubProcess::HubProcess(const std::string& dataDir, const std::vector<std::string>& extra) {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<std::string> args = {GUMO_STOREHUB_EXE, "--listen", "127.0.0.1:0", "--data", dataDir};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  FILE* out = fdopen(fds[0], "r");
  char line[128] = {};
  unsigned port = 0;
  if (out && std::fgets(line, sizeof(line), out) && std::sscanf(line, "listening 127.0.0.1:%u", &port) == 1) port_ = int(port);
  if (out) std::fclose(out);
}

HubProcess::~HubProcess() { Stop(); }

int HubProcess::Stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  port_ = 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TempDir::TempDir() {
  static int counter = 0;
  path_ = (std::filesystem::temp_directory_path() /
           ("gumo_store_" + std::to_string(getpid()) + "_" + std::to_string(counter++)))
              .string();
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

namespace {

ClientConfig Config(const std::string& profile, const std::string& country) {
  ClientConfig c;
  c.profile = profile;
  c.persona = profile;
  c.country = country;
  // The same profile is the same user on both backends and in every run.
  c.identity = IdentityFromText("gumo in-process profile " + profile);
  return c;
}

class InProcessBackend : public Backend {
 public:
  explicit InProcessBackend(const Faults& f) : hub_(Convert(f)) {}
  std::unique_ptr<Client> NewClient(const std::string& profile, const std::string& country) override {
    return hub_.NewClient(Config(profile, country));
  }
  void Step() override { hub_.Advance(1); }
  int Patience() const override { return 2000; }

 private:
  static InProcessFaults Convert(const Faults& f) {
    InProcessFaults x;
    x.seed = 7;
    x.lossPercent = f.loss;
    x.duplicatePercent = f.dup;
    x.delayTicks = f.delay;
    x.reorderTicks = f.reorder;
    x.latencyTicks = f.delay ? 1 : 0;
    x.jitterTicks = f.reorder ? 2 : 0;
    return x;
  }
  InProcessHub hub_;
};

class ServiceBackend : public Backend {
 public:
  ServiceBackend(const std::string& dataDir, const Faults& f) : process_(dataDir, Args(f)) {}
  std::unique_ptr<Client> NewClient(const std::string& profile, const std::string& country) override {
    ClientConfig c = Config(profile, country);
    c.hub = process_.address();
    return std::make_unique<Client>(c, MakeTcpLink(c.hub));
  }
  void Step() override { std::this_thread::sleep_for(std::chrono::microseconds(500)); }
  int Patience() const override { return 10000; }  // 5 s
  bool ok() const override { return process_.ok(); }

 private:
  static std::vector<std::string> Args(const Faults& f) {
    if (!f.loss && !f.dup && !f.delay && !f.reorder) return {};
    return {"--faults", "seed=7,loss=" + std::to_string(f.loss) + ",dup=" + std::to_string(f.dup) +
                            ",delay=" + std::to_string(f.delay) + ",reorder=" + std::to_string(f.reorder)};
  }
  HubProcess process_;
};

// Clients of a service some test started itself.
class AddressBackend : public Backend {
 public:
  explicit AddressBackend(std::string address) : address_(std::move(address)) {}
  std::unique_ptr<Client> NewClient(const std::string& profile, const std::string& country) override {
    ClientConfig c = Config(profile, country);
    c.hub = address_;
    return std::make_unique<Client>(c, MakeTcpLink(c.hub));
  }
  void Step() override { std::this_thread::sleep_for(std::chrono::microseconds(500)); }
  int Patience() const override { return 10000; }

 private:
  std::string address_;
};

}  // namespace

std::unique_ptr<Backend> MakeServiceBackendAt(const std::string& address) {
  return std::make_unique<AddressBackend>(address);
}

std::unique_ptr<Backend> MakeInProcessBackend(const Faults& faults) { return std::make_unique<InProcessBackend>(faults); }

std::unique_ptr<Backend> MakeServiceBackend(const std::string& dataDir, const Faults& faults) {
  return std::make_unique<ServiceBackend>(dataDir, faults);
}

Client* World::Add(const std::string& profile, const std::string& country) {
  clients_.push_back(backend_->NewClient(profile, country));
  return clients_.back().get();
}

bool World::Until(const std::function<bool()>& cond) {
  for (int i = 0; i < backend_->Patience(); ++i) {
    backend_->Step();
    for (auto& c : clients_) c->RunCallbacks();
    if (cond()) return true;
  }
  return false;
}

void World::Pump(int n) {
  for (int i = 0; i < n; ++i) {
    backend_->Step();
    for (auto& c : clients_) c->RunCallbacks();
  }
}

}  // namespace gumo::store::test
