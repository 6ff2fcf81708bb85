// The process's high-resolution clock (the monotonic clock), simple timers
// and the built-in profiler that writes "profile.log".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

// Ticks of the monotonic clock and their frequency (ticks per second).
std::uint64_t precise_ticks();
std::uint64_t tick_frequency();
// ticks * 1000 / tick_frequency.
std::uint64_t ticks_to_ms(std::uint64_t ticks);
// Counts per second of the counter PerformanceTimer reads.
std::uint64_t performance_frequency();
std::uint64_t performance_counter();

// Measures intervals; reads milliseconds, can be frozen.
class PerformanceTimer {
public:
    PerformanceTimer() { start_from(0); }
    // Restarts so that the timer reads `elapsed` counts now.
    void start_from(std::uint64_t elapsed = 0);
    std::uint64_t elapsed_ms() const;
    // Elapsed performance-counter counts.
    std::uint64_t elapsed_counts() const;
    void freeze();
    void unfreeze();
    bool frozen() const { return frozen_; }

private:
    std::uint64_t start_ = 0;
    std::uint64_t frozen_elapsed_ = 0;
    bool frozen_ = false;
};

// Frame rate and the shortest and longest frame of a two-second window.
class FrameRateCounter {
public:
    FrameRateCounter();
    // Measures one frame: the time since the frame timer was last restarted.
    void tick();
    float frames_per_second() const { return fps_; }
    float max_frame_seconds() const;
    float min_frame_seconds() const;
    PerformanceTimer& frame_timer() { return frame_timer_; }

private:
    PerformanceTimer frame_timer_;
    float fps_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t shortest_ = 10000000000000ULL;
    std::uint64_t longest_ = 0;
    std::uint64_t half_second_;
    std::uint64_t two_seconds_;
    PerformanceTimer rate_timer_;
    PerformanceTimer window_timer_;
};

// One node of a thread's profile tree: a label in one calling context.
struct ProfileNode {
    ProfileNode() = default;
    explicit ProfileNode(const char* label) : label(label) {}
    ProfileNode(const ProfileNode&) = delete;
    ProfileNode& operator=(const ProfileNode&) = delete;
    ~ProfileNode();

    std::vector<ProfileNode*> children; // owned, in order of first entry
    const char* label = nullptr;        // told apart by address
    std::uint64_t accumulated = 0;
    std::uint64_t subtree_overhead = 0;
    std::uint64_t overhead = 0;
    std::uint64_t started_at = 0; // 0 when not running
    double share = 0;
    int calls = 0;
    bool expanded = false;
    ProfileNode* caller = nullptr;
};

struct ProfileThreadContext;

// Times a scope: labelled "Class::method" or "Class::method.step". A global
// scope hangs under the thread's root whatever is running; a watched one is
// always expanded in the report, with its callers.
class ProfileScope {
public:
    explicit ProfileScope(const char* label, bool watch = false, bool global = false);
    ~ProfileScope() { stop(); }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

    void start(const char* label, bool watch, bool global);
    void stop();

private:
    ProfileNode* node_ = nullptr;
    ProfileThreadContext* context_ = nullptr;
};

// Writes the report of every thread to "profile.log" in the current folder;
// nodes below threshold percent are left out with everything under them.
void write_profile_report(float threshold);
// The report as text, and into a named file.
std::string profile_report(float threshold);
bool write_profile_report(float threshold, const std::string& file_name);
// Clears times and counts, keeping the nodes.
void reset_profile();

// The clock the profiler reads (precise_ticks by default); for tests.
using ProfileClock = std::uint64_t (*)();
void set_profile_clock(ProfileClock clock);

} // namespace orvex

#define ORVEX_PROFILE_CONCAT2(a, b) a##b
#define ORVEX_PROFILE_CONCAT(a, b) ORVEX_PROFILE_CONCAT2(a, b)
// ORVEX_PROFILE("Class::method"); times the rest of the enclosing block.
#define ORVEX_PROFILE(label) \
    ::orvex::ProfileScope ORVEX_PROFILE_CONCAT(orvex_profile_scope_, __LINE__)(label)
