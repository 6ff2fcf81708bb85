/*
 * Runs one HTTP transfer at a time through libcurl's multi interface, so that a stop flag can end
 * it midway. The constructor prepares the easy handle, the setters add agent, form body and body
 * sink, and perform drives the transfer and reports a CurlResult. The handle outlives perform, so
 * a caller may set a new body and perform again.
 */
#include "CurlRequest.h"

#include <sexy/HTTPTransfer.h>

#include <sexy/Curl.h>

namespace orvex::popcap::web {

CurlRequest::CurlRequest(std::string url, const Timeouts& timeouts) : url_(std::move(url)) {
    bad_url_ = !url_allowed(url_);
    const Sexy::CurlLibrary* c = Sexy::curl_library();
    CURL* curl = c ? c->easy_init() : nullptr;
    easy_ = curl;
    // Without a handle, set_user_agent and set_form_body do nothing and perform reports the
    // failure.
    if (!curl) return;
    Sexy::ApplySafeCurlOptions(curl, url_, timeouts.connect_ms, timeouts.total_ms);
    c->easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
    // Without a body sink the answer is read and dropped.
    c->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CurlRequest::write_callback);
    // The callback gets this object's address, so the object has to stay in place while a transfer
    // runs.
    c->easy_setopt(curl, CURLOPT_WRITEDATA, this);
}

CurlRequest::~CurlRequest() {
    if (easy_) Sexy::curl_library()->easy_cleanup(static_cast<CURL*>(easy_));
}

void CurlRequest::set_user_agent(const std::string& agent) {
    agent_ = agent;
    if (easy_) Sexy::curl_library()->easy_setopt(static_cast<CURL*>(easy_), CURLOPT_USERAGENT, agent_.c_str());
}

void CurlRequest::set_form_body(const std::string& body) {
    if (!easy_) return;
    const Sexy::CurlLibrary* c = Sexy::curl_library();
    CURL* curl = static_cast<CURL*>(easy_);
    // The size goes first: libcurl then copies that many bytes instead of stopping at a zero byte.
    c->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    c->easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
}

void CurlRequest::collect_body(std::string* text, std::size_t max_bytes) {
    // The text must outlive perform. It is not cleared, so bytes already in it count towards the
    // limit.
    body_out_ = text;
    max_bytes_ = max_bytes;
}

std::size_t CurlRequest::write_callback(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<CurlRequest*>(user);
    const std::size_t n = size * count;
    if (!self->body_out_) return n;
    // Returning fewer bytes than offered makes libcurl fail the transfer. The chunk that would
    // pass the limit is dropped whole, so earlier chunks remain in the text.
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
    const Sexy::CurlLibrary* c = Sexy::curl_library();
    CURLM* multi = curl ? c->multi_init() : nullptr;
    if (!multi) {
        result.error = "cannot create a transfer";
        return result;
    }
    c->multi_add_handle(multi, curl);
    CURLcode code = CURLE_OK;
    bool done = false;
    while (!done) {
        // Looked at before each step, so a flag set beforehand ends the call before any network
        // work.
        if (stop.load()) {
            result.aborted = true;
            break;
        }
        int running = 0;
        if (c->multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* msg = c->multi_info_read(multi, &left))
            if (msg->msg == CURLMSG_DONE) {
                code = msg->data.result;
                done = true;
            }
        // Nothing runs and no result came: without this exit the loop would not end.
        if (!done && running == 0) {
            code = CURLE_FAILED_INIT;
            break;
        }
        // Wakes early on socket activity; 50 ms bounds the delay before the flag is looked at
        // again.
        if (!done) c->multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    c->multi_remove_handle(multi, curl);
    c->multi_cleanup(multi);
    c->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    // Tested first because code is still CURLE_OK after an abort.
    if (result.aborted) {
        result.error = "aborted";
    } else if (done && code == CURLE_OK) {
        result.ok = true;
    } else {
        result.error = c->easy_strerror(code);
    }
    return result;
}

} // namespace orvex::popcap::web
