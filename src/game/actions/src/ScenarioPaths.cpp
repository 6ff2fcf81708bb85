/*
 * Builds the strings by which the game finds its data: property paths under "root/", resource ids,
 * and names of files on disk. Property paths and ids are plain concatenations and are returned
 * unchecked. File names go through one check that refuses names leaving their data folder, and a
 * refused name comes back as an empty string, which callers take as no file. Folder names shared
 * with the engine come from its own functions, so paths, ids and files agree on them.
 */
#include "orvex/brisvale/ScenarioPaths.h"

#include "orvex/brisvale/RenderableSceneObject.h"

#include <m/log.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/TextHelpers.h>

namespace orvex::brisvale {

namespace {

LogChannel& path_warnings() {
    static LogChannel channel("scenario_paths", log_warning);
    return channel;
}

// Built during static initialisation, so the scene path functions must not be called from the
// initialisers of globals in other source files.
const std::string scenes_root = "root/scenes/";

std::string scene_path(const std::string& scene, const char* tail) { return scenes_root + scene + tail; }

// folder + "/" + name when the name may stand below it, else empty.
std::string data_file(const std::string& folder, const std::string& name, const char* what) {
    // Only the name is checked; the folder is taken as given.
    if (!is_safe_data_name(name, what)) return {};
    return folder + "/" + name;
}

} // namespace

// Tells whether the name may be used below a data folder, and logs a warning when it may not. The
// word in what only serves that message.
bool is_safe_data_name(const std::string& name, const char* what) {
    if (popcap_game::is_safe_relative_path(name)) return true;
    std::string shown;
    // A zero character is written out as a backslash and a 0, so that it can be seen in the log.
    for (char c : name) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    ORVEX_LOG(path_warnings()) << "the " << what << " name \"" << shown
                               << "\" does not stay below its data folder; no file is used" << std::endl;
    return false;
}

// Like the other functions returning a reference to a local static, this builds its string once,
// and the reference stays valid until the program shuts down.
const std::string& common_params_path() {
    static const std::string path = "root/common/params";
    return path;
}

const std::string& menu_button_style_path() {
    static const std::string path = "root/gui/button_styles/menu";
    return path;
}

const std::string& select_player_button_style_path() {
    static const std::string path = "root/gui/button_styles/select_player";
    return path;
}

const std::string& logoff_button_style_path() {
    static const std::string path = "root/gui/button_styles/logoff";
    return path;
}

// For scene "attic" and task "lamp" this gives "root/scenes/attic/tasks/lamp"; the task's hint
// node lies directly below it.
std::string tasks_path(const std::string& scene, const std::string& task) {
    return scene_path(scene, "/tasks/") + task;
}

std::string task_hint_path(const std::string& scene, const std::string& task) {
    return tasks_path(scene, task) + "/hint";
}

std::string scene_sub_scenes_path(const std::string& scene) {
    return scenes_root + scene + "/" + popcap_game::sub_scenes_folder();
}

std::string scene_sounds_path(const std::string& scene) { return scene_path(scene, "/sounds"); }
std::string scene_dialogs_path(const std::string& scene) { return scene_path(scene, "/dialogs"); }
std::string scene_stored_actions_path(const std::string& scene) { return scene_path(scene, "/stored_actions"); }
std::string scene_triggers_path(const std::string& scene) { return scene_path(scene, "/triggers"); }
std::string scene_params_path(const std::string& scene) { return scene_path(scene, "/params"); }
std::string scene_on_hint_path(const std::string& scene) { return scene_stored_actions_path(scene) + "/on_hint"; }

std::string scene_groups_by_name_path(const std::string& scene) {
    return scene_path(scene, "/collect_in_groups/by_name");
}

std::string scene_groups_by_type_path(const std::string& scene) {
    return scene_path(scene, "/collect_in_groups/by_type");
}

std::string scene_inventory_hint_path(const std::string& scene) { return scene_path(scene, "/inventory_hint"); }
std::string scene_mini_games_path(const std::string& scene) { return scene_path(scene, "/mini_games"); }

// An empty sub_scene means the scene itself, whose objects lie one level up from those of
// sub-scenes.
std::string scene_objects_path(const std::string& scene, const std::string& sub_scene) {
    if (sub_scene.empty()) return scene_path(scene, "/objects");
    return scene_sub_scenes_path(scene) + "/" + sub_scene + "/objects";
}

std::string scene_object_path(const std::string& scene, const std::string& sub_scene, const std::string& object) {
    return scene_objects_path(scene, sub_scene) + "/" + object;
}

std::string custom_cursor_path(const std::string& name) { return "root/gui/cursors/custom/" + name; }
std::string text_cursor_path(const std::string& name) { return "root/gui/cursors/text/" + name; }

// The "@" marks the last part as a key within the node before it, as in
// "root/object_names/attic/@lamp".
std::string object_name_key(const std::string& scene, const std::string& folder, const std::string& name) {
    if (folder.empty()) return "root/object_names/" + scene + "/@" + name;
    return "root/object_names/" + scene + "/" + folder + "/@" + name;
}

// Objects of the scene itself keep their bare id; those of a sub-scene are prefixed.
// split_objects_folder_path takes the result apart again, provided folder holds no slash.
std::string object_resource_id(const std::string& folder, const std::string& id) {
    if (folder.empty()) return id;
    return popcap_game::sub_scenes_folder() + "/" + folder + "/" + id;
}

// Returns the sub-scene folder and puts what follows it into rest, which may be null. If
// sub_scenes_folder() were "sub", then "sub/cellar/lamp" has its prefix end at 4 and the next
// slash at 10, giving "cellar" and "lamp". Do not let rest point at the string passed as path: it
// is written before the folder is cut out.
std::string split_objects_folder_path(const std::string& path, std::string* rest) {
    const std::string prefix = popcap_game::sub_scenes_folder() + "/";
    if (path.compare(0, prefix.size(), prefix) == 0) {
        const std::size_t slash = path.find('/', prefix.size());
        if (slash != std::string::npos) {
            if (rest) *rest = path.substr(slash + 1);
            return path.substr(prefix.size(), slash - prefix.size());
        }
    }
    // No prefix, or a prefix without a second slash as in "sub/lamp": the whole path counts as an
    // object of the scene itself.
    if (rest) *rest = path;
    return {};
}

std::string object_shadow_id(const std::string& folder, const std::string& name) {
    if (folder.empty()) return "shadows/" + name + "_shadow";
    return popcap_game::sub_scenes_folder() + "/" + folder + "/shadows/" + name + "_shadow";
}

// An object without a scene is looked up with an empty scene name instead of failing.
std::string object_picture_file(const RenderableSceneObject& object) {
    const popcap_game::logic::BaseScene* scene = object.scene();
    const std::string folder = popcap_game::scene_data_folder(scene ? scene->name() : std::string(), object.sub_scene());
    return data_file(folder, object.resource_id() + ".png", "object picture");
}

std::string object_shadow_file(const RenderableSceneObject& object) {
    const popcap_game::logic::BaseScene* scene = object.scene();
    // The sub-scene is left out of the folder here because object_shadow_id already puts it into
    // the name; giving it twice would double that part of the path.
    const std::string folder = popcap_game::scene_data_folder(scene ? scene->name() : std::string());
    return data_file(folder, object_shadow_id(object.sub_scene(), object.name()) + ".png", "object shadow");
}

std::string scene_sound_id(const std::string& sound) { return "sounds/" + sound; }

std::string scene_sound_file(const std::string& sound, const std::string& scene) {
    return data_file(popcap_game::scene_sounds_folder(scene), sound, "scene sound");
}

std::string common_sound_file(const std::string& sound) {
    return data_file(popcap_game::sounds_folder(), sound, "sound");
}

std::string intro_sound_file(const std::string& name) {
    return data_file(popcap_game::data_folder() + "/intro_sound", name, "intro sound");
}

// "%state%" stays in the returned string as a placeholder, and the check is made on the name that
// contains it. Style "default" gives a name ending in "default_button_%state%".
std::string button_sound_template(const std::string& style) {
    return data_file(popcap_game::sounds_folder(), style + "_button_%state%", "button sound style");
}

const std::string& default_button_sounds() {
    // The sounds folder is asked for once, on the first call; a folder changed afterwards is not
    // noticed.
    static const std::string sounds = button_sound_template("default");
    return sounds;
}

const std::string& in_game_menu_button_sounds() {
    static const std::string sounds = button_sound_template("in_game_menu");
    return sounds;
}

} // namespace orvex::brisvale
