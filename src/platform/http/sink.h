// A loopback HTTP listener for tests of the HTTP layer's users: it listens on 127.0.0.1 at a free
// port, records every request (method, path, headers, body) and answers 204, or never answers
// (to test time-outs). One connection at a time, one request per connection; bodies above 1 MiB
// are cut off. The listener thread ends with the object.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gumo::http {

class LoopbackSink {
public:
    enum class Mode { kAnswer, kSilent };
    struct Request {
        std::string method;
        std::string path;
        std::vector<std::string> headers;  // "Name: value", as received
        std::string body;
    };

    explicit LoopbackSink(Mode mode = Mode::kAnswer);
    ~LoopbackSink();
    LoopbackSink(const LoopbackSink&) = delete;
    LoopbackSink& operator=(const LoopbackSink&) = delete;

    bool ok() const { return port_ != 0; }
    // "http://127.0.0.1:PORT"
    std::string address() const;
    // Waits until at least n requests have arrived (or the time-out); the requests so far.
    std::vector<Request> WaitForRequests(size_t n, int timeoutMs);

private:
    void Run();
    void Serve(int fd);

    Mode mode_;
    int listenFd_ = -1;
    int wakeFd_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Request> requests_;
    std::thread thread_;
};

}  // namespace gumo::http
