#include "orvex/popcap_game/gui/App.h"

#include "orvex/lua_debug_wnd/DebugLuaWndCallback.h"
#include "orvex/popcap/paths/Language.h"
#include "orvex/popcap_game/logic/LoadingGate.h"

#include <win/user.h>

namespace orvex::popcap_game::gui {

// The Lua debug window lives from its first F8 to the end of the program.
App::~App() { lua_debug_wnd::DebugLuaWndCallback::release(); }

void App::Init() {
    popcap::App::Init();
    popcap::set_language_code(popcap::language());
}

void App::MakeWindow() {
    popcap::App::MakeWindow();
    dispatch("make_app_window");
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
    GameScreenSystem* screens = create_screen_system();
    if (screens) screens->initialise();
    return screens;
}

GameScreenSystem* App::create_screen_system() { return new GameScreenSystem(this); }

GameScreenSystem* App::game_screen_system() const { return dynamic_cast<GameScreenSystem*>(screen_system()); }

void App::dispatch(const char* event) {
    GameScreenSystem* screens = game_screen_system();
    if (!screens || !screens->session()) return;
    // Events wait while the scene-loading thread runs; calls carried to this
    // thread go on meanwhile.
    while (!logic::LoadingGate::wait_idle_for(10)) win::run_main_thread_calls();
    if ((screens = game_screen_system()) && screens->session())
        screens->session()->action_dispatcher().dispatch(logic::BaseAction(logic::ActionId(event)));
}

} // namespace orvex::popcap_game::gui
