// The inventory panel as the game core's show controller sees it: a control
// with slot spots and a hit test of the cursor.
#pragma once

#include <orvex/popcap/Control.h>

#include <vector>

namespace orvex::brisvale {

class InventoryGameObject;

class InventoryControl : public popcap::Control {
public:
    InventoryControl() = default;
    ~InventoryControl() override;

    // The slot spots, relative to the control.
    void set_slots(std::vector<math::Point2<int>> slots) { slots_ = std::move(slots); }
    int slot_count() const { return static_cast<int>(slots_.size()); }
    // Slot n modulo the count; (0, 0) without slots.
    math::Point2<int> slot_position(int n) const;
    // Every slot's size; (0, 0) until set.
    void set_slot_dimensions(math::Dimensions2<int> size) { slot_size_ = size; }
    math::Dimensions2<int> slot_dimensions(int /*n*/) const { return slot_size_; }
    // Where the item of slot n is drawn: the slot's place.
    math::Point2<int> item_position(int n) const { return slot_position(n); }
    // Whether the cursor is over the panel.
    virtual bool cursor_over() const { return false; }

    InventoryGameObject* inventory() const { return inventory_; }
    void set_inventory(InventoryGameObject* inventory) { inventory_ = inventory; }

private:
    std::vector<math::Point2<int>> slots_;
    math::Dimensions2<int> slot_size_{0, 0};
    InventoryGameObject* inventory_ = nullptr;
};

} // namespace orvex::brisvale
