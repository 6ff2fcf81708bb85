// The crash catcher: on a fatal signal it writes "crash.txt" (the fault, the
// module and logical address, the call stack, registers, the system version
// and the application's description) and "crash.pending", then the crash
// dump and a running demo recording. The handler runs on the alternate
// signal stack, shows nothing and sends nothing; the report is offered for
// upload at the next start, with the player's consent, over HTTPS.
#pragma once

#include "orvex/popcap/WebServices.h"

#include <m/error_report.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvex::popcap::crash {

// ---- The handler --------------------------------------------------------------

// Installs crash_exception_filter in place of the default crash filter and
// keeps the replaced one, which uninstall_crash_filter puts back. Done during
// static initialisation (not under the address or thread sanitizer).
void install_crash_filter();
void uninstall_crash_filter();
// The filter: crash_handler, then the signal takes its course.
void crash_exception_filter(const CrashInfo* info);
// Writes the report files and the dump (see above).
void crash_handler(const CrashInfo* info);

// Whether a crash writes the crash dump as well (default true).
void set_write_minidump(bool write);

// ---- Report pieces ------------------------------------------------------------

// The exception code a signal stands for (si_code refines SIGFPE and SIGBUS;
// near_stack marks a segmentation fault next to the stack pointer).
std::uint32_t exception_code(int signal, int si_code, bool near_stack);
// The name of a code; null when the table lacks it.
const char* exception_name(std::uint32_t code);

// Replaces every "SSSS:OOOOOOOO" address of the report with the symbol (and
// source line) that a linker ".map" file names for it; the report as it
// stands when the map has nothing for an address.
std::string map_file_symbolize(const std::string& report, const std::string& map_file);
// The first "*.map" file of the folder, empty when none.
std::string find_map_file(const std::string& folder);

// ---- The upload at the next start -----------------------------------------------

// What a crash left for the next start.
struct PendingReport {
    std::string report;    // "crash.txt"
    std::string title;     // "Exception at SSSS:OOOOOOOO"
    std::string demo_file; // a demo recording the crash closed, or empty
    std::string dump_file; // the named dump file, or empty
};

// Reads "crash.pending" and "crash.txt" of the folder; false without a
// pending report.
bool read_pending_report(const std::string& folder, PendingReport& report);

// One file part of the upload.
struct UploadFile {
    std::string field;     // "demofile", "dumpfile"
    std::string file_name; // as the form names it
    std::vector<char> bytes;
};

inline constexpr const char* upload_boundary = "---------------------------7d3e1f30eec";

// The upload's multipart POST request to the host's "/dumps/dump.php": the
// extra fields in name order, then "prod", "version", "usertext",
// "errortitle", "errortext", then the files.
std::string upload_request(const std::string& host, const std::map<std::string, std::string>& extra_fields,
                           const std::string& product, const std::string& version, const std::string& user_text,
                           const std::string& error_title, const std::string& error_text,
                           const std::vector<UploadFile>& files);

struct OfferSettings {
    std::string folder = "."; // where "crash.txt" lies (the current folder)
    std::string host;         // the crash-report service host; empty offers nothing
    bool offer_upload = true;
    std::string product;
    std::string version;
    std::map<std::string, std::string> extra_fields;
    // Asks the player, with the prompt, to describe what happened (optional).
    std::function<std::string(const std::string& prompt)> ask_user_text;
    // Attachments may be large: two minutes for the whole upload.
    web::Timeouts timeouts{15000, 120000};
};

// The settings of the configuration: "app/@crash_report_upload" and the
// web-service host, with the application's product and version.
OfferSettings configured_offer_settings(const std::string& product, const std::string& version);

enum class OfferResult {
    no_report,   // nothing pending
    not_offered, // upload off or no host
    declined,    // the player said no
    sent,
    failed, // the player cancelled after a failure
};

// Offers a pending report once: symbolizes "crash.txt" with a ".map" file
// of the folder, forgets the pending mark, asks the player (message boxes),
// asks separately before attaching a demo recording, and sends over HTTPS
// with time-outs; a failure asks Retry or Cancel.
OfferResult offer_crash_report(const OfferSettings& settings);

} // namespace orvex::popcap::crash
