// The language file's object names ("root/object_names/<scene>/<folder>"),
// which the design mode reads and brings in line with a scene's objects and
// saves: the saved file reads again to exactly those names and needs no
// second change.
#include "fuzz_support.h"

#include "orvex/brisvale/SceneObjectsCreation.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <orvex/popcap/paths/Language.h>
#include <orvex/popcap/xml/Document.h>

#include <boost/make_shared.hpp>

#include <filesystem>
#include <set>

namespace {

namespace bv_game = orvex::brisvale;

const std::string scene = "hall";

// The checks below spell out the names this list leads to: cup, key and vase directly under the
// scene, lamp under "attic". A change here needs the same change there.
bv_game::SceneObjectList scene_objects() {
    bv_game::SceneObjectList objects;
    auto add = [&](const std::string& name, const std::string& folder) {
        auto item = boost::make_shared<bv_game::ItemByNameSceneObject>(name, 0);
        item->set_objects_folder(folder);
        objects.push_back(item);
        return item;
    };
    add("cup", "");
    add("key", "");
    add("lamp", "attic");
    // The pieces of a multi-piece item are named through their owner only.
    auto owner = boost::make_shared<bv_game::MultiItemByNameSceneObject>("vase");
    // The piece is added to the scene list as well as to its owner, so the name reader meets it on
    // its own and still has to leave it out.
    owner->add_piece(add("vase_piece_1", ""));
    objects.push_back(owner);
    return objects;
}

const std::string& file() {
    // Runs once, on the first call: the language is set and its folder made before anything is
    // written to the path. The path is relative, so callers that open the file directly put the
    // scratch folder in front.
    static const std::string path = [] {
        orvex::popcap::set_language_code("en");
        std::filesystem::create_directories(bv::fuzz::scratch() + "/xml_en");
        return "xml_en/en.xml";
    }();
    return path;
}

std::set<std::string> names_in(const orvex::popcap::xml::Document& document, const std::string& path) {
    std::set<std::string> names;
    // A missing node gives an empty set, so the comparison with the expected names fails instead
    // of a null node being read.
    if (const orvex::popcap::xml::NodePtr node = document.find_node(path))
        for (const auto& attribute : node->attributes) names.insert(attribute.name);
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bv::fuzz::scratch_file(file(), bv::fuzz::bytes_of(data, size));
    if (!orvex::popcap::xml::Document().load(file())) return 0;
    const bv_game::SceneObjectList objects = scene_objects();
    bv_game::read_object_names(scene, objects);
    const std::string saved = bv::fuzz::read_back(bv::fuzz::scratch() + "/" + file());
    orvex::popcap::xml::Document document;
    BV_FUZZ_CHECK(document.load(file()));
    // Whole sets are compared, so a leftover name fails as surely as a missing one. With the seed,
    // "old" must go, "key" and "vase" must appear, and "vase_piece_1" must not.
    BV_FUZZ_CHECK(names_in(document, "root/object_names/" + scene) ==
                  (std::set<std::string>{"cup", "key", "vase"}));
    BV_FUZZ_CHECK(names_in(document, "root/object_names/" + scene + "/attic") == std::set<std::string>{"lamp"});
    // The objects are unchanged, so a second pass must leave the file's bytes as they were.
    bv_game::read_object_names(scene, objects);
    BV_FUZZ_CHECK(bv::fuzz::read_back(bv::fuzz::scratch() + "/" + file()) == saved);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    // The scene has a stale name and lacks two; the greeting and the cellar lie outside it.
    write_seed(folder, "names.xml",
               "<root><texts greeting=\"Hello\"/><object_names><hall cup=\"Cup\" old=\"Old\">"
               "<attic lamp=\"Lamp\"/></hall><cellar box=\"Box\"/></object_names></root>");
}
