// The application of the adventure framework: its screen system is a
// GameScreenSystem that carries the game session.
#pragma once

#include "orvex/popcap/App.h"
#include "orvex/popcap_game/gui/GameScreenSystem.h"

namespace orvex::popcap_game::gui {

class App : public popcap::App {
public:
    // App::init, then the framework's own step with the current language.
    void Init() override;
    void MakeWindow() override;
    void GotFocus() override;
    void LostFocus() override;
    bool has_no_screens() override;
    popcap::ScreenSystem* make_screen_system() override;

    // Creates the game's screen system.
    virtual GameScreenSystem* create_game_screen_system() {
        return new GameScreenSystem(mWidgetManager, mResourceManager);
    }
    GameScreenSystem* game_screen_system() const;
    // The language the framework's step ran with.
    const std::string& framework_language() const { return language_; }

private:
    void dispatch(const char* event);
    std::string language_;
};

} // namespace orvex::popcap_game::gui
