/*
 * Holds named texts and the sets that list them. A property shows its own text or, through a chain
 * of base links, that of another property; writing a different text cuts the link and tells the
 * owning set. The set then runs its updaters, follows a changed inherit link, passes the change on
 * to inheriting sets and tells the manager last. A base link is kept on both sides and may have an
 * entry in a set's registry too, so linking and unlinking go through the methods here. Sets made
 * by a load find their list and properties directly behind them in memory; other sets own their
 * list.
 */
#include "orvex/properties/Properties.h"

#include <m/clock.h>
#include <m/log.h>

#include <algorithm>
#include <cstring>

namespace orvex::properties {
namespace {

LogChannel& property_errors() {
    static LogChannel channel("properties", log_error);
    return channel;
}

} // namespace

// ---------------------------------------------------------------- Property

Property::Property(std::string name, std::string value) {
    Extra& e = extra();
    e.name = std::move(name);
    e.value = std::move(value);
    e.name_owned = e.value_owned = true;
}

Property::Extra& Property::extra() {
    // Base, followers and flags live in the Extra, made on first demand. Code that only reads
    // tests extra_ for null instead of calling this, which would allocate.
    if (!extra_) extra_ = std::make_unique<Extra>();
    return *extra_;
}

Text Property::value() const {
    // With C based on B and B on A, C shows the text stored in A, whatever B and C store
    // themselves. The loop ends only at a property without a base, so the links must not form a
    // circle.
    const Property* p = this;
    while (p->extra_ && p->extra_->base) p = p->extra_->base;
    return p->own_value();
}

void Property::own_value_text(std::string_view text) {
    Extra& e = extra();
    // The bytes are copied, so text may be a view of a base's value that changes or goes away
    // later.
    e.value.assign(text.data(), text.size());
    e.value_owned = true;
}

void Property::tidy() {
    // Followers go first: each copies the value it shows, which may come through this property
    // from its base. With the base cut first they would copy this property's own stored text
    // instead.
    release_followers();
    detach_from_base(false);
}

void Property::set_base(Property* base, PropertyHolder* holder, Properties* registry) {
    // The old link must be undone while its fields still name it. With a null base the property
    // then shows the text it stores itself. The entry in the registry is not made here; the caller
    // adds it with add_base_listener.
    detach_from_base(false);
    Extra& e = extra();
    e.base = base;
    e.base_holder = holder;
    e.base_registry = registry;
    if (base) base->extra().followers.insert(this);
}

void Property::detach_from_base(bool keep_value) {
    if (!extra_ || !extra_->base) return;
    // Read before the link is cleared, as value() finds the shown text through it.
    if (keep_value) own_value_text(value());
    Extra& e = *extra_;
    // The base has an Extra for certain, because set_base made one to enter this follower.
    e.base->extra_->followers.erase(this);
    Properties* registry = e.base_registry;
    PropertyHolder* holder = e.base_holder;
    e.base = nullptr;
    e.base_holder = nullptr;
    e.base_registry = nullptr;
    // The registry is null when the set that kept the entry has been destroyed. The entry is found
    // by this property's own name and the holder the link was made with, hence the copies taken
    // before the fields were cleared.
    if (registry) registry->remove_base_listener(name(), holder, this);
}

void Property::release_followers() {
    if (!has_followers()) return;
    // Walks a copy, since each detach erases its follower from the original set.
    for (Property* follower : std::set<Property*>(extra_->followers)) follower->detach_from_base(true);
}

void Property::set_flags(int flags) {
    extra().flags = flags;
    if (owner_ && owner_->manager()) owner_->manager()->set_modified();
}

void Property::add_base_updater(PropertyValueUpdaterPtr updater) {
    // The updater is filed under the link's own holder, so it goes with the entry when the link is
    // cut. Without a base, a registry or an updater the call does nothing.
    if (base() && base_registry() && updater)
        extra_->base_registry->add_base_listener(name(), extra_->base_holder, this, std::move(updater));
}

void Property::set_value(std::string_view text) {
    // A copy, because value() may view the very text that is overwritten below.
    const std::string old(value());
    // Compared with the shown text, not the stored one: with a base showing "5", writing "5" keeps
    // the link, while writing "6" cuts it and stores "6".
    if (text == old) return;
    detach_from_base(false);
    own_value_text(text);
    // Told last, as the owner reads the new text from the property and gets the old one only from
    // here.
    if (owner_) owner_->on_property_value_change(this, old);
}

void Property::set_unsaved(bool unsaved) {
    extra().unsaved = unsaved;
    if (owner_ && owner_->manager()) owner_->manager()->set_modified();
}

bool Property::is_unsaved() const { return (extra_ && extra_->unsaved) || (owner_ && owner_->unsaved()); }

bool Property::follows_base() const {
    // An unsaved base, or one in an unsaved set, does not count as followed here, although value()
    // still reads through it.
    const Property* b = base();
    if (!b) return false;
    return !(b->extra_ && b->extra_->unsaved) && !(b->owner() && b->owner()->unsaved());
}

// ---------------------------------------------------------------- Properties

Properties::Properties(std::string name)
    : owned_(std::make_unique<Owned>(Owned{std::move(name), {}, {}})), name_(owned_->name) {
    // There is no room behind such a set, so file_in appends to the vector from the start. The
    // name is a view of the string in owned_, which must therefore stay as long as the set does.
    list_owned_ = true;
}

Properties::Owned& Properties::owned() {
    if (!owned_) owned_ = std::make_unique<Owned>();
    return *owned_;
}

// Takes views only: the name, the list and the property memory must outlive the set. The count is
// room, not size; the set is empty until place_file_properties fills it.
Properties::Properties(Text name, Property** list, Property* in_file, std::size_t file_properties)
    : name_(name), list_(list), list_room_(std::uint32_t(file_properties)), in_file_(in_file) {}

std::size_t Properties::loaded_size(std::size_t file_properties) {
    // The pointers start right behind the set and the properties right behind the pointers,
    // without padding. For three properties that is one Properties, three pointers and three
    // Property objects, the layout place_loaded_set relies on.
    static_assert(sizeof(Properties) % alignof(Property*) == 0 && alignof(Property) <= alignof(Property*));
    return sizeof(Properties) + file_properties * (sizeof(Property*) + sizeof(Property));
}

void Properties::own_list() {
    if (list_owned_) return;
    std::vector<Property*>& list = owned().list;
    // Only the pointers are copied. The properties stay where they are, so pointers to them held
    // elsewhere remain good.
    list.assign(list_, list_ + list_size_);
    list_ = list.data();
    list_owned_ = true;
}

Properties::~Properties() {
    // Followers registered here keep following their base, without an entry.
    if (links_) {
        // With base_registry cleared, a follower that is detached later does not call into this
        // destroyed set.
        const auto registry = std::move(links_->base_listeners);
        links_->base_listeners.clear();
        for (const auto& [name, by_holder] : registry)
            for (const auto& [holder, by_derived] : by_holder)
                for (const auto& [derived, updaters] : by_derived)
                    if (derived->extra_) derived->extra_->base_registry = nullptr;
    }
    // A shared property still listed lives on without its set; one of the
    // file lets its followers and its base go as it is destroyed.
    if (owned_)
        for (const PropertyPtr& p : owned_->shared) {
            // A property removed from this set, or filed in another one since, is not this set's
            // to let go.
            if (p->owner_ != this) continue;
            if (p->extra_) {
                p->release_followers();
                p->detach_from_base(true);
            }
            p->owner_ = nullptr;
        }
    detach_inheritance();
    // Made by placement new, so only the destructors run. remove_property does not lower
    // in_file_count_, hence a property taken off the list is still destroyed here, once.
    for (std::uint32_t i = 0; i < in_file_count_; ++i) in_file_[i].~Property();
}

Properties::Links& Properties::links() {
    if (!links_) links_ = std::make_unique<Links>();
    return *links_;
}

namespace {

// Lets inherited() and inheritors() return a reference without making links for a set that has
// none.
const std::set<Properties*> no_sets;

// Sets with up to this many properties of different names find them by
// searching their list.
constexpr std::size_t listed_search = 8;

template <class Map>
typename Map::mapped_type& entry(Map& map, std::string_view key) {
    // Looks up by view first, so a string for the key is built only when the entry is missing.
    auto it = map.find(key);
    if (it == map.end()) it = map.emplace(std::string(key), typename Map::mapped_type()).first;
    return it->second;
}

} // namespace

const std::set<Properties*>& Properties::inherited() const { return links_ ? links_->inherited : no_sets; }
const std::set<Properties*>& Properties::inheritors() const { return links_ ? links_->inheritors : no_sets; }

Property* Properties::own_property(std::string_view name) const {
    if (by_name_) {
        // Once there is an index it alone decides: of two properties with one name it leads to the
        // later, where a search of the list would meet the earlier.
        auto it = by_name_->find(name);
        return it == by_name_->end() ? nullptr : it->second;
    }
    for (Property* p : property_list())
        if (p->name() == name) return p;
    return nullptr;
}

Property* Properties::property(std::string_view name) const {
    if (Property* own = own_property(name)) return own;
    if (!links_ || links_->inherited.empty()) return nullptr;
    ProfileScope scope("Properties::property.inherited");
    // Goes depth first, each inherited set asking its own inherited sets in turn. The recursion
    // ends because add_inherited refuses circles. The sets are tried in the order of the std::set,
    // not in the order they were added.
    for (Properties* set : links_->inherited)
        if (Property* p = set->property(name)) return p;
    return nullptr;
}

void Properties::file_in(Property* raw, bool new_name) {
    raw->owner_ = this;
    // Pass new_name only for a name known to be absent, as it skips the search for a duplicate.
    // With eight properties listed, adding the ninth builds the index.
    if (!by_name_ && (list_size_ >= listed_search || (!new_name && own_property(raw->name())))) {
        // Many properties, or a second of one name (which then shadows the
        // first): from now on by name through the index.
        by_name_ = std::make_unique<std::unordered_map<std::string_view, Property*>>();
        for (Property* p : property_list()) by_name_->emplace(p->name(), p);
    }
    if (by_name_) {
        // The key views the name of the property it leads to.
        by_name_->erase(raw->name());
        // The older entry is erased first because emplace would leave it in place, and lookups
        // would still reach the shadowed property.
        by_name_->emplace(raw->name(), raw);
    }
    // A loaded list cannot grow in place, for the properties lie right behind it; it moves to a
    // vector when its room is used up.
    if (!list_owned_ && list_size_ == list_room_) own_list();
    if (list_owned_) {
        owned_->list.push_back(raw);
        // push_back may have moved the elements, so the pointer is taken again each time.
        list_ = owned_->list.data();
    } else {
        list_[list_size_] = raw;
    }
    ++list_size_;
}

void Properties::add_property(PropertyPtr property) {
    Property* raw = property.get();
    owned().shared.push_back(std::move(property));
    file_in(raw, false);
    if (manager_) manager_->notify_property_added(raw);
}

// Needs an empty loaded set whose room is at least count. Nobody is notified here; Load::finish
// tells the listeners once the sets are filed.
void Properties::place_file_properties(const FileAttribute* attributes, std::size_t count) {
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char* name = attributes[i].first;
        bool repeated = false;
        for (std::uint32_t k = 0; k < n && !repeated; ++k) repeated = same_name(in_file_[k].name_, name);
        // The first of a repeated name wins, unlike in add_property: a=1, b=2, a=3 gives a=1 and
        // b=2, so n is 2.
        if (repeated) continue;
        Property* p = new (in_file_ + n) Property(Property::InFile{}, name, attributes[i].second);
        p->owner_ = this;
        list_[n++] = p;
    }
    // The room stays at the count given, so each skipped repeat leaves a list slot that file_in
    // can still use.
    in_file_count_ = list_size_ = n;
    if (n > listed_search) {
        by_name_ = std::make_unique<std::unordered_map<std::string_view, Property*>>();
        for (Property* p : property_list()) by_name_->emplace(p->name(), p);
    }
}

