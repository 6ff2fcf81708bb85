/*
 * Exercises the error box, the call stack text and the crash dump, mostly by comparing their exact
 * text. The tests share one working folder, from which they read back the log and the dumps, and
 * tests run in one process also share its log and name settings. Whatever kills the process or
 * spoils the log runs in a death-test child; after a crash the parent reads the dump that the
 * child left behind.
 */
#include <m/error_report.h>
#include <m/log.h>
#include <m/thread.h>

#include <gtest/gtest.h>

#include "allocation_guard.h"
#include "core_test_support.h"

#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace orvex;
using test::read_file;
using test::write_file;

namespace {

// Set up with the other globals, before main runs a test. A child that starts the program anew
// gets a folder of its own, while a merely forked one shares this folder.
const fs::path work_dir = test::enter_fresh_work_dir("report");

// Puts itself in place of the message box for its lifetime, keeps what the last call was given and
// returns a preset answer. The installed function holds this object's address, so the object must
// stay where it is, and nested boxes must end in reverse order for the right function to come
// back.
struct RecordingBox {
    std::string caption, text;
    // Stays -1 until a box is asked for, which no real button set is expected to equal.
    int buttons = -1;
    int answer;
    MessageBoxFunction previous;
    explicit RecordingBox(int answer_ = box_result_none) : answer(answer_) {
        previous = set_message_box_function([this](const std::string& c, const std::string& t, int b) {
            caption = c;
            text = t;
            buttons = b;
            return answer;
        });
    }
    ~RecordingBox() { set_message_box_function(previous); }
};

// Whether this test program carries a line table for this source file
// (built with debug information): only then can a call stack name its lines.
// Libraries linked in may bring line tables of their own, so the file's name
// is looked for in the line and string tables.
bool program_has_line_table() {
    std::ifstream in("/proc/self/exe", std::ios::binary);
    ElfW(Ehdr) header{};
    // A section table offset of zero means the program file has no section headers, so there is
    // nothing to search.
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) || header.e_shoff == 0) return false;
    std::vector<ElfW(Shdr)> sections(header.e_shnum);
    in.seekg(static_cast<std::streamoff>(header.e_shoff));
    in.read(reinterpret_cast<char*>(sections.data()),
            static_cast<std::streamsize>(sections.size() * sizeof(ElfW(Shdr))));
    // Section names are offsets into one string section; this index says which section that is.
    if (!in || header.e_shstrndx >= sections.size()) return false;
    // A section that can't be read in full gives an empty string, which simply names no file.
    const auto contents = [&](const ElfW(Shdr)& section) {
        std::string bytes(section.sh_size, '\0');
        in.seekg(static_cast<std::streamoff>(section.sh_offset));
        if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) bytes.clear();
        return bytes;
    };
    const std::string table = contents(sections[header.e_shstrndx]);
    bool has_line_table = false;
    bool names_this_file = false;
    for (const ElfW(Shdr)& section : sections) {
        if (section.sh_name >= table.size()) continue;
        const std::string name = table.c_str() + section.sh_name;
        if (name == ".debug_line") has_line_table = section.sh_size > 0;
        // Depending on the debug format, source file names sit in the line table itself or in one
        // of the string sections, so all three are searched.
        if (name == ".debug_line" || name == ".debug_line_str" || name == ".debug_str")
            names_this_file = names_this_file || contents(section).find("ErrorReportTest.cpp") != std::string::npos;
    }
    return has_line_table && names_this_file;
}

[[gnu::noinline]] void write_through_null() {
    // The pointer is volatile as well as its target, so the compiler can neither see that it is
    // null nor drop the store.
    volatile int* volatile pointer = nullptr;
    *pointer = 42;
}

// The default dump with the allocation guard raised.
void dump_without_allocating(const CrashInfo* info) {
    // Raised only inside the handler, because the child still allocates while it prepares the
    // crash.
    test::forbid_allocation();
    crash_dump_filter(info);
}

// Kept out of line so that it has a frame of its own, whose name the call stack test looks for.
[[gnu::noinline]] std::string stack_of_named_function() {
    CallStack stack;
    std::ostringstream os;
    stack.write(os);
    return os.str();
}

} // namespace

