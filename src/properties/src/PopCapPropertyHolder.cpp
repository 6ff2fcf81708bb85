/*
 * Implements property holders that keep each property in the manager their id names, common or
 * language, and typed access to points, dimensions and colors stored as text. Reading a property
 * first moves it over from the other manager if it is found there, then continues in the base
 * class. Rectangle holders build on this with a position and dimensions, and sign up with the
 * visual editor when one exists.
 */
#include "orvex/popcap/PopCapPropertyHolder.h"

#include "orvex/popcap/DesignMode.h"
#include "orvex/popcap/PropertyManagerSelecter.h"

namespace orvex::popcap {

using properties::Properties;
using properties::PropertyManager;

// Null when there is no selecter, so callers have to check the result.
PropertyManager* property_manager(const std::string& manager_id) {
    PropertyManagerSelecter* selecter = PropertyManagerSelecter::instance();
    return selecter ? selecter->find(manager_id) : nullptr;
}

PropertyManager* common_property_manager() { return property_manager(common_property_manager_id); }
PropertyManager* lang_property_manager() { return property_manager(lang_property_manager_id); }

// Moves one property between the common and language managers, keeping the set name. With
// into_common true, "position" of set "menu" leaves the language manager's "menu" and enters the
// common one's, which is created if needed. Nothing happens when either manager, the source set or
// the property is missing.
void move_property(const std::string& set_name, const std::string& name, bool into_common) {
    PropertyManager* source = into_common ? lang_property_manager() : common_property_manager();
    PropertyManager* destination = into_common ? common_property_manager() : lang_property_manager();
    // Were both the same manager, the steps below would only take the property out and put it
    // back.
    if (!source || !destination || source == destination) return;
    Properties* from = source->find_properties(set_name);
    if (!from) return;
    properties::Property* p = from->property(name);
    if (!p) return;
    // Copied before the removal, since p must not be used once its property is gone.
    const std::string value = p->value();
    from->remove_property(name);
    // An emptied set is dropped from the source; from is not touched after this point.
    if (from->property_list().empty()) source->remove_properties(set_name);
    Properties* to = destination->find_properties(set_name);
    if (!to) to = destination->create_properties(set_name);
    // A value already at the destination wins, and the moved one is discarded.
    if (!to->property(name)) to->add_property(std::make_shared<properties::Property>(name, value));
}

PopCapPropertyHolder::PopCapPropertyHolder(const std::string& set_name, const std::string& manager_id)
    : PropertyHolder(property_manager(manager_id), set_name), manager_id_(manager_id) {}

PopCapPropertyHolder::PopCapPropertyHolder(PropertyManager* manager, const std::string& set_name,
                                           const std::string& manager_id)
    : PropertyHolder(manager, set_name), manager_id_(manager_id) {}

PopCapPropertyHolder::PopCapPropertyHolder(const std::string& set_name, bool common)
    : PopCapPropertyHolder(set_name, std::string(common ? common_property_manager_id : lang_property_manager_id)) {}

PopCapPropertyHolder::PopCapPropertyHolder(PopCapPropertyHolder* owner, Properties* inherited,
                                           const std::string& manager_id)
    : PropertyHolder(property_manager(manager_id), owner, inherited), manager_id_(manager_id) {}

// The id decides the direction, not the manager pointer: a common holder pulls the property into
// common, a language holder pulls it into language, and with another id nothing moves. Because
// this runs on each read, the move has to be harmless when repeated; the second time the source no
// longer has the property.
std::string PopCapPropertyHolder::property(const std::string& name, const std::string& default_text,
                                           properties::PropertyValueUpdaterPtr updater) {
    if (manager_id_ == common_property_manager_id)
        move_property(properties_name(), name, true);
    else if (manager_id_ == lang_property_manager_id)
        move_property(properties_name(), name, false);
    return PropertyHolder::property(name, default_text, std::move(updater));
}

math::Point2<int> PopCapPropertyHolder::point_property(const std::string& name, math::Point2<int> default_value,
                                                       properties::PropertyValueUpdaterPtr updater) {
    // Without a set there is nowhere to store or look up text, so the default comes back
    // unconverted and no view is recorded.
    if (!properties()) return default_value;
    const std::string text = property(name, properties::point_to_string(default_value.x, default_value.y),
                                      std::move(updater));
    record_view(name, "position");
    // The result is parsed from the text that property() returned, so a stored value takes
    // precedence over default_value. Dimensions and colors work the same way.
    return properties::point_from_text(text);
}

math::Dimensions2<int> PopCapPropertyHolder::dimensions_property(const std::string& name,
                                                                 math::Dimensions2<int> default_value,
                                                                 properties::PropertyValueUpdaterPtr updater) {
    if (!properties()) return default_value;
    const std::string text = property(
        name, properties::point_to_string(default_value.width, default_value.height), std::move(updater));
    record_view(name, "dimensions");
    return properties::dimensions_from_text(text);
}

Sexy::Color PopCapPropertyHolder::color_property(const std::string& name, const Sexy::Color& default_value,
                                                 properties::PropertyValueUpdaterPtr updater) {
    if (!properties()) return default_value;
    const std::string text = property(name, properties::color_to_string(default_value), std::move(updater));
    record_view(name, "color");
    return properties::color_from_text(text);
}

void PopCapPropertyHolder::set_base_holder(const std::string& set_name, const std::string& manager_id) {
    set_base_holder(std::make_shared<PopCapPropertyHolder>(set_name, manager_id));
}

// The property's value is itself the name of a set to inherit from. If "style" holds "button", the
// set "button" is added to this holder's inherited sets and returned. With create true, a missing
// "button" is first created in the manager. Returns null when this holder has no set.
Properties* PopCapPropertyHolder::inherited_set(const std::string& name, const std::string& default_text,
                                                bool create) {
    Properties* set = properties();
    if (!set) return nullptr;
    const std::string value = property(name, default_text);
    // Marks the property as a link to a set, but only when this set holds it itself rather than
    // through inheritance.
    if (properties::Property* own = set->own_property(name)) own->set_inherit_link(true);
    if (create && manager() && !manager()->find_properties(value)) manager()->create_properties(value);
    return set->add_inherited(value);
}

std::shared_ptr<PopCapPropertyHolder> PopCapPropertyHolder::inherited_holder(const std::string& name,
                                                                             const std::string& default_text) {
    Properties* set = inherited_set(name, default_text, true);
    if (!set) return nullptr;
    // The new holder works on the inherited set with this one as owner, and keeps the same manager
    // id, so its reads move properties in the same direction.
    return std::make_shared<PopCapPropertyHolder>(this, set, manager_id_);
}

// ---------------------------------------------------------------- rectangles

namespace {
// Replaces each side below 1 by 50 on its own: {0, 30} becomes {50, 30}. Only defaults pass
// through here, so a stored size is not corrected.
math::Dimensions2<int> usable(math::Dimensions2<int> d) {
    return {d.width < 1 ? 50 : d.width, d.height < 1 ? 50 : d.height};
}
} // namespace

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& set_name, bool common)
    : RectanglePropertyHolder(set_name, {0, 0}, {50, 50}, common) {}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& set_name, const std::string& manager_id)
    : RectanglePropertyHolder(set_name, {0, 0}, {50, 50}, manager_id) {}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& set_name, math::Point2<int> position,
                                                 math::Dimensions2<int> dimensions, bool common)
    : RectanglePropertyHolderBase(set_name, common) {
    register_rectangle_properties(position, usable(dimensions));
}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& set_name, math::Point2<int> position,
                                                 math::Dimensions2<int> dimensions,
                                                 const std::string& manager_id)
    : RectanglePropertyHolderBase(set_name, manager_id) {
    register_rectangle_properties(position, usable(dimensions));
}

