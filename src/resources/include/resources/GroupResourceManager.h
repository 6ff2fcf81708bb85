// The application's resource manager: a cache of loaded resources, named
// groups that remember what they used, levels that decide what background
// threads load ahead and what may be unloaded when memory grows, waiting
// with progress, and the state file that keeps groups and load times.
#pragma once

#include "resources/ResourceManager.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvex::resources {

// A millisecond clock; the manager, its groups and its load timing read it.
using MsClock = std::function<std::uint64_t()>;
// The process's monotonic clock in milliseconds.
MsClock default_ms_clock();

// Below-normal priority for the calling thread (one step nicer), as the
// loader threads run.
void lower_thread_priority();

// A stopwatch over a millisecond clock that can be frozen.
class GroupClock {
public:
    explicit GroupClock(MsClock clock);
    void start_from(std::uint64_t elapsed);
    void freeze();
    void unfreeze();
    std::uint64_t elapsed_ms() const;

private:
    MsClock clock_;
    std::uint64_t start_ = 0;
    std::uint64_t frozen_elapsed_ = 0;
    bool frozen_ = false;
};

// What is needed to load a resource and to recognise it.
struct ResourceDesc {
    ResourceDesc() = default;
    ResourceDesc(std::string type, std::string path, std::string data);
    static std::string make_key(const std::string& type, const std::string& path,
                                const std::string& data);

    std::string type;
    std::string path;
    std::string data;
    std::string key; // type + "_f?_" + path + "_o?_" + data
};

// A recorded descriptor, shared so that a copy of a group copies no strings.
using ResourceDescPtr = std::shared_ptr<const ResourceDesc>;

class Group {
public:
    static constexpr std::uint64_t no_delay = 3600000;

    Group(std::string name, MsClock clock);
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    const std::string& name() const { return name_; }
    // Records a resource without loading it; its delay is the clock's reading.
    void add(const std::string& type, const std::string& path, const std::string& data);
    void add(const ResourceDesc& desc);
    // Forgets every recorded resource; the delays stay.
    void clear();
    // The clock restarts at 0 and runs.
    void restart_clock();
    // The group counts as just used.
    void touch() { restart_clock(); }
    // The recorded delay of a key, no_delay when it has none.
    std::uint64_t delay(const std::string& key) const;

    // Copies taken under the group's lock, in key order.
    std::vector<ResourceDesc> resources() const;
    // The same descriptors shared instead of copied, in key order.
    std::vector<ResourceDescPtr> entries() const;
    std::map<std::string, std::uint64_t> delays() const;
    std::size_t resource_count() const;
    // Replaces the recorded delays (the state file).
    void set_delays(std::map<std::string, std::uint64_t> delays);

private:
    std::string name_;
    mutable std::mutex lock_;
    std::map<std::string, ResourceDescPtr> resources_;
    std::map<std::string, std::uint64_t> delays_;
    GroupClock clock_;
};

using GroupPtr = std::shared_ptr<Group>;

struct WaitStatistics {
    bool has_jobs = false;
    std::uint64_t expected_ms = 0;
    int resource_count = 0;
};

struct ResourceJob {
    ResourceDesc desc;
    int level = 0;
    bool prefetch = false; // queued by prefetch, not by a group
};

class GroupResourceManager : public ResourceManager {
public:
    static constexpr std::uint64_t mib = 1048576;
    static constexpr int max_level = 3;
    static constexpr const char* unrecorded_group_name = "#not_load#";

    // Without a clock the process's monotonic clock is used.
    explicit GroupResourceManager(MsClock clock = {});
    ~GroupResourceManager() override;

    // Records the resource in the current group (or, inside another load on
    // this thread, as a dependency) and in "#not_load#", then returns the
    // cached resource or loads it on the calling thread. Any thread.
    ResourcePtr load(const std::string& type, const std::string& path,
                     const std::string& data) override;
    // Queues a load of the resource for the loader threads, ahead of the
    // groups' jobs and recorded in no group (the load() that asks for it
    // records it). A load() of it on another thread while a loader runs it
    // waits for that load instead of loading it again. Nothing when the type
    // has no loader or the resource is cached, queued or being loaded. Any
    // thread.
    void prefetch(const std::string& type, const std::string& path, const std::string& data);
    std::vector<ResourceJob> prefetch_jobs() const;

