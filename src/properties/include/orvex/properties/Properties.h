// Properties (named text values) and property sets with inheritance and
// change notification; the property manager that owns the sets of one file.
#pragma once

#include "orvex/properties/ValueUpdater.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvex::properties {

class Properties;
class PropertyManager;
class PropertyHolder;

using UpdaterList = std::vector<PropertyValueUpdaterPtr>;

class Property {
public:
    Property(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    const std::string& name() const { return name_; }
    // The effective value: the own value, or the base chain's.
    const std::string& value() const;
    const std::string& own_value() const { return value_; }
    // Changes the value; a property following a base gets a value of its own.
    void set_value(const std::string& text);

    void set_unsaved(bool unsaved);
    bool is_unsaved() const;
    // Has a base, and neither the base nor the base's set is unsaved.
    bool follows_base() const;
    bool is_inherit_link() const { return inherit_link_; }
    // The flag word kept for the design tools; setting it marks the manager modified.
    int flags() const { return flags_; }
    void set_flags(int flags);
    void set_inherit_link(bool link) { inherit_link_ = link; }

    Properties* owner() const { return owner_; }
    Property* base() const { return base_; }
    PropertyHolder* base_holder() const { return base_holder_; }
    // Makes the property show base's value (done by holders); registry is
    // the set whose base-listener registry holds the property's entry.
    void set_base(Property* base, PropertyHolder* holder, Properties* registry);
    // Gives up the base and its registry entry; with keep_value the value
    // shown so far becomes the own value.
    void detach_from_base(bool keep_value);
    // Every property following this one keeps its value and stops following.
    void release_followers();
    // While the property follows a base, the updater also hears the base's
    // changes (the reader that made the property registered its own so).
    void add_base_updater(PropertyValueUpdaterPtr updater);
    ~Property();

private:
    friend class Properties;

    std::string name_;
    std::string value_;
    int flags_ = 0;
    Properties* owner_ = nullptr;
    Property* base_ = nullptr;
    PropertyHolder* base_holder_ = nullptr;
    Properties* base_registry_ = nullptr;
    // The properties following this one; made with the first.
    std::unique_ptr<std::set<Property*>> followers_;
    bool unsaved_ = false;
    bool inherit_link_ = false;
};

using PropertyPtr = std::shared_ptr<Property>;

class Properties {
public:
    explicit Properties(std::string name) : name_(std::move(name)) {}
    ~Properties();
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;

    const std::string& name() const { return name_; }
    PropertyManager* manager() const { return manager_; }
    void set_manager(PropertyManager* manager) { manager_ = manager; }
    // A set that stands for another one (or, with a null target, for none):
    // the design tools then work on the target.
    bool is_redirect() const { return redirect_; }
    Properties* redirect_target() const { return redirect_target_; }
    void set_redirect(bool redirect, Properties* target = nullptr) {
        redirect_ = redirect;
        redirect_target_ = redirect ? target : nullptr;
    }

    // The set's own property of that name, else the first one an inherited set finds.
    Property* property(const std::string& name) const;
    Property* own_property(std::string_view name) const;
    void add_property(PropertyPtr property);
    // Room for count more properties.
    void reserve_properties(std::size_t count) { list_.reserve(list_.size() + count); }
    void remove_property(const std::string& name);
    const std::vector<PropertyPtr>& property_list() const { return list_; }

    // Inherits from the manager's set of that name. Null when there is none or
    // when it would make sets inherit from each other in a cycle (logged).
    Properties* add_inherited(const std::string& name);
    Properties* remove_inherited(const std::string& name);
    const std::set<Properties*>& inherited() const;
    const std::set<Properties*>& inheritors() const;
    // Drops every inheritance link in both directions.
    void detach_inheritance();
    // True when this set is other or inherits from it, at any depth.
    bool inherits_from(const Properties* other) const;

    void on_property_value_change(Property* property, const std::string& old_text);

    void set_unsaved();
    bool unsaved() const { return unsaved_; }

    // Listener registries, filled and emptied by property holders.
    void add_own_listener(const std::string& name, PropertyHolder* holder, PropertyValueUpdaterPtr updater);
    // Drops the holder's registrations, also where a followed base delivers
    // to the same updaters.
    void remove_own_listeners(PropertyHolder* holder);
    void add_base_listener(const std::string& name, PropertyHolder* base_holder, Property* derived,
                           PropertyValueUpdaterPtr updater);
    void remove_base_listener(const std::string& name, PropertyHolder* base_holder, Property* derived);
    // Takes out every base-listener entry of base_holder; the derived properties.
    std::vector<Property*> take_base_listeners(PropertyHolder* base_holder);
    std::size_t own_listener_count(const std::string& name) const;

private:
    void remove_base_updaters(const std::string& name, PropertyHolder* base_holder, Property* derived,
                              const UpdaterList& updaters);

