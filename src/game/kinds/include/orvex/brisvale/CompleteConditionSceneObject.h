// The scene's completion: the events it still awaits, each with the stored
// action list run when it arrives, and "scene_complete" sent to the game once
// nothing is awaited any more.
#pragma once

#include "orvex/brisvale/BoundActions.h"

#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <map>
#include <memory>
#include <vector>

namespace orvex::brisvale {

class CompleteConditionSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    using ActionId = popcap_game::logic::ActionId;

    // An awaited event's node and its action list.
    struct CompleteActionsData {
        BoundActions actions;
    };

    // u32 version 1, the awaited and the arrived ids by name, then the
    // completed flag as one byte (version 0 has none: not completed).
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // Runs the lists of the events that arrived before this update began,
    // or, with nothing awaited, completes the scene once.
    void on_update(float seconds) override;
    // Reads each awaited event's list and subscribes to it; detaching drops
    // the lists and the subscriptions.
    void on_game_attached() override;
    void on_game_detached() override;

    // Awaits one more arrival of the id; subscribed from the next attach.
    void await(ActionId id) { awaited_.push_back(id); }
    // Records an awaited event once per update.
    void on_event(const popcap_game::logic::BaseAction& action);

    const std::vector<ActionId>& awaited() const { return awaited_; }
    const std::vector<ActionId>& arrived() const { return arrived_; }
    bool is_completed() const { return completed_; }

private:
    std::vector<ActionId> awaited_;
    std::vector<ActionId> arrived_;
    std::map<ActionId, std::shared_ptr<CompleteActionsData>> stored_actions_;
    bool completed_ = false;
    popcap_game::logic::PacketActionRegistratorPtr registrator_;
};

} // namespace orvex::brisvale
