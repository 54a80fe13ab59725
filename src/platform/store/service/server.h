// The TCP side of `gumo-storehub`: accepts connections on one address and joins each to the hub
// as a session. Everything (hub, database, sockets) runs on the io_context's one thread.
//
// Rules: a connection whose reader refuses a frame, whose frame the hub refuses, or whose
// unsent answers pile up beyond kMaxQueuedBytes (a client that stopped reading) is dropped;
// the hub then sees that client disconnect. No connection can end the process.
#pragma once
#include <asio.hpp>
#include <cstdint>
#include <memory>
#include <set>

#include "src/platform/store/hub.h"

namespace gumo::store {

class HubServer {
 public:
  static constexpr size_t kMaxQueuedBytes = 64u << 20;

  HubServer(asio::io_context& io, Hub& hub, const asio::ip::tcp::endpoint& endpoint);
  ~HubServer();
  uint16_t port() const { return port_; }
  // Stops accepting and drops every connection.
  void Stop();
  size_t ConnectionCount() const { return connections_.size(); }

  class Connection;

 private:
  void Accept();

  asio::io_context& io_;
  Hub& hub_;
  asio::ip::tcp::acceptor acceptor_;
  uint16_t port_ = 0;
  bool stopped_ = false;
  std::set<std::shared_ptr<Connection>> connections_;
  friend class Connection;
};

}  // namespace gumo::store
