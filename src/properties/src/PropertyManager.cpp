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
#include <memory_resource>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace orvex::properties {

// Memory of one load: the sets and properties it makes, taken one after
// another from large blocks and given back with the last of them, and what
// the file's texts are kept in. While the load runs only its thread takes
// memory; afterwards sets may grow on any thread, under the lock.
class PropertyManager::LoadMemory : public std::pmr::memory_resource {
public:
    void* take(std::size_t bytes, std::size_t align) {
        if (shared_) {
            std::lock_guard<std::mutex> lock(mutex_);
            return take_unlocked(bytes, align);
        }
        return take_unlocked(bytes, align);
    }
    // A copy of the text, null-terminated; the texts of one load lie one
    // after another, apart from the objects.
    Text keep_text(std::string_view text) {
        if (text.size() + 1 > texts_left_) {
            const std::size_t size = std::max(block, text.size() + 1);
            texts_ = static_cast<char*>(take(size, 1));
            texts_left_ = size;
        }
        char* at = texts_;
        std::memcpy(at, text.data(), text.size());
        at[text.size()] = 0;
        texts_ += text.size() + 1;
        texts_left_ -= text.size() + 1;
        return {at, text.size()};
    }
    void keep(std::shared_ptr<void> kept) { kept_.push_back(std::move(kept)); }
    void share() { shared_ = true; }

    // The memory lives while it has users: its load and each set in it.
    void use() { users_.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (users_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

private:
    void* do_allocate(std::size_t bytes, std::size_t align) override { return take(bytes, align); }
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    // align is a power of two.
    void* take_unlocked(std::size_t bytes, std::size_t align) {
        std::size_t pad = (0 - reinterpret_cast<std::uintptr_t>(next_)) & (align - 1);
        if (!next_ || pad + bytes > left_) {
            const std::size_t size = std::max(block, bytes + align);
            blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[size])); // not zeroed
            next_ = blocks_.back().get();
            left_ = size;
            pad = (0 - reinterpret_cast<std::uintptr_t>(next_)) & (align - 1);
        }
        std::byte* at = next_ + pad;
        next_ = at + bytes;
        left_ -= pad + bytes;
        return at;
    }

    static constexpr std::size_t block = 256 * 1024;
    std::vector<std::shared_ptr<void>> kept_;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
    char* texts_ = nullptr;
    std::size_t texts_left_ = 0;
    bool shared_ = false;
    std::mutex mutex_;
    std::atomic<std::size_t> users_{1};
};

namespace {

// Allocates from a load's memory, which lives on while something allocated
// is not given back.
template <class T, class Memory> struct LoadAllocator {
    using value_type = T;
    Memory* memory;

    explicit LoadAllocator(Memory* m) : memory(m) {}
    template <class U> LoadAllocator(const LoadAllocator<U, Memory>& other) : memory(other.memory) {}
    T* allocate(std::size_t n) {
        T* at = static_cast<T*>(memory->take(n * sizeof(T), alignof(T)));
        memory->use();
        return at;
    }
    void deallocate(T*, std::size_t) noexcept { memory->release(); }
    template <class U> bool operator==(const LoadAllocator<U, Memory>& other) const { return memory == other.memory; }
};

struct NameKey {
    std::string_view name;
    std::size_t index;
};

// Two runs of keys in name order without repeats merged into out; of two
// equal names the first run's stays.
void merge_runs(const NameKey* a, const NameKey* a_end, const NameKey* b, const NameKey* b_end,
                std::vector<NameKey>& out) {
    while (a != a_end && b != b_end) {
        const int order = a->name.compare(b->name);
        if (order <= 0) {
            out.push_back(*a++);
            if (order == 0) ++b;
        } else {
            out.push_back(*b++);
        }
    }
    out.insert(out.end(), a, a_end);
    out.insert(out.end(), b, b_end);
}

// The names in name order with their indexes, of repeated names the first.
// Files list their sets mostly in name order: the runs in name order are
// merged.
std::vector<NameKey> name_order(const std::vector<std::string_view>& names) {
    std::vector<NameKey> keys;
    keys.reserve(names.size());
    std::vector<std::size_t> runs{0};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!keys.empty()) {
            const int order = names[i].compare(keys.back().name);
            if (order == 0) continue;
            if (order < 0) runs.push_back(keys.size());
        }
        keys.push_back({names[i], i});
    }
    runs.push_back(keys.size());
    std::vector<NameKey> merged;
    while (runs.size() > 2) {
        merged.clear();
        merged.reserve(keys.size());
        std::vector<std::size_t> next{0};
        const NameKey* k = keys.data();
        for (std::size_t r = 2; r < runs.size(); r += 2) {
            merge_runs(k + runs[r - 2], k + runs[r - 1], k + runs[r - 1], k + runs[r], merged);
            next.push_back(merged.size());
        }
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
    decltype(sets_) sets;
    {
        std::lock_guard<std::recursive_mutex> lock(sets_lock_);
        sets.swap(sets_);
    }
    for (const PropertiesPtr& set : sets) set->set_manager(nullptr);
    std::lock_guard<std::recursive_mutex> lock(holders_lock_);
    for (PropertyHolder* holder : holders_) holder->detach_manager();
}

template <class F>
void PropertyManager::each_listener(F f) {
    if (listeners_.empty()) return;
    for (PropertyManagerEvents* l : std::set<PropertyManagerEvents*>(listeners_)) f(l);
}

