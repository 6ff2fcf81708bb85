/*
 * Loads resources and caches them by key, on the calling thread or on loader threads that a ruler
 * thread keeps supplied. load() records the resource in the current group and loads it at once,
 * while group levels, waited groups and prefetches become queued jobs that load_step takes and
 * do_job carries out. The ruler rebuilds the normal job list when the requests change, and frees
 * cached resources when the cache outgrows its thresholds. The threads share the cache, the job
 * lists and the loading table under separate locks; the table of groups has no lock and belongs to
 * the main thread.
 */
#include "resources/GroupResourceManager.h"

#include <m/clock.h>
#include <m/file_system.h>
#include <m/log.h>

#include <paklib/PakInterface.h>

#include <chrono>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <typeinfo>
#include <string_view>
#include <unordered_set>
#include <unistd.h>
#include <m/thread.h>

namespace orvex::resources {

namespace {

// Runs a clean-up step when the scope is left, however it is left.
template <class F>
class ScopeGuard {
public:
    explicit ScopeGuard(F f) : f_(std::move(f)) {}
    // A copy would run the step a second time.
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    // The step must not throw: a destructor is noexcept by default, so an exception leaving it
    // would end the program.
    ~ScopeGuard() { f_(); }

private:
    F f_;
};

// An entry of a hashed table made before the table's lock is taken, so the
// lock covers only linking it in (the loaders' tables are busy).
template <class Map, class... Args>
typename Map::node_type prepared_node(Args&&... args) {
    // Allocating and hashing happen in this throwaway table. The extracted node can then be linked
    // into the real table without another allocation for the element.
    Map one;
    one.emplace(std::forward<Args>(args)...);
    return one.extract(one.begin());
}

} // namespace

// Raises the calling thread's nice value by one, for example from 0 to 1. On Linux a thread id
// given with PRIO_PROCESS changes that thread alone, so the main thread keeps its priority. A
// failure leaves the priority as it was.
void lower_thread_priority() {
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    // getpriority may return -1 as a real priority, so only errno tells a failure from a result,
    // and it has to be cleared first.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, tid);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, tid, current + 1);
}

MsClock default_ms_clock() {
    return [] { return ticks_to_ms(precise_ticks()); };
}

// ---- GroupClock ---------------------------------------------------------------

GroupClock::GroupClock(MsClock clock) : clock_(clock ? std::move(clock) : default_ms_clock()) {
    start_from(0);
}

// Sets both the running and the frozen form of the elapsed time, so it works in either state. The
// subtraction may wrap: with now at 100 and elapsed at 250, start_ wraps round, and 100 - start_
// wraps back to 250.
void GroupClock::start_from(std::uint64_t elapsed) {
    const std::uint64_t now = clock_();
    start_ = now - elapsed;
    frozen_elapsed_ = elapsed;
}

// A second freeze must not recompute the elapsed time, or the time spent frozen would be counted.
void GroupClock::freeze() {
    if (frozen_) return;
    frozen_elapsed_ = clock_() - start_;
    frozen_ = true;
}

// Moves the start forward by the frozen time. Started at 1000 and frozen at 1400, the clock holds
// 400; unfrozen at 5000 it sets start_ to 4600, so at 5100 it reads 500.
void GroupClock::unfreeze() {
    if (!frozen_) return;
    start_ = clock_() - frozen_elapsed_;
    frozen_ = false;
}

std::uint64_t GroupClock::elapsed_ms() const { return frozen_ ? frozen_elapsed_ : clock_() - start_; }

// ---- ResourceDesc and Group ---------------------------------------------------------

ResourceDesc::ResourceDesc(std::string type_, std::string path_, std::string data_)
    : type(std::move(type_)), path(std::move(path_)), data(std::move(data_)),
      key(make_key(type, path, data)) {}

// The key identifies a resource in the cache, the groups and the loading table: type "tex", path
// "a.png" and empty data give "tex_f?_a.png_o?_". The constructor passes its members, since the
// parameters have been moved from by then, so key has to be declared after type, path and data.
std::string ResourceDesc::make_key(const std::string& type, const std::string& path,
                                   const std::string& data) {
    return type + "_f?_" + path + "_o?_" + data;
}

// The clock stands at zero until restart_clock, so resources added before that get a delay of 0.
Group::Group(std::string name, MsClock clock) : name_(std::move(name)), clock_(std::move(clock)) {
    clock_.start_from(0);
    clock_.freeze();
}

void Group::add(const std::string& type, const std::string& path, const std::string& data) {
    add(ResourceDesc(type, path, data));
}

// Adding a known key keeps the stored description but overwrites its delay, so the delay tells
// when the resource was last asked for. The lock also covers clock_, which restart_clock changes.
void Group::add(const ResourceDesc& desc) {
    std::lock_guard lock(lock_);
    // lower_bound gives both the test for a duplicate and the hint for the insertion, so the map
    // is searched once.
    const auto found = resources_.lower_bound(desc.key);
    if (found == resources_.end() || found->first != desc.key)
        resources_.emplace_hint(found, desc.key, std::make_shared<const ResourceDesc>(desc));
    delays_[desc.key] = clock_.elapsed_ms();
}

// The delays stay: delay() still answers for keys that are no longer listed.
void Group::clear() {
    std::lock_guard lock(lock_);
    resources_.clear();
}

// Works for a frozen and for a running clock: start_from zeroes the frozen time that unfreeze then
// starts from, and on a running clock unfreeze does nothing.
void Group::restart_clock() {
    std::lock_guard lock(lock_);
    clock_.start_from(0);
    clock_.unfreeze();
}

std::uint64_t Group::delay(const std::string& key) const {
    std::lock_guard lock(lock_);
    auto found = delays_.find(key);
    return found == delays_.end() ? no_delay : found->second;
}

std::vector<ResourceDesc> Group::resources() const {
    std::lock_guard lock(lock_);
    std::vector<ResourceDesc> out;
    out.reserve(resources_.size());
    for (const auto& [key, desc] : resources_) out.push_back(*desc);
    return out;
}

// Shares the descriptions instead of copying them as resources() does. A caller may keep views of
// the keys for as long as it holds the pointers, even if the group is cleared meanwhile.
std::vector<ResourceDescPtr> Group::entries() const {
    std::lock_guard lock(lock_);
    std::vector<ResourceDescPtr> out;
    out.reserve(resources_.size());
    for (const auto& [key, desc] : resources_) out.push_back(desc);
    return out;
}

std::map<std::string, std::uint64_t> Group::delays() const {
    std::lock_guard lock(lock_);
    return delays_;
}

std::size_t Group::resource_count() const {
    std::lock_guard lock(lock_);
    return resources_.size();
}

void Group::set_delays(std::map<std::string, std::uint64_t> delays) {
    std::lock_guard lock(lock_);
    delays_ = std::move(delays);
}

// ---- GroupResourceManager: main-thread operations ---------------------------------------

GroupResourceManager::GroupResourceManager(MsClock clock)
    : clock_(clock ? std::move(clock) : default_ms_clock()) {}

// The threads have to be joined before the members they use are destroyed; destroying a joinable
// std::thread would also end the program.
GroupResourceManager::~GroupResourceManager() { stop(); }

GroupResourceManager::ThreadState& GroupResourceManager::thread_state_locked(std::thread::id id) {
    return thread_states_[id];
}

// Creates the entry on a thread's first call, hence the exclusive lock. Callers keep the reference
// after the lock is released, so entries must not be erased while their thread can still use them.
GroupResourceManager::ThreadState& GroupResourceManager::own_thread_state() {
    std::unique_lock lock(thread_lock_);
    return thread_state_locked(std::this_thread::get_id());
}

std::string GroupResourceManager::thread_key() {
    std::unique_lock lock(thread_lock_);
    return thread_state_locked(std::this_thread::get_id()).current_key;
}

void GroupResourceManager::set_thread_key(const std::string& key) {
    std::unique_lock lock(thread_lock_);
    thread_state_locked(std::this_thread::get_id()).current_key = key;
}

// Loads on the calling thread and returns when the resource is there. A thread key that is not
// empty means the call comes from inside another load or a reload: the resource is then noted as a
// dependency, not put into the current group. In both cases it goes into the unrecorded group
// while there is one.
ResourcePtr GroupResourceManager::load(const std::string& type, const std::string& path,
                                       const std::string& data) {
    ResourceDesc desc(type, path, data);
    if (!thread_key().empty()) {
        std::unique_lock lock(dependency_lock_);
        dependencies_.insert(desc.key);
    } else if (GroupPtr current = current_group()) {
        current->add(desc);
    }
    // The pointer is copied under the lock and used after it, so the group's own lock is not taken
    // inside current_lock_ and the group stays alive even if stop() drops it.
    GroupPtr unrecorded;
    {
        std::lock_guard lock(current_lock_);
        unrecorded = unrecorded_;
    }
    if (unrecorded) unrecorded->add(desc);
    return do_job(desc);
}

// Queues a load ahead of the normal jobs without recording it in a group. A type without a loader
// is ignored, where load() would throw. The checks here only save work: the resource may be loaded
// before the job is taken, so load_step checks again.
void GroupResourceManager::prefetch(const std::string& type, const std::string& path,
                                    const std::string& data) {
    if (!has_loader(type)) return;
    ResourceJob job{ResourceDesc(type, path, data), max_level, true};
    if (is_resource_loaded(job.desc.key) || is_being_loaded(job.desc.key)) return;
    {
        std::lock_guard lock(normal_lock_);
        for (const ResourceJob& queued : prefetch_jobs_)
            if (queued.desc.key == job.desc.key) return;
        prefetch_jobs_.push_back(std::move(job));
    }
    wake_loaders();
}

std::vector<ResourceJob> GroupResourceManager::prefetch_jobs() const {
    std::lock_guard lock(normal_lock_);
    return {prefetch_jobs_.begin(), prefetch_jobs_.end()};
}

// Called after the loading mark is released and do_job has finished, so a load woken here finds
// the resource in the cache, or tries it itself if the prefetch failed.
void GroupResourceManager::end_prefetch(const std::string& key) {
    {
        std::unique_lock lock(loading_lock_);
        prefetching_.erase(key);
    }
    prefetch_done_.notify_all();
}

// groups_ has no lock, so this belongs to the main thread. The ruler and the loaders reach groups
// through the requests, and load() through current_group_ and unrecorded_, which have locks.
GroupPtr GroupResourceManager::get_group(const std::string& name) {
    auto found = groups_.find(name);
    if (found != groups_.end()) return found->second;
    auto group = std::make_shared<Group>(name, clock_);
    groups_.emplace(name, group);
    return group;
}

GroupPtr GroupResourceManager::find_group(const std::string& name) const {
    auto found = groups_.find(name);
    return found == groups_.end() ? nullptr : found->second;
}

void GroupResourceManager::push_group(const std::string& name) {
    GroupPtr group = get_group(name);
    group_stack_.push_back(group);
    std::lock_guard lock(current_lock_);
    current_group_ = group;
}

// Popping the last group leaves no current group; load() then records into the unrecorded group
// alone. With an empty stack nothing happens.
void GroupResourceManager::pop_group() {
    if (group_stack_.empty()) return;
    group_stack_.pop_back();
    std::lock_guard lock(current_lock_);
    current_group_ = group_stack_.empty() ? nullptr : group_stack_.back();
}

GroupPtr GroupResourceManager::current_group() const {
    std::lock_guard lock(current_lock_);
    return current_group_;
}

// A level above 0 asks for the group's resources to be loaded, higher levels first. Level 0 keeps
// the request but queues no jobs; the entry is still needed, because clean_memory frees only
// resources listed by a requested group.
void GroupResourceManager::set_group_level(const std::string& name, int level) {
    GroupPtr group = get_group(name);
    general_info_channel().line("grm") << (level != 0 ? "load: " : "unload: ") << name << ", "
                                       << group->resource_count() << std::endl;
    std::unique_lock lock(level_lock_);
    // A group has at most one request, so the old one is erased before the new one is added. An
    // unchanged level returns without asking for a rebuild.
    for (auto it = requests_.begin(); it != requests_.end(); ++it) {
        if (it->second->name() != name) continue;
        if (it->first == level) return;
        requests_.erase(it);
        break;
    }
    requests_.emplace(level, group); // after any entries of the same level
    rebuild_ = true;
}

// The counter makes the ruler run clean_memory on its next round, although nothing new was cached.
void GroupResourceManager::release_group(const std::string& name) {
    set_group_level(name, 0);
    ++change_counter_;
}

// Returns -1 for a group that was not requested, which differs from 0, a group that was released.
int GroupResourceManager::group_level(const std::string& name) const {
    std::shared_lock lock(level_lock_);
    for (const auto& [level, group] : requests_)
        if (group->name() == name) return level;
    return -1;
}

// Only notes the group; its jobs are queued by wait_statistics. Until then is_loaded returns
// false.
void GroupResourceManager::wait_group(const std::string& name) {
    GroupPtr group = get_group(name);
    general_info_channel().line("grm") << "wait: " << name << ", " << group->resource_count()
                                       << std::endl;
    waited_.push_back(group);
}

// The caller must hold high_lock_, which guards saved_times_. An unknown or zero time counts as 1,
// so each job moves the progress on.
std::uint64_t GroupResourceManager::weight_locked(const std::string& key) const {
    const auto found = saved_times_.find(key);
    return found == saved_times_.end() || found->second == 0 ? 1 : found->second;
}

// Queues the resources of the waited groups as high jobs and starts a new progress count. The
// expected time is the summed weight divided among the loaders: saved times of 120, 0 and none
// give 120 + 1 + 1 = 122, so two loaders are expected to take 61 ms. out may be null.
void GroupResourceManager::wait_statistics(WaitStatistics* out) {
    {
        std::unique_lock lock(high_lock_);
        progress_total_ = 0;
        progress_done_ = 0;
    }
    // The jobs go out in small batches, each waking the loaders, so they load
    // the first while the rest are still being listed.
    constexpr std::size_t batch_size = 8;
    std::vector<ResourceJob> batch;
    batch.reserve(batch_size);
    int count = 0;
    const auto queue_batch = [&] {
        // Resources now being loaded stay in the batch. When load_step takes such a job, it finds
        // the key claimed and raises the thread loading it, so is_loaded waits for that load as
        // well.
        drop_present(batch, false);
        if (batch.empty()) return;
        {
            std::unique_lock lock(high_lock_);
            for (ResourceJob& job : batch) {
                progress_total_ += weight_locked(job.desc.key);
                high_jobs_.push_back(std::move(job));
            }
        }
        count += static_cast<int>(batch.size());
        batch.clear();
        wake_loaders();
    };
    std::unordered_set<std::string_view> seen;
    std::vector<std::vector<ResourceDescPtr>> listed; // the keys seen point into these
    listed.reserve(waited_.size());
    for (const GroupPtr& group : waited_) {
        listed.push_back(group->entries());
        for (const ResourceDescPtr& desc : listed.back()) {
            // A resource shared by several waited groups is queued and weighed once.
            if (!seen.insert(desc->key).second) continue;
            batch.push_back({*desc, max_level});
            if (batch.size() == batch_size) queue_batch();
        }
    }
    queue_batch();
    std::vector<GroupPtr> waited;
    waited.swap(waited_);
    // The groups also get a normal request at the highest level, which makes the ruler list them
    // and puts their resources last in the order of freeing. It follows the queuing, so the high
    // jobs are already there when the ruler rebuilds.
    for (const GroupPtr& group : waited) set_group_level(group->name(), max_level);
    if (out) {
        std::shared_lock lock(high_lock_);
        *out = WaitStatistics{};
        // Jobs left over from an earlier wait also count as work to wait for, even when this call
        // queued none.
        if (count > 0 || !high_jobs_.empty()) {
            out->has_jobs = true;
            out->expected_ms = progress_total_ / static_cast<std::uint64_t>(
                                                     loader_count_ > 0 ? loader_count_ : 1);
            out->resource_count = count;
        }
    }
}

// True when no group is waiting to be queued, no high job is listed and no thread is working on
// one.
bool GroupResourceManager::is_loaded() const {
    if (!waited_.empty()) return false;
    {
        std::shared_lock lock(high_lock_);
        if (!high_jobs_.empty()) return false;
    }
    // The threads are looked at after the list. A job leaves the list only once its thread is
    // flagged, so in this order it is seen in one place or the other; in the reverse order it
    // could slip between the two looks.
    std::shared_lock lock(thread_lock_);
    for (const auto& [id, state] : thread_states_)
        if (state.high) return false;
    return true;
}

// Weight counts as done when a job is taken, not when it is loaded, so 1.0 can be reached while
// the last jobs still run; is_loaded tells when they are finished. With no weight at all the
// result is 1.0, which also avoids dividing by zero.
float GroupResourceManager::progress() const {
    std::shared_lock lock(high_lock_);
    if (progress_total_ == 0) return 1.0f;
    return static_cast<float>(progress_done_) / static_cast<float>(progress_total_);
}

// An unknown group is not loaded, but a known group without resources is. A cached resource that
// is empty counts as loaded.
bool GroupResourceManager::is_group_loaded(const std::string& name) const {
    GroupPtr group = find_group(name);
    if (!group) return false;
    const std::vector<ResourceDescPtr> entries = group->entries();
    std::shared_lock lock(cache_lock_);
    for (const ResourceDescPtr& desc : entries)
        if (!cache_.count(desc->key)) return false;
    return true;
}

// Works in three steps: drop the empty resources, so that the next load tries them again; poll the
// others without holding the cache lock; and correct the byte count. The lock must be free during
// the polling, because a reload may load other resources, which takes it.
void GroupResourceManager::check_and_reload() {
    ORVEX_PROFILE("GroupResourceManager::check_and_reload");
    std::vector<ResourcePtr> dropped; // destroyed after the lock is released
    {
        std::unique_lock lock(cache_lock_);
        for (auto it = cache_.begin(); it != cache_.end();) {
            if (it->second.resource->is_empty()) {
                cached_bytes_ -= it->second.counted;
                dropped.push_back(std::move(it->second.resource));
                it = cache_.erase(it);
            } else {
                ++it;
            }
        }
    }
    dropped.clear();
    // The copies raise each resource's use count above one, so clean_memory leaves them alone
    // while they are polled.
    std::map<std::string, Cached> copy; // in key order
    {
        std::shared_lock lock(cache_lock_);
        copy.insert(cache_.begin(), cache_.end());
    }
    {
        ScopeGuard restore([this] { set_thread_key(std::string()); });
        for (const auto& [key, cached] : copy) {
            // With the resource's key set, loads made by its reload are recorded as dependencies
            // instead of going into the current group.
            set_thread_key(key);
            // Caught for each resource, so one failed reload does not keep the others from being
            // polled.
            try {
                cached.resource->check_reload();
            } catch (const std::exception& e) {
                general_error_channel().line("resources")
                    << "reload of " << cached.resource->path() << " failed: " << e.what() << std::endl;
            }
        }
    }
    // A reload is where a resource's size changes: recount those that did.
    std::unique_lock lock(cache_lock_);
    for (const auto& [key, cached] : copy) {
        const std::uint32_t size = cached.resource->size();
        if (size == cached.counted) continue;
        auto found = cache_.find(key);
        // The entry may have gone or hold another resource since the copy was made; its count then
        // does not belong to this one.
        if (found == cache_.end() || found->second.resource != cached.resource) continue;
        // Added before the old size is taken off, so clean_memory, reading between the two steps,
        // does not see too small a count.
        cached_bytes_ += size;
        cached_bytes_ -= found->second.counted;
        found->second.counted = size;
    }
}

// A resource is locked when it reports itself in use or when someone besides the cache holds the
// pointer, hence the comparison with 1. These are the resources clean_memory cannot free.
void GroupResourceManager::total_size(std::uint64_t& total, std::uint64_t& locked) const {
    total = 0;
    locked = 0;
    std::shared_lock lock(cache_lock_);
    for (const auto& [key, cached] : cache_) {
        const std::uint64_t size = cached.resource->size();
        total += size;
        if (cached.resource->is_in_use() || cached.resource.use_count() > 1) locked += size;
    }
}

void GroupResourceManager::dump_statistics() const {
    for (const auto& [name, group] : groups_) {
        if (name == unrecorded_group_name) continue;
        general_info_channel().line("grm") << name << std::endl;
        for (const ResourceDesc& desc : group->resources()) {
            ResourcePtr cached = find_loaded(desc.key);
            if (cached && cached->is_empty()) continue;
            std::uint64_t weight = 1;
            {
                std::shared_lock lock(high_lock_);
                weight = weight_locked(desc.key);
            }
            auto record = general_info_channel().line("grm");
            record << "  " << desc.type << ": " << desc.path << ", delay:" << group->delay(desc.key)
                   << ", load_time: " << weight;
            if (cached && cached->size() != 0) record << ", mem: " << cached->size();
            record << std::endl;
        }
    }
}

// ---- Start and stop --------------------------------------------------------------------

void GroupResourceManager::start(const std::string& state_path, const std::string& default_state_path,
                                 int data_version, bool with_threads) {
    // A second start without a stop() between does nothing.
    if (started_) return;
    // The calling thread becomes the main thread, which raise_loading_priority leaves out.
    main_thread_ = std::this_thread::get_id();
    data_version_ = data_version;
    state_path_ = state_path;
    if (!state_path.empty() && file_exists(state_path)) read_state(state_path);
    // The default state is read only when there are still no groups, so a saved state that brought
    // any takes precedence.
    if (groups_.empty() && !default_state_path.empty() &&
        pak_file_exists(default_state_path.c_str()))
        read_state(default_state_path);

    // The base groups exist before any thread can record into them.
    GroupPtr unrecorded = get_group(unrecorded_group_name);
    // A state file may have brought entries for this group; it is to hold only what this run
    // loads.
    unrecorded->clear();
    {
        std::lock_guard lock(current_lock_);
        unrecorded_ = unrecorded;
    }
    // The unnamed group is the bottom of the stack, so loads have a group to go into before the
    // first push_group.
    push_group("");
    // load() lists its resources in the unrecorded group, so with this request at level 0
    // clean_memory can also free those that no higher request covers.
    set_group_level(unrecorded_group_name, 0);

    {
        // Cleared before the threads start, as an earlier stop() leaves it set and they would
        // return at once.
        std::lock_guard lock(stop_lock_);
        stop_requested_ = false;
    }
    if (with_threads) {
        threads_.push_back(orvex::start_thread([this] { ruler_thread(); }));
        for (int i = 0; i < loader_count_; ++i) threads_.push_back(orvex::start_thread([this, i] { loader_thread(i); }));
    }
    started_ = true;
}

// Also runs from the destructor and without a start(): the lists are then empty and nothing is
// joined. The threads are joined before the groups, jobs and cache are cleared, so none of them
// adds to the tables afterwards.
void GroupResourceManager::stop() {
    group_stack_.clear();
    {
        // Set under the lock the waiting threads use for their test, so the flag cannot change
        // between a thread's test and its sleep and the wake-up be missed.
        std::lock_guard lock(stop_lock_);
        stop_requested_ = true;
    }
    stop_cv_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
    threads_.clear();
    {
        std::lock_guard lock(current_lock_);
        current_group_ = nullptr;
        unrecorded_ = nullptr;
    }
    groups_.clear();
    waited_.clear();
    {
        std::unique_lock lock(level_lock_);
        requests_.clear();
    }
    {
        std::lock_guard lock(normal_lock_);
        normal_jobs_.clear();
        prefetch_jobs_.clear();
    }
    {
        std::unique_lock lock(high_lock_);
        high_jobs_.clear();
    }
    // The resources move out of the cache, so the report and their destruction run without the
    // cache lock, and a use count above 1 means a holder outside the manager's cache.
    std::map<std::string, ResourcePtr> cache; // in key order
    {
        std::unique_lock lock(cache_lock_);
        for (auto& [key, cached] : cache_) cache.emplace(key, std::move(cached.resource));
        cache_.clear();
        cached_bytes_ = 0;
    }
    if (!cache.empty()) {
        std::map<std::string, std::uint64_t> per_class;
        for (const auto& [key, resource] : cache) {
            const std::uint32_t size = resource->size();
            per_class[readable_type_name(typeid(*resource))] += size;
            // Dependencies may rightly still be held by the resources that loaded them, so they
            // are not reported as left over.
            if (is_dependency(key) || resource->is_empty()) continue;
            if (resource->is_in_use())
                general_error_channel().line("resources")
                    << resource->path() << " data still using, size: " << size << std::endl;
            if (resource.use_count() > 1)
                general_error_channel().line("resources")
                    << resource->path() << " ref counter: " << resource.use_count()
                    << ", size: " << size << std::endl;
        }
        for (const auto& [name, total] : per_class)
            general_info_channel().line("resources") << name << ":" << total << std::endl;
    }
    started_ = false;
}

// ---- Threads ------------------------------------------------------------------------------

bool GroupResourceManager::sleep_or_stop(int ms) {
    std::unique_lock lock(stop_lock_);
    return stop_cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_requested_; });
}

