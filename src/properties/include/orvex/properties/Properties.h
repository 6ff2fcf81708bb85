// Properties (named text values) and property sets with inheritance and
// change notification; the property manager that owns the sets of one file.
#pragma once

#include "orvex/properties/ValueUpdater.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvex::properties {

class Properties;
class PropertyManager;
class PropertyHolder;

using UpdaterList = std::vector<PropertyValueUpdaterPtr>;
// An attribute of a loaded file: name and value, null-terminated texts in
// the file's memory.
using FileAttribute = std::pair<const char*, const char*>;

// A name or value text of a property or set: a view that is also
// null-terminated (the texts are a loaded file's or the owner's own), read
// as a std::string where one is wanted.
class Text : public std::string_view {
public:
    Text() : std::string_view("") {}
    Text(const char* text) : std::string_view(text) {}
    explicit Text(const std::string& text) : std::string_view(text) {}
    // text[size] is 0.
    Text(const char* text, std::size_t size) : std::string_view(text, size) {}
    const char* c_str() const { return data(); }
    operator std::string() const { return std::string(data(), size()); }
};

// Two null-terminated names alike (names are short: no library call).
inline bool same_name(const char* a, const char* b) {
    for (; *a == *b; ++a, ++b)
        if (*a == 0) return true;
    return false;
}

class Property {
public:
    // A property that keeps its own name and value.
    Property(std::string name, std::string value);
    // A property of a loaded file: name and value are null-terminated texts
    // in the file's memory, which must outlive the property (its set keeps it).
    struct InFile {};
    Property(InFile, const char* name, const char* value) : name_(name), value_(value) {}
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
    ~Property() {
        if (extra_) tidy();
    }

    Text name() const { return extra_ && extra_->name_owned ? Text(extra_->name) : Text(name_); }
    // The effective value: the own value, or the base chain's. The view
    // lasts until the value is changed.
    Text value() const;
    Text own_value() const { return extra_ && extra_->value_owned ? Text(extra_->value) : Text(value_); }
    // Changes the value; a property following a base gets a value of its own.
    void set_value(std::string_view text);

    void set_unsaved(bool unsaved);
    bool is_unsaved() const;
    // Has a base, and neither the base nor the base's set is unsaved.
    bool follows_base() const;
    bool is_inherit_link() const { return extra_ && extra_->inherit_link; }
    // The flag word kept for the design tools; setting it marks the manager modified.
    int flags() const { return extra_ ? extra_->flags : 0; }
    void set_flags(int flags);
    void set_inherit_link(bool link) { extra().inherit_link = link; }

    Properties* owner() const { return owner_; }
    Property* base() const { return extra_ ? extra_->base : nullptr; }
    PropertyHolder* base_holder() const { return extra_ ? extra_->base_holder : nullptr; }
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

private:
    friend class Properties;

    void own_value_text(std::string_view text);
    // Lets followers and the base go.
    void tidy();

    // What most loaded properties never have: the texts the property owns
    // (its name when it was not loaded, its value once it has one of its
    // own that is not the file's), its base with its links, its followers
    // and its flags.
    struct Extra {
        std::string name;
        std::string value;
        Property* base = nullptr;
        PropertyHolder* base_holder = nullptr;
        Properties* base_registry = nullptr;
        std::set<Property*> followers;
        int flags = 0;
        bool name_owned = false;
        bool value_owned = false;
        bool unsaved = false;
        bool inherit_link = false;
    };
    Extra& extra();
    Properties* base_registry() const { return extra_ ? extra_->base_registry : nullptr; }
    bool has_followers() const { return extra_ && !extra_->followers.empty(); }

    const char* name_ = "";
    const char* value_ = "";
    Properties* owner_ = nullptr;
    std::unique_ptr<Extra> extra_;
};

using PropertyPtr = std::shared_ptr<Property>;

class Properties {
public:
    explicit Properties(std::string name);
    ~Properties();
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;

    Text name() const { return name_; }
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
    Property* property(std::string_view name) const;
    Property* own_property(std::string_view name) const;
    void add_property(PropertyPtr property);
    void remove_property(std::string_view name);
    // The properties in the order they were added. A property lives as long
    // as its set; one added as a shared pointer lives on where it is shared.
    // The view lasts until the set's properties change.
    std::span<Property* const> property_list() const { return {list_, list_size_}; }

    // Inherits from the manager's set of that name. Null when there is none or
    // when it would make sets inherit from each other in a cycle (logged).
    Properties* add_inherited(std::string_view name);
    Properties* remove_inherited(std::string_view name);
    const std::set<Properties*>& inherited() const;
    const std::set<Properties*>& inheritors() const;
    // Drops every inheritance link in both directions.
    void detach_inheritance();
    // True when this set is other or inherits from it, at any depth.
    bool inherits_from(const Properties* other) const;

    void on_property_value_change(Property* property, std::string_view old_text);

    void set_unsaved();
    bool unsaved() const { return unsaved_; }