    std::string name_;
    PropertyManager* manager_ = nullptr;
    bool redirect_ = false;
    Properties* redirect_target_ = nullptr;
    bool unsaved_ = false;
    std::vector<PropertyPtr> list_;
    // The own properties by name. While the names in list_ are all different
    // and few, list_ is searched instead; then by_name_ is empty.
    std::unordered_map<std::string_view, Property*> by_name_;
    bool indexed_ = false;
    // Inheritance and listener registries, made with the first entry (most
    // sets never have one).
    struct Links {
        std::set<Properties*> inherited;
        std::map<std::string, Properties*> inherited_by_name;
        std::set<Properties*> inheritors;
        std::map<std::string, std::map<PropertyHolder*, UpdaterList>> own_listeners;
        std::map<std::string, std::map<PropertyHolder*, std::map<Property*, UpdaterList>>> base_listeners;
    };
    Links& links();
    std::unique_ptr<Links> links_;
};

using PropertiesPtr = std::shared_ptr<Properties>;

// Listener of a manager; every operation does nothing by default.
class PropertyManagerEvents {
public:
    virtual ~PropertyManagerEvents() = default;
    virtual void properties_added(Properties*) {}
    virtual void properties_removed(Properties*) {}
    virtual void property_added(Property*) {}
    virtual void property_removed(Property*) {}
    virtual void property_value_changed(Property*) {}
    virtual void holder_registered(PropertyHolder*) {}
    virtual void holder_unregistered(PropertyHolder*) {}
};

class PropertyManager {
public:
    PropertyManager() = default;
    virtual ~PropertyManager();
    PropertyManager(const PropertyManager&) = delete;
    PropertyManager& operator=(const PropertyManager&) = delete;

    // The file format; nothing in this base.
    virtual void load_file(const std::string& file_name) { (void)file_name; }
    virtual void save_file(const std::string& file_name) { (void)file_name; }

    void load(const std::string& file_name);
    void save();

    Properties* find_properties(const std::string& name) const;
    Properties* create_properties(const std::string& name);
    // For loaders: a new set of that name, or null when the manager has one.
    // Sets made in name order one after another are placed without a search.
    Properties* create_missing_properties(const std::string& name);
    // For loaders: a new property. During a load, properties and sets are
    // made in memory of the load's own, given back as a whole once the last
    // of them is gone.
    PropertyPtr make_property(const char* name, const char* value);
    void add_properties(PropertiesPtr set);
    void remove_properties(const std::string& name);
    // The next path component of every set below prefix + "/".
    void child_names(const std::string& prefix, std::set<std::string>& names) const;
    // A copy of the sets, in name order.
    std::vector<PropertiesPtr> sets() const;

    void register_holder(PropertyHolder* holder);
    void unregister_holder(PropertyHolder* holder);
    // A copy of the registered holders.
    std::vector<PropertyHolder*> holders() const;
    void add_listener(PropertyManagerEvents* listener);
    void remove_listener(PropertyManagerEvents* listener);

    void set_read_only();
    bool read_only() const { return read_only_; }
    void set_modified() { modified_ = true; }
    void clear_modified() { modified_ = false; }
    bool modified() const { return modified_; }
    const std::string& file_name() const { return file_name_; }
    bool holds_file() const { return held_fd_ >= 0; }

    // Notifications; each but the holder ones marks the manager modified.
    void notify_property_added(Property* p);
    void notify_property_removed(Property* p);
    void notify_property_value_changed(Property* p);

protected:
    void hold_file();
    void close_held_file();

private:
    class LoadMemory;

    template <class F>
    void each_listener(F f);

    std::shared_ptr<LoadMemory> load_memory_; // while a load runs
    // Keyed by each set's own name.
    std::map<std::string_view, PropertiesPtr> sets_;
    // Where the set after the last one a loader made is; valid while no set
    // was taken out since (removals change the generation).
    std::map<std::string_view, PropertiesPtr>::iterator next_hint_;
    std::uint64_t hint_generation_ = ~std::uint64_t(0);
    std::uint64_t removals_ = 0;
    bool modified_ = false;
    bool read_only_ = false;
    int held_fd_ = -1;
    std::string file_name_;
    std::set<PropertyManagerEvents*> listeners_;
    std::set<PropertyHolder*> holders_;
    mutable std::recursive_mutex file_lock_, sets_lock_, holders_lock_;
};

} // namespace orvex::properties
