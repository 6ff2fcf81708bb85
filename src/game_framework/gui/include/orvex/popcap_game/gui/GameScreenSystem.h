// The screen system of the game's application; the game session lives here.
#pragma once

#include "orvex/popcap/ScreenSystem.h"
#include "orvex/popcap_game/logic/Objects.h"

namespace orvex::popcap_game::gui {

class GameScreenSystem : public popcap::ScreenSystem {
public:
    using popcap::ScreenSystem::ScreenSystem;
    // Called once by the application after construction.
    virtual void init() {}
    logic::BaseGameSession& session() { return session_; }

private:
    logic::BaseGameSession session_;
};

} // namespace orvex::popcap_game::gui