    // ---- Groups (main thread) ------------------------------------------------
    GroupPtr get_group(const std::string& name);
    GroupPtr find_group(const std::string& name) const;
    void push_group(const std::string& name);
    void pop_group();
    GroupPtr current_group() const;
    void set_group_level(const std::string& name, int level);
    void release_group(const std::string& name);
    // The level requested for a group, -1 when it never had one.
    int group_level(const std::string& name) const;
    void wait_group(const std::string& name);
    // Turns the waited groups into high-priority jobs and raises them to level 3.
    void wait_statistics(WaitStatistics* out = nullptr);
    bool is_loaded() const;
    float progress() const;
    bool is_group_loaded(const std::string& name) const;
    // Drops empty resources and lets the others reload changed files.
    void check_and_reload();
    void total_size(std::uint64_t& total, std::uint64_t& locked) const;
    void dump_statistics() const;
    void set_loader_count(int count) { loader_count_ = count; }
    int loader_count() const { return loader_count_; }
    void set_memory_threshold(int level, std::uint64_t bytes) { thresholds_.at(level) = bytes; }
    std::uint64_t memory_threshold(int level) const { return thresholds_.at(level); }

    // ---- Start, stop, threads ------------------------------------------------
    // Reads the state (the default one when the first gives no group), sets
    // up the base groups and, with threads, starts the ruler and the loaders.
    void start(const std::string& state_path, const std::string& default_state_path,
               int data_version, bool with_threads = true);
    // Stops and joins the threads, forgets the groups, logs resources still
    // held and empties the cache. Safe to call twice.
    void stop();
    bool started() const { return started_; }

    // One round of the ruler: rebuilds the jobs when asked to, cleans memory
    // when the change counter moved. The ruler thread repeats it.
    void ruler_round();
    // Queues the missing resources of every requested group, highest level
    // and latest request first.
    void rebuild_jobs();
    // Unloads resources nobody holds while the total is above the thresholds.
    void clean_memory();
    // Takes and carries out one job; false when there was none to do. Never
    // throws: a failing load is logged and the job dropped.
    bool load_step();
    // The cached resource, or a load on the calling thread that is cached.
    ResourcePtr do_job(const ResourceDesc& desc);

    // ---- State file ------------------------------------------------------------
    // Writes "grm.dat" through a temporary file renamed over the old one.
    // False (logged) when it could not be written; the old file then stays.
    bool save_state();
    // Reads a state file from the packages or the disk. False when it could
    // not be read whole; what was read before a failure stays.
    bool read_state(const std::string& path);
    const std::string& state_path() const { return state_path_; }
    int data_version() const { return data_version_; }

    // ---- Look-ups ----------------------------------------------------------------
    bool is_resource_loaded(const std::string& key) const;
    bool is_being_loaded(const std::string& key) const;
    // Marks the key as being loaded by the calling thread (as a prefetch that
    // load() waits for, with prefetch); false when another thread loads it
    // already.
    bool claim_loading(const std::string& key, bool prefetch = false);
    // Ends the calling thread's mark on the key.
    void release_loading(const std::string& key);
    ResourcePtr find_loaded(const std::string& key) const;
    bool is_dependency(const std::string& key) const;
    std::string thread_key();
    void set_thread_key(const std::string& key);
    void raise_loading_priority(const std::string& key);
    std::size_t cached_count() const;
    std::vector<ResourceJob> normal_jobs() const;
    std::vector<ResourceJob> high_jobs() const;
    std::uint64_t saved_load_time(const std::string& key) const;
    std::uint64_t measured_load_time(const std::string& key) const;
    void set_saved_load_time(const std::string& key, std::uint64_t ms);
    std::vector<std::string> group_names() const;
    bool rebuild_pending() const { return rebuild_.load(); }
    int change_count() const { return change_counter_.load(); }

private:
    struct ThreadState {
        std::atomic<bool> high{false};
        std::string current_key;
        int job_depth = 0; // do_job calls running on the thread, nested loads included
        bool loader = false; // a loader thread's: it never waits for another's prefetch
    };
    using LevelRequests = std::multimap<int, GroupPtr>;