TEST(ReportError, ButtonMasks) {
    // Of these masks only 3 and 7 bring more than the OK button; the others, 5 and 2 included,
    // fall back to it.
    struct Case {
        int mask;
        int shown;
    } cases[] = {{1, box_buttons_ok}, {0, box_buttons_ok}, {3, box_buttons_retry_cancel},
                 {7, box_buttons_abort_retry_ignore}, {5, box_buttons_ok}, {2, box_buttons_ok}};
    for (const Case& c : cases) {
        // A new box for each mask starts with buttons at -1, so a value left from the case before
        // can't pass. The answer comes back unchanged even where only OK is shown.
        RecordingBox box(box_result_retry);
        EXPECT_EQ(m::report_error("msg", "Error", c.mask), box_result_retry);
        EXPECT_EQ(box.buttons, c.shown) << "mask " << c.mask;
        EXPECT_EQ(box.caption, "Error");
    }
}

TEST(ReportError, WithoutALogStreamThereAreNoRecentEntries) {
    // ctest runs every test in a process of its own, where no info record
    // has passed before this one.
    if (general_info_channel().stream()) GTEST_SKIP() << "an earlier test opened the log";
    RecordingBox box;
    m::report_error("Only this", "Error", 0, nullptr, "more");
    // Message and details are parted by one blank line, with no heading for log entries.
    EXPECT_EQ(box.text, "Only this\n\nmore");
}

TEST(ReportError, ShowsTheLastNineLogLines) {
    for (int i = 1; i <= 12; ++i) general_info_channel().record() << "line " << i << std::endl;
    RecordingBox box;
    m::report_error("Boom", "Error", 0, nullptr, "Details\n");
    std::string expected = "Boom\n\nRecent log entries (\"" + log_file_name() + "\"):\n";
    for (int i = 4; i <= 12; ++i) expected += "[] line " + std::to_string(i) + "\n";
    expected += "\nDetails\n";
    EXPECT_EQ(box.text, expected);
}

// In a process of its own (with a work folder and log file of its own): the
// long line would end every later listing of this program's log.
TEST(ReportError, AVeryLongLogLineEndsTheListing) {
    // This style starts the program anew for the child, which gives it a separate log. There the
    // 300-character line is cut after 255 characters and the listing stops, so the line logged
    // after it must not appear.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            general_info_channel().record() << "before" << std::endl;
            general_info_channel().record() << std::string(300, 'x') << std::endl;
            general_info_channel().record() << "after" << std::endl;
            RecordingBox box;
            m::report_error(nullptr, "Error", 0);
            const std::string cut = "[] " + std::string(255, 'x');
            const bool ok = box.text.find("[] before\n" + cut + "\n\n") != std::string::npos &&
                            box.text.find("after") == std::string::npos &&
                            box.text.rfind("Recent log entries", 0) == 0; // no message, no blank lines
            if (!ok) std::fprintf(stderr, "%s", box.text.c_str());
            // _Exit runs no exit handler: the child's own folder goes here.
            std::error_code ec;
            fs::current_path(work_dir.parent_path(), ec);
            fs::remove_all(work_dir, ec);
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ReportError, AFailingBoxIsLoggedAndAnsweredAsCancel) {
    // The exception must not leave report_error; for mask 7 the caller gets the abort answer
    // instead.
    MessageBoxFunction previous = set_message_box_function(
        [](const std::string&, const std::string&, int) -> int { throw std::runtime_error("no display"); });
    EXPECT_EQ(m::report_error("x", "Error", 7), box_result_abort);
    set_message_box_function(previous);
    // The entry speaks of std::exception although a std::runtime_error was thrown.
    EXPECT_NE(read_file(work_dir / log_file_name())
                  .find("[] error: m::report_error() failed with std::exception: no display\n"),
              std::string::npos);
}

TEST(MessageBox, DefaultBoxWithoutVideoIsAnsweredByNoButton) {
    EXPECT_EQ(default_box_answer(box_buttons_abort_retry_ignore), box_result_retry);
    EXPECT_EQ(default_box_answer(box_buttons_retry_cancel), box_result_retry);
    EXPECT_EQ(default_box_answer(box_buttons_ok), box_result_none);
    ::testing::internal::CaptureStderr();
    // The box that could not be shown answers none even for mask 7, unlike default_box_answer,
    // which gives retry for that button set. Its text goes to standard error instead.
    EXPECT_EQ(default_message_box("Assertion failed!", "question", 7), box_result_none);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Assertion failed!\nquestion\n[not shown]\n");
}

