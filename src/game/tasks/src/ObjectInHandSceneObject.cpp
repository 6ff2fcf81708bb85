/*
 * Handles a scene object that is carried in the hand and used on other scene objects. Attaching to
 * the game binds its properties: the conditions for taking it, the actions for a refused take, and
 * a list of targets with their own actions. use picks the first listed target that the object
 * crosses, or the "default" entry, dispatches its actions and tells the caller whether the object
 * leaves the hand. The cursor follows the same conditions and the "in_hand" state. In design mode
 * a single check warns about objects that could cover one that is not placed back.
 */
#include "orvex/brisvale/ObjectInHandSceneObject.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/TaskListAlgorithms.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <m/stream.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/ResourcesWalker.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>
#include <win/user.h>

#include <algorithm>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

// Whether the game resources hold the cursor "cursors/dragging", looked up
// once per game resources object.
bool dragging_cursor_exists(const boost::shared_ptr<popcap_game::GameResources>& resources) {
    // A weak pointer, so this memory does not keep the resources alive. Only the last resources
    // object is remembered, and another one leads to a new search.
    static boost::weak_ptr<popcap_game::GameResources> checked;
    static bool exists = false;
    // Must come before the comparison: once the remembered object is gone, lock gives null too,
    // and a null argument would match it and return the old answer.
    if (!resources) return false;
    if (checked.lock() != resources) {
        checked = resources;
        popcap_game::ResourceInfoList listed;
        resources->collect_resource_infos(listed);
        exists = std::any_of(listed.begin(), listed.end(), [](const popcap_game::ResourceInfo& info) {
            return info.name == "cursors/dragging" &&
                   (info.kind == popcap_game::resource_image || info.kind == popcap_game::resource_animation);
        });
    }
    return exists;
}

} // namespace

ObjectInHandSceneObject::~ObjectInHandSceneObject() = default;

// The object's own version stands before the base class data, and read follows the same order. The
// task properties are not written, as on_game_attached binds them again.
void ObjectInHandSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    MaterialSceneObject::write(os);
}

void ObjectInHandSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    MaterialSceneObject::read(is);
}

void ObjectInHandSceneObject::on_game_attached() {
    MaterialSceneObject::on_game_attached();
    popcap::PopCapPropertyHolder* own = property_holder();
    const logic::BaseScene* owner = scene();
    // Without a property holder or a scene nothing is bound, and the holders stay null, which
    // can_take allows for.
    if (!own || !owner) return;
    own->bool_property("place_back", true, properties::make_value_updater(&place_back_));
    const std::string base = own->properties_name();
    can_take_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(base + "/can_take", owner->name());
    can_take_holder_->property("conditions", "", properties::make_value_updater(&can_take_conditions_));
    // This node uses the object's own property manager id, while the nodes for taking use the
    // scene's name.
    use_on_objects_holder_ =
        std::make_shared<popcap::PopCapPropertyHolder>(base + "/use_on_objects", own->property_manager_id());
    // read_targets works through use_on_objects_holder_, so the holder has to be assigned before
    // this property is bound.
    use_on_objects_holder_->property("objects", "", properties::make_property_value_updater<std::string>(
                                                        [this](const std::string& objects) { read_targets(objects); }));
    cant_take_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(base + "/cant_take_actions", owner->name());
    const std::string prefix = cant_take_holder_->properties_name();
    const std::string manager = owner->name();
    cant_take_holder_->property("actions", "",
                                properties::make_property_value_updater<std::string>(
                                    [this, prefix, manager](const std::string& list) {
                                        enum_actions(list, prefix, manager, cant_take_actions_);
                                    }));
    register_value_selecter(can_take_holder_->properties_name(), "conditions",
                            ConditionsPropertyValueSelecter::instance());
}

void ObjectInHandSceneObject::on_game_detached() {
    MaterialSceneObject::on_game_detached();
    // Each entry owns the holder that updates it, so clearing the map drops this object's hold on
    // both together.
    use_on_objects_.clear();
    use_on_objects_holder_.reset();
    can_take_holder_.reset();
    cant_take_holder_.reset();
}

// Builds the whole map anew each time the list changes, so targets no longer named disappear. A
// name given twice ends up with one entry, the later one.
void ObjectInHandSceneObject::read_targets(const std::string& objects) {
    use_on_objects_.clear();
    std::vector<std::string> names = properties::split_list(objects);
    // These two always get an entry, listed or not. A list that names a door and a chest gives
    // four entries: door, chest, "default" and "any_click".
    names.push_back("default");
    names.push_back("any_click");
    const std::string node = use_on_objects_holder_->properties_name();
    const std::string manager = use_on_objects_holder_->property_manager_id();
    for (const std::string& name : names) {
        auto entry = std::make_shared<ObjectData>();
        entry->holder = std::make_shared<popcap::PopCapPropertyHolder>(node + "/" + name, manager);
        const std::string prefix = entry->holder->properties_name();
        // The entry owns the holder, and the holder's updater refers back to the entry. A shared
        // pointer in the updater could make a ring that is never freed.
        const std::weak_ptr<ObjectData> weak = entry;
        entry->holder->property("actions", "",
                                properties::make_property_value_updater<std::string>(
                                    [weak, prefix, manager](const std::string& list) {
                                        if (const auto data = weak.lock()) enum_actions(list, prefix, manager, data->actions);
                                    }));
        // The updater writes straight into the entry. Moving the shared pointer into the map
        // leaves the entry at the same address.
        entry->holder->bool_property("keep_in_hand", false, properties::make_value_updater(&entry->keep_in_hand));
        use_on_objects_[name] = std::move(entry);
    }
}

