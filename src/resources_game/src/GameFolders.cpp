/*
 * Builds the paths under which the game finds its data, language texts, settings, profiles and
 * saved games. Paths returned by reference are put together on the first call and kept, so one
 * that holds the language code keeps the code of that first call. Scene paths go through one table
 * read from the scenario file, which maps a scene's name to its objects folder; the sounds,
 * mini-game and sub-scene paths extend that folder. Names that become a folder are first reduced
 * to a single path component.
 */
#include "orvex/popcap_game/GameFolders.h"

#include "orvex/popcap_game/TextHelpers.h"

#include <m/log.h>
#include <orvex/popcap/paths/AppPaths.h>
#include <orvex/popcap/paths/Language.h>
#include <orvex/popcap/xml/Document.h>

namespace orvex::popcap_game {

namespace {

LogChannel& folder_warnings() {
    static LogChannel channel("game_folders", log_warning);
    return channel;
}

// With the language code "en" this gives "xml_en", which places the texts in "xml_en/en.xml" and
// the default scores in "xml_en/default_scores_en.xml".
const std::string& xml_language_folder() {
    static const std::string folder = "xml_" + popcap::language_code();
    return folder;
}

const std::string objects_root = "data/objects";

} // namespace

const std::string& xml_folder() {
    static const std::string folder = "xml";
    return folder;
}

const std::string& data_folder() {
    static const std::string folder = "data";
    return folder;
}

const std::string& localized_data_folder() {
    static const std::string folder = "data_" + popcap::language_code();
    return folder;
}

const std::string& sub_scenes_folder() {
    static const std::string folder = "sub_scenes";
    return folder;
}

const std::string& logo_folder() {
    static const std::string folder = "data_logo/logo";
    return folder;
}

const std::string& psi_folder() {
    static const std::string folder = data_folder() + "/psi";
    return folder;
}

std::string sounds_folder() { return data_folder() + "/sounds"; }

const std::string& properties_file() {
    static const std::string file = xml_folder() + "/properties.xml";
    return file;
}

const std::string& localized_properties_file() {
    static const std::string file =
        xml_language_folder() + "/properties_" + popcap::language_code() + ".xml";
    return file;
}

const std::string& resources_file() {
    static const std::string file = xml_folder() + "/resources.xml";
    return file;
}

const std::string& language_texts_file() {
    static const std::string file = xml_language_folder() + "/" + popcap::language_code() + ".xml";
    return file;
}

const std::string& scenario_file() {
    static const std::string file = xml_folder() + "/scenario.xml";
    return file;
}

const std::string& user_defined_file() {
    static const std::string file = xml_folder() + "/" + "user_defined" + ".xml";
    return file;
}

const std::string& default_scores_file() {
    static const std::string file =
        xml_language_folder() + "/default_scores_" + popcap::language_code() + ".xml";
    return file;
}

const std::string& profiles_folder() {
    static const std::string folder = popcap::product_path("profiles");
    return folder;
}

const std::string& high_scores_file() {
    static const std::string file = profiles_folder() + "/brisvale.hs";
    return file;
}

// Number 0 is the save without a number: 0 ends in "/game.sav", 2 in "/game2.sav". The user's name
// is flattened first, so a slash in it cannot add a folder level.
std::string save_file_path(const std::string& user_folder, int number) {
    std::string path = profiles_folder() + "/" + safe_folder_name(user_folder) + "/game";
    if (number != 0) path += std::to_string(number);
    return path + ".sav";
}

// Separators and colons become "_", so "a/b:c" turns into "a_b_c". An empty name, "." and ".."
// would name no folder of their own and become "_". A changed name is logged, because the folder
// on disk then differs from the name in the data.
std::string safe_folder_name(const std::string& name) {
    std::string safe = name;
    for (char& c : safe)
        if (c == '/' || c == '\\' || c == ':') c = '_';
    if (safe.empty() || safe == "." || safe == "..") safe = "_";
    if (safe != name)
        ORVEX_LOG(folder_warnings()) << "the name \"" << name << "\" is used as \"" << safe
                                     << "\" in file paths" << std::endl;
    return safe;
}

SceneFolderTable::SceneFolderTable() : SceneFolderTable(scenario_file()) {}

// A file that does not load, or one without the scenes node, leaves the table empty;
// objects_folder() then derives each folder from the scene's name.
SceneFolderTable::SceneFolderTable(const std::string& scenario_path) {
    popcap::xml::Document document;
    if (!document.load(scenario_path)) return;
    const popcap::xml::NodePtr scenes = document.find_node("root/brisvale/scenario/scenes");
    if (!scenes) return;
    for (const popcap::xml::NodePtr& scene : scenes->children) {
        if (!scene) continue;
        std::string folder = safe_folder_name(scene->name);
        // The attribute may span several levels, such as "house/attic", so it is checked as a
        // relative path instead of being flattened. A refused value leaves the folder made from
        // the scene's name in place.
        if (const popcap::xml::Attribute* attribute = scene->attribute("objects_folder")) {
            const std::string value = wstring_to_string(attribute->value);
            if (is_safe_relative_path(value))
                folder = value;
            else
                ORVEX_LOG(folder_warnings()) << "scene " << scene->name << ": objects_folder \""
                                             << value << "\" is not a folder below "
                                             << objects_root << "; the scene's name is used"
                                             << std::endl;
        }
        // The key is the scene's name as written, not the flattened one, because lookups use that
        // name. A repeated scene replaces the earlier entry.
        folders_[scene->name] = objects_root + "/" + folder;
    }
}

std::string SceneFolderTable::objects_folder(const std::string& scene) const {
    auto it = folders_.find(scene);
    if (it != folders_.end()) return it->second;
    return objects_root + "/" + safe_folder_name(scene);
}

// The scenario file is read once, on the first call; later changes to it are not seen.
const SceneFolderTable& scene_folder_table() {
    static const SceneFolderTable table;
    return table;
}

// For a scene "attic" without an objects_folder of its own and a sub-scene "box" the result is
// "data/objects/attic/sub_scenes/box"; an empty sub-scene gives the scene's folder.
std::string scene_data_folder(const std::string& scene, const std::string& sub_scene) {
    std::string folder = scene_folder_table().objects_folder(scene);
    if (!sub_scene.empty()) folder += "/" + sub_scenes_folder() + "/" + safe_folder_name(sub_scene);
    return folder;
}

std::string scene_sounds_folder(const std::string& scene) { return scene_data_folder(scene) + "/sounds"; }

std::string scene_mini_games_folder(const std::string& scene) {
    return scene_data_folder(scene) + "/mini_games";
}

} // namespace orvex::popcap_game
