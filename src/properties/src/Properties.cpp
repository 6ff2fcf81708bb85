#include "orvex/properties/Properties.h"

#include <m/clock.h>
#include <m/log.h>

#include <algorithm>

namespace orvex::properties {
namespace {

LogChannel& property_errors() {
    static LogChannel channel("properties", log_error);
    return channel;
}

} // namespace

// ---------------------------------------------------------------- Property

const std::string& Property::value() const {
    const Property* p = this;
    while (p->base_) p = p->base_;
    return p->value_;
}

Property::~Property() {
    release_followers();
    detach_from_base(false);
}

void Property::set_base(Property* base, PropertyHolder* holder, Properties* registry) {
    detach_from_base(false);
    base_ = base;
    base_holder_ = holder;
    base_registry_ = registry;
    if (base_) {
        if (!base_->followers_) base_->followers_ = std::make_unique<std::set<Property*>>();
        base_->followers_->insert(this);
    }
}

void Property::detach_from_base(bool keep_value) {
    if (!base_) return;
    if (keep_value) value_ = value();
    base_->followers_->erase(this);
    Properties* registry = base_registry_;
    PropertyHolder* holder = base_holder_;
    base_ = nullptr;
    base_holder_ = nullptr;
    base_registry_ = nullptr;
    if (registry) registry->remove_base_listener(name_, holder, this);
}

void Property::release_followers() {
    if (!followers_ || followers_->empty()) return;
    for (Property* follower : std::set<Property*>(*followers_)) follower->detach_from_base(true);
}

void Property::set_flags(int flags) {
    flags_ = flags;
    if (owner_ && owner_->manager()) owner_->manager()->set_modified();
}

void Property::add_base_updater(PropertyValueUpdaterPtr updater) {
    if (base_ && base_registry_ && updater)
        base_registry_->add_base_listener(name_, base_holder_, this, std::move(updater));
}

void Property::set_value(const std::string& text) {
    const std::string old = value();
    if (text == old) return;
    detach_from_base(false);
    value_ = text;
    if (owner_) owner_->on_property_value_change(this, old);
}

void Property::set_unsaved(bool unsaved) {
    unsaved_ = unsaved;
    if (owner_ && owner_->manager()) owner_->manager()->set_modified();
}

bool Property::is_unsaved() const { return unsaved_ || (owner_ && owner_->unsaved()); }

bool Property::follows_base() const {
    if (!base_) return false;
    return !base_->unsaved_ && !(base_->owner() && base_->owner()->unsaved());
}

// ---------------------------------------------------------------- Properties

Properties::~Properties() {
    // Followers registered here keep following their base, without an entry.
    if (links_) {
        const auto registry = std::move(links_->base_listeners);
        links_->base_listeners.clear();
        for (const auto& [name, by_holder] : registry)
            for (const auto& [holder, by_derived] : by_holder)
                for (const auto& [derived, updaters] : by_derived) derived->base_registry_ = nullptr;
    }
    for (const PropertyPtr& p : list_) {
        p->release_followers();
        p->detach_from_base(true);
        p->owner_ = nullptr;
    }
    detach_inheritance();
}

Properties::Links& Properties::links() {
    if (!links_) links_ = std::make_unique<Links>();
    return *links_;
}

namespace {

const std::set<Properties*> no_sets;

} // namespace

const std::set<Properties*>& Properties::inherited() const { return links_ ? links_->inherited : no_sets; }
const std::set<Properties*>& Properties::inheritors() const { return links_ ? links_->inheritors : no_sets; }

namespace {

// Sets with up to this many properties of different names find them by
// searching their list.
constexpr std::size_t listed_search = 8;

} // namespace

Property* Properties::own_property(std::string_view name) const {
    if (indexed_) {
        auto it = by_name_.find(name);
        return it == by_name_.end() ? nullptr : it->second;
    }
    for (const PropertyPtr& p : list_)
        if (p->name() == name) return p.get();
    return nullptr;
}

Property* Properties::property(const std::string& name) const {
    if (Property* own = own_property(name)) return own;
    if (!links_ || links_->inherited.empty()) return nullptr;
    ProfileScope scope("Properties::property.inherited");
    for (Properties* set : links_->inherited)
        if (Property* p = set->property(name)) return p;
    return nullptr;
}

void Properties::add_property(PropertyPtr property) {
    property->owner_ = this;
    Property* raw = property.get();
    if (!indexed_ && (list_.size() >= listed_search || own_property(raw->name()))) {
        // Many properties, or a second of one name (which then shadows the
        // first): from now on by name through the index.
        indexed_ = true;
        for (const PropertyPtr& p : list_) by_name_.emplace(p->name(), p.get());
    }
    if (indexed_) {
        // The key views the name of the property it leads to.
        by_name_.erase(raw->name());
        by_name_.emplace(raw->name(), raw);
    }
    list_.push_back(std::move(property));
    if (manager_) manager_->notify_property_added(raw);
}

void Properties::remove_property(const std::string& name) {
    Property* found = own_property(name);
    if (!found) return;
    auto at = std::find_if(list_.begin(), list_.end(), [&](const PropertyPtr& p) { return p.get() == found; });
    PropertyPtr property = *at;
    if (manager_) manager_->notify_property_removed(property.get());
    list_.erase(std::find(list_.begin(), list_.end(), property));
    if (indexed_) by_name_.erase(name);
    // A removed property leaves the registry of its base and lets its own
    // followers keep the value they show.
    property->release_followers();
    property->detach_from_base(true);
    property->owner_ = nullptr;
    if (links_) links_->own_listeners.erase(name);
}

bool Properties::inherits_from(const Properties* other) const {
    if (this == other) return true;
    if (!links_) return false;
    for (const Properties* set : links_->inherited)
        if (set->inherits_from(other)) return true;
    return false;
}

Properties* Properties::add_inherited(const std::string& name) {
    if (links_) {
        auto known = links_->inherited_by_name.find(name);
        if (known != links_->inherited_by_name.end()) return known->second;
    }
    if (!manager_) return nullptr;
    Properties* set = manager_->find_properties(name);
    if (!set) return nullptr;
    if (set->inherits_from(this)) {
        ORVEX_LOG(property_errors()) << "property set " << name_ << " cannot inherit from " << name
                                     << ": that would make the sets inherit from each other"
                                     << std::endl;
        return nullptr;
    }
    links().inherited.insert(set);
    links_->inherited_by_name[name] = set;
    set->links().inheritors.insert(this);
    return set;
}

Properties* Properties::remove_inherited(const std::string& name) {
    if (!links_) return nullptr;
    auto it = links_->inherited_by_name.find(name);
    if (it == links_->inherited_by_name.end()) return nullptr;
    Properties* set = it->second;
    links_->inherited_by_name.erase(it);
    links_->inherited.erase(set);
    if (set->links_) set->links_->inheritors.erase(this);
    return set;
}

void Properties::detach_inheritance() {
    if (!links_ || (links_->inheritors.empty() && links_->inherited.empty())) return;
    for (Properties* heir : std::set<Properties*>(links_->inheritors)) heir->remove_inherited(name_);
    for (const auto& [name, set] : std::map<std::string, Properties*>(links_->inherited_by_name))
        remove_inherited(name);
    links_->inheritors.clear();
}

void Properties::on_property_value_change(Property* property, const std::string& old_text) {
    ProfileScope scope("Properties::on_property_value_change");
    const std::string& name = property->name();
    const std::string value = property->value();
    // Copies: an updater may change the registries while it runs.
    if (links_) {
        if (auto it = links_->own_listeners.find(name); it != links_->own_listeners.end()) {
            const auto by_holder = it->second;
            for (const auto& [holder, updaters] : by_holder)
                for (const PropertyValueUpdaterPtr& u : updaters) u->update(value);
        }
        if (auto it = links_->base_listeners.find(name); it != links_->base_listeners.end()) {
            const auto by_holder = it->second;
            for (const auto& [holder, by_derived] : by_holder)
                for (const auto& [derived, updaters] : by_derived)
                    for (const PropertyValueUpdaterPtr& u : updaters) u->update(value);
        }
    }
    if (property->is_inherit_link() && property->owner() == this) {
        remove_inherited(old_text);
        if (Properties* now = add_inherited(property->value()))
            for (const PropertyPtr& q : std::vector<PropertyPtr>(now->list_))
                now->on_property_value_change(q.get(), q->value());
    }
    // An inheritor hears the change only where it shows this property: its
    // own property of the name, or one another inherited set gives first,
    // keeps the value its listeners hold.
    for (Properties* heir : std::set<Properties*>(inheritors()))
        if (heir->property(name) == property) heir->on_property_value_change(property, old_text);
    if (manager_) manager_->notify_property_value_changed(property);
}

void Properties::set_unsaved() {
    unsaved_ = true;
    if (manager_) manager_->set_modified();
}

void Properties::add_own_listener(const std::string& name, PropertyHolder* holder,
                                  PropertyValueUpdaterPtr updater) {
    links().own_listeners[name][holder].push_back(std::move(updater));
}

void Properties::remove_own_listeners(PropertyHolder* holder) {
    if (!links_) return;
    auto& own_listeners = links_->own_listeners;
    for (auto it = own_listeners.begin(); it != own_listeners.end();) {
        if (auto mine = it->second.find(holder); mine != it->second.end()) {
            Property* p = property(it->first);
            if (p && p->base_ && p->base_registry_)
                p->base_registry_->remove_base_updaters(it->first, p->base_holder_, p, mine->second);
        }
        it->second.erase(holder);
        it = it->second.empty() ? own_listeners.erase(it) : std::next(it);
    }
}

void Properties::add_base_listener(const std::string& name, PropertyHolder* base_holder,
                                   Property* derived, PropertyValueUpdaterPtr updater) {
    UpdaterList& list = links().base_listeners[name][base_holder][derived];
    if (updater) list.push_back(std::move(updater));
}

void Properties::remove_base_listener(const std::string& name, PropertyHolder* base_holder,
                                      Property* derived) {
    if (!links_) return;
    auto& base_listeners = links_->base_listeners;
    auto by_name = base_listeners.find(name);
    if (by_name == base_listeners.end()) return;
    auto by_holder = by_name->second.find(base_holder);
    if (by_holder == by_name->second.end()) return;
    by_holder->second.erase(derived);
    if (by_holder->second.empty()) by_name->second.erase(by_holder);
    if (by_name->second.empty()) base_listeners.erase(by_name);
}

void Properties::remove_base_updaters(const std::string& name, PropertyHolder* base_holder,
                                      Property* derived, const UpdaterList& updaters) {
    if (!links_) return;
    auto by_name = links_->base_listeners.find(name);
    if (by_name == links_->base_listeners.end()) return;
    auto by_holder = by_name->second.find(base_holder);
    if (by_holder == by_name->second.end()) return;
    auto by_derived = by_holder->second.find(derived);
    if (by_derived == by_holder->second.end()) return;
    // The entry stays, empty or not: it marks the derived property as a follower.
    std::erase_if(by_derived->second, [&](const PropertyValueUpdaterPtr& u) {
        return std::find(updaters.begin(), updaters.end(), u) != updaters.end();
    });
}

std::vector<Property*> Properties::take_base_listeners(PropertyHolder* base_holder) {
    std::vector<Property*> derived;
    if (!links_) return derived;
    auto& base_listeners = links_->base_listeners;
    for (auto it = base_listeners.begin(); it != base_listeners.end();) {
        auto entry = it->second.find(base_holder);
        if (entry != it->second.end()) {
            for (const auto& [property, updaters] : entry->second) derived.push_back(property);
            it->second.erase(entry);
        }
        it = it->second.empty() ? base_listeners.erase(it) : std::next(it);
    }
    return derived;
}

std::size_t Properties::own_listener_count(const std::string& name) const {
    if (!links_) return 0;
    auto it = links_->own_listeners.find(name);
    if (it == links_->own_listeners.end()) return 0;
    std::size_t n = 0;
    for (const auto& [holder, updaters] : it->second) n += updaters.size();
    return n;
}

} // namespace orvex::properties
