/*
 * Gives the store tests their surroundings: hubs inside the process or as a service, throwaway
 * PostgreSQL servers, certificates, raw connections, temporary folders and process readings. A
 * World drives the clients of one Backend in rounds: Step first, then RunCallbacks on each client.
 * Step advances the in-process hub by one, or sleeps half a millisecond while a separate service
 * works. The helpers that start programs fork, exec and wait for them, and the destructors stop
 * the servers and remove the folders.
 */
#include "tests/platform/store/harness.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "src/platform/store/tcp_link.h"

namespace gumo::store::test {

// Starts the service on port 0, so that the kernel picks a free port, and learns the number from
// the first line the service prints. The constructor blocks until that line comes or the output is
// closed.
HubProcess::HubProcess(const std::string& dataDir, const std::vector<std::string>& extra,
                       const std::vector<std::string>& wrapper) {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    // The wrapper's words come first, so the wrapper is the program that runs and the service's
    // command line is its arguments. execvp also finds a wrapper given by bare name through PATH.
    std::vector<std::string> args = wrapper;
    for (const char* a : {GUMO_STOREHUB_EXE, "--listen", "127.0.0.1:0", "--data"}) args.push_back(a);
    args.push_back(dataDir);
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when exec failed. _exit keeps the child from running the test program's exit
    // handlers and flushing its copied buffers.
    _exit(127);
  }
  // With this end still open here, a child that died before printing would never give end of file,
  // and fgets would hang.
  close(fds[1]);
  hubPid_ = pid_;
  FILE* out = fdopen(fds[0], "r");
  char line[128] = {};
  unsigned port = 0;
  if (out && std::fgets(line, sizeof(line), out) && std::sscanf(line, "listening 127.0.0.1:%u", &port) == 1) port_ = int(port);
  if (out) std::fclose(out);
  // pid_ stays the wrapper, the only process waitpid can wait for here, while hubPid_ becomes the
  // one to signal. The lookup comes after the listening line, when the child is already running.
  if (!wrapper.empty() && pid_ > 0) {
    // The service is the wrapper's child.
    std::string path = "/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children";
    if (FILE* f = std::fopen(path.c_str(), "r")) {
      int child = -1;
      if (std::fscanf(f, "%d", &child) == 1) hubPid_ = child;
      std::fclose(f);
    }
  }
}

HubProcess::~HubProcess() { Stop(); }

// Reads the VmRSS line of the status file. The answer is -1 when the process is gone or has no
// such line.
long ResidentKiB(int pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/status";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof(line), f)) {
    if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) break;
  }
  std::fclose(f);
  return kib;
}

// Gives user and system time together: 150 and 50 ticks at 100 ticks a second are 2.0 seconds. A
// process that can't be read counts as 0.
double CpuSeconds(int pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return 0;
  char buf[1024] = {};
  size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
  std::fclose(f);
  buf[n] = 0;
  // The name stands in parentheses and may itself hold spaces or parentheses, so the fields are
  // counted from the last closing one.
  const char* p = std::strrchr(buf, ')');
  long utime = 0, stime = 0;
  // After the name: state and 10 more fields, then utime and stime (clock ticks).
  if (p) std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime);
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Lists the server first and then its direct children, found by comparing the parent id of every
// process in /proc. Grandchildren are not included.
std::vector<int> ProcessAndChildren(int server) {
  std::vector<int> out = {server};
  DIR* d = opendir("/proc");
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    int pid = std::atoi(e->d_name);
    // Entries that are not process numbers, such as "self", turn into 0 here.
    if (pid <= 0) continue;
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    // A process may end between the listing and this open, so it is passed over.
    if (!f) continue;
    char buf[512] = {};
    size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const char* p = std::strrchr(buf, ')');
    int parent = 0;
    if (p && std::sscanf(p + 2, "%*c %d", &parent) == 1 && parent == server) out.push_back(pid);
  }
  closedir(d);
  return out;
}


Raw::Raw(int port, const std::string& source) {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  if (!source.empty()) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0) {
      close(fd_);
      fd_ = -1;
      return;
    }
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

Raw::~Raw() {
  if (fd_ >= 0) close(fd_);
}

