/*
 * Runs the hint battery and turns requests and scripted actions into markers on objects,
 * containers and inventory slots. Events enter through on_action(): a request needs a full
 * battery, then picks the kind of hint and pays its price, while custom actions can place hints on
 * named objects, add charge or hide the indicator. on_update() refills the battery and follows up
 * on the markers, moving a container's marker to the item once it appears. The lists of container,
 * group and inventory hints refer to markers that hint_markers_ draws, so they are swept by marker
 * state. Attaching to a game creates the registrations, the indicator and the marker layer;
 * detaching drops them.
 */
#include "orvex/brisvale/HintGameObject.h"

#include "orvex/brisvale/BaloonHint.h"
#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/EnumActions.h"
#include "orvex/brisvale/GameDifficultRules.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/HintGameObjectControl.h"
#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventoryShowController.h"
#include "orvex/brisvale/InventorySlotGameObject.h"
#include "orvex/brisvale/PacketRenderables.h"
#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <m/clock.h>
#include <m/log.h>
#include <m/stream.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap_game/NamedProperties.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>

#include <boost/algorithm/string/trim.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

namespace {

const char* const settings_node = "root/gui/interface/hint/indicator";

float clamped(float charge) { return std::clamp(charge, 0.0f, 1.0f); }

LogChannel& hints_log() {
    static LogChannel channel("hints", log_warning);
    return channel;
}

// Items of a ';'-separated list, trimmed; empty items skipped.
std::vector<std::string> split_names(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // The test is <= so that the text after the last ';' is read too; when no ';' is left, end is
    // the list's size and start moves past it. "a; b;" gives "a", then "b", then an empty piece at
    // 5 that is skipped, and start 6 ends the loop.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        std::string name = boost::algorithm::trim_copy(list.substr(start, end - start));
        if (!name.empty()) names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

// An object of another type counts as not takeable.
bool takeable(const RenderableSceneObject& object) {
    const auto* takeable_object = dynamic_cast<const TakeableSceneObject*>(&object);
    return takeable_object && takeable_object->takeable();
}

// A visible container fader at a deep level above the object's: the object
// lies behind an open container.
bool behind_fader(const BrisvaleScene& scene, const RenderableSceneObject& object) {
    const auto fader = find_container_fader(scene);
    // The comparison is strict: an object on the fader's own level counts as in front of it.
    return fader && fader->is_visible() && object.deep_level() < fader->deep_level();
}

bool hints_forbidden(const BrisvaleScene& scene) {
    return !const_cast<BrisvaleScene&>(scene).zoom_objects_manager().all_allow_hint();
}

void low_battery(BrisvaleScene& scene) {
    auto record = std::make_shared<popcap_game::NamedProperties>("set_hint");
    record->set_param("name", "root/hints/@cant_hint_low_battery");
    dispatch_custom_actions(ActionList{record}, scene);
}

boost::shared_ptr<InventoryGameObject> inventory_of(const logic::BaseGame* game) {
    return game ? find_game_object<InventoryGameObject>(*game) : nullptr;
}

} // namespace

// Charge runs from 0 to 1 and both prices are in the same unit. By default a direct hint costs the
// whole battery and an indirect one about a third.
HintGameObject::HintGameObject() : settings_(settings_node, popcap::common_property_manager_id) {
    charge_time_ = settings_.float_property("charge_time", 0.0f, properties::make_value_updater(&charge_time_));
    direct_hint_price_ =
        settings_.float_property("direct_hint_price", 1.0f, properties::make_value_updater(&direct_hint_price_));
    indirect_hint_price_ =
        settings_.float_property("indirect_hint_price", 0.33f, properties::make_value_updater(&indirect_hint_price_));
}

// Delegates to the default constructor so that the updaters write into this object's own members,
// not into those of the source. Markers, registrations and the indicator are not copied; they are
// created when the copy is attached to a game.
HintGameObject::HintGameObject(const HintGameObject& other) : HintGameObject() {
    charge_ = other.charge_;
    indicator_hidden_ = other.indicator_hidden_;
}

HintGameObject::~HintGameObject() = default;

// read() takes the fields in this same order. A new field goes at the end, with a higher version.
void HintGameObject::write(io::OStream& os) const {
    io::write_version(os, 1);
    io::write_value(os, charge_);
    io::write_bool(os, indicator_hidden_);
}

void HintGameObject::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, 1, "HintGameObject");
    // Starts from the current charge, so that the value is defined before the stream is read.
    float charge = charge_;
    io::read_value(is, charge);
    // A charge out of range would never be exactly full again.
    if (std::isnan(charge) || charge < 0.0f || charge > 1.0f) {
        ORVEX_LOG(hints_log()) << "saved hint charge " << charge << " is out of range; "
                               << (std::isnan(charge) ? "the battery is full" : "brought into range") << std::endl;
        // NaN is treated apart because clamping would hand it back unchanged. A saved 1.7 becomes
        // 1, -0.2 becomes 0 and NaN becomes a full battery.
        charge = std::isnan(charge) ? 1.0f : clamped(charge);
    }
    charge_ = charge;
    // Version 0 data ends after the charge, so the flag keeps its present value.
    if (version >= 1) io::read_bool(is, indicator_hidden_);
}

