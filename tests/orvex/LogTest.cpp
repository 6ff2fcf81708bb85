#include <m/log.h>
#include <m/file_system.h>

#include <gtest/gtest.h>

#include "core_test_support.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <future>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace orvex;
using test::read_file;
using test::write_file;

namespace {

const fs::path work_dir = test::enter_fresh_work_dir("log");

// A log file of the test's own, reached by channels through a factory.
LogStream* test_stream = nullptr;
LogStream* test_stream_factory() { return test_stream; }

struct TestLog {
    fs::path path;
    LogFileBuf buf;
    LogStream stream;
    explicit TestLog(const std::string& name)
        : path(work_dir / name), stream(buf, path.string(), std::ios_base::trunc) {
        test_stream = &stream;
    }
    ~TestLog() { test_stream = nullptr; }
    std::string text() { return read_file(path); }
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { reset_log_settings(); }
    void TearDown() override { reset_log_settings(); }
};

} // namespace

TEST_F(LogTest, RaiseAndLowerOnlyMoveLimitsOneWay) {
    LogSettings s;
    s.lower(log_error | log_info, 3);
    EXPECT_EQ(s.limits[0], 2);
    EXPECT_EQ(s.limits[1], INT_MAX);
    EXPECT_EQ(s.limits[2], 2);
    s.lower(log_error, 10); // already lower
    EXPECT_EQ(s.limits[0], 2);
    s.raise(log_error, 1); // already higher
    EXPECT_EQ(s.limits[0], 2);
    s.raise(log_error, 7);
    EXPECT_EQ(s.limits[0], 7);
    s.lower(log_all_levels, static_cast<int>(0x80000001));
    for (int limit : s.limits) EXPECT_EQ(limit, INT_MIN);
}

// Filtering: the configuration text applied after the entry function closed
// every limit, then one record of a channel at a level and verbosity.
struct FilterCase {
    const char* ini;
    const char* channel;
    int level; // 0 error, 1 warning, 2 info
    int verbosity;
    bool passes;
};

class LogFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(LogFilterTest, RecordPassesAsConfigured) {
    const FilterCase& c = GetParam();
    reset_log_settings();
    // Named channels exist before the entry function closes the limits.
    log_settings_for("ch");
    log_settings_for("orvex.io");
    limit_log_levels(log_all_levels, static_cast<int>(0x80000001));
    apply_log_config(c.ini);
    int flag = 1 << c.level;
    LogChannel channel(&test_stream_factory, c.channel, flag, 0);
    EXPECT_EQ(channel.enabled(c.level, c.verbosity), c.passes)
        << "ini: " << c.ini << "\nchannel " << c.channel << " level " << c.level
        << " verbosity " << c.verbosity;
    reset_log_settings();
}

