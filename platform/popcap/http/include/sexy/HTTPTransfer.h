#pragma once
// The framework's HTTP transfer over libcurl: one raw request at a time,
// sent on a thread of its own. HTTPS with certificate and host checks; plain
// HTTP only to loopback hosts (127.0.0.0/8, "localhost", "[::1]").

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Sexy {

// Sets the options every libcurl request of the program shares on an easy
// handle (a CURL* of curl_library(), sexy/Curl.h): the address, HTTP and HTTPS only, certificate and host
// checks, no redirects, HTTP/1.1, no signals, and the connect and whole
// transfer time-outs (ms). Plain HTTP, which callers allow only to loopback
// hosts, never goes through a proxy from the environment.
void ApplySafeCurlOptions(void* curl, const std::string& url, long connect_ms, long total_ms);

class HTTPTransfer {
public:
    enum Result {
        RESULT_NOT_STARTED,
        RESULT_RUNNING,
        RESULT_DONE,    // a 2xx answer was read whole
        RESULT_ABORTED, // Abort was called
        RESULT_FAILED,  // no connection, time-out, refused request or an error status
    };

    // Time-outs, in milliseconds: connecting, the whole transfer, and the
    // longest wait without a received or sent byte.
    struct Timeouts {
        long connect_ms = 15000;
        long total_ms = 120000;
        long stall_ms = 30000;
    };

    HTTPTransfer();
    // Aborts a running transfer and waits for its thread.
    ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    // Sends a whole HTTP request text (request line, headers, blank line,
    // body) to the host ("name" or "name:port"); the path comes from the
    // request line. The transfer must not be running (false otherwise);
    // a malformed request or host fails at once (false, RESULT_FAILED).
    bool SendRequestString(const std::string& host, const std::string& request);

    // Asks a running transfer to stop; it then reports RESULT_ABORTED.
    void Abort();
    // Waits for the thread and forgets the last transfer (RESULT_NOT_STARTED).
    void Reset();
    // The current result (the thread updates it; kept for the framework's polling shape).
    int UpdateStatus() { return GetResultCode(); }
    int GetResultCode() const { return mResult.load(); }
    // Waits up to the time for a running transfer to end; true when it is not running.
    bool WaitFor(long milliseconds);

    void SetTimeouts(const Timeouts& timeouts) { mTimeouts = timeouts; }
    const Timeouts& GetTimeouts() const { return mTimeouts; }

    // The answer's body and status once done (or failed with a status).
    std::string GetContent() const;
    long GetHTTPStatus() const { return mStatus.load(); }
    // Why the last transfer failed; empty otherwise.
    std::string GetErrorText() const;

    // True for a host name with an optional port: letters, digits, '.', '-',
    // ':' and brackets for IPv6 literals; no user part, path or query.
    static bool IsPlainHost(const std::string& host);
    // True for hosts that may be reached over plain HTTP.
    static bool IsLoopbackHost(const std::string& host);
    // The address a request goes to: "https://" + host + path, or "http://"
    // for loopback hosts.
    static std::string UrlFor(const std::string& host, const std::string& path);

private:
    void Run(std::string url, std::string method, std::string headers, std::string body);
    void Join();
    // Waits for the thread and clears the last answer, status and error.
    void Forget();
    void Fail(const std::string& why);

    Timeouts mTimeouts;
    std::thread mThread;
    std::atomic<int> mResult{RESULT_NOT_STARTED};
    std::atomic<bool> mAbort{false};
    std::atomic<long> mStatus{0};
    mutable std::mutex mLock;
    std::string mContent;
    std::string mError;
};

} // namespace Sexy
