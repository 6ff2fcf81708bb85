/*
 * Keeps a registry of property managers under string ids, with a file-name index beside it and
 * cached property holders inside each entry. Registration loads a manager from its file and files
 * it in these tables; lookups then go by id or file name. One registry at a time is published
 * through a function-local static for the rest of the program. The tables are guarded by a single
 * lock, and an existing property window is told when a manager arrives or goes.
 */
#include "orvex/popcap/PropertyManagerSelecter.h"

#include "orvex/popcap/DesignMode.h"

#include <m/clock.h>

#include <algorithm>

namespace orvex::popcap {
namespace {

std::shared_ptr<PropertyManagerSelecter>& published() {
    static std::shared_ptr<PropertyManagerSelecter> selecter;
    return selecter;
}

} // namespace

void PropertyManagerSelecter::set_instance(std::shared_ptr<PropertyManagerSelecter> selecter) {
    published() = std::move(selecter);
}

// Returns a raw pointer that shares no ownership, so it is valid only while the same selecter
// stays published; null before one is set.
PropertyManagerSelecter* PropertyManagerSelecter::instance() { return published().get(); }

PropertyManagerSelecter::~PropertyManagerSelecter() {
    ProfileScope scope("~PropertyManagerSelecter");
    std::lock_guard guard(lock_);
    PropertyWnd* window = PropertyWnd::existing();
    for (auto& [id, entry] : entries_) {
        // Holders go first because they were built on the raw manager pointer, and the window is
        // told while the manager is still alive.
        entry.holders.clear();
        if (window && entry.manager) window->on_manager_unregistered(entry.manager.get());
    }
    entries_.clear();
    managers_.clear();
}

void PropertyManagerSelecter::register_property_manager(const std::string& id, const std::string& file_name) {
    ProfileScope scope("PropertyManagerSelecter::register_property_manager");
    auto manager = std::make_shared<PopCapPropertyManager>();
    manager->load(file_name);
    // The file is loaded before the lock is taken, so lookups do not wait for it.
    std::lock_guard guard(lock_);
    if (read_only_) manager->set_read_only();
    entries_[id].manager = manager;
    files_[file_name] = id;
    managers_.push_back(manager);
    if (PropertyWnd* window = PropertyWnd::existing()) window->on_manager_registered(manager.get());
}

void PropertyManagerSelecter::unregister_property_manager(const std::string& id) {
    ProfileScope scope("PropertyManagerSelecter::unregister_property_manager");
    std::lock_guard guard(lock_);
    Entry& entry = entries_[id];
    entry.holders.clear();
    if (entry.manager) {
        if (PropertyWnd* window = PropertyWnd::existing()) window->on_manager_unregistered(entry.manager.get());
        auto it = std::find(managers_.begin(), managers_.end(), entry.manager);
        if (it != managers_.end()) managers_.erase(it);
        entry.manager.reset();
    }
    entries_.erase(id);
    for (auto it = files_.begin(); it != files_.end(); ++it)
        if (it->second == id) {
            files_.erase(it);
            // Erasing invalidates the iterator, so the loop must stop here.
            break;
        }
}

// An empty id yields one shared, empty, read-only manager, while an unknown id yields null, so
// callers must still check the result.
properties::PropertyManager* PropertyManagerSelecter::find(const std::string& id) {
    if (id.empty()) {
        static properties::PropertyManager empty;
        empty.set_read_only();
        return &empty;
    }
    std::lock_guard guard(lock_);
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.manager.get();
}

std::string PropertyManagerSelecter::file_id(const std::string& file_name) const {
    std::lock_guard guard(lock_);
    auto it = files_.find(file_name);
    return it == files_.end() ? std::string() : it->second;
}

const PopCapPropertyHolderPtr& PropertyManagerSelecter::holder(const std::string& set_name,
                                                               const std::string& manager_id) {
    // The result is a reference, so an unknown manager id needs a null pointer with static
    // lifetime to refer to.
    static const PopCapPropertyHolderPtr none;
    std::lock_guard guard(lock_);
    auto it = entries_.find(manager_id);
    if (it == entries_.end()) return none;
    PopCapPropertyHolderPtr& cached = it->second.holders[set_name];
    if (!cached) cached = std::make_shared<PopCapPropertyHolder>(it->second.manager.get(), set_name, manager_id);
    return cached;
}

void PropertyManagerSelecter::make_read_only() {
    std::lock_guard guard(lock_);
    // The flag makes managers registered later read-only as well; the loop covers those already
    // here.
    read_only_ = true;
    for (auto& [id, entry] : entries_)
        if (entry.manager) entry.manager->set_read_only();
}

void PropertyManagerSelecter::ids(std::vector<std::string>& out) const {
    std::lock_guard guard(lock_);
    out.clear();
    for (const auto& [id, entry] : entries_) out.push_back(id);
}

void PropertyManagerSelecter::managers(std::list<ManagerPtr>& out) const {
    std::lock_guard guard(lock_);
    out.clear();
    for (const auto& [id, entry] : entries_)
        if (entry.manager) out.push_back(entry.manager);
}

} // namespace orvex::popcap
