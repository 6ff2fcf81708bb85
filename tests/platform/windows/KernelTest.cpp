/*
 * Checks the Windows kernel calls as they behave on Linux: clocks, file search, moving and mapping
 * files, system figures, code pages and debug output. File tests work in a temporary folder of
 * their own, which is removed when the test ends. The clock and sleep hooks are shared by the
 * whole program, so the test that replaces them also puts them back. Failures are checked through
 * GetLastError right after the failing call, before another call can change it.
 */
#include <win/kernel.h>

#include <m/log.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Nanoseconds; fake_sleep turns its milliseconds into these, so no real time passes.
std::int64_t fake_now = 0;
std::int64_t fake_clock() { return fake_now; }
void fake_sleep(DWORD ms) { fake_now += static_cast<std::int64_t>(ms) * 1000000; }

class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/bv-kernel-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path + "/" + name, std::ios::binary) << text;
    }
    std::string path;
};

// Gathers the names in the order the search gives them. A search that finds nothing returns an
// empty list, with no check of the error.
std::vector<std::string> find_all(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(data.cFileName);
    while (FindNextFileA(h, &data));
    // The search has to end because the names ran out, not because of some other error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    FindClose(h);
    return names;
}

} // namespace

TEST(WinClock, AllTimersReadTheInjectedClock) {
    fake_now = 5'123'456'789;
    win::set_clock(&fake_clock);
    EXPECT_EQ(GetTickCount(), 5123u);
    EXPECT_EQ(timeGetTime(), 5123u);
    LARGE_INTEGER count, freq;
    ASSERT_TRUE(QueryPerformanceCounter(&count));
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    EXPECT_EQ(count.QuadPart, 5'123'456'789);
    EXPECT_EQ(freq.QuadPart, 1'000'000'000);
    // This adds 5,000,000,000 ms. The total of 5,000,005,123 is past 2^32, so the tick count
    // becomes 5,000,005,123 - 4,294,967,296 = 705,037,827.
    fake_now += 1'000'000'000LL * 5000000; // past 2^32 ms: the tick count wraps
    EXPECT_EQ(GetTickCount(), static_cast<DWORD>((5'123'456'789 / 1000000 + 5'000'000'000LL) & 0xFFFFFFFF));
    // An injected sleep advances the injected clock.
    EXPECT_EQ(win::set_sleep_function(&fake_sleep), nullptr);
    DWORD before = GetTickCount();
    Sleep(250);
    // Unsigned subtraction gives the right distance even when the count wraps in between.
    EXPECT_EQ(GetTickCount() - before, 250u);
    EXPECT_EQ(win::set_sleep_function(nullptr), &fake_sleep);
    // Null brings back the real clock, so later tests do not run on the frozen one.
    EXPECT_EQ(win::set_clock(nullptr), &fake_clock);
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    QueryPerformanceCounter(&b);
    EXPECT_LE(a.QuadPart, b.QuadPart);
}

TEST(WinFind, MatchesIgnoringCaseInNameOrder) {
    TempFolder t;
    t.write("beta.txt", "b");
    t.write("Alpha.TXT", "aaaa");
    t.write("gamma.dat", "");
    fs::create_directory(t.path + "/Sub");
    t.write("Sub/Inner.Xml", "<x/>");

    EXPECT_EQ(find_all(t.path + "/*.txt"), (std::vector<std::string>{"Alpha.TXT", "beta.txt"}));
    // A backslash separates folders too, and the question mark stands for one character.
    EXPECT_EQ(find_all(t.path + "\\?ETA.TXT"), (std::vector<std::string>{"beta.txt"}));
    // As on Windows, this pattern also takes names without a dot, such as Sub, and lists the two
    // dot entries.
    EXPECT_EQ(find_all(t.path + "/*.*"),
              (std::vector<std::string>{".", "..", "Alpha.TXT", "beta.txt", "gamma.dat", "Sub"}));
    // The folder part is found ignoring case too.
    EXPECT_EQ(find_all(t.path + "/SUB/*.xml"), (std::vector<std::string>{"Inner.Xml"}));

    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((t.path + "/alpha.txt").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 4u);
    EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    h = FindFirstFileA((t.path + "/sub").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);

    EXPECT_EQ(FindFirstFileA((t.path + "/*.png").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A missing folder is told apart from a folder in which nothing matches.
    EXPECT_EQ(FindFirstFileA((t.path + "/nowhere/*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(WinFiles, MoveNeverReplacesUnlessAsked) {
    TempFolder t;
    t.write("a", "first");
    t.write("b", "second");
    // The refused move must leave both files as they were; the steps below rely on "a" still being
    // there.
    EXPECT_FALSE(MoveFileA((t.path + "/a").c_str(), (t.path + "/b").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileA((t.path + "/a").c_str(), (t.path + "/c").c_str()));
    EXPECT_TRUE(MoveFileExA((t.path + "/c").c_str(), (t.path + "/b").c_str(), MOVEFILE_REPLACE_EXISTING));
    std::ifstream in(t.path + "/b");
    std::string text;
    in >> text;
    // The text went from "a" by way of "c" into "b", replacing "second".
    EXPECT_EQ(text, "first");
    EXPECT_EQ(GetFileAttributesA((t.path + "/a").c_str()), INVALID_FILE_ATTRIBUTES);
    // The capital letter still finds the file "b".
    EXPECT_EQ(GetFileAttributesA((t.path + "/B").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
}

TEST(WinFiles, ReadOnlyMapping) {
    TempFolder t;
    t.write("data.bin", std::string("\x01\x02\x03", 3));
    t.write("empty", "");
    win::MappedFile file;
    ASSERT_TRUE(file.open(t.path + "/DATA.BIN"));
    ASSERT_EQ(file.size(), 3u);
    EXPECT_EQ(file.data()[2], 3);
    // The mapping passes to the new object and the old one counts as closed, so only one of them
    // releases it.
    win::MappedFile moved = std::move(file);
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(moved.data()[0], 1);
    // mmap refuses a length of zero, so an empty file needs its own path to count as open.
    win::MappedFile empty(t.path + "/empty");
    EXPECT_TRUE(empty.is_open());
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_FALSE(win::MappedFile(t.path + "/missing").is_open());
    EXPECT_FALSE(win::MappedFile(t.path).is_open()) << "a folder is not mapped";
}

TEST(WinSystem, MemoryAndProcessorsFromProcfs) {
    MEMORYSTATUSEX status{};
    // Windows structures of this kind carry their own size, which the caller fills in before the
    // call.
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_GT(status.ullTotalPhys, 0u);
    EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    // The values that do not move, against the files read here.
    const auto kb_value = [](const char* file, const std::string& key) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(key + ":", 0) == 0) return std::stoull(line.substr(key.size() + 1)) * 1024;
        return 0ull;
    };
    const unsigned long long total = kb_value("/proc/meminfo", "MemTotal");
    EXPECT_EQ(status.ullTotalPhys, total);
    // The page file total is the memory and the swap space together.
    EXPECT_EQ(status.ullTotalPageFile, total + kb_value("/proc/meminfo", "SwapTotal"));
    EXPECT_LT(status.ullAvailVirtual, status.ullTotalVirtual);
    PROCESS_MEMORY_COUNTERS counters{};
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters));
    EXPECT_GT(counters.WorkingSetSize, 0u);
    EXPECT_GE(counters.PeakWorkingSetSize, counters.WorkingSetSize);
    EXPECT_GT(counters.PagefileUsage, 0u); // this program's own anonymous pages
    EXPECT_LE(counters.PagefileUsage, counters.PeakWorkingSetSize + kb_value("/proc/self/status", "VmSwap"));
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_GE(info.dwNumberOfProcessors, 1u);
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionExA(&version));
    EXPECT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_GT(version.dwMajorVersion, 0u);
    char path[4096];
    ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
    EXPECT_EQ(std::string(path), win::program_path());
}

TEST(WinCodePages, SystemCodePagesAreUtf8) {
    // Six Cyrillic letters, a space, one character beyond the 16-bit range and an exclamation
    // mark. On Linux wchar_t has 32 bits, so that character takes one element and not a surrogate
    // pair.
    const char text[] = "Привет \xF0\x9F\x8E\xB2!";
    wchar_t wide[32];
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 32);
    ASSERT_EQ(n, 10); // nine characters and the terminator
    EXPECT_EQ(wide[0], L'\x41F');
    EXPECT_EQ(wide[7], static_cast<wchar_t>(0x1F3B2));
    // With no buffer the call returns the size needed.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0), 10);
    char back[64];
    // The byte count includes the terminator: 12 + 1 + 4 + 1 + 1 = 19.
    ASSERT_EQ(WideCharToMultiByte(CP_OEMCP, 0, wide, -1, back, sizeof back, nullptr, nullptr),
              static_cast<int>(sizeof text));
    EXPECT_STREQ(back, text);
    // Windows-1251 named by number keeps its meaning, as in the core library.
    ASSERT_EQ(WideCharToMultiByte(1251, 0, wide, 6, back, sizeof back, nullptr, nullptr), 6);
    EXPECT_EQ(std::string(back, 6), "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(MultiByteToWideChar(1251, 0, "\xB8", 1, wide, 32), 1);
    EXPECT_EQ(wide[0], L'\x451');
    // The last byte begins a two byte sequence that never ends. The strict flag makes that an
    // error; without it, the call below puts U+FFFD in its place.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3", 2, wide, 32), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xC3", 2, wide, 32), 2);
    EXPECT_EQ(wide[1], L'\xFFFD');
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, wide, 2), 0) << "too small";
    EXPECT_EQ(win::cp1251_to_utf8("\xCF\xF0\xE8\xE2\xE5\xF2, \xB8\xEB\xEA\xE0"), "Привет, ёлка");
    // Half a surrogate pair is no character, so it becomes the UTF-8 form of U+FFFD.
    EXPECT_EQ(win::wide_to_utf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}

TEST(WinDebugger, OutputGoesToTheDebugChannel) {
    OutputDebugStringA("first debug line\n");
    OutputDebugStringW(L"второй");
    // The log is read back while its stream still exists, so both lines must have reached the file
    // by now.
    std::ifstream in(orvex::default_log_stream()->file_buf().file_name());
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("[debug] first debug line\n"), std::string::npos) << all;
    // The second text was sent without a newline, yet its line has to end with one.
    EXPECT_NE(all.find("[debug] второй\n"), std::string::npos) << all;
}