void Properties::remove_property(std::string_view name) {
    // Only the set's own property is removed; one that is merely inherited is left alone.
    Property* found = own_property(name);
    if (!found) return;
    // A shared property stays while this runs (name may be its own).
    PropertyPtr keep;
    if (owned_) {
        auto& shared = owned_->shared;
        auto at = std::find_if(shared.begin(), shared.end(), [&](const PropertyPtr& p) { return p.get() == found; });
        if (at != shared.end()) keep = *at;
    }
    // Listeners hear of it while the property is still listed and has its owner, links and value.
    if (manager_) manager_->notify_property_removed(found);
    Property** const end = list_ + list_size_;
    Property** const at = std::find(list_, end, found);
    std::copy(at + 1, end, at);
    if (list_owned_) owned_->list.pop_back();
    --list_size_;
    if (by_name_) by_name_->erase(name);
    // A removed property leaves the registry of its base and lets its own
    // followers keep the value they show.
    found->release_followers();
    found->detach_from_base(true);
    found->owner_ = nullptr;
    // Updaters filed for the name go too, so a property added under it later starts without them.
    if (links_)
        if (auto it = links_->own_listeners.find(name); it != links_->own_listeners.end())
            links_->own_listeners.erase(it);
    if (keep) std::erase(owned_->shared, keep);
}

