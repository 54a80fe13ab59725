// The TCP side of `gumo-storehub`: accepts connections on one address and joins each to the hub
// as a session. The hub and the sockets run on the io_context's one thread; the database runs on
// the hub's storage workers (storage_pool.h).
//
// Rules: a connection whose reader refuses a frame, whose frame the hub refuses, whose unsent
// answers pile up beyond HubLimits::queuedBytes, or whose oldest unsent answer has waited
// longer than sendWait (a client that stopped or slowed its reading: it is dropped, not
// buffered for) is dropped; the hub then sees that client disconnect. No connection can end
// the process.
// - A signed-in connection silent for idle is dropped (clients ping when quiet); one silent for
//   takeover counts as unresponsive, so a new sign-in with its key takes its place. TCP
//   keepalive (keepalive seconds) finds peers that vanished without closing.
// - The bytes of frames not yet whole, over all connections, stay within partialBytes: the
//   connection whose bytes go past it is dropped. One address holds at most perAddress
//   connections; a connection past that is closed at once.
// - While the hub says a session is Busy (a request of it waits for the storage) its connection
//   reads nothing more and hands the hub none of the frames already read; the hub's Resume
//   starts both again.
// - Limits (HubLimits) bound what one connection costs: it must be signed in within signIn of
//   connecting; a frame must arrive whole within frame of its first byte; until signed in it
//   may neither buffer nor announce a frame above unsignedBytes; it may send no more than
//   messagesPerSecond frames and bytesPerSecond bytes (each a bucket that holds one second's
//   worth). Past any of them the connection is dropped and the drop logged.
// - With a TLS context every connection is TLS: the handshake comes first and counts against
//   the sign-in time; a connection whose handshake fails is dropped. Without one, plain TCP.
// - When accepting fails (no descriptors left) the server logs it and waits, doubling the wait
//   up to a second, instead of trying again at once.
#pragma once
#include <asio.hpp>
#include <asio/ssl.hpp>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "src/platform/store/hub.h"

namespace gumo::store {

struct HubLimits {
  std::chrono::milliseconds signIn{10000};
  std::chrono::milliseconds frame{30000};
  size_t unsignedBytes = 16384;
  uint32_t messagesPerSecond = 20000;
  size_t bytesPerSecond = 32u << 20;
  size_t queuedBytes = 4u << 20;  // above the largest frame (a 1 MiB file and its headers)
  std::chrono::milliseconds sendWait{15000};
  std::chrono::milliseconds idle{60000};
  std::chrono::milliseconds takeover{25000};
  int keepalive = 30;  // seconds
  size_t partialBytes = 64u << 20;
  size_t perAddress = 32;
};

class HubServer {
 public:
  // tls: the server's certificate and key (null: plain TCP); it must outlive the server.
  HubServer(asio::io_context& io, Hub& hub, const asio::ip::tcp::endpoint& endpoint, HubLimits limits = {},
            asio::ssl::context* tls = nullptr);
  ~HubServer();
  uint16_t port() const { return port_; }
  // Stops accepting and drops every connection.
  void Stop();
  size_t ConnectionCount() const { return connections_.size(); }
  uint64_t AcceptFailures() const { return acceptFailures_; }
  uint64_t RefusedForAddress() const { return refusedForAddress_; }

  // A server context for TLS from PEM files (the certificate chain, the private key), TLS 1.2 at
  // least; null with *error set when they cannot be used.
  static std::unique_ptr<asio::ssl::context> MakeTlsContext(const std::string& certFile, const std::string& keyFile,
                                                           std::string* error);

  class Connection;

 private:
  void Accept();
  void Sweep();

  asio::io_context& io_;
  Hub& hub_;
  HubLimits limits_;
  asio::ssl::context* tls_;
  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer acceptWait_, sweep_;
  std::chrono::milliseconds backoff_{0};
  uint64_t acceptFailures_ = 0, refusedForAddress_ = 0;
  size_t partial_ = 0;                            // bytes of unfinished frames, all connections
  std::map<std::string, size_t> perAddress_;      // open connections by remote address
  uint16_t port_ = 0;
  bool stopped_ = false;
  std::set<std::shared_ptr<Connection>> connections_;
  friend class Connection;
};

}  // namespace gumo::store
