/*
 * Checks the profiler's report text, then the tick clock, the timer and the frame counter. The
 * profiler tests replace its clock with a counter moved by hand, so each percentage and average
 * can be worked out and compared exactly. A test sets its marker, runs its scopes, usually on a
 * thread of their own, and cuts that thread's block out of the whole report by the marker. The
 * clock and timer tests use real time and so mostly check bounds.
 */
#include <m/clock.h>

#include <gtest/gtest.h>

#include "core_test_support.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace orvex;

namespace {

// Initialised before main runs a test. ReportGoesToProfileLog expects profile.log in this folder.
const fs::path work_dir = test::enter_fresh_work_dir("profiler");

// The profiler reads this clock in the tests: nanosecond ticks, moved by hand.
std::uint64_t fake_now = 1000;
// Reading does not move the time, so the profiler's own reads cost nothing and a report holds only
// what advance_ms added.
std::uint64_t fake_clock() { return fake_now; }
// One millisecond is 1000000 ticks: advance_ms(2) takes the counter from 1000 to 2001000.
void advance_ms(std::uint64_t ms) { fake_now += ms * 1000000; }

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override { set_profile_clock(&fake_clock); }
    void TearDown() override { set_profile_clock(nullptr); }

    // Runs the scopes on a thread of their own, so the thread's tree holds
    // only them, and returns that thread's part of the report.
    template <class F>
    std::string report_of(F scopes, float threshold) {
        // The join ends the thread before the report is taken, so its scopes are closed. It also
        // orders the accesses to fake_now, which has no lock.
        std::thread(scopes).join();
        // The marker is read here, so a test has to set it before calling report_of.
        return thread_block(profile_report(threshold), marker);
    }

    // Finds the label, then goes back to the header line before it and forward to the next header.
    // An absent label gives an empty string. The first match wins, so a label must not occur in
    // the block of an earlier test's thread.
    static std::string thread_block(const std::string& report, const std::string& label) {
        const std::string start = "Time lost on profile: ";
        std::size_t at = report.find(label);
        if (at == std::string::npos) return {};
        std::size_t begin = report.rfind(start, at);
        // With no further header this is the last block, and it runs to the end of the report.
        std::size_t end = report.find(start, at);
        return report.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    }

    std::string marker;
};

} // namespace

// Three runs of one scope fold into one node: 3 x 2 ms is 6 ms, printed in seconds as 0.01, while
// the average is in milliseconds, 6 / 3 = 2.00.
TEST_F(ProfilerTest, CallsAndAverageOfOneScope) {
    marker = "Game::update";
    std::string block = report_of(
        [] {
            for (int i = 0; i < 3; ++i) {
                ProfileScope scope("Game::update");
                advance_ms(2);
            }
        },
        1);
    EXPECT_EQ(block,
              "Time lost on profile: 0\n"
              "all: 100.00%[100.00]. time: 0.01\n"
              "  Game::update: 100.00%. time: 0.01. n: 3. average: 2.00\n");
}

// The threshold is a percentage of the whole. Of 200 ms, Scene::draw has 1 ms, or 0.50%, so a
// threshold of 1 drops it together with its child. The bracket of the outer scope still counts it:
// (100 + 1) / 200 = 50.50.
TEST_F(ProfilerTest, ThresholdLeavesOutSmallNodesAndWhatIsUnderThem) {
    marker = "App::UpdateApp()";
    auto scopes = [] {
        ProfileScope outer("App::UpdateApp()");
        {
            ProfileScope update("Scene::update");
            advance_ms(100);
        }
        {
            ProfileScope draw("Scene::draw");
            ProfileScope inner("Scene::draw.Sprites");
            advance_ms(1);
        }
        advance_ms(99);
    };
    std::string block = report_of(scopes, 1);
    EXPECT_EQ(block,
              "Time lost on profile: 0\n"
              "all: 100.00%[100.00]. time: 0.20\n"
              "  App::UpdateApp(): 100.00%[50.50]. time: 0.20. n: 1. average: 200.00\n"
              "    Scene::update: 50.00%. time: 0.10. n: 1. average: 100.00\n");

    // The finished thread's tree is still in the report, so a lower threshold shows the same run
    // with the small nodes.
    std::string full = thread_block(profile_report(0.1f), marker);
    EXPECT_NE(full.find("    Scene::draw: 0.50%[100.00]. time: 0.00. n: 1. average: 1.00\n"
                        "      Scene::draw.Sprites: 0.50%. time: 0.00. n: 1. average: 1.00\n"),
              std::string::npos)
        << full;
}