// Wraps the conditions in a property record of the form action_active expects, so they are judged
// like those of a custom action. Outside a BrisvaleScene there is nothing to check them against
// and taking is allowed.
bool ObjectInHandSceneObject::can_take() const {
    const auto* owner = dynamic_cast<const BrisvaleScene*>(scene());
    if (!owner) return true;
    auto record = std::make_shared<popcap_game::NamedProperties>("");
    record->set_param("conditions", can_take_conditions_);
    record->set_param("conditions_prop_base", can_take_holder_ ? can_take_holder_->properties_name() : "");
    record->set_param("property_manager_id", owner->name());
    return action_active(record, *owner);
}

// Returns false when the object is not in a BrisvaleScene, otherwise whatever the dispatch
// reports.
bool ObjectInHandSceneObject::run_cant_take_actions() {
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    return owner && dispatch_custom_actions(cant_take_actions_, *owner);
}

const std::string& ObjectInHandSceneObject::cursor() const {
    // Static because the method returns a reference, which must outlive the call.
    static const std::string normal = "normal", dragging = "dragging";
    // Tested first, so failed conditions give the normal cursor even while the object is in the
    // hand.
    if (!can_take()) return normal;
    if (state() == "in_hand" && dragging_cursor_exists(get_scene_object_game_resources(*this))) return dragging;
    return MaterialSceneObject::cursor();
}

boost::shared_ptr<RenderableSceneObject> ObjectInHandSceneObject::target(const std::string& name) {
    // Only found objects are kept: a target added to the scene later is
    // found at the next look.
    if (const auto cached = target_cache_[name].lock()) return cached;
    const logic::BaseScene* owner = scene();
    auto found = owner ? task_lists::find_item<RenderableSceneObject>(*owner, name) : nullptr;
    if (found) target_cache_[name] = found;
    return found;
}

// The return value tells whether the object leaves the hand. It is true when nothing was hit and
// no entry asks to keep it.
bool ObjectInHandSceneObject::use() {
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    if (!owner) return true;
    std::vector<std::pair<boost::shared_ptr<RenderableSceneObject>, ObjectDataPtr>> candidates;
    for (const auto& [name, data] : use_on_objects_)
        if (const auto object = target(name); object && object.get() != this && object->is_visible())
            candidates.emplace_back(object, data);
    // The lowest deep_level comes first and the first crossing object wins. With levels 30, 10 and
    // 20, where only 20 and 30 are crossed, the one at 20 is chosen. The stable sort keeps equal
    // levels in the map's order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first->deep_level() < b.first->deep_level(); });
    ObjectDataPtr chosen;
    for (const auto& [object, data] : candidates)
        if (objects_cross(*this, *object, false)) {
            chosen = data;
            break;
        }
    // Reached when no visible target was crossed. The "default" entry then acts as the target, and
    // its keep_in_hand counts as well.
    if (!chosen)
        if (const auto it = use_on_objects_.find("default"); it != use_on_objects_.end()) chosen = it->second;
    bool leaves = true;
    if (chosen) {
        dispatch_custom_actions(chosen->actions, *owner);
        leaves = !chosen->keep_in_hand;
    }
    // Dispatched on every use, after the actions of the chosen entry. Its keep_in_hand is not
    // looked at, so it has no say in whether the object leaves.
    if (const auto it = use_on_objects_.find("any_click"); it != use_on_objects_.end())
        dispatch_custom_actions(it->second->actions, *owner);
    return leaves;
}

void ObjectInHandSceneObject::on_update(float seconds) {
    MaterialSceneObject::on_update(seconds);
    if (!check_pending_) return;
    // Cleared before the tests below, so the check is spent even when they end it early, and the
    // warning can't come back with each frame.
    check_pending_ = false;
    const logic::BaseScene* owner = scene();
    // Only an object that does not go back to its place can get lost under another one, so the
    // others need no check.
    if (place_back_ || !owner || !popcap::debug_design_mode()) return;
    for (const auto& object : owner->objects()) {
        const auto* other = dynamic_cast<const RenderableSceneObject*>(object.get());
        // An equal level counts as a conflict too: for an object at level 5, one at 4 is passed
        // over, while one at 5 or 6 leads to the warning.
        if (!other || other == this || other->deep_level() < deep_level()) continue;
        // Other carried objects that are not placed back either are left out of the warning.
        if (const auto* held = dynamic_cast<const ObjectInHandSceneObject*>(other); held && !held->place_back()) continue;
        const std::string text = "Объект: " + other->name() + " выше чем перемещаемый объект( " + name() +
                                 " ).\nесть возможность случайно безвозвратно переместить один объект под другой.";
        // The message box stops the update until it is closed. The return after it limits the
        // check to the first conflict found.
        MessageBoxA(nullptr, text.c_str(), "Warning", MB_OK | MB_ICONWARNING);
        return;
    }
}

} // namespace orvex::brisvale
