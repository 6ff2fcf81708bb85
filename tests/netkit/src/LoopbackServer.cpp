/*
 * Runs a one-thread HTTP responder. The constructor binds and listens before it starts the thread,
 * which takes one connection at a time, reads its request, stores the text and then answers or
 * holds. Test threads copy the stored texts under the lock, while the atomic stop flag ends the
 * server's wait loops. The free functions build an answer and pick a request text apart.
 */
#include "netkit/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace netkit {

std::string ok_answer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

LoopbackServer::LoopbackServer(std::string answer) : answer_(std::move(answer)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the kernel picks a free one; getsockname below reads back which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(fd_, 16), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, in the body: by now the socket listens and the members declared after thread_,
    // which serve uses, are constructed.
    thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
    // The flag has to come before the join, or serve would never return; the socket is closed only
    // after the thread has stopped polling it.
    stop_ = true;
    thread_.join();
    ::close(fd_);
}

// Looks up to 1000 times, 10 ms apart. With n = 0 the first look already returns; after a timeout
// the result may hold fewer than n. The caller gets a copy, so later requests don't change it.
std::vector<std::string> LoopbackServer::requests(std::size_t n) {
    for (int i = 0; i < 1000; ++i) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (requests_.size() >= n) return requests_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

std::string LoopbackServer::request() {
    const std::vector<std::string> seen = requests(1);
    return seen.empty() ? std::string() : seen.front();
}

// The kernel picks a free port, and the socket is closed without ever having listened on it.
int LoopbackServer::closed_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Up to 1500 polls of 10 ms, about 15 s of silence; the short steps let a stop take effect
// quickly. A hang-up also counts as readable, and recv then reports the end.
bool LoopbackServer::wait_readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    for (int i = 0; i < 1500 && !stop_; ++i)
        if (::poll(&p, 1, 10) > 0) return true;
    return false;
}

void LoopbackServer::serve() {
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        std::string text;
        char buf[8192];
        // The head, then the body by its Content-Length.
        while (wait_readable(c)) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
            std::size_t head = text.find("\r\n\r\n");
            if (head == std::string::npos) continue;
            std::size_t length = 0;
            std::size_t at = text.find("Content-Length: ");
            // 16 is the length of the searched text. A match beyond the head belongs to the body
            // and is ignored. With the head ending at 50 and a length of 20, the request is
            // complete at 50 + 4 + 20 = 74 bytes.
            if (at != std::string::npos && at < head) length = std::stoul(text.substr(at + 16));
            if (text.size() >= head + 4 + length) break;
        }
        {
            // Stored before the answer goes out, so a client that has its answer finds its request
            // in the list. A request cut short by a close or timeout is stored as far as it came.
            std::lock_guard<std::mutex> guard(lock_);
            requests_.push_back(text);
        }
        // Holding keeps the only server thread here until the stop, so later connections are not
        // accepted meanwhile.
        if (!answer_.empty()) {
            ::send(c, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        } else {
            while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::close(c);
    }
}

std::string header(const std::string& request, const std::string& name) {
    // The leading line break ties the name to the start of a line, so asking for Host does not
    // match X-Host. The case must match exactly.
    const std::string key = "\r\n" + name + ": ";
    std::size_t at = request.find(key);
    if (at == std::string::npos) return {};
    at += key.size();
    // If no line break follows, the count becomes huge and substr stops at the end of the text.
    return request.substr(at, request.find("\r\n", at) - at);
}

std::string body(const std::string& request) {
    std::size_t at = request.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : request.substr(at + 4);
}

} // namespace netkit
