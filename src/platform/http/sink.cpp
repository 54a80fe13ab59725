/*
 * Runs a small HTTP server on the loopback interface and collects the requests it receives. The
 * constructor opens the socket and starts a thread in Run, which passes accepted connections one
 * at a time to Serve; Serve reads a request, answers it and stores it under the mutex, which wakes
 * WaitForRequests. A silent sink holds its connections open unread instead. The destructor wakes
 * the thread through a pipe and joins it before closing the descriptors.
 */
#include "src/platform/http/sink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace gumo::http {
namespace {

constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxBodyBytes = 1 << 20;

bool SendAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // One send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

LoopbackSink::LoopbackSink(Mode mode) : mode_(mode) {
    // Any failed step returns early with no thread started.
    if (::pipe(wakeFd_) != 0) return;
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 8) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
}

LoopbackSink::~LoopbackSink() {
    // Set before the pipe is written, so the woken thread finds it true.
    stop_ = true;
    if (wakeFd_[1] >= 0) {
        const char c = 0;
        [[maybe_unused]] ssize_t n = ::write(wakeFd_[1], &c, 1);
    }
    // The thread polls these descriptors, so it must have ended before they are closed.
    if (thread_.joinable()) thread_.join();
    for (int fd : {listenFd_, wakeFd_[0], wakeFd_[1]})
        if (fd >= 0) ::close(fd);
}

std::string LoopbackSink::address() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<LoopbackSink::Request> LoopbackSink::WaitForRequests(size_t n, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Requests that arrived before the call count too, and none are removed, so n is a total since
    // the start. On a time-out the result may hold fewer than n.
    arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= n; });
    return requests_;
}

void LoopbackSink::Run() {
    std::vector<int> held;  // connections a silent sink keeps open without answering
    while (!stop_) {
        // The wait has no time limit; the pipe is what ends it at shutdown.
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (stop_ || (fds[1].revents & POLLIN) != 0) break;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        if (mode_ == Mode::kSilent) {
            held.push_back(fd);
            continue;
        }
        Serve(fd);
        ::close(fd);
    }
    for (int fd : held) ::close(fd);
}

void LoopbackSink::Serve(int fd) {
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    size_t bodyLength = 0;
    bool continued = false;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The 2 seconds apply to each wait for data, not to the whole request. A client that
        // stalls longer is dropped and its request is not stored.
        if (::poll(&p, 1, 2000) <= 0) return;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        data.append(buffer, static_cast<size_t>(n));
        if (headerEnd == std::string::npos) {
            headerEnd = data.find("\r\n\r\n");
            if (headerEnd == std::string::npos) {
                if (data.size() > kMaxHeaderBytes) return;
                continue;
            }
            const std::string head = data.substr(0, headerEnd);
            for (size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
                // On the last line the inner find gives npos, and the resulting huge length makes
                // substr stop at the end of head.
                const std::string line = head.substr(at + 2, head.find("\r\n", at + 2) - at - 2);
                if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0) bodyLength = std::strtoul(line.c_str() + 15, nullptr, 10);
                if (strncasecmp(line.c_str(), "Expect:", 7) == 0 && !continued) {
                    // A client that sent Expect may hold its body back until this interim answer
                    // arrives.
                    continued = SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
                }
            }
            // A longer body is cut to the limit, so the request is still stored, with only its
            // first part.
            bodyLength = std::min(bodyLength, kMaxBodyBytes);
        }
        // The 4 is the blank line's "\r\n\r\n": headers ending at 100 with a body of 20 need 124
        // bytes.
        if (data.size() >= headerEnd + 4 + bodyLength) break;
    }
    Request r;
    const std::string head = data.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    // For "POST /a HTTP/1.1" the spaces are at 4 and 7, so the path is the 2 characters from 5.
    const size_t sp1 = first.find(' '), sp2 = first.find(' ', sp1 + 1);
    r.method = first.substr(0, sp1);
    if (sp1 != std::string::npos) r.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
    while (lineEnd != std::string::npos) {
        const size_t next = head.find("\r\n", lineEnd + 2);
        r.headers.push_back(head.substr(lineEnd + 2, next - lineEnd - 2));
        lineEnd = next;
    }
    r.body = data.substr(headerEnd + 4, bodyLength);
    // The answer goes out before the request is stored, so a client that already has it must still
    // use WaitForRequests to see the request.
    SendAll(fd, "HTTP/1.1 204 No Content\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(std::move(r));
    }
    // Notifying after the lock is released lets a woken waiter take the mutex at once.
    arrived_.notify_all();
}

}  // namespace gumo::http
