// The game's application and the screen system it runs.
#pragma once

#include "orvex/popcap_game/gui/App.h"

namespace orvex::brisvale {

class BrisvaleApp;

class BrisvaleScreenSystem : public popcap_game::gui::GameScreenSystem {
public:
    explicit BrisvaleScreenSystem(BrisvaleApp* app);
    BrisvaleApp* app() const { return app_; }

    // A BrisvaleGameSession.
    boost::shared_ptr<popcap_game::logic::BaseGameSession> create_game_session() override;

private:
    BrisvaleApp* app_;
};

class BrisvaleApp : public popcap_game::gui::App {
public:
    BrisvaleApp() = default;
    ~BrisvaleApp() override;
    popcap_game::gui::GameScreenSystem* create_screen_system() override;
    // Saves the session's game for its user first, when it has both.
    bool can_close() override;
    BrisvaleScreenSystem* brisvale_screen_system() const;
};

} // namespace orvex::brisvale
