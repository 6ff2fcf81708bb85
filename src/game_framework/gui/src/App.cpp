#include "orvex/popcap_game/gui/App.h"

#include "orvex/popcap/paths/Language.h"
#include "orvex/popcap_game/logic/LoadingGate.h"

#include <win/user.h>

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
    // The game belongs to the scene-loading thread while it runs; calls it
    // carries to this thread (its message boxes) go on meanwhile.
    while (!logic::LoadingGate::wait_idle_for(10)) win::run_main_thread_calls();
    if (GameScreenSystem* screens = game_screen_system())
        screens->session().action_dispatcher().dispatch(logic::BaseAction(logic::ActionId(event)));
}

} // namespace orvex::popcap_game::gui

namespace orvex::popcap_game::gui {

GameScreenSystem::~GameScreenSystem() = default;

logic::BaseGameSession& GameScreenSystem::session() { return *session_ptr(); }

const boost::shared_ptr<logic::BaseGameSession>& GameScreenSystem::session_ptr() {
    if (!session_) session_ = create_session();
    if (!session_) session_.reset(new logic::BaseGameSession());
    return session_;
}

boost::shared_ptr<logic::BaseGameSession> GameScreenSystem::create_session() {
    return boost::shared_ptr<logic::BaseGameSession>(new logic::BaseGameSession());
}

} // namespace orvex::popcap_game::gui
