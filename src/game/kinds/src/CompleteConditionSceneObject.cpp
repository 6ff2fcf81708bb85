/*
 * Waits for a list of awaited events and, for each one that comes in, runs the list of custom
 * actions stored under that event's name. The registered handler does no more than note an arrival
 * in arrived_; on_update later takes the noted events, strikes them from awaited_ and dispatches
 * their lists. When both lists are empty, scene_complete is dispatched once, guarded by
 * completed_. Both lists and the flag are saved, so progress survives a reload, while the action
 * lists are bound again on each attach.
 */
#include "orvex/brisvale/CompleteConditionSceneObject.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/ScenarioPaths.h"

#include <m/stream.h>
#include <orvex/popcap_game/logic/Events.h>

#include <algorithm>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

void CompleteConditionSceneObject::write(io::OStream& os) const {
    io::write_version(os, 1);
    logic::write_action_ids(os, awaited_);
    logic::write_action_ids(os, arrived_);
    io::write_bool(os, completed_);
}

void CompleteConditionSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    logic::read_action_ids(is, awaited_);
    logic::read_action_ids(is, arrived_);
    completed_ = false;
    // A version 0 record has no completed flag, so such a scene counts as not yet completed.
    if (version >= 1) io::read_bool(is, completed_);
}

void CompleteConditionSceneObject::on_game_attached() {
    registrator_ = boost::make_shared<logic::PacketActionRegistrator>(action_dispatcher());
    stored_actions_.clear();
    const logic::BaseScene* owner = scene();
    const std::string scene_name = owner ? owner->name() : std::string();
    // Events already struck from awaited_ are not registered again after a reload, so their lists
    // are not loaded either.
    for (const ActionId id : awaited_) {
        auto data = std::make_shared<CompleteActionsData>();
        data->actions.bind(scene_stored_actions_path(scene_name) + "/" + id.name(), scene_name);
        stored_actions_[id] = std::move(data);
        registrator_->register_action(id, [this](const logic::BaseAction& action) { on_event(action); });
    }
}

void CompleteConditionSceneObject::on_game_detached() {
    stored_actions_.clear();
    registrator_.reset();
}

void CompleteConditionSceneObject::on_event(const logic::BaseAction& action) {
    if (std::find(awaited_.begin(), awaited_.end(), action.id) == awaited_.end()) return;
    // An event repeated before the next update is noted once, so its list does not run twice.
    if (std::find(arrived_.begin(), arrived_.end(), action.id) != arrived_.end()) return;
    arrived_.push_back(action.id);
}

void CompleteConditionSceneObject::on_update(float /*seconds*/) {
    if (arrived_.empty()) {
        // Completion is tested in an update that finds no arrivals, so it comes at least one
        // update after the last awaited event was handled.
        if (completed_ || !awaited_.empty()) return;
        // Set before the dispatch, so an update entered from a handler cannot announce completion
        // again.
        completed_ = true;
        if (logic::BaseScene* owner = scene())
            if (logic::ActionDispatcher* dispatcher = owner->action_dispatcher())
                dispatcher->dispatch(logic::BaseAction(logic::events::scene_complete));
        return;
    }
    // The walk runs over the events that had arrived when the update began:
    // one that a list makes arrive meanwhile waits for the next update.
    const std::vector<ActionId> arrived = std::move(arrived_);
    arrived_.clear();
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    for (const ActionId id : arrived) {
        const auto awaited = std::find(awaited_.begin(), awaited_.end(), id);
        if (awaited == awaited_.end()) continue;
        // Struck out before its list runs: if the list raises the same event, on_event no longer
        // finds it awaited.
        awaited_.erase(awaited);
        const auto stored = stored_actions_.find(id);
        if (owner && stored != stored_actions_.end()) {
            // A copy: the list may be re-read or dropped while it runs.
            const ActionVector actions = stored->second->actions.actions;
            dispatch_custom_actions(actions, *owner);
        }
    }
}

} // namespace orvex::brisvale
