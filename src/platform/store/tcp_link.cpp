/*
 * Carries frames to and from the hub over TCP or TLS, with the socket work on one thread of the
 * link's own. Start posts the first Connect; a success reaches Connected, which sends the hello
 * and sets a read loop and a write chain going, and a failure leads through Retry back to Connect.
 * The caller's thread and the io thread meet at one mutex: Send fills the outgoing queue, Poll
 * empties the event list.
 */
#include "src/platform/store/tcp_link.h"

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <deque>
#include <mutex>
#include <thread>

#include "src/platform/common/log.h"
#include "src/platform/store/wire.h"

namespace gumo::store {

bool SplitHostPort(const std::string& text, std::string* host, uint16_t* port) {
  // The last colon splits, so an IPv6 host may hold colons of its own: "[::1]:7000" gives host
  // "::1", without its brackets, and port 7000. The length test allows at most five digits, so p
  // cannot overflow. The outputs are untouched when the answer is false.
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size() || text.size() - colon > 6) return false;
  unsigned long p = 0;
  for (size_t i = colon + 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    p = p * 10 + unsigned(text[i] - '0');
  }
  if (p < 1 || p > 65535) return false;
  *host = text.substr(0, colon);
  if (host->size() > 2 && host->front() == '[' && host->back() == ']') *host = host->substr(1, host->size() - 2);
  *port = uint16_t(p);
  return true;
}

