// One libcurl request of the web services: certificate checks, time-outs and
// a stop flag looked at every 50 ms, so no caller ever waits on the network.
#pragma once

#include "orvex/popcap/WebServices.h"

#include <atomic>
#include <string>

namespace orvex::popcap::web {

struct CurlResult {
    bool ok = false;      // the transfer completed (any HTTP status)
    bool aborted = false; // the stop flag ended it
    long status = 0;      // the HTTP status, 0 without an answer
    std::string error;    // why it failed
};

class CurlRequest {
public:
    // url must pass url_allowed; otherwise perform fails at once.
    CurlRequest(std::string url, const Timeouts& timeouts);
    ~CurlRequest();
    CurlRequest(const CurlRequest&) = delete;
    CurlRequest& operator=(const CurlRequest&) = delete;

    void set_user_agent(const std::string& agent);
    // A form POST of the body (form-urlencoded; the body is copied).
    void set_form_body(const std::string& body);
    // Collects the answer's body into the text (at most max_bytes; more aborts).
    void collect_body(std::string* text, std::size_t max_bytes);

    CurlResult perform(const std::atomic<bool>& stop);

private:
    static std::size_t write_callback(char* data, std::size_t size, std::size_t count, void* user);

    void* easy_ = nullptr;
    std::string url_;
    std::string agent_;
    std::string* body_out_ = nullptr;
    std::size_t max_bytes_ = 0;
    bool bad_url_ = false;
};

} // namespace orvex::popcap::web
