// Where the find-by-name panel's slots stand and where they rest, in slot order.
#pragma once

#include "orvex/brisvale/NecessaryObjectsByNameControl.h"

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

} // namespace panel_test