// The delta may be negative; the result stays within 0 and 1.
void HintGameObject::add_charge(float delta) { charge_ = clamped(charge_ + delta); }

void HintGameObject::play_sound(const std::string& name) { play_common_sound(name); }

// ---- Attach and detach --------------------------------------------------------------------------

void HintGameObject::on_game_attached() {
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    registrations_ = boost::make_shared<logic::PacketActionRegistrator>(dispatcher);
    // The handler holds a plain pointer to this object, so the registrations are dropped when the
    // game is detached.
    const auto handler = [this](const logic::BaseAction& action) { on_action(action); };
    for (const logic::ActionId& id : {events::lb_down, events::want_hint, events::make_app_window, events::custom_action})
        registrations_->register_action(id, handler);
    recreate_indicator();
    hint_markers_ = boost::make_shared<PacketRenderables>(dispatcher);
}

void HintGameObject::on_game_detached() {
    hint_markers_.reset();
    indicator_.reset();
    registrations_.reset();
}

namespace {

// The indicator's explaining balloon, "on_indicator_click_hint" under the indicator's node.
class IndicatorBalloon : public HintGameObjectControl::Balloon {
public:
    explicit IndicatorBalloon(logic::BaseGameSession* session)
        : balloon_(session, std::string(HintGameObjectControl::indicator_node) + "/on_indicator_click_hint") {}
    void request_show() override { balloon_.request_show(); }
    void hide() override { balloon_.hide(); }
    bool is_shown() const override { return balloon_.is_shown(); }
    void update(float seconds) override { balloon_.update(seconds); }

private:
    BaloonHint balloon_;
};

} // namespace

// The balloon gets a null session while there is no game.
HintGameObject::ControlPtr HintGameObject::create_indicator_control() {
    auto control = boost::make_shared<HintGameObjectControl>(this);
    logic::BaseGame* owner = game();
    control->set_balloon(std::make_shared<IndicatorBalloon>(owner ? owner->session() : nullptr));
    return control;
}

BaseHintRenderablePtr HintGameObject::create_inventory_hint(const boost::shared_ptr<InventorySlotGameObject>& entry) {
    return boost::make_shared<InventoryItemSceneObjectHintRenderable>(entry);
}

BaseHintRenderablePtr HintGameObject::create_object_hint(const boost::shared_ptr<RenderableSceneObject>& object) {
    return boost::make_shared<RenderableSceneObjectHintRenderable>(object);
}

// A hidden indicator is still created, just not attached, so that show_indicator(true) can attach
// it later.
void HintGameObject::recreate_indicator() {
    indicator_ = create_indicator_control();
    if (!indicator_hidden_) attach_indicator();
}

