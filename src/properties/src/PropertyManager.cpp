#include "orvex/properties/Properties.h"
#include "orvex/properties/PropertyHolder.h"

#include "paklib/PakInterface.h"

#include <m/clock.h>

#include <fcntl.h>
#include <unistd.h>

namespace orvex::properties {

PropertyManager::~PropertyManager() {
    close_held_file();
    std::map<std::string, PropertiesPtr> sets;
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

Properties* PropertyManager::find_properties(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> lock(sets_lock_);
    auto it = sets_.find(name);
    return it == sets_.end() ? nullptr : it->second.get();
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
        sets_[set->name()] = set;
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
        const std::string& name = it->first;
        if (name.compare(0, head.size(), head) != 0) break;
        const std::size_t end = name.find('/', head.size());
        std::string part = name.substr(head.size(), end == std::string::npos ? end : end - head.size());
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
