/*
 * Reads the monotonic clock in nanoseconds and builds on it a stopwatch that can be frozen, a
 * frame rate counter and a profiler that keeps a call tree per thread. Starting a ProfileScope
 * finds or adds a node under the thread's current one, and stopping it adds the elapsed time and
 * steps back to the caller, so the scopes of a thread must close in reverse order of opening.
 * Bookkeeping time is gathered apart as overhead and subtracted when a report is made. The list of
 * thread contexts is shared under one recursive lock, which reports and resets hold while they
 * walk the trees.
 */
#include <m/clock.h>

#include <m/file.h>

#include <time.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <sstream>

namespace orvex {

namespace {

constexpr std::uint64_t ns_per_second = 1000000000ULL;

std::uint64_t monotonic_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * ns_per_second +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

// The product is formed in 128 bits because a nanosecond count times 1000 leaves 64 bits after
// about 213 days. The quotient rounds down, and div must not be zero.
std::uint64_t scale(std::uint64_t count, std::uint64_t mul, std::uint64_t div) {
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(count) * mul / div);
}

} // namespace

std::uint64_t precise_ticks() { return monotonic_ns(); }
std::uint64_t tick_frequency() { return ns_per_second; }
std::uint64_t performance_counter() { return monotonic_ns(); }
std::uint64_t performance_frequency() { return ns_per_second; }

std::uint64_t ticks_to_ms(std::uint64_t ticks) {
    static const std::uint64_t frequency = tick_frequency();
    return scale(ticks, 1000, frequency);
}

// ---- PerformanceTimer ----

void PerformanceTimer::start_from(std::uint64_t elapsed) {
    // Start is dated back so that the timer reads elapsed at once; it stops at 0 when the clock
    // itself is younger than that. A frozen timer stays frozen and shows the new value, which is
    // why frozen_elapsed_ is set too.
    std::uint64_t now = performance_counter();
    start_ = now > elapsed ? now - elapsed : 0;
    frozen_elapsed_ = elapsed;
}

std::uint64_t PerformanceTimer::elapsed_counts() const {
    return frozen_ ? frozen_elapsed_ : performance_counter() - start_;
}

std::uint64_t PerformanceTimer::elapsed_ms() const {
    return scale(elapsed_counts(), 1000, performance_frequency());
}

void PerformanceTimer::freeze() {
    // A second freeze must not recompute the value, or the time spent frozen would be counted.
    if (frozen_) return;
    frozen_elapsed_ = performance_counter() - start_;
    frozen_ = true;
}

void PerformanceTimer::unfreeze() {
    if (!frozen_) return;
    // Start moves forward past the frozen stretch. Frozen at 300 and resumed when the counter is
    // 1000, it becomes 700, so at 1050 the timer reads 350.
    start_ = performance_counter() - frozen_elapsed_;
    frozen_ = false;
}

// ---- FrameRateCounter ----

FrameRateCounter::FrameRateCounter()
    : half_second_(performance_frequency() / 2), two_seconds_(performance_frequency() * 2) {}

void FrameRateCounter::tick() {
    std::uint64_t interval = frame_timer_.elapsed_counts();
    if (window_timer_.elapsed_counts() > two_seconds_) {
        shortest_ = longest_ = interval;
        window_timer_.start_from(0);
    } else {
        shortest_ = std::min(shortest_, interval);
        longest_ = std::max(longest_, interval);
    }
    ++frames_;
    // The rate uses the time that really passed, not a nominal half second: 31 frames in 516 ms
    // give 31 * 1000 / 516, about 60.1. Count and timer restart together so that they cover the
    // same span.
    if (rate_timer_.elapsed_counts() > half_second_) {
        std::uint64_t ms = rate_timer_.elapsed_ms();
        if (ms) fps_ = static_cast<float>(frames_) * 1000.0f / static_cast<float>(ms);
        frames_ = 0;
        rate_timer_.start_from(0);
    }
}

float FrameRateCounter::max_frame_seconds() const {
    return static_cast<float>(static_cast<double>(longest_) / performance_frequency());
}

float FrameRateCounter::min_frame_seconds() const {
    return static_cast<float>(static_cast<double>(shortest_) / performance_frequency());
}

// ---- profiler ----

struct ProfileThreadContext {
    // Innermost open scope of the thread, or null when none is open; new scopes then hang from the
    // root.
    ProfileNode* current = nullptr;
    // Not timed itself: profile_report fills its totals from its children.
    ProfileNode root;
};

