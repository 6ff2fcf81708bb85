/*
 * Offers the report of a crashed run to the player at a later start and uploads it on consent.
 * offer_crash_report takes the steps in order: read and remove the mark, add symbols to the
 * report, ask, gather the attachments, build one request, and send it until it succeeds or the
 * player gives up. The message boxes and the wait for the transfer block the calling thread. Each
 * way out has its own OfferResult.
 */
#include "orvex/popcap/CrashCatcher.h"

#include <m/file_system.h>
#include <m/log.h>
#include <sexy/HTTPTransfer.h>
#include <win/user.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace orvex::popcap::crash {

namespace {

LogChannel crash_log("orvex.crash", log_info);

// 64 shifted left by 20 is 67108864 bytes, or 64 MiB. A larger attachment is left out whole, not
// cut short.
constexpr std::size_t max_attachment_bytes = 64u << 20;
constexpr const char* crash_message = "An unexpected error has occured!";
constexpr const char* details_message =
    "Please help out by providing as much information as you can about this crash.";
constexpr const char* failure_message = "Failed to connect to server.";

// An empty folder stands for the current directory, and a missing final slash is added.
std::string folder_path(const std::string& folder, const char* name) {
    std::string base = folder.empty() ? std::string(".") : folder;
    if (base.back() != '/') base += '/';
    return base + name;
}

bool read_attachment(const std::string& path, std::vector<char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.size() > max_attachment_bytes) {
        ORVEX_LOG(crash_log) << "attachment \"" << path << "\" too large, left out" << std::endl;
        bytes.clear();
        return false;
    }
    return true;
}

// A file name as a form's quoted parameter: no quotes or line breaks.
std::string form_file_name(const std::string& name) {
    // A quote would end the quoted parameter early and a line break would begin a new header line.
    // Each is swapped for one character, so a"b.dmp becomes a_b.dmp.
    std::string out = name;
    for (char& c : out)
        if (c == '"' || c == '\r' || c == '\n') c = '_';
    return out;
}

bool ask_yes_no(const std::string& text, const char* caption, UINT extra) {
    // Any result other than IDYES counts as a refusal, including the 0 of a box that could not be
    // shown.
    return MessageBoxA(nullptr, text.c_str(), caption, MB_YESNO | extra) == IDYES;
}

// The first line of the report: what went wrong.
std::string first_line(const std::string& report) {
    // Without a line break the search gives npos, and substr then returns the whole text.
    return report.substr(0, report.find_first_of("\r\n"));
}

} // namespace

// Fills only what the configuration and the arguments supply; the folder, time limits, extra
// fields and text callback keep their defaults for the caller to change.
OfferSettings configured_offer_settings(const std::string& product, const std::string& version) {
    OfferSettings settings;
    settings.host = web::app_web_service_host.value();
    settings.offer_upload = web::app_crash_report_upload.value();
    settings.product = product;
    settings.version = version;
    return settings;
}

OfferResult offer_crash_report(const OfferSettings& settings) {
    PendingReport pending;
    if (!read_pending_report(settings.folder, pending)) return OfferResult::no_report;

    // Offered once: the mark goes whatever the player answers.
    delete_file(folder_path(settings.folder, "crash.pending"));
    // Done before deciding on the upload, so the stored "crash.txt" gains its symbols even when
    // nothing is sent.
    const std::string map_file = find_map_file(settings.folder);
    if (!map_file.empty()) {
        pending.report = map_file_symbolize(pending.report, map_file);
        std::ofstream out(folder_path(settings.folder, "crash.txt"), std::ios::binary | std::ios::trunc);
        out << pending.report;
    }
    ORVEX_LOG(crash_log) << "last run ended with a crash: " << first_line(pending.report) << std::endl;

    // service_url is empty for a missing or malformed host, so the player is not asked when there
    // is nowhere to send to.
    if (!settings.offer_upload || web::service_url(settings.host, web::dumps_path).empty())
        return OfferResult::not_offered;

    std::string question = std::string(crash_message) + "\n\nThe last run of the game ended with this error:\n" +
                           first_line(pending.report) + "\n\nSend the error report (\"crash.txt\": the error, the call " +
                           "stack and the system version) to " + settings.host + "?";
    // Settled before the question is put, so that its text can mention the dump; the same flag
    // decides below whether it is attached.
    const bool with_dump = !pending.dump_file.empty() && file_exists(pending.dump_file);
    if (with_dump) question += "\nThe crash dump \"" + pending.dump_file + "\" is sent with it.";
    if (!ask_yes_no(question, "Fatal Error!", MB_ICONERROR)) return OfferResult::declined;

    std::vector<UploadFile> files;
    if (!pending.demo_file.empty() && file_exists(pending.demo_file)) {
        const std::string demo_question = "Attach the demo recording \"" + pending.demo_file +
                                          "\" too? It holds the recorded game session, with the game files "
                                          "(saved games among them) that it read.";
        UploadFile demo{"demofile", "error.dmo", {}};
        // "No" is the preselected button, and the recording is read only after a "Yes". If reading
        // fails, the report goes out without it.
        if (ask_yes_no(demo_question, "Error Details", MB_ICONQUESTION | MB_DEFBUTTON2) &&
            read_attachment(pending.demo_file, demo.bytes))
            files.push_back(std::move(demo));
    }
    if (with_dump) {
        UploadFile dump{"dumpfile", form_file_name(pending.dump_file), {}};
        if (read_attachment(pending.dump_file, dump.bytes)) files.push_back(std::move(dump));
    }
    std::string user_text;
    // The callback is optional; without it the "usertext" field is sent empty.
    if (settings.ask_user_text) user_text = settings.ask_user_text(details_message);

    // Built once outside the loop, so every retry sends the same bytes without asking again.
    const std::string request = upload_request(settings.host, settings.extra_fields, settings.product,
                                               settings.version, user_text, pending.title, pending.report, files);
    Sexy::HTTPTransfer transfer;
    Sexy::HTTPTransfer::Timeouts timeouts;
    timeouts.connect_ms = settings.timeouts.connect_ms;
    timeouts.total_ms = settings.timeouts.total_ms;
    // Keeps the stall limit from exceeding the limit for the whole transfer.
    timeouts.stall_ms = std::min(settings.timeouts.total_ms, timeouts.stall_ms);
    transfer.SetTimeouts(timeouts);
    while (true) {
        transfer.SendRequestString(settings.host, request);
        // Polled every 20 ms; the transfer's own time-outs end it.
        while (!transfer.WaitFor(20)) {
        }
        if (transfer.GetResultCode() == Sexy::HTTPTransfer::RESULT_DONE) {
            ORVEX_LOG(crash_log) << "crash report sent" << std::endl;
            return OfferResult::sent;
        }
        ORVEX_LOG(crash_log) << "crash report not sent: " << transfer.GetErrorText() << std::endl;
        // Clears the finished attempt before the next send. Retries have no fixed count: the loop
        // ends on success or on any answer other than Retry.
        transfer.Reset();
        if (MessageBoxA(nullptr, failure_message, "Connection Failed", MB_RETRYCANCEL | MB_ICONERROR) != IDRETRY)
            return OfferResult::failed;
    }
}

} // namespace orvex::popcap::crash
