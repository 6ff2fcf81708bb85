// Entries of the inventory: one game object per carried item, with what the
// item does there: actions when it joins the bar, per-state click actions,
// and the use, over and leave actions of the item in the hand per target.
#pragma once

#include "orvex/brisvale/InventoryItemSceneObject.h"
#include "orvex/brisvale/ItemsByType.h"

#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <map>
#include <memory>
#include <string>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class InventorySlotGameObject : public popcap_game::logic::BaseGameObject {
public:
    using ActionMap = std::map<std::string, ActionList>;
    // The settings of one target of the use, over or leave lists.
    struct UseTarget {
        bool remove_after_use = true;
        bool need_fly_back = true;
        bool remove_from_inventory = false;
        std::string over_object_cursor = "normal";
        std::shared_ptr<popcap::PopCapPropertyHolder> holder;
    };
    using TargetMap = std::map<std::string, UseTarget>;

    InventorySlotGameObject() = default;
    ~InventorySlotGameObject() override;

    // u32 version 0, the state.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // Reads the state's click list again after a state change.
    void on_update(float seconds) override;
    // Binds the take, state, use, over and leave data of the item's node.
    void on_game_attached() override;
    void on_game_detached() override;

    // The scene whose level data holds the item (the holders' manager).
    virtual std::string scene_name() const = 0;
    virtual std::string objects_folder() const = 0;
    virtual std::string item_name() const = 0;
    virtual std::string slot_name() const = 0;

    const std::string& state() const { return state_; }
    // The click list follows at the next update.
    void set_state(const std::string& state);

    const ActionList& take_actions() const { return take_actions_; }
    const ActionList& click_actions() const { return click_actions_; }
    // Per target name, "default" and "any_click" included.
    const ActionMap& use_actions() const { return use_actions_; }
    const ActionMap& over_actions() const { return over_actions_; }
    const ActionMap& leave_actions() const { return leave_actions_; }
    const TargetMap& use_targets() const { return use_targets_; }
    const TargetMap& over_targets() const { return over_targets_; }
    const TargetMap& leave_targets() const { return leave_targets_; }

    // Sets a target's actions and settings by hand, without level data.
    void set_use_target(const std::string& name, ActionList actions, UseTarget settings);
    void set_use_target(const std::string& name, ActionList actions) {
        set_use_target(name, std::move(actions), UseTarget());
    }
    void set_over_actions(const std::string& name, ActionList actions) { over_actions_[name] = std::move(actions); }
    void set_leave_actions(const std::string& name, ActionList actions) { leave_actions_[name] = std::move(actions); }

    // True without a use target of that name, else remove after use or
    // remove from inventory.
    bool hand_emptied_after_use(const std::string& target) const;
    // True without a use target, else fly back and remove after use and not
    // removed from the inventory.
    bool flies_back_after_use(const std::string& target) const;
    // Remove from inventory; false without a use target.
    bool removed_after_use(const std::string& target) const;

    // The item's node in the level data of its scene.
    std::string item_path() const;

private:
    void read_states();
    void read_use_targets(const std::string& objects);
    void read_plain_targets(const std::string& objects, const std::string& node, TargetMap& targets,
                            ActionMap& actions);

    std::string state_ = "normal";
    ActionMap use_actions_;
    ActionMap over_actions_;
    ActionMap leave_actions_;
    ActionList click_actions_;
    ActionList take_actions_;
    bool state_changed_ = false;
    TargetMap use_targets_;
    TargetMap over_targets_;
    TargetMap leave_targets_;
    std::shared_ptr<popcap::PopCapPropertyHolder> use_holder_;
    std::shared_ptr<popcap::PopCapPropertyHolder> over_holder_;
    std::shared_ptr<popcap::PopCapPropertyHolder> leave_holder_;
    std::shared_ptr<popcap::PopCapPropertyHolder> state_holder_;
    std::shared_ptr<popcap::PopCapPropertyHolder> take_holder_;
};

using InventorySlotGameObjectPtr = boost::shared_ptr<InventorySlotGameObject>;

// The entry of one inventory item of a scene.
class InventoryItemGameObject : public InventorySlotGameObject {
public:
    InventoryItemGameObject() = default;
    // The scene is the one that holds the item now.
    explicit InventoryItemGameObject(const InventoryItemSceneObjectPtr& item);
    // The entry of a new item of that name, in no scene.
    explicit InventoryItemGameObject(const std::string& item_name);
    ~InventoryItemGameObject() override;

    // u32 version 0, the slot record, the scene, the item as a reference.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    std::string scene_name() const override { return scene_; }
    std::string objects_folder() const override;
    std::string item_name() const override;
    std::string slot_name() const override;

    const InventoryItemSceneObjectPtr& item() const { return item_; }

private:
    std::string scene_;
    InventoryItemSceneObjectPtr item_;
};

using InventoryItemGameObjectPtr = boost::shared_ptr<InventoryItemGameObject>;

// The entry of an item of the common scene, which may travel between scenes.
class GlobalInventoryItemGameObject : public InventoryItemGameObject {
public:
    GlobalInventoryItemGameObject() = default;
    explicit GlobalInventoryItemGameObject(const InventoryItemSceneObjectPtr& item)
        : InventoryItemGameObject(item) {}
    // The entry of a new global item of that name, in no scene.
    explicit GlobalInventoryItemGameObject(const std::string& item_name);
    ~GlobalInventoryItemGameObject() override;
    // u32 version 0, then the item entry's record.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    std::string scene_name() const override;
};

// The counter slot of a collect-by-type kind: it shows the kind's record.
class InventoryItemsByTypeGameObject : public InventorySlotGameObject {
public:
    InventoryItemsByTypeGameObject() = default;
    InventoryItemsByTypeGameObject(std::string scene, ItemsByTypePtr record)
        : scene_(std::move(scene)), record_(std::move(record)) {}
    ~InventoryItemsByTypeGameObject() override;

    // u32 version 0, the slot record, the scene, the record as a reference.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    std::string scene_name() const override { return scene_; }
    std::string objects_folder() const override { return {}; }
    std::string item_name() const override { return record_ ? record_->type_name() : std::string(); }
    std::string slot_name() const override { return item_name(); }

    const ItemsByTypePtr& record() const { return record_; }

private:
    std::string scene_;
    ItemsByTypePtr record_;
};

// "take_inventory_item": the entry that joined the bar.
struct InventoryEntryAction : popcap_game::logic::BaseAction {
    InventoryEntryAction(popcap_game::logic::ActionId id, InventorySlotGameObjectPtr e)
        : BaseAction(id), entry(std::move(e)) {}
    InventorySlotGameObjectPtr entry;
};

// "take_item_from_inventory": the entry the player takes into the hand.
struct InventoryItemAction : popcap_game::logic::BaseAction {
    InventoryItemAction(popcap_game::logic::ActionId id, InventoryItemGameObjectPtr i)
        : BaseAction(id), item(std::move(i)) {}
    InventoryItemGameObjectPtr item;
};

} // namespace orvex::brisvale