    ThreadState& thread_state_locked(std::thread::id id);
    // The calling thread's state, found or made under the thread-state lock.
    // Entries are never removed, and only their own thread touches the key
    // and the depth, so it uses them without the lock; high is atomic.
    ThreadState& own_thread_state();
    // load_step and do_job for a thread whose state is known; claimed: the
    // key is marked as loaded by this thread already (load_step's claim).
    bool load_step(ThreadState& state);
    ResourcePtr do_job(const ResourceDesc& desc, ThreadState& state, bool claimed);
    std::uint64_t weight_locked(const std::string& key) const;
    // Drops the jobs whose resource is cached (and, with being_loaded_too,
    // being loaded), each table looked into under one hold of its lock.
    void drop_present(std::vector<ResourceJob>& jobs, bool being_loaded_too) const;
    LevelRequests copy_requests() const;
    // Ends the calling loader's prefetch of the key and wakes its waiters.
    void end_prefetch(const std::string& key);
    bool sleep_or_stop(int ms);
    // Idle loader threads: a wait of at most ms that ends early when jobs
    // come after the count of job lists seen, or a stop (true), and the
    // wake-up of every waiting loader once jobs were queued.
    bool wait_for_work(std::uint64_t seen, int ms);
    void wake_loaders();
    void ruler_thread();
    void loader_thread(int index);

    MsClock clock_;

    std::map<std::string, std::uint64_t> saved_times_;    // high lock
    std::unordered_map<std::string, std::uint64_t> measured_times_; // times lock
    std::deque<GroupPtr> group_stack_;
    mutable std::mutex current_lock_;
    GroupPtr current_group_;
    GroupPtr unrecorded_;
    // A cached resource with the size it was counted with in cached_bytes_.
    struct Cached {
        ResourcePtr resource;
        std::uint32_t counted = 0;
    };
    std::unordered_map<std::string, Cached> cache_; // cache lock; copied in key order
    // The counted sizes of the cache, summed as resources come and go and
    // reload (changed under the exclusive cache lock).
    std::atomic<std::uint64_t> cached_bytes_{0};
    std::map<std::string, GroupPtr> groups_;
    std::set<std::string> dependencies_; // dependency lock
    std::vector<GroupPtr> waited_;
    std::uint64_t progress_total_ = 0; // high lock
    std::uint64_t progress_done_ = 0;  // high lock
    LevelRequests requests_;           // level lock
    std::string state_path_;
    std::atomic<int> change_counter_{0};
    int last_change_count_ = 0; // the ruler's
    std::map<std::thread::id, ThreadState> thread_states_; // thread lock
    std::vector<std::thread> threads_;
    std::list<ResourceJob> normal_jobs_; // normal lock
    std::list<ResourceJob> high_jobs_;   // high lock
    std::list<ResourceJob> prefetch_jobs_; // normal lock
    std::unordered_map<std::string, std::thread::id> loading_now_; // loading lock
    std::unordered_set<std::string> prefetching_; // loading lock: prefetches a loader runs
    std::condition_variable_any prefetch_done_;   // with loading_lock_
    std::atomic<bool> rebuild_{false};
    std::array<std::uint64_t, 4> thresholds_{200 * mib, 450 * mib, 500 * mib, 600 * mib};
    int loader_count_ = 4;
    std::thread::id main_thread_;
    int data_version_ = 0;
    bool started_ = false;

    mutable std::shared_mutex level_lock_;
    mutable std::shared_mutex thread_lock_;
    mutable std::mutex normal_lock_;
    mutable std::shared_mutex high_lock_;
    mutable std::shared_mutex cache_lock_;
    mutable std::shared_mutex loading_lock_;
    mutable std::shared_mutex dependency_lock_;
    mutable std::mutex times_lock_;

    std::mutex stop_lock_;
    std::condition_variable stop_cv_;
    bool stop_requested_ = false;
    std::uint64_t work_count_ = 0; // under stop_lock_
};

} // namespace orvex::resources
