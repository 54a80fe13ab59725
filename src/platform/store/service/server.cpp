#include "src/platform/store/service/server.h"

#include <deque>

#include "src/platform/common/log.h"
#include "src/platform/store/wire.h"

namespace gumo::store {

using asio::ip::tcp;

class HubServer::Connection : public HubSink, public std::enable_shared_from_this<HubServer::Connection> {
 public:
  Connection(HubServer& server, tcp::socket socket) : server_(server), socket_(std::move(socket)) {}

  void Start() {
    asio::error_code ignored;
    socket_.set_option(tcp::no_delay(true), ignored);
    session_ = server_.hub_.Connect(this);
    Read();
  }

  // From the hub, possibly in the middle of its work for another session: a drop is deferred.
  void Send(std::vector<uint8_t> frame) override {
    if (closed_ || closing_) return;
    if (queued_ + frame.size() > kMaxQueuedBytes) {
      log::Warn("storehub: a client stopped reading; dropping it");
      closing_ = true;
      asio::post(server_.io_, [self = shared_from_this()] { self->Close(); });
      return;
    }
    queued_ += frame.size();
    out_.push_back(std::move(frame));
    if (!writing_) Write();
  }

  void Close() {
    if (closed_) return;
    closed_ = true;
    server_.hub_.Disconnect(session_);
    asio::error_code ignored;
    socket_.close(ignored);
    server_.connections_.erase(shared_from_this());
  }

 private:
  void Read() {
    socket_.async_read_some(asio::buffer(buf_), [self = shared_from_this()](const asio::error_code& e, size_t n) {
      if (self->closed_) return;
      if (e) return self->Close();
      self->reader_.Feed(self->buf_, n);
      std::vector<uint8_t> body;
      wire::FrameReader::Result r;
      while (!self->closed_ && (r = self->reader_.Next(&body)) == wire::FrameReader::kFrame) {
        if (!self->server_.hub_.Receive(self->session_, body.data(), body.size())) {
          log::Warn("storehub: malformed or out-of-order frame; dropping the connection");
          return self->Close();
        }
      }
      if (r == wire::FrameReader::kError) {
        log::Warn("storehub: bad frame length; dropping the connection");
        return self->Close();
      }
      if (!self->closed_) self->Read();
    });
  }

  void Write() {
    writing_ = true;
    asio::async_write(socket_, asio::buffer(out_.front()), [self = shared_from_this()](const asio::error_code& e, size_t) {
      self->writing_ = false;
      if (self->closed_) return;
      if (e) return self->Close();
      self->queued_ -= self->out_.front().size();
      self->out_.pop_front();
      if (!self->out_.empty()) self->Write();
    });
  }

  HubServer& server_;
  tcp::socket socket_;
  Hub::SessionId session_ = 0;
  uint8_t buf_[65536];
  wire::FrameReader reader_;
  std::deque<std::vector<uint8_t>> out_;
  size_t queued_ = 0;
  bool writing_ = false, closing_ = false, closed_ = false;
};

HubServer::HubServer(asio::io_context& io, Hub& hub, const tcp::endpoint& endpoint)
    : io_(io), hub_(hub), acceptor_(io) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(tcp::acceptor::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen();
  port_ = acceptor_.local_endpoint().port();
  Accept();
}

HubServer::~HubServer() { Stop(); }

void HubServer::Accept() {
  acceptor_.async_accept([this](const asio::error_code& e, tcp::socket socket) {
    if (stopped_) return;
    if (!e) {
      auto c = std::make_shared<Connection>(*this, std::move(socket));
      connections_.insert(c);
      c->Start();
    }
    Accept();
  });
}

void HubServer::Stop() {
  if (stopped_) return;
  stopped_ = true;
  asio::error_code ignored;
  acceptor_.close(ignored);
  auto all = connections_;
  for (const auto& c : all) c->Close();
}

}  // namespace gumo::store
