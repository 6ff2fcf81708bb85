// The inventory panel as the game core's show controller sees it: a placed
// rectangle with slot spots and a hit test.
#pragma once

#include <m/geometry.h>

#include <vector>

namespace orvex::brisvale {

class InventoryGameObject;

class InventoryControl {
public:
    InventoryControl() = default;
    InventoryControl(const InventoryControl&) = delete;
    InventoryControl& operator=(const InventoryControl&) = delete;
    virtual ~InventoryControl();

    math::Point2<int> position() const { return position_; }
    math::Dimensions2<int> dimensions() const { return dimensions_; }
    void move(math::Point2<int> position) { position_ = position; }
    void resize(math::Dimensions2<int> dimensions) { dimensions_ = dimensions; }

    // The slot spots, relative to the control.
    void set_slots(std::vector<math::Point2<int>> slots) { slots_ = std::move(slots); }
    int slot_count() const { return static_cast<int>(slots_.size()); }
    // Slot n modulo the count; (0, 0) without slots.
    math::Point2<int> slot_position(int n) const;
    // Whether the cursor is over the panel.
    virtual bool cursor_over() const { return false; }

    InventoryGameObject* inventory() const { return inventory_; }
    void set_inventory(InventoryGameObject* inventory) { inventory_ = inventory; }

private:
    math::Point2<int> position_{0, 0};
    math::Dimensions2<int> dimensions_{0, 0};
    std::vector<math::Point2<int>> slots_;
    InventoryGameObject* inventory_ = nullptr;
};

} // namespace orvex::brisvale