void PropertyManager::hold_file() {
    close_held_file();
    if (read_only_ || file_name_.empty()) return;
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
    {
        std::lock_guard<std::recursive_mutex> sets(sets_lock_);
        for (const PropertiesPtr& set : sets_) set->set_manager(nullptr);
        sets_.clear();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(holders_lock_);
        for (PropertyHolder* holder : holders_) holder->detach_set();
    }
    load_file(file_name);
    modified_ = false;
    hold_file();
}

void PropertyManager::save() {
    ProfileScope scope("PropertyManager::save");
    const bool was_modified = modified_;
    modified_ = false;
    if (read_only_ || !was_modified || file_name_.empty()) return;
    std::lock_guard<std::recursive_mutex> file(file_lock_);
    close_held_file();
    save_file(file_name_);
    hold_file();
}

std::vector<PropertiesPtr>::const_iterator PropertyManager::place_of(std::string_view name) const {
    return std::lower_bound(sets_.begin(), sets_.end(), name,
                            [](const PropertiesPtr& set, std::string_view n) { return set->name() < n; });
}

Properties* PropertyManager::find_properties(std::string_view name) const {
    std::lock_guard<std::recursive_mutex> lock(sets_lock_);
    auto it = place_of(name);
    return it != sets_.end() && (*it)->name() == name ? it->get() : nullptr;
}

PropertyManager::Load::Load(PropertyManager& manager)
    : manager_(manager), memory_(new LoadMemory) {}

PropertyManager::Load::~Load() {
    made_.clear();
    memory_->release();
}

Properties* PropertyManager::Load::set(std::string_view name, std::size_t file_properties) {
    const Text kept = memory_->keep_text(name);
    made_.push_back(
        std::allocate_shared<Properties>(LoadAllocator<Properties, LoadMemory>(memory_), kept, memory_, file_properties));
    names_.push_back(kept);
    return made_.back().get();
}

void PropertyManager::Load::keep(std::shared_ptr<void> kept) { memory_->keep(std::move(kept)); }

void PropertyManager::Load::finish() {
    std::vector<PropertiesPtr> made;
    made.swap(made_);
    memory_->share();
    PropertyManager& m = manager_;
    std::lock_guard<std::recursive_mutex> file(m.file_lock_);
    // Listeners hear of the sets in the order they were made.
    std::vector<Properties*> in_file_order;
    if (!m.listeners_.empty())
        for (const PropertiesPtr& set : made) in_file_order.push_back(set.get());
    {
        std::vector<PropertiesPtr> sorted;
        sorted.reserve(made.size());
        for (const NameKey& key : name_order(names_)) sorted.push_back(std::move(made[key.index]));
        names_.clear();
        made.swap(sorted);
    }
    for (const PropertiesPtr& set : made) set->set_manager(&m);
    {
        std::lock_guard<std::recursive_mutex> lock(m.sets_lock_);
        if (m.sets_.empty()) {
            m.sets_.swap(made);
        } else {
            // The manager's own set of a name stays.
            std::vector<PropertiesPtr> all;
            all.reserve(m.sets_.size() + made.size());
            auto held = m.sets_.begin();
            for (PropertiesPtr& set : made) {
                while (held != m.sets_.end() && (*held)->name() < set->name()) all.push_back(std::move(*held++));
                if (held != m.sets_.end() && (*held)->name() == set->name())
                    set->set_manager(nullptr);
                else
                    all.push_back(std::move(set));
            }
            std::move(held, m.sets_.end(), std::back_inserter(all));
            m.sets_.swap(all);
        }
    }
    m.modified_ = true;
    for (Properties* set : in_file_order) {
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
        const auto at = sets_.begin() + (place_of(set->name()) - sets_.cbegin());
        if (at != sets_.end() && (*at)->name() == set->name())
            *at = std::move(set);
        else
            sets_.insert(at, std::move(set));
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
        const auto at = sets_.begin() + (place_of(name) - sets_.cbegin());
        if (at == sets_.end() || (*at)->name() != name) return;
        set = std::move(*at);
        sets_.erase(at);
    }
    each_listener([&](PropertyManagerEvents* l) { l->properties_removed(set.get()); });
    {
        std::lock_guard<std::recursive_mutex> lock(holders_lock_);
        for (PropertyHolder* holder : holders_)
            if (holder->properties() == set.get()) holder->detach_set();
    }
    set->detach_inheritance();
    set->set_manager(nullptr);
    modified_ = true;
}

void PropertyManager::child_names(std::string_view prefix, std::set<std::string>& names) const {
    const std::string head = std::string(prefix) + "/";
    std::lock_guard<std::recursive_mutex> lock(sets_lock_);
    for (auto it = place_of(head); it != sets_.end(); ++it) {
        const std::string_view name = (*it)->name();
        if (!name.starts_with(head)) break;
        const std::size_t end = name.find('/', head.size());
        std::string part(name.substr(head.size(), end == std::string::npos ? end : end - head.size()));
        if (!part.empty()) names.insert(std::move(part));
    }
}

std::vector<PropertiesPtr> PropertyManager::sets() const {
    std::lock_guard<std::recursive_mutex> lock(sets_lock_);
    return sets_;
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
    each_listener([&](PropertyManagerEvents* l) { l->holder_unregistered(holder); });
}

std::vector<PropertyHolder*> PropertyManager::holders() const {
    std::lock_guard<std::recursive_mutex> guard(holders_lock_);
    return {holders_.begin(), holders_.end()};
}

void PropertyManager::add_listener(PropertyManagerEvents* listener) { listeners_.insert(listener); }
void PropertyManager::remove_listener(PropertyManagerEvents* listener) { listeners_.erase(listener); }

void PropertyManager::set_read_only() {
    read_only_ = true;
    close_held_file();
}

void PropertyManager::notify_property_added(Property* p) {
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
