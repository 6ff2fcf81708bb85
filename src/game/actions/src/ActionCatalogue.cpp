/*
 * Holds a fixed table of action types with their keys and looks rows up by type name. make_types
 * writes out the rows, types() keeps one table of them for the rest of the run, and find() goes
 * through an index of pointers into that table. Both are built on first use, the index pulling the
 * table in by calling types(). A row just states forms, default texts and editors; no property
 * data is read or checked here. The table must stay unchanged once built, because the index and
 * the pointers handed out point into it.
 */
#include "ActionCatalogue.h"

#include <unordered_map>

namespace orvex::brisvale::catalogue {

namespace {

// Short names that keep a row readable as key name, form, default, editor, choices. The form tells
// how the default text is to be understood, since defaults are text whatever the form: "120" under
// real, "true" under boolean, "512; 384" under point.
constexpr Form text = Form::text;
constexpr Form boolean = Form::boolean;
constexpr Form integer = Form::integer;
constexpr Form real = Form::real;
constexpr Form point = Form::point;

// Editors that recur in the rows; the others are spelled out as Editor:: values where they are
// used. A key that names no editor gets Editor::none from the initializer in Key.
constexpr Editor objects = Editor::material_objects;
constexpr Editor held = Editor::inventory_items_held;
constexpr Editor global_items = Editor::global_inventory_items;
// A key with this editor also needs the fifth value, the choices parted by "; ". Where such a key
// has a default, it is one of those choices, as "skip_current" is for set_hint;
// switch_interface_mode starts with an empty text instead.
constexpr Editor fixed = Editor::fixed;

// Rows are filled by position, so the member order of Type and Key is part of the table:
// reordering members there would shift values in the rows without changing a line here. The names,
// defaults and choices are string literals, so the plain pointers in a row stay valid when the row
// is copied into the vector.
std::vector<Type> make_types() {
    // Third value of a row, kept under a name because a bare true would read backwards: true sets
    // hint_conditions_false, which makes the default "false". Rows that leave it out, such as
    // show_object, keep the member's own false; play_sound is one that sets it.
    const bool hint_false = true;
    // The order written here is the order callers of types() walk through, while find() does not
    // depend on it. A type without keys still needs the empty braces when the third value follows,
    // as in fast_remove_hints.
    return {
        {"set_mark", {{"name", text, ""}}},
        {"reset_mark", {{"name", text, ""}}},
        {"set_global_mark", {{"name", text, ""}}},
        {"reset_global_mark", {{"name", text, ""}}},
        {"lua_function", {{"name", text, ""}}},
        {"show_object", {{"name", text, "", objects}, {"show_time", real, "0"}}},
        {"hide_object", {{"name", text, "", objects}, {"hide_time", real, "0"}, {"remove_on_hide", boolean, "false"}}},
        {"remove_object", {{"name", text, "", objects}}},
        {"set_animation_time", {{"name", text, "", objects}, {"time", real, "0"}}},
        {"pause_animation", {{"name", text, "", objects}, {"pause", boolean, "true"}}},
        {"set_hint",
         {{"name", text, "root/hints/@default_hint"},
          {"other_dialog_policy", text, "skip_current", fixed, "skip_current_if_same; skip_current; push_back; ignore"}},
         hint_false},
        {"random_hint", {{"text_key_base", text, "root/hints/random_hint"}}, hint_false},
        {"set_game_info", {{"text_key", text, "root/game_info/@default_info"}}, hint_false},
        {"set_takeable", {{"name", text, "", objects}}},
        {"reset_takeable", {{"name", text, "", objects}}},
        {"remove_from_inventory", {{"name", text, "", held}}},
        {"take_from_inventory", {{"name", text, "", held}}, hint_false},
        {"add_global_inventory_item", {{"name", text, "", global_items}}},
        {"zoom_object", {{"object", text, ""}}, hint_false},
        {"show_dialog", {{"name", text, ""}, {"common", boolean, "false"}}},
        {"show_inventory_item_dialog", {{"inventory_item", text, "", global_items}, {"common", boolean, "true"}}},
        {"show_game_info_dialog", {{"text_key", text, "root/game_info/@default_info"}}, hint_false},
        {"add_diary_record", {{"name", text, ""}}},
        {"current_dialog_next_page", {}, hint_false},
        {"take_object", {{"name", text, "", objects}, {"instantly", boolean, "false"}}},
        {"hint_object", {{"name", text, "", objects}, {"infinite", boolean, "false"}}},
        {"charge_hint", {{"percent", real, "1"}}},
        {"items_by_type_task", {{"name", text, ""}}},
        {"task_list_size", {{"size", integer, "4"}}},
        {"push_item_in_task", {{"name", text, ""}}},
        {"inventory_item_task", {{"item_names", text, ""}, {"view_type", text, "name", fixed, "name; image"}}},
        {"inventory_item_takeable", {{"name", text, "", objects}, {"takeable", boolean, "false"}}},
        {"inventory_item_set_state", {{"name", text, "", held}, {"state", text, ""}}},
        {"show_interface", {{"instantly", boolean, "true"}}},
        {"hide_interface", {{"instantly", boolean, "true"}}},
        {"set_permanent_cursor", {{"cursor_name", text, "", Editor::cursors}}},
        {"show_hint_button", {{"show", boolean, "true"}}},
        {"add_particles",
         {{"obj_name", text, "", objects},
          {"particles_name", text, ""},
          {"image_id", text, ""},
          {"psi", text, ""},
          {"offset", point, "0; 0"}}},
        {"remove_particles", {{"obj_name", text, "", objects}, {"particles_name", text, ""}}},
        {"hide_all_zoomed", {}},
        {"fast_remove_hints", {}, hint_false},
        {"ultra_violet_on", {}},
        {"ultra_violet_off", {}},
        {"clear_task_list", {}},
        {"enable_blink", {{"object_name", text, "", objects}, {"enable", boolean, "true"}}},
        {"enter_skipable_block", {{"name", text, ""}, {"time", real, "120"}}},
        {"leave_skipable_block", {{"name", text, ""}}},
        {"close_skipable_block", {{"name", text, ""}}},
        {"skip_block", {{"name", text, ""}}},
        {"enable_group", {{"name", text, ""}}},
        {"item_by_name_change_group", {{"items", text, ""}, {"group_name", text, "new_group"}}},
        {"enable_items_by_contour", {{"group", text, ""}}},
        {"show_inventory", {{"time", real, "3"}}},
        {"enable_container", {{"name", text, "", Editor::containers}, {"enable", boolean, "true"}}},
        {"open_container", {{"name", text, "", Editor::containers}}},
        {"close_container", {{"name", text, "", Editor::containers}}},
        {"enable_input", {{"enable", boolean, "true"}}},
        {"execute", {{"name", text, ""}}},
        {"start_script",
         {{"name", text, ""}, {"param_1", text, ""}, {"param_2", text, ""}, {"param_3", text, ""}}},
        {"stop_script", {{"name", text, ""}, {"remove", boolean, "false"}}},
        {"attach_script", {{"name", text, ""}}},
        {"start_trigger", {{"name", text, ""}}},
        {"stop_trigger", {{"name", text, ""}}},
        {"do_trigger", {{"name", text, ""}}},
        {"set_object_state", {{"object_name", text, "", objects}, {"state_name", text, ""}}},
        {"enable_circles", {{"name", text, ""}, {"enable", boolean, "true"}}},
        {"open_circles", {{"name", text, "", Editor::circles}}},
        {"close_circles", {{"name", text, "", Editor::circles}}},
        {"play_sound", {{"name", text, ""}}, hint_false},
        {"enable_sound_group", {{"name", text, ""}, {"enable", boolean, "true"}}, hint_false},
        {"set_objects_min_deep_level", {{"deep_level", integer, "0"}}, hint_false},
        {"reset_objects_min_deep_level", {}, hint_false},
        {"enter_music_mode", {{"mode", text, ""}}, hint_false},
        {"set_sound_group_volume", {{"name", text, ""}, {"volume", real, "1"}, {"time", real, "0"}}, hint_false},
        {"start_mini_game", {{"type", text, "", Editor::mini_games}, {"name", text, ""}}},
        {"drop_object",
         {{"name", text, "", objects},
          {"position", point, "512; 384"},
          {"click_enabled", boolean, "false"},
          {"time", real, "1"},
          {"x_ra", real, "0"},
          {"x_rb", real, "0"},
          {"y_ra", real, "0"},
          {"y_rb", real, "0"}}},
        {"break_drop", {{"name", text, "", objects}}},
        {"rotate_object",
         {{"name", text, "", objects},
          {"angle", real, "0"},
          {"time", real, "1"},
          {"relative", boolean, "true"},
          {"rotation_center", point, "0; 0"}}},
        {"set_object_cursor", {{"name", text, "", objects}, {"cursor", text, "normal"}}},
        {"show_sub_scene", {{"name", text, ""}}},
        {"change_scene",
         {{"name", text, "", Editor::scenes},
          {"effect", text, "default", fixed, "default; fade; zoom; none"},
          {"start_new", boolean, "false"}},
         hint_false},
        {"reset_item_in_hand", {{"need_fly_back", boolean, "true"}}},
        {"remove_from_visited",
         {{"name", text, "", Editor::scenes_current_all}, {"next_time_auto_load", boolean, "true"}},
         hint_false},
        {"scenario_complete", {}},
        {"survey", {}},
        {"switch_interface_mode",
         {{"mode", text, "", fixed, "inventory; item_by_name; item_by_contour; tasks; inventory_item_task"}}},
        {"set_task_context", {{"name", text, "", Editor::task_contexts}}},
        {"activate_task", {{"name", text, ""}}},
        {"set_task_complete", {{"name", text, ""}}},
    };
}

} // namespace

const std::vector<Type>& types() {
    // Built on the first call and const from then on, so references and pointers to its rows hold
    // between calls.
    static const std::vector<Type> table = make_types();
    return table;
}

// The match is on the exact type name, with case and any trailing number counting. The result
// points into the table and is not the caller's to delete.
const Type* find(const std::string& name) {
    // Made once, on the first lookup. The keys are string copies of the names, but the values are
    // addresses of rows, so the rows must not move.
    static const std::unordered_map<std::string, const Type*> by_name = [] {
        std::unordered_map<std::string, const Type*> map;
        // The loop variable has to be a reference: a copy's address would dangle after each turn.
        // emplace keeps the first entry for a name, so a second row with the same name would show
        // up in types() but could not be found here.
        for (const Type& type : types()) map.emplace(type.name, &type);
        return map;
    }();
    const auto found = by_name.find(name);
    return found == by_name.end() ? nullptr : found->second;
}

} // namespace orvex::brisvale::catalogue