TEST(CallStack, NamesTheFramesOfTheCallingThread) {
    std::string text = stack_of_named_function();
    // Searching backwards from position 0 can match only there, so a result of 0 means that the
    // text starts with this heading.
    EXPECT_EQ(text.rfind("\nCallStack:\n\n", 0), 0u) << text;
    // The frame's own line: "name();", then the source place where the
    // program has a line table (none in a Release build).
    const std::size_t name = text.find("stack_of_named_function(");
    ASSERT_NE(name, std::string::npos) << text;
    // Cuts out the whole line around the name: from after the line break before it up to the next
    // one.
    const std::size_t begin = text.rfind('\n', name) + 1;
    const std::string line = text.substr(begin, text.find('\n', name) - begin);
    // With a line table the frame must name this file and a line number; without one the source
    // place may be missing, but a place that is given must still end in a number.
    const std::regex frame_line = program_has_line_table()
                                      ? std::regex(R"(.*\);  // .*ErrorReportTest\.cpp:[0-9]+)")
                                      : std::regex(R"(.*\);(  // .*:[0-9]+)?)");
    EXPECT_TRUE(std::regex_match(line, frame_line)) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n") << "a final end of line";
}

TEST(CallStack, LongTypeNamesAreShortened) {
    CallStack stack;
    // The pieces form one signature. The string type loses its traits and allocator,
    // Vector3<float> becomes Vector3F and Point3<int> becomes Point3I, while const, & and * stay.
    EXPECT_EQ(stack.shorten("f(std::__cxx11::basic_string<char, std::char_traits<char>, "
                            "std::allocator<char> > const&, orvex::math::Vector3<float>, "
                            "orvex::math::Point3<int>*)"),
              "f(string const&, Vector3F, Point3I*)");
}

TEST(Minidump, FileNamesFollowTheSettings) {
    // Without a set name this one is empty, whereas the crash dump falls back to a name made from
    // the program's.
    EXPECT_EQ(minidump_file_name(), "");
    EXPECT_EQ(crash_dump_file_name(), "orvex_ErrorReport.dmp");
    dump_name_suffix_setting = "_2";
    EXPECT_EQ(crash_dump_file_name(), "orvex_ErrorReport_2.dmp");
    // A full name wins: the suffix is still set here but no longer shows.
    dump_file_name_setting = "custom.dmp";
    EXPECT_EQ(crash_dump_file_name(), "custom.dmp");
    EXPECT_EQ(minidump_file_name(), "custom.dmp");
    // The settings are global; left set, they would send the dumps of later tests in this process
    // to another file.
    dump_file_name_setting.clear();
    dump_name_suffix_setting.clear();
}

TEST(Minidump, WritesTheFaultAndTheStackAsText) {
    // A hand-made fault, with no signal raised. The address 0x10 is printed padded to eight
    // digits.
    CrashInfo info{SIGSEGV, reinterpret_cast<const void*>(0x10)};
    fs::path p = work_dir / "test.dmp";
    ASSERT_TRUE(write_minidump(p.string(), &info));
    std::string dump = read_file(p);
    EXPECT_EQ(dump.rfind("Crash report of orvex_ErrorReport\nSignal: 11 SIGSEGV\nAddress: 0x00000010\n"
                         "\nCallStack:\n\n",
                         0),
              0u)
        << dump;
    // Writing the dump also puts the call stack into the log.
    EXPECT_NE(read_file(work_dir / log_file_name()).find("\nCallStack:\n\n"), std::string::npos);
    // A missing folder is not created; the write reports failure.
    EXPECT_FALSE(write_minidump((work_dir / "no_dir" / "x.dmp").string(), &info));
}

