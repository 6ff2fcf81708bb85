// The application of the adventure framework: its screen system is a
// GameScreenSystem that carries the game session; the window and focus
// hooks reach the game as actions.
#pragma once

#include "orvex/popcap/App.h"
#include "orvex/popcap_game/gui/GameScreenSystem.h"

namespace orvex::popcap_game::gui {

class App : public popcap::App {
public:
    ~App() override;
    // Each dispatches its action ("make_app_window", "app_got_focus",
    // "app_lost_focus") once the screen system and its session exist.
    void MakeWindow() override;
    void GotFocus() override;
    void LostFocus() override;
    // popcap::App::Init, then the application's language becomes the game
    // framework's language code.
    void Init() override;
    // No screen system, or its stack is empty.
    bool has_no_screens() override;
    // create_screen_system, then GameScreenSystem::initialise.
    popcap::ScreenSystem* make_screen_system() override;
    virtual GameScreenSystem* create_screen_system();

    GameScreenSystem* game_screen_system() const;

private:
    void dispatch(const char* event);
};

} // namespace orvex::popcap_game::gui
