// bv_coverage: fails naming every action type, condition type, object type,
// mini-game type and dialog spot kind the code knows that the demo's packed
// data, in any of its languages, never uses, unless the exceptions file lists
// it with a reason.
//
//     bv_coverage --packages build/bin/packages --exceptions tools/coverage/exceptions.txt [--list]
#include "DemoCoverage.h"
#include "GameData.h"

#include <orvex/brisvale/ActionConditions.h>
#include <orvex/brisvale/EnumActions.h>
#include <orvex/brisvale/MiniGameSceneObjects.h>
#include <orvex/brisvale/SceneObjectsCreation.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/LayerPositions.h>
#include <orvex/popcap_game/ResourcesWalker.h>
#include <orvex/popcap_game/gui/DialogPage.h>
#include <paklib/PakInterface.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace fs = std::filesystem;
using namespace coverage;

namespace {

// Fills all five kinds, which main relies on when it calls at() for each of them.
coverage::Catalogues code_catalogues() {
    Catalogues known;
    // The reference stays valid while other kinds are added, since inserting into a std::map does
    // not move its elements.
    std::vector<std::string>& actions = known[Kind::action];
    actions = orvex::brisvale::catalogue_action_types();
    // Two sources feed the action names. Those already present are skipped, so that a shared name
    // is neither counted nor reported twice.
    for (const std::string& name : orvex::brisvale::design_action_type_names())
        if (std::find(actions.begin(), actions.end(), name) == actions.end()) actions.push_back(name);
    known[Kind::condition] = orvex::brisvale::condition_type_names();
    known[Kind::object] = orvex::brisvale::scene_object_type_names();
    known[Kind::mini_game] = orvex::brisvale::mini_game_type_names();
    known[Kind::spot] = orvex::popcap_game::gui::dialog_spot_kinds();
    return known;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The file names of the packed folder matching the pattern, lower case.
std::vector<std::string> packed_files(const std::string& folder, const std::string& pattern) {
    // Each result carries the folder in front, ready to be passed to GameData::xml. No match gives
    // an empty list, not an error.
    std::vector<std::string> names;
    paklib::FindData data;
    const paklib::FindHandle handle = pak_find_first((folder + "/" + pattern).c_str(), &data);
    if (handle == paklib::invalid_find_handle) return names;
    // The first search call has already filled data, so the entry is handled before the next one
    // is asked for.
    do {
        if (!(data.attributes & paklib::file_attribute_directory)) names.push_back(folder + "/" + lower(data.file_name));
    } while (pak_find_next(handle, &data));
    pak_find_close(handle);
    // Sorting fixes the order in which documents are read, and with it which place is recorded as
    // a name's first use.
    std::sort(names.begin(), names.end());
    return names;
}

// The languages the packages ship: a folder "xml_<code>" each, in order.
std::vector<std::string> packed_languages() {
    // The set removes repeats and sorts the codes, so the result does not depend on the order of
    // entries in the packages.
    std::set<std::string> codes;
    paklib::FindData data;
    const paklib::FindHandle handle = pak_find_first("xml_*", &data);
    if (handle == paklib::invalid_find_handle) return {};
    do {
        const std::string name = lower(data.file_name);
        // "xml_de" gives "de"; the length test drops a folder called just "xml_", which would give
        // an empty code.
        if ((data.attributes & paklib::file_attribute_directory) && name.size() > 4) codes.insert(name.substr(4));
    } while (pak_find_next(handle, &data));
    pak_find_close(handle);
    return {codes.begin(), codes.end()};
}

// The scene's objects as the builder finds them in any of the languages: each
// resource directly in the scene's folder or directly in one of its sub-scene
// folders, in the common data folder or in a language's twin of it.
std::vector<FolderObject> folder_objects(const std::string& scene, const std::vector<std::string>& languages) {
    namespace game = orvex::popcap_game;
    const std::string common = game::scene_data_folder(scene);
    // The common folder comes first and has an empty origin. As the first root to hold an object
    // claims it, a language folder adds only what the common one and the languages before it lack.
    std::vector<std::pair<std::string, std::string>> roots{{common, ""}};
    for (const std::string& code : languages) {
        const std::string folder = game::data_folder() + "_" + code;
        roots.emplace_back(game::replace_folder_prefix(common, game::data_folder(), folder), folder);
    }
    // Layer positions by sub-scene, loaded once on first need; the empty key stands for the scene
    // itself.
    std::map<std::string, game::LayerPositions> layers;
    std::vector<FolderObject> objects;
    std::set<std::string> seen;
    const std::string sub_prefix = game::sub_scenes_folder() + "/";
    for (const auto& [root, origin] : roots) {
        game::ResourcesWalker walker(root);
        walker.walk("", game::layer_positions_file(), "*");
        for (const game::ResourceInfo& info : walker.list()) {
            FolderObject object;
            object.name = info.name;
            object.origin = origin;
            // With the prefix "sub_scenes/", the name "sub_scenes/desk/lamp" has its next slash at
            // 15 and splits into the sub-scene "desk" and the object "lamp".
            if (info.name.compare(0, sub_prefix.size(), sub_prefix) == 0) {
                const std::size_t slash = info.name.find('/', sub_prefix.size());
                // A resource lying beside the sub-scene folders belongs to none of them.
                if (slash == std::string::npos) continue;
                object.sub_scene = info.name.substr(sub_prefix.size(), slash - sub_prefix.size());
                object.name = info.name.substr(slash + 1);
            }
            // Runs after the sub-scene part has been cut off, so a slash still present means the
            // resource lies in a deeper folder and is not an object.
            if (object.name.find('/') != std::string::npos) continue;
            // The sub-scene is part of the key, so a "lamp" in the scene and one in its "desk" are
            // two objects, while the same lamp in a language's twin is a repeat.
            if (!seen.insert(object.sub_scene + "/" + object.name).second) continue;
            auto layer = layers.find(object.sub_scene);
            if (layer == layers.end()) {
                layer = layers.emplace(object.sub_scene, game::LayerPositions()).first;
                // Loaded from the scene's common folder even when the object was found under a
                // language root.
                layer->second.load(game::scene_data_folder(scene, object.sub_scene), true);
            }
            orvex::popcap_game::NamedProperties record;
            // Without a record, or with one that has no "object_type", layer_type stays unset and
            // collect_scene_objects goes on to its default.
            if (std::string type; layer->second.find(object.name, record) && record.get_param("object_type", type))
                object.layer_type = type;
            objects.push_back(std::move(object));
        }
    }
    return objects;
}

// Returns 2, so that a script can tell a wrong call or unreadable input paths from a failed check,
// which exits with 1.
int usage_error(const char* what) {
    std::cerr << "bv_coverage: " << what << "\n"
              << "usage: bv_coverage --packages DIR --exceptions FILE [--list]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    fs::path packages, exceptions_file;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last, without its value, fails this test and ends up in the
        // unknown-argument branch.
        if (arg == "--packages" && i + 1 < argc)
            packages = argv[++i];
        else if (arg == "--exceptions" && i + 1 < argc)
            exceptions_file = argv[++i];
        else if (arg == "--list")
            list = true;
        else
            return usage_error(("unknown argument " + arg).c_str());
    }
    if (packages.empty() || exceptions_file.empty()) return usage_error("--packages and --exceptions are needed");

    walkthrough::GameData data(packages, 1024, 768);
    // A folder without any package is refused here; otherwise the run would go on with no data to
    // read.
    if (data.mounted() == 0) return usage_error(("no packages in " + packages.string()).c_str());
    std::ifstream in(exceptions_file);
    if (!in) return usage_error(("cannot read " + exceptions_file.string()).c_str());
    std::stringstream text;
    text << in.rdbuf();

    const Catalogues known = code_catalogues();
    Usage usage;
    // Every language the demo ships is read, not only the one chosen: a use
    // only one language's data holds counts, and its damaged files are found.
    const std::vector<std::string> languages = packed_languages();
    if (languages.empty()) {
        std::cerr << "bv_coverage: the packages hold no language folder (xml_<code>)\n";
        return 1;
    }
    std::vector<std::string> documents = packed_files("xml/levels", "*.xml");
    // This name and the per-language ones below are fixed, not searched for, so the absence of any
    // of them stops the run. Level files are listed from the packages instead.
    documents.push_back("xml/properties.xml");
    // For "de" this adds xml_de/properties_de.xml, xml_de/de.xml and xml_de/default_scores_de.xml.
    for (const std::string& code : languages)
        for (const std::string& name : {"properties_" + code, code, "default_scores_" + code})
            documents.push_back("xml_" + code + "/" + name + ".xml");
    for (const std::string& file : documents) {
        const pugi::xml_document* document = data.xml(file);
        // Stops at once instead of skipping the file: names used only there would otherwise be
        // reported as never used.
        if (!document) {
            std::cerr << "bv_coverage: " << file << " is missing or not well-formed\n";
            return 1;
        }
        collect_document(document->document_element(), file, known, usage);
    }
    const pugi::xml_document* scenario = data.xml("xml/scenario.xml");
    if (!scenario) {
        std::cerr << "bv_coverage: xml/scenario.xml is missing or not well-formed\n";
        return 1;
    }
    // If one of these elements is missing, the chain yields a null node and the loop has no scenes
    // to visit. Comments between scenes are skipped by the type test.
    for (const pugi::xml_node& scene : scenario->document_element().child("brisvale").child("scenario").child("scenes")) {
        if (scene.type() != pugi::node_element) continue;
        const std::string name = scene.name();
        const std::string file = "xml/levels/" + name + ".xml";
        const pugi::xml_document* level = data.xml(file);
        // A scene without a level file is not an error here: the null node makes each of its
        // objects take the layer record's type or the default.
        collect_scene_objects(name, level ? level->document_element() : pugi::xml_node(), folder_objects(name, languages), file,
                              known, usage);
    }

    // Has to follow both collecting loops, since an exception is judged against the complete
    // usage.
    const Report report = check(known, usage, parse_exceptions(text.str()));
    for (Kind kind : all_kinds) {
        const auto [used, excepted] = report.counts.at(kind);
        std::cout << kind_word(kind) << ": " << used << " used, " << excepted << " excepted, of "
                  << known.at(kind).size() << "\n";
        if (!list) continue;
        for (const std::string& name : known.at(kind)) {
            // operator[] adds an empty map for a kind the data never uses, so the lookup below
            // just finds nothing; this is also why usage is not const.
            const auto& used_of_kind = usage.used[kind];
            const auto found = used_of_kind.find(name);
            std::cout << "  " << (found != used_of_kind.end() ? "used     " : "not used ") << name;
            if (found != used_of_kind.end()) std::cout << "  (" << found->second << ")";
            std::cout << "\n";
        }
    }
    // Failures go to the error stream and the counts to standard output, so the two can be
    // redirected apart. A single failure is enough for exit code 1.
    for (const std::string& failure : report.failures) std::cerr << "bv_coverage: " << failure << "\n";
    return report.failures.empty() ? 0 : 1;
}