// seen is the work count read before the caller looked for a job. If work was queued after that
// look, the counts differ and the wait ends at once: with seen at 7 and the count now 8, there is
// no sleep.
bool GroupResourceManager::wait_for_work(std::uint64_t seen, int ms) {
    std::unique_lock lock(stop_lock_);
    stop_cv_.wait_for(lock, std::chrono::milliseconds(ms),
                      [this, seen] { return stop_requested_ || work_count_ != seen; });
    return stop_requested_;
}

void GroupResourceManager::wake_loaders() {
    {
        std::lock_guard lock(stop_lock_);
        ++work_count_;
    }
    stop_cv_.notify_all();
}

void GroupResourceManager::ruler_thread() {
    lower_thread_priority();
    for (;;) {
        {
            std::lock_guard lock(stop_lock_);
            if (stop_requested_) return;
        }
        // An exception leaving a thread's function ends the program, so a failed round is logged
        // and the next one runs.
        try {
            ruler_round();
        } catch (const std::exception& e) {
            general_error_channel().line("resources") << "ruler: " << e.what() << std::endl;
        } catch (...) {
            general_error_channel().line("resources") << "ruler: unknown failure" << std::endl;
        }
        if (sleep_or_stop(1)) return;
    }
}

void GroupResourceManager::loader_thread(int /*index*/) {
    lower_thread_priority();
    ThreadState& state = own_thread_state();
    // Set before the first job, as do_job lets loader threads skip the wait for a prefetch.
    state.loader = true;
    for (;;) {
        std::uint64_t seen; // jobs queued after this look end the idle wait at once
        {
            std::lock_guard lock(stop_lock_);
            if (stop_requested_) return;
            seen = work_count_;
        }
        // After a step that carried out a job the next one follows at once; otherwise the thread
        // waits for new work, a stop or 10 ms.
        if (!load_step(state) && wait_for_work(seen, 10)) return;
    }
}

