/*
 * Keeps the property sets in one vector sorted by name, loads and saves them, and reports changes
 * to listeners. A load builds its sets in memory blocks of its own and files them together in
 * finish(); sets added singly are held by shared pointers in held_, and the load pointer of a
 * filed entry tells the two kinds apart. Where both are needed, file_lock_ is taken before
 * sets_lock_. holders_lock_ covers the registered holders. Listeners are told after the tables
 * have been changed.
 */
#include "orvex/properties/Properties.h"
#include "orvex/properties/PropertyHolder.h"

#include "paklib/PakInterface.h"

#include <m/clock.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace orvex::properties {

namespace {

// Blocks of load memory that loads gave back, kept (up to a bound) for the
// next ones: their pages are in place already.
class BlockCache {
public:
    static constexpr std::size_t block = 256 * 1024;

    std::byte* take() {
        {
            // The lock covers only the list; a new block is allocated after it is released.
            std::lock_guard<std::mutex> lock(mutex_);
            if (!free_.empty()) {
                std::byte* b = free_.back();
                free_.pop_back();
                unpoison(b);
                return b;
            }
        }
        return new std::byte[block]; // not zeroed
    }
    void give(std::byte* b) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (free_.size() < kept_most) {
                // A view left into a block given back is an error the
                // address sanitizer reports.
                poison(b);
                // Poisoned before it is listed and under the same lock. Otherwise another thread
                // could take and unpoison the block, only to have it poisoned while in use.
                free_.push_back(b);
                return;
            }
        }
        // Reached only when the list is full, and outside the lock.
        delete[] b;
    }

private:
#if defined(__SANITIZE_ADDRESS__)
    static void poison(std::byte* b) { ASAN_POISON_MEMORY_REGION(b, block); }
    static void unpoison(std::byte* b) { ASAN_UNPOISON_MEMORY_REGION(b, block); }
#else
    static void poison(std::byte*) {}
    static void unpoison(std::byte*) {}
#endif
    // At most 64 blocks of 256 KiB, 16 MiB in all, stay with the cache between loads.
    static constexpr std::size_t kept_most = 64;
    std::mutex mutex_;
    std::vector<std::byte*> free_;
};

BlockCache& block_cache() {
    // Never destroyed: loads may end while the program exits.
    static BlockCache* cache = new BlockCache;
    return *cache;
}

// The name is a view of the text kept in the load's memory, so a key must not outlive that load.
struct NameKey {
    std::string_view name;
    Properties* set;
};

} // namespace

// Memory of one load: the sets and properties it makes and their names,
// taken one after another from large blocks and given back with the last
// of the sets, and what the file's texts are kept in. Only the load's
// thread takes memory, while the load runs.
class PropertyManager::LoadMemory : public std::enable_shared_from_this<LoadMemory> {
public:
    LoadMemory() = default;
    LoadMemory(const LoadMemory&) = delete;
    LoadMemory& operator=(const LoadMemory&) = delete;
    ~LoadMemory() {
        // The sets first: their texts are in the blocks and the kept file.
        for (const NameKey& made : sets) made.set->~Properties();
        kept_.clear();
        for (std::byte* b : blocks_) block_cache().give(b);
    }

    Properties* make_set(std::string_view name, const FileAttribute* attributes, std::size_t count,
                         PropertyManager* manager) {
        // The set only views its name, so the caller's text is copied into memory that lives as
        // long as the set.
        const Text kept = keep_text(name);
        void* at = take(PropertyManager::loaded_set_size(count), alignof(Properties));
        Properties* set = PropertyManager::place_loaded_set(at, kept, count);
        set->set_manager(manager);
        // Listed before its properties are placed, so the set is still destroyed with the load if
        // placing them throws.
        sets.push_back({kept, set});
        set->place_file_properties(attributes, count);
        return set;
    }
    // Takes a share in whatever owns the attribute texts, released only after the sets are
    // destroyed.
    void keep(std::shared_ptr<void> kept) { kept_.push_back(std::move(kept)); }

