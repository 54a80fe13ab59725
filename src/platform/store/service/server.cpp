#include "src/platform/store/service/server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <deque>

#include "src/platform/common/log.h"
#include "src/platform/store/wire.h"

namespace gumo::store {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace hub_server {

// Holds up to one second's worth; Take fails once the sender goes past the rate.
class Bucket {
 public:
  explicit Bucket(double perSecond) : rate_(perSecond), level_(perSecond), last_(Clock::now()) {}
  bool Take(double n, Clock::time_point now) {
    level_ = std::min(rate_, level_ + rate_ * std::chrono::duration<double>(now - last_).count());
    last_ = now;
    level_ -= n;
    return level_ >= 0;
  }

 private:
  double rate_, level_;
  Clock::time_point last_;
};

}  // namespace hub_server

class HubServer::Connection : public HubSink, public std::enable_shared_from_this<HubServer::Connection> {
 public:
  Connection(HubServer& server, tcp::socket socket, std::string address)
      : server_(server),
        socket_(std::move(socket)),
        tls_(server.tls_ ? std::make_unique<asio::ssl::stream<tcp::socket&>>(socket_, *server.tls_) : nullptr),
        address_(std::move(address)),
        connected_(Clock::now()),
        heard_(connected_),
        messages_(server.limits_.messagesPerSecond),
        bytes_(double(server.limits_.bytesPerSecond)) {}

