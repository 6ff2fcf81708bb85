#include "orvex/popcap_game/gui/App.h"

#include "orvex/popcap/paths/Language.h"

namespace orvex::popcap_game::gui {

void App::Init() {
    popcap::App::Init();
    language_ = popcap::language();
}

void App::MakeWindow() {
    popcap::App::MakeWindow();
    if (game_screen_system()) dispatch("make_app_window");
}

void App::GotFocus() {
    popcap::App::GotFocus();
    dispatch("app_got_focus");
}

void App::LostFocus() {
    popcap::App::LostFocus();
    dispatch("app_lost_focus");
}

bool App::has_no_screens() {
    popcap::ScreenSystem* screens = screen_system();
    return !screens || screens->is_empty();
}

popcap::ScreenSystem* App::make_screen_system() {
    GameScreenSystem* screens = create_game_screen_system();
    if (screens) screens->init();
    return screens;
}

GameScreenSystem* App::game_screen_system() const { return dynamic_cast<GameScreenSystem*>(screen_system()); }

void App::dispatch(const char* event) {
    if (GameScreenSystem* screens = game_screen_system())
        screens->session().action_dispatcher().dispatch(logic::BaseAction(logic::ActionId(event)));
}

} // namespace orvex::popcap_game::gui