    // Listener registries, filled and emptied by property holders.
    void add_own_listener(std::string_view name, PropertyHolder* holder, PropertyValueUpdaterPtr updater);
    // Drops the holder's registrations, also where a followed base delivers
    // to the same updaters.
    void remove_own_listeners(PropertyHolder* holder);
    void add_base_listener(std::string_view name, PropertyHolder* base_holder, Property* derived,
                           PropertyValueUpdaterPtr updater);
    void remove_base_listener(std::string_view name, PropertyHolder* base_holder, Property* derived);
    // Takes out every base-listener entry of base_holder; the derived properties.
    std::vector<Property*> take_base_listeners(PropertyHolder* base_holder);
    std::size_t own_listener_count(std::string_view name) const;

private:
    friend class PropertyManager;
    // A set of a loaded file, made by its load in memory of the load's own,
    // which must outlive the set: its name is a text of the load, list has
    // room for file_properties pointers and in_file for as many properties.
    Properties(Text name, Property** list, Property* in_file, std::size_t file_properties);
    // The bytes a loaded set with room for file_properties takes.
    static std::size_t loaded_size(std::size_t file_properties);
    // The properties of a loaded set, (name, value) in file order, of
    // repeated names the first, placed in its room (count at most
    // file_properties) without telling anyone; name and value as in
    // Property's InFile form.
    void place_file_properties(const FileAttribute* attributes, std::size_t count);

    // Lists the property and files it by name; new_name when the set holds
    // no property of that name.
    void file_in(Property* raw, bool new_name);
    void remove_base_updaters(std::string_view name, PropertyHolder* base_holder, Property* derived,
                              const UpdaterList& updaters);

    // The name of a set not loaded, the properties held by shared pointer,
    // and the list once it outgrows the room a load gave it.
    struct Owned {
        std::string name;
        std::vector<PropertyPtr> shared;
        std::vector<Property*> list;
    };
    Owned& owned();
    // The list in owned_->list, from now on.
    void own_list();

    std::unique_ptr<Owned> owned_;
    Text name_;
    PropertyManager* manager_ = nullptr;
    // The list: the room a load gave the set, or owned_->list's.
    Property** list_ = nullptr;
    std::uint32_t list_size_ = 0;
    std::uint32_t list_room_ = 0;
    // The file's properties, in the load's memory and destroyed with the
    // set; the others are held by shared pointer.
    Property* in_file_ = nullptr;
    std::uint32_t in_file_count_ = 0;
    bool redirect_ = false;
    bool unsaved_ = false;
    bool list_owned_ = false;
    // The own properties by name, made once the set holds more than a few
    // properties or a second of one name; until then the list is searched.
    std::unique_ptr<std::unordered_map<std::string_view, Property*>> by_name_;
    // Inheritance and listener registries and the redirect target, made with
    // the first entry (most sets never have one).
    struct Links {
        std::set<Properties*> inherited;
        std::map<std::string, Properties*, std::less<>> inherited_by_name;
        std::set<Properties*> inheritors;
        std::map<std::string, std::map<PropertyHolder*, UpdaterList>, std::less<>> own_listeners;
        std::map<std::string, std::map<PropertyHolder*, std::map<Property*, UpdaterList>>, std::less<>>
            base_listeners;
    };
    Links& links();
    std::unique_ptr<Links> links_;
    Properties* redirect_target_ = nullptr;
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

    Properties* find_properties(std::string_view name) const;
    Properties* create_properties(const std::string& name);
    void add_properties(PropertiesPtr set);
    void remove_properties(std::string_view name);
    // The next path component of every set below prefix + "/".
    void child_names(std::string_view prefix, std::set<std::string>& names) const;
    // A copy of the sets, in name order.
    std::vector<PropertiesPtr> sets() const;

    class LoadMemory;
    // What a loader makes: sets in memory of the load's own, which all go
    // together once the last of them is no longer held (they share one
    // count). The sets go into the manager when the load finishes, each the
    // first of its name, none of a name the manager holds already; without
    // finish they go.
    class Load {
    public:
        explicit Load(PropertyManager& manager);
        ~Load();
        Load(const Load&) = delete;
        Load& operator=(const Load&) = delete;

        // A new set of that name holding a property for each attribute, of
        // repeated names the first.
        Properties* set(std::string_view name, const FileAttribute* attributes, std::size_t count);
        // What the file's texts are in: it lives as long as any set of the load.
        void keep(std::shared_ptr<void> kept);
        void finish();

    private:
        PropertyManager& manager_;
        std::shared_ptr<LoadMemory> memory_;
    };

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
    template <class F>
    void each_listener(F f);
    // A loaded set with room for count properties placed at (Properties::loaded_size(count) bytes).
    static Properties* place_loaded_set(void* at, Text name, std::size_t count);
    static std::size_t loaded_set_size(std::size_t file_properties) { return Properties::loaded_size(file_properties); }
    // A set filed here: a loaded one is held by the memory of its load,
    // another by its pointer in held_.
    struct Filed {
        Properties* set;
        LoadMemory* load;
    };
    // Where a set of that name is or would go in sets_.
    std::vector<Filed>::iterator place_of(std::string_view name);
    std::vector<Filed>::const_iterator place_of(std::string_view name) const;
    PropertiesPtr pointer_of(const Filed& filed) const;
    // Drops every set (under the sets lock); what held them goes after.
    void drop_sets();

    // In name order.
    std::vector<Filed> sets_;
    // The loads whose sets were filed here, and the sets filed whole.
    std::vector<std::shared_ptr<LoadMemory>> loads_;
    std::unordered_map<const Properties*, PropertiesPtr> held_;
    bool modified_ = false;
    bool read_only_ = false;
    int held_fd_ = -1;
    std::string file_name_;
    std::set<PropertyManagerEvents*> listeners_;
    std::set<PropertyHolder*> holders_;
    mutable std::recursive_mutex file_lock_, sets_lock_, holders_lock_;
};

} // namespace orvex::properties