    // The sets made, in file order (each filed in the manager while the
    // load runs, until the load finds it is not the first of its name).
    std::vector<NameKey> sets;
    bool finished = false;

private:
    // Where the next objects or texts go in the current block of each.
    struct Cursor {
        std::byte* next = nullptr;
        std::size_t left = 0;
    };
    // A copy of the text, null-terminated; the texts of one load lie one
    // after another, apart from the objects.
    Text keep_text(std::string_view text) {
        // One byte more for the terminator and no alignment: a name of 10 bytes takes 11.
        char* at = static_cast<char*>(take(texts_, text.size() + 1, 1));
        std::memcpy(at, text.data(), text.size());
        at[text.size()] = 0;
        return {at, text.size()};
    }
    void* take(std::size_t bytes, std::size_t align) { return take(objects_, bytes, align); }
    // align is a power of two.
    void* take(Cursor& c, std::size_t bytes, std::size_t align) {
        // The bytes up to the next multiple of align: at an address ending in 12 with align 8, the
        // pad is 4. The mask works only for powers of two.
        std::size_t pad = (0 - reinterpret_cast<std::uintptr_t>(c.next)) & (align - 1);
        if (!c.next || pad + bytes > c.left) {
            // A request that passes this test fits a fresh block whatever its padding, since the
            // pad is less than align.
            if (bytes + align > BlockCache::block) {
                // Larger than a block: a block of its own.
                large_.push_back(std::unique_ptr<std::byte[]>(new std::byte[bytes + align]));
                std::byte* b = large_.back().get();
                // The current block stays in use for the next small requests.
                return b + ((0 - reinterpret_cast<std::uintptr_t>(b)) & (align - 1));
            }
            // Room first: a block taken is always given back.
            if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 8);
            blocks_.push_back(block_cache().take());
            // What was left of the previous block is given up; the pad is worked out anew because
            // it depends on the address.
            c.next = blocks_.back();
            c.left = BlockCache::block;
            pad = (0 - reinterpret_cast<std::uintptr_t>(c.next)) & (align - 1);
        }
        std::byte* at = c.next + pad;
        c.next = at + bytes;
        c.left -= pad + bytes;
        return at;
    }

    std::vector<std::shared_ptr<void>> kept_;
    std::vector<std::byte*> blocks_;
    std::vector<std::unique_ptr<std::byte[]>> large_;
    Cursor objects_, texts_;
};

Properties* PropertyManager::place_loaded_set(void* at, Text name, std::size_t count) {
    // Must match Properties::loaded_size: the set, then count pointers, then count properties. The
    // memory behind the set is still raw here; place_file_properties constructs the properties in
    // it.
    auto* list = reinterpret_cast<Property**>(static_cast<std::byte*>(at) + sizeof(Properties));
    auto* in_file = reinterpret_cast<Property*>(list + count);
    return new (at) Properties(name, list, in_file, count);
}

namespace {

// Byte-wise order of two names (as std::string_view::compare), eight bytes
// at a time: set names share long leading paths.
int compare_names(std::string_view a, std::string_view b) {
    // The order must agree with string_view's, because place_of searches the sorted vector with
    // that comparison.
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) {
            // Loaded on a little-endian machine, the first byte of the text is the lowest of the
            // number. Swapped, it is the highest, so comparing the numbers compares the bytes from
            // left to right.
            x = __builtin_bswap64(x);
            y = __builtin_bswap64(y);
            return x < y ? -1 : 1;
        }
    }
    // At most seven bytes are left for this loop.
    for (; i < n; ++i)
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    // Equal so far, the shorter name comes first: "a/b" before "a/b/c".
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Two runs of keys in name order without repeats merged into out; of two
// equal names the first run's stays, the other's set leaves the manager.
void merge_runs(const NameKey* a, const NameKey* a_end, const NameKey* b, const NameKey* b_end,
                std::vector<NameKey>& out) {
    while (a != a_end && b != b_end) {
        const int order = compare_names(a->name, b->name);
        if (order <= 0) {
            out.push_back(*a++);
            // Both runs move on. The first run holds the sets made earlier, so the earliest of a
            // name is the one that stays.
            if (order == 0) (b++)->set->set_manager(nullptr);
        } else {
            out.push_back(*b++);
        }
    }
    // At least one of the two is used up here, so the rest can be appended unchanged.
    out.insert(out.end(), a, a_end);
    out.insert(out.end(), b, b_end);
}

