/*
 * Holds the web service settings and decides which addresses may be contacted: service_url builds
 * an address from the configured host, and url_allowed vets a complete one.
 */
#include "orvex/popcap/WebServices.h"

#include <sexy/HTTPTransfer.h>

namespace orvex::popcap::web {

ConfigValueReadOnly<std::string> app_web_service_host("app/@web_service_host", "");
ConfigValueReadOnly<bool> app_patch_check_send_guid("app/@patch_check_send_guid", false);
ConfigValueReadOnly<bool> app_web_statistics("app/@web_statistics", false);
ConfigValueReadOnly<bool> app_crash_report_upload("app/@crash_report_upload", true);

std::string service_url(const std::string& host, const char* path) {
    // Callers take the empty result as "no service" and send nothing.
    if (!Sexy::HTTPTransfer::IsPlainHost(host)) return {};
    return Sexy::HTTPTransfer::UrlFor(host, path);
}

bool url_allowed(const std::string& url) {
    std::string rest;
    bool https = false;
    if (url.rfind("https://", 0) == 0) {
        rest = url.substr(8);
        https = true;
    } else if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
    } else {
        return false;
    }
    for (unsigned char c : url)
        if (c <= 32 || c == 0x7F) return false;
    std::string host = rest.substr(0, rest.find_first_of("/?#"));
    if (!Sexy::HTTPTransfer::IsPlainHost(host)) return false;
    // Plain http passes for loopback hosts alone.
    return https || Sexy::HTTPTransfer::IsLoopbackHost(host);
}

} // namespace orvex::popcap::web
