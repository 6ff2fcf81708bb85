/*
 * Runs a ring of item slots attached to a scene object: listed items fly into it, are recorded as
 * taken, and finishing the list runs the completion actions once. The object keeps the state and
 * reads the settings, while the control does the ring's opening and flights and asks back through
 * the host adapter. An item goes from a click or a take_object action through take_item and fly to
 * arrive, and the next update removes it from the scene and checks for completion. Settings, host
 * and control exist only between attach and detach, and their teardown order matters.
 */
#include "orvex/brisvale/CirclesSceneObject.h"
#include "orvex/brisvale/ValuePickers.h"
#include "orvex/brisvale/ValueSelecters.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CirclesControl.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InventoryItemSceneObject.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <m/log.h>
#include <m/ptr.h>
#include <m/stream.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/Properties.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

// Used as the base holder of every ring's own "/circles" node.
constexpr const char* common_circles_path = "root/gui/circles";

// What a player driving the game from outside waits on.
LogChannel& circles_info() {
    static LogChannel channel("circles", log_info);
    return channel;
}

// Whole names are compared after splitting, so "ring" does not match an entry "ring2".
bool lists(const std::string& list, const std::string& name) {
    const std::vector<std::string> names = properties::split_list(list);
    return std::find(names.begin(), names.end(), name) != names.end();
}

// lround rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
math::Point2<int> rounded(popcap_game::FloatPoint p) {
    return {int(std::lround(p.x)), int(std::lround(p.y))};
}

} // namespace

// What the ring asks of its object.
class CirclesSceneObject::Host final : public CirclesHost {
public:
    // Keeps a plain reference, so the host must not outlive its object.
    explicit Host(CirclesSceneObject& object) : object_(object) {}

    math::Point2<int> circles_position() const override { return rounded(object_.exact_position()); }
    math::Dimensions2<int> circles_dimensions() const override { return object_.dimensions(); }
    math::Point2<int> position_offset() const override {
        return {object_.position_offset_.x, object_.position_offset_.y};
    }
    std::size_t item_count() const override { return object_.item_count(); }
    std::string item_name(std::size_t index) const override { return object_.item_name(index); }
    // Has to build the same path as on_items_changed, which binds the item's on_take and on_hint
    // nodes below it.
    std::string item_properties_name(const std::string& item) const override {
        const auto& holder = object_.circles_holder_;
        return (holder ? holder->properties_name() : std::string()) + "/items/" + item;
    }
    std::string item_property_manager_id() const override {
        const popcap::PopCapPropertyHolder* own = object_.property_holder();
        return own ? own->property_manager_id() : std::string();
    }
    // An item counts as taken only once it has arrived; during its flight this is still false.
    bool is_item_taken(const std::string& item) const override { return bool(object_.find_item(item)); }
    void item_clicked(const std::string& item) override { object_.show_item_hint(item); }
    bool is_circles_open() const override { return object_.is_open(); }
    logic::ActionDispatcher* action_dispatcher() override { return object_.action_dispatcher(); }
    // Looks in the game's resources, whereas scene_image looks in those of the scene. Either gives
    // null when its resources are absent.
    popcap_game::ImagePtr game_image(const std::string& name) override {
        const auto resources = get_scene_object_game_resources(object_);
        return resources ? resources->get_image(name) : nullptr;
    }
    popcap_game::AnimationPtr game_animation(const std::string& name) override {
        return object_.find_game_animation(name);
    }
    popcap_game::ImagePtr scene_image(const std::string& id) override {
        const auto resources = get_object_scene_resources(object_);
        return resources ? resources->get_image(id) : nullptr;
    }
    popcap_game::AnimationPtr scene_animation(const std::string& id) override {
        const auto resources = get_object_scene_resources(object_);
        return resources ? resources->get_animation(id) : nullptr;
    }
    // This and the two queries below accept any scene object; one that is not renderable, or null,
    // gives an empty name, no image or the origin.
    std::string object_name(const ObjectPtr& object) const override {
        const auto* renderable = dynamic_cast<const RenderableSceneObject*>(object.get());
        return renderable ? renderable->name() : std::string();
    }
    popcap_game::ImagePtr object_image(const ObjectPtr& object) const override {
        const auto* renderable = dynamic_cast<const RenderableSceneObject*>(object.get());
        return renderable ? renderable_image(renderable->renderable()) : nullptr;
    }
    math::Point2<int> object_position(const ObjectPtr& object) const override {
        const auto* renderable = dynamic_cast<const RenderableSceneObject*>(object.get());
        return renderable ? rounded(renderable->exact_position()) : math::Point2<int>{0, 0};
    }

private:
    CirclesSceneObject& object_;
};

