// Where the find-by-name panel's slots stand and where they rest, in slot order.
#pragma once

#include "orvex/brisvale/NecessaryObjectsByNameControl.h"

#include <orvex/popcap/Events.h>

#include <cstdint>
#include <vector>

namespace panel_test {

inline std::vector<int> slot_xs(const orvex::brisvale::NecessaryObjectsByNameControl& panel) {
    std::vector<int> out;
    for (std::uint32_t i = 0; i < panel.slots_count(); ++i) out.push_back(panel.slot(i)->position().x);
    return out;
}

inline std::vector<int> slot_target_xs(const orvex::brisvale::NecessaryObjectsByNameControl& panel) {
    std::vector<int> out;
    for (std::uint32_t i = 0; i < panel.slots_count(); ++i) out.push_back(panel.slot_target(i).target_x);
    return out;
}

// The player's press on the middle of the slot, the cursor moved there
// first; whether the panel took it.
inline bool press_slot(orvex::brisvale::NecessaryObjectsByNameControl& panel, orvex::popcap::Input& input,
                       std::uint32_t index) {
    const auto& slot = *panel.slot(index);
    const auto at = panel.absolute_position();
    input.set_cursor_position({at.x + slot.position().x + slot.size().width / 2,
                               at.y + slot.position().y + slot.size().height / 2});
    orvex::popcap::PositionEvent move(&input, {0, 0});
    panel.process_event(move);
    orvex::popcap::SelectPressEvent press(&input);
    return panel.process_event(press);
}

} // namespace panel_test
