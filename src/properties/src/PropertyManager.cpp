#include "orvex/properties/Properties.h"
#include "orvex/properties/PropertyHolder.h"

#include "paklib/PakInterface.h"

#include <m/clock.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace orvex::properties {

// Memory of one load: the sets and properties it makes, taken one after
// another from large blocks and given back with the last of them.
class PropertyManager::LoadMemory {
public:
    void* take(std::size_t bytes, std::size_t align) {
        std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(next_) % align) % align;
        if (!next_ || pad + bytes > left_) {
            const std::size_t size = std::max(block, bytes + align);
            blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[size])); // not zeroed
            next_ = blocks_.back().get();
            left_ = size;
            pad = (align - reinterpret_cast<std::uintptr_t>(next_) % align) % align;
        }
        std::byte* at = next_ + pad;
        next_ = at + bytes;
        left_ -= pad + bytes;
        return at;
    }

private:
    static constexpr std::size_t block = 256 * 1024;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
};

namespace {

// Allocates from a load's memory, keeping it alive; gives nothing back.
template <class T, class Memory> struct LoadAllocator {
    using value_type = T;
    std::shared_ptr<Memory> memory;

    explicit LoadAllocator(std::shared_ptr<Memory> m) : memory(std::move(m)) {}
    template <class U> LoadAllocator(const LoadAllocator<U, Memory>& other) : memory(other.memory) {}
    T* allocate(std::size_t n) { return static_cast<T*>(memory->take(n * sizeof(T), alignof(T))); }
    void deallocate(T*, std::size_t) noexcept {}
    template <class U> bool operator==(const LoadAllocator<U, Memory>& other) const { return memory == other.memory; }
};

} // namespace

PropertyManager::~PropertyManager() {
    close_held_file();
    decltype(sets_) sets;
    {
        std::lock_guard<std::recursive_mutex> lock(sets_lock_);
        sets.swap(sets_);
    }
    for (auto& [name, set] : sets) set->set_manager(nullptr);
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
        for (auto& [name, set] : sets_) set->set_manager(nullptr);
        sets_.clear();
        ++removals_;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(holders_lock_);
        for (PropertyHolder* holder : holders_) holder->detach_set();
    }
    load_memory_ = std::make_shared<LoadMemory>();
    try {
        load_file(file_name);
    } catch (...) {
        load_memory_.reset();
        throw;
    }
    load_memory_.reset();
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

Properties* PropertyManager::find_properties(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> lock(sets_lock_);
    auto it = sets_.find(name);
    return it == sets_.end() ? nullptr : it->second.get();
}

PropertyPtr PropertyManager::make_property(const char* name, const char* value) {
    if (load_memory_)
        return std::allocate_shared<Property>(LoadAllocator<Property, LoadMemory>(load_memory_), name, value);
    return std::make_shared<Property>(name, value);
}

Properties* PropertyManager::create_missing_properties(const std::string& name) {
    std::lock_guard<std::recursive_mutex> file(file_lock_);
    auto set = load_memory_
                   ? std::allocate_shared<Properties>(LoadAllocator<Properties, LoadMemory>(load_memory_), name)
                   : std::make_shared<Properties>(name);
    Properties* raw = set.get();
    {
        std::lock_guard<std::recursive_mutex> lock(sets_lock_);
        // The hint is where the last set made this way went; in name order
        // the new one goes there without a search, and when the name is
        // there already it is found the same way.
        const auto hint = hint_generation_ == removals_ ? next_hint_ : sets_.end();
        const auto size = sets_.size();
        const auto it = sets_.emplace_hint(hint, raw->name(), set);
        if (sets_.size() == size) return nullptr;
        next_hint_ = std::next(it);
        hint_generation_ = removals_;
    }
    raw->set_manager(this);
    modified_ = true;
    each_listener([&](PropertyManagerEvents* l) { l->properties_added(raw); });
    return raw;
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
        // A set of the same name goes; the key views the new set's name.
        if (auto it = sets_.find(set->name()); it != sets_.end()) {
            sets_.erase(it);
            ++removals_;
        }
        sets_.emplace(set->name(), set);
    }
    raw->set_manager(this);
    modified_ = true;
    each_listener([&](PropertyManagerEvents* l) { l->properties_added(raw); });
}

void PropertyManager::remove_properties(const std::string& name) {
    std::lock_guard<std::recursive_mutex> file(file_lock_);
    PropertiesPtr set;
    {
        std::lock_guard<std::recursive_mutex> lock(sets_lock_);
        auto it = sets_.find(name);
        if (it == sets_.end()) return;
        set = it->second;
        sets_.erase(it);
        ++removals_;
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

void PropertyManager::child_names(const std::string& prefix, std::set<std::string>& names) const {
    const std::string head = prefix + "/";
    std::lock_guard<std::recursive_mutex> lock(sets_lock_);
    for (auto it = sets_.lower_bound(head); it != sets_.end(); ++it) {
        const std::string_view name = it->first;
        if (name.compare(0, head.size(), head) != 0) break;
        const std::size_t end = name.find('/', head.size());
        std::string part(name.substr(head.size(), end == std::string::npos ? end : end - head.size()));
        if (!part.empty()) names.insert(std::move(part));
    }
}

std::vector<PropertiesPtr> PropertyManager::sets() const {
    std::lock_guard<std::recursive_mutex> lock(sets_lock_);
    std::vector<PropertiesPtr> out;
    out.reserve(sets_.size());
    for (const auto& [name, set] : sets_) out.push_back(set);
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