// The sets in name order, of repeated names the first (the others leave
// the manager). Files list their sets mostly in name order: the runs in
// name order are merged.
std::vector<NameKey> name_order(const std::vector<NameKey>& sets) {
    std::vector<NameKey> keys;
    keys.reserve(sets.size());
    // Holds the start of each run and, at the end, the total. Names a, c, c, b, d leave the keys
    // a, c, b, d and the runs 0, 2, 4: the second c is dropped, and b starts a new run.
    std::vector<std::size_t> runs{0};
    for (const NameKey& set : sets) {
        if (!keys.empty()) {
            const int order = compare_names(set.name, keys.back().name);
            // Only neighbours are compared here; repeats further apart meet when their runs are
            // merged.
            if (order == 0) {
                set.set->set_manager(nullptr);
                continue;
            }
            if (order < 0) runs.push_back(keys.size());
        }
        keys.push_back(set);
    }
    runs.push_back(keys.size());
    std::vector<NameKey> merged;
    // There is one boundary more than there are runs, so 2 means a single run. No sets at all give
    // the boundaries 0, 0 and skip the loop.
    while (runs.size() > 2) {
        merged.clear();
        merged.reserve(keys.size());
        std::vector<std::size_t> next{0};
        const NameKey* k = keys.data();
        // Only neighbouring runs are merged, which keeps earlier sets in the first run of each
        // pair.
        for (std::size_t r = 2; r < runs.size(); r += 2) {
            merge_runs(k + runs[r - 2], k + runs[r - 1], k + runs[r - 1], k + runs[r], merged);
            // Taken from the merged size, since dropped repeats can make it less than the sum of
            // both runs.
            next.push_back(merged.size());
        }
        // An even number of boundaries means an odd number of runs. With 0, 2, 4, 6 the first two
        // runs are merged and the third is carried over as it is.
        if (runs.size() % 2 == 0) {
            merged.insert(merged.end(), k + runs[runs.size() - 2], k + runs.back());
            next.push_back(merged.size());
        }
        keys.swap(merged);
        runs.swap(next);
    }
    return keys;
}

} // namespace

PropertyManager::~PropertyManager() {
    close_held_file();
    drop_sets();
    std::lock_guard<std::recursive_mutex> lock(holders_lock_);
    // A holder may outlive the manager, so each one still registered is told to let go of it.
    for (PropertyHolder* holder : holders_) holder->detach_manager();
}

void PropertyManager::drop_sets() {
    // Declared before the lock and so destroyed after it is released: the sets' destructors run
    // without sets_lock_ held by this function.
    decltype(loads_) loads;
    decltype(held_) held;
    std::lock_guard<std::recursive_mutex> lock(sets_lock_);
    // A set can live on through a pointer handed out earlier, and must not keep calling this
    // manager.
    for (const Filed& filed : sets_) filed.set->set_manager(nullptr);
    sets_.clear();
    loads.swap(loads_);
    held.swap(held_);
}

// Call with sets_lock_ held. The pointer to a loaded set shares in the whole load, so a single one
// kept somewhere keeps all sets of that load in memory.
PropertiesPtr PropertyManager::pointer_of(const Filed& filed) const {
    // A loaded set shares the count of its load's memory.
    if (filed.load) return PropertiesPtr(filed.load->shared_from_this(), filed.set);
    // at() throws for a set that is not held, so entries in sets_ without a load need their
    // partner in held_.
    return held_.at(filed.set);
}

template <class F>
void PropertyManager::each_listener(F f) {
    if (listeners_.empty()) return;
    // A copy, so listeners may add or remove listeners while they are called. One removed during
    // the round is still called and must exist until the round ends.
    for (PropertyManagerEvents* l : std::set<PropertyManagerEvents*>(listeners_)) f(l);
}

void PropertyManager::hold_file() {
    close_held_file();
    if (read_only_ || file_name_.empty()) return;
    // A failed open gives -1, the same value as for no file held.
    held_fd_ = ::open(paklib::disk_path(file_name_).c_str(), O_RDONLY | O_CLOEXEC);
}

void PropertyManager::close_held_file() {
    if (held_fd_ >= 0) ::close(held_fd_);
    held_fd_ = -1;
}

void PropertyManager::load(const std::string& file_name) {
    ProfileScope scope("PropertyManager::load");
    std::lock_guard<std::recursive_mutex> file(file_lock_);
    close_held_file();
    file_name_ = file_name;
    // The old sets must go before the file is read, because finish() prefers a set already filed
    // over a loaded one of the same name.
    drop_sets();
    {
        std::lock_guard<std::recursive_mutex> lock(holders_lock_);
        // Holders stay registered but lose their set pointers, which belong to the sets just
        // dropped.
        for (PropertyHolder* holder : holders_) holder->detach_set();
    }
    load_file(file_name);
    // Filing the sets marked the manager as modified, though nothing differs from the file yet.
    modified_ = false;
    hold_file();
}

void PropertyManager::save() {
    ProfileScope scope("PropertyManager::save");
    const bool was_modified = modified_;
    // Cleared before writing, so a change made during the save marks the manager again. The mark
    // is also cleared when the manager is read-only or has no file name.
    modified_ = false;
    if (read_only_ || !was_modified || file_name_.empty()) return;
    std::lock_guard<std::recursive_mutex> file(file_lock_);
    close_held_file();
    save_file(file_name_);
    hold_file();
}

