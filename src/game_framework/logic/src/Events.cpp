// The event names, interned in this order during static initialisation.
#include "orvex/popcap_game/logic/Events.h"

namespace orvex::popcap_game::logic::events {

// The order holds within this file only: a static object in another file that copies one of these
// constants may be initialised before it. Numbers follow first use, so if nothing else is interned
// in between and attach_game gets n, detach_game gets n + 1, and a line inserted between them
// shifts the later ones. Stored data does not notice, because write_action_id writes the text.
const ActionId attach_game("attach_game");
const ActionId detach_game("detach_game");
const ActionId attach_scene("attach_scene");
const ActionId detach_scene("detach_scene");
// Changing the text but not the constant still compiles, yet ids already written with the old text
// then read back as a different action.
const ActionId scene_complete("scene_complete");
const ActionId scenario_complete("scenario_complete");
const ActionId restart_current_scene("restart_current_scene");
const ActionId cheat_start_next_scene("cheat_start_next_scene");
const ActionId save_game("save_game");
const ActionId load_game("load_game");
const ActionId pause("pause");
const ActionId resume("resume");
const ActionId survey("survey");
const ActionId survey_screen_pushing("survey_screen_pushing");
const ActionId user_defined("user_defined");
const ActionId custom_action("custom_action");

// BaseInputHandler dispatches this pair from on_game_attached and on_game_detached, carrying
// itself, so a subscriber that keeps the plain pointer has to drop it on the second.
const ActionId attach_input_handler("attach_input_handler");
const ActionId detach_input_handler("detach_input_handler");
const ActionId lb_down("lb_down");
const ActionId click_material_object("click_material_object");
const ActionId click_takeable_object("click_takeable_object");
const ActionId click_inventory_item("click_inventory_item");
const ActionId find_camera_mode_click_material_object("find_camera_mode_click_material_object");
const ActionId set_cursor("set_cursor");

// The dispatcher finds handlers by exact id, so a handler of take_object is not called for
// take_object_by_name; each variant needs its own subscription.
const ActionId take_object("take_object");
const ActionId take_object_by_name("take_object_by_name");
const ActionId take_object_by_type("take_object_by_type");
const ActionId take_object_by_contour("take_object_by_contour");
// The registry compares whole strings, so the spelling is part of the name and any other spelling
// would be another action.
const ActionId necessary_objects_by_name_taked("necessary_objects_by_name_taked");
const ActionId necessary_objects_by_type_taked("necessary_objects_by_type_taked");
const ActionId necessary_objects_by_contour_taked("necessary_objects_by_contour_taked");
const ActionId take_inventory_item("take_inventory_item");
const ActionId take_inventory_item_from_dialog("take_inventory_item_from_dialog");
const ActionId take_item_from_inventory("take_item_from_inventory");
const ActionId activate_inventory("activate_inventory");
const ActionId deactivate_inventory("deactivate_inventory");
const ActionId item_by_name_change_title("item_by_name_change_title");
const ActionId want_hint("want_hint");
const ActionId container_hint("container_hint");
const ActionId take_camera("take_camera");
const ActionId game_button_open("game_button_open");
const ActionId container_fader_attached("container_fader_attached");
const ActionId container_fader_detached("container_fader_detached");
const ActionId skipable_block_skipped("skipable_block_skipped");

const ActionId add_renderable("add_renderable");
const ActionId attach_control("attach_control");
const ActionId show_control_layer("show_control_layer");
const ActionId freeze_control_layer("freeze_control_layer");
const ActionId set_sub_layer_min_priority("set_sub_layer_min_priority");
const ActionId start_resources_loading("start_resources_loading");
const ActionId resources_loaded("resources_loaded");
const ActionId make_app_window("make_app_window");
const ActionId app_lost_focus("app_lost_focus");
const ActionId app_got_focus("app_got_focus");
const ActionId want_game_menu("want_game_menu");

// Interning a text twice returns the same number, so two constants with equal text would share one
// handler list; a new name must differ from those above.
const ActionId create_input_mask("create_input_mask");
const ActionId draw_input_masks("draw_input_masks");
const ActionId glue_scene_objects("glue_scene_objects");
const ActionId make_psd_from_scene("make_psd_from_scene");
const ActionId make_scene_objects_name_html("make_scene_objects_name_html");
const ActionId reread_layer_positions("reread_layer_positions");

} // namespace orvex::popcap_game::logic::events