TEST(Minidump, AFatalSignalWritesTheCrashDump) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer keeps its own fatal-signal handlers";
#endif
    // This style forks without starting the program anew, so the child writes into the same folder
    // that the parent reads below.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Removes an earlier dump, so the text read below can only come from this child.
    fs::remove(work_dir / "orvex_ErrorReport.dmp");
    // The child must still die by the signal after the dump is written. No filter is installed
    // here, so this relies on one already being in place.
    EXPECT_EXIT(::raise(SIGSEGV), ::testing::KilledBySignal(SIGSEGV), "");
    std::string dump = read_file(work_dir / "orvex_ErrorReport.dmp");
    EXPECT_NE(dump.find("Signal: 11 SIGSEGV\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("CallStack:"), std::string::npos);
}

// Recursion that only a stack overflow ends.
volatile int overflow_depth_limit = 1 << 30;
[[gnu::noinline]] int recurse_deeply(int depth) {
    // Being volatile, the array can't be optimized away, so each level takes at least 512 bytes;
    // 2^30 levels would need 512 GiB, far more than a thread's stack.
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth >= overflow_depth_limit) return frame[0];
    // The addition after the call keeps it from being a tail call, which could be turned into a
    // loop that uses no stack.
    return recurse_deeply(depth + 1) + frame[0];
}

// A thread started through start_thread has a spare signal stack of its own:
// its stack overflow reaches the handler, which writes the dump.
TEST(Minidump, AStackOverflowOnAStartedThreadWritesTheCrashDump) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer keeps its own fatal-signal handlers";
#endif
    GTEST_FLAG_SET(death_test_style, "fast");
    const fs::path dump_file = work_dir / "overflow.dmp";
    fs::remove(dump_file);
    // The file name and filter are set in the child alone, so the parent keeps its own. Should the
    // overflow not kill the child, _Exit(4) ends it with a code that KilledBySignal does not
    // accept.
    EXPECT_EXIT(
        {
            dump_file_name_setting = dump_file.string();
            install_exception_filter(&crash_dump_filter);
            start_thread([] { recurse_deeply(0); }).join();
            std::_Exit(4);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string dump = read_file(dump_file);
    EXPECT_NE(dump.find("Signal: 11 SIGSEGV\n"), std::string::npos) << dump;
}

// The handler runs where the fault hit: maybe inside the allocator or with
// the log locked by another thread. It allocates nothing, waits for no lock
// (else the alarm would end the child with SIGALRM) and writes under the
// names prepared before.
TEST(Minidump, TheFatalSignalPathNeitherAllocatesNorWaitsForTheLog) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer keeps its own fatal-signal handlers";
#endif
    GTEST_FLAG_SET(death_test_style, "fast");
    const fs::path dump_file = work_dir / "prepared.dmp";
    fs::remove(dump_file);
    // The order inside matters: the first record opens the log before its lock is taken, and the
    // dump name is set before prepare_crash_dump so that it is the one prepared.
    EXPECT_EXIT(
        {
            general_info_channel().record() << "before the crash" << std::endl;
            dump_file_name_setting = dump_file.string();
            prepare_crash_dump();
            std::atomic<bool> locked{false};
            std::thread([&locked] {
                // Held for the rest of the child's life. The faulting thread waits for the flag
                // set next, so the fault surely comes while another thread has the log locked.
                default_log_stream()->file_buf().mutex().lock();
                locked = true;
                for (;;) ::pause();
            }).detach();
            while (!locked) std::this_thread::yield();
            install_exception_filter(&dump_without_allocating);
            write_through_null();
            std::_Exit(4);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string dump = read_file(dump_file);
    // The store went through a null pointer, hence the address of eight zeros.
    EXPECT_EQ(dump.rfind("Crash report of orvex_ErrorReport\nSignal: 11 SIGSEGV\nAddress: 0x00000000\n"
                         "\nCallStack:\n\n",
                         0),
              0u)
        << dump;
    // The first frame is the faulting one, in the program: the handler's own
    // frames are left out.
    const std::size_t first = dump.find("\nCallStack:\n\n") + 13;
    // 13 is the length of the heading searched for above, so this is the first line after it.
    const std::string first_line = dump.substr(first, dump.find('\n', first) - first);
    // On this path a frame is given as program name and hexadecimal offset, not as a source file
    // and line.
    EXPECT_TRUE(std::regex_match(first_line, std::regex(R"(\S+\(\);  // orvex_ErrorReport\+0x[0-9a-f]+)")))
        << dump;
    EXPECT_EQ(dump.substr(dump.size() - 2), "\n\n");
    const std::string log = read_file(work_dir / log_file_name());
    // The dump from its heading to the end must stand unbroken in the log, although the log's lock
    // was never released.
    EXPECT_NE(log.find(dump.substr(dump.find("\nCallStack:"))), std::string::npos)
        << "the stack is in the log as well:\n"
        << log;
}
