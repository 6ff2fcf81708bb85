// The event names of the game, each interned before the program's entry
// runs, and the records of the events this framework sends or defines.
#pragma once

#include "orvex/popcap_game/NamedProperties.h"
#include "orvex/popcap_game/logic/ActionDispatcher.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

namespace orvex::popcap {
class Control;
}

namespace orvex::popcap_game {
class BaseRenderable;
}

namespace orvex::popcap_game::logic {

class BaseGame;
class BaseInputHandler;

namespace events {
// Session, game and scene flow.
extern const ActionId attach_game, detach_game, attach_scene, detach_scene, scene_complete,
    scenario_complete, restart_current_scene, cheat_start_next_scene, save_game, load_game, pause,
    resume, survey, survey_screen_pushing, user_defined, custom_action;
// Input and clicks.
extern const ActionId attach_input_handler, detach_input_handler, lb_down, click_material_object,
    click_takeable_object, click_inventory_item, find_camera_mode_click_material_object, set_cursor;
// Tasks, items and hints.
extern const ActionId take_object, take_object_by_name, take_object_by_type, take_object_by_contour,
    necessary_objects_by_name_taked, necessary_objects_by_type_taked,
    necessary_objects_by_contour_taked, take_inventory_item, take_inventory_item_from_dialog,
    take_item_from_inventory, activate_inventory, deactivate_inventory, item_by_name_change_title,
    want_hint, container_hint, take_camera, game_button_open, container_fader_attached,
    container_fader_detached, skipable_block_skipped;
// Screen, layers and application.
extern const ActionId add_renderable, attach_control, show_control_layer, freeze_control_layer,
    set_sub_layer_min_priority, start_resources_loading, resources_loaded, make_app_window,
    app_lost_focus, app_got_focus, want_game_menu;
// Design-mode tools.
extern const ActionId create_input_mask, draw_input_masks, glue_scene_objects, make_psd_from_scene,
    make_scene_objects_name_html, reread_layer_positions;
} // namespace events

// "attach_game": the game and the argument of BaseGameSession::attach_game.
struct AttachGameAction : BaseAction {
    AttachGameAction(boost::shared_ptr<BaseGame> g, std::int32_t arg)
        : BaseAction(events::attach_game), game(std::move(g)), argument(arg) {}
    boost::shared_ptr<BaseGame> game;
    std::int32_t argument;
};

// "detach_game".
struct DetachGameAction : BaseAction {
    explicit DetachGameAction(boost::shared_ptr<BaseGame> g)
        : BaseAction(events::detach_game), game(std::move(g)) {}
    boost::shared_ptr<BaseGame> game;
};

// "attach_input_handler" / "detach_input_handler".
struct InputHandlerAction : BaseAction {
    InputHandlerAction(ActionId id, BaseInputHandler* h) : BaseAction(id), handler(h) {}
    BaseInputHandler* handler;
};

// "custom_action": a copy of the dispatched record.
struct CustomActionEvent : BaseAction {
    explicit CustomActionEvent(NamedProperties p)
        : BaseAction(events::custom_action), properties(std::move(p)) {}
    NamedProperties properties;
};

// "set_cursor".
struct SetCursorAction : BaseAction {
    explicit SetCursorAction(std::string name) : BaseAction(events::set_cursor), cursor(std::move(name)) {}
    std::string cursor;
};

// "add_renderable": the renderable, one of the game screen's three
// render-layer controls (0, 1 or 2) and the layer within it.
struct AddRenderableAction : BaseAction {
    AddRenderableAction(boost::shared_ptr<BaseRenderable> r, std::int32_t group, std::int32_t index)
        : BaseAction(events::add_renderable), renderable(std::move(r)), layer_group(group),
          layer_index(index) {}
    boost::shared_ptr<BaseRenderable> renderable;
    std::int32_t layer_group;
    std::int32_t layer_index;
};

// "attach_control": a control the game screen adds to one of its layers,
// with its order there; no ownership passes.
struct AttachControlAction : BaseAction {
    AttachControlAction(popcap::Control* c, std::int32_t l, std::int32_t p)
        : BaseAction(events::attach_control), control(c), layer(l), priority(p) {}
    popcap::Control* control;
    std::int32_t layer;
    std::int32_t priority;
};

} // namespace orvex::popcap_game::logic
