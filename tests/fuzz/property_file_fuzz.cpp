// Property files (levels, "xml/properties.xml"): what loads is saved as a
// designer's edit would be and loaded again to the same sets and values.
#include "fuzz_support.h"

#include "orvex/popcap/PopCapPropertyManager.h"
#include "orvex/properties/Properties.h"

#include <map>
#include <vector>

namespace {

using Sets = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

// The sets and properties a save writes, in order.
Sets saved_contents(const orvex::popcap::PopCapPropertyManager& manager) {
    Sets sets;
    for (const auto& set : manager.sets())
        for (const auto& p : set->property_list())
            if (!p->is_unsaved() && !p->follows_base()) sets[set->name()].emplace_back(p->name(), p->value());
    return sets;
}

bool load(orvex::popcap::PopCapPropertyManager& manager, const std::string& path) {
    return bv::fuzz::reads([&] { manager.load_file(path); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = bv::fuzz::scratch_file("input.xml", bv::fuzz::bytes_of(data, size));
    orvex::popcap::PopCapPropertyManager manager;
    if (!load(manager, path)) return 0;
    const std::string saved = bv::fuzz::scratch() + "/saved.xml";
    manager.save_file(saved);
    orvex::popcap::PopCapPropertyManager again;
    BV_FUZZ_CHECK(load(again, saved));
    // A set whose name cannot be an element is left out of the save.
    const Sets before = saved_contents(manager), after = saved_contents(again);
    for (const auto& [name, properties] : after) {
        auto it = before.find(name);
        BV_FUZZ_CHECK(it != before.end() && it->second == properties);
    }
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    write_seed(folder, "level.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n  <common>\n    <params speed=\"1.50\" "
               "name=\"hall\"/>\n  </common>\n  <list>\n    <item. x=\"1\"/>\n    <item. x=\"2\"/>\n"
               "  </list>\n</root>\n");
}
