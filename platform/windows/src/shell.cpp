/*
 * Supplies shell services: data folders, the opening of web addresses, GUIDs, task memory and
 * stack text. ShellExecuteA opens web addresses only. It takes the address out of a .url file
 * where it is given one, checks it, asks the installed question and then calls the installed
 * opener, or SDL if there is none. The folder setting and the two callbacks are shared state
 * behind one mutex, and the callbacks are copied out before they run. The drag and drop calls are
 * stubs.
 */
#include <win/shell.h>

#include <win/kernel.h>
#include <win/user.h>

#include <m/error_report.h>
#include <m/file_system.h>
#include <m/log.h>

#include <SDL.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <ostream>
#include <sstream>

#include <sys/random.h>
#include <sys/stat.h>

namespace {

// This and the statics below are built on first use, so they also work when called while other
// global objects are still being constructed.
std::mutex& shell_lock() {
    static std::mutex lock;
    return lock;
}

std::string& user_folder_setting() {
    static std::string folder;
    return folder;
}

win::OpenUrlQuestion& url_question() {
    static win::OpenUrlQuestion question;
    return question;
}

win::UrlOpener& url_opener() {
    static win::UrlOpener opener;
    return opener;
}

orvex::LogChannel& shell_channel() {
    static orvex::LogChannel channel("shell", orvex::log_warning);
    return channel;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Only s is folded, so the tail must be given in lower case.
bool ends_with_ci(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && lower(s.substr(s.size() - tail.size())) == tail;
}

void make_folders(const std::string& path) {
    for (std::size_t p = 1; p <= path.size(); ++p)
        if (p == path.size() || path[p] == '/') ::mkdir(path.substr(0, p).c_str(), 0700);
}

} // namespace

namespace win {

std::string app_data_folder() {
    orvex::PathBuffer buf;
    // Callers append "/name", so trailing slashes are cut: "/data//" becomes "/data", while a lone
    // "/" stays. Without a known folder, /tmp serves.
    std::string folder = orvex::app_data_folder(buf).str();
    if (folder.empty()) folder = "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

void set_per_user_folder(const std::string& folder) {
    std::lock_guard<std::mutex> guard(shell_lock());
    user_folder_setting() = folder;
}

// An empty setting means the default. The result is a copy, so a later change of the setting does
// not affect it.
std::string per_user_folder() {
    std::lock_guard<std::mutex> guard(shell_lock());
    return user_folder_setting().empty() ? app_data_folder() + "/Orvexworks" : user_folder_setting();
}

OpenUrlQuestion set_open_url_question(OpenUrlQuestion question) {
    std::lock_guard<std::mutex> guard(shell_lock());
    // The swap leaves the former question in the parameter, which is returned so that the caller
    // can put it back later.
    std::swap(url_question(), question);
    return question;
}

// The texts are captured by copy, so the question may outlive the caller's strings. Only Yes
// counts as agreement; closing the box does not.
OpenUrlQuestion message_box_url_question(const std::string& caption, const std::string& question) {
    return [caption, question](const std::string& url) {
        std::string text = question + "\n\n" + url;
        return MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
}

UrlOpener set_url_opener(UrlOpener opener) {
    std::lock_guard<std::mutex> guard(shell_lock());
    std::swap(url_opener(), opener);
    return opener;
}

std::string read_url_file(const std::string& path) {
    // Opening at the end makes tellg give the file size, which is tested before anything is read.
    std::ifstream in(resolve_path_case(path), std::ios::binary | std::ios::ate);
    if (!in) return {};
    // A shortcut is a few lines; anything larger is not one.
    const std::streamoff size = in.tellg();
    if (size < 0 || size > max_url_file_size) return {};
    in.seekg(0);
    std::string line;
    std::string section;
    bool any_section = false;
    std::string found_outside;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        // Removes a UTF-8 byte order mark, which would otherwise hide a section header or key on
        // the first line.
        if (t.size() >= 3 && t.compare(0, 3, "\xEF\xBB\xBF") == 0) t = trim(t.substr(3));
        if (!t.empty() && t[0] == '[') {
            any_section = true;
            section = lower(t);
            continue;
        }
        std::size_t eq = t.find('=');
        if (eq == std::string::npos || lower(trim(t.substr(0, eq))) != "url") continue;
        std::string url = trim(t.substr(eq + 1));
        // The first address in this section wins, and the rest of the file is not read.
        if (section == "[internetshortcut]") return url;
        if (!any_section && found_outside.empty()) found_outside = url;
    }
    // An address outside any section counts only in a file that has no sections. If a header turns
    // up later, the address found before it is dropped.
    return any_section ? std::string() : found_outside;
}

bool is_web_url(const std::string& url) {
    if (url.size() > max_url_size) return false;
    std::string l = lower(url);
    // The prefix length doubles as the answer: 7 or 8 for the two schemes, 0 for neither. An
    // address that ends right after the prefix fails on the next line.
    std::size_t prefix = l.compare(0, 7, "http://") == 0 ? 7 : l.compare(0, 8, "https://") == 0 ? 8 : 0;
    if (!prefix || url.size() == prefix) return false;
    // Printable ASCII only, without quotes or backslashes.
    for (unsigned char c : url)
        if (c < 0x21 || c > 0x7E || c == '"' || c == '\'' || c == '\\') return false;
    // A host: something before the path, query or fragment, not only a port or user part.
    const std::size_t end = url.find_first_of("/?#", prefix);
    // The authority "user@:80" leaves ":80" after the last "@" and is refused for lack of a host,
    // while "user@example:80" leaves "example:80" and passes.
    const std::string authority = url.substr(prefix, end == std::string::npos ? std::string::npos : end - prefix);
    const std::size_t at = authority.rfind('@');
    const std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host[0] != ':';
}

} // namespace win

// Only the create flag of the folder argument is looked at; whichever folder is asked for, the
// answer is the application data folder.
HRESULT SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, LPSTR path) {
    if (!path) return E_INVALIDARG;
    std::string p = win::app_data_folder();
    if (folder & CSIDL_FLAG_CREATE) make_folders(p);
    // The buffer is taken to hold MAX_PATH characters with the closing zero, so a path of exactly
    // MAX_PATH is already too long.
    if (p.size() >= MAX_PATH) return E_FAIL;
    std::memcpy(path, p.c_str(), p.size() + 1);
    return S_OK;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR, INT) {
    auto result = [](INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); };
    std::string target = file ? file : "";
    std::string op = operation ? operation : "open";
    if (!target.empty() && ends_with_ci(target, ".url")) {
        std::string url = win::read_url_file(target);
        if (url.empty()) {
            ORVEX_LOG(shell_channel()) << "no address in \"" << target << "\"" << std::endl;
            return result(SE_ERR_FNF);
        }
        target = url;
    }
    // The address test comes after the shortcut was resolved, so an address out of a file must
    // pass it too. A program or document fails it and is not started.
    if ((lower(op) != "open" && !op.empty()) || (parameters && *parameters) || !win::is_web_url(target)) {
        ORVEX_LOG(shell_channel()) << "not run: " << op << " \"" << target << "\""
                                   << (parameters && *parameters ? " with parameters" : "") << std::endl;
        return result(SE_ERR_NOASSOC);
    }
    // Copied under the lock and called after it is released: the question may keep a box open for
    // long, and a callback that sets a new one would block on the same mutex.
    win::OpenUrlQuestion question;
    win::UrlOpener opener;
    {
        std::lock_guard<std::mutex> guard(shell_lock());
        question = url_question();
        opener = url_opener();
    }
    // Without an installed question the answer is no, so nothing opens until the program has set
    // one.
    if (!question || !question(target)) {
        ORVEX_LOG(shell_channel()) << "not opened (not agreed): \"" << target << "\"" << std::endl;
        return result(SE_ERR_ACCESSDENIED);
    }
    bool opened = opener ? opener(target) : SDL_OpenURL(target.c_str()) == 0;
    if (!opened) {
        ORVEX_LOG(shell_channel()) << "cannot open \"" << target << "\"" << std::endl;
        return result(SE_ERR_NOASSOC);
    }
    // Callers of ShellExecute take a value above 32 as success; the error codes above lie below
    // that.
    return result(42);
}