void HintGameObject::attach_indicator() {
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    if (dispatcher && indicator_) dispatcher->dispatch(logic::AttachControlAction(indicator_.get(), 1, 2));
}

// Acts on a change of state alone, so showing a visible indicator does not attach it twice. The
// flag is stored even without an indicator, and recreate_indicator() follows it on the next
// attach.
void HintGameObject::show_indicator(bool show) {
    if (indicator_) {
        if (show && indicator_hidden_)
            attach_indicator();
        else if (!show && !indicator_hidden_)
            indicator_->remove_from_parent();
    }
    indicator_hidden_ = !show;
}

// Takes the markers away at once, without the fade that fast_remove_hints() gives them.
void HintGameObject::remove_all_markers() {
    if (hint_markers_) hint_markers_->clear();
    hint_groups_.clear();
}

// ---- Update -------------------------------------------------------------------------------------

void HintGameObject::on_update(float seconds) {
    // Played one update after the markers were added, so several markers placed together make one
    // sound.
    if (hint_sound_pending_) {
        hint_sound_pending_ = false;
        play_sound("hint");
    }
    // An empty battery fills in charge_time times the difficulty factor seconds: with 60 and 1.5
    // that is 90 s, and a frame of 0.1 s adds about 0.0011. A charge time of 0 or less fills it at
    // once, which also avoids dividing by zero.
    if (charge_ < 1.0f) {
        if (charge_time_ <= 0.0f || popcap::config_values::debug_unlimit_hint.value())
            charge_ = 1.0f;
        else
            charge_ += seconds / (difficulty_time_factor(dynamic_cast<const BrisvaleGame*>(game())) * charge_time_);
        // Clamping lands the charge on exactly 1.0, which the equality tests here, in
        // on_want_hint() and in the reminder balloon depend on. The sound plays once, as a full
        // battery skips this block.
        charge_ = clamped(charge_);
        if (charge_ == 1.0f) play_sound("recharged");
    }
    const logic::BaseGame* owner = game();
    if (const auto scene = owner ? get_current_scene(*owner) : nullptr; scene && hints_forbidden(*scene)) {
        // Pending container hints go together with their markers, so the rest of a direct hint's
        // price is not taken later.
        container_hints_.clear();
        if (hint_markers_) hint_markers_->clear();
    }
    if (hint_markers_) hint_markers_->remove_finished();
    update_container_hints();
    update_hint_groups();
    update_inventory_hints();
}

void HintGameObject::update_container_hints() {
    // A container hint stays listed until its item becomes visible, normally by opening the
    // container, or its marker is removed. In the second case the player has paid the indirect
    // price and no more.
    for (auto it = container_hints_.begin(); it != container_hints_.end();) {
        const BaseHintRenderablePtr& marker = it->first;
        const boost::shared_ptr<RenderableSceneObject>& object = it->second;
        // Tests for removed and not for finished. The click that opens a container also starts the
        // marker's fade, and while it fades the marker can still move on to the item.
        if (marker->is_removed()) {
            it = container_hints_.erase(it);
            continue;
        }
        if (!object || !object->is_visible()) {
            ++it;
            continue;
        }
        marker->add_controller(boost::make_shared<MoveHintRenderableToObject>(marker, object));
        // The ring watches its target and fades out once that is hidden, so it has to watch the
        // item from now on instead of the container. Changing the target does not move the ring;
        // the controller added above does.
        if (const auto ring = boost::dynamic_pointer_cast<RenderableSceneObjectHintRenderable>(marker))
            ring->set_target(object);
        // The marker and object references point into this entry and are invalid after the erase,
        // so they are used before it.
        it = container_hints_.erase(it);
        // The indirect price was taken when the container was marked. With the defaults the
        // remaining 1.0 - 0.33 = 0.67 is taken now, so both steps together cost as much as a
        // direct hint.
        charge_ = clamped(charge_ - (direct_hint_price_ - indirect_hint_price_));
    }
}