bool Properties::inherits_from(const Properties* other) const {
    // A set counts as inheriting from itself, which makes add_inherited refuse a set that names
    // itself.
    if (this == other) return true;
    if (!links_) return false;
    for (const Properties* set : links_->inherited)
        if (set->inherits_from(other)) return true;
    return false;
}

Properties* Properties::add_inherited(std::string_view name) {
    if (links_) {
        auto known = links_->inherited_by_name.find(name);
        if (known != links_->inherited_by_name.end()) return known->second;
    }
    if (!manager_) return nullptr;
    Properties* set = manager_->find_properties(name);
    if (!set) return nullptr;
    // If A inherits from B, then B asking for A ends here. Without the check, lookups and change
    // messages would go round for ever.
    if (set->inherits_from(this)) {
        ORVEX_LOG(property_errors()) << "property set " << name_ << " cannot inherit from " << name
                                     << ": that would make the sets inherit from each other"
                                     << std::endl;
        return nullptr;
    }
    links().inherited.insert(set);
    links_->inherited_by_name.emplace(std::string(name), set);
    // Both directions are entered: lookups go up through inherited, changes come down through
    // inheritors.
    set->links().inheritors.insert(this);
    return set;
}

Properties* Properties::remove_inherited(std::string_view name) {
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
    // A copy, because remove_inherited erases from the map, and the key passed to it must outlive
    // the erased entry.
    const auto inherited = links_->inherited_by_name;
    for (const auto& [name, set] : inherited) remove_inherited(name);
    links_->inheritors.clear();
}