INSTANTIATE_TEST_SUITE_P(
    Table, LogFilterTest,
    ::testing::Values(
        // No configuration: everything closed.
        FilterCase{"", "orvex.io", 0, 0, false},
        FilterCase{"", "ch", 2, 0, false},
        // Only comments change nothing.
        FilterCase{"; just a note\n// another\n", "ch", 0, 0, false},
        // Gate and defaults opened.
        FilterCase{"[!] +*\n[*] +*\n", "orvex.io", 1, 0, true},
        FilterCase{"[!] = *\n[*] *\n", "anything.new", 2, 5000, true},
        // The gate alone opens named channels that kept their limits...
        FilterCase{"[!] +*\n", "ch", 2, 5, true},
        // ...but not channels without an entry (default settings, closed).
        FilterCase{"[!] +*\n", "unregistered", 0, 0, false},
        // The example: info off everywhere, warnings of orvex.io on.
        FilterCase{"[!] +*\n[*] info -*\n[orvex.io] warning +*\n", "orvex.io", 2, 0, false},
        FilterCase{"[!] +*\n[*] info -*\n[orvex.io] warning +*\n", "orvex.io", 1, 9, true},
        FilterCase{"[!] +*\n[*] +*\n[*] info -*\n", "other", 0, 3, true},
        FilterCase{"[!] +*\n[*] +*\n[*] info -*\n", "other", 2, 0, false},
        // error -3 keeps verbosity 0 to 2.
        FilterCase{"[!] +*\n[ch] error = -3\n", "ch", 0, 2, true},
        FilterCase{"[!] +*\n[ch] error = -3\n", "ch", 0, 3, false},
        FilterCase{"[!] +*\n[ch] error = -3\n", "ch", 1, 50, true},
        // 0 leaves exactly verbosity 0, on all levels after a section.
        FilterCase{"[!] +*\n[ch] = 0\n", "ch", 2, 0, true},
        FilterCase{"[!] +*\n[ch] = 0\n", "ch", 2, 1, false},
        FilterCase{"[!] +*\n[ch] = 0\n", "ch", 0, 1, false},
        // +N opens up to N.
        FilterCase{"[!] +*\n[*] -*\n[ch] -*\n[ch] warning +4\n", "ch", 1, 4, true},
        FilterCase{"[!] +*\n[*] -*\n[ch] -*\n[ch] warning +4\n", "ch", 1, 5, false},
        FilterCase{"[!] +*\n[ch] -*\n[ch] warning +4\n", "ch", 0, 0, false},
        // A comment between level word and value keeps the level...
        FilterCase{"[!] +*\n[ch] -*\n[ch] info ; note\n = 2\n", "ch", 2, 2, true},
        FilterCase{"[!] +*\n[ch] -*\n[ch] info ; note\n = 2\n", "ch", 0, 0, false},
        FilterCase{"[!] +*\n[ch] -*\n[ch] info // note\n = 2\n", "ch", 0, 0, false},
        // ...a directive line does not: the value applies to all levels.
        FilterCase{"[!] +*\n[ch] -*\n[ch] info\n#pragma x\n = 2\n", "ch", 0, 2, true},
        // "*" after named sections overwrites them.
        FilterCase{"[!] +*\n[ch] -*\n[*] +*\n", "ch", 0, 0, true},
        // The gate closes everything.
        FilterCase{"[*] +*\n[!] -*\n[ch] +*\n", "ch", 0, 0, false},
        // A reserved "+=" or "-=" ends the reading; what came before stays.
        FilterCase{"[!] +*\n[ch] += 3\n[ch] -*\n", "ch", 0, 0, true},
        FilterCase{"[!] +*\n[ch] -*\n[ch] -= 3\n[ch] +*\n", "ch", 0, 0, false},
        FilterCase{"[!] -= 1\n[!] +*\n[*] +*\n", "ch", 1, 1, false},
        // Quoted section names with escapes.
        FilterCase{"[!] +*\n[*] +*\n['my ch'] -*\n", "my ch", 0, 0, false},
        FilterCase{"[!] +*\n[*] +*\n[\"a\\]b\"] -*\n", "a]b", 0, 0, false},
        FilterCase{"[!] +*\n[*] +*\n[\"a\\]b\"] -*\n", "ch", 0, 0, true},
        // Unknown words are skipped a character at a time: "xinfo" reads
        // as the level word info.
        FilterCase{"[!] +*\n[ch] -*\n[ch] xinfo +*\n", "ch", 2, 0, true},
        FilterCase{"[!] +*\n[ch] -*\n[ch] xinfo +*\n", "ch", 0, 0, false}));

TEST_F(LogTest, TaggedRecordsFilterByTagSettings) {
    apply_log_config("[*] -*\n[CheckDXError] +*\n");
    EXPECT_TRUE(log_enabled_for("CheckDXError", 0, 0));
    EXPECT_FALSE(log_enabled_for("NoSuchTag", 0, 0));
}

TEST_F(LogTest, RecordLinesCarryPrefixesAndIndents) {
    TestLog log("prefix.log");
    LogChannel io(&test_stream_factory, "orvex.io", log_warning, 0);
    io.record() << "first warning" << std::endl;

    LogChannel unnamed(test_stream, log_info, 0);
    unnamed.record() << "plain info" << std::endl;

    LogChannel general(&test_stream_factory, "", log_error, 0);
    general.line("CheckDXError") << "device lost" << std::endl;

    LogChannel exc(&test_stream_factory, "exception", log_error, 0);
    exc.record() << "one\n    two\nthree" << std::endl;

    std::string blanks(19, ' ');
    EXPECT_EQ(log.text(), "[orvex.io] warning: first warning\n"
                          "[] plain info\n"
                          "[CheckDXError] error: device lost\n"
                          "[exception] error: one\n" +
                              blanks + "    two\n" + blanks + "three\n");
}

