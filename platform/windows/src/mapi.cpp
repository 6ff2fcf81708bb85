/*
 * Accepts mail through MAPI-style functions and writes each message to a folder of its own on disk
 * instead of sending it. A caller asks win::mapi_proc for a function by its MAPI name and calls
 * what it gets back. A send makes a fresh folder under the per-user folder, writes recipients,
 * subject, attachment names and text to message.txt there, and copies the attachments next to it.
 * Logging on and off keeps no state, so a send works without a session.
 */
#include <win/mapi.h>

#include <win/shell.h>

#include <m/log.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include <cerrno>
#include <sys/stat.h>

namespace {

orvex::LogChannel& mail_channel() {
    static orvex::LogChannel channel("mapi", orvex::log_info);
    return channel;
}

// mkdir makes one level at a time, so each prefix is created in turn: "/a/b" gives "/a", then
// "/a/b". Starting at 1 skips the empty prefix before a leading slash. A folder that exists
// already counts as success.
bool make_folders(const std::string& path) {
    for (std::size_t p = 1; p <= path.size(); ++p)
        if (p == path.size() || path[p] == '/')
            if (::mkdir(path.substr(0, p).c_str(), 0700) != 0 && errno != EEXIST) return false;
    return true;
}

// A new folder "outbox/<UTC time>" (with "-2", "-3" ... when taken).
std::string new_outbox_folder() {
    std::string outbox = win::per_user_folder() + "/outbox";
    if (!make_folders(outbox)) return {};
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    for (int n = 1; n < 1000; ++n) {
        std::string folder = outbox + "/" + stamp + (n > 1 ? "-" + std::to_string(n) : std::string());
        // mkdir tests and claims the name in one step, so two sends within the same second get
        // different folders. Only a taken name moves on to the next suffix; other errors give up
        // with an empty result.
        if (::mkdir(folder.c_str(), 0700) == 0) return folder;
        if (errno != EEXIST) return {};
    }
    return {};
}

std::string file_part(const std::string& path) {
    // Both separators count, because callers may pass Windows paths. Dropping the folders keeps
    // the copy inside the message's own folder.
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool copy_file(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return static_cast<bool>(out);
}

ULONG send_mail(LHANDLE, ULONG_PTR, MapiMessage* message, FLAGS, ULONG) {
    if (!message) return MAPI_E_FAILURE;
    std::string folder = new_outbox_folder();
    if (folder.empty()) {
        ORVEX_LOG(mail_channel()) << "cannot create a mail outbox folder in \"" << win::per_user_folder() << "\""
                                  << std::endl;
        return MAPI_E_FAILURE;
    }
    std::ofstream text(folder + "/message.txt", std::ios::binary | std::ios::trunc);
    for (ULONG i = 0; i < message->nRecipCount && message->lpRecips; ++i) {
        const MapiRecipDesc& r = message->lpRecips[i];
        const char* kind = r.ulRecipClass == MAPI_CC ? "Cc" : r.ulRecipClass == MAPI_BCC ? "Bcc" : "To";
        text << kind << ": " << (r.lpszName ? r.lpszName : "") << " <" << (r.lpszAddress ? r.lpszAddress : "")
             << ">\n";
    }
    text << "Subject: " << (message->lpszSubject ? message->lpszSubject : "") << "\n";
    ULONG result = SUCCESS_SUCCESS;
    for (ULONG i = 0; i < message->nFileCount && message->lpFiles; ++i) {
        const MapiFileDesc& f = message->lpFiles[i];
        if (!f.lpszPathName) continue;
        std::string name = f.lpszFileName && *f.lpszFileName ? file_part(f.lpszFileName) : file_part(f.lpszPathName);
        // A path that ends in a separator leaves no name, and "." or ".." would mean a folder. The
        // first attachment (i = 0) then becomes "attachment1".
        if (name.empty() || name == "." || name == "..") name = "attachment" + std::to_string(i + 1);
        text << "Attachment: " << name << "\n";
        if (!copy_file(f.lpszPathName, folder + "/" + name)) {
            ORVEX_LOG(mail_channel()) << "attachment \"" << f.lpszPathName << "\" cannot be copied" << std::endl;
            // The loop goes on, so the message and the other attachments are still written and the
            // caller learns of the loss from the result.
            result = MAPI_E_ATTACHMENT_NOT_FOUND;
        }
    }
    text << "\n" << (message->lpszNoteText ? message->lpszNoteText : "") << "\n";
    // Flushing first brings a late write error into the stream state, which the next line tests.
    // That error replaces an attachment error.
    text.flush();
    if (!text) result = MAPI_E_FAILURE;
    ORVEX_LOG(mail_channel()) << "mail written to \"" << folder << "\"" << std::endl;
    return result;
}

ULONG logon(ULONG_PTR, LPSTR, LPSTR, FLAGS, ULONG, LHANDLE* session) {
    if (session) *session = 1;
    return SUCCESS_SUCCESS;
}

ULONG logoff(LHANDLE, ULONG_PTR, FLAGS, ULONG) { return SUCCESS_SUCCESS; }

} // namespace

namespace win {

void* mapi_proc(const char* name) {
    if (!name) return nullptr;
    // Going through the typed pointers lets the compiler check each signature; the casts to void*
    // below would accept a mismatch.
    LPMAPISENDMAIL send = &send_mail;
    LPMAPILOGON on = &logon;
    LPMAPILOGOFF off = &logoff;
    if (std::strcmp(name, "MAPISendMail") == 0) return reinterpret_cast<void*>(send);
    if (std::strcmp(name, "MAPILogon") == 0) return reinterpret_cast<void*>(on);
    if (std::strcmp(name, "MAPILogoff") == 0) return reinterpret_cast<void*>(off);
    return nullptr;
}

} // namespace win
