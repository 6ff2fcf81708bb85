#include "orvex/brisvale/InventoryControl.h"

namespace orvex::brisvale {

InventoryControl::~InventoryControl() = default;

math::Point2<int> InventoryControl::slot_position(int n) const {
    if (slots_.empty()) return {0, 0};
    const int count = static_cast<int>(slots_.size());
    return slots_[static_cast<std::size_t>(((n % count) + count) % count)];
}

} // namespace orvex::brisvale
