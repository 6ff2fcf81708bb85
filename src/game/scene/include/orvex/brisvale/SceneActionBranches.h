// The scene actions for hints, dialogs, scripts, triggers and mini-games,
// and the design-mode commands of the scene. The scene's executor calls
// each at its place; they read their parameters like the executor does.
#pragma once

#include <orvex/popcap_game/NamedProperties.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>

namespace orvex::brisvale {

class BrisvaleScene;

namespace scene_actions {

using popcap_game::NamedProperties;

void set_hint(BrisvaleScene& scene, const NamedProperties& action);
void random_hint(BrisvaleScene& scene, const NamedProperties& action);
void show_dialog(BrisvaleScene& scene, const NamedProperties& action);
void show_inventory_item_dialog(BrisvaleScene& scene, const NamedProperties& action);
void show_game_info_dialog(BrisvaleScene& scene, const NamedProperties& action);
void current_dialog_next_page(BrisvaleScene& scene, const NamedProperties& action);
void start_script(BrisvaleScene& scene, const NamedProperties& action);
void stop_script(BrisvaleScene& scene, const NamedProperties& action);
void attach_script(BrisvaleScene& scene, const NamedProperties& action);
void start_trigger(BrisvaleScene& scene, const NamedProperties& action);
void stop_trigger(BrisvaleScene& scene, const NamedProperties& action);
void start_mini_game(BrisvaleScene& scene, const NamedProperties& action);

// "root/scenes/common_scene/dialogs/text_hint_dialog".
std::string hint_dialog_path();
// Puts the kept script of that name back into the scene; false when none is kept.
bool attach_kept_script(BrisvaleScene& scene, const std::string& name);

// Design-mode commands, by event.
void user_defined(BrisvaleScene& scene, const popcap_game::logic::BaseAction& action);
void draw_input_masks(BrisvaleScene& scene, const popcap_game::logic::BaseAction& action);
void make_psd_from_scene(BrisvaleScene& scene, const popcap_game::logic::BaseAction& action);
void glue_scene_objects(BrisvaleScene& scene, const popcap_game::logic::BaseAction& action);
void make_scene_objects_name_html(BrisvaleScene& scene, const popcap_game::logic::BaseAction& action);
void reread_layer_positions(BrisvaleScene& scene, const popcap_game::logic::BaseAction& action);

} // namespace scene_actions
} // namespace orvex::brisvale