TEST_F(ProfilerTest, LabelsAreToldApartByAddress) {
    // Two named arrays have different addresses, whereas the compiler may merge two equal literals
    // into one. Being static, they can be used in the lambda without a capture.
    static const char first[] = "Twin::run";
    static const char second[] = "Twin::run";
    marker = "Twin::run";
    std::string block = report_of(
        [] {
            {
                ProfileScope a(first);
                advance_ms(3);
            }
            {
                ProfileScope b(second);
                advance_ms(1);
            }
            {
                ProfileScope a(first);
                advance_ms(3);
            }
        },
        1);
    // The two runs of first add up to 6 of 7 ms, 85.71%, and second has the remaining 1 ms,
    // 14.29%.
    EXPECT_EQ(block,
              "Time lost on profile: 0\n"
              "all: 100.00%[100.00]. time: 0.01\n"
              "  Twin::run: 85.71%. time: 0.01. n: 2. average: 3.00\n"
              "  Twin::run: 14.29%. time: 0.00. n: 1. average: 1.00\n");
}

// The global scope's 2 ms count twice: within the 8 ms of Loop::run and again as a node of its
// own. The whole is therefore 10 ms, which gives 80% and 20%. The bracket of Loop::run covers only
// its Draw child, 4 of 8 ms.
TEST_F(ProfilerTest, GlobalScopeHangsUnderTheRoot) {
    marker = "Loop::run";
    std::string block = report_of(
        [] {
            ProfileScope loop("Loop::run");
            advance_ms(2);
            {
                ProfileScope job("Loader::job [global]", false, true);
                // Opened while the global scope runs, so it nests under that one and not under
                // Loop::run.
                ProfileScope step("Loader::job.Decode");
                advance_ms(2);
            }
            ProfileScope after("Loop::run.Draw");
            advance_ms(4);
        },
        1);
    EXPECT_EQ(block,
              "Time lost on profile: 0\n"
              "all: 100.00%[100.00]. time: 0.01\n"
              "  Loop::run: 80.00%[50.00]. time: 0.01. n: 1. average: 8.00\n"
              "    Loop::run.Draw: 40.00%. time: 0.00. n: 1. average: 4.00\n"
              "  Loader::job [global]: 20.00%[100.00]. time: 0.00. n: 1. average: 2.00\n"
              "    Loader::job.Decode: 20.00%. time: 0.00. n: 1. average: 2.00\n");
}

TEST_F(ProfilerTest, RunningScopesAreCheckpointedAndResetKeepsThem) {
    marker = "Main::loop";
    std::string first, after_reset;
    // report_of would not do here: both reports must be taken while the scope is still open.
    std::thread([&] {
        ProfileScope loop("Main::loop");
        advance_ms(10);
        first = thread_block(profile_report(1), marker);
        // The open scope survives the reset but counts from here on, so the second report has 4 ms
        // and not 14, again with n: 1.
        reset_profile();
        advance_ms(4);
        after_reset = thread_block(profile_report(1), marker);
    }).join();
    EXPECT_EQ(first, "Time lost on profile: 0\n"
                     "all: 100.00%[100.00]. time: 0.01\n"
                     "  Main::loop: 100.00%. time: 0.01. n: 1. average: 10.00\n");
    EXPECT_EQ(after_reset, "Time lost on profile: 0\n"
                           "all: 100.00%[100.00]. time: 0.00\n"
                           "  Main::loop: 100.00%. time: 0.00. n: 1. average: 4.00\n");
}

// Every clock read costs a millisecond: the profiler's own reads are
// reported as lost and taken off the times.
std::uint64_t ticking_clock() {
    // Returns the time before the step, so two reads in a row differ by exactly one millisecond.
    const std::uint64_t t = fake_now;
    advance_ms(1);
    return t;
}