void GroupResourceManager::ruler_round() {
    // The flag is cleared before the rebuild, so a request that arrives during it sets the flag
    // again and is handled in the next round.
    if (rebuild_.exchange(false)) rebuild_jobs();
    const int changes = change_counter_.load();
    if (changes != last_change_count_) {
        // The count is noted before cleaning, so resources cached meanwhile cause another pass.
        last_change_count_ = changes;
        clean_memory();
    }
}

GroupResourceManager::LevelRequests GroupResourceManager::copy_requests() const {
    std::shared_lock lock(level_lock_);
    return requests_;
}

// Builds the normal list anew from the requests, highest level first and, within a level, the
// latest request first. With A at 1, then B and C at 2, the order is C, B, A. A resource in
// several groups is queued once, at its highest level.
void GroupResourceManager::rebuild_jobs() {
    ORVEX_PROFILE("grm_ruler_func.rebuild_jobs");
    {
        std::lock_guard lock(normal_lock_);
        normal_jobs_.clear();
    }
    const LevelRequests requests = copy_requests();
    std::unordered_set<std::string_view> seen;
    // When this vector grows it moves the lists of pointers but not the descriptions, so the views
    // in seen stay valid.
    std::vector<std::vector<ResourceDescPtr>> listed; // the keys seen point into these
    bool queued = false;
    std::vector<ResourceJob> jobs;
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        if (it->first == 0) continue;
        listed.push_back(it->second->entries());
        jobs.clear();
        for (const ResourceDescPtr& desc : listed.back())
            if (seen.insert(desc->key).second) jobs.push_back({*desc, it->first});
        drop_present(jobs, true);
        if (jobs.empty()) continue;
        std::lock_guard lock(normal_lock_);
        normal_jobs_.insert(normal_jobs_.end(), std::make_move_iterator(jobs.begin()),
                            std::make_move_iterator(jobs.end()));
        queued = true;
    }
    if (queued) wake_loaders();
}