// ---- GUIDs ------------------------------------------------------------------

HRESULT CoCreateGuid(GUID* guid) {
    if (!guid) return E_INVALIDARG;
    unsigned char bytes[16];
    std::size_t got = 0;
    // getrandom may be interrupted by a signal or deliver fewer bytes than asked, so the loop goes
    // on until all 16 are there.
    while (got < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return E_FAIL;
        }
        got += static_cast<std::size_t>(n);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    // The fields are put together with the high byte first, so the text form shows the bytes in
    // order: 12 34 56 78 gives 0x12345678. The version bits of byte 6 end up as the first digit of
    // the third group.
    guid->Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
    guid->Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    guid->Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    std::memcpy(guid->Data4, bytes + 8, 8);
    return S_OK;
}

namespace win {

std::string guid_text(const GUID& g) {
    // The text has 32 digits, 4 dashes and 2 braces: 38 characters, or 39 with the closing zero.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return buf;
}

// The whole text is checked before the first field is written, so guid keeps its old value when
// the result is false.
bool parse_guid(const std::string& text, GUID& guid) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    std::string hex;
    for (std::size_t i = 1; i < 37; ++i) {
        bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash) {
            if (text[i] != '-') return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        } else {
            hex += text[i];
        }
    }
    // hex now holds the 32 digits without dashes. Data4 takes pairs from digit 16 on; its last
    // byte (i = 7) is digits 30 and 31.
    auto field = [&](std::size_t at, std::size_t n) {
        return static_cast<std::uint32_t>(std::strtoul(hex.substr(at, n).c_str(), nullptr, 16));
    };
    guid.Data1 = field(0, 8);
    guid.Data2 = static_cast<WORD>(field(8, 4));
    guid.Data3 = static_cast<WORD>(field(12, 4));
    for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<BYTE>(field(16 + 2 * i, 2));
    return true;
}

} // namespace win