// The ring, the holders and the subscriptions belong to the attached
// original; a copy builds its own at attach.
CirclesSceneObject::CirclesSceneObject(const CirclesSceneObject& other)
    : MaterialSceneObject(other), items_(other.items_), taken_(other.taken_), to_remove_(other.to_remove_),
      flying_(other.flying_), position_offset_(other.position_offset_), enabled_(other.enabled_),
      complete_(other.complete_), finished_(other.finished_), on_complete_(other.on_complete_) {}

// The token goes first, so a landing callback run from here on returns before it touches this
// object. The control goes explicitly while the other members still exist.
CirclesSceneObject::~CirclesSceneObject() {
    attached_token_.reset();
    control_.reset();
}

// Version 1 added finished_ at the end. position_offset_ and the item list are not stored, since
// attach reads them from the properties again.
void CirclesSceneObject::write(io::OStream& os) const {
    io::write_version(os, 1);
    MaterialSceneObject::write(os);
    io::write_sequence(os, taken_, [](io::OStream& o, const auto& entry) {
        o.write_string(entry.first);
        io::write_shared(o, entry.second);
    });
    io::write_sequence(os, to_remove_, [](io::OStream& o, const auto& object) { io::write_shared(o, object); });
    io::write_sequence(os, flying_, [](io::OStream& o, const auto& object) { io::write_shared(o, object); });
    io::write_bool(os, enabled_);
    io::write_bool(os, complete_);
    io::write_bool(os, finished_);
}

void CirclesSceneObject::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, 1, "CirclesSceneObject");
    MaterialSceneObject::read(is);
    // Read through a vector because the keys inside a map are const and cannot be filled in place.
    // If a name occurs twice, insert keeps the first entry.
    std::vector<std::pair<std::string, MaterialSceneObjectPtr>> taken;
    io::read_sequence(
        is, taken,
        [](io::IStream& i, auto& entry) {
            i.read_string(entry.first);
            io::read_shared(i, entry.second);
        },
        false, 8);
    taken_.clear();
    taken_.insert(taken.begin(), taken.end());
    io::read_sequence(is, to_remove_, [](io::IStream& i, auto& object) { io::read_shared(i, object); }, true, 4);
    std::vector<MaterialSceneObjectPtr> flying;
    io::read_sequence(is, flying, [](io::IStream& i, auto& object) { io::read_shared(i, object); }, false, 4);
    flying_.clear();
    // Null entries are dropped because arrive() dereferences the object to get its name.
    for (const auto& object : flying)
        if (object) flying_.insert(object);
    io::read_bool(is, enabled_);
    io::read_bool(is, complete_);
    // A version 0 record has no such field, so its ring loads as not finished.
    finished_ = false;
    if (version >= 1) io::read_bool(is, finished_);
}

