/*
 * Connects the program's property managers to a property window that lives in an optional,
 * dynamically loaded library. PropertyWnd loads that library on first need, forwards commands to
 * its window and turns into a no-op when the library is unavailable. PropertyWndCallback works in
 * the other direction: it listens to the managers, keeps a flat list of their sets with holder
 * counts, and answers the window's requests. The window object is created on demand and shared,
 * and unloading it is final for that object. Context menu handlers registered by number supply the
 * extra menu entries and run them.
 */
#include "orvex/popcap/PropertyWndCallback.h"

#include "orvex/popcap/ConfigValues.h"
#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/popcap/PropertyManagerSelecter.h"

#include <orvex/properties/PropertyHolder.h>
#include <orvex/properties/PropertyView.h>

#include <m/log.h>
#include <win/crt.h>
#include <win/loader.h>

#include <algorithm>
#include <list>
#include <utility>

namespace orvex::popcap {

using properties::Properties;
using properties::PropertyManager;

namespace {

LogChannel& property_wnd_channel() {
    static LogChannel channel("property_wnd", log_info);
    return channel;
}

PropertyWnd::Loader& loader() {
    static PropertyWnd::Loader current = PropertyWnd::default_loader();
    return current;
}

struct WindowSize {
    int width = 0;
    int height = 0;
};
WindowSize& window_size() {
    static WindowSize size;
    return size;
}

std::unique_ptr<PropertyWnd>& handle() {
    static std::unique_ptr<PropertyWnd> wnd;
    return wnd;
}

// Returns a snapshot of shared pointers, so the managers stay alive and the selecter's lock is not
// held while callers loop over them. The list is empty when no selecter is published.
std::list<PropertyManagerSelecter::ManagerPtr> registered_managers() {
    std::list<PropertyManagerSelecter::ManagerPtr> managers;
    if (PropertyManagerSelecter* selecter = PropertyManagerSelecter::instance()) selecter->managers(managers);
    return managers;
}

// Matches whole path segments: with root "a/b", both "a/b" and "a/b/c" match but "a/bc" does not.
// A path shorter than the root already fails the compare, so the index after it stays in range.
bool at_or_below(const std::string& path, const std::string& root) {
    return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

} // namespace

// Callback

PropertyWndCallback::~PropertyWndCallback() { unsubscribe_all(); }

// Managers keep a raw pointer to this listener, so it must be removed from each of them before the
// callback is destroyed.
void PropertyWndCallback::unsubscribe_all() {
    for (PropertyManager* manager : subscribed_) manager->remove_listener(this);
    subscribed_.clear();
}

// Must run while the manager is still alive, since it calls into it. Dropping the pointer here
// keeps unsubscribe_all from touching a destroyed manager later. A manager that was not subscribed
// is ignored.
void PropertyWndCallback::forget_manager(PropertyManager* manager) {
    auto it = std::find(subscribed_.begin(), subscribed_.end(), manager);
    if (it == subscribed_.end()) return;
    manager->remove_listener(this);
    subscribed_.erase(it);
}

Properties* PropertyWndCallback::set_at(int index) {
    // A negative index is mapped to the list size, so it is handled like one just past the end
    // instead of wrapping to a huge value.
    return win::crt::checked_at(sets_, index < 0 ? sets_.size() : static_cast<std::size_t>(index));
}

bool PropertyWndCallback::save_window_pos() { return config_values::app_save_window_pos.value(); }

bool PropertyWndCallback::is_wide_screen() {
    const WindowSize& size = window_size();
    // Cross-multiplying avoids division: 1024x768 gives 3072 on both sides and is not wide, while
    // 1920x1080 gives 5760 against 4320 and is. Widening to long long keeps the products from
    // overflowing, and the initial 0x0 size counts as not wide.
    return static_cast<long long>(size.width) * 3 != static_cast<long long>(size.height) * 4;
}

properties::PropertyValueSelecter* PropertyWndCallback::value_selecter(const std::string& holder,
                                                                       const std::string& property) {
    properties::PropertyValueSelecters* selecters = properties::property_value_selecters();
    return selecters ? selecters->get(holder, property).get() : nullptr;
}

const properties::PropertyView* PropertyWndCallback::view_type(const std::string& holder,
                                                               const std::string& property) {
    properties::PropertyViewHolder* views = properties::property_view_holder();
    return views ? views->get_view(holder, property).get() : nullptr;
}

void PropertyWndCallback::set_value(properties::Property* property, const std::string& text) {
    if (property) property->set_value(text);
}

// Copies the source set and everything below it to the destination path. Sets of the language
// manager stay in that manager; the others go to the manager of the first non-language set whose
// name starts with the destination.
void PropertyWndCallback::copy_sets(const std::string& source, const std::string& destination) {
    PropertyManager* language = lang_property_manager();
    PropertyManager* target = nullptr;
    std::vector<Properties*> collected;
    for (Properties* set : sets_) {
        // Sets are collected before any copy is made, because a new set can reach
        // properties_added, which appends to sets_ and would invalidate this loop's iterators.
        if (at_or_below(set->name(), source)) collected.push_back(set);
        if (!target && set->name().compare(0, destination.size(), destination) == 0 && set->manager() != language)
            target = set->manager();
    }
    for (Properties* set : collected) {
        PropertyManager* manager = set->manager() == language ? language : target;
        // The part after the source is kept: copying "a/b" to "x/y" turns "a/b/c" into "x/y/c",
        // and "a/b" itself into "x/y".
        const std::string path = destination + std::string(set->name().substr(source.size()));
        if (!manager) {
            ORVEX_LOG(property_wnd_channel()) << "copy of \"" << set->name() << "\" to \"" << path
                                              << "\" skipped: no set under \"" << destination
                                              << "\" names its manager" << std::endl;
            continue;
        }
        properties::PropertyHolder holder(manager, path);
        Properties* copy = holder.properties();
        // Source and copy are the same object when path and manager both match, so there is
        // nothing to copy.
        if (!copy || copy == set) continue;
        // A copy of the list: the target may be the source's own manager.
        const std::vector<properties::Property*> list(set->property_list().begin(), set->property_list().end());
        for (const properties::Property* property : list) {
            // A property already in the target set is overwritten, so copying again updates values
            // instead of adding duplicates.
            if (properties::Property* existing = copy->own_property(property->name()))
                existing->set_value(property->value());
            else
                holder.find_or_create_property(property->name(), property->value());
        }
    }
}

void PropertyWndCallback::remove_sets(const std::string& path) {
    // The pointers leave sets_ before the managers remove the sets, because this test reads each
    // set's name and needs it alive.
    sets_.erase(std::remove_if(sets_.begin(), sets_.end(), [&](Properties* set) { return set->name() == path; }),
                sets_.end());
    for (const auto& manager : registered_managers()) manager->remove_properties(path);
}

// The result refers to a member buffer that the next call clears and refills, so copy it if it
// must last longer.
const std::vector<std::string>& PropertyWndCallback::menu_entries(const std::string& path) {
    menu_entries_.clear();
    if (menu_fill_) menu_fill_(path, menu_entries_);
    return menu_entries_;
}

void PropertyWndCallback::run_menu_entry(const std::string& entry, const std::string& path) {
    if (menu_run_) menu_run_(entry, path);
}

const std::vector<std::string>& PropertyWndCallback::pair_menu_entries(const std::string& first,
                                                                       const std::string& second) {
    pair_entries_.clear();
    if (pair_fill_) pair_fill_(first, second, pair_entries_);
    return pair_entries_;
}

void PropertyWndCallback::run_pair_menu_entry(const std::string& a, const std::string& b, const std::string& c,
                                              const std::string& d) {
    if (pair_run_) pair_run_(a, b, c, d);
}

void PropertyWndCallback::save_all() {
    for (const auto& manager : registered_managers()) manager->save();
}

// Rebuilds the set list and holder counts from the managers registered now; between calls the
// listener methods below keep both up to date.
void PropertyWndCallback::refresh_sets() {
    sets_.clear();
    holder_counts_.clear();
    for (const auto& manager : registered_managers()) {
        for (const properties::PropertiesPtr& set : manager->sets()) sets_.push_back(set.get());
        for (properties::PropertyHolder* holder : manager->holders())
            if (holder->properties()) ++holder_counts_[holder->properties()];
        // Subscriptions survive a refresh, so the check keeps a manager from being given this
        // listener twice and reporting each change twice.
        if (std::find(subscribed_.begin(), subscribed_.end(), manager.get()) == subscribed_.end()) {
            manager->add_listener(this);
            subscribed_.push_back(manager.get());
        }
    }
}

int PropertyWndCallback::holder_count(Properties* set) const {
    auto it = holder_counts_.find(set);
    return it == holder_counts_.end() ? 0 : it->second;
}

// Listener methods update the local lists before telling the window, so a window that asks back
// during the notification sees the new state. Without a loaded window only the lists change.
void PropertyWndCallback::properties_added(Properties* set) {
    sets_.push_back(set);
    if (interface_) interface_->on_properties_created(set);
}

void PropertyWndCallback::properties_removed(Properties* set) {
    // The set may already be gone from the list when the removal came through remove_sets; erasing
    // nothing is harmless, and the window is still notified.
    sets_.erase(std::remove(sets_.begin(), sets_.end(), set), sets_.end());
    if (interface_) interface_->on_properties_removed(set);
}

void PropertyWndCallback::property_value_changed(properties::Property* property) {
    if (interface_) interface_->on_property_value_changed(property);
}

void PropertyWndCallback::holder_registered(properties::PropertyHolder* holder) {
    if (holder->properties()) ++holder_counts_[holder->properties()];
    if (interface_) interface_->on_holder_added(holder);
}

void PropertyWndCallback::holder_unregistered(properties::PropertyHolder* holder) {
    auto it = holder_counts_.find(holder->properties());
    if (it == holder_counts_.end()) return;
    // The entry is erased when the last holder goes, so holder_count then falls back to 0 and the
    // map keeps no key for a set that may be destroyed.
    if (--it->second <= 0) holder_counts_.erase(it);
    if (interface_) interface_->on_holder_removed(holder);
}

// Handle

PropertyWnd::Loader PropertyWnd::default_loader() {
    return Loader{&win::load_library, &win::get_proc, &win::free_library};
}

// Set the replacement before a library is loaded: symbol lookup and freeing go through the current
// loader, not the one that loaded the library.
void PropertyWnd::set_loader(const Loader& replacement) { loader() = replacement; }

const PropertyWnd::Loader& library_loader() { return loader(); }

void* load_developer_library(const std::string& name) {
    // Outside design mode developer libraries never load.
    if (!win::external_libraries_enabled() || !loader().load) return nullptr;
    return loader().load(name);
}

void* developer_library_proc(void* library, const char* name) {
    return library && loader().get_proc ? loader().get_proc(library, name) : nullptr;
}

// A null library is ignored, so the result of a failed load can be passed here.
void free_developer_library(void* library) {
    if (library && loader().free) loader().free(library);
}

void PropertyWnd::set_window_size(int width, int height) { window_size() = WindowSize{width, height}; }

PropertyWnd::PropertyWnd() : impl_(std::make_unique<Impl>()) {
    // Every handler sees every call, in ascending number; each acts on its own entries only.
    // Copies of the maps: a handler may add or remove handlers.
    Impl& impl = *impl_;
    // The lambdas capture Impl by reference and are stored in that same heap object, so the
    // reference lives as long as they do. Because each pass walks a copy, a handler added during
    // it first runs on the next pass, and one removed during it is still called in this one.
    impl.menu_fill_ = [&impl](const std::string& path, std::vector<std::string>& entries) {
        for (const auto& [number, pair] : std::map(impl.set_handlers))
            if (pair.first) pair.first(path, entries);
    };
    impl.menu_run_ = [&impl](const std::string& entry, const std::string& path) {
        for (const auto& [number, pair] : std::map(impl.set_handlers))
            if (pair.second) pair.second(entry, path);
    };
    impl.pair_fill_ = [&impl](const std::string& first, const std::string& second,
                              std::vector<std::string>& entries) {
        for (const auto& [number, pair] : std::map(impl.pair_handlers))
            if (pair.first) pair.first(first, second, entries);
    };
    impl.pair_run_ = [&impl](const std::string& a, const std::string& b, const std::string& c,
                             const std::string& d) {
        for (const auto& [number, pair] : std::map(impl.pair_handlers))
            if (pair.second) pair.second(a, b, c, d);
    };
}

PropertyWnd::~PropertyWnd() { unload(); }

// Creates the window object on first use, without loading the library yet. Code that only reports
// or cleans up uses existing() instead, so that it does not bring a window into being.
PropertyWnd& PropertyWnd::instance() {
    auto& wnd = handle();
    if (!wnd) wnd = std::make_unique<PropertyWnd>();
    return *wnd;
}

PropertyWnd* PropertyWnd::existing() { return handle().get(); }

void PropertyWnd::release_instance() { handle().reset(); }

void PropertyWnd::load() {
    Impl* impl = impl_.get();
    if (!impl || impl->load_attempted) return;
    // Set before the attempt, so a missing library or entry point is tried once and not again on
    // every command.
    impl->load_attempted = true;
    impl->module = load_developer_library("property_wnd");
    if (!impl->module) return;
    impl->entry = reinterpret_cast<prop_wnd::PropertyWndInterfaceEntry>(
        developer_library_proc(impl->module, "property_wnd_interface"));
    // The module stays recorded even when the entry point is missing, which lets unload free it.
    if (!impl->entry) return;
    prop_wnd::PropertyWndInterface* window = impl->entry();
    if (window) window->set_callback(impl);
    // Stored after the callback is set, so commands reach only a window that already has its
    // callback.
    impl->interface_ = window;
}

namespace {

// Loads on first use and returns null if there is no window, which lets the commands below skip
// their work with one check.
prop_wnd::PropertyWndInterface* loaded(PropertyWnd& wnd) {
    wnd.load();
    return wnd.impl() ? wnd.impl()->current() : nullptr;
}

// The set with the partner manager's set of the same path.
prop_wnd::SetList with_partner(Properties* set) {
    prop_wnd::SetList sets;
    if (!set) return sets;
    sets.push_back(set);
    PropertyManager* common = common_property_manager();
    // A set from the common manager is paired with the language manager; a set from any other
    // manager is paired with the common one. The given set comes first in the list, and a null set
    // gives an empty list.
    PropertyManager* partner = set->manager() == common ? lang_property_manager() : common;
    if (partner && partner != set->manager())
        if (Properties* other = partner->find_properties(set->name())) sets.push_back(other);
    return sets;
}

} // namespace

bool PropertyWnd::is_available() { return loaded(*this) != nullptr; }

bool PropertyWnd::is_shown() const { return impl_ && impl_->shown; }

void PropertyWnd::show() {
    prop_wnd::PropertyWndInterface* window = loaded(*this);
    if (!window) return;
    // The shown state changes only when a window really exists, so is_shown stays false without
    // the library.
    impl_->shown = true;
    // The set list is rebuilt before the window appears, and this is also where the callback
    // subscribes to managers registered since the last refresh.
    impl_->refresh_sets();
    window->show();
}

void PropertyWnd::hide() {
    prop_wnd::PropertyWndInterface* window = loaded(*this);
    if (!window) return;
    impl_->shown = false;
    window->hide();
}

// Appends to the caller's list without clearing it. With no window or an empty selection it
// returns false and leaves the list as it was.
bool PropertyWnd::selected_sets(std::list<Properties*>& sets) {
    prop_wnd::PropertyWndInterface* window = loaded(*this);
    const std::vector<Properties*>* selection = window ? window->selected_sets() : nullptr;
    if (!selection || selection->empty()) return false;
    sets.insert(sets.end(), selection->begin(), selection->end());
    return true;
}

void PropertyWnd::select_sets(Properties* set) {
    if (prop_wnd::PropertyWndInterface* window = loaded(*this)) window->select_sets(with_partner(set));
}

void PropertyWnd::extend_selection(Properties* set) {
    if (prop_wnd::PropertyWndInterface* window = loaded(*this)) window->extend_selection(with_partner(set));
}

void PropertyWnd::show_context_menu(Properties* set, int screen_x, int screen_y) {
    if (prop_wnd::PropertyWndInterface* window = loaded(*this))
        window->show_context_menu(with_partner(set), screen_x, screen_y);
}

void PropertyWnd::on_empty_right_click() {
    if (prop_wnd::PropertyWndInterface* window = loaded(*this)) window->on_empty_right_click();
}

void PropertyWnd::refresh() {
    // Counted even when no window can be loaded.
    ++refreshes_;
    if (prop_wnd::PropertyWndInterface* window = loaded(*this)) window->refresh();
}

void PropertyWnd::select_set(Properties* set) {
    if (prop_wnd::PropertyWndInterface* window = loaded(*this)) window->select_set(set);
}

void PropertyWnd::select_set(const std::string& path) {
    // The path is remembered even if no set is found. The lookup covers only the common manager,
    // and a miss leaves the window's selection alone.
    selected_set_ = path;
    PropertyManager* common = common_property_manager();
    if (Properties* set = common ? common->find_properties(path) : nullptr) select_set(set);
}

// Uses the current window and does not call load, so registering a manager never pulls in the
// library.
void PropertyWnd::on_manager_registered(PropertyManager* manager) {
    if (prop_wnd::PropertyWndInterface* window = impl_ ? impl_->current() : nullptr)
        window->on_manager_registered(manager);
}

void PropertyWnd::on_manager_unregistered(PropertyManager* manager) {
    if (!impl_) return;
    // The callback lets go of the manager first, whether or not a window is loaded, because the
    // caller may release the manager right after this returns.
    impl_->forget_manager(manager);
    if (prop_wnd::PropertyWndInterface* window = impl_->current()) window->on_manager_unregistered(manager);
}

int PropertyWnd::add_context_menu_handler(MenuFill fill, MenuRun run) {
    if (!impl_) return -1;
    // Set and pair handlers draw from the same counter, so a number belongs to only one of the two
    // maps. Numbers are not reused after removal, and their ascending order is the order in which
    // handlers run.
    const int number = impl_->next_handler++;
    impl_->set_handlers[number] = {std::move(fill), std::move(run)};
    return number;
}

void PropertyWnd::remove_context_menu_handler(int number) {
    if (impl_) impl_->set_handlers.erase(number);
}

ContextMenuHandle PropertyWnd::hold_context_menu_handler(MenuFill fill, MenuRun run) {
    return ContextMenuHandle(add_context_menu_handler(std::move(fill), std::move(run)));
}

// The source is left with -1, so only one handle ever removes the handler.
ContextMenuHandle::ContextMenuHandle(ContextMenuHandle&& other) noexcept : number_(std::exchange(other.number_, -1)) {}

ContextMenuHandle& ContextMenuHandle::operator=(ContextMenuHandle&& other) noexcept {
    // The handler held so far is removed before the new number is taken over. Without the
    // self-check, assigning a handle to itself would remove its own handler.
    if (this != &other) {
        reset();
        number_ = std::exchange(other.number_, -1);
    }
    return *this;
}

void ContextMenuHandle::reset() {
    // The number is cleared first, which makes a second reset do nothing. Going through existing()
    // means a handle that outlives the window does not create a new one just to unregister.
    const int number = std::exchange(number_, -1);
    if (PropertyWnd* window = number >= 0 ? PropertyWnd::existing() : nullptr) window->remove_context_menu_handler(number);
}

int PropertyWnd::add_pair_menu_handler(PairMenuFill fill, PairMenuRun run) {
    if (!impl_) return -1;
    const int number = impl_->next_handler++;
    impl_->pair_handlers[number] = {std::move(fill), std::move(run)};
    return number;
}

void PropertyWnd::remove_pair_menu_handler(int number) {
    if (impl_) impl_->pair_handlers.erase(number);
}

// Returns a copy, so unlike the callback's own buffer the result survives the next menu request.
// After unload it is empty.
std::vector<std::string> PropertyWnd::context_menu_entries(const std::string& node_path) const {
    return impl_ ? impl_->menu_entries(node_path) : std::vector<std::string>();
}

void PropertyWnd::run_context_menu_command(const std::string& command, const std::string& node_path) const {
    if (impl_) impl_->run_menu_entry(command, node_path);
}

std::size_t PropertyWnd::context_menu_handler_count() const { return impl_ ? impl_->set_handlers.size() : 0; }

// Ends this object for good: once impl_ is gone, load returns at once and the other methods give
// their empty results. A second call does nothing, so the destructor can run after an explicit
// unload.
void PropertyWnd::unload() {
    if (!impl_) return;
    if (impl_->module) {
        prop_wnd::PropertyWndInterface* window = impl_->current();
        // Order matters: forwarding to the window stops first, then the window drops its callback
        // pointer while its code is still loaded, and only then is the library freed.
        impl_->interface_ = nullptr;
        if (window) window->set_callback(nullptr);
        free_developer_library(impl_->module);
        impl_->module = nullptr;
        impl_->entry = nullptr;
    }
    // Destroying the callback also unsubscribes it from the managers, so those still subscribed
    // must be alive at this point.
    impl_.reset();
}

} // namespace orvex::popcap
