/*
 * Runs one HTTP request per object on a worker thread. SendRequestString splits the raw text on
 * the caller's thread, marks the transfer running and starts Run, which drives libcurl and stores
 * status and body before it publishes a final result, so a poller that sees the result can read
 * them. Abort only raises a flag, which the progress callback reads during the transfer. mLock
 * guards one object's body and error text, while the lock and signal behind WaitFor are shared by
 * the whole process.
 */
#include <sexy/HTTPTransfer.h>

#include <sexy/Curl.h>

#include <m/system_library.h>

#include <m/thread.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sstream>
#include <vector>

namespace Sexy {

namespace {

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The host name without the port.
std::string host_name(const std::string& host) {
    // IPv6 literals contain colons, so the cut is at the bracket: "[::1]:8080" gives "[::1]".
    if (!host.empty() && host[0] == '[') {
        std::size_t close = host.find(']');
        return close == std::string::npos ? host : host.substr(0, close + 1);
    }
    std::size_t colon = host.find(':');
    return colon == std::string::npos ? host : host.substr(0, colon);
}

// libcurl may call this many times per answer, hence the append; returning anything but the full
// byte count would make it end the transfer with a write error.
std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

struct Progress {
    std::atomic<bool>* abort;
};

// A nonzero return makes libcurl stop the transfer.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Progress*>(user)->abort->load() ? 1 : 0;
}

std::mutex& done_lock() {
    static std::mutex lock;
    return lock;
}
std::condition_variable& done_signal() {
    static std::condition_variable signal;
    return signal;
}

} // namespace

const CurlLibrary* curl_library() {
    // The static initialiser runs once even when several workers arrive together, and its outcome
    // is kept: after a null result no later call tries again.
    static const CurlLibrary* const library = []() -> const CurlLibrary* {
        static orvex::SystemLibrary file("libcurl.so.4", "HTTP transfers");
        static CurlLibrary c{};
        decltype(&::curl_global_init) global_init = nullptr;
        file.get(global_init, "curl_global_init");
        file.get(c.easy_init, "curl_easy_init");
        file.get(c.easy_setopt, "curl_easy_setopt");
        file.get(c.easy_perform, "curl_easy_perform");
        file.get(c.easy_getinfo, "curl_easy_getinfo");
        file.get(c.easy_cleanup, "curl_easy_cleanup");
        file.get(c.easy_strerror, "curl_easy_strerror");
        file.get(c.slist_append, "curl_slist_append");
        file.get(c.slist_free_all, "curl_slist_free_all");
        file.get(c.multi_init, "curl_multi_init");
        file.get(c.multi_add_handle, "curl_multi_add_handle");
        file.get(c.multi_remove_handle, "curl_multi_remove_handle");
        file.get(c.multi_perform, "curl_multi_perform");
        file.get(c.multi_info_read, "curl_multi_info_read");
        file.get(c.multi_poll, "curl_multi_poll");
        file.get(c.multi_cleanup, "curl_multi_cleanup");
        if (!file.ok() || global_init(CURL_GLOBAL_ALL) != CURLE_OK) return nullptr;
        return &c;
    }();
    return library;
}

void ApplySafeCurlOptions(void* handle, const std::string& url, long connect_ms, long total_ms) {
    const CurlLibrary* c = curl_library();
    if (!c || !handle) return;
    CURL* curl = static_cast<CURL*>(handle);
    c->easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (url.rfind("http://", 0) == 0) c->easy_setopt(curl, CURLOPT_PROXY, "");
    c->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A 3xx answer therefore comes back as it is, and Run reports it as a failure.
    c->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    c->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to name the host; the peer check alone would accept a
    // valid certificate issued for another one.
    c->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    c->easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    c->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    c->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connect_ms);
    c->easy_setopt(curl, CURLOPT_TIMEOUT_MS, total_ms);
}

HTTPTransfer::HTTPTransfer() = default;