void HintGameObject::update_hint_groups() {
    for (auto group = hint_groups_.begin(); group != hint_groups_.end();) {
        // A group lives and ends as one: the first marker that is finished or removed makes the
        // rest fade out too, infinite ones included.
        const bool ended = std::any_of(group->begin(), group->end(), [](const BaseHintRenderablePtr& marker) {
            return marker->is_finished() || marker->is_removed();
        });
        if (!ended) {
            ++group;
            continue;
        }
        for (const BaseHintRenderablePtr& marker : *group) marker->finish();
        group = hint_groups_.erase(group);
    }
}

void HintGameObject::update_inventory_hints() {
    for (auto it = inventory_hints_.begin(); it != inventory_hints_.end();) {
        // Waits until the marker is removed, not just finished, so the inventory stays held open
        // during the fade. Each marker gives back the one hold that hint_object() took for it.
        if (!(*it)->is_removed()) {
            ++it;
            continue;
        }
        if (const auto inventory = inventory_of(game()); inventory && inventory->show_controller())
            inventory->show_controller()->release();
        it = inventory_hints_.erase(it);
    }
}

// ---- Events -------------------------------------------------------------------------------------

void HintGameObject::on_action(const logic::BaseAction& action) {
    // A press of the left button anywhere starts the fade of the hints on the screen.
    if (action.id == events::lb_down) {
        fast_remove_hints();
    } else if (action.id == events::want_hint) {
        on_want_hint(action);
    } else if (action.id == events::make_app_window) {
        // Without an indicator the object is not attached to a game, and there is nothing to build
        // again.
        if (!indicator_) return;
        remove_all_markers();
        inventory_hints_.clear();
        recreate_indicator();
    } else if (action.id == events::custom_action) {
        // The cast relies on the id: this event carries a CustomActionEvent.
        on_custom_action(static_cast<const logic::CustomActionEvent&>(action).properties);
    }
}

void HintGameObject::on_custom_action(const popcap_game::NamedProperties& action) {
    const std::string& type = action.name();
    if (type == "hint_object") {
        std::string names;
        bool infinite = false;
        // An action without its required parameter is ignored, here and for "charge_hint"; the
        // optional flags keep the defaults set before they are read.
        if (!action.get_param("name", names)) return;
        action.get_bool_param("infinite", infinite);
        hint_object(names, infinite);
    } else if (type == "charge_hint") {
        float percent = 0.0f;
        if (!action.get_float_param("percent", percent)) return;
        const float before = charge_;
        // Despite its name the parameter is a fraction of the battery: 0.25 adds a quarter and 1
        // fills it.
        add_charge(percent);
        // Sounds on reaching full, not when charge is added to a battery that is full already.
        if (before < 1.0f && charge_ == 1.0f) play_sound("recharged");
    } else if (type == "fast_remove_hints") {
        fast_remove_hints();
    } else if (type == "change_scene") {
        remove_all_markers();
    } else if (type == "show_hint_button") {
        bool show = true;
        action.get_bool_param("show", show);
        show_indicator(show);
    }
}

void HintGameObject::on_want_hint(const logic::BaseAction& action) {
    // "want_hint" always carries the object asked about.
    const auto requested =
        boost::dynamic_pointer_cast<RenderableSceneObject>(static_cast<const SceneObjectAction&>(action).object);
    // A request needs a full battery whatever the hint will cost. After an indirect hint leaves
    // 0.67, the next request is refused with the low battery message until the missing 0.33 is
    // back.
    if (charge_ != 1.0f) {
        if (auto* scene = requested ? dynamic_cast<BrisvaleScene*>(requested->scene()) : nullptr) low_battery(*scene);
        return;
    }
    // A custom handler replaces the whole choice of hint below and returns the price to take.
    if (custom_hint_handler_) {
        charge_ = clamped(charge_ - custom_hint_handler_(action));
        return;
    }
    if (requested) request_hint(requested);
}