  void Start() {
    asio::error_code ignored;
    socket_.set_option(tcp::no_delay(true), ignored);
    if (int k = server_.limits_.keepalive; k > 0) {
      socket_.set_option(asio::socket_base::keep_alive(true), ignored);
      int fd = socket_.native_handle(), interval = std::max(1, k / 3), count = 3;
      setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &k, sizeof(k));
      setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof(interval));
      setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof(count));
    }
    session_ = server_.hub_.Connect(this, address_);
    if (!tls_) return Read();
    tls_->async_handshake(asio::ssl::stream_base::server, [self = shared_from_this()](const asio::error_code& e) {
      if (self->closed_) return;
      if (e) return self->Drop("failed its TLS handshake");
      self->secured_ = true;
      self->Read();
      if (!self->out_.empty() && !self->writing_) self->Write();
    });
  }

  // Drops the connection when it is past a time limit.
  void Check(Clock::time_point now) {
    if (closed_ || closing_) return;
    const HubLimits& lim = server_.limits_;
    bool welcomed = server_.hub_.IsWelcomed(session_);
    if (!welcomed && now - connected_ > lim.signIn) {
      Drop("did not sign in in time");
    } else if (frameStarted_ && now - frameStart_ > lim.frame) {
      Drop("did not finish a frame in time");
    } else if (welcomed && now - heard_ > lim.idle) {
      Drop("was silent past the idle limit");
    } else if (!out_.empty() && now - sendStart_ > lim.sendWait) {
      Drop("did not read its answers in time");
    }
  }

  bool Unresponsive() const override { return Clock::now() - heard_ > server_.limits_.takeover; }

  void Kick() override {
    if (closed_ || closing_) return;
    closing_ = true;
    asio::post(server_.io_, [self = shared_from_this()] { self->Close(); });
  }

  // The storage has answered the session: its held-back frames go to the hub, then reading
  // goes on (later, not inside the hub's work).
  void Resume() override {
    if (closed_ || closing_) return;
    asio::post(server_.io_, [self = shared_from_this()] {
      if (self->closed_ || self->closing_) return;
      self->Deliver();
      if (!self->closed_ && !self->closing_) self->Read();
    });
  }

  // From the hub, possibly in the middle of its work for another session: a drop is deferred.
  void Send(std::vector<uint8_t> frame) override {
    if (closed_ || closing_) return;
    if (queued_ + frame.size() > server_.limits_.queuedBytes) {
      log::Warn("storehub: a client stopped reading; dropping it");
      closing_ = true;
      asio::post(server_.io_, [self = shared_from_this()] { self->Close(); });
      return;
    }
    queued_ += frame.size();
    if (out_.empty()) sendStart_ = Clock::now();
    out_.push_back(std::move(frame));
    if (!writing_ && (!tls_ || secured_)) Write();
  }

  void Close() {
    if (closed_) return;
    closed_ = true;
    server_.partial_ -= held_;
    held_ = 0;
    if (auto it = server_.perAddress_.find(address_); it != server_.perAddress_.end() && --it->second == 0) {
      server_.perAddress_.erase(it);
    }
    server_.hub_.Disconnect(session_);
    asio::error_code ignored;
    socket_.close(ignored);
    server_.connections_.erase(shared_from_this());
  }

 private:
  void Drop(const char* why) {
    log::Warn("storehub: a connection %s; dropping it", why);
    Close();
  }

  // Reads more, unless a read is under way or the session waits for the storage (then the
  // client's further frames wait in the socket: they cost the hub nothing).
  void Read() {
    if (reading_ || server_.hub_.Busy(session_)) return;
    reading_ = true;
    auto done = [self = shared_from_this()](const asio::error_code& e, size_t n) {
      self->reading_ = false;
      if (self->closed_) return;
      if (e) return self->Close();
      self->OnBytes(n);
      if (!self->closed_) self->Read();
    };
    if (tls_) {
      tls_->async_read_some(asio::buffer(buf_), std::move(done));
    } else {
      socket_.async_read_some(asio::buffer(buf_), std::move(done));
    }
  }

  void OnBytes(size_t n) {
    Clock::time_point now = Clock::now();
    heard_ = now;
    if (!bytes_.Take(double(n), now)) return Drop("sent too many bytes");
    reader_.Feed(buf_, n);
    Deliver();
  }

  // Hands the whole frames read so far to the hub, one by one, until the session waits for the
  // storage; what is left counts as an unfinished frame.
  void Deliver() {
    const HubLimits& lim = server_.limits_;
    Clock::time_point now = Clock::now();
    std::vector<uint8_t> body;
    wire::FrameReader::Result r = wire::FrameReader::kNeedMore;
    while (!closed_ && !closing_ && !server_.hub_.Busy(session_) && (r = reader_.Next(&body)) == wire::FrameReader::kFrame) {
      if (!messages_.Take(1, now)) return Drop("sent too many messages");
      if (!server_.hub_.Receive(session_, body.data(), body.size())) return Drop("sent a malformed or out-of-order frame");
    }
    if (closed_ || closing_) return;  // a dropped client's remaining requests cost nothing
    if (r == wire::FrameReader::kError) return Drop("sent a bad frame length");
    size_t held = reader_.Buffered();
    if (!server_.hub_.IsWelcomed(session_) && (held > lim.unsignedBytes || reader_.PendingLength() > lim.unsignedBytes)) {
      return Drop("is not signed in and sent a large frame");
    }
    server_.partial_ = server_.partial_ - held_ + held;
    held_ = held;
    if (server_.partial_ > lim.partialBytes) return Drop("holds part of a frame past the hub's budget for them");
    // The frame clock runs only while the client owes the rest of a frame: whole frames held back
    // while the session waits for the storage are the hub's wait, not the client's.
    bool wholeFrameWaits = reader_.PendingLength() != 0 && held >= 4 + size_t(reader_.PendingLength());
    if (held == 0 || wholeFrameWaits) {
      frameStarted_ = false;
    } else if (!frameStarted_) {
      frameStarted_ = true;
      frameStart_ = now;
    }
  }

  void Write() {
    writing_ = true;
    // The frames queued so far go out in one gathered write (a frame's worth of a peer's small
    // packets in one system call and segment), at most 64 frames or 64 KiB past the first.
    gather_.clear();
    size_t bytes = 0;
    for (const std::vector<uint8_t>& f : out_) {
      if (!gather_.empty() && (gather_.size() == 64 || bytes + f.size() > 64 * 1024)) break;
      gather_.push_back(asio::buffer(f));
      bytes += f.size();
    }
    auto done = [self = shared_from_this()](const asio::error_code& e, size_t) {
      self->writing_ = false;
      if (self->closed_) return;
      if (e) return self->Close();
      for (size_t i = 0; i < self->gather_.size(); ++i) {
        self->queued_ -= self->out_.front().size();
        self->out_.pop_front();
      }
      self->gather_.clear();
      self->sendStart_ = Clock::now();
      if (!self->out_.empty()) self->Write();
    };
    if (tls_) {
      asio::async_write(*tls_, gather_, std::move(done));
    } else {
      asio::async_write(socket_, gather_, std::move(done));
    }
  }

  HubServer& server_;
  tcp::socket socket_;
  std::unique_ptr<asio::ssl::stream<tcp::socket&>> tls_;  // over socket_, when the server has TLS
  bool secured_ = false;                                  // the TLS handshake is done
  std::string address_;
  Hub::SessionId session_ = 0;
  Clock::time_point connected_, heard_, frameStart_, sendStart_;
  size_t held_ = 0;  // bytes of an unfinished frame, counted in the server's partial_
  bool frameStarted_ = false;
  hub_server::Bucket messages_, bytes_;
  uint8_t buf_[16384];
  wire::FrameReader reader_;
  std::deque<std::vector<uint8_t>> out_;
  std::vector<asio::const_buffer> gather_;  // the front frames of out_ being written
  size_t queued_ = 0;
  bool writing_ = false, reading_ = false, closing_ = false, closed_ = false;
};

