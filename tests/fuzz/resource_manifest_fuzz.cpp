// The resource manifest ("xml/resources.xml") as the skin reads it: its
// records and groups, then each group loaded (its files are missing here, so
// every record's failure path runs too).
#include "fuzz_support.h"

#include "orvex/popcap/resources/ResourceManifest.h"

#include <set>

namespace {

// The ids the groups are opened with, as the text spells them.
std::set<std::string> group_ids(std::string_view text) {
    std::set<std::string> ids;
    for (std::size_t at = text.find("<Resources"); at != std::string_view::npos && ids.size() < 8;
         at = text.find("<Resources", at + 1)) {
        const std::size_t id = text.find("id=\"", at);
        if (id == std::string_view::npos) break;
        const std::size_t end = text.find('"', id + 4);
        if (end == std::string_view::npos) break;
        ids.insert(std::string(text.substr(id + 4, end - id - 4)));
    }
    return ids;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = bv::fuzz::bytes_of(data, size);
    const std::string path = bv::fuzz::scratch_file("resources.xml", text);
    Sexy::ResourceManager manager;
    if (!manager.parse_manifest_file(path)) {
        BV_FUZZ_CHECK(manager.has_failed() && !manager.error_text().empty());
        return 0;
    }
    for (const std::string& id : group_ids(text)) {
        manager.load_group(id);
        manager.clear_failure();
    }
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    write_seed(folder, "manifest.xml",
               "<?xml version=\"1.0\"?><ResourceManifest>"
               "<Resources id=\"Init\"><SetDefaults path=\"data/gui\" idprefix=\"IMAGE_\"/>"
               "<Image id=\"back\" path=\"back\" alphaimage=\"back_a\"/>"
               "<Image id=\"grid\" path=\"grid\" alphagrid=\"grid_a\" rows=\"2\" cols=\"3\"/>"
               "<Sound id=\"click\" path=\"click\"/><Font id=\"font\" path=\"!sys:DejaVu Sans\" size=\"12\" bold=\"true\"/>"
               "</Resources><Resources id=\"Game\"><Image id=\"cup\" path=\"cup.png\" nopal=\"true\"/></Resources>"
               "</ResourceManifest>");
}
