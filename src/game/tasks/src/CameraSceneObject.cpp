/*
 * Runs the find-the-camera episode of a scene. The first update takes the inventory, the scene's
 * input handler and the by-name and by-type managers out of play and puts in a handler that only
 * reports clicks on objects. on_click sorts those into a hit on the camera or a miss. A hit just
 * sets taken_; the next update puts the removed objects back, announces the take, runs the take
 * actions and removes the camera. Until then, misses or elapsed time can raise one shared hint.
 * The removed objects are saved with the camera, so a loaded episode can still return them.
 */
#include "orvex/brisvale/CameraSceneObject.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/BrisvaleGameScreen.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/ImageEffectRenderables.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByTypeSceneObject.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/TaskHelpers.h"

#include <m/log.h>
#include <m/stream.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>

#include <boost/make_shared.hpp>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

namespace {

// What a player driving the game from outside waits on.
LogChannel& camera_info() {
    static LogChannel channel("camera", log_info);
    return channel;
}

} // namespace

// ---- The input handler --------------------------------------------------------------------------

CameraInputHandler::CameraInputHandler() = default;
CameraInputHandler::~CameraInputHandler() = default;

void CameraInputHandler::write(io::OStream& os) const { io::write_version(os, 0); }

void CameraInputHandler::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
}

// A press already handled elsewhere is ignored. A press over no object dispatches nothing either,
// so only presses on some object reach on_click and can count as misses.
void CameraInputHandler::on_select_press(bool handled) {
    if (handled) return;
    const auto* owner = dynamic_cast<const BrisvaleScene*>(scene());
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    if (!owner || !dispatcher) return;
    if (auto hit = find_object_under_cursor(*owner, {x(), y()}, nullptr, false))
        dispatcher->dispatch(SceneObjectAction(events::find_camera_mode_click_material_object, hit));
}

// ---- The camera ---------------------------------------------------------------------------------

CameraSceneObject::CameraSceneObject() = default;
CameraSceneObject::CameraSceneObject(const std::string& name, std::int32_t deep_level)
    : MaterialSceneObject(name, deep_level) {}
CameraSceneObject::~CameraSceneObject() = default;

// The removed objects go into the record through their shared pointers, since during the episode
// they are in neither the game nor the scene. The hint countdown, the miss count and hint_shown_
// are not written here, so the hint can come again after a load.
void CameraSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    MaterialSceneObject::write(os);
    io::write_bool(os, started_);
    io::write_bool(os, taken_);
    io::write_shared(os, inventory_);
    io::write_shared(os, scene_input_handler_);
    io::write_shared(os, camera_input_handler_);
    io::write_shared(os, by_name_manager_);
    io::write_shared(os, by_type_manager_);
}

// Fields are read in the order write puts them. With started_ restored as true, on_update skips
// begin_episode, and end_episode works from the restored pointers.
void CameraSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    MaterialSceneObject::read(is);
    io::read_bool(is, started_);
    io::read_bool(is, taken_);
    io::read_shared(is, inventory_);
    io::read_shared(is, scene_input_handler_);
    io::read_shared(is, camera_input_handler_);
    io::read_shared(is, by_name_manager_);
    io::read_shared(is, by_type_manager_);
}

// Loads an action list from a child node of this camera's own properties, with the scene's name as
// the property manager's id. Without a scene or a property holder nothing is bound and the list
// stays as it was.
void CameraSceneObject::bind_actions(std::shared_ptr<popcap::PopCapPropertyHolder>& holder, const std::string& node,
                                     ActionList& actions) {
    const logic::BaseScene* owner = scene();
    popcap::PopCapPropertyHolder* own = property_holder();
    if (!owner || !own) return;
    const std::string manager = owner->name();
    holder = std::make_shared<popcap::PopCapPropertyHolder>(own->properties_name() + node, manager);
    const std::string prefix = holder->properties_name();
    // The updater keeps a bare pointer to the list, so the holder must not outlive the camera that
    // owns the list; on_game_detached drops both holders.
    ActionList* list = &actions;
    holder->property("actions", "", properties::make_property_value_updater<std::string>(
                                        [list, prefix, manager](const std::string& text) {
                                            enum_actions(text, prefix, manager, *list);
                                        }));
}

