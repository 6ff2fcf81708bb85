/*
 * Implements a set of Windows kernel calls on top of POSIX, procfs and the orvex library. Failing
 * calls mostly leave a Windows code in a per-thread error slot, translated from errno where a
 * system call failed. Clock functions all read clock_nanoseconds, so an installed clock moves them
 * together. File calls turn backslashes into slashes, and those that look for an existing file
 * also match its name without regard to case. Memory figures come from procfs text, and the
 * program path found once here serves the module name call and the library loader.
 */
#include <win/kernel.h>

#include <m/clock.h>
#include <m/file_system.h>
#include <m/log.h>
#include <m/text.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// One slot per thread, so a failure on one thread does not overwrite the code another thread is
// about to read.
thread_local DWORD last_error = 0;

DWORD error_of_errno(int e) {
    switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_ACCESS_DENIED;
    }
}

// Call this straight after the failing system call: any library call in between, even a close, may
// change errno.
void set_errno_error() { last_error = error_of_errno(errno); }

} // namespace

DWORD GetLastError() { return last_error; }
void SetLastError(DWORD code) { last_error = code; }

// ---- Clock -------------------------------------------------------------------

namespace win {

namespace {
std::atomic<ClockFunction> installed_clock{nullptr};
std::atomic<SleepFunction> installed_sleep{nullptr};
} // namespace

// Returns the clock that was installed before, so a caller can restore it; nullptr brings back the
// system ticks.
ClockFunction set_clock(ClockFunction clock) { return installed_clock.exchange(clock); }

std::int64_t clock_nanoseconds() {
    if (ClockFunction clock = installed_clock.load()) return clock();
    // The frequency is read once and kept, on the first call that finds no installed clock.
    static const std::uint64_t frequency = orvex::tick_frequency();
    std::uint64_t ticks = orvex::precise_ticks();
    if (frequency == 1000000000u) return static_cast<std::int64_t>(ticks);
    // The product needs 128 bits. At 3 GHz, ticks * 1000000000 would pass 64 bits after about six
    // seconds of ticks, while the quotient still fits.
    return static_cast<std::int64_t>(static_cast<unsigned __int128>(ticks) * 1000000000u / frequency);
}

SleepFunction set_sleep_function(SleepFunction sleep) { return installed_sleep.exchange(sleep); }

} // namespace win

