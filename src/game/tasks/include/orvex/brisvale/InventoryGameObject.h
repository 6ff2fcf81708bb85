// The game objects of the hidden-object play that the game core creates and
// removes as whole objects: the inventory, the task list, the inventory-item
// task and the diary.
#pragma once

#include "orvex/brisvale/TakeableSceneObject.h"
#include "orvex/brisvale/InventoryItemTaskGameObject.h"
#include "orvex/brisvale/TasksGameObject.h"

#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>
#include <vector>

namespace orvex::brisvale {

// An inventory entry: one item of a slot, with what the item does when the
// player carries it in the hand: per target object name the use actions and
// their settings, and the over and leave actions.
class InventorySlotGameObject : public popcap_game::logic::BaseGameObject {
public:
    // The settings of one use target.
    struct UseTarget {
        bool remove_after_use = true;
        bool need_fly_back = true;
        bool remove_from_inventory = false;
    };
    using ActionMap = std::map<std::string, ActionList>;

    InventorySlotGameObject() = default;
    explicit InventorySlotGameObject(std::string item) : item_name_(std::move(item)) {}
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    const std::string& item_name() const { return item_name_; }
    // The item's state in the inventory, "normal" at first.
    const std::string& state() const { return state_; }
    void set_state(std::string state) { state_ = std::move(state); }

    // Per target name, "default" and "any_click" included.
    const ActionMap& use_actions() const { return use_actions_; }
    const ActionMap& over_actions() const { return over_actions_; }
    const ActionMap& leave_actions() const { return leave_actions_; }
    // Sets the target's actions and settings.
    void set_use_target(const std::string& name, ActionList actions, UseTarget settings);
    void set_use_target(const std::string& name, ActionList actions) {
        set_use_target(name, std::move(actions), UseTarget());
    }
    void set_over_actions(const std::string& name, ActionList actions) { over_actions_[name] = std::move(actions); }
    void set_leave_actions(const std::string& name, ActionList actions) { leave_actions_[name] = std::move(actions); }

    // True without a use target of that name.
    bool hand_emptied_after_use(const std::string& target) const;
    bool flies_back_after_use(const std::string& target) const;
    // False without a use target of that name.
    bool removed_after_use(const std::string& target) const;

private:
    std::string item_name_;
    std::string state_ = "normal";
    ActionMap use_actions_;
    ActionMap over_actions_;
    ActionMap leave_actions_;
    std::map<std::string, UseTarget> use_targets_;
};

// The entry of one inventory item scene object.
class InventoryItemGameObject : public InventorySlotGameObject {
public:
    InventoryItemGameObject() = default;
    explicit InventoryItemGameObject(std::string item) : InventorySlotGameObject(std::move(item)) {}
    explicit InventoryItemGameObject(const boost::shared_ptr<InventoryItemSceneObject>& item);
    const boost::shared_ptr<InventoryItemSceneObject>& item() const { return item_; }

private:
    boost::shared_ptr<InventoryItemSceneObject> item_;
};

// An item kept across scenes.
class GlobalInventoryItemGameObject : public InventoryItemGameObject {
public:
    using InventoryItemGameObject::InventoryItemGameObject;
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
};

// "take_inventory_item": the entry that joined the inventory.
struct InventoryEntryAction : popcap_game::logic::BaseAction {
    InventoryEntryAction(popcap_game::logic::ActionId id, boost::shared_ptr<InventorySlotGameObject> e)
        : BaseAction(id), entry(std::move(e)) {}
    boost::shared_ptr<InventorySlotGameObject> entry;
};

// "take_item_from_inventory": the entry the player took into the hand.
struct InventoryItemAction : popcap_game::logic::BaseAction {
    InventoryItemAction(popcap_game::logic::ActionId id, boost::shared_ptr<InventoryItemGameObject> i)
        : BaseAction(id), item(std::move(i)) {}
    boost::shared_ptr<InventoryItemGameObject> item;
};

class InventoryGameObject : public popcap_game::logic::BaseGameObject {
public:
    // u32 version 0, then the entries as shared-pointer records.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    bool has_item(const std::string& item) const;
    // Adds the entry to the slot of its item name, or to a new slot.
    void place_entry(const boost::shared_ptr<InventorySlotGameObject>& entry);
    // Removes one entry of that name; an emptied slot closes.
    void remove_item(const std::string& item);
    // Slots in use.
    int slots_count() const;
    const std::vector<boost::shared_ptr<InventorySlotGameObject>>& entries() const { return entries_; }

private:
    std::vector<boost::shared_ptr<InventorySlotGameObject>> entries_;
};

class DiaryGameObject : public popcap_game::logic::BaseGameObject {
public:
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
};

} // namespace orvex::brisvale