// Frees unused resources level by level, starting with 0, until the size is under the level's
// threshold or only locked resources remain.
void GroupResourceManager::clean_memory() {
    // The running count answers the common case without walking the cache,
    // which would hold off the loaders' inserts.
    if (cached_bytes_.load() <= thresholds_[0]) return;
    std::uint64_t total = 0, locked = 0;
    total_size(total, locked);
    if (total == locked || total <= thresholds_[0]) return;

    // One slot for each level from 0 to max_level, so max_level must not exceed 3 unless this
    // array grows with it.
    std::array<std::vector<std::string>, 4> candidates;
    {
        ORVEX_PROFILE("grm_ruler_func.prepare_clean");
        const LevelRequests requests = copy_requests();
        std::unordered_set<std::string_view> seen;
        std::vector<std::vector<ResourceDescPtr>> listed; // the keys seen point into these
        // Highest level first, so a resource belongs to the strongest request that lists it: one
        // in groups at levels 0 and 2 becomes a candidate for level 2 alone.
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            const int level = it->first < 0 ? 0 : (it->first > max_level ? max_level : it->first);
            listed.push_back(it->second->entries());
            for (const ResourceDescPtr& desc : listed.back()) {
                if (!seen.insert(desc->key).second) continue;
                if (total > thresholds_[level] && is_resource_loaded(desc->key))
                    candidates[level].push_back(desc->key);
            }
        }
    }
    ORVEX_PROFILE("clean_memory");
    std::vector<ResourcePtr> freed; // destroyed after the cache lock is released
    for (int level = 0; level <= max_level; ++level) {
        if (total > thresholds_[level]) {
            for (const std::string& key : candidates[level]) {
                {
                    std::unique_lock lock(cache_lock_);
                    auto found = cache_.find(key);
                    // Tested again under the exclusive lock, since a load may have taken the
                    // resource after the candidates were listed. With a count of 1 and this lock
                    // held, nobody can get a new pointer from the cache before the entry is gone.
                    if (found != cache_.end() && found->second.resource.use_count() == 1 &&
                        !found->second.resource->is_in_use()) {
                        total -= found->second.resource->size();
                        // The counted size is taken off, not the present one, because that is what
                        // was added for this entry.
                        cached_bytes_ -= found->second.counted;
                        freed.push_back(std::move(found->second.resource));
                        cache_.erase(found);
                    }
                }
                if (total < thresholds_[level] || total == locked) break;
            }
        }
        if (total == locked) break;
    }
}