std::vector<PropertyManager::Filed>::iterator PropertyManager::place_of(std::string_view name) {
    // Gives the first set whose name is not less, which is also where a new set of that name
    // belongs. Call with sets_lock_ held; the position is good only until sets_ changes.
    return std::lower_bound(sets_.begin(), sets_.end(), name,
                            [](const Filed& filed, std::string_view n) { return filed.set->name() < n; });
}

std::vector<PropertyManager::Filed>::const_iterator PropertyManager::place_of(std::string_view name) const {
    return const_cast<PropertyManager*>(this)->place_of(name);
}

Properties* PropertyManager::find_properties(std::string_view name) const {
    std::lock_guard<std::recursive_mutex> lock(sets_lock_);
    auto it = place_of(name);
    // place_of may stop at a later name, hence the comparison. The pointer returned does not keep
    // the set alive.
    return it != sets_.end() && it->set->name() == name ? it->set : nullptr;
}

// The sets can be found in the manager only after finish(). A Load dropped before that takes its
// sets with it.
PropertyManager::Load::Load(PropertyManager& manager)
    : manager_(manager), memory_(std::make_shared<LoadMemory>()) {}

PropertyManager::Load::~Load() = default;

Properties* PropertyManager::Load::set(std::string_view name, const FileAttribute* attributes, std::size_t count) {
    // Using a name twice makes two sets; finish() files only the first.
    return memory_->make_set(name, attributes, count, &manager_);
}

void PropertyManager::Load::keep(std::shared_ptr<void> kept) { memory_->keep(std::move(kept)); }

void PropertyManager::Load::finish() {
    if (memory_->finished) return;
    // Marked at once, so a second call returns early and files nothing twice.
    memory_->finished = true;
    PropertyManager& m = manager_;
    std::lock_guard<std::recursive_mutex> file(m.file_lock_);
    const std::vector<NameKey> sorted = name_order(memory_->sets);
    {
        std::lock_guard<std::recursive_mutex> lock(m.sets_lock_);
        LoadMemory* load = memory_.get();
        if (m.sets_.empty()) {
            m.sets_.reserve(sorted.size());
            for (const NameKey& key : sorted) m.sets_.push_back({key.set, load});
        } else {
            // The manager's own set of a name stays.
            std::vector<Filed> all;
            all.reserve(m.sets_.size() + sorted.size());
            auto held = m.sets_.begin();
            // Both sides are sorted, so one pass is enough. If the manager has b and the load
            // brings a, b, c, the result is the new a, the old b and the new c.
            for (const NameKey& key : sorted) {
                while (held != m.sets_.end() && held->set->name() < key.name) all.push_back(*held++);
                if (held != m.sets_.end() && held->set->name() == key.name)
                    key.set->set_manager(nullptr);
                else
                    all.push_back({key.set, load});
            }
            all.insert(all.end(), held, m.sets_.end());
            m.sets_.swap(all);
        }
        // One reference holds the memory of all sets in the load, whichever of them were filed.
        if (!sorted.empty()) m.loads_.push_back(memory_);
    }
    m.modified_ = true;
    // Listeners hear of the sets in the order they were made.
    if (m.listeners_.empty()) return;
    for (const NameKey& made : memory_->sets) {
        Properties* set = made.set;
        // Skips sets that lost their name to another, and those a listener has removed during this
        // loop.
        if (set->manager() != &m) continue;
        m.each_listener([&](PropertyManagerEvents* l) { l->properties_added(set); });
        for (Property* p : set->property_list()) m.each_listener([&](PropertyManagerEvents* l) { l->property_added(p); });
    }
}

Properties* PropertyManager::create_properties(const std::string& name) {
    auto set = std::make_shared<Properties>(name);
    Properties* raw = set.get();
    add_properties(std::move(set));
    return raw;
}

void PropertyManager::add_properties(PropertiesPtr set) {
    std::lock_guard<std::recursive_mutex> file(file_lock_);
    Properties* raw = set.get();
    {
        std::lock_guard<std::recursive_mutex> lock(sets_lock_);
        // A set of the same name goes.
        const auto at = place_of(set->name());
        // Keeps the replaced set alive until the vector no longer points to it. A loaded set has
        // no entry in held_ and stays in its load's memory.
        PropertiesPtr gone;
        if (at != sets_.end() && at->set->name() == set->name()) {
            if (const auto it = held_.find(at->set); it != held_.end()) {
                gone = std::move(it->second);
                held_.erase(it);
            }
            *at = {raw, nullptr};
        } else {
            sets_.insert(at, {raw, nullptr});
        }
        // Moved only now, since the set's name was needed to find its place.
        held_[raw] = std::move(set);
    }
    raw->set_manager(this);
    modified_ = true;
    each_listener([&](PropertyManagerEvents* l) { l->properties_added(raw); });
}