void CirclesSceneObject::on_game_attached() {
    MaterialSceneObject::on_game_attached();
    subscriptions_ = boost::make_shared<logic::PacketActionRegistrator>(action_dispatcher());
    for (const logic::ActionId& id :
         {logic::events::click_material_object, logic::events::container_fader_attached, logic::events::custom_action})
        subscriptions_->register_action(id, [this](const logic::BaseAction& action) { on_action(action); });

    const popcap::PopCapPropertyHolder* own = property_holder();
    const logic::BaseScene* owner = scene();
    const std::string scene_name = owner ? owner->name() : std::string();
    // Without a property holder of its own, the object uses the scene's name as the manager id.
    const std::string manager = own ? own->property_manager_id() : scene_name;
    circles_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(
        (own ? own->properties_name() : std::string()) + "/circles", manager);
    circles_holder_->set_base_holder(common_circles_path, popcap::common_property_manager_id);
    // The returned value sets the offset now, and the updater sets it again on later changes.
    position_offset_ = circles_holder_->vector_property(
        "position_offset", {0, 0},
        properties::make_property_value_updater<const math::Vector2<int>&>(
            [this](const math::Vector2<int>& offset) { position_offset_ = offset; }));
    // The initial list goes through the same handler as later edits. circles_holder_ must be
    // assigned by now, because on_items_changed binds nothing without it.
    on_items_changed(circles_holder_->property(
        "items", "", properties::make_property_value_updater<std::string>([this](const std::string& text) {
            on_items_changed(text);
        })));
    // The designer clicks the items in the scene.
    register_value_selecter(circles_holder_->properties_name(), "items",
                            SelectMaterialObjectPropertyValueSelecter::create(true));
    on_complete_.bind(circles_holder_->properties_name() + "/on_complete", manager, scene_name);

    // The control is given a raw pointer to the host, so the host is made first and, at detach,
    // released last.
    host_ = std::make_shared<Host>(*this);
    control_ = std::make_shared<CirclesControl>(host_.get());
    if (logic::ActionDispatcher* dispatcher = action_dispatcher())
        dispatcher->dispatch(logic::AttachControlAction(control_.get(), 0, 0));
    CirclesControl* control = control_.get();
    // Applies the current value of a setting at once and registers an updater for later changes.
    // The updater captures the raw control pointer, which is why circles_holder_ must be released
    // before the control.
    auto forward = [&](const char* key, float fallback, void (CirclesControl::*set)(float)) {
        (control->*set)(circles_holder_->float_property(
            key, fallback, properties::make_property_value_updater<float>([control, set](float value) {
                (control->*set)(value);
            })));
    };
    forward("angle", 0.0f, &CirclesControl::set_angle);
    forward("angle_between_circles", 0.7853982f, &CirclesControl::set_angle_between_circles);
    forward("open_time", 1.0f, &CirclesControl::set_open_time);
    forward("close_time", 1.0f, &CirclesControl::set_close_time);
    // Each attachment gets a fresh token. Callbacks left from an earlier one hold a weak reference
    // to the old token and stay dead.
    attached_token_ = std::make_shared<char>();

    // The flights of a loaded game land at once, like any started flight
    // even if the object was disabled meanwhile.
    const auto landing = std::move(flying_);
    // A moved-from container has no specified content, hence the explicit clear. The loop runs
    // over the local set, so actions dispatched by arrive() may start new flights without
    // disturbing it.
    flying_.clear();
    for (const auto& object : landing) arrive(object);
}

void CirclesSceneObject::on_game_detached() {
    MaterialSceneObject::on_game_detached();
    // From here landing callbacks do nothing. flying_ is deliberately not emptied: objects still
    // in flight land at the next attach.
    attached_token_.reset();
    // The holders' updaters reach the control: they go first.
    circles_holder_.reset();
    on_complete_.release();
    item_data_.clear();
    // The control holds the raw host pointer, so it must go before the host.
    control_.reset();
    host_.reset();
    subscriptions_.reset();
}

void CirclesSceneObject::on_resources_loaded() {
    MaterialSceneObject::on_resources_loaded();
    // The control is null outside an attachment, so resources loaded at such a time reach only the
    // base class.
    if (control_) control_->on_resources_loaded();
}

void CirclesSceneObject::on_lb_down(math::Point2<int> point) {
    MaterialSceneObject::on_lb_down(point);
    if (!enabled_ || !control_) return;
    // A press toggles the ring. One caught while closing opens again, and in any other state but
    // closed it closes.
    const std::int32_t state = control_->state();
    if (state == BaseCirclesControl::closed || state == BaseCirclesControl::closing)
        control_->open();
    else
        control_->close();
}

popcap_game::AnimationPtr CirclesSceneObject::find_game_animation(const std::string& name) {
    const auto resources = get_scene_object_game_resources(*this);
    return resources ? resources->get_animation(name) : nullptr;
}

// A disabled ring ignores open() and close() alike, so code that disables a ring has to close it
// before clearing enabled_.
void CirclesSceneObject::open() {
    if (enabled_ && control_) control_->open();
}

void CirclesSceneObject::close() {
    if (enabled_ && control_) control_->close();
}

// Only the fully open state counts; a ring still on its way gives false.
bool CirclesSceneObject::is_open() const { return control_ && control_->state() == BaseCirclesControl::open_state; }