void Properties::on_property_value_change(Property* property, std::string_view old_text) {
    ProfileScope scope("Properties::on_property_value_change");
    const std::string_view name = property->name();
    // Copied, as an updater may write to the property while the others are still to be called;
    // they all get the same text.
    const std::string value(property->value());
    // Copies: an updater may change the registries while it runs.
    if (links_) {
        if (auto it = links_->own_listeners.find(name); it != links_->own_listeners.end()) {
            const auto by_holder = it->second;
            for (const auto& [holder, updaters] : by_holder)
                for (const PropertyValueUpdaterPtr& u : updaters) u->update(value);
        }
        // These updaters belong to properties that follow this one through a base link, possibly
        // from other sets.
        if (auto it = links_->base_listeners.find(name); it != links_->base_listeners.end()) {
            const auto by_holder = it->second;
            for (const auto& [holder, by_derived] : by_holder)
                for (const auto& [derived, updaters] : by_derived)
                    for (const PropertyValueUpdaterPtr& u : updaters) u->update(value);
        }
    }
    // The owner check matters because inheritors run this method with a property of another set;
    // only the owner changes what it inherits from.
    if (property->is_inherit_link() && property->owner() == this) {
        remove_inherited(old_text);
        if (Properties* now = add_inherited(value))
            for (Property* q : std::vector<Property*>(now->property_list().begin(), now->property_list().end())) {
                // Each property of the newly inherited set is announced as if changed, with its
                // present text as the old one. That runs the new set's own updaters and then
                // reaches this set through its inheritors, wherever it shows the property.
                const std::string shown(q->value());
                now->on_property_value_change(q, shown);
            }
    }
    // An inheritor hears the change only where it shows this property: its
    // own property of the name, or one another inherited set gives first,
    // keeps the value its listeners hold.
    for (Properties* heir : std::set<Properties*>(inheritors()))
        if (heir->property(name) == property) heir->on_property_value_change(property, old_text);
    // Inheritors have run through here before, so one change can be reported several times: with
    // one inheritor that shows the property and has a manager, twice.
    if (manager_) manager_->notify_property_value_changed(property);
}