void PropertyManager::remove_properties(std::string_view name) {
    std::lock_guard<std::recursive_mutex> file(file_lock_);
    PropertiesPtr set;
    {
        std::lock_guard<std::recursive_mutex> lock(sets_lock_);
        const auto at = place_of(name);
        if (at == sets_.end() || at->set->name() != name) return;
        // Must come before held_ is erased, where pointer_of looks. It also keeps the set, and a
        // name that views the set's own, alive to the end.
        set = pointer_of(*at);
        held_.erase(at->set);
        sets_.erase(at);
    }
    each_listener([&](PropertyManagerEvents* l) { l->properties_removed(set.get()); });
    {
        std::lock_guard<std::recursive_mutex> lock(holders_lock_);
        // Holders of this set would otherwise keep a pointer that soon leads nowhere.
        for (PropertyHolder* holder : holders_)
            if (holder->properties() == set.get()) holder->detach_set();
    }
    // Not left to the destructor: a loaded set is destroyed only with its whole load, and until
    // then its inheritors would still show its properties.
    set->detach_inheritance();
    set->set_manager(nullptr);
    modified_ = true;
}

void PropertyManager::child_names(std::string_view prefix, std::set<std::string>& names) const {
    // With the slash, the prefix "a" takes "a/b" but not "ab". The names found are added to those
    // already in the result.
    const std::string head = std::string(prefix) + "/";
    std::lock_guard<std::recursive_mutex> lock(sets_lock_);
    // Names with a common start lie together in the sorted vector, so the search begins at the
    // first and stops at the first other name.
    for (auto it = place_of(head); it != sets_.end(); ++it) {
        const std::string_view name = it->set->name();
        if (!name.starts_with(head)) break;
        const std::size_t end = name.find('/', head.size());
        // Only the next part of the path is taken: "a/b/c", "a/b/d" and "a/e" give b and e for the
        // prefix "a". An empty part, as in "a//x", is left out.
        std::string part(name.substr(head.size(), end == std::string::npos ? end : end - head.size()));
        if (!part.empty()) names.insert(std::move(part));
    }
}

std::vector<PropertiesPtr> PropertyManager::sets() const {
    std::lock_guard<std::recursive_mutex> lock(sets_lock_);
    std::vector<PropertiesPtr> out;
    out.reserve(sets_.size());
    // The shared pointers let the caller walk the sets after the lock is gone, even if some are
    // removed meanwhile.
    for (const Filed& filed : sets_) out.push_back(pointer_of(filed));
    return out;
}

void PropertyManager::register_holder(PropertyHolder* holder) {
    {
        std::lock_guard<std::recursive_mutex> lock(holders_lock_);
        holders_.insert(holder);
    }
    each_listener([&](PropertyManagerEvents* l) { l->holder_registered(holder); });
}

void PropertyManager::unregister_holder(PropertyHolder* holder) {
    {
        std::lock_guard<std::recursive_mutex> lock(holders_lock_);
        holders_.erase(holder);
    }
    // From the holder's destructor this arrives after its updaters and base holder are gone, with
    // holders_ already without it.
    each_listener([&](PropertyManagerEvents* l) { l->holder_unregistered(holder); });
}

std::vector<PropertyHolder*> PropertyManager::holders() const {
    std::lock_guard<std::recursive_mutex> guard(holders_lock_);
    // A snapshot of plain pointers, which does not keep the holders alive.
    return {holders_.begin(), holders_.end()};
}

// Listeners are not owned and must be removed before they are destroyed. Adding one twice has no
// further effect.
void PropertyManager::add_listener(PropertyManagerEvents* listener) { listeners_.insert(listener); }
void PropertyManager::remove_listener(PropertyManagerEvents* listener) { listeners_.erase(listener); }

void PropertyManager::set_read_only() {
    // From now on save() writes nothing and hold_file() opens nothing.
    read_only_ = true;
    close_held_file();
}

void PropertyManager::notify_property_added(Property* p) {
    // Set before the listeners run, so one that calls save() finds the change marked.
    modified_ = true;
    each_listener([&](PropertyManagerEvents* l) { l->property_added(p); });
}

void PropertyManager::notify_property_removed(Property* p) {
    modified_ = true;
    each_listener([&](PropertyManagerEvents* l) { l->property_removed(p); });
}

void PropertyManager::notify_property_value_changed(Property* p) {
    modified_ = true;
    each_listener([&](PropertyManagerEvents* l) { l->property_value_changed(p); });
}

} // namespace orvex::properties