// Without MSG_NOSIGNAL, writing to a connection the peer has closed would end the test program
// with SIGPIPE. A partly sent buffer counts as failure.
bool Raw::Send(const std::vector<uint8_t>& b) {
  return fd_ >= 0 && send(fd_, b.data(), b.size(), MSG_NOSIGNAL) == ssize_t(b.size());
}

// Reads until the peer closes or the time is up, and keeps what arrives in got_. An error such as
// a reset counts as closed too. Without a connection, poll ignores the negative descriptor and the
// answer is false after the full time.
bool Raw::ClosedWithin(int ms) {
  using Clock = std::chrono::steady_clock;
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  uint8_t buf[4096];
  while (Clock::now() < end) {
    pollfd p{fd_, POLLIN, 0};
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    // The time may run out between the loop's check and this call. A negative timeout would make
    // poll wait without end, so at least 1 ms is passed.
    if (poll(&p, 1, std::max(left, 1)) <= 0) continue;
    ssize_t n = recv(fd_, buf, sizeof(buf), 0);
    if (n <= 0) return true;
    got_.insert(got_.end(), buf, buf + n);
  }
  return false;
}

// Plays the client's half of the sign-in by hand: Hello with the user and public key, the hub's
// Challenge, then Prove with a signature over the nonce and the user. A message that fails to go
// out or arrive gives false, as does a Welcome with another result.
bool Raw::SignIn(const Identity& id, UserId user) {
  wire::Hello hello;
  hello.user = user;
  hello.key.assign(id.publicKey.begin(), id.publicKey.end());
  wire::Challenge c;
  if (!Send(wire::Encode(hello)) || !Receive(&c, 3000)) return false;
  wire::Welcome w;
  return Send(wire::Encode(wire::Prove{Sign(id, SignInMessage(c.nonce, user))})) && Receive(&w, 3000) &&
         w.result == kResultOk;
}

// Lowest byte first: 258 becomes 2, 1, 0, 0. The length is whatever the caller says, whether or
// not that many bytes follow.
std::vector<uint8_t> FrameHeader(uint32_t length) {
  return {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
}

// Signals the service itself but waits for the process started here, so with a wrapper the exit
// code is the wrapper's. A second call gives -1, which lets the destructor follow an explicit
// Stop.
int HubProcess::Stop() {
  // This check also keeps kill from ever getting -1, which would signal every process the user may
  // signal.
  if (pid_ <= 0) return -1;
  kill(hubPid_ > 0 ? hubPid_ : pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = hubPid_ = -1;
  port_ = 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Creates a cluster in a fresh folder and starts a server on it. Each early return leaves its
// reason in why_, and port_ is set only once a server runs.
PgCluster::PgCluster(bool durable) {
  // With an error code, a folder that doesn't exist makes the loop run zero times instead of
  // throwing.
  std::error_code ec;
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    if (std::filesystem::exists(e.path() / "bin" / "initdb") && std::filesystem::exists(e.path() / "bin" / "pg_ctl")) {
      found.push_back((e.path() / "bin").string());
    }
  }
  if (found.empty()) {
    why_ = "PostgreSQL's initdb and pg_ctl are not installed (Debian package postgresql)";
    return;
  }
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;  // "15" after "9.6"
  });
  bin_ = found.back();
  char tmpl[] = "/tmp/gumo_pg_XXXXXX";
  if (!mkdtemp(tmpl)) {
    why_ = "no temporary folder";
    return;
  }
  dir_ = tmpl;
  // PostgreSQL refuses to run as root, so the programs run as another user. mkdtemp made the
  // folder for root alone, so it has to change hands before initdb writes to it.
  if (geteuid() == 0) {
    const struct passwd* pw = getpwnam("postgres");
    if (!pw) pw = getpwnam("nobody");
    if (!pw) {
      why_ = "running as root and no unprivileged user for the server";
      return;
    }
    uid_ = pw->pw_uid;
    gid_ = pw->pw_gid;
    dropPrivileges_ = true;
    if (chown(dir_.c_str(), uid_, gid_) != 0) {
      why_ = "cannot hand the cluster's folder to the server's user";
      return;
    }
  }
  // The data goes into a subfolder because initdb wants an empty one, and Run puts its output
  // files beside it. Nothing needs to outlast the test, so the sync to disk is skipped.
  why_ = Run({bin_ + "/initdb", "-D", dir_ + "/data", "-U", "gumo", "-A", "trust", "-E", "UTF8", "--no-sync", "--no-locale"});
  if (!why_.empty()) return;
  // A free port: the kernel's pick for a socket closed at once. Another program may take it
  // before the server does, so a failed start tries another.
  for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    int port = 0;
    // Binding to port 0 makes the kernel choose, and getsockname then tells which port it was.
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
      port = ntohs(a.sin_port);
    }
    if (fd >= 0) close(fd);
    if (port == 0) {
      why_ = "no free port";
      continue;
    }
    // With -w, pg_ctl returns when the server is ready or 60 seconds have passed. Durable turns
    // fsync on but lets a commit return before it reaches the disk, so a crash may lose the last
    // commits without damaging the data.
    why_ = Run({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-l", dir_ + "/server.log", "-w", "-t", "60", "-o",
                "-p " + std::to_string(port) + " -k " + dir_ + " -c listen_addresses=127.0.0.1" +
                    std::string(durable ? " -c fsync=on -c synchronous_commit=off" : " -c fsync=off"),
                "start"});
    // Setting the port ends the loop and tells the destructor that there is a server to stop.
    if (why_.empty()) port_ = port;
  }
}