bool GroupResourceManager::load_step() { return load_step(own_thread_state()); }

// Takes one job, high jobs first, then prefetches, then normal ones, and loads it. Returns true
// when a load was attempted, even a failed one, and false when there was no job or the one taken
// was already loaded or being loaded.
bool GroupResourceManager::load_step(ThreadState& state) {
    // The flag may still be up from the last step: do_job can return a cached resource before its
    // guard is set, and another thread can raise the flag just after a job ended.
    state.high = false;
    ResourceJob job;
    bool have = false, from_high = false;
    {
        ORVEX_PROFILE("load_step.find_job");
        {
            std::unique_lock lock(high_lock_);
            if (!high_jobs_.empty()) {
                job = std::move(high_jobs_.front());
                high_jobs_.pop_front();
                progress_done_ += weight_locked(job.desc.key);
                have = from_high = true;
                // Raised before the job leaves the list, so is_loaded never
                // sees neither the job nor a thread working on it.
                state.high = true;
            }
        }
        if (!have) {
            std::lock_guard lock(normal_lock_);
            std::list<ResourceJob>& jobs = prefetch_jobs_.empty() ? normal_jobs_ : prefetch_jobs_;
            if (!jobs.empty()) {
                job = std::move(jobs.front());
                jobs.pop_front();
                have = true;
            }
        }
        if (!have) return false;
        if (is_resource_loaded(job.desc.key)) {
            if (from_high) state.high = false;
            return false;
        }
        // The key is marked as being loaded by this thread in the same step
        // as the check, so a second thread that takes the same resource as a
        // high job meanwhile sees this load and raises it, instead of loading
        // it again while is_loaded already reports true.
        if (!claim_loading(job.desc.key, job.prefetch)) {
            if (from_high) {
                // The resource is needed for a wait but another thread is loading it, so that
                // thread is flagged in place of this one.
                raise_loading_priority(job.desc.key);
                state.high = false;
            }
            return false;
        }
    }
    // Set only after the claim has succeeded; the earlier returns leave the marks of other threads
    // alone.
    ScopeGuard release([&] {
        release_loading(job.desc.key);
        if (job.prefetch) end_prefetch(job.desc.key);
    });
    ORVEX_PROFILE("load_step.do_job");
    // A prefetch that fails is only noted: the load that asks for the
    // resource tries again and reports the failure to its caller.
    LogChannel& failures = job.prefetch ? general_info_channel() : general_error_channel();
    const char* what = job.prefetch ? "prefetching " : "loading ";
    try {
        do_job(job.desc, state, true);
    } catch (const std::exception& e) {
        failures.line("resources") << what << job.desc.type << " " << job.desc.path << " failed: " << e.what()
                                   << std::endl;
    } catch (...) {
        failures.line("resources") << what << job.desc.type << " " << job.desc.path << " failed" << std::endl;
    }
    return true;
}

