// The game menu and the options screen as the game screen uses them: the
// game menu records the player's choice (1 resume, 2 options, 3 save and
// exit) and closes; the options screen closes on Esc or Enter.
#pragma once

#include <orvex/popcap/BasicScreen.h>

#include <cstdint>

namespace orvex::popcap_game::gui {
class GameScreenSystem;
}

namespace orvex::brisvale {

class GameMenuScreen : public popcap::BasicScreen {
public:
    enum Result { none = 0, resume = 1, options = 2, save_and_exit = 3 };

    explicit GameMenuScreen(popcap_game::gui::GameScreenSystem* system);
    ~GameMenuScreen() override;

    // Esc resumes.
    void on_escape() override;
    // Records the choice and closes the menu.
    void choose(std::int32_t result);
    std::int32_t result() const { return result_; }

private:
    std::int32_t result_ = none;
};

class OptionsScreen : public popcap::BasicScreen {
public:
    explicit OptionsScreen(popcap_game::gui::GameScreenSystem* system);
    ~OptionsScreen() override;

    void on_escape() override { close(); }
    void on_enter() override { close(); }
};

} // namespace orvex::brisvale
