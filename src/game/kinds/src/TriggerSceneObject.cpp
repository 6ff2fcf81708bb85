/*
 * Runs a list of scenario actions once and then removes itself from the scene. Two things can set
 * it off: its condition record turning active, or a "do_trigger" custom action that carries its
 * name. on_action() only raises a flag, and on_update() does the work. The name is part of the
 * property paths bound on attach, so it has to be in place before that, for example from read().
 */
#include "orvex/brisvale/TriggerSceneObject.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/ScenarioPaths.h"

#include <m/stream.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

TriggerSceneObject::~TriggerSceneObject() = default;

void TriggerSceneObject::write(io::OStream& os) const {
    io::write_version(os, 1);
    os.write_string(name_);
    io::write_bool(os, fired_);
}

void TriggerSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    is.read_string(name_);
    // Version 0 saves carry no flag, so it must start out false. With the flag, a trigger set off
    // just before the save still runs after loading.
    fired_ = false;
    if (version >= 1) io::read_bool(is, fired_);
}

void TriggerSceneObject::on_game_attached() {
    const logic::BaseScene* owner = scene();
    const std::string scene_name = owner ? owner->name() : std::string();
    const std::string base = scene_triggers_path(scene_name) + "/" + name_;
    actions_.bind(base + "/actions", scene_name);
    conditions_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(base + "/conditions", scene_name);
    // If the holder reports an empty name, the path it was made with is used.
    const std::string conditions_base = conditions_holder_->properties_name().empty()
                                            ? base + "/conditions"
                                            : conditions_holder_->properties_name();
    conditions_holder_->property(
        "conditions", "",
        properties::make_property_value_updater<std::string>([this, conditions_base, scene_name](const std::string& text) {
            auto record = std::make_shared<popcap_game::NamedProperties>("condition");
            record->set_param("conditions", text);
            record->set_param("conditions_prop_base", conditions_base);
            record->set_param("property_manager_id", scene_name);
            condition_ = std::move(record);
        }));
    subscriptions_ = boost::make_shared<logic::PacketActionRegistrator>(action_dispatcher());
    subscriptions_->register_action(logic::events::custom_action,
                                    [this](const logic::BaseAction& action) { on_action(action); });
}

void TriggerSceneObject::on_game_detached() {
    actions_.actions.clear();
    actions_.release();
    subscriptions_.reset();
    conditions_holder_.reset();
}

void TriggerSceneObject::on_action(const logic::BaseAction& action) {
    if (action.id != logic::events::custom_action) return;
    const auto& record = static_cast<const logic::CustomActionEvent&>(action).properties;
    std::string name;
    if (record.name() == "do_trigger" && record.get_param("name", name) && name == name_) fired_ = true;
}

void TriggerSceneObject::on_update(float /*seconds*/) {
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    if (!owner) return;
    // While there is no condition record, only the flag can set the trigger off.
    if (!fired_ && (!condition_ || !action_active(condition_, *owner))) return;
    // Keeps the object alive while it leaves the scene at the end.
    const auto self = find_shared_ptr(owner->objects(), this);
    // A copy, because an action may detach this object, and on_game_detached() clears the member
    // list.
    const ActionVector actions = actions_.actions;
    dispatch_custom_actions(actions, *owner);
    // An action may already have taken the object out of the scene; then there is nothing left to
    // remove.
    if (scene() == owner) owner->remove_object(this);
}

} // namespace orvex::brisvale