ResourcePtr GroupResourceManager::do_job(const ResourceDesc& desc) {
    return do_job(desc, own_thread_state(), false);
}

// Returns the cached resource or loads and caches it. claimed tells that load_step has marked the
// key and will release it; otherwise the mark is set and released here. If the loader throws,
// nothing is cached, so a later load tries again.
ResourcePtr GroupResourceManager::do_job(const ResourceDesc& desc, ThreadState& state, bool claimed) {
    if (ResourcePtr cached = find_loaded(desc.key)) return cached;
    const std::thread::id self = std::this_thread::get_id();
    if (!claimed) {
        // A loader's prefetch of it is waited for, and the key marked in the
        // same hold, so that no prefetch of it starts in between.
        {
            std::unique_lock lock(loading_lock_);
            // Loader threads do not wait: two of them, each prefetching a resource that needs the
            // other's, would wait for each other without end.
            if (!state.loader) prefetch_done_.wait(lock, [&] { return prefetching_.count(desc.key) == 0; });
            // This may replace another loader's mark. Marks are therefore removed only by the
            // thread they name, and if both threads load the resource, the cache keeps the first
            // result.
            loading_now_[desc.key] = self;
        }
        // Cached meanwhile by a prefetch: taken as it is (one that failed is
        // tried here).
        if (ResourcePtr cached = find_loaded(desc.key)) {
            release_loading(desc.key);
            return cached;
        }
    }
    // Saved because loads nest: while A loads B, the key is B's, and afterwards it must be A's
    // again, so that A's next load is also recorded as a dependency.
    const std::string previous_key = state.current_key;
    state.current_key = desc.key;
    ++state.job_depth;
    // Whatever happens below, the thread's state and the loading table are
    // put back, so a failing load leaves nothing "loading". Only the
    // outermost job lowers the high flag: a load nested in a high job (a
    // font's sheet, a model's texture) leaves the thread working on it.
    ScopeGuard restore([&] {
        state.current_key = previous_key;
        if (!claimed) {
            std::unique_lock lock(loading_lock_);
            auto found = loading_now_.find(desc.key);
            if (found != loading_now_.end() && found->second == self) loading_now_.erase(found);
        }
        // For a high job that loads one more resource the depth goes 1, 2, 1, 0, and the flag
        // falls only at the last step.
        if (--state.job_depth == 0) state.high = false;
    });

    const std::uint64_t started = clock_();
    ResourcePtr result = ResourceManager::do_load(desc.type, desc.path, desc.data);
    // Includes the time of the loads nested in this one.
    const std::uint64_t elapsed = clock_() - started;
    const std::uint32_t size = result ? result->size() : 0;
    auto cached = prepared_node<decltype(cache_)>(desc.key, Cached{result, size});
    auto timed = prepared_node<decltype(measured_times_)>(desc.key, elapsed);
    decltype(cache_)::insert_return_type placed; // a refused node is freed after the lock
    {
        std::unique_lock lock(cache_lock_);
        placed = cache_.insert(std::move(cached));
        if (placed.inserted) {
            cached_bytes_ += size;
            // Makes the ruler check the cache size against the thresholds.
            ++change_counter_;
        } else {
            // Another thread cached the resource first. Its copy is returned, so callers share one
            // object for the key.
            result = placed.position->second.resource;
        }
    }
    decltype(measured_times_)::insert_return_type timed_placed;
    {
        std::lock_guard lock(times_lock_);
        timed_placed = measured_times_.insert(std::move(timed));
        if (!timed_placed.inserted) timed_placed.position->second = elapsed;
    }
    return result;
}

