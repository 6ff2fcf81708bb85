// The inventory panel's slot spots written as its settings in the common
// level data ("slots_count" and "slots/slot_<n>" of the panel node), registered
// over xml/properties.xml when the selecter has none yet: a panel made
// afterwards builds them, one made before over the same data rebuilds them.
#pragma once

#include "../kit/ScratchFolder.h"

#include <m/geometry.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/properties/Properties.h>

#include <memory>
#include <string>
#include <vector>

namespace inventory_slots_test {

inline void write_inventory_slots(const std::vector<orvex::math::Point2<int>>& positions,
                                  orvex::math::Dimensions2<int> size) {
    namespace pc = orvex::popcap;
    if (pc::PropertyManagerSelecter* selecter = pc::PropertyManagerSelecter::instance();
        selecter && !selecter->find(pc::common_property_manager_id))
        selecter->register_property_manager(pc::common_property_manager_id, "xml/properties.xml");
    const std::string panel = "root/gui/interface/inventory";
    const auto set = [](pc::PopCapPropertyHolder& holder, const char* name, const std::string& text) {
        if (orvex::properties::Property* p = holder.find_or_create_property(name, text)) p->set_value(text);
    };
    for (std::size_t i = 0; i < positions.size(); ++i) {
        pc::PopCapPropertyHolder slot(panel + "/slots/slot_" + std::to_string(i + 1), pc::common_property_manager_id);
        set(slot, "position", std::to_string(positions[i].x) + "; " + std::to_string(positions[i].y));
        set(slot, "dimensions", std::to_string(size.width) + "; " + std::to_string(size.height));
    }
    // A changed count rebuilds the spots from the slots just written.
    pc::PopCapPropertyHolder node(panel, pc::common_property_manager_id);
    set(node, "slots_count", "0");
    set(node, "slots_count", std::to_string(positions.size()));
}

// The folder of the common data's file, kept to the end of the process: a
// selecter still held then saves the file as it goes.
inline const std::string& common_data_folder() {
    // Never destroyed, so never removed before the end: removed at exit.
    static const test_kit::ScratchFolder* const made = [] {
        const auto* scratch = new test_kit::ScratchFolder("common_data");
        test_kit::remove_at_exit(scratch->path());
        return scratch;
    }();
    static const std::string folder = made->path();
    return folder;
}

// A selecter with empty common data, installed for its life, for tests and
// benchmarks without a data folder: its file, not there at first, is saved
// into a scratch folder.
struct EmptyCommonData {
    EmptyCommonData() {
        namespace pc = orvex::popcap;
        const std::string file = common_data_folder() + "/properties.xml";
        pc::PropertyManagerSelecter::set_instance(std::make_shared<pc::PropertyManagerSelecter>());
        pc::PropertyManagerSelecter::instance()->register_property_manager(pc::common_property_manager_id, file);
    }
    ~EmptyCommonData() { orvex::popcap::PropertyManagerSelecter::set_instance(nullptr); }
    EmptyCommonData(const EmptyCommonData&) = delete;
    EmptyCommonData& operator=(const EmptyCommonData&) = delete;
};

} // namespace inventory_slots_test