HTTPTransfer::~HTTPTransfer() {
    // Raised before the join so that the worker stops early instead of running to its time-out.
    // The join is required because Run uses this object's members.
    mAbort = true;
    Join();
}

bool HTTPTransfer::IsPlainHost(const std::string& host) {
    if (host.empty() || host.size() > 255) return false;
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']')) return false;
    return true;
}

bool HTTPTransfer::IsLoopbackHost(const std::string& host) {
    std::string name = lower(host_name(host));
    if (name == "localhost" || name == "[::1]") return true;
    unsigned a, b, c, d;
    char rest;
    if (std::sscanf(name.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &rest) == 4)
        return a == 127 && b < 256 && c < 256 && d < 256;
    return false;
}

std::string HTTPTransfer::UrlFor(const std::string& host, const std::string& path) {
    return (IsLoopbackHost(host) ? "http://" : "https://") + host + path;
}

void HTTPTransfer::Join() {
    if (mThread.joinable()) mThread.join();
}

// Joining comes first, so the worker can neither write after the clearing nor miss a pending
// abort. mResult is left for the caller to set.
void HTTPTransfer::Forget() {
    Join();
    mAbort = false;
    mStatus = 0;
    std::lock_guard<std::mutex> guard(mLock);
    mContent.clear();
    mError.clear();
}

void HTTPTransfer::Fail(const std::string& why) {
    {
        std::lock_guard<std::mutex> guard(mLock);
        mError = why;
    }
    // Set after the text is stored, so whoever sees RESULT_FAILED finds the reason.
    mResult = RESULT_FAILED;
}

bool HTTPTransfer::SendRequestString(const std::string& host, const std::string& request) {
    if (mResult.load() == RESULT_RUNNING) return false;
    Forget();
    if (!IsPlainHost(host)) {
        Fail("invalid host");
        return false;
    }
    // Request line, headers, body.
    std::size_t head_end = request.find("\r\n\r\n");
    // Length of the blank-line separator. For "GET /a HTTP/1.1\r\n\r\n" head_end is 15 and the
    // body starts at 19, the end of the text, so it is empty.
    std::size_t sep = 4;
    if (head_end == std::string::npos) {
        head_end = request.find("\n\n");
        sep = 2;
    }
    std::string head = head_end == std::string::npos ? request : request.substr(0, head_end);
    std::string body = head_end == std::string::npos ? std::string() : request.substr(head_end + sep);
    std::istringstream lines(head);
    std::string first;
    std::getline(lines, first);
    if (!first.empty() && first.back() == '\r') first.pop_back();
    std::istringstream words(first);
    std::string method, path, version;
    words >> method >> path >> version;
    // The path is appended directly to the host, so it must start with '/'; "@other/" would
    // otherwise turn the host into a user name.
    bool path_ok = !path.empty() && path[0] == '/';
    for (unsigned char c : path)
        if (c < 0x21 || c == 0x7F) path_ok = false;
    bool method_ok = !method.empty();
    for (unsigned char c : method)
        if (!(c >= 'A' && c <= 'Z')) method_ok = false;
    if (!method_ok || !path_ok) {
        Fail("malformed request line");
        return false;
    }
    std::string headers;
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        // Lower-cased for the comparison only; the header is sent in its original spelling.
        std::string name = lower(trim(line.substr(0, colon)));
        // libcurl sets these from the URL and the body.
        if (name == "host" || name == "content-length" || name == "connection" || name == "transfer-encoding")
            continue;
        headers += line;
        headers += '\n';
    }
    std::string url = UrlFor(host, path);
    // Set before the thread starts, since a quick worker could otherwise have its final result
    // overwritten with RESULT_RUNNING.
    mResult = RESULT_RUNNING;
    mThread = orvex::start_thread(&HTTPTransfer::Run, this, std::move(url), std::move(method), std::move(headers),
                          std::move(body));
    return true;
}