// ---- Look-ups ----------------------------------------------------------------------------

bool GroupResourceManager::is_resource_loaded(const std::string& key) const {
    std::shared_lock lock(cache_lock_);
    return cache_.count(key) != 0;
}

// Marks the key as loading on this thread; false when another thread holds it. A thread that
// already holds the mark gets true.
bool GroupResourceManager::claim_loading(const std::string& key, bool prefetch) {
    const std::thread::id self = std::this_thread::get_id();
    auto mark = prepared_node<decltype(loading_now_)>(key, self);
    decltype(loading_now_)::insert_return_type placed;
    std::unique_lock lock(loading_lock_);
    placed = loading_now_.insert(std::move(mark));
    const bool claimed = placed.inserted || placed.position->second == self;
    // Marked in the same hold as the claim: a load() that misses the cache
    // after this point finds the prefetch and waits for it.
    if (claimed && prefetch) prefetching_.insert(key);
    return claimed;
}

void GroupResourceManager::release_loading(const std::string& key) {
    decltype(loading_now_)::node_type mark; // freed after the lock
    std::unique_lock lock(loading_lock_);
    auto found = loading_now_.find(key);
    // The mark may name another thread, because do_job overwrites it; that thread's mark has to
    // stay.
    if (found != loading_now_.end() && found->second == std::this_thread::get_id()) mark = loading_now_.extract(found);
}