HubServer::HubServer(asio::io_context& io, Hub& hub, const tcp::endpoint& endpoint, HubLimits limits,
                     asio::ssl::context* tls)
    : io_(io), hub_(hub), limits_(limits), tls_(tls), acceptor_(io), acceptWait_(io), sweep_(io) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(tcp::acceptor::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen();
  port_ = acceptor_.local_endpoint().port();
  Accept();
  Sweep();
}

void HubServer::Sweep() {
  auto period = std::min({limits_.signIn, limits_.frame, limits_.idle, limits_.sendWait}) / 4;
  period = std::clamp(period, std::chrono::milliseconds(5), std::chrono::milliseconds(1000));
  sweep_.expires_after(period);
  sweep_.async_wait([this](const asio::error_code& e) {
    if (e || stopped_) return;
    Clock::time_point now = Clock::now();
    auto all = connections_;
    for (const auto& c : all) c->Check(now);
    Sweep();
  });
}

HubServer::~HubServer() { Stop(); }

std::unique_ptr<asio::ssl::context> HubServer::MakeTlsContext(const std::string& certFile, const std::string& keyFile,
                                                              std::string* error) {
  auto ctx = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
  ctx->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                   asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1 |
                   asio::ssl::context::single_dh_use);
  asio::error_code ec;
  ctx->use_certificate_chain_file(certFile, ec);
  if (ec) {
    *error = "cannot use the certificate " + certFile + " (" + ec.message() + ")";
    return nullptr;
  }
  ctx->use_private_key_file(keyFile, asio::ssl::context::pem, ec);
  if (ec) {
    *error = "cannot use the private key " + keyFile + " (" + ec.message() + ")";
    return nullptr;
  }
  return ctx;
}

void HubServer::Accept() {
  acceptor_.async_accept([this](const asio::error_code& e, tcp::socket socket) {
    if (stopped_) return;
    if (!e) {
      if (backoff_.count() > 0) log::Info("storehub: accepting connections again");
      backoff_ = std::chrono::milliseconds(0);
      asio::error_code ec;
      std::string address = socket.remote_endpoint(ec).address().to_string();
      size_t& open = perAddress_[address];
      if (ec || open >= limits_.perAddress) {
        // One address may not take the hub's descriptors from everyone else.
        if (refusedForAddress_++ % 1000 == 0) {
          log::Warn("storehub: %s already has %zu connections; refusing more", address.c_str(), open);
        }
        if (open == 0) perAddress_.erase(address);
        socket.close(ec);
        return Accept();
      }
      ++open;
      auto c = std::make_shared<Connection>(*this, std::move(socket), address);
      connections_.insert(c);
      c->Start();
      return Accept();
    }
    // Out of descriptors (or another failure): the pending connection stays in the backlog, so
    // trying again at once would spin. Wait, longer each time, and say so once.
    ++acceptFailures_;
    if (backoff_.count() == 0) {
      log::Warn("storehub: cannot accept a connection (%s, %zu open); waiting", e.message().c_str(), connections_.size());
    }
    backoff_ = std::min(std::max(backoff_ * 2, std::chrono::milliseconds(10)), std::chrono::milliseconds(1000));
    acceptWait_.expires_after(backoff_);
    acceptWait_.async_wait([this](const asio::error_code& w) {
      if (!w && !stopped_) Accept();
    });
  });
}

void HubServer::Stop() {
  if (stopped_) return;
  stopped_ = true;
  asio::error_code ignored;
  acceptor_.close(ignored);
  acceptWait_.cancel();
  sweep_.cancel();
  auto all = connections_;
  for (const auto& c : all) c->Close();
}

}  // namespace gumo::store
