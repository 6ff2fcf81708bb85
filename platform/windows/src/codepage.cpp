/*
 * Converts between narrow and wide text behind the Windows code page calls, leaving the actual
 * decoding and encoding to orvex::widen and orvex::narrow. The two API converters take the same
 * path: check the arguments, settle the input length, pick the page through core_page, convert
 * into a temporary string, then report its size or copy it out. A failure returns 0 with the
 * reason left in SetLastError.
 */
#include <win/kernel.h>

#include <m/text.h>

#include <algorithm>
#include <cstring>

namespace {

// Windows-1251 asked for by number keeps its meaning; every other code page is UTF-8.
unsigned core_page(UINT code_page) {
    return code_page == 1251 ? orvex::code_page_1251 : orvex::code_page_utf8;
}

std::size_t count_of(const std::string& text, const char* what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

} // namespace

namespace win {

std::wstring utf8_to_wide(const std::string& text) { return orvex::widen(text, orvex::code_page_utf8); }
std::string wide_to_utf8(const std::wstring& text) { return orvex::narrow(text, orvex::code_page_utf8); }

// Valid when decoding gives no replacement characters beyond those written in the text.
bool is_valid_utf8(const char* text, std::size_t length) {
    std::string s(text, length);
    std::wstring wide = utf8_to_wide(s);
    // Text that itself holds EF BF BD once decodes to one U+FFFD and passes, 1 == 1. A malformed
    // byte that decodes to a second one makes it 2 against 1, and the text fails.
    return static_cast<std::size_t>(std::count(wide.begin(), wide.end(), L'\xFFFD')) == count_of(s, "\xEF\xBF\xBD");
}

std::string cp1251_to_utf8(const std::string& text) {
    return wide_to_utf8(orvex::widen(text, orvex::code_page_1251));
}

} // namespace win

UINT GetACP() { return CP_UTF8; }
UINT GetOEMCP() { return CP_UTF8; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out, int outSize) {
    if (!text || outSize < 0 || (outSize > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A negative length means null-terminated text, and the + 1 converts the terminator as well:
    // "abc" gives n = 4. An explicit length adds nothing, so the output then has no terminator
    // unless the input included one.
    std::size_t n = length < 0 ? std::strlen(text) + 1 : static_cast<std::size_t>(length);
    unsigned page = core_page(codePage);
    if ((flags & MB_ERR_INVALID_CHARS) && page == orvex::code_page_utf8 && !win::is_valid_utf8(text, n)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    std::wstring wide = orvex::widen(std::string_view(text, n), page);
    // Size query: nothing is written, and the result is the room in wchar_t units that the real
    // call needs.
    if (outSize == 0) return static_cast<int>(wide.size());
    if (wide.size() > static_cast<std::size_t>(outSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, wide.data(), wide.size() * sizeof(wchar_t));
    return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR text, int length, LPSTR out, int outSize, LPCSTR,
                        BOOL* usedDefault) {
    if (!text || outSize < 0 || (outSize > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t n = length < 0 ? std::wcslen(text) + 1 : static_cast<std::size_t>(length);
    std::string narrow = orvex::narrow(std::wstring_view(text, n), core_page(codePage));
    if (usedDefault) *usedDefault = FALSE;
    if (outSize == 0) return static_cast<int>(narrow.size());
    if (narrow.size() > static_cast<std::size_t>(outSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, narrow.data(), narrow.size());
    return static_cast<int>(narrow.size());
}
