// Where scenario data lies: element paths of the property trees, picture and
// sound ids of scene objects and the files of sounds, each joined from fixed
// pieces. Element paths join their arguments as they stand; a file path is
// built only from a name that stays below its data folder (otherwise the
// result is empty and the refusal is logged).
#pragma once

#include <string>

namespace orvex::brisvale {

class RenderableSceneObject;

// Fixed texts, made once.
const std::string& common_params_path();             // "root/common/params"
const std::string& menu_button_style_path();         // "root/gui/button_styles/menu"
const std::string& select_player_button_style_path(); // "root/gui/button_styles/select_player"
const std::string& logoff_button_style_path();       // "root/gui/button_styles/logoff"

// Element paths below "root/scenes/" + scene.
std::string tasks_path(const std::string& scene, const std::string& task);
std::string task_hint_path(const std::string& scene, const std::string& task);
std::string scene_sub_scenes_path(const std::string& scene);
std::string scene_sounds_path(const std::string& scene);
std::string scene_dialogs_path(const std::string& scene);
std::string scene_stored_actions_path(const std::string& scene);
std::string scene_triggers_path(const std::string& scene);
std::string scene_params_path(const std::string& scene);
std::string scene_on_hint_path(const std::string& scene);
std::string scene_groups_by_name_path(const std::string& scene);
std::string scene_groups_by_type_path(const std::string& scene);
std::string scene_inventory_hint_path(const std::string& scene);
std::string scene_mini_games_path(const std::string& scene);
// Without a sub-scene ".../objects"; with one ".../sub_scenes/<sub>/objects".
std::string scene_objects_path(const std::string& scene, const std::string& sub_scene);
std::string scene_object_path(const std::string& scene, const std::string& sub_scene, const std::string& object);

// "root/gui/cursors/custom/" + name and "root/gui/cursors/text/" + name.
std::string custom_cursor_path(const std::string& name);
std::string text_cursor_path(const std::string& name);

// The key of an object's display name: "root/object_names/" + scene
// (+ "/" + folder) + "/@" + name.
std::string object_name_key(const std::string& scene, const std::string& folder, const std::string& name);

// Picture ids of objects of a sub-scene carry "sub_scenes/" + folder + "/".
std::string object_resource_id(const std::string& folder, const std::string& id);
// The sub-scene of "sub_scenes/<sub>/<rest>" (rest to the out text); any
// other path gives an empty name and the whole path as the rest.
std::string split_objects_folder_path(const std::string& path, std::string* rest = nullptr);
// "shadows/" + name + "_shadow", below the sub-scene folder when given.
std::string object_shadow_id(const std::string& folder, const std::string& name);
// The picture and shadow files of a renderable object (".png").
std::string object_picture_file(const RenderableSceneObject& object);
std::string object_shadow_file(const RenderableSceneObject& object);

// Sounds: the id inside a scene's resources, and files without extension.
std::string scene_sound_id(const std::string& sound);                          // "sounds/" + sound
std::string scene_sound_file(const std::string& sound, const std::string& scene); // scene's sounds folder
std::string common_sound_file(const std::string& sound);                       // "data/sounds/" + sound
std::string intro_sound_file(const std::string& name);                         // "data/intro_sound/" + name
// "data/sounds/" + style + "_button_%state%".
std::string button_sound_template(const std::string& style);
const std::string& default_button_sounds();
const std::string& in_game_menu_button_sounds();

// True when a name from data may be joined below a data folder
// (is_safe_relative_path); otherwise the refusal is logged with what the
// name was for.
bool is_safe_data_name(const std::string& name, const char* what);

} // namespace orvex::brisvale