TEST_F(LogTest, UnendedTextIsWrittenUnderItsOwnPrefix) {
    TestLog log("unended.log");
    LogChannel a(&test_stream_factory, "a", log_warning, 0);
    LogChannel b(&test_stream_factory, "b", log_info, 0);
    a.record() << "left open";
    b.record() << "next" << std::endl;
    EXPECT_EQ(log.text(), "[a] warning: left open[b] next\n");
}

// While the process may open no more files, a log cannot be opened in its
// folder nor in any fallback (the program's folder, the per-user and the
// temporary folders); once files open again it is not tried again.
TEST_F(LogTest, ALogFileThatCannotBeOpenedIsNotTriedAgain) {
#if defined(BV_VPTR_CHECKED)
    GTEST_SKIP() << "the sanitizer's type checks open descriptors of their own";
#endif
    const fs::path folder = work_dir / "later";
    LogFileBuf buf;
    LogStream stream(buf, (folder / "x.log").string(), std::ios_base::trunc);
    test_stream = &stream;
    LogChannel ch(&test_stream_factory, "x", log_info, 0);
    {
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        const int lowest_free = ::fcntl(0, F_DUPFD, 0);
        ASSERT_GE(lowest_free, 0);
        ::close(lowest_free);
        rlimit none = saved;
        none.rlim_cur = static_cast<rlim_t>(lowest_free);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
        ch.record() << "lost" << std::endl;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    }
    fs::create_directories(folder);
    stream.clear();
    ch.record() << "also lost" << std::endl;
    EXPECT_FALSE(fs::exists(folder / "x.log"));
    EXPECT_FALSE(fs::exists(work_dir / "x.log"));
    test_stream = nullptr;
}

TEST_F(LogTest, FilteredRecordHasNoStreamAndCreatesNoFile) {
    fs::path path = work_dir / "never.log";
    LogFileBuf buf;
    LogStream stream(buf, path.string(), std::ios_base::trunc);
    test_stream = &stream;
    apply_log_config("[quiet] -*\n");
    LogChannel quiet(&test_stream_factory, "quiet", log_error, 0);
    LogRecord rec = quiet.record();
    EXPECT_FALSE(rec);
    EXPECT_EQ(rec.stream(), nullptr);
    rec << "ignored" << std::endl;
    EXPECT_EQ(quiet.stream(), nullptr);
    EXPECT_FALSE(fs::exists(path));
    test_stream = nullptr;
}

TEST_F(LogTest, VerbosityAboveTheLimitIsDropped) {
    TestLog log("verbosity.log");
    apply_log_config("[v] info -2\n");
    LogChannel v(&test_stream_factory, "v", log_info, 0);
    v.record(0) << "zero" << std::endl;
    v.record(1) << "one" << std::endl;
    v.record(5) << "five" << std::endl;
    EXPECT_EQ(log.text(), "[v] zero\n[v] one\n");
}

TEST_F(LogTest, LongLineIsWrittenInPiecesOfTheSameLine) {
    TestLog log("long.log");
    LogChannel ch(&test_stream_factory, "long", log_info, 0);
    std::string text(10000, 'x');
    ch.record() << text << std::endl;
    EXPECT_EQ(log.text(), "[long] " + text + "\n");
}

TEST_F(LogTest, BufferWithoutFileDropsRecords) {
    LogRecord rec = object_trace_channel().record();
    ASSERT_TRUE(rec);
    *rec << "goes nowhere" << std::endl;
    EXPECT_FALSE(rec.stream()->good());
}

TEST_F(LogTest, ThreadsWriteWholeLines) {
    TestLog log("threads.log");
    LogChannel ch(&test_stream_factory, "t", log_info, 0);
    auto writer = [&ch](char c) {
        for (int i = 0; i < 200; ++i) {
            LogRecord rec = ch.record();
            ASSERT_TRUE(rec);
            *rec << std::string(10, c);
            *rec << std::string(10, c) << std::endl;
        }
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    std::istringstream lines(log.text());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_TRUE(line == "[t] " + std::string(20, 'a') || line == "[t] " + std::string(20, 'b'))
            << line;
    }
    EXPECT_EQ(count, 400);
}

