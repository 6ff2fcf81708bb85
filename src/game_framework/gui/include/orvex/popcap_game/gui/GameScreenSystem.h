// The screen system of the game's application; the game session lives here.
#pragma once

#include "orvex/popcap/ScreenSystem.h"
#include "orvex/popcap_game/logic/Objects.h"

#include <boost/shared_ptr.hpp>

namespace orvex::popcap_game::gui {

class GameScreenSystem : public popcap::ScreenSystem {
public:
    using popcap::ScreenSystem::ScreenSystem;
    ~GameScreenSystem() override;
    // Called once by the application after construction.
    virtual void init() {}
    // Makes the session on first use.
    logic::BaseGameSession& session();
    const boost::shared_ptr<logic::BaseGameSession>& session_ptr();

protected:
    // The session this system keeps.
    virtual boost::shared_ptr<logic::BaseGameSession> create_session();

private:
    boost::shared_ptr<logic::BaseGameSession> session_;
};

} // namespace orvex::popcap_game::gui
