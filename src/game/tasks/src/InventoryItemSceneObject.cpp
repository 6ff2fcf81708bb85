/*
 * Implements the items a player clicks in a scene to take, plus a printed note that brings a
 * password holder into its scene. Attaching to the game binds the slot name, the take conditions
 * and the refusal actions to property nodes, and the click handler works from those values. A
 * click first goes through can_take(): a refusal runs the refusal actions, and otherwise an event
 * carrying the item is dispatched. The save methods write a version number first, and each read()
 * must take the fields in the order its write() put them.
 */
#include "orvex/brisvale/InventoryItemSceneObject.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/TaskHelpers.h"
#include "orvex/brisvale/TaskListAlgorithms.h"

#include <m/clock.h>
#include <m/log.h>
#include <m/ptr.h>
#include <m/stream.h>
#include <orvex/popcap/Config.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>

#include <algorithm>
#include <cctype>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

namespace {

// Must itself be five digits, because quest_code() returns it after a failed check without testing
// it again.
const char* const kDefaultQuestCode = "40127";

} // namespace

// ---- Inventory item -----------------------------------------------------------------------------

InventoryItemSceneObject::InventoryItemSceneObject(const std::string& name, std::int32_t deep_level)
    : MaterialSceneObject(name, deep_level), slot_name_(name) {}

InventoryItemSceneObject::~InventoryItemSceneObject() = default;

// The stream holds the version, the base part and then the slot name. A field added here needs the
// same place in read().
void InventoryItemSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    MaterialSceneObject::write(os);
    os.write_string(slot_name_);
}

void InventoryItemSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    // Read to move the stream on to the base part; its value decides nothing here.
    io::read_value(is, version);
    MaterialSceneObject::read(is);
    is.read_string(slot_name_);
}

void InventoryItemSceneObject::on_game_attached() {
    MaterialSceneObject::on_game_attached();
    popcap::PopCapPropertyHolder* own = property_holder();
    // Without a property holder nothing below is bound, and can_take() then passes empty strings
    // for the node and the manager.
    if (!own) return;
    // slot_name_ serves as both default and target: it starts as the item's name, or as the saved
    // value after read(), until the property supplies another.
    own->property("slot_name", slot_name_, properties::make_value_updater(&slot_name_));
    const std::string manager = own->property_manager_id();
    can_take_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(own->properties_name() + "/can_take", manager);
    can_take_holder_->property("conditions", "", properties::make_value_updater(&can_take_conditions_));
    cant_take_holder_ =
        std::make_shared<popcap::PopCapPropertyHolder>(own->properties_name() + "/cant_take_actions", manager);
    const std::string prefix = cant_take_holder_->properties_name();
    // The lambda keeps its own copies of the node name and manager, so a changed list is resolved
    // below the same node. It also captures this, so the binding must not outlive the item.
    cant_take_holder_->property("actions", "",
                                properties::make_property_value_updater<std::string>(
                                    [this, prefix, manager](const std::string& list) {
                                        enum_actions(list, prefix, manager, cant_take_actions_);
                                    }));
}

void InventoryItemSceneObject::on_game_detached() {
    MaterialSceneObject::on_game_detached();
    can_take_holder_.reset();
    cant_take_holder_.reset();
}

bool InventoryItemSceneObject::can_take() const {
    ProfileScope scope("InventoryItemSceneObject::can_take");
    const auto* owner = dynamic_cast<const BrisvaleScene*>(scene());
    // Design mode runs the check even when the condition list is empty.
    if (!can_take_conditions_.empty() || popcap::debug_design_mode()) {
        // action_active() takes a record, so the conditions are wrapped in a temporary one that
        // also says below which node and in which manager to find them.
        auto record = std::make_shared<popcap_game::NamedProperties>("fake");
        record->set_param("conditions", can_take_conditions_);
        record->set_param("conditions_prop_base", can_take_holder_ ? can_take_holder_->properties_name() : "");
        record->set_param("property_manager_id", can_take_holder_ ? can_take_holder_->property_manager_id() : "");
        if (owner && !action_active(record, *owner)) return false;
    }
    // With no owning scene, game and inventory both end up null and the result is true.
    const logic::BaseGame* game = owner ? owner->game() : nullptr;
    const auto inventory = game ? find_game_object<InventoryGameObject>(*game) : nullptr;
    // A game without an inventory (a camera episode) answers by the
    // conditions alone.
    return !inventory || inventory->takeable(name());
}