// Runs at attach and on each change of the "items" property, rebuilding the per-item action data
// from nothing. Objects already in taken_ are left alone.
void CirclesSceneObject::on_items_changed(const std::string& text) {
    items_ = properties::split_list(text);
    item_data_.clear();
    if (!circles_holder_) return;
    const std::string base = circles_holder_->properties_name() + "/items/";
    const popcap::PopCapPropertyHolder* own = property_holder();
    const std::string manager = own ? own->property_manager_id() : std::string();
    for (const std::string& item : items_) {
        auto data = std::make_shared<ItemData>();
        // A name listed twice ends up with one data entry, the later one.
        item_data_[item] = data;
        // For an item "key" the actions are bound at the circles node plus "/items/key/on_take".
        data->on_take.bind(base + item + "/on_take", manager);
        const std::string hint_node = base + item + "/on_hint";
        if (popcap::debug_design_mode()) {
            // A new item's hint points at the item itself.
            popcap::PopCapPropertyHolder hint(hint_node, manager);
            const properties::Properties* set = hint.properties();
            // Only a hint node without an "actions" property of its own is filled, so one the
            // designer has set is kept.
            if (set && !set->own_property("actions")) {
                hint.find_or_create_property("actions", "hint_object");
                ActionVector defaults;
                enum_actions("hint_object", hint.properties_name(), manager, defaults);
                std::string prop_base, prop_manager;
                // The item name is written only if the new property yields exactly one hint_object
                // action that tells where its own properties are.
                if (defaults.size() == 1 && defaults.front()->name() == "hint_object" &&
                    defaults.front()->get_param("prop_base", prop_base) &&
                    defaults.front()->get_param("property_manager_id", prop_manager))
                    popcap::PopCapPropertyHolder(prop_base, prop_manager).find_or_create_property("name", "")->set_value(item);
            }
        }
        // Bound after the defaults are written, so the binding can pick them up.
        data->on_hint.bind(hint_node, manager);
    }
}

bool CirclesSceneObject::has_item(const std::string& name) const {
    return std::find(items_.begin(), items_.end(), name) != items_.end();
}

// Null means the item has not arrived, whether or not it is in the list; has_item answers that
// other question.
MaterialSceneObjectPtr CirclesSceneObject::find_item(const std::string& name) const {
    const auto found = taken_.find(name);
    return found == taken_.end() ? MaterialSceneObjectPtr() : found->second;
}

// Entry for ordinary takes. It refuses while the ring is disabled, complete or finished, which
// also covers the gap between the last arrival and the update that handles it.
void CirclesSceneObject::take_item(const MaterialSceneObjectPtr& object, bool instantly) {
    // An object already on its way arrives once.
    if (!object || !enabled_ || complete_ || finished_ || flying_.count(object)) return;
    if (instantly)
        arrive(object);
    else
        fly(object, nullptr, {0, 0});
}

// Unlike take_item, this checks only for null and for a flight already under way, not the state of
// the ring.
void CirclesSceneObject::take_item_from(const MaterialSceneObjectPtr& object, popcap_game::ImagePtr image,
                                        math::Point2<int> start) {
    if (!object || flying_.count(object)) return;
    // The address is valid just for this call, and fly() uses the image before it returns. A
    // pointer lets fly() tell "no image given" from a null image.
    fly(object, &image, start);
}

void CirclesSceneObject::fly(const MaterialSceneObjectPtr& object, const popcap_game::ImagePtr* image,
                             math::Point2<int> start) {
    // Must come before any arrival, since on_item_arrived ignores objects that are not in flying_.
    flying_.insert(object);
    object->hide();
    if (!control_) {
        // No ring while detached: the item arrives at once.
        on_item_arrived(object);
        return;
    }
    // The callback captures this, so it needs the token to tell whether the attachment that
    // started the flight still lasts. The object is held weakly so that the callback does not keep
    // it alive.
    const std::weak_ptr<char> token = attached_token_;
    const boost::weak_ptr<MaterialSceneObject> weak = object;
    BaseCirclesControl::Done done = [this, token, weak](const BaseCirclesControl::ObjectPtr&) {
        if (!token.lock()) return;
        if (const auto landed = weak.lock()) on_item_arrived(landed);
    };
    if (image)
        control_->fly_to_item(object, *image, start, std::move(done));
    else
        control_->take_object(object, std::move(done));
}

void CirclesSceneObject::on_item_arrived(const MaterialSceneObjectPtr& object) {
    // Started flights end in an arrival, even if the object was disabled meanwhile.
    if (flying_.erase(object) == 0) return;
    arrive(object);
}

