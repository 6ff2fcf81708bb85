// The collect-by-type task of a scene: kinds started by the scenario, each
// with a counter slot in the inventory; clicked items fly into their kind's
// slot and are counted; a completed kind becomes an inventory item named
// after it and runs its actions.
#pragma once

#include "orvex/brisvale/ItemsByType.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class InventoryGameObject;
class PacketRenderables;

class NecessaryObjectsByTypeSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    // The action list of one kind, following its level-file node.
    struct ActionsProp {
        ActionList actions;
        std::shared_ptr<popcap::PopCapPropertyHolder> holder;
    };

    NecessaryObjectsByTypeSceneObject();
    ~NecessaryObjectsByTypeSceneObject() override;

    // u32 version 1: the kinds, the pending slots, the flying items, the items
    // to remove and the collected items still to add; version 0 ends before
    // the last. Items that were flying are taken at the first update.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    void on_game_attached() override;
    // Releases every pending panel hold once.
    void on_game_detached() override;

    // The first open kind of that name; empty when none.
    ItemsByTypePtr find_type(const std::string& type) const;
    const std::vector<ItemsByTypePtr>& types() const { return types_; }
    const std::vector<ItemsByTypePtr>& pending_slots() const { return pending_slots_; }
    const std::map<ItemByTypeSceneObjectPtr, bool>& flying_items() const { return flying_items_; }
    const std::list<float>& hold_timers() const { return hold_timers_; }
    const boost::shared_ptr<PacketRenderables>& renderables() const { return renderables_; }

private:
    void on_action(const popcap_game::logic::BaseAction& action);
    void start_type(const std::string& type);
    void bind_type_actions(const std::string& type);
    void on_click(const ItemByTypeSceneObjectPtr& item);
    void on_flight_finished(const ItemByTypeSceneObjectPtr& item);
    void take_item(const ItemByTypeSceneObjectPtr& item);
    void complete_type(const ItemsByTypePtr& record);
    void add_collected(const std::string& type, int position);
    void release_hold();
    // Flying or already taken.
    bool busy(const ItemByTypeSceneObjectPtr& item) const;
    boost::shared_ptr<InventoryGameObject> inventory() const;

    std::vector<ItemsByTypePtr> types_;
    std::vector<ItemsByTypePtr> pending_slots_;
    std::map<ItemByTypeSceneObjectPtr, bool> flying_items_;
    std::list<popcap_game::logic::BaseSceneObjectPtr> items_to_remove_;
    // Collected items of kinds completed while the game had no inventory:
    // added when one is there.
    std::vector<std::string> pending_collected_;
    std::map<std::string, std::shared_ptr<ActionsProp>> type_actions_;
    popcap_game::logic::PacketActionRegistratorPtr registrations_;
    std::list<float> hold_timers_;
    boost::shared_ptr<PacketRenderables> renderables_;
};

} // namespace orvex::brisvale
