// A small HTTP server on 127.0.0.1 for the network tests: each connection
// carries one request (head and Content-Length body), answered with a fixed
// text and closed, or held silent until the server stops. Every wait is
// bounded.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace netkit {

// A 200 answer carrying the body as text/xml.
std::string ok_answer(const std::string& body);

class LoopbackServer {
public:
    // An empty answer holds every connection silent.
    explicit LoopbackServer(std::string answer);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }

    // Waits (at most 10 s) until n requests arrived; returns those seen.
    std::vector<std::string> requests(std::size_t n = 0);
    // The first request, waiting for it as requests does; "" when none came.
    std::string request();

    // A port on 127.0.0.1 where nothing listens.
    static int closed_port();

private:
    bool wait_readable(int fd);
    void serve();

    std::string answer_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> requests_;
};

// The value of a request header ("" when absent).
std::string header(const std::string& request, const std::string& name);
// The request's body: all after the blank line.
std::string body(const std::string& request);

} // namespace netkit
