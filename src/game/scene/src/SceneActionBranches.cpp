// The scene actions whose subjects (hint and dialog display, scripts,
// triggers, design-mode commands) are not built yet do nothing; the
// mini-game start is the scene's own.
#include "orvex/brisvale/SceneActionBranches.h"

#include "orvex/brisvale/BaseMiniGameSceneObject.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/MiniGameSceneObjects.h"

namespace orvex::brisvale::scene_actions {

namespace logic = popcap_game::logic;

void set_hint(BrisvaleScene&, const NamedProperties&) {}
void random_hint(BrisvaleScene&, const NamedProperties&) {}
void show_dialog(BrisvaleScene&, const NamedProperties&) {}
void show_inventory_item_dialog(BrisvaleScene&, const NamedProperties&) {}
void show_game_info_dialog(BrisvaleScene&, const NamedProperties&) {}
void current_dialog_next_page(BrisvaleScene&, const NamedProperties&) {}
void start_script(BrisvaleScene&, const NamedProperties&) {}
void stop_script(BrisvaleScene&, const NamedProperties&) {}
void attach_script(BrisvaleScene&, const NamedProperties&) {}
void start_trigger(BrisvaleScene&, const NamedProperties&) {}
void stop_trigger(BrisvaleScene&, const NamedProperties&) {}

void start_mini_game(BrisvaleScene& scene, const NamedProperties& action) {
    if (scene.active_mini_game()) return;
    std::string type, name;
    if (!action.get_param("type", type) || type.empty() || !action.get_param("name", name) || name.empty()) return;
    scene.set_active_mini_game({}, {});
    popcap_game::logic::BaseSceneObjectPtr object = scene.take_parked_mini_game(name);
    if (!object) object = create_mini_game_scene_object(type, name);
    if (!object) return;
    if (const auto game = boost::dynamic_pointer_cast<BaseMiniGameSceneObject>(object)) {
        scene.set_active_mini_game(game, name);
        game->set_leave(game->is_complete());
    }
    scene.add_object(object);
}

void user_defined(BrisvaleScene&, const logic::BaseAction&) {}
void draw_input_masks(BrisvaleScene&, const logic::BaseAction&) {}
void make_psd_from_scene(BrisvaleScene&, const logic::BaseAction&) {}
void glue_scene_objects(BrisvaleScene&, const logic::BaseAction&) {}
void make_scene_objects_name_html(BrisvaleScene&, const logic::BaseAction&) {}
void reread_layer_positions(BrisvaleScene&, const logic::BaseAction&) {}

} // namespace orvex::brisvale::scene_actions