TEST_F(LogTest, D3dStreamsWriteTheirOwnFiles) {
    // They open beside the executable; the test moves them to its folder
    // before anything is written, as other programs run from that folder too.
    PathBuffer exe;
    ASSERT_TRUE(module_file_name(exe));
    const std::string folder(split_path(exe.view()).folder);
    const std::pair<LogStream*, const char*> streams[] = {{d3d_log_stream(), "d3d.log"},
                                                          {d3d_texture_log_stream(), "d3d_texture.log"},
                                                          {d3d_texture_errs_log_stream(), "d3d_texture_errs.log"}};
    for (auto [stream, name] : streams) {
        EXPECT_EQ(stream->file_buf().file_name(), folder + "/" + name);
        stream->file_buf().set_file((work_dir / name).string(), std::ios_base::out | std::ios_base::trunc);
    }
    LogChannel d3d(&d3d_log_stream, "", log_info, 0);
    LogChannel tex(&d3d_texture_log_stream, "d3d_texture", log_info, 0);
    LogChannel err(&d3d_texture_errs_log_stream, "d3d_texture_err", log_info, 0);
    d3d.record() << "device" << std::endl;
    tex.record() << "texture" << std::endl;
    err.record() << "bad texture" << std::endl;
    EXPECT_EQ(read_file(work_dir / "d3d.log"), "[] device\n");
    EXPECT_EQ(read_file(work_dir / "d3d_texture.log"), "[d3d_texture] texture\n");
    EXPECT_EQ(read_file(work_dir / "d3d_texture_errs.log"), "[d3d_texture_err] bad texture\n");
}

// The executable's own log: closed limits and no configuration file write
// nothing; the configuration file read at the first record opens them.
TEST_F(LogTest, ExecutableLogFollowsItsConfigurationFile) {
    EXPECT_EQ(log_file_name(), executable_base_name() + ".log");
    EXPECT_EQ(log_config_file_name(), executable_base_name() + ".log.ini");
    EXPECT_EQ(executable_base_name(), "orvex_Log");

    limit_log_levels(log_all_levels, static_cast<int>(0x80000001));
    reset_log_config_read();
    EXPECT_FALSE(io_warning_channel().record());
    EXPECT_FALSE(general_error_channel().record());
    EXPECT_FALSE(fs::exists(work_dir / log_file_name()));

    write_file(work_dir / log_config_file_name(), "[!] +*\r\n[*] +*\r\n");
    reset_log_config_read();
    io_warning_channel().record() << "text" << std::endl;
    EXPECT_EQ(read_file(work_dir / log_file_name()), "[orvex.io] warning: text\n");
    fs::remove(work_dir / log_config_file_name());
}

// The log's own file work runs suspended under a buffer's lock; a record
// asked for then must not wait for the log lock (held here by another thread,
// as stream creation holds it while it takes a buffer's lock), even before the
// configuration was read.
TEST(LogLocks, SuspendedRecordsNeverWaitForTheLogLock) {
    reset_log_config_read();
    std::mutex step;
    std::condition_variable changed;
    bool held = false, done = false;
    std::thread holder([&] {
        std::lock_guard<std::recursive_mutex> log(log_lock());
        std::unique_lock<std::mutex> lock(step);
        held = true;
        changed.notify_all();
        // Released after the suspended record returned, or after the wait gave up.
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return done; });
    });
    {
        std::unique_lock<std::mutex> lock(step);
        changed.wait(lock, [&] { return held; });
    }
    auto asked = std::async(std::launch::async, [] {
        ++thread_log_suspension();
        const bool record = static_cast<bool>(io_info_channel().record());
        --thread_log_suspension();
        return record;
    });
    const bool returned = asked.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    {
        std::lock_guard<std::mutex> lock(step);
        done = true;
    }
    changed.notify_all();
    holder.join();
    EXPECT_TRUE(returned) << "a suspended record waited for the log lock";
    if (returned) EXPECT_FALSE(asked.get());
}