void Properties::set_unsaved() {
    unsaved_ = true;
    if (manager_) manager_->set_modified();
}

void Properties::add_own_listener(std::string_view name, PropertyHolder* holder, PropertyValueUpdaterPtr updater) {
    // The updater must not be null, as it is called unchecked on a change. Adding the same one
    // twice makes it run twice.
    entry(links().own_listeners, name)[holder].push_back(std::move(updater));
}

void Properties::remove_own_listeners(PropertyHolder* holder) {
    if (!links_) return;
    auto& own_listeners = links_->own_listeners;
    for (auto it = own_listeners.begin(); it != own_listeners.end();) {
        if (auto mine = it->second.find(holder); mine != it->second.end()) {
            // The holder's updaters may also be filed with the base this property follows. They
            // are taken out there first, while the list that names them still exists.
            Property* p = property(it->first);
            if (p && p->base() && p->base_registry())
                p->extra_->base_registry->remove_base_updaters(it->first, p->extra_->base_holder, p, mine->second);
        }
        it->second.erase(holder);
        it = it->second.empty() ? own_listeners.erase(it) : std::next(it);
    }
}

void Properties::add_base_listener(std::string_view name, PropertyHolder* base_holder, Property* derived,
                                   PropertyValueUpdaterPtr updater) {
    // The entry is made even for a null updater, because it also marks the derived property as a
    // follower for take_base_listeners.
    UpdaterList& list = entry(links().base_listeners, name)[base_holder][derived];
    if (updater) list.push_back(std::move(updater));
}

void Properties::remove_base_listener(std::string_view name, PropertyHolder* base_holder,
                                      Property* derived) {
    if (!links_) return;
    auto& base_listeners = links_->base_listeners;
    auto by_name = base_listeners.find(name);
    if (by_name == base_listeners.end()) return;
    auto by_holder = by_name->second.find(base_holder);
    if (by_holder == by_name->second.end()) return;
    by_holder->second.erase(derived);
    // Emptied levels are dropped from the inside out, so a name stays in the registry only while
    // something follows it.
    if (by_holder->second.empty()) by_name->second.erase(by_holder);
    if (by_name->second.empty()) base_listeners.erase(by_name);
}

void Properties::remove_base_updaters(std::string_view name, PropertyHolder* base_holder,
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
            // Only the registry entries go. The properties still point to their base and holder,
            // and the caller must deal with those links.
            for (const auto& [property, updaters] : entry->second) derived.push_back(property);
            it->second.erase(entry);
        }
        it = it->second.empty() ? base_listeners.erase(it) : std::next(it);
    }
    return derived;
}

std::size_t Properties::own_listener_count(std::string_view name) const {
    if (!links_) return 0;
    auto it = links_->own_listeners.find(name);
    if (it == links_->own_listeners.end()) return 0;
    std::size_t n = 0;
    // Counts updaters, not holders: two holders with one and two updaters give 3. Those filed by
    // following properties are not included.
    for (const auto& [holder, updaters] : it->second) n += updaters.size();
    return n;
}

} // namespace orvex::properties
