// Inventory items in a scene: clickable pictures the player can put into the
// inventory. An item decides whether it may be taken now and announces a
// successful click with "click_inventory_item"; otherwise it runs its
// can't-take actions.
#pragma once

#include "orvex/brisvale/MaterialSceneObject.h"

#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class InventoryItemSceneObject : public MaterialSceneObject {
public:
    InventoryItemSceneObject() = default;
    // The slot name starts as the object's name.
    InventoryItemSceneObject(const std::string& name, std::int32_t deep_level);
    ~InventoryItemSceneObject() override;

    // u32 version 0, the material record, the slot name.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // Binds "slot_name", the "/can_take" conditions and the
    // "/cant_take_actions" list.
    void on_game_attached() override;
    void on_game_detached() override;
    // The material click; then "click_inventory_item" when it may be taken,
    // else its can't-take actions.
    void on_lb_down(math::Point2<int> point) override;
    std::string default_cursor() const override { return "active_object"; }

    // Its conditions hold and the inventory has no not-takeable mark for its
    // name. Without an inventory in the game the conditions alone answer.
    virtual bool can_take() const;
    // Runs the can't-take actions for its scene; true when one ran.
    bool run_cant_take_actions();

    const std::string& slot_name() const { return slot_name_; }
    void set_slot_name(std::string name) { slot_name_ = std::move(name); }
    const std::string& can_take_conditions() const { return can_take_conditions_; }
    const ActionList& cant_take_actions() const { return cant_take_actions_; }

private:
    std::string slot_name_;
    ActionList cant_take_actions_;
    std::shared_ptr<popcap::PopCapPropertyHolder> cant_take_holder_;
    std::string can_take_conditions_;
    std::shared_ptr<popcap::PopCapPropertyHolder> can_take_holder_;
};

using InventoryItemSceneObjectPtr = boost::shared_ptr<InventoryItemSceneObject>;

// An item the inventory keeps across scenes (as a global entry).
class GlobalInventoryItemSceneObject : public InventoryItemSceneObject {
public:
    using InventoryItemSceneObject::InventoryItemSceneObject;
    ~GlobalInventoryItemSceneObject() override;
    // u32 version 0, then the inventory item record.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
};

// An invisible carrier of the quest code that the zoomed computer's keypad
// expects.
class PasswordHolderSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    PasswordHolderSceneObject() = default;
    explicit PasswordHolderSceneObject(std::string code) : code_(std::move(code)) {}
    ~PasswordHolderSceneObject() override;
    // u32 version 0, the code.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    const std::string& code() const { return code_; }

private:
    std::string code_;
};

// A printed note: put into a scene that has no password holder, it adds one
// carrying the quest code.
class NotePadPrintPasswordHolderSceneObject : public InventoryItemSceneObject {
public:
    using InventoryItemSceneObject::InventoryItemSceneObject;
    ~NotePadPrintPasswordHolderSceneObject() override;
    // u32 version 0, then the inventory item record.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    void on_added() override;
};

// The quest code: the configuration value "game/@quest_code" when it is five
// decimal digits, else the built-in default (logged).
std::string quest_code();

// The first object of the scene, in scene order, that is an inventory item
// of that name; empty when none.
InventoryItemSceneObjectPtr find_inventory_item_scene_object(const popcap_game::logic::BaseScene& scene,
                                                             const std::string& name);

} // namespace orvex::brisvale
