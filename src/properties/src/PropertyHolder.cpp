/*
 * Gives typed access to the properties of one set, creating a missing property with the caller's
 * default. The typed reads turn the default into text, leave the work to property() and parse the
 * text that comes back. An updater passed along runs at once and is filed for later changes, with
 * the owner's set if there is one. A new property is linked to the base holder's property of the
 * same name when that exists. Without a set, reads return the default and do nothing else.
 */
#include "orvex/properties/PropertyHolder.h"

#include "orvex/properties/PropertyView.h"

namespace orvex::properties {

PropertyHolder::PropertyHolder(PropertyManager* manager, const std::string& set_name) : manager_(manager) {
    if (!manager_) return;
    set_ = manager_->find_properties(set_name);
    // Holders naming the same set share it; only the first makes it, which also marks the manager
    // as modified.
    if (!set_) set_ = manager_->create_properties(set_name);
    manager_->register_holder(this);
}

PropertyHolder::PropertyHolder(PropertyManager* manager, PropertyHolder* owner, Properties* set)
    : manager_(manager), set_(set), owner_(owner) {
    if (manager_) manager_->register_holder(this);
}

PropertyHolder::~PropertyHolder() {
    // With an owner that has a set, updaters were filed under the owner, so there is nothing under
    // this holder to take out.
    if (set_ && !owner_) set_->remove_own_listeners(this);
    if (set_) {
        // Properties that followed through this holder are removed from their sets, not just
        // detached. Their entries were taken out beforehand, so the removals do not disturb this
        // loop.
        for (Property* derived : set_->take_base_listeners(this))
            if (derived->base_holder() == this && derived->owner())
                derived->owner()->remove_property(derived->name());
    }
    base_holder_.reset();
    if (manager_) manager_->unregister_holder(this);
}

std::string PropertyHolder::properties_name() const { return set_ ? std::string(set_->name()) : std::string(); }

void PropertyHolder::record_view(const std::string& name, const char* type) const {
    if (PropertyViewHolder* views = property_view_holder())
        views->set_view(properties_name(), name, make_property_view(type));
}

Property* PropertyHolder::find_or_create_property(const std::string& name, const std::string& default_text,
                                                  PropertyValueUpdaterPtr updater) {
    if (!set_) return nullptr;
    // This also finds inherited properties, in which case none is created in the set itself.
    Property* p = set_->property(name);
    if (!p) {
        auto created = std::make_shared<Property>(name, default_text);
        if (base_holder_ && base_holder_->properties()) {
            if (Property* base = base_holder_->properties()->property(name)) {
                // Linked before it is added, so listeners meet it with its base. The default stays
                // stored but hidden while the link lasts.
                created->set_base(base, base_holder_.get(), base_holder_->properties());
                base_holder_->properties()->add_base_listener(name, base_holder_.get(), created.get(), updater);
            }
        }
        p = created.get();
        set_->add_property(std::move(created));
    } else if (updater) {
        p->add_base_updater(updater);
    }
    // Updaters of an owned holder are filed with the owner's set and run on changes there, so that
    // set needs the property too.
    if (owner_ && owner_->properties() && !owner_->properties()->property(name))
        owner_->properties()->add_property(std::make_shared<Property>(name, default_text));
    // Filed here in addition to the base's registry: while the property follows, changes arrive
    // from the base, and once it has its own text, from its set.
    if (updater) {
        if (owner_ && owner_->properties())
            owner_->properties()->add_own_listener(name, owner_, updater);
        else
            set_->add_own_listener(name, this, updater);
    }
    return p;
}

std::string PropertyHolder::property(const std::string& name, const std::string& default_text,
                                     PropertyValueUpdaterPtr updater) {
    if (!set_) return default_text;
    Property* p = find_or_create_property(name, default_text, updater);
    const std::string value = p->value();
    if (updater) updater->update(value);
    record_view(name, "string");
    // Read again, because the updater may have changed the property.
    return p->value();
}

bool PropertyHolder::bool_property(const std::string& name, bool default_value, PropertyValueUpdaterPtr updater) {
    if (!set_) return default_value;
    const std::string text = property(name, bool_to_string(default_value), std::move(updater));
    // property() has just recorded "string", so the actual type must be recorded after it.
    record_view(name, "bool");
    return bool_from_text(text);
}

int PropertyHolder::int_property(const std::string& name, int default_value, PropertyValueUpdaterPtr updater) {
    if (!set_) return default_value;
    const std::string text = property(name, int_to_string(default_value), std::move(updater));
    record_view(name, "integer");
    return int_from_text(text);
}

float PropertyHolder::float_property(const std::string& name, float default_value,
                                     PropertyValueUpdaterPtr updater) {
    if (!set_) return default_value;
    // Even an untouched default makes the trip through text, so the result is only as exact as
    // that text.
    const std::string text = property(name, float_to_string(default_value), std::move(updater));
    record_view(name, "float");
    return float_from_text(text);
}

math::Vector2<int> PropertyHolder::vector_property(const std::string& name, math::Vector2<int> default_value,
                                                   PropertyValueUpdaterPtr updater) {
    if (!set_) return default_value;
    // No view is recorded for the vector itself, which leaves the "string" one from property().
    return vector_from_text(property(name, point_to_string(default_value.x, default_value.y), std::move(updater)));
}

} // namespace orvex::properties