PgCluster::~PgCluster() {
  // The server must be down before its folder is removed. The immediate mode skips the closing
  // checkpoint, as the data is deleted next.
  if (port_ != 0) Run({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"});
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

// Runs a program given by its full path and waits for it. Success is an empty string, and failure
// is a message with up to 511 bytes of output. The output goes to a file, so a server left running
// in the background can't hold up the caller as an open pipe would.
std::string PgCluster::Run(const std::vector<std::string>& args) {
  std::string log = dir_ + "/" + std::filesystem::path(args[0]).filename().string() + ".out";
  pid_t pid = fork();
  if (pid == 0) {
    // Opened before the change of user, while the child can still write wherever the caller can.
    // The copies at 1 and 2 survive exec, and the original closes there.
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    // The user has to change last, because afterwards the process may no longer change its groups.
    // If a step fails the program is not run at all.
    if (dropPrivileges_ && (setgroups(0, nullptr) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0)) _exit(126);
    std::vector<char*> argv;
    // execv takes pointers to writable characters, and args is const.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return "cannot start " + args[0];
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  std::string text;
  if (FILE* f = std::fopen(log.c_str(), "r")) {
    char buf[512];
    size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
    std::fclose(f);
    text.assign(buf, n);
  }
  return args[0] + " failed: " + text;
}

// Names count up as hub1, hub2 and so on, and a failed attempt uses up its number too. The result
// is a connection address, or an empty string on failure.
std::string PgCluster::NewDatabase() {
  std::string name = "hub" + std::to_string(++databases_);
  std::string base = "postgresql://gumo@127.0.0.1:" + std::to_string(port_) + "/";
  std::string why = Run({bin_ + "/createdb", "-h", "127.0.0.1", "-p", std::to_string(port_), "-U", "gumo", name});
  return why.empty() ? base + name : "";
}

// The first line of postmaster.pid is the main server process's id. Without a readable file the
// answer is -1.
int PgCluster::ServerPid() const {
  FILE* f = std::fopen((dir_ + "/data/postmaster.pid").c_str(), "r");
  if (!f) return -1;
  int pid = -1;
  if (std::fscanf(f, "%d", &pid) != 1) pid = -1;
  std::fclose(f);
  return pid;
}

// Like Run, it gives an empty string on success and the start of psql's output on failure. Query
// results are not returned.
std::string PgCluster::Sql(const std::string& database, const std::string& sql) {
  return Run({bin_ + "/psql", "-h", "127.0.0.1", "-p", std::to_string(port_), "-U", "gumo", "-d", database, "-v",
              "ON_ERROR_STOP=1", "-c", sql});
}

TempDir::TempDir() {
  static int counter = 0;
  // The process id separates test programs running at once, and the counter separates folders
  // within one: process 1234 makes gumo_store_1234_0, then gumo_store_1234_1.
  path_ = (std::filesystem::temp_directory_path() /
           ("gumo_store_" + std::to_string(getpid()) + "_" + std::to_string(counter++)))
              .string();
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The form with an error code reports a failed removal there instead of throwing from a
  // destructor.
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

// Keeps hub and clients in the test process. The hub moves on only in Step, so Until allows it
// 2000 steps whatever the machine's speed.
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
    // The fixed seed is the same one the service gets in Args.
    x.seed = 7;
    x.lossPercent = f.loss;
    x.duplicatePercent = f.dup;
    x.delayTicks = f.delay;
    x.reorderTicks = f.reorder;
    // Latency and jitter come in only together with their fault: delay 10 and reorder 0 give
    // latency 1 and jitter 0.
    x.latencyTicks = f.delay ? 1 : 0;
    x.jitterTicks = f.reorder ? 2 : 0;
    return x;
  }
  InProcessHub hub_;
};

// Owns a real service process and connects its clients over TCP. Step only has to let time pass,
// because the service works by itself.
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
    // Without faults the option is left out entirely. A loss of 5 alone gives
    // "seed=7,loss=5,dup=0,delay=0,reorder=0".
    if (!f.loss && !f.dup && !f.delay && !f.reorder) return {};
    return {"--faults", "seed=7,loss=" + std::to_string(f.loss) + ",dup=" + std::to_string(f.dup) +
                            ",delay=" + std::to_string(f.delay) + ",reorder=" + std::to_string(f.reorder)};
  }
  HubProcess process_;
};

// Clients of a service some test started itself.
class AddressBackend : public Backend {
 public:
  // Holds only the address and the CA file and starts nothing, so the caller has to keep the
  // service running while its clients are in use.
  AddressBackend(std::string address, std::string caFile) : address_(std::move(address)), caFile_(std::move(caFile)) {}
  std::unique_ptr<Client> NewClient(const std::string& profile, const std::string& country) override {
    ClientConfig c = Config(profile, country);
    c.hub = address_;
    c.hubCa = caFile_;
    return std::make_unique<Client>(c, MakeTcpLink(c.hub, c.hubCa));
  }
  void Step() override { std::this_thread::sleep_for(std::chrono::microseconds(500)); }
  int Patience() const override { return 10000; }

 private:
  std::string address_, caFile_;
};

}  // namespace

