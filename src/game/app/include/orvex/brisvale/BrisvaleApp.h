// The game's application and the screen system it runs.
#pragma once

#include "orvex/popcap_game/gui/App.h"

namespace orvex::brisvale {

class BrisvaleApp;

class BrisvaleScreenSystem : public popcap_game::gui::GameScreenSystem {
public:
    explicit BrisvaleScreenSystem(BrisvaleApp* app);
    BrisvaleApp* app() const { return app_; }

private:
    BrisvaleApp* app_;
};

class BrisvaleApp : public popcap_game::gui::App {
public:
    BrisvaleApp() = default;
    ~BrisvaleApp() override;
    popcap_game::gui::GameScreenSystem* create_game_screen_system() override;
    // Closing while a game runs would save it first; without a running game
    // the window closes at once.
    bool can_close() override;
    BrisvaleScreenSystem* brisvale_screen_system() const;
};

} // namespace orvex::brisvale