namespace {

using asio::ip::tcp;

class TcpLink : public Link {
 public:
  TcpLink(std::string hostPort, const std::string& caFile)
      : hostPort_(std::move(hostPort)), socket_(io_), retry_(io_), work_(asio::make_work_guard(io_)) {
    valid_ = SplitHostPort(hostPort_, &host_, &port_);
    if (!valid_) log::Warn("store: hub address \"%s\" is not host:port; staying offline", hostPort_.c_str());
    if (valid_ && !caFile.empty()) {
      tlsContext_ = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
      // With these versions switched off, TLS 1.2 is the oldest one the handshake can settle on.
      tlsContext_->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                               asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                               asio::ssl::context::no_tlsv1_1);
      tlsContext_->set_verify_mode(asio::ssl::verify_peer | asio::ssl::verify_fail_if_no_peer_cert);
      asio::error_code ec;
      tlsContext_->load_verify_file(caFile, ec);
      if (ec) {
        log::Warn("store: the hub's certificate authority %s cannot be read (%s); staying offline", caFile.c_str(),
                  ec.message().c_str());
        // Start posts no Connect for an invalid link, so an unreadable CA file cannot end in a
        // plain connection.
        valid_ = false;
      }
    }
    // Started in the body, once every member is constructed, because handlers use members declared
    // after thread_. The work guard keeps run() from returning while nothing is pending.
    thread_ = std::thread([this] { io_.run(); });
  }
  ~TcpLink() override {
    work_.reset();
    // Stopping leaves pending operations unfinished, and frames still queued are lost. The join
    // must come before the members go, since the handlers hold this.
    io_.stop();
    thread_.join();
  }
  void Start(std::vector<uint8_t> hello) override {
    hello_ = std::move(hello);
    if (valid_) asio::post(io_, [this] { Connect(); });
  }
  void Send(std::vector<uint8_t> frame) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // A frame sent while the link is down is dropped, not kept for the next connection.
    if (!connected_) return;
    out_.push_back(std::move(frame));
    // writing_ means a write chain is running or posted and will pick the frame up; a second chain
    // would overwrite inflight_ during a write.
    if (!writing_) {
      writing_ = true;
      asio::post(io_, [this] { WriteNext(); });
    }
  }
  void Poll(std::vector<Event>* out) override {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Event& e : events_) out->push_back(std::move(e));
    events_.clear();
  }
  void Drop() override {
    // Posted because the socket belongs to the io thread. Fail then reports the loss and
    // reconnects after the usual second; with no connection up it does nothing.
    asio::post(io_, [this] { Fail(); });
  }

 private:
  // The io thread's own.
  void Connect() {
    asio::error_code ec;
    tcp::resolver resolver(io_);
    // Resolving blocks the io thread, and a destructor called meanwhile waits in join until it
    // returns.
    auto endpoints = resolver.resolve(host_, std::to_string(port_), ec);
    if (ec) return Retry();
    asio::async_connect(socket_, endpoints, [this](const asio::error_code& e, const tcp::endpoint&) {
      if (e) {
        socket_.close();
        return Retry();
      }
      asio::error_code ignored;
      socket_.set_option(tcp::no_delay(true), ignored);
      if (!tlsContext_) return Connected();
      // A fresh TLS session per connection, checked against the CA and the hub's name.
      tls_ = std::make_unique<asio::ssl::stream<tcp::socket&>>(socket_, *tlsContext_);
      asio::error_code addressError;
      asio::ip::make_address(host_, addressError);
      // The server name extension takes DNS names, not address literals, so it is set only when
      // host_ does not parse as an address.
      if (addressError) SSL_set_tlsext_host_name(tls_->native_handle(), host_.c_str());
      tls_->set_verify_callback(asio::ssl::host_name_verification(host_));
      tls_->async_handshake(asio::ssl::stream_base::client, [this](const asio::error_code& h) {
        if (h) {
          // Warned about once per link; with a retry each second a lasting fault would fill the
          // log.
          if (!tlsWarned_) log::Warn("store: TLS with the hub at %s failed (%s)", hostPort_.c_str(), h.message().c_str());
          tlsWarned_ = true;
          asio::error_code ignoredClose;
          socket_.close(ignoredClose);
          return Retry();
        }
        Connected();
      });
    });
  }
  // The connection is ready (after TLS's handshake when there is one): the hello goes first.
  void Connected() {
    // A new reader drops half a frame, or an error state, left by the previous connection.
    reader_ = wire::FrameReader();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      connected_ = true;
      out_.clear();
      // The hello is queued under the same lock that sets connected_, so no Send can get in front
      // of it. It is copied, as the next connection needs it again.
      out_.push_back(hello_);
      writing_ = true;
      events_.push_back(Event{Event::kUp, {}});
    }
    if (!announced_) log::Info("store: connected to the hub at %s%s", hostPort_.c_str(), tls_ ? " (TLS)" : "");
    announced_ = true;
    WriteNext();
    Read();
  }
  void Retry() {
    retry_.expires_after(std::chrono::seconds(1));
    retry_.async_wait([this](const asio::error_code& e) {
      if (!e) Connect();
    });
  }
  void Fail() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A read and a write can both fail on one loss. The first call clears connected_ and the
      // second returns here, so each kUp gets at most one kDown and one retry.
      if (!connected_) return;
      connected_ = false;
      writing_ = false;
      out_.clear();
      events_.push_back(Event{Event::kDown, {}});
    }
    asio::error_code ignored;
    socket_.close(ignored);
    Retry();
  }
  void Read() {
    auto done = [this](const asio::error_code& e, size_t n) {
      if (e) return Fail();
      reader_.Feed(buf_, n);
      std::vector<uint8_t> body;
      wire::FrameReader::Result r;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Whole frames ahead of a malformed one are still delivered; the kDown event from Fail
        // follows them.
        while ((r = reader_.Next(&body)) == wire::FrameReader::kFrame) {
          events_.push_back(Event{Event::kFrame, std::move(body)});
        }
      }
      if (r == wire::FrameReader::kError) {
        log::Warn("store: malformed frame from the hub; connection dropped");
        return Fail();
      }
      // The next read starts after buf_ has been consumed, so one buffer is enough.
      Read();
    };
    if (tls_) {
      tls_->async_read_some(asio::buffer(buf_), std::move(done));
    } else {
      socket_.async_read_some(asio::buffer(buf_), std::move(done));
    }
  }
  void WriteNext() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!connected_ || out_.empty()) {
        writing_ = false;
        return;
      }
      // The frames move into a member because the buffer must outlive this call, until the write
      // completes.
      inflight_ = std::move(out_.front());
      out_.pop_front();
      // Frames queued meanwhile go out in the same write (one system call and one segment for a
      // frame's worth of small packets, not one each), up to 64 KiB at a time.
      while (!out_.empty() && inflight_.size() + out_.front().size() <= kMaxCoalesced) {
        inflight_.insert(inflight_.end(), out_.front().begin(), out_.front().end());
        out_.pop_front();
      }
    }
    auto done = [this](const asio::error_code& e, size_t) {
      if (e) return Fail();
      WriteNext();
    };
    if (tls_) {
      asio::async_write(*tls_, asio::buffer(inflight_), std::move(done));
    } else {
      asio::async_write(socket_, asio::buffer(inflight_), std::move(done));
    }
  }

  std::string hostPort_, host_;
  uint16_t port_ = 0;
  bool valid_ = false, announced_ = false, tlsWarned_ = false;
  std::unique_ptr<asio::ssl::context> tlsContext_;  // with a CA file
  std::vector<uint8_t> hello_;
  // Declared before the socket, timer and work guard, which are built on it and so must be
  // destroyed first.
  asio::io_context io_;
  tcp::socket socket_;
  // The TLS session over socket_ (made per connection; the previous one's operations have ended
  // by then, the retry waits a second).
  std::unique_ptr<asio::ssl::stream<tcp::socket&>> tls_;
  asio::steady_timer retry_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::thread thread_;
  uint8_t buf_[65536];
  wire::FrameReader reader_;
  // Guards connected_, writing_, out_ and events_; the other members are set before use or belong
  // to the io thread.
  std::mutex mutex_;
  bool connected_ = false, writing_ = false;
  std::deque<std::vector<uint8_t>> out_;
  // Queued frames of 40000, 20000 and 10000 bytes go out as 60000 and then 10000, as all three
  // would pass 65536. A single larger frame still goes, alone.
  static constexpr size_t kMaxCoalesced = 64 * 1024;
  std::vector<uint8_t> inflight_;  // the frames being written (io thread)
  std::vector<Event> events_;
};

}  // namespace

std::unique_ptr<Link> MakeTcpLink(const std::string& hostPort, const std::string& caFile) {
  return std::make_unique<TcpLink>(hostPort, caFile);
}

}  // namespace gumo::store
