// A data folder's resource list ("common.xml") as the resource walk reads
// it: every entry it keeps is named below the folder and points below the
// data folders.
#include "fuzz_support.h"

#include <orvex/popcap_game/ResourcesWalker.h>
#include <orvex/popcap_game/TextHelpers.h>

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string root = "data", sub = "objects/hall";
    // Lays out data/objects/hall in the scratch folder, where the list file is then put.
    std::filesystem::create_directories(bv::fuzz::scratch() + "/" + root + "/" + sub);
    bv::fuzz::scratch_file(root + "/" + sub + "/" + orvex::popcap_game::resource_list_file(),
                           bv::fuzz::bytes_of(data, size));
    // The root is a relative path, while the list was written below scratch(). The walk finds it
    // only when the scratch folder is the working directory.
    orvex::popcap_game::ResourcesWalker walker(root);
    walker.walk(sub, "", "*");
    for (const orvex::popcap_game::ResourceInfo& info : walker.list()) {
        // Compares the first 13 characters with "objects/hall/". The closing slash matters:
        // without it a name below "objects/hallway" would pass too.
        BV_FUZZ_CHECK(info.name.compare(0, sub.size() + 1, sub + "/") == 0);
        BV_FUZZ_CHECK(orvex::popcap_game::is_safe_relative_path(info.path));
        BV_FUZZ_CHECK(info.kind >= orvex::popcap_game::resource_none &&
                      info.kind <= orvex::popcap_game::resource_music);
    }
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    // Mixes pictures, a font, a model, sounds and music with the entry "up", whose path climbs out
    // of the data folder, the case the path check is for.
    write_seed(folder, "common.xml",
               "<root><objects back=\"data/objects/hall/back.png\" font=\"data/fonts/main.txt\" "
               "spin=\"data/objects/hall/spin.a3d\"/>"
               "<delay_load_objects far=\"data/objects/hall/far.jpg\" up=\"../../etc/passwd\"/>"
               "<sounds click=\"data/sounds/click.ogg\" hall_music=\"data/music/hall_music.ogg\"/>"
               "<delay_load_sounds door=\"data/sounds/door.wav\"/></root>");
}