// Every route ends here, whether by flight, at once, or from a loaded game. It needs a non-null
// object and records it under its name, replacing an earlier one of that name.
void CirclesSceneObject::arrive(const MaterialSceneObjectPtr& object) {
    taken_[object->name()] = object;
    // Removal from the scene waits for on_update instead of happening inside the action or
    // callback that led here.
    to_remove_.push_back(object);
    ORVEX_LOG(circles_info()) << "Circles item arrived: " << name() << "/" << object->name() << std::endl;
    const auto data = item_data_.find(object->name());
    // The actions run in the object's own scene, or in the ring's if the object is in none.
    if (data != item_data_.end())
        if (auto* owner = dynamic_cast<BrisvaleScene*>(object->scene() ? object->scene() : scene()))
            dispatch_custom_actions(data->second->on_take.actions, *owner);
    // A finished ring still records the item and runs its on_take actions, but cannot become
    // complete again.
    if (finished_) return;
    // With items a, b and c, the arrival of a and b leaves this false because c is not found; the
    // third makes it true. The completion itself is handled in on_update.
    complete_ = std::all_of(items_.begin(), items_.end(), [this](const std::string& item) { return bool(find_item(item)); });
}

// Reached when an item in the ring is clicked. Names not in the list and items that have arrived
// give no hint.
void CirclesSceneObject::show_item_hint(const std::string& name) {
    if (!has_item(name) || find_item(name)) return;
    const auto data = item_data_.find(name);
    if (data == item_data_.end()) return;
    if (auto* owner = dynamic_cast<BrisvaleScene*>(scene())) dispatch_custom_actions(data->second->on_hint.actions, *owner);
}

// The id decides which type the action is cast to, so each static_cast has to stay behind its own
// id check.
void CirclesSceneObject::on_action(const logic::BaseAction& action) {
    if (action.id == logic::events::click_material_object) {
        // Inventory items are left out, even when their name is in the list.
        const auto clicked = boost::dynamic_pointer_cast<MaterialSceneObject>(static_cast<const SceneObjectAction&>(action).object);
        if (!clicked || !has_item(clicked->name()) || boost::dynamic_pointer_cast<InventoryItemSceneObject>(clicked))
            return;
        // Opened before the take so that the ring is already opening when the flight starts. On a
        // disabled ring both calls do nothing.
        open();
        take_item(clicked, false);
        return;
    }
    if (action.id == logic::events::container_fader_attached) {
        close();
        return;
    }
    if (action.id != logic::events::custom_action) return;
    const popcap_game::NamedProperties& record = static_cast<const logic::CustomActionEvent&>(action).properties;
    const std::string& type = record.name();
    std::string names;
    if (type == "take_object") {
        if (!record.get_param("name", names)) return;
        bool instantly = false;
        record.get_bool_param("instantly", instantly);
        auto* owner = dynamic_cast<BrisvaleScene*>(scene());
        if (!owner) return;
        for (const std::string& listed : properties::split_list(names)) {
            const MaterialSceneObjectPtr object = find_scene_object_by_name(*owner, listed);
            // Names that are not in the scene, not listed here or already taken are skipped one by
            // one, and the rest of the list still goes through.
            if (!object || !has_item(listed) || find_item(listed)) continue;
            open();
            take_item(object, instantly);
        }
    } else if (type == "enable_circles") {
        // Here a name is required, whereas open_circles and close_circles without one apply to any
        // ring that receives them.
        if (!record.get_param("name", names) || !lists(names, name())) return;
        bool enable = true;
        record.get_bool_param("enable", enable);
        // Has to precede the change of enabled_, since close() does nothing on a disabled ring.
        close();
        // A finished ring cannot be enabled again.
        enabled_ = enable && !finished_;
    } else if (type == "open_circles" || type == "close_circles") {
        record.get_param("name", names);
        if (!names.empty() && !lists(names, name())) return;
        if (type == "open_circles")
            open();
        else
            close();
    }
}

void CirclesSceneObject::on_update(float seconds) {
    MaterialSceneObject::on_update(seconds);
    if (!to_remove_.empty()) {
        // The list is moved out first, so the loop does not depend on what removing an object may
        // add to to_remove_.
        const auto objects = std::move(to_remove_);
        to_remove_.clear();
        if (logic::BaseScene* owner = scene())
            for (const auto& object : objects) owner->remove_object(object.get());
    }
    // Comes after the removals, so the last item is out of the scene before the completion actions
    // run. finished_ keeps them from running twice.
    if (complete_ && !finished_) {
        complete_ = false;
        if (auto* owner = dynamic_cast<BrisvaleScene*>(scene())) dispatch_custom_actions(on_complete_.actions, *owner);
        // Closed while enabled_ is still true, because close() would otherwise be ignored.
        close();
        enabled_ = false;
        finished_ = true;
        ORVEX_LOG(circles_info()) << "Circles finished: " << name() << std::endl;
    }
}

} // namespace orvex::brisvale
