// An object's view of one property set: typed readers that create a missing
// property with the caller's default and may bind a value updater.
#pragma once

#include "orvex/properties/Properties.h"

#include <memory>
#include <string>

namespace orvex::properties {

class PropertyHolder {
public:
    // The manager's set of that name, created when missing.
    PropertyHolder(PropertyManager* manager, const std::string& set_name);
    // A holder over another holder's inherited set.
    PropertyHolder(PropertyManager* manager, PropertyHolder* owner, Properties* set);
    virtual ~PropertyHolder();
    PropertyHolder(const PropertyHolder&) = delete;
    PropertyHolder& operator=(const PropertyHolder&) = delete;

    // The property's effective value, created with the default when missing;
    // without a set the default.
    virtual std::string property(const std::string& name, const std::string& default_text,
                                 PropertyValueUpdaterPtr updater = {});
    Property* find_or_create_property(const std::string& name, const std::string& default_text,
                                      PropertyValueUpdaterPtr updater = {});

    bool bool_property(const std::string& name, bool default_value, PropertyValueUpdaterPtr updater = {});
    int int_property(const std::string& name, int default_value, PropertyValueUpdaterPtr updater = {});
    float float_property(const std::string& name, float default_value, PropertyValueUpdaterPtr updater = {});
    math::Vector2<int> vector_property(const std::string& name, math::Vector2<int> default_value,
                                       PropertyValueUpdaterPtr updater = {});

    Properties* properties() const { return set_; }
    std::string properties_name() const;
    PropertyManager* manager() const { return manager_; }
    PropertyHolder* owner_holder() const { return owner_; }
    const std::shared_ptr<PropertyHolder>& base_holder() const { return base_holder_; }
    void set_base_holder(std::shared_ptr<PropertyHolder> base) { base_holder_ = std::move(base); }

    // Called by the manager when the set is removed or the manager goes away.
    void detach_set() { set_ = nullptr; }
    void detach_manager() {
        manager_ = nullptr;
        set_ = nullptr;
    }

protected:
    // Records the design-mode view type of a property of this holder's set.
    void record_view(const std::string& name, const char* type) const;

private:
    PropertyManager* manager_;
    std::shared_ptr<PropertyHolder> base_holder_;
    Properties* set_ = nullptr;
    PropertyHolder* owner_ = nullptr;
};

using PropertyHolderPtr = std::shared_ptr<PropertyHolder>;

} // namespace orvex::properties