void CameraSceneObject::on_game_attached() {
    MaterialSceneObject::on_game_attached();
    registrator_ = boost::make_shared<logic::PacketActionRegistrator>(action_dispatcher());
    registrator_->register_action(events::find_camera_mode_click_material_object,
                                  [this](const logic::BaseAction& action) { on_click(action); });
    popcap::PopCapPropertyHolder* own = property_holder();
    if (own) {
        // Both updaters write straight into the members. time_to_hint_ is also the running
        // countdown, so a new property value restarts the wait from that value.
        own->int_property("miss_clicks_to_hint", miss_clicks_to_hint_, properties::make_value_updater(&miss_clicks_to_hint_));
        own->float_property("time_to_hint", time_to_hint_, properties::make_value_updater(&time_to_hint_));
    }
    bind_actions(miss_click_holder_, "/miss_click_actions", miss_click_actions_);
    bind_actions(take_holder_, "/take_actions", take_actions_);
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    // A camera loaded as already taken leaves the control layer alone, as its next update ends the
    // episode.
    if (!taken_ && dispatcher) dispatcher->dispatch(ControlLayerAction(events::show_control_layer, 1, false));

    const logic::BaseGame* game = scene() ? scene()->game() : nullptr;
    task_renderable_ = boost::make_shared<FindCameraTaskRenderable>(
        game ? boost::weak_ptr<BrisvaleScene>(get_current_scene(*game)) : boost::weak_ptr<BrisvaleScene>());
    if (own) {
        // The updaters below hold the banner weakly: one that fires after the banner is gone does
        // nothing, and none of them keeps it alive.
        const boost::weak_ptr<FindCameraTaskRenderable> banner = task_renderable_;
        own->property("task_text_id", "", properties::make_property_value_updater<std::string>([banner](const std::string& key) {
                          if (auto b = banner.lock()) b->set_text(key.empty() ? std::wstring() : skin_text(key));
                      }));
        own->property("task_text_font", "", properties::make_property_value_updater<std::string>(
                                                [this, banner](const std::string& name) {
                                                    const auto b = banner.lock();
                                                    if (!b) return;
                                                    const auto resources = get_scene_object_game_resources(*this);
                                                    // An empty name or missing resources clears the
                                                    // font.
                                                    b->set_font(resources && !name.empty() ? resources->get_font(name)
                                                                                           : nullptr);
                                                }));
        own->color_property("task_text_color", Sexy::Color(255, 255, 255),
                            properties::make_property_value_updater<Sexy::Color>([banner](Sexy::Color colour) {
                                if (auto b = banner.lock()) b->set_color(colour);
                            }));
        own->int_property("task_text_rect_height", 50, properties::make_property_value_updater<int>([banner](int height) {
                              if (auto b = banner.lock()) b->set_banner_height(height);
                          }));
    }
    if (dispatcher) dispatcher->dispatch(logic::AddRenderableAction(task_renderable_, 0, 1));
}

void CameraSceneObject::on_game_detached() {
    MaterialSceneObject::on_game_detached();
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    // Undoes the hiding done on attach, for a camera that leaves without having been taken.
    if (!taken_ && dispatcher) dispatcher->dispatch(ControlLayerAction(events::show_control_layer, 1, true));
    // The banner was also handed to the dispatcher, so it is told to finish before this reference
    // to it goes.
    if (task_renderable_) task_renderable_->finish();
    task_renderable_.reset();
    miss_click_holder_.reset();
    take_holder_.reset();
    registrator_.reset();
}

void CameraSceneObject::begin_episode() {
    // Set before the scene check and saved, so an episode is begun once and not again after a
    // load.
    started_ = true;
    logic::BaseScene* owner = scene();
    logic::BaseGame* game = owner ? owner->game() : nullptr;
    if (!owner) return;
    if (game) inventory_ = find_game_object<InventoryGameObject>(*game);
    scene_input_handler_ = find_scene_object<BrisvaleSceneInputHandler>(*owner);
    by_name_manager_ = find_scene_object<NecessaryObjectsByNameSceneObject>(*owner);
    by_type_manager_ = find_scene_object<NecessaryObjectsByTypeSceneObject>(*owner);
    // All four are held by these shared pointers before the first is removed, which keeps them
    // alive while out of play. A missing one is skipped here and in end_episode.
    if (inventory_ && game) game->remove_object(inventory_.get());
    if (scene_input_handler_) owner->remove_object(scene_input_handler_.get());
    if (by_name_manager_) owner->remove_object(by_name_manager_.get());
    if (by_type_manager_) owner->remove_object(by_type_manager_.get());
    // The click handler stands in for the scene's own, so a scene without one gets none.
    if (scene_input_handler_) {
        camera_input_handler_ = boost::make_shared<CameraInputHandler>();
        owner->add_object(camera_input_handler_);
    }
}