// Chooses the hint: a visible item gets a ring, an item listed by a container marks that
// container, and any other item runs its scene's scripted hint. Where the item can't be reached
// from the current view, a message is shown instead and no charge is taken. An object that is not
// takeable gives no hint and costs nothing.
void HintGameObject::request_hint(const boost::shared_ptr<RenderableSceneObject>& requested) {
    auto* scene = dynamic_cast<BrisvaleScene*>(requested->scene());
    if (!scene) return;
    if (hints_forbidden(*scene)) {
        show_item_in_other_scene(*scene);
        return;
    }
    // The lookup by name may put another item in place of the requested one; if it finds none, the
    // requested object is used.
    boost::shared_ptr<RenderableSceneObject> target = pick_item_by_type(*scene, requested->name());
    if (!target) target = requested;
    if (takeable(*target)) {
        if (target->is_visible()) {
            hint_visible_object(*scene, target);
        } else {
            const auto container = find_container_listing(target->name(), *scene);
            if (container && !container->has_hidden_item(target->name()))
                hint_container(*scene, target, container);
            else
                run_inventory_hint_actions(*scene, *target);
        }
    }
    // The helpers subtract their price without a limit, so the result is brought back into range
    // here. A price of 1.2 on a full battery would otherwise leave -0.2.
    charge_ = clamped(charge_);
}

void HintGameObject::hint_visible_object(BrisvaleScene& scene, const boost::shared_ptr<RenderableSceneObject>& target) {
    // The message path returns before the price is taken.
    if (behind_fader(scene, *target)) {
        show_item_in_other_scene(scene);
        return;
    }
    add_hint(boost::make_shared<RenderableSceneObjectHintRenderable>(target), 1);
    charge_ -= direct_hint_price_;
}

void HintGameObject::hint_container(BrisvaleScene& scene, const boost::shared_ptr<RenderableSceneObject>& target,
                                    const boost::shared_ptr<ContainerSceneObject>& container) {
    if (behind_fader(scene, *container)) {
        show_item_in_other_scene(scene);
        return;
    }
    // The marker sits on the container, while the entry in container_hints_ remembers the item it
    // is meant for, so that update_container_hints() can carry it over.
    const BaseHintRenderablePtr marker = create_object_hint(container);
    add_hint(marker, 1);
    // May go below 0 when hint_object() calls this with little charge; on_update() clamps it.
    charge_ -= indirect_hint_price_;
    container_hints_[marker] = target;
    // Sent last, when the marker and its entry are already in place for whoever handles the event.
    if (logic::ActionDispatcher* dispatcher = action_dispatcher())
        dispatcher->dispatch(SceneObjectAction(events::container_hint, container));
}

void HintGameObject::run_inventory_hint_actions(BrisvaleScene& scene, const RenderableSceneObject& target) {
    // An item with no place in view has no deep level to compare, so a visible fader of any level
    // leads to the message.
    if (const auto fader = find_container_fader(scene); fader && fader->is_visible()) {
        show_item_in_other_scene(scene);
        return;
    }
    // Scripted hints are stored per scene and item: the scene's hint path, a slash and the item's
    // name, with the scene's name as the property manager.
    const std::string node = scene_inventory_hint_path(scene.name()) + "/" + target.name();
    popcap::PopCapPropertyHolder holder(node, scene.name());
    ActionVector actions;
    enum_actions(holder.property("actions", ""), node, scene.name(), actions);
    dispatch_custom_actions(actions, scene);
    charge_ -= indirect_hint_price_;
}

void HintGameObject::show_item_in_other_scene(BrisvaleScene& scene) {
    popcap_game::NamedProperties record("set_hint");
    record.set_param("name", "root/hints/@item_in_other_scene");
    if (logic::ActionDispatcher* dispatcher = scene.action_dispatcher())
        dispatcher->dispatch(logic::CustomActionEvent(record));
}

