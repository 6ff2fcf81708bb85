// Where the game's data and player files lie. Most names are made once, on
// first use; the language-dependent ones keep the language of that first use.
#pragma once

#include <map>
#include <string>

namespace orvex::popcap_game {

const std::string& xml_folder();             // "xml"
const std::string& data_folder();            // "data"
const std::string& localized_data_folder();  // "data_" + language
const std::string& sub_scenes_folder();      // "sub_scenes"
const std::string& logo_folder();            // "data_logo/logo"
const std::string& psi_folder();             // "data/psi"
std::string sounds_folder();                 // "data/sounds"
const std::string& properties_file();        // "xml/properties.xml"
const std::string& localized_properties_file(); // "xml_<lang>/properties_<lang>.xml"
const std::string& resources_file();         // "xml/resources.xml"
const std::string& language_texts_file();    // "xml_<lang>/<lang>.xml"
const std::string& scenario_file();          // "xml/scenario.xml"
const std::string& user_defined_file();      // "xml/user_defined.xml"
const std::string& default_scores_file();    // "xml_<lang>/default_scores_<lang>.xml"
const std::string& profiles_folder();        // the per-user "profiles" folder
const std::string& high_scores_file();       // profiles folder + "/brisvale.hs"
// profiles folder + "/" + user folder + "/game" + number + ".sav"; 0 writes no digits.
std::string save_file_path(const std::string& user_folder, int number);

// A name from data or from the player made fit to be one folder or file
// name: separators and ':' become '_', and "", "." or ".." become "_".
std::string safe_folder_name(const std::string& name);

// Scene name -> objects folder, from "root/brisvale/scenario/scenes" of the
// scenario file.
class SceneFolderTable {
public:
    // Reads the scenario file; an unreadable file leaves the table empty.
    SceneFolderTable();
    explicit SceneFolderTable(const std::string& scenario_path);

    // The stored folder, or "data/objects/" + the scene name.
    std::string objects_folder(const std::string& scene) const;
    const std::map<std::string, std::string>& folders() const { return folders_; }

private:
    std::map<std::string, std::string> folders_;
};

// The table made from the scenario file on first use.
const SceneFolderTable& scene_folder_table();

// The scene's objects folder; with a sub-scene, its folder below "sub_scenes".
std::string scene_data_folder(const std::string& scene, const std::string& sub_scene = {});
std::string scene_sounds_folder(const std::string& scene);
std::string scene_mini_games_folder(const std::string& scene);

} // namespace orvex::popcap_game
