/*
 * In-game menu and options screens; Escape in the menu counts as choosing resume, and choose()
 * stores the result before close(), so it is already set when the screen closes.
 */
#include "orvex/brisvale/InGameMenus.h"

namespace orvex::brisvale {

GameMenuScreen::GameMenuScreen(popcap_game::gui::GameScreenSystem*) : BasicScreen(std::string()) {}

GameMenuScreen::~GameMenuScreen() = default;

void GameMenuScreen::on_escape() { choose(resume); }

void GameMenuScreen::choose(std::int32_t result) {
    result_ = result;
    close();
}

OptionsScreen::OptionsScreen(popcap_game::gui::GameScreenSystem*) : BasicScreen(std::string()) {}

OptionsScreen::~OptionsScreen() = default;

} // namespace orvex::brisvale
