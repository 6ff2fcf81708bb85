// The makers' web services: the host setting shared by the patch check, the
// usage statistics and the crash-report upload, their fixed paths, and the
// switches that keep them quiet unless the configuration enables them.
#pragma once

#include "orvex/popcap/ConfigValue.h"

#include <string>

namespace orvex::popcap::web {

// Paths on the service host.
inline constexpr const char* patches_path = "/patches/patches.php";
inline constexpr const char* statistics_path = "/ws/ws.php";
inline constexpr const char* dumps_path = "/dumps/dump.php";

// "app/@web_service_host": "name" or "name:port"; empty (the default) keeps
// every service off.
extern ConfigValueReadOnly<std::string> app_web_service_host;
// "app/@patch_check_send_guid": whether the patch check sends the
// installation's lasting GUID (default false: the field stays empty).
extern ConfigValueReadOnly<bool> app_patch_check_send_guid;
// "app/@web_statistics": whether usage statistics are queued and sent
// (default false).
extern ConfigValueReadOnly<bool> app_web_statistics;
// "app/@crash_report_upload": whether a crash report is offered for upload
// at the next start (default true; nothing is sent without consent).
extern ConfigValueReadOnly<bool> app_crash_report_upload;

// The address of a path on the host: HTTPS, or plain HTTP for a loopback
// host; empty when the host is empty or not a plain host name.
std::string service_url(const std::string& host, const char* path);

// Whether a URL may be requested: "https://" to any host, "http://" only to
// a loopback host.
bool url_allowed(const std::string& url);

// Time limits of the services' requests, in milliseconds.
struct Timeouts {
    long connect_ms = 10000;
    long total_ms = 30000;
};

} // namespace orvex::popcap::web