void CameraSceneObject::end_episode() {
    logic::BaseScene* owner = scene();
    if (!owner) return;
    logic::BaseGame* game = owner->game();
    // Puts back just what begin_episode or a load left in the pointers. They are cleared
    // afterwards, so nothing is returned twice.
    if (inventory_ && game) game->add_object(inventory_);
    if (scene_input_handler_) owner->add_object(scene_input_handler_);
    if (by_name_manager_) owner->add_object(by_name_manager_);
    if (by_type_manager_) owner->add_object(by_type_manager_);
    if (camera_input_handler_) owner->remove_object(camera_input_handler_.get());
    inventory_.reset();
    scene_input_handler_.reset();
    by_name_manager_.reset();
    by_type_manager_.reset();
    camera_input_handler_.reset();
    ORVEX_LOG(camera_info()) << "Object found: " << name() << std::endl;
    // By now the inventory and the managers are back, so the listeners and the take actions find
    // them in place.
    if (logic::ActionDispatcher* dispatcher = action_dispatcher()) dispatcher->dispatch(TakeCameraAction(this));
    run(take_actions_);
    // The scene's update walks a copy of its objects, which keeps this one
    // alive to the end of its update.
    if (scene()) scene()->remove_object(this);
}

void CameraSceneObject::on_update(float seconds) {
    MaterialSceneObject::on_update(seconds);
    if (!scene()) return;
    if (!started_) begin_episode();
    // Until the camera is taken only the hint timer runs, and it stands still while a dialog is
    // shown. With time_to_hint at 30 and updates of 0.5, the hint comes on the sixtieth update
    // without a dialog.
    if (!taken_) {
        auto* owner = dynamic_cast<BrisvaleScene*>(scene());
        const bool dialog_shown = owner && owner->dialog_manager().current();
        if (!hint_shown_ && !dialog_shown) {
            time_to_hint_ -= seconds;
            if (time_to_hint_ <= 0) {
                hint_shown_ = true;
                show_hint();
            }
        }
        return;
    }
    // Ending here and not in on_click leaves the click handler in the scene until its own press
    // has been dealt with.
    end_episode();
}

void CameraSceneObject::on_click(const logic::BaseAction& action) {
    const auto& click = static_cast<const SceneObjectAction&>(action);
    if (click.object.get() == this) {
        taken_ = true;
        return;
    }
    // With miss_clicks_to_hint at 3, the first three misses run the miss actions, the fourth shows
    // the hint instead, and later ones run the actions again. If the timer showed the hint first,
    // every miss runs the actions. A negative setting converts to a huge unsigned number, which
    // puts the hint by misses out of practical reach.
    if (hint_shown_ || miss_count_ < static_cast<std::uint32_t>(miss_clicks_to_hint_)) {
        ++miss_count_;
        run(miss_click_actions_);
    } else {
        hint_shown_ = true;
        show_hint();
    }
}

// Builds a hint_object custom action aimed at this object's own name and sends it the same way as
// the configured lists.
void CameraSceneObject::show_hint() {
    auto hint = std::make_shared<popcap_game::NamedProperties>("hint_object");
    hint->set_param("name", name());
    hint->set_param("infinite", "true");
    run(ActionList{hint});
}

void CameraSceneObject::run(const ActionList& actions) {
    // Custom actions need a BrisvaleScene; without one, or with an empty list, nothing is
    // dispatched.
    if (auto* owner = dynamic_cast<BrisvaleScene*>(scene()); owner && !actions.empty())
        dispatch_custom_actions(actions, *owner);
}

} // namespace orvex::brisvale
