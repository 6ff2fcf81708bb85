/*
 * Checks memory at intervals and, when it runs short, asks its owner to release one registered
 * candidate. update() counts down frame time and calls check(), which compares a reading from the
 * probe with two limits and offers the unlocked candidates in ascending order to the callback.
 */
#include "orvex/popcap_game/MemoryWatcher.h"

#include <win/kernel.h>

#include <algorithm>
#include <vector>

namespace orvex::popcap_game {

// Sizes are shifted from bytes to MiB: 3221225472 >> 20 is 3072. A query that fails leaves its
// default in the reading.
MemoryReading read_memory() {
    MemoryReading reading;
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) reading.free_mib = status.ullAvailPhys >> 20;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        reading.process_mib = static_cast<std::uint64_t>(counters.PagefileUsage) >> 20;
    return reading;
}

MemoryWatcher::MemoryWatcher(FreeCallback free_callback, float period, unsigned min_free_mib,
                             unsigned max_process_mib, MemoryProbe probe)
    : free_callback_(std::move(free_callback)), period_(period), min_free_mib_(min_free_mib),
      max_process_mib_(max_process_mib), probe_(probe ? std::move(probe) : MemoryProbe(read_memory)),
      countdown_(period) {}

MemoryWatcher::~MemoryWatcher() = default;

void MemoryWatcher::update(float frame_seconds) {
    countdown_ -= frame_seconds;
    if (countdown_ <= 0) {
        // Restarts from the full period; time overshot by a long frame is not carried over.
        countdown_ = period_;
        check();
    }
}

void MemoryWatcher::check() {
    const MemoryReading reading = probe_();
    // Values exactly at a limit are still fine.
    if (reading.free_mib >= min_free_mib_ && reading.process_mib <= max_process_mib_) return;
    std::vector<const Candidate*> order;
    for (const auto& [name, candidate] : candidates_)
        if (!candidate.locked) order.push_back(&candidate);
    // Candidates of equal order keep their relative places.
    std::stable_sort(order.begin(), order.end(),
                     [](const Candidate* a, const Candidate* b) { return a->order < b->order; });
    for (const Candidate* candidate : order) {
        // A copy, since erasing the entry destroys the candidate that holds the name.
        const std::string name = candidate->name;
        // A refusal moves on to the next candidate; the first success ends the check, so at most
        // one is released per check.
        if (free_callback_(name)) {
            candidates_.erase(name);
            return;
        }
    }
}

void MemoryWatcher::clear() {
    candidates_.clear();
    countdown_ = period_;
}

void MemoryWatcher::add_candidate(const std::string& name, std::int32_t order, bool locked) {
    // Adding a known name again replaces its order and lock.
    candidates_[name] = Candidate{name, order, locked};
}

void MemoryWatcher::set_locked(const std::string& name, bool locked) {
    auto it = candidates_.find(name);
    if (it != candidates_.end()) it->second.locked = locked;
}

} // namespace orvex::popcap_game
