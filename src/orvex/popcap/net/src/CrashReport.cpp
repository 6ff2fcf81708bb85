/*
 * Turns raw crash data into something readable and sendable. The signal handler uses
 * exception_code and exception_name, which only switch and search a constant table and allocate
 * nothing. The remaining functions use strings and streams and serve the next start: they read
 * back the mark and report of the crashed run, replace section:offset addresses with names and
 * source lines from a map file, and build the multipart upload request. No changeable state is
 * shared, so results pass only through arguments and return values.
 */
#include "orvex/popcap/CrashCatcher.h"

#include <m/text.h>

#include <cxxabi.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>

namespace orvex::popcap::crash {

namespace {

struct ExceptionName {
    std::uint32_t code;
    const char* name;
};

constexpr ExceptionName exception_names[] = {
    {0x40000005, "Segment Notification"},   {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},            {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},       {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},                {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},   {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},       {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},              {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"}, {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},  {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},         {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"}, {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},      {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"}, {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"}, {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
};

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Fails when the digits would run past the end or one is not hexadecimal. The value may already
// hold 0 or a partial number then, so callers must test the result first.
bool parse_hex(const std::string& text, std::size_t at, std::size_t count, std::uint32_t& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (!is_hex(c)) return false;
        // Setting bit 0x20 folds upper case into lower: 'F' becomes 'f', giving 5 + 10 = 15.
        // Digits sort below letters in ASCII, so the comparison with '9' is enough after is_hex.
        value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return true;
}

using Key = std::pair<std::uint32_t, std::uint32_t>; // section, offset

// Steps back from the first entry beyond the key, and accepts the result only within the same
// section. With entries at 0001:1000 and 0001:2000, the key 0001:1800 finds the first; 0002:0010
// finds nothing, as its predecessor lies in section 1.
template <class Map>
typename Map::const_iterator entry_at_or_before(const Map& map, const Key& key) {
    auto it = map.upper_bound(key);
    if (it == map.begin()) return map.end();
    --it;
    return it->first.first == key.first ? it : map.end();
}

std::string undecorate(const std::string& name) {
    int status = -1;
    // The result is allocated with malloc and so goes to free, which also takes null. A name that
    // cannot be demangled is returned unchanged.
    char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    std::string out = status == 0 && plain ? std::string(plain) : name;
    std::free(plain);
    return out;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::uint32_t exception_code(int signal, int si_code, bool near_stack) {
    switch (signal) {
    case SIGSEGV: return near_stack ? 0xC00000FD : 0xC0000005;
    case SIGILL: return si_code == ILL_PRVOPC || si_code == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
    case SIGBUS: return si_code == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGTRAP: return 0x80000003;
    case SIGINT: return 0xC000013A;
    case SIGFPE:
        switch (si_code) {
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return 0xC000008E;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTINV: return 0xC0000090;
        case FPE_FLTSUB: return 0xC000008C;
        // Integer division by zero and any code not listed above end up here.
        default: return 0xC0000094;
        }
    // Other signals keep their number in the low bits: SIGABRT, 6 on Linux, becomes 0xE0000006.
    // The name table has no such entry, so the report calls it an unknown exception.
    default: return 0xE0000000u | static_cast<std::uint32_t>(signal);
    }
}

const char* exception_name(std::uint32_t code) {
    for (const ExceptionName& e : exception_names)
        if (e.code == code) return e.name;
    return nullptr;
}

std::string find_map_file(const std::string& folder) {
    std::string base = folder.empty() ? std::string(".") : folder;
    if (base.back() != '/' && base.back() != '\\') base += '/';
    FileFinder finder(base + "*.map", FileFinder::files);
    // Takes the first match in the finder's order; several map files in the folder are not
    // compared.
    for (auto it = finder.begin(); it != finder.end(); ++it) return it.path();
    return {};
}

std::string map_file_symbolize(const std::string& report, const std::string& map_file) {
    std::ifstream in(map_file);
    if (!in) return report;
    std::map<Key, std::string> symbols;
    std::map<Key, std::pair<std::string, int>> lines;
    std::string source;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 4095) line.resize(4095);
        std::uint32_t section = 0, offset = 0;
        // A symbol row has fixed columns: section at 1, colon at 5, offset at 6, name from 21 up
        // to the next blank. The length test comes first so that the fixed indexes stay inside the
        // line.
        if (line.size() > 22 && line[5] == ':' && parse_hex(line, 1, 4, section) && parse_hex(line, 6, 8, offset) &&
            line[20] == ' ') {
            const std::size_t blank = line.find(' ', 21);
            if (blank != std::string::npos) {
                symbols[{section, offset}] = line.substr(21, blank - 21);
                continue;
            }
        }
        // The source path stands between the first "(" and the last ")". A heading without "("
        // clears it, so the number rows that follow are not credited to the previous file.
        if (line.compare(0, 12, "Line numbers") == 0) {
            const std::size_t open = line.find('(');
            const std::size_t close = line.rfind(')');
            if (open == std::string::npos) {
                source.clear();
            } else {
                const std::size_t end = close == std::string::npos || close < open ? line.size() : close;
                source = line.substr(open + 1, end - open - 1);
            }
            continue;
        }
        // A full row holds four cells of 20 characters: the line number in the first 6, the
        // section at 7 and the offset at 12. A cell that does not parse is passed over without
        // dropping the others.
        if (line.size() == 80 && !source.empty()) {
            for (std::size_t n = 0; n < 4; ++n) {
                const std::size_t at = 20 * n;
                std::uint32_t sec = 0, off = 0;
                if (!parse_hex(line, at + 7, 4, sec) || !parse_hex(line, at + 12, 8, off)) continue;
                const int number = std::atoi(line.substr(at, 6).c_str());
                lines[{sec, off}] = {source, number};
            }
        }
    }
    std::string out = report;
    for (std::size_t pos = out.find(':'); pos != std::string::npos; pos = out.find(':', pos + 1)) {
        std::uint32_t section = 0, offset = 0;
        // Most colons in a report are not addresses; this keeps those with four hex digits before
        // and eight after. Testing pos first stops pos - 4 from wrapping below zero.
        if (pos < 4 || !parse_hex(out, pos - 4, 4, section) || !parse_hex(out, pos + 1, 8, offset)) continue;
        const Key key{section, offset};
        auto symbol = entry_at_or_before(symbols, key);
        if (symbol == symbols.end()) continue;
        std::string text = undecorate(symbol->second);
        char buffer[64];
        // The distance is added only past the symbol's start: with a symbol at 0001:00001000, the
        // address 0001:00001024 becomes the name followed by "+0x24".
        if (offset > symbol->first.second) {
            std::snprintf(buffer, sizeof buffer, "+0x%X", offset - symbol->first.second);
            text += buffer;
        }
        auto where = entry_at_or_before(lines, key);
        if (where != lines.end()) {
            std::snprintf(buffer, sizeof buffer, " +0x%X", offset - where->first.second);
            text += "\r\n    " + where->second.first + " line " + std::to_string(where->second.second) + buffer;
        }
        // 13 characters are replaced: four digits, the colon and eight digits. The position then
        // moves to the last inserted character, so colons inside the new text, as in "a::b", are
        // not searched again.
        out.replace(pos - 4, 13, text);
        pos = pos - 4 + text.size() - 1;
    }
    return out;
}

bool read_pending_report(const std::string& folder, PendingReport& report) {
    std::string base = folder.empty() ? std::string(".") : folder;
    if (base.back() != '/') base += '/';
    std::ifstream pending(base + "crash.pending");
    // Without the mark the caller's report stays untouched; it is reset only from here on.
    if (!pending) return false;
    report = PendingReport();
    std::string line;
    while (std::getline(pending, line)) {
        // Only the first "=" separates, so a value may contain more: "title=a=b" gives "a=b".
        // Lines without one and unknown keys are ignored.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "title") report.title = value;
        else if (key == "demo") report.demo_file = value;
        else if (key == "dump") report.dump_file = value;
    }
    report.report = read_file(base + "crash.txt");
    // A mark whose "crash.txt" is missing or empty counts as no report, even though the other
    // fields may be filled.
    return !report.report.empty();
}

std::string upload_request(const std::string& host, const std::map<std::string, std::string>& extra_fields,
                           const std::string& product, const std::string& version, const std::string& user_text,
                           const std::string& error_title, const std::string& error_text,
                           const std::vector<UploadFile>& files) {
    const std::string boundary = upload_boundary;
    std::string body;
    auto field = [&](const std::string& name, const std::string& value) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    // The extra fields come first, in the map's key order, ahead of the fixed ones.
    for (const auto& [name, value] : extra_fields) field(name, value);
    field("prod", product);
    field("version", version);
    field("usertext", user_text);
    field("errortitle", error_title);
    field("errortext", error_text);
    for (const UploadFile& file : files) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + file.field + "\"; filename=\"" +
                file.file_name + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
        body.append(file.bytes.begin(), file.bytes.end());
        body += "\r\n";
    }
    // The last boundary carries two more dashes, which ends the multipart body.
    body += "--" + boundary + "--\r\n";
    // The headers are put together after the body because Content-Length needs its final size,
    // attachments included.
    return "POST " + std::string(web::dumps_path) + " HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" +
           boundary + "\r\nUser-Agent: Mozilla/4.0 (compatible; popcap)\r\nHost: " + host +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace orvex::popcap::crash