// Filters a whole batch under one hold of each lock instead of locking for each job. The cache
// lock is released before the loading lock is taken, so the two are not nested.
void GroupResourceManager::drop_present(std::vector<ResourceJob>& jobs, bool being_loaded_too) const {
    {
        std::shared_lock lock(cache_lock_);
        std::erase_if(jobs, [this](const ResourceJob& job) { return cache_.count(job.desc.key) != 0; });
    }
    if (!being_loaded_too || jobs.empty()) return;
    std::shared_lock lock(loading_lock_);
    std::erase_if(jobs, [this](const ResourceJob& job) { return loading_now_.count(job.desc.key) != 0; });
}

bool GroupResourceManager::is_being_loaded(const std::string& key) const {
    std::shared_lock lock(loading_lock_);
    return loading_now_.count(key) != 0;
}

ResourcePtr GroupResourceManager::find_loaded(const std::string& key) const {
    std::shared_lock lock(cache_lock_);
    auto found = cache_.find(key);
    return found == cache_.end() ? nullptr : found->second.resource;
}

bool GroupResourceManager::is_dependency(const std::string& key) const {
    std::shared_lock lock(dependency_lock_);
    return dependencies_.count(key) != 0;
}

// Flags the thread that loads the key, so is_loaded waits for it. Nothing happens when the load
// has already left the table or belongs to the main thread.
void GroupResourceManager::raise_loading_priority(const std::string& key) {
    std::shared_lock lock(loading_lock_);
    auto found = loading_now_.find(key);
    if (found == loading_now_.end() || found->second == main_thread_) return;
    // Taken while loading_lock_ is held, so that the load cannot end between the look-up and the
    // flag. Code that needs both locks must take them in this order, or two threads could block
    // each other.
    std::shared_lock states(thread_lock_);
    auto state = thread_states_.find(found->second);
    if (state != thread_states_.end()) state->second.high = true;
}

std::size_t GroupResourceManager::cached_count() const {
    std::shared_lock lock(cache_lock_);
    return cache_.size();
}

std::vector<ResourceJob> GroupResourceManager::normal_jobs() const {
    std::lock_guard lock(normal_lock_);
    return {normal_jobs_.begin(), normal_jobs_.end()};
}

std::vector<ResourceJob> GroupResourceManager::high_jobs() const {
    std::shared_lock lock(high_lock_);
    return {high_jobs_.begin(), high_jobs_.end()};
}

// Returns 0 for an unknown key, where weight_locked counts 1.
std::uint64_t GroupResourceManager::saved_load_time(const std::string& key) const {
    std::shared_lock lock(high_lock_);
    auto found = saved_times_.find(key);
    return found == saved_times_.end() ? 0 : found->second;
}

// Times measured in this run are kept apart from the saved ones, so a finished load does not
// change the weights behind a running progress count.
std::uint64_t GroupResourceManager::measured_load_time(const std::string& key) const {
    std::lock_guard lock(times_lock_);
    auto found = measured_times_.find(key);
    return found == measured_times_.end() ? 0 : found->second;
}

void GroupResourceManager::set_saved_load_time(const std::string& key, std::uint64_t ms) {
    std::unique_lock lock(high_lock_);
    saved_times_[key] = ms;
}

std::vector<std::string> GroupResourceManager::group_names() const {
    std::vector<std::string> names;
    for (const auto& [name, group] : groups_) names.push_back(name);
    return names;
}

} // namespace orvex::resources