// The sound is just requested here; on_update() plays it.
void HintGameObject::add_hint(const BaseHintRenderablePtr& marker, std::int32_t layer) {
    hint_sound_pending_ = true;
    if (hint_markers_) hint_markers_->add(marker, layer, 0, "");
}

void HintGameObject::add_hint_group(const std::vector<BaseHintRenderablePtr>& group, std::int32_t layer) {
    hint_sound_pending_ = true;
    for (const BaseHintRenderablePtr& marker : group) add_hint(marker, layer);
    // Remembering the group is what lets update_hint_groups() end its markers together.
    hint_groups_.push_back(group);
}

// ---- Hints on named objects ---------------------------------------------------------------------

void HintGameObject::hint_object(const std::string& names, bool infinite) {
    // Handles each name by itself, trying a visible object, then a container that lists a hidden
    // one, then the inventory. Battery charge is not checked first, though a container hint still
    // takes its price.
    const logic::BaseGame* owner = game();
    const auto scene = owner ? get_current_scene(*owner) : nullptr;
    if (!scene) return;
    const auto set_infinite = [infinite](const BaseHintRenderablePtr& marker) {
        if (auto* ring = dynamic_cast<HintRenderable*>(marker.get())) ring->set_infinite(infinite);
    };
    // Markers are grouped by layer, and each layer becomes a group of its own. For "a; b" with a
    // visible in the scene on render layer 0 and b in the inventory, both land in layer 1 and fade
    // out together.
    std::map<std::int32_t, std::vector<BaseHintRenderablePtr>> groups;
    for (const std::string& name : split_names(names)) {
        const auto object = find_scene_object<RenderableSceneObject>(*scene, name);
        if (object && object->is_visible()) {
            const BaseHintRenderablePtr marker = create_object_hint(object);
            set_infinite(marker);
            std::int32_t layer = 1;
            // An object outside render layer 0 gets its marker in layer 2 at the greatest depth
            // value.
            if (object->render_layer() != 0) {
                layer = 2;
                marker->set_depth(INT_MAX);
            }
            groups[layer].push_back(marker);
            continue;
        }
        if (object) {
            if (const auto container = find_container_listing(name, *scene)) {
                // This marker joins no group and ignores the infinite flag, because it has to live
                // on until the item appears.
                hint_container(*scene, object, container);
                continue;
            }
        }
        const auto inventory = inventory_of(owner);
        const int slot = inventory ? inventory->find_item(name) : -1;
        // A name found nowhere is skipped and the remaining names are still handled.
        if (slot < 0) continue;
        // One hold is taken per marker and given back by update_inventory_hints() when that marker
        // is gone. The count passed is at least 1, even if the inventory reports no slots.
        if (const auto& show = inventory->show_controller()) show->hold(std::max(1, inventory->slots_count()), 0.0f);
        const BaseHintRenderablePtr marker = create_inventory_hint(inventory->slot_item(slot));
        set_infinite(marker);
        inventory_hints_.push_back(marker);
        groups[1].push_back(marker);
    }
    for (const auto& [layer, group] : groups)
        if (!group.empty()) add_hint_group(group, layer);
}

void HintGameObject::fast_remove_hints() {
    ORVEX_PROFILE("HintGameObject::fast_remove_hints()");
    if (hint_markers_) {
        // Works on a collected list, so removing a renderable does not disturb the loop. Hint
        // markers are told to finish and fade out; anything else is removed at once.
        std::list<popcap_game::BaseRenderablePtr> all;
        hint_markers_->collect_all(all);
        for (const auto& renderable : all) {
            if (auto* marker = dynamic_cast<BaseHintRenderable*>(renderable.get()))
                marker->finish();
            else
                renderable->remove();
        }
    }
    // The markers of all groups are finishing by now, so the groups have nothing left to do.
    // container_hints_ is kept, which lets a fading marker still pass to its item.
    hint_groups_.clear();
}

} // namespace orvex::brisvale