bool InventoryItemSceneObject::run_cant_take_actions() {
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    // False when the item is in no scene or in one that is not a BrisvaleScene; nothing is
    // dispatched then.
    return owner && dispatch_custom_actions(cant_take_actions_, *owner);
}

void InventoryItemSceneObject::on_lb_down(math::Point2<int> point) {
    MaterialSceneObject::on_lb_down(point);
    // The refusal must return here, or the click event would be sent for an item that cannot be
    // taken.
    if (!can_take()) {
        run_cant_take_actions();
        return;
    }
    logic::BaseScene* owner = scene();
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    if (!owner || !dispatcher) return;
    // The event needs a shared pointer, and only a raw this is at hand, so the owning one is
    // looked up among the scene's objects.
    dispatcher->dispatch(
        SceneObjectAction(events::click_inventory_item, logic::find_shared_ptr(owner->objects(), this)));
}

// ---- Global item and printed note ---------------------------------------------------------------

GlobalInventoryItemSceneObject::~GlobalInventoryItemSceneObject() = default;

// Versions nest: this class's number comes first, then the parent's own number and fields, so each
// level can change its format separately.
void GlobalInventoryItemSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    InventoryItemSceneObject::write(os);
}

void GlobalInventoryItemSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    InventoryItemSceneObject::read(is);
}

NotePadPrintPasswordHolderSceneObject::~NotePadPrintPasswordHolderSceneObject() = default;

void NotePadPrintPasswordHolderSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    InventoryItemSceneObject::write(os);
}

void NotePadPrintPasswordHolderSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    InventoryItemSceneObject::read(is);
}

void NotePadPrintPasswordHolderSceneObject::on_added() {
    InventoryItemSceneObject::on_added();
    logic::BaseScene* owner = scene();
    if (!owner) return;
    // One holder per scene: a note added again on every load must not pile
    // them up.
    const auto& objects = owner->objects();
    const bool has_holder = std::any_of(objects.begin(), objects.end(), [](const auto& object) {
        return dynamic_cast<const PasswordHolderSceneObject*>(object.get()) != nullptr;
    });
    // The code is fixed when the holder is made and saved with it, so a holder already in the
    // scene keeps its code even if the configuration changes later.
    if (!has_holder) owner->add_object(boost::make_shared<PasswordHolderSceneObject>(quest_code()));
}

// ---- Password holder ----------------------------------------------------------------------------

PasswordHolderSceneObject::~PasswordHolderSceneObject() = default;

void PasswordHolderSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    os.write_string(code_);
}

void PasswordHolderSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    is.read_string(code_);
}

// Returns the configured code only if it is exactly five decimal digits. A value such as "4012" or
// "12a45" is logged and replaced by the default.
std::string quest_code() {
    const std::string code = popcap::app_config().get_text("game/@quest_code", kDefaultQuestCode);
    const bool valid = code.size() == 5 && std::all_of(code.begin(), code.end(), [](char c) {
                           // The cast matters because isdigit() is undefined for negative values,
                           // which a plain char can hold for non-ASCII text.
                           return std::isdigit(static_cast<unsigned char>(c)) != 0;
                       });
    if (valid) return code;
    static LogChannel channel("inventory", log_warning);
    ORVEX_LOG(channel) << "\"game/@quest_code\" holds \"" << code << "\", not five digits; using the default"
                       << std::endl;
    return kDefaultQuestCode;
}

InventoryItemSceneObjectPtr find_inventory_item_scene_object(const logic::BaseScene& scene, const std::string& name) {
    return task_lists::find_item<InventoryItemSceneObject>(scene, name);
}

} // namespace orvex::brisvale