// A request for zero bytes still gets one, so a null result means only that memory ran out.
void* CoTaskMemAlloc(SIZE_T size) { return std::malloc(size ? size : 1); }
void CoTaskMemFree(void* memory) { std::free(memory); }

// The caller owns the text and frees it with CoTaskMemFree. Copying character by character is
// enough, since a GUID text is plain ASCII.
HRESULT StringFromIID(const IID& iid, LPWSTR* text) {
    if (!text) return E_INVALIDARG;
    std::string s = win::guid_text(iid);
    auto* out = static_cast<wchar_t*>(CoTaskMemAlloc((s.size() + 1) * sizeof(wchar_t)));
    if (!out) return E_FAIL;
    for (std::size_t i = 0; i < s.size(); ++i) out[i] = static_cast<wchar_t>(s[i]);
    out[s.size()] = 0;
    *text = out;
    return S_OK;
}

// The size counts characters, not bytes, with the closing zero: 39 is enough and returns 39, while
// less returns 0 and writes nothing.
int StringFromGUID2(const GUID& guid, LPWSTR text, int size) {
    std::string s = win::guid_text(guid);
    if (!text || size < static_cast<int>(s.size() + 1)) return 0;
    for (std::size_t i = 0; i < s.size(); ++i) text[i] = static_cast<wchar_t>(s[i]);
    text[s.size()] = 0;
    return static_cast<int>(s.size() + 1);
}

// ---- OLE drop service -----------------------------------------------------------

HRESULT OleInitialize(void*) { return S_OK; }
void OleUninitialize() {}
void DragAcceptFiles(HWND, BOOL) {}
// Reports failure so that a caller does not count on drops arriving; revoking succeeds, so cleanup
// code runs through.
HRESULT RegisterDragDrop(HWND, IDropTarget*) { return E_NOTIMPL; }
HRESULT RevokeDragDrop(HWND) { return S_OK; }

// ---- Stack walks and dumps ------------------------------------------------------

namespace win {

void write_stack(std::ostream& out) {
    orvex::CallStack stack;
    stack.capture(1);
    stack.write(out);
}

} // namespace win
