/*
 * Stores two process-wide registries keyed by set name and then property name: one holds views,
 * the other value selecters. Each registry must be created before it can be used and may be
 * destroyed again; in between, its accessor hands out a raw pointer that is null when no registry
 * exists. Both share one lookup helper, and factory functions build the views and string-list
 * selecters to put in them.
 */
#include "orvex/properties/PropertyView.h"

#include <m/text.h>

#include <cwctype>
#include <locale>
#include <stdexcept>

namespace orvex::properties {
namespace {

std::unique_ptr<PropertyViewHolder>& view_holder() {
    static std::unique_ptr<PropertyViewHolder> holder;
    return holder;
}

std::unique_ptr<PropertyValueSelecters>& selecters() {
    static std::unique_ptr<PropertyValueSelecters> s;
    return s;
}

// Uses find at both levels, so a miss on either name returns null and leaves the map unchanged,
// where operator[] would insert an empty entry.
template <class Map, class T>
T lookup(const Map& map, const std::string& set_name, const std::string& property_name) {
    auto set = map.find(set_name);
    if (set == map.end()) return nullptr;
    auto p = set->second.find(property_name);
    return p == set->second.end() ? nullptr : p->second;
}

} // namespace

void PropertyViewHolder::set_view(const std::string& set_name, const std::string& property_name,
                                  PropertyViewPtr view) {
    views_[set_name][property_name] = std::move(view);
}

PropertyViewPtr PropertyViewHolder::get_view(const std::string& set_name,
                                             const std::string& property_name) const {
    return lookup<decltype(views_), PropertyViewPtr>(views_, set_name, property_name);
}

// Creating again replaces the registry and drops its entries, so pointers obtained earlier from
// property_view_holder must not be kept across this call.
void create_property_view_holder() { view_holder() = std::make_unique<PropertyViewHolder>(); }
PropertyViewHolder* property_view_holder() { return view_holder().get(); }
void destroy_property_view_holder() { view_holder().reset(); }

PropertyViewPtr make_property_view(const std::string& type, const std::string& extra) {
    return std::make_shared<PropertyView>(type, extra);
}

// Gives null both when no registry exists and when the pair of names has no view, so callers need
// only one check.
PropertyViewPtr get_property_view(const std::string& set_name, const std::string& property_name) {
    PropertyViewHolder* holder = property_view_holder();
    return holder ? holder->get_view(set_name, property_name) : nullptr;
}

const std::string& StringsContainerPropertyValueSelecter::value(std::size_t index) const {
    if (index >= values_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return values_[index];
}

void PropertyValueSelecters::set(const std::string& set_name, const std::string& property_name,
                                 PropertyValueSelecterPtr s) {
    selecters_[set_name][property_name] = std::move(s);
}

PropertyValueSelecterPtr PropertyValueSelecters::get(const std::string& set_name,
                                                     const std::string& property_name) const {
    return lookup<decltype(selecters_), PropertyValueSelecterPtr>(selecters_, set_name, property_name);
}

void create_property_value_selecters() { selecters() = std::make_unique<PropertyValueSelecters>(); }
PropertyValueSelecters* property_value_selecters() { return selecters().get(); }
void destroy_property_value_selecters() { selecters().reset(); }

std::shared_ptr<StringsContainerPropertyValueSelecter> make_strings_selecter(
    std::vector<std::string> values, bool flag1, bool flag2, bool flag3) {
    return std::make_shared<StringsContainerPropertyValueSelecter>(std::move(values), flag1, flag2, flag3);
}

std::shared_ptr<StringsContainerPropertyValueSelecter> make_strings_selecter(
    const std::string& text, bool flag1, bool flag2, bool flag3) {
    std::vector<std::string> items;
    split(text, ';', items);
    const std::locale& loc = std::locale();
    for (std::string& item : items) {
        std::size_t b = 0, e = item.size();
        while (b < e && std::isspace(item[b], loc)) ++b;
        while (e > b && std::isspace(item[e - 1], loc)) --e;
        // For " b " the loops stop at b = 1 and e = 2, leaving "b". An all-blank item ends with b
        // equal to e and stays in the list as an empty string.
        item = item.substr(b, e - b);
    }
    return make_strings_selecter(std::move(items), flag1, flag2, flag3);
}

} // namespace orvex::properties