void HTTPTransfer::Run(std::string url, std::string method, std::string headers, std::string body) {
    const CurlLibrary* c = curl_library();
    CURL* curl = c ? c->easy_init() : nullptr;
    if (!curl) {
        Fail(c ? "cannot create a transfer" : "libcurl is not available");
        done_signal().notify_all();
        return;
    }
    curl_slist* list = nullptr;
    std::istringstream in(headers);
    std::string h;
    while (std::getline(in, h)) list = c->slist_append(list, h.c_str());
    // A name with no value tells libcurl to leave that header out, so larger bodies are not held
    // back for a "100 Continue" answer.
    list = c->slist_append(list, "Expect:");
    std::string content;
    Progress prog{&mAbort};
    char error[CURL_ERROR_SIZE] = {0};

    ApplySafeCurlOptions(curl, url, mTimeouts.connect_ms, mTimeouts.total_ms);
    c->easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    c->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &write_body);
    c->easy_setopt(curl, CURLOPT_WRITEDATA, &content);
    // Progress reporting is off by default in libcurl; without this line the callback would not
    // run and Abort could not interrupt the transfer.
    c->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    c->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &progress);
    c->easy_setopt(curl, CURLOPT_XFERINFODATA, &prog);
    c->easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // Stall: below one byte a second for the stall time (whole seconds, at least one).
    c->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounds up: 1500 ms gives 2 s. A stall time of 0 becomes 1, because 0 would switch the check
    // off.
    c->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, (mTimeouts.stall_ms + 999) / 1000));
    if (method == "GET") {
        c->easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (method == "POST") {
        // The size must be set before the copy, or libcurl would measure the body as a C string
        // and cut it at the first zero byte.
        c->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        c->easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    } else if (method == "HEAD") {
        c->easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        c->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (!body.empty()) {
            c->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            c->easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
        }
    }

    CURLcode rc = c->easy_perform(curl);
    long status = 0;
    // Stays 0 when no answer arrived; it has to be read before the handle is cleaned up.
    c->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    c->easy_cleanup(curl);
    c->slist_free_all(list);

    mStatus = status;
    {
        std::lock_guard<std::mutex> guard(mLock);
        mContent = std::move(content);
    }
    // Tested first because an interrupted transfer also returns an error code and would otherwise
    // count as failed.
    if (mAbort.load()) {
        mResult = RESULT_ABORTED;
    } else if (rc != CURLE_OK) {
        Fail(error[0] ? error : c->easy_strerror(rc));
    } else if (status < 200 || status >= 300) {
        Fail("HTTP status " + std::to_string(status));
    } else {
        mResult = RESULT_DONE;
    }
    {
        // A waiter holds this lock from testing the result until it sleeps. Taking it here, after
        // the result is stored, means the waiter either sees that result or is already asleep when
        // the signal comes.
        std::lock_guard<std::mutex> guard(done_lock());
    }
    done_signal().notify_all();
}

void HTTPTransfer::Abort() {
    if (mResult.load() == RESULT_RUNNING) mAbort = true;
}

void HTTPTransfer::Reset() {
    mAbort = true;
    Forget();
    // Comes last, since the worker may have stored its own result before the join returned.
    mResult = RESULT_NOT_STARTED;
}

// The signal also fires for other transfers, so each wake-up tests this object's result again.
bool HTTPTransfer::WaitFor(long milliseconds) {
    std::unique_lock<std::mutex> guard(done_lock());
    return done_signal().wait_for(guard, std::chrono::milliseconds(milliseconds),
                                  [&] { return mResult.load() != RESULT_RUNNING; });
}

// Returns a copy; it is empty during a transfer, because Run collects the body locally and hands
// it over at the end.
std::string HTTPTransfer::GetContent() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mContent;
}

std::string HTTPTransfer::GetErrorText() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mError;
}

} // namespace Sexy
