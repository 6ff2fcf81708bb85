// A scene folder's "layer_positions.xml" as a scene reads it: the layer
// table with and without shadows merged, then the scene's objects made from
// its layers. The merged table is the plain one without its shadow entries.
#include "fuzz_support.h"

#include "orvex/brisvale/SceneObjectsCreation.h"

#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/LayerPositions.h>

#include <filesystem>

namespace {

using orvex::popcap_game::LayerPositions;

// True for names that end in "_shadow", the bare suffix included. The size test comes first
// because the subtraction would wrap on a shorter name. "cup_shadow" has 10 characters and the
// suffix 7, so the compare starts at 3.
bool is_shadow(const std::string& name) {
    const std::string suffix = "_shadow";
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string scene = "fuzz_scene";
    const std::string folder = orvex::popcap_game::scene_data_folder(scene);
    std::filesystem::create_directories(bv::fuzz::scratch() + "/" + folder);
    bv::fuzz::scratch_file(folder + "/" + orvex::popcap_game::layer_positions_file(), bv::fuzz::bytes_of(data, size));
    LayerPositions plain, merged;
    const bool read = plain.load(folder, false);
    // Merging shadows may change what the table holds but not whether the file reads, so both
    // loads have to agree. After a failed load both tables must be empty.
    BV_FUZZ_CHECK(merged.load(folder, true) == read);
    if (!read) {
        BV_FUZZ_CHECK(plain.table().empty() && merged.table().empty());
        return 0;
    }
    std::vector<std::string> names;
    for (const auto& [name, entry] : plain.table()) {
        if (is_shadow(name)) {
            BV_FUZZ_CHECK(!merged.table().count(name));
            continue;
        }
        BV_FUZZ_CHECK(merged.table().count(name));
        // This is a copy, so the erase below leaves the merged table untouched. "shadow_offset" is
        // dropped from both sides as the one parameter allowed to differ.
        auto params = merged.table().at(name).params();
        params.erase("shadow_offset");
        auto expected = entry.params();
        expected.erase("shadow_offset");
        BV_FUZZ_CHECK(params == expected);
        names.push_back(name);
    }
    // Each plain name was found in the merged table above, so equal counts prove that merging
    // added no entry of its own. This has to run before the list is cut to 64.
    BV_FUZZ_CHECK(merged.table().size() == names.size());
    if (names.size() > 64) names.resize(64);
    orvex::brisvale::MultiPieceMap multi;
    orvex::brisvale::DynamicPieceMap dynamic;
    orvex::brisvale::CatStageList stages;
    orvex::brisvale::SceneObjectList objects;
    // A layer may yield no object, so the list may be shorter than the names but not longer.
    orvex::brisvale::create_scene_object(names, scene, multi, dynamic, stages, objects);
    BV_FUZZ_CHECK(objects.size() <= names.size());
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    // Covers a shadow with its owner (cup), a shadow without one and a position that is not
    // numeric. Of the seven layers, five are left once the two shadows are taken out.
    write_seed(folder, "layers.xml",
               "<root>"
               "<Back position=\"0, 0\" deep_level=\"0\" visible=\"true\" alpha=\"0.5\"/>"
               "<cup position=\"120, 340\" deep_level=\"3\" object_type=\"item_by_name\" group=\"kitchen\"/>"
               "<cup_shadow position=\"124, 346\"/><lone_shadow position=\"1, 1\"/>"
               "<chest position=\"10, 20\" object_type=\"container\"><container items=\"cup; key\"/></chest>"
               "<owl object_type=\"phantom_owner\" position=\"x, y\"/>"
               "<key object_type=\"item_by_type\" type_name=\"keys\" draw_mode=\"additive\"/>"
               "</root>");
}
