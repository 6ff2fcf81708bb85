// A small HTTP server on 127.0.0.1 for the web-service tests: each
// connection carries one request (head and Content-Length body), answered
// with a fixed text and closed, or held silent until the server stops.
// Every wait is bounded.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace net_test {

inline std::string ok_answer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

class LoopbackServer {
public:
    // An empty answer holds every connection silent.
    explicit LoopbackServer(std::string answer) : answer_(std::move(answer)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(fd_, 16), 0);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }

    // Waits (at most 10 s) until n requests arrived; returns those seen.
    std::vector<std::string> requests(std::size_t n = 0) {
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

    // A port on 127.0.0.1 where nothing listens.
    static int closed_port() {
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

private:
    bool wait_readable(int fd) {
        pollfd p{fd, POLLIN, 0};
        for (int i = 0; i < 1500 && !stop_; ++i)
            if (::poll(&p, 1, 10) > 0) return true;
        return false;
    }

    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            std::string text;
            char buf[8192];
            while (wait_readable(c)) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                text.append(buf, static_cast<std::size_t>(n));
                std::size_t head = text.find("\r\n\r\n");
                if (head == std::string::npos) continue;
                std::size_t length = 0;
                std::size_t at = text.find("Content-Length: ");
                if (at != std::string::npos && at < head) length = std::stoul(text.substr(at + 16));
                if (text.size() >= head + 4 + length) break;
            }
            {
                std::lock_guard<std::mutex> guard(lock_);
                requests_.push_back(text);
            }
            if (!answer_.empty()) {
                ::send(c, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            } else {
                while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ::close(c);
        }
    }

    std::string answer_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> requests_;
};

// The value of a request header ("" when absent).
inline std::string header(const std::string& request, const std::string& name) {
    const std::string key = "\r\n" + name + ": ";
    std::size_t at = request.find(key);
    if (at == std::string::npos) return {};
    at += key.size();
    return request.substr(at, request.find("\r\n", at) - at);
}

inline std::string body(const std::string& request) {
    std::size_t at = request.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : request.substr(at + 4);
}

// A fresh folder of this process under the temporary folder, removed at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/popcap_net_XXXXXX";
        path_ = ::mkdtemp(pattern) ? pattern : "";
        EXPECT_FALSE(path_.empty());
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

} // namespace net_test