namespace {

std::atomic<ProfileClock> profile_clock{&precise_ticks};

std::uint64_t now() { return profile_clock.load(std::memory_order_relaxed)(); }

// Allocated once and not freed, so it outlasts the destruction of static objects at exit. It is
// recursive because write_profile_report holds it while calling profile_report.
std::recursive_mutex& profile_lock() {
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

// Contexts live to the end of the process, in creation order.
std::vector<ProfileThreadContext*>& contexts() {
    static auto* list = new std::vector<ProfileThreadContext*>;
    return *list;
}

// The first call on a thread creates and registers its context under the lock; later calls only
// read the thread-local pointer. Since the context outlives its thread, reports still include
// threads that have ended.
ProfileThreadContext* thread_context() {
    thread_local ProfileThreadContext* context = nullptr;
    if (!context) {
        context = new ProfileThreadContext;
        std::lock_guard<std::recursive_mutex> guard(profile_lock());
        contexts().push_back(context);
    }
    return context;
}

// Brings a running node up to date without closing it. Started at 100 and checked from 400 to 410,
// it gains 300 of time and 10 of overhead, and a later stop counts from 410.
void checkpoint(ProfileNode& node) {
    std::uint64_t t0 = now();
    node.accumulated += t0 - node.started_at;
    for (ProfileNode* child : node.children)
        if (child->started_at) checkpoint(*child);
    std::uint64_t t1 = now();
    node.started_at = t1;
    node.overhead += t1 - t0;
}

// Children go first because the parent needs their sums: own overhead 5 with children at 3 and 2
// takes 10 off the parent's time. The unsigned subtraction is held at 0 so that it can't wrap.
void remove_overhead(ProfileNode& node) {
    node.subtree_overhead = node.overhead;
    for (ProfileNode* child : node.children) {
        remove_overhead(*child);
        node.subtree_overhead += child->subtree_overhead;
    }
    node.accumulated =
        node.accumulated > node.subtree_overhead ? node.accumulated - node.subtree_overhead : 0;
}

// Shares are percentages of the thread's total, not of the parent, so a nested node at 250 of 1000
// ticks gets 25 at any depth.
void set_shares(ProfileNode& node, std::uint64_t total) {
    for (ProfileNode* child : node.children) {
        child->share = total ? static_cast<double>(child->accumulated) * 100.0 / total : 0.0;
        set_shares(*child, total);
    }
}

double seconds(std::uint64_t ticks) { return static_cast<double>(ticks_to_ms(ticks)) / 1000.0; }

void write_node(std::ostream& os, const std::string& indent, const char* label,
                const ProfileNode& node, float threshold) {
    if (threshold <= node.share) {
        char text[256];
        double time = seconds(node.accumulated);
        os << indent << label << ": ";
        if (node.children.empty()) {
            std::snprintf(text, sizeof text, "%0.2f%%. time: %0.2f", node.share, time);
        } else {
            // The bracketed figure tells how much of the node's time its children explain: 1.5 s
            // of 2 s prints as 75.00.
            double children_time = 0;
            for (const ProfileNode* child : node.children) children_time += seconds(child->accumulated);
            double percent = time != 0 ? children_time / time * 100.0 : 0.0;
            std::snprintf(text, sizeof text, "%0.2f%%[%0.2f]. time: %0.2f", node.share, percent,
                          time);
        }
        os << text;
        if (node.calls > 0) {
            std::snprintf(text, sizeof text, ". n: %d. average: %0.2f", node.calls,
                          time * 1000.0 / node.calls);
            os << text;
        }
        os << '\n';
    }
    // An expanded node below the threshold isn't printed, but its children are still visited, and
    // each must reach the threshold itself to appear.
    if (node.expanded || threshold <= node.share)
        for (const ProfileNode* child : node.children)
            write_node(os, indent + "  ", child->label, *child, threshold);
}

// Nodes are cleared but kept, because open scopes and the thread's current pointer still refer to
// them. A running node counts as one call started at t, so its later stop adds only time after the
// reset.
void reset_node(ProfileNode& node, std::uint64_t t) {
    node.share = 0;
    node.accumulated = 0;
    node.subtree_overhead = 0;
    node.overhead = 0;
    node.calls = 0;
    if (node.started_at) {
        node.calls = 1;
        node.started_at = t;
    }
    for (ProfileNode* child : node.children) reset_node(*child, t);
}

} // namespace

ProfileNode::~ProfileNode() {
    for (ProfileNode* child : children) delete child;
}

// Null brings back precise_ticks. Another clock must also count nanoseconds, since seconds()
// converts with tick_frequency(), and it should be set while no scope is open, because a scope's
// time is the difference of two readings.
void set_profile_clock(ProfileClock clock) { profile_clock = clock ? clock : &precise_ticks; }

ProfileScope::ProfileScope(const char* label, bool watch, bool global) {
    start(label, watch, global);
}

void ProfileScope::start(const char* label, bool watch, bool global) {
    // Read before the lookup so that its cost lands in overhead: with t0 at 100 and t1 at 130, 30
    // is overhead and the scope's time runs from 130.
    std::uint64_t t0 = now();
    ProfileThreadContext* context = thread_context();
    // A global scope hangs from the root wherever it is opened, yet its caller is still the
    // current node, so stop returns to the right place.
    ProfileNode* parent = context->current && !global ? context->current : &context->root;
    ProfileNode* node = nullptr;
    // Labels are matched by address, not by text, so pass string literals or other strings that
    // outlive the node.
    for (ProfileNode* child : parent->children)
        if (child->label == label) {
            node = child;
            break;
        }
    if (!node) {
        // Reports walk the trees of every thread under the lock.
        std::lock_guard<std::recursive_mutex> guard(profile_lock());
        node = new ProfileNode(label);
        parent->children.push_back(node);
    }
    node->caller = context->current;
    context->current = node;
    if (watch)
        for (ProfileNode* n = node; n; n = n->caller) n->expanded = true;
    ++node->calls;
    std::uint64_t t1 = now();
    node->overhead += t1 - t0;
    node->started_at = t1;
    node_ = node;
    context_ = context;
}

void ProfileScope::stop() {
    if (!node_) return;
    ProfileNode* node = node_;
    // Cleared first, which makes a second stop do nothing.
    node_ = nullptr;
    context_->current = node->caller;
    std::uint64_t t0 = now();
    if (node->started_at) {
        node->accumulated += t0 - node->started_at;
        // Zero marks the node as not running; checkpoint and reset_node depend on it.
        node->started_at = 0;
    }
    node->overhead += now() - t0;
}

std::string profile_report(float threshold) {
    std::lock_guard<std::recursive_mutex> guard(profile_lock());
    std::ostringstream os;
    for (ProfileThreadContext* context : contexts()) {
        ProfileNode& root = context->root;
        // Scopes still open are brought up to date first, so the report includes their time so
        // far.
        for (ProfileNode* child : root.children)
            if (child->started_at) checkpoint(*child);
        root.accumulated = 0;
        // Summed before remove_overhead lowers the children, since the whole loss is taken off
        // once below: children of 600 and 400 with 50 lost leave 950.
        for (ProfileNode* child : root.children) root.accumulated += child->accumulated;
        std::uint64_t lost = root.overhead;
        for (ProfileNode* child : root.children) {
            remove_overhead(*child);
            lost += child->subtree_overhead;
        }
        root.accumulated = root.accumulated > lost ? root.accumulated - lost : 0;
        root.subtree_overhead = lost;
        set_shares(root, root.accumulated);
        root.share = root.accumulated ? 100.0 : 0.0;
        os << "Time lost on profile: " << seconds(root.subtree_overhead) << std::endl;
        write_node(os, "", "all", root, threshold);
    }
    return os.str();
}

bool write_profile_report(float threshold, const std::string& file_name) {
    std::lock_guard<std::recursive_mutex> guard(profile_lock());
    std::string text = profile_report(threshold);
    File file;
    if (!file.open(file_name, std::ios_base::out | std::ios_base::trunc)) return false;
    bool ok = file.write(text.data(), text.size()) == text.size();
    // The close stands first so that it runs even after a short write; success needs both.
    return file.close() && ok;
}

void write_profile_report(float threshold) { write_profile_report(threshold, "profile.log"); }

void reset_profile() {
    std::lock_guard<std::recursive_mutex> guard(profile_lock());
    std::uint64_t t = now();
    for (ProfileThreadContext* context : contexts()) reset_node(context->root, t);
}

} // namespace orvex
