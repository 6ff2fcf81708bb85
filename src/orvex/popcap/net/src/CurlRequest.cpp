#include "CurlRequest.h"

#include <sexy/HTTPTransfer.h>

#include <curl/curl.h>

namespace orvex::popcap::web {

CurlRequest::CurlRequest(std::string url, const Timeouts& timeouts) : url_(std::move(url)) {
    Sexy::EnsureCurlGlobalInit();
    bad_url_ = !url_allowed(url_);
    CURL* curl = curl_easy_init();
    easy_ = curl;
    if (!curl) return;
    Sexy::ApplySafeCurlOptions(curl, url_, timeouts.connect_ms, timeouts.total_ms);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
    // Without a body sink the answer is read and dropped.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CurlRequest::write_callback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
}

CurlRequest::~CurlRequest() {
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
}

void CurlRequest::set_user_agent(const std::string& agent) {
    agent_ = agent;
    if (easy_) curl_easy_setopt(static_cast<CURL*>(easy_), CURLOPT_USERAGENT, agent_.c_str());
}

void CurlRequest::set_form_body(const std::string& body) {
    if (!easy_) return;
    CURL* curl = static_cast<CURL*>(easy_);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
}

void CurlRequest::collect_body(std::string* text, std::size_t max_bytes) {
    body_out_ = text;
    max_bytes_ = max_bytes;
}

std::size_t CurlRequest::write_callback(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<CurlRequest*>(user);
    const std::size_t n = size * count;
    if (!self->body_out_) return n;
    if (self->body_out_->size() + n > self->max_bytes_) return 0;
    self->body_out_->append(data, n);
    return n;
}

CurlResult CurlRequest::perform(const std::atomic<bool>& stop) {
    CurlResult result;
    if (bad_url_) {
        result.error = "refused address";
        return result;
    }
    CURL* curl = static_cast<CURL*>(easy_);
    CURLM* multi = curl ? curl_multi_init() : nullptr;
    if (!multi) {
        result.error = "cannot create a transfer";
        return result;
    }
    curl_multi_add_handle(multi, curl);
    CURLcode code = CURLE_OK;
    bool done = false;
    while (!done) {
        if (stop.load()) {
            result.aborted = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            if (msg->msg == CURLMSG_DONE) {
                code = msg->data.result;
                done = true;
            }
        if (!done && running == 0) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (!done) curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    if (result.aborted) {
        result.error = "aborted";
    } else if (done && code == CURLE_OK) {
        result.ok = true;
    } else {
        result.error = curl_easy_strerror(code);
    }
    return result;
}

} // namespace orvex::popcap::web
