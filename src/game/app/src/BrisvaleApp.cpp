#include "orvex/brisvale/BrisvaleApp.h"

#include "orvex/brisvale/BrisvaleGameSession.h"

namespace orvex::brisvale {

BrisvaleApp::~BrisvaleApp() = default;

BrisvaleScreenSystem::BrisvaleScreenSystem(BrisvaleApp* app)
    : GameScreenSystem(app), app_(app) {}

popcap_game::gui::GameScreenSystem* BrisvaleApp::create_screen_system() {
    return new BrisvaleScreenSystem(this);
}

bool BrisvaleApp::can_close() {
    if (BrisvaleScreenSystem* screens = brisvale_screen_system()) {
        const auto& session = screens->session();
        if (session && session->game() && session->user()) save_game(session->game(), session->user());
    }
    return true;
}

boost::shared_ptr<popcap_game::logic::BaseGameSession> BrisvaleScreenSystem::create_game_session() {
    return boost::shared_ptr<popcap_game::logic::BaseGameSession>(new BrisvaleGameSession());
}

BrisvaleScreenSystem* BrisvaleApp::brisvale_screen_system() const {
    return dynamic_cast<BrisvaleScreenSystem*>(screen_system());
}

} // namespace orvex::brisvale
