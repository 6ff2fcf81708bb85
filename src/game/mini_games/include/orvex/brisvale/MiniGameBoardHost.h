// What the game's own mini-game boards ask of the scene object that owns
// them: their property node, the scene's and the game's pictures and the
// scene's sound lookup. Each board's host adds its puzzle model.
#pragma once

#include <orvex/popcap_game/Renderables.h>

#include <memory>
#include <string>

namespace orvex::popcap {
class BasicSpot;
class Control;
class PropertySpotHolder;
class ControlPropertyHolder;
} // namespace orvex::popcap

namespace orvex::brisvale {

class MiniGameBoardHost {
public:
    virtual ~MiniGameBoardHost() = default;

    // "root/scenes/" + scene + "/mini_games/" + object name, and the id of
    // the property manager holding it.
    virtual std::string board_properties_name() const = 0;
    virtual std::string board_property_manager_id() const = 0;
    // A picture of the scene's resources, null when it has none of the name.
    virtual popcap_game::ImagePtr scene_image(const std::string& name) = 0;
    // A picture of the game resources, null when missing.
    virtual popcap_game::ImagePtr game_image(const std::string& name) = 0;
    // Plays once: the scene's sound of the name, else the common one.
    virtual void play_sound(const std::string& name) = 0;
};

// Places the board over the application window and binds its rectangle to
// the host's node (a new node gets 0, 0 and the window's size).
std::unique_ptr<popcap::ControlPropertyHolder> bind_board_rectangle(popcap::Control& board,
                                                                    const MiniGameBoardHost& host);
// Binds the spot to the set and places it where the set says.
std::shared_ptr<popcap::PropertySpotHolder> bind_board_spot(popcap::BasicSpot& spot, popcap::Control* owner,
                                                            const std::string& manager, const std::string& set);

} // namespace orvex::brisvale