void Sleep(DWORD milliseconds) {
    // An installed function replaces the wait completely and also receives 0, which otherwise only
    // yields the processor.
    if (win::SleepFunction sleep = win::installed_sleep.load()) return sleep(milliseconds);
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The cast keeps the low 32 bits, so the count wraps to 0 after 2^32 ms, about 49.7 days. Callers
// should compare times by unsigned subtraction.
DWORD GetTickCount() { return static_cast<DWORD>(win::clock_nanoseconds() / 1000000); }
DWORD timeGetTime() { return GetTickCount(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    count->QuadPart = win::clock_nanoseconds();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    // Must match the unit of QueryPerformanceCounter, which counts nanoseconds whatever the real
    // tick frequency is.
    frequency->QuadPart = 1000000000;
    return TRUE;
}

UINT timeBeginPeriod(UINT) { return TIMERR_NOERROR; }
UINT timeEndPeriod(UINT) { return TIMERR_NOERROR; }

// ---- Paths ---------------------------------------------------------------------

namespace {

// Folds only ASCII letters; other bytes, such as those of UTF-8 Cyrillic letters, must be
// identical to match.
bool iequal(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Orders names by their ASCII-lowered bytes, a prefix before the longer name. The unsigned
// comparison puts bytes from 0x80 up after ASCII. Names that differ only in case fall through to a
// < b, so "File" comes before "file" and the order stays fixed.
bool ci_less(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char x = lower(a[i]), y = lower(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// lstat does not follow links, so a symbolic link counts as existing even when its target is gone.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace

namespace win {

// Finds the on-disk spelling of a path by walking it component by component. With "data/Maps" on
// disk, "Data\MAPS" first becomes "Data/MAPS"; "Data" is missing, so the current folder is listed
// and "data" taken, then "data" is listed and yields "Maps". A path that exists as given is
// returned after the slash change alone. If several entries match, the first one the folder
// listing gives wins.
std::string resolve_path_case(const std::string& given) {
    std::string path = slashes(given);
    if (path.empty() || exists(path)) return path;
    std::string result;
    std::size_t pos = 0;
    if (path[0] == '/') {
        result = "/";
        pos = 1;
    }
    // Set once a component has no match. The remaining components are then appended as given,
    // without further lookups, so the result still names a path that can be reported as not found.
    bool lost = false;
    while (pos <= path.size()) {
        std::size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        std::string part = path.substr(pos, next - pos);
        if (!part.empty()) {
            std::string base = result.empty() ? "." : result;
            std::string candidate = (result.empty() || result.back() == '/' ? result : result + "/") + part;
            // An exact spelling is preferred over a listing, and "." and ".." are kept as they
            // are.
            if (!lost && !exists(candidate) && part != "." && part != "..") {
                bool found = false;
                if (DIR* dir = ::opendir(base.c_str())) {
                    while (dirent* e = ::readdir(dir)) {
                        if (iequal(e->d_name, part)) {
                            candidate = (result.empty() || result.back() == '/' ? result : result + "/") +
                                        e->d_name;
                            found = true;
                            break;
                        }
                    }
                    ::closedir(dir);
                }
                if (!found) lost = true;
            }
            result = candidate;
        }
        // Keeps a trailing slash: in "a/" the separator is at 1 and the size is 2, so the slash is
        // added back. Repeated slashes inside the path collapse, because empty parts are skipped.
        if (next < path.size() && next + 1 == path.size()) result += '/';
        pos = next + 1;
    }
    return result;
}

} // namespace win

// ---- File searches ------------------------------------------------------------------

namespace {

struct FoundEntry {
    orvex::FoundFile file;
    std::string path;
};

// The object behind a search handle. It holds a snapshot taken by FindFirstFileA, so files created
// or deleted later do not change the list; next is the index of the entry to hand out next.
struct FindSearch {
    std::vector<FoundEntry> entries;
    std::size_t next = 0;
};

void fill_find_data(const FoundEntry& entry, WIN32_FIND_DATAA* data) {
    std::memset(data, 0, sizeof(*data));
    const orvex::FoundFile& f = entry.file;
    DWORD attrs = f.is_folder ? FILE_ATTRIBUTE_DIRECTORY : 0;
    // A leading dot stands in for the hidden attribute, except for the "." and ".." entries.
    if (!f.name.empty() && f.name[0] == '.' && f.name != "." && f.name != "..") attrs |= FILE_ATTRIBUTE_HIDDEN;
    if (::access(entry.path.c_str(), W_OK) != 0) attrs |= FILE_ATTRIBUTE_READONLY;
    // The normal attribute is given only when no other one applies.
    data->dwFileAttributes = attrs ? attrs : FILE_ATTRIBUTE_NORMAL;
    // The 64-bit size is split into two 32-bit halves: 4294967301 bytes become high 1 and low 5.
    // The write time below is split the same way and also fills the creation and access times.
    data->nFileSizeHigh = static_cast<DWORD>(f.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(f.size);
    auto t = static_cast<std::uint64_t>(f.write_time);
    data->ftLastWriteTime = FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    data->ftCreationTime = data->ftLastWriteTime;
    data->ftLastAccessTime = data->ftLastWriteTime;
    // snprintf cuts a name that is too long for the field and still terminates it.
    std::snprintf(data->cFileName, sizeof(data->cFileName), "%s", f.name.c_str());
}

} // namespace

// Splits the pattern at its last slash: "Save\*.dat" searches folder "Save" for "*.dat", and a
// pattern without a slash searches ".". All matches are collected and sorted up front, and the
// first is returned at once. On success the caller owns the handle and must pass it to FindClose.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
    if (!pattern || !data || !*pattern) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string path = slashes(pattern);
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string mask = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string real_folder = win::resolve_path_case(folder);
    struct stat st;
    if (::stat(real_folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_unique<FindSearch>();
    // The root folder already ends in a slash, so it is joined without a second one.
    orvex::FileFinder finder(real_folder == "/" ? "/" + mask : real_folder + "/" + mask,
                             orvex::FileFinder::folders | orvex::FileFinder::files);
    for (auto it = finder.begin(); it != finder.end(); ++it) search->entries.push_back({*it, it.path()});
    // Puts "." first and ".." second, then the rest without regard to case, so the order does not
    // depend on how the file system lists the folder.
    std::sort(search->entries.begin(), search->entries.end(), [](const FoundEntry& a, const FoundEntry& b) {
        auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
        if (rank(a.file.name) != rank(b.file.name)) return rank(a.file.name) < rank(b.file.name);
        return ci_less(a.file.name, b.file.name);
    });
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    fill_find_data(search->entries[0], data);
    // Entry 0 has just been delivered, so FindNextFileA continues at 1.
    search->next = 1;
    return search.release();
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
    if (!handle || handle == INVALID_HANDLE_VALUE || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Any other non-null value is taken as a FindSearch without a check, so the handle must come
    // from FindFirstFileA and not have been closed yet.
    auto* search = static_cast<FindSearch*>(handle);
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    fill_find_data(search->entries[search->next++], data);
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    if (!handle || handle == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete static_cast<FindSearch*>(handle);
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path) {
    if (!path) return INVALID_FILE_ATTRIBUTES;
    std::string real = win::resolve_path_case(path);
    struct stat st;
    // stat follows links, unlike the check inside resolve_path_case, so a link with no target
    // fails here with a not-found error.
    if (::stat(real.c_str(), &st) != 0) {
        set_errno_error();
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attrs = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
    if (::access(real.c_str(), W_OK) != 0) attrs |= FILE_ATTRIBUTE_READONLY;
    return attrs ? attrs : FILE_ATTRIBUTE_NORMAL;
}

BOOL DeleteFileA(LPCSTR path) {
    if (!path) return FALSE;
    if (::unlink(win::resolve_path_case(path).c_str()) != 0) {
        set_errno_error();
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, void*) {
    if (!path) return FALSE;
    // The mode 0777 is reduced by the umask of the process.
    if (::mkdir(slashes(path).c_str(), 0777) != 0) {
        set_errno_error();
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileA(LPCSTR from, LPCSTR to) { return MoveFileExA(from, to, 0); }

// Only the source is matched without regard to case; the target keeps the spelling given, apart
// from its slashes. With the replace flag, rename overwrites an existing target file. Without it,
// the reported error depends on the errno that rename_no_replace leaves.
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    if (!from || !to) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string source = win::resolve_path_case(from);
    std::string target = slashes(to);
    if (flags & MOVEFILE_REPLACE_EXISTING) {
        if (::rename(source.c_str(), target.c_str()) != 0) {
            set_errno_error();
            return FALSE;
        }
        return TRUE;
    }
    if (!orvex::rename_no_replace(source, target)) {
        set_errno_error();
        return FALSE;
    }
    return TRUE;
}

// ---- Mapped files -----------------------------------------------------------------

namespace win {

// Takes over the mapping and empties the source, so that a later close() on the source does not
// unmap memory this object now owns.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(other.data_), size_(other.size_), open_(other.open_) {
    other.data_ = nullptr;
    other.size_ = 0;
    other.open_ = false;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        // Releasing the current mapping first means the swaps hand the source an empty state.
        // Without the self check, assigning an object to itself would unmap its own data.
        close();
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(open_, other.open_);
    }
    return *this;
}

// Maps a regular file read-only. The previous mapping is dropped first, so after a failed open the
// object is closed and does not still show the old file.
bool MappedFile::open(const std::string& path) {
    close();
    int fd = ::open(resolve_path_case(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        set_errno_error();
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    size_ = static_cast<std::size_t>(st.st_size);
    // mmap rejects a length of 0, so an empty file counts as open with null data and size 0.
    // Readers must test the open state, not the pointer.
    if (size_ > 0) {
        void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            // errno has to be saved before the descriptor is closed, as close may overwrite it.
            set_errno_error();
            ::close(fd);
            size_ = 0;
            return false;
        }
        // The mapping stays valid after the descriptor is closed, so no descriptor needs to be
        // kept.
        data_ = static_cast<const std::uint8_t*>(p);
    }
    ::close(fd);
    open_ = true;
    return true;
}

void MappedFile::close() {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    open_ = false;
}

} // namespace win

// ---- Memory and system --------------------------------------------------------------

namespace {

// The "Key:   123 kB" values of a procfs file, read once (each read of
// /proc/meminfo or a status file makes the kernel gather every value).
class ProcValues {
public:
    // A file that cannot be opened leaves the text empty, so each lookup then gives -1. Reading
    // goes on until end of file, as one read may return only part; an interrupted read is
    // repeated, and any other error ends with what was read so far.
    explicit ProcValues(const char* file) {
        const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                text_.append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
        ::close(fd);
    }

    // In bytes; -1 when missing.
    long long operator[](const char* key) const {
        const std::size_t n = std::strlen(key);
        for (std::size_t start = 0; start < text_.size();) {
            std::size_t end = text_.find('\n', start);
            if (end == std::string::npos) end = text_.size();
            const std::string_view line(text_.data() + start, end - start);
            // The colon must follow the key directly, so "Swap" does not match "SwapTotal:". The
            // size test comes first because line[n] is read.
            if (line.size() > n && line.compare(0, n, key) == 0 && line[n] == ':') {
                long long v = std::strtoll(std::string(line.substr(n + 1)).c_str(), nullptr, 10);
                // strtoll skips the blanks and stops at the unit: "MemTotal:   2048 kB" gives 2048
                // * 1024 = 2097152. A value without "kB" is returned unscaled.
                if (line.find("kB") != std::string_view::npos) v *= 1024;
                return v;
            }
            start = end + 1;
        }
        return -1;
    }

private:
    std::string text_;
};

} // namespace

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
    if (!status) return FALSE;
    const ProcValues meminfo("/proc/meminfo");
    long long total = meminfo["MemTotal"];
    long long avail = meminfo["MemAvailable"];
    // Falls back to free memory where the kernel does not report an available figure.
    if (avail < 0) avail = meminfo["MemFree"];
    // Rejecting a total of 0 here also protects the division below.
    if (total <= 0 || avail < 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    long long swap_total = std::max(0LL, meminfo["SwapTotal"]);
    long long swap_free = std::max(0LL, meminfo["SwapFree"]);
    // With 16000 in total and 4000 available this is 100 - 25 = 75 percent in use.
    status->dwMemoryLoad = static_cast<DWORD>(100 - avail * 100 / total);
    status->ullTotalPhys = static_cast<DWORDLONG>(total);
    status->ullAvailPhys = static_cast<DWORDLONG>(avail);
    status->ullTotalPageFile = static_cast<DWORDLONG>(total + swap_total);
    status->ullAvailPageFile = static_cast<DWORDLONG>(avail + swap_free);
    status->ullTotalVirtual = 1ull << 47;
    long long vm = ProcValues("/proc/self/status")["VmSize"];
    status->ullAvailVirtual = status->ullTotalVirtual - static_cast<DWORDLONG>(std::max(0LL, vm));
    status->ullAvailExtendedVirtual = 0;
    return TRUE;
}

// A fixed marker, not a real handle: GetProcessMemoryInfo accepts this value alone, so it needs no
// closing.
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }

BOOL GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD size) {
    if (process != GetCurrentProcess() || !counters || size < sizeof(PROCESS_MEMORY_COUNTERS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const ProcValues own("/proc/self/status");
    long long rss = own["VmRSS"];
    if (rss < 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::memset(counters, 0, sizeof(*counters));
    counters->cb = sizeof(*counters);
    counters->WorkingSetSize = static_cast<SIZE_T>(rss);
    // VmHWM may be missing and read as -1; the maximum then gives the current size, and the peak
    // is never below it.
    counters->PeakWorkingSetSize = static_cast<SIZE_T>(std::max(rss, own["VmHWM"]));
    long long anon = std::max(0LL, own["RssAnon"]);
    long long swap = std::max(0LL, own["VmSwap"]);
    // Counts anonymous memory in RAM plus what has been swapped out; a missing value adds 0.
    counters->PagefileUsage = static_cast<SIZE_T>(anon + swap);
    counters->PeakPagefileUsage = counters->PagefileUsage;
    return TRUE;
}

void GetSystemInfo(SYSTEM_INFO* info) {
    if (!info) return;
    std::memset(info, 0, sizeof(*info));
    long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    info->dwNumberOfProcessors = cpus > 0 ? static_cast<DWORD>(cpus) : 1;
    info->dwPageSize = static_cast<DWORD>(::sysconf(_SC_PAGESIZE));
    info->dwAllocationGranularity = 65536;
    // Sets one bit per processor: 8 processors give (1 << 8) - 1 = 255. Shifting a 64-bit value by
    // 64 is undefined, so 64 or more take the all-ones mask instead.
    info->dwActiveProcessorMask =
        info->dwNumberOfProcessors >= 64 ? ~DWORD_PTR(0) : (DWORD_PTR(1) << info->dwNumberOfProcessors) - 1;
    info->wProcessorArchitecture = 9; // x64
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
    if (!info) return FALSE;
    utsname u;
    if (::uname(&u) != 0) return FALSE;
    unsigned major = 0, minor = 0, patch = 0;
    // Parses the kernel release: "5.15.0-91" gives 5, 15 and 0. Numbers that do not parse stay 0.
    std::sscanf(u.release, "%u.%u.%u", &major, &minor, &patch);
    info->dwMajorVersion = major;
    info->dwMinorVersion = minor;
    info->dwBuildNumber = patch;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::string text = std::string(u.sysname) + " " + u.release;
    // Cut to one less than the field, which leaves room for the terminator copied below.
    text.resize(std::min(text.size(), sizeof(info->szCSDVersion) - 1));
    std::memcpy(info->szCSDVersion, text.c_str(), text.size() + 1);
    return TRUE;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

namespace win {

// Looked up on the first call and kept for the life of the process, so the returned reference
// stays valid.
const std::string& program_path() {
    static const std::string path = [] {
        orvex::PathBuffer buf;
        orvex::module_file_name(buf);
        return buf.str();
    }();
    return path;
}

// "/opt/app/run" gives "/opt/app", "/run" gives "/", and a path without a slash gives ".".
const std::string& program_folder() {
    static const std::string folder = [] {
        const std::string& p = program_path();
        std::size_t slash = p.rfind('/');
        if (slash == std::string::npos) return std::string(".");
        return slash == 0 ? std::string("/") : p.substr(0, slash);
    }();
    return folder;
}

} // namespace win

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    const std::string& path = win::program_path();
    if (module || !buffer || size == 0 || path.empty()) return 0;
    // With a 10-character path and size 10, 9 characters and a terminator are written and 10 is
    // returned. A complete copy returns a length below size, so a result equal to size means the
    // path was cut.
    if (path.size() + 1 > size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

// ---- Debugger -------------------------------------------------------------------

namespace {

orvex::LogChannel& debug_channel() {
    static orvex::LogChannel channel("debug", orvex::log_info);
    return channel;
}

} // namespace

void OutputDebugStringA(LPCSTR text) {
    if (!text) return;
    // Trailing line ends are removed because the log line gets its own below.
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    ORVEX_LOG(debug_channel()) << line << std::endl;
}

void OutputDebugStringW(LPCWSTR text) {
    // Must be tested before the conversion, which builds a std::wstring from the pointer.
    if (!text) return;
    OutputDebugStringA(win::wide_to_utf8(text).c_str());
}

// The kernel reports the process id of an attached tracer in this field, and 0 when there is none.
BOOL IsDebuggerPresent() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 10, "TracerPid:") == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
    return FALSE;
}

void DebugBreak() {
    // Without a tracer to catch it, SIGTRAP would by default end the process, so the call then
    // does nothing.
    if (IsDebuggerPresent()) std::raise(SIGTRAP);
}