std::unique_ptr<Backend> MakeServiceBackendAt(const std::string& address, const std::string& caFile) {
  return std::make_unique<AddressBackend>(address, caFile);
}

namespace tls_files {

// Lets unique_ptr free OpenSSL's objects, so the early returns below need no cleanup of their own.
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* x) const { X509_free(x); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// The context names issuer and subject for extensions that refer to them. X509_add_ext stores a
// copy, so the extension made here is freed whether or not adding worked.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

// A certificate for key named cn, valid for an hour; self-signed when issuer is null.
Cert MakeCert(EVP_PKEY* key, const char* cn, long serial, X509* issuer, EVP_PKEY* issuerKey, bool ca,
              const std::string& ip) {
  Cert x(X509_new());
  if (!x) return nullptr;
  // Versions count from 0, so 2 means X.509 version 3, the one that allows extensions.
  X509_set_version(x.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x.get()), serial);
  // Starting a minute in the past tolerates clocks that differ slightly.
  X509_gmtime_adj(X509_getm_notBefore(x.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(x.get()), 3600);
  X509_set_pubkey(x.get(), key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(x.get()), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
  X509* by = issuer ? issuer : x.get();
  X509_set_issuer_name(x.get(), X509_get_subject_name(by));
  // A CA may sign certificates and has no address, so ip is unused for it. A server's certificate
  // carries its IP address as an alternative name, which is what a client checks when it connects
  // by address.
  bool ok = ca ? AddExtension(x.get(), by, NID_basic_constraints, "critical,CA:TRUE") &&
                     AddExtension(x.get(), by, NID_key_usage, "critical,keyCertSign,cRLSign")
               : AddExtension(x.get(), by, NID_basic_constraints, "critical,CA:FALSE") &&
                     AddExtension(x.get(), by, NID_subject_alt_name, ("IP:" + ip).c_str()) &&
                     AddExtension(x.get(), by, NID_ext_key_usage, "serverAuth");
  // Signing comes last because the signature covers all the fields set above. Without an issuer
  // key the certificate is signed with its own.
  if (!ok || X509_sign(x.get(), issuerKey ? issuerKey : key, EVP_sha256()) == 0) return nullptr;
  return x;
}

// Writes the certificate, or the unencrypted key when cert is null.
bool WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  bool ok = cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  // fclose stands first so that the file is closed even after a failed write. An error while
  // flushing the last bytes also makes the result false.
  return std::fclose(f) == 0 && ok;
}

Key ReadKey(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return nullptr;
  Key k(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  return k;
}

Cert ReadCert(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return nullptr;
  Cert x(PEM_read_X509(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  return x;
}

}  // namespace tls_files

// Issues a server certificate from an existing CA, so several servers can share one. Only ca.ca is
// read from the argument, and the CA's key is expected beside it with ".key" added, where
// MakeTlsFiles puts it. The paths in out are set even if writing fails, so they count only when
// the result is true.
bool MakeTlsServerFiles(const TlsFiles& ca, const std::string& dir, const std::string& name, const std::string& ip,
                        TlsFiles* out) {
  namespace t = tls_files;
  t::Key caKey = t::ReadKey(ca.ca + ".key");
  t::Cert caCert = t::ReadCert(ca.ca);
  t::Key key(EVP_EC_gen("P-256"));
  if (!caKey || !caCert || !key) return false;
  t::Cert cert = t::MakeCert(key.get(), "gumo test hub", 2, caCert.get(), caKey.get(), false, ip);
  out->ca = ca.ca;
  out->cert = dir + "/" + name + "-cert.pem";
  out->key = dir + "/" + name + "-key.pem";
  return cert && t::WritePem(out->cert, cert.get(), nullptr) && t::WritePem(out->key, nullptr, key.get());
}

// Makes a new CA and then a server certificate under it. The name "hub" gives hub-ca.pem,
// hub-ca.pem.key, hub-cert.pem and hub-key.pem in dir.
bool MakeTlsFiles(const std::string& dir, const std::string& name, const std::string& ip, TlsFiles* out) {
  namespace t = tls_files;
  t::Key caKey(EVP_EC_gen("P-256"));
  if (!caKey) return false;
  t::Cert caCert = t::MakeCert(caKey.get(), ("gumo test CA " + name).c_str(), 1, nullptr, nullptr, true, ip);
  std::string caPath = dir + "/" + name + "-ca.pem";
  if (!caCert || !t::WritePem(caPath, caCert.get(), nullptr) || !t::WritePem(caPath + ".key", nullptr, caKey.get())) {
    return false;
  }
  TlsFiles ca;
  ca.ca = caPath;
  return MakeTlsServerFiles(ca, dir, name, ip, out);
}

std::unique_ptr<Backend> MakeInProcessBackend(const Faults& faults) { return std::make_unique<InProcessBackend>(faults); }

std::unique_ptr<Backend> MakeServiceBackend(const std::string& dataDir, const Faults& faults) {
  return std::make_unique<ServiceBackend>(dataDir, faults);
}

// The World keeps ownership. The pointer stays valid when more clients are added, since the list
// holds pointers and the client itself doesn't move.
Client* World::Add(const std::string& profile, const std::string& country) {
  clients_.push_back(backend_->NewClient(profile, country));
  return clients_.back().get();
}

// The condition is asked after each round, so one step is taken even if it already holds. It is
// called once a round and may do work itself, such as sending. After Patience rounds the answer is
// false.
bool World::Until(const std::function<bool()>& cond) {
  for (int i = 0; i < backend_->Patience(); ++i) {
    backend_->Step();
    for (auto& c : clients_) c->RunCallbacks();
    if (cond()) return true;
  }
  return false;
}

// Runs exactly n rounds with no condition to end them early.
void World::Pump(int n) {
  for (int i = 0; i < n; ++i) {
    backend_->Step();
    for (auto& c : clients_) c->RunCallbacks();
  }
}

}  // namespace gumo::store::test
