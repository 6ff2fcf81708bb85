// A periodic check of free physical memory and the process's own usage that
// offers named candidates to a free callback while either limit is crossed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace orvex::popcap_game {

struct MemoryReading {
    std::uint64_t free_mib = 0;    // available physical memory
    std::uint64_t process_mib = 0; // private committed memory of the process
};

// The system's figures; 0 for a figure whose query fails.
MemoryReading read_memory();

class MemoryWatcher {
public:
    using FreeCallback = std::function<bool(const std::string& name)>;
    using MemoryProbe = std::function<MemoryReading()>;

    struct Candidate {
        std::string name;
        std::int32_t order = 0;
        bool locked = false;
    };

    // Without a probe the system's figures are read.
    MemoryWatcher(FreeCallback free_callback, float period, unsigned min_free_mib,
                  unsigned max_process_mib, MemoryProbe probe = {});
    ~MemoryWatcher();

    // Counts the frame time down; checks once per period.
    void update(float frame_seconds);
    // When memory is short, frees at most one unlocked candidate, lowest order first.
    void check();
    // Empties the table and restarts the period.
    void clear();

    // Adds or replaces a candidate.
    void add_candidate(const std::string& name, std::int32_t order, bool locked = false);
    void set_locked(const std::string& name, bool locked);
    const std::map<std::string, Candidate>& candidates() const { return candidates_; }

private:
    FreeCallback free_callback_;
    float period_;
    unsigned min_free_mib_;
    unsigned max_process_mib_;
    MemoryProbe probe_;
    float countdown_;
    std::map<std::string, Candidate> candidates_;
};

} // namespace orvex::popcap_game
