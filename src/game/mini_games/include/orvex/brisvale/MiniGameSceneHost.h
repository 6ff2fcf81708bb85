// What the game's own puzzles (pipes, find the differences, star sky) share
// as the scene objects owning their boards: the level node, the pictures and
// sounds the boards ask for, the scene's input handler and the hint object,
// and the snapshot fades of the board on the scene layer.
#pragma once

#include "orvex/brisvale/MiniGameBoardHost.h"

#include <orvex/popcap_game/NamedPropertiesStream.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Sexy {
class MemoryImage;
} // namespace Sexy

namespace orvex::popcap {
class Control;
class PopCapPropertyHolder;
} // namespace orvex::popcap

namespace orvex::brisvale {

class AlphaFaderImageRenderable;
class BrisvaleSceneInputHandler;
class HintGameObject;
class SceneResourcesObject;

using MiniGameActions = std::vector<popcap_game::NamedPropertiesPtr>;

// "root/scenes/" + scene + "/mini_games/" + name; the scene's name is empty
// outside a scene.
std::string mini_game_node(const popcap_game::logic::BaseSceneObject& object, const std::string& name);
std::string scene_name_of(const popcap_game::logic::BaseSceneObject& object);
BrisvaleSceneInputHandler* scene_input_handler(const popcap_game::logic::BaseSceneObject& object);
boost::shared_ptr<HintGameObject> hint_object(const popcap_game::logic::BaseSceneObject& object);
boost::shared_ptr<SceneResourcesObject> scene_resources_of(const popcap_game::logic::BaseSceneObject& object);
// The scene's resources are all loaded (false outside a scene or without them).
bool scene_resources_loaded(const popcap_game::logic::BaseSceneObject& object);
// Runs the list in the object's scene.
void run_mini_game_actions(const popcap_game::logic::BaseSceneObject& object, const MiniGameActions& actions);
// A holder of the node whose "actions" text is read into out now and on every edit.
std::shared_ptr<popcap::PopCapPropertyHolder> bind_action_list(const std::string& node, const std::string& manager,
                                                               MiniGameActions& out);
// Reads the node's "actions" once and runs them in the object's scene.
void run_action_node(const popcap_game::logic::BaseSceneObject& object, const std::string& node);

// A snapshot of the control, or null for a control of no area.
std::shared_ptr<Sexy::MemoryImage> control_snapshot(popcap::Control& control);

// The board drawn into a picture and hidden; a fader of the picture from
// alpha to alpha that removes itself, with the finish step, not yet shown.
boost::shared_ptr<AlphaFaderImageRenderable> make_board_snapshot(popcap::Control& board, float from, float to,
                                                                 float seconds, std::function<void()> on_finish);
// What a player driving the game from outside waits on: "Mini-game shown:
// <name>" once a board's opening fade is over and it takes input,
// "Mini-game complete: <name>" and "Mini-game left: <name>".
void log_mini_game(const char* what, const std::string& name);
// Where a spot of a board that only its animation places lies, for the same
// player: "Mini-game spot: <name>/<spot> at <x> <y>".
void log_mini_game_spot(const std::string& name, const std::string& spot, int x, int y);
// The finish step that shows the board (weakly held) and logs it shown.
std::function<void()> show_board_step(const std::shared_ptr<popcap::Control>& board, const std::string& name);
// The board drawn into a picture and hidden; a fader of the picture from
// alpha to alpha that removes itself, with the finish step, added by the
// object's dispatcher to the scene layer, sub-layer 2. Nothing is added
// outside a session.
boost::shared_ptr<AlphaFaderImageRenderable> fade_board_snapshot(const popcap_game::logic::BaseSceneObject& object,
                                                                 popcap::Control& board, float from, float to,
                                                                 float seconds, std::function<void()> on_finish);
// The fade that shows the board of the mini-game of that name at its end (the
// board is weakly held).
boost::shared_ptr<AlphaFaderImageRenderable> fade_board_in(const popcap_game::logic::BaseSceneObject& object,
                                                           const std::shared_ptr<popcap::Control>& board, float seconds,
                                                           const std::string& name);
// Takes the opening and closing fades off the scene as the host leaves the
// game; a closing fade taken off counts as finished (its actions have run,
// a later attach only leaves).
void drop_board_fades(boost::shared_ptr<AlphaFaderImageRenderable>& opening,
                      boost::shared_ptr<AlphaFaderImageRenderable>& closing, bool& finished);
// Takes the scene's clicks away, and ends its hover (true), or gives them back, and installs
// (or clears with an empty one) the hint handler; answers the hint price.
float take_scene_input(const popcap_game::logic::BaseSceneObject& object, bool take,
                       std::function<float(const popcap_game::logic::BaseAction&)> hint_handler);

// A scene object that is a board's host: name, node, pictures and sounds.
template <class HostInterface>
class BoardSceneObject : public popcap_game::logic::BaseSceneObject, public HostInterface {
public:
    BoardSceneObject() = default;
    explicit BoardSceneObject(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    std::string board_properties_name() const override { return mini_game_node(*this, name_); }
    std::string board_property_manager_id() const override { return scene_name_of(*this); }
    popcap_game::ImagePtr scene_image(const std::string& name) override;
    popcap_game::ImagePtr game_image(const std::string& name) override;
    void play_sound(const std::string& name) override;

protected:
    std::string name_;
};

popcap_game::ImagePtr mini_game_scene_image(const popcap_game::logic::BaseSceneObject& object, const std::string& name);
popcap_game::ImagePtr mini_game_game_image(const popcap_game::logic::BaseSceneObject& object, const std::string& name);
void play_mini_game_sound(const popcap_game::logic::BaseScene* scene, const std::string& name);

template <class HostInterface>
popcap_game::ImagePtr BoardSceneObject<HostInterface>::scene_image(const std::string& name) {
    return mini_game_scene_image(*this, name);
}
template <class HostInterface>
popcap_game::ImagePtr BoardSceneObject<HostInterface>::game_image(const std::string& name) {
    return mini_game_game_image(*this, name);
}
template <class HostInterface>
void BoardSceneObject<HostInterface>::play_sound(const std::string& name) {
    play_mini_game_sound(this->scene(), name);
}

} // namespace orvex::brisvale