TEST_F(ProfilerTest, TheProfilersOwnCostIsTakenOffTheTimes) {
    set_profile_clock(&ticking_clock);
    marker = "Job::run";
    // Start reads twice, the work takes 10 ms, stop reads twice: 11 ms
    // measured, 2 ms of it the profiler's.
    std::string block = report_of(
        [] {
            ProfileScope job("Job::run");
            advance_ms(10);
        },
        1);
    set_profile_clock(&fake_clock);
    // A later report would take the lost time off again: start the next one clean.
    reset_profile();
    // The measured 11 ms less the lost 2 ms leave the average of 9.00; the lost time is printed in
    // seconds.
    EXPECT_EQ(block,
              "Time lost on profile: 0.002\n"
              "all: 100.00%[100.00]. time: 0.01\n"
              "  Job::run: 100.00%. time: 0.01. n: 1. average: 9.00\n");
}

TEST_F(ProfilerTest, ReportGoesToProfileLog) {
    marker = "Report::file";
    std::thread([] {
        ProfileScope s("Report::file");
        advance_ms(5);
    }).join();
    write_profile_report(1);
    std::ifstream in(work_dir / "profile.log");
    std::stringstream text;
    text << in.rdbuf();
    // Both texts cover every thread still in the report. They can be equal because the fake clock
    // stands still and no scope runs between the two calls.
    EXPECT_EQ(text.str(), profile_report(1));
    EXPECT_NE(text.str().find("  Report::file: 100.00%. time: 0.01. n: 1. average: 5.00\n"),
              std::string::npos)
        << text.str();
}

TEST(Clock, TicksAreNanosecondsOfTheMonotonicClock) {
    EXPECT_EQ(tick_frequency(), 1000000000u);
    EXPECT_EQ(performance_frequency(), 1000000000u);
    std::uint64_t a = precise_ticks();
    std::uint64_t b = precise_ticks();
    // Two quick reads may give the same tick, so equality is allowed.
    EXPECT_LE(a, b);
    EXPECT_EQ(ticks_to_ms(2500000000u), 2500u);
    EXPECT_EQ(ticks_to_ms(999999), 0u);
    // A conversion that multiplied by 1000 before dividing by the frequency would wrap around
    // here.
    EXPECT_EQ(ticks_to_ms(UINT64_MAX), UINT64_MAX / 1000000) << "no overflow";
}

TEST(PerformanceTimer, StartFromAndFreeze) {
    PerformanceTimer t;
    t.start_from(UINT64_MAX);
    // The start is 0: the timer reads the whole counter.
    EXPECT_GE(t.elapsed_counts(), precise_ticks() - 1000000000u);

    t.start_from(7000000); // 7 ms ago
    EXPECT_GE(t.elapsed_ms(), 7u);
    t.freeze();
    std::uint64_t frozen = t.elapsed_counts();
    EXPECT_TRUE(t.frozen());
    std::this_thread::yield();
    EXPECT_EQ(t.elapsed_counts(), frozen);
    // Freezing a frozen timer must keep the held value and not take a new one.
    t.freeze();
    EXPECT_EQ(t.elapsed_counts(), frozen);
    t.unfreeze();
    EXPECT_FALSE(t.frozen());
    EXPECT_GE(t.elapsed_counts(), frozen);
}

// Moving the frame timer's start back fakes a frame of known length without sleeping. Real time is
// added on top, so the lower bounds are exact and the upper ones loose.
TEST(FrameRateCounter, TracksTheLongestFrame) {
    FrameRateCounter counter;
    counter.frame_timer().start_from(30000000); // a 30 ms frame
    counter.tick();
    counter.frame_timer().start_from(10000000);
    counter.tick();
    EXPECT_GE(counter.max_frame_seconds(), 0.030f);
    EXPECT_LT(counter.max_frame_seconds(), 1.0f);
    EXPECT_GE(counter.min_frame_seconds(), 0.010f);
    EXPECT_LT(counter.min_frame_seconds(), counter.max_frame_seconds());
}
