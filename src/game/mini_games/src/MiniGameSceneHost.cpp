/*
 * Gives mini-game scene objects their link to the scene around them: lookups of its input handler,
 * hint object and images, the running of action lists, and the fading of a board. Lookups start
 * from the object passed in and answer null, an empty string or a zero price when a link is
 * absent, so callers test the result. For a fade the board control is hidden and a picture of it
 * is put into the scene in its place. When an opening fade ends, its finish callback makes the
 * real control visible again. Fades that are cut short go through drop_board_fades, which also
 * tells the caller whether a closing one was under way.
 */
#include "orvex/brisvale/MiniGameSceneHost.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/EnumActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/MiniGameCallback.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <orvex/popcap/Control.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>
#include <m/log.h>
#include <sexy/MemoryImage.h>

namespace orvex::brisvale {

std::string scene_name_of(const popcap_game::logic::BaseSceneObject& object) {
    return object.scene() ? object.scene()->name() : std::string();
}

// For the name "pipes" in a scene named "attic" this gives "root/scenes/attic/mini_games/pipes".
// Without a scene the scene part is empty and the path keeps two slashes in a row.
std::string mini_game_node(const popcap_game::logic::BaseSceneObject& object, const std::string& name) {
    return "root/scenes/" + scene_name_of(object) + "/mini_games/" + name;
}

// Both casts can fail: a missing scene, a scene of another class and a handler of another class
// all end in null. The pointer is not owned by the caller.
BrisvaleSceneInputHandler* scene_input_handler(const popcap_game::logic::BaseSceneObject& object) {
    const auto* scene = dynamic_cast<const BrisvaleScene*>(object.scene());
    return scene ? dynamic_cast<BrisvaleSceneInputHandler*>(scene->input_handler().get()) : nullptr;
}

boost::shared_ptr<HintGameObject> hint_object(const popcap_game::logic::BaseSceneObject& object) {
    const auto* game = object.scene() ? object.scene()->game() : nullptr;
    return game ? find_game_object<HintGameObject>(*game) : nullptr;
}

boost::shared_ptr<SceneResourcesObject> scene_resources_of(const popcap_game::logic::BaseSceneObject& object) {
    return object.scene() ? get_scene_resources(*object.scene()) : nullptr;
}

// A missing resources object counts as not loaded, so a caller can ask again later without a null
// test of its own.
bool scene_resources_loaded(const popcap_game::logic::BaseSceneObject& object) {
    const auto resources = scene_resources_of(object);
    return resources && resources->all_loaded();
}

// The cast turns a missing scene into null as well, so actions run for an object outside a scene
// are dropped silently.
void run_mini_game_actions(const popcap_game::logic::BaseSceneObject& object, const MiniGameActions& actions) {
    auto* scene = dynamic_cast<BrisvaleScene*>(object.scene());
    if (scene && !actions.empty()) dispatch_custom_actions(actions, *scene);
}

// The updater writes to the caller's list by reference, so that list must stay at the same address
// for as long as the returned holder can call the updater.
std::shared_ptr<popcap::PopCapPropertyHolder> bind_action_list(const std::string& node, const std::string& manager,
                                                               MiniGameActions& out) {
    auto holder = std::make_shared<popcap::PopCapPropertyHolder>(node, manager);
    // The updater gets a raw pointer because a captured shared_ptr would make the holder's own
    // updater an owner of the holder.
    popcap::PopCapPropertyHolder* raw = holder.get();
    holder->property("actions", "",
                     properties::make_property_value_updater<const std::string&>([raw, &out](const std::string& list) {
                         enum_actions(list, raw->properties_name(), raw->property_manager_id(), out);
                     }));
    return holder;
}

// Reads the node once: the holder lives just for this call, so later changes of the property are
// not followed, unlike with bind_action_list.
void run_action_node(const popcap_game::logic::BaseSceneObject& object, const std::string& node) {
    MiniGameActions actions;
    popcap::PopCapPropertyHolder holder(node, scene_name_of(object));
    enum_actions(holder.property("actions", ""), holder.properties_name(), holder.property_manager_id(), actions);
    run_mini_game_actions(object, actions);
}

std::shared_ptr<Sexy::MemoryImage> control_snapshot(popcap::Control& control) {
    const math::Dimensions2<int> size = control.dimensions();
    if (size.width <= 0 || size.height <= 0) return nullptr;
    return popcap::create_control_image(&control);
}

boost::shared_ptr<AlphaFaderImageRenderable> make_board_snapshot(popcap::Control& board, float from, float to,
                                                                 float seconds, std::function<void()> on_finish) {
    // The image is taken before hide(), so hiding cannot affect what is drawn into it. From here
    // on the picture stands in for the board.
    std::shared_ptr<Sexy::MemoryImage> image = control_snapshot(board);
    board.hide();
    auto fader = boost::make_shared<AlphaFaderImageRenderable>(image, 0, from, to, seconds, true);
    if (on_finish) fader->set_finish_callback(std::move(on_finish));
    return fader;
}

namespace {

LogChannel& mini_games_channel() {
    // A local static is built at the first call, so logging does not depend on the order in which
    // globals are constructed.
    static LogChannel channel("mini_games", log_info);
    return channel;
}

} // namespace

void log_mini_game(const char* what, const std::string& name) {
    ORVEX_LOG(mini_games_channel()) << "Mini-game " << what << ": " << name << std::endl;
}

void log_mini_game_spot(const std::string& name, const std::string& spot, int x, int y) {
    ORVEX_LOG(mini_games_channel()) << "Mini-game spot: " << name << "/" << spot << " at " << x << " " << y << std::endl;
}

std::function<void()> show_board_step(const std::shared_ptr<popcap::Control>& board, const std::string& name) {
    // The step holds the board weakly: a fade must not keep a closed board alive, and if the board
    // is gone by the end nothing is shown or logged.
    std::weak_ptr<popcap::Control> weak = board;
    return [weak, name] {
        if (const auto shown = weak.lock()) {
            shown->set_visible(true);
            log_mini_game("shown", name);
        }
    };
}

boost::shared_ptr<AlphaFaderImageRenderable> fade_board_snapshot(const popcap_game::logic::BaseSceneObject& object,
                                                                 popcap::Control& board, float from, float to,
                                                                 float seconds, std::function<void()> on_finish) {
    auto fader = make_board_snapshot(board, from, to, seconds, std::move(on_finish));
    // The board is already hidden at this point, with or without a dispatcher; the dispatcher just
    // decides whether the picture enters the scene.
    if (popcap_game::logic::ActionDispatcher* dispatcher = object.action_dispatcher())
        dispatcher->dispatch(popcap_game::logic::AddRenderableAction(fader, 0, 2));
    return fader;
}

boost::shared_ptr<AlphaFaderImageRenderable> fade_board_in(const popcap_game::logic::BaseSceneObject& object,
                                                           const std::shared_ptr<popcap::Control>& board, float seconds,
                                                           const std::string& name) {
    return fade_board_snapshot(object, *board, 0.0f, 1.0f, seconds, show_board_step(board, name));
}

// Takes both fades out and empties the caller's pointers, so a second call does nothing. Only a
// closing fade sets finished, because the game was already over when it began; a dropped opening
// fade leaves the flag as it was.
void drop_board_fades(boost::shared_ptr<AlphaFaderImageRenderable>& opening,
                      boost::shared_ptr<AlphaFaderImageRenderable>& closing, bool& finished) {
    if (opening) opening->remove();
    if (closing) {
        closing->remove();
        finished = true;
    }
    opening.reset();
    closing.reset();
}

// Taking the input for a board means disabling it for the scene, hence the negated flag. The hint
// handler is replaced in both directions, so a caller that gives the input back also decides here
// which handler stays. Without a hint object the handler is discarded and the price is 0.
float take_scene_input(const popcap_game::logic::BaseSceneObject& object, bool take,
                       std::function<float(const popcap_game::logic::BaseAction&)> hint_handler) {
    if (BrisvaleSceneInputHandler* handler = scene_input_handler(object)) {
        handler->enable_input(!take, false);
        // The board handles no moves: what the scene showed under the pointer goes.
        if (take) handler->leave_hover();
    }
    const auto hints = hint_object(object);
    if (!hints) return 0.0f;
    hints->set_custom_hint_handler(std::move(hint_handler));
    return hints->direct_hint_price();
}

popcap_game::ImagePtr mini_game_scene_image(const popcap_game::logic::BaseSceneObject& object, const std::string& name) {
    const auto resources = scene_resources_of(object);
    return resources ? resources->get_image(name) : nullptr;
}

popcap_game::ImagePtr mini_game_game_image(const popcap_game::logic::BaseSceneObject& object, const std::string& name) {
    const auto resources = get_scene_object_game_resources(object);
    return resources ? resources->get_image(name) : nullptr;
}

} // namespace orvex::brisvale
