#pragma once
// Kernel stand-ins: clock, sleeping, file searches, renames, read-only file
// mappings, memory status, system information, debugger output, code pages.

#include <win/types.h>

#include <cstdint>
#include <string>

// ---- Clock and sleeping ---------------------------------------------------

namespace win {

// A monotonic clock in nanoseconds. GetTickCount, timeGetTime and
// QueryPerformanceCounter all read the installed one.
using ClockFunction = std::int64_t (*)();
// Installs a clock (null restores the system's monotonic clock); returns the
// previous one (null when it was the system's). For tests.
ClockFunction set_clock(ClockFunction clock);
// The current reading of the installed clock, in nanoseconds.
std::int64_t clock_nanoseconds();

// Sleep's implementation; null restores the real one. For tests that advance
// an injected clock instead of sleeping.
using SleepFunction = void (*)(DWORD milliseconds);
SleepFunction set_sleep_function(SleepFunction sleep);

} // namespace win

void Sleep(DWORD milliseconds);
DWORD GetTickCount();
DWORD timeGetTime();
// Ticks of the installed clock; the frequency is 1,000,000,000 per second.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

#define TIMERR_NOERROR 0
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);

// ---- Files ------------------------------------------------------------------

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(-1))

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// Searches a folder for names matching the last part of the pattern ('*' and
// '?' wildcards, letter case ignored; "*.*" matches every name). The folder
// part may use '/' or '\' and is itself found ignoring letter case. Entries
// come in case-insensitive name order, "." and ".." first. INVALID_HANDLE_VALUE
// (last error ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND) when nothing matches.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
// FALSE with ERROR_NO_MORE_FILES at the end.
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);

DWORD GetFileAttributesA(LPCSTR path);
BOOL DeleteFileA(LPCSTR path);
BOOL CreateDirectoryA(LPCSTR path, void* security);

// Renames without replacing: fails with ERROR_ALREADY_EXISTS when the target exists.
BOOL MoveFileA(LPCSTR from, LPCSTR to);
#define MOVEFILE_REPLACE_EXISTING 0x00000001
// With MOVEFILE_REPLACE_EXISTING the target is replaced; other flags are ignored.
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);

namespace win {

// '\' turned into '/', and every component that does not exist as written
// replaced by an existing one that differs only in ASCII letter case. The
// rest of the path stays as given once a component is missing.
std::string resolve_path_case(const std::string& path);

// A read-only mapping of a whole file.
class MappedFile {
public:
    MappedFile() = default;
    explicit MappedFile(const std::string& path) { open(path); }
    ~MappedFile() { close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;

    // False when the file cannot be opened or mapped (an empty file maps to
    // no bytes and succeeds).
    bool open(const std::string& path);
    void close();
    bool is_open() const { return open_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool open_ = false;
};

} // namespace win

// ---- Memory, system, modules -------------------------------------------------

struct MEMORYSTATUSEX {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    DWORDLONG ullTotalPhys;
    DWORDLONG ullAvailPhys;
    DWORDLONG ullTotalPageFile;
    DWORDLONG ullAvailPageFile;
    DWORDLONG ullTotalVirtual;
    DWORDLONG ullAvailVirtual;
    DWORDLONG ullAvailExtendedVirtual;
};
// From /proc/meminfo: physical memory total and available, page file = memory + swap.
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

struct PROCESS_MEMORY_COUNTERS {
    DWORD cb;
    DWORD PageFaultCount;
    SIZE_T PeakWorkingSetSize;
    SIZE_T WorkingSetSize;
    SIZE_T QuotaPeakPagedPoolUsage;
    SIZE_T QuotaPagedPoolUsage;
    SIZE_T QuotaPeakNonPagedPoolUsage;
    SIZE_T QuotaNonPagedPoolUsage;
    SIZE_T PagefileUsage;
    SIZE_T PeakPagefileUsage;
};
HANDLE GetCurrentProcess();
// Of the current process only, from /proc/self/status: working set = resident
// size, page-file usage = private anonymous memory plus its swapped part.
BOOL GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD size);

struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    void* lpMinimumApplicationAddress;
    void* lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
void GetSystemInfo(SYSTEM_INFO* info);

#define VER_PLATFORM_WIN32_NT 2
struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
// The kernel release: major, minor and patch as the build number; the
// service-pack text holds the system name and release. Platform NT.
BOOL GetVersionExA(OSVERSIONINFOA* info);

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
// The program's path for a null module; 0 otherwise or when it does not fit.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

namespace win {
// The program's own path and its folder (no trailing '/').
const std::string& program_path();
const std::string& program_folder();
} // namespace win

// ---- Debugger -----------------------------------------------------------------

// Writes the text to the "debug" log channel (info level).
void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);
// True when a tracer (debugger) is attached to the process.
BOOL IsDebuggerPresent();
void DebugBreak();

// ---- Code pages ---------------------------------------------------------------
// The system code pages (CP_ACP, CP_OEMCP) are UTF-8 here, as is every page
// but 1251, which keeps its Cyrillic meaning as in the core library; wide text
// is one code point per wchar_t.

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008

UINT GetACP();
UINT GetOEMCP();
// Length -1 means NUL-terminated (the terminator is converted too). A zero
// output size asks for the needed size. Invalid bytes become U+FFFD unless
// MB_ERR_INVALID_CHARS is given, which fails with ERROR_NO_UNICODE_TRANSLATION.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out, int outSize);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR out, int outSize,
                        LPCSTR defaultChar, BOOL* usedDefault);

namespace win {
// UTF-8 ↔ wide; invalid bytes become U+FFFD, code points that UTF-8 cannot
// carry (surrogates, above U+10FFFF) become U+FFFD.
std::wstring utf8_to_wide(const std::string& text);
std::string wide_to_utf8(const std::wstring& text);
bool is_valid_utf8(const char* text, std::size_t length);
// Windows-1251 bytes to UTF-8.
std::string cp1251_to_utf8(const std::string& text);
} // namespace win