RectanglePropertyHolder::~RectanglePropertyHolder() {
    // The editor was given a raw pointer on registration, so it must drop it before this object is
    // gone. The instance is looked up again because it may not exist any more.
    if (PopCapVisualHoldersManager* editor = PopCapVisualHoldersManager::instance()) editor->remove_holder(this);
}

void RectanglePropertyHolder::register_rectangle_properties(math::Point2<int> position,
                                                            math::Dimensions2<int> dimensions) {
    if (PopCapVisualHoldersManager* editor = PopCapVisualHoldersManager::instance()) editor->add_holder(this);
    // The results are ignored on purpose: these calls pass the defaults and record the views,
    // while later reads take the text from the set.
    point_property("position", position);
    dimensions_property("dimensions", dimensions);
}

// Reads the set directly, so unlike property() it neither moves anything between managers nor
// supplies a default. A missing set or property gives an empty string, which the callers pass on
// to the parser.
std::string RectanglePropertyHolder::text_of(const char* name) const {
    const Properties* set = properties();
    const properties::Property* p = set ? set->property(name) : nullptr;
    return p ? std::string(p->value()) : std::string();
}

math::Point2<int> RectanglePropertyHolder::position() const { return properties::point_from_text(text_of("position")); }

math::Dimensions2<int> RectanglePropertyHolder::dimensions() const {
    return properties::dimensions_from_text(text_of("dimensions"));
}

// Changes an existing property only; without a set or a "position" property the call does nothing.
void RectanglePropertyHolder::set_position(math::Point2<int> position) {
    if (Properties* set = properties())
        if (properties::Property* p = set->property("position"))
            p->set_value(properties::point_to_string(position.x, position.y));
}

void RectanglePropertyHolder::set_dimensions(math::Dimensions2<int> dimensions) {
    if (Properties* set = properties())
        if (properties::Property* p = set->property("dimensions"))
            p->set_value(properties::point_to_string(dimensions.width, dimensions.height));
}

} // namespace orvex::popcap
