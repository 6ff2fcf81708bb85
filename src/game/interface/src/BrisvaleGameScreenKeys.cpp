/*
 * Turns key presses on the game screen into actions for the session's dispatcher. The first switch
 * runs in any mode, with some keys testing a setting of their own, and the second runs only with
 * cheats enabled. Many keys just send an action for other code to carry out, while a few do their
 * work here, such as the profile report and the Lua collection.
 */
#include "orvex/brisvale/BrisvaleGameScreen.h"

#include "orvex/brisvale/ActionsDebugger.h"
#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/LuaState.h"
#include "orvex/brisvale/SaveMailer.h"

#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap_game/gui/GameScreenSystem.h>
#include <orvex/popcap_game/logic/Events.h>

#include <m/clock.h>
#include <sexy/SexyAppBase.h>
#include <win/user.h>

extern "C" {
#include <lua.h>
}

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace ev = logic::events;
namespace cv = popcap::config_values;

namespace {

// These are Windows virtual key codes, in which a letter has the code of its capital: F is 70.
constexpr int key_escape = 27;
constexpr int key_u = 85;
constexpr int key_f1 = 112;
constexpr int key_f10 = 121;
constexpr int key_f = 70;
constexpr int key_g = 71;
constexpr int key_i = 73;
constexpr int key_l = 76;
constexpr int key_m = 77;
constexpr int key_n = 78;
constexpr int key_p = 80;
constexpr int key_r = 82;
constexpr int key_s = 83;
constexpr int key_f11 = 122;
constexpr int vk_control = 0x11;
constexpr int vk_menu = 0x12;

// The top bit of the 16-bit result says that the key is down now; the low bit is ignored.
bool held(int key) { return (static_cast<unsigned short>(GetAsyncKeyState(key)) & 0x8000u) != 0; }

} // namespace

void BrisvaleGameScreen::InputHandler::handle_key(int code) {
    logic::ActionDispatcher* actions = screen_ ? screen_->dispatcher() : nullptr;
    if (!actions) return;
    const auto send = [actions](const logic::ActionId& id) { actions->dispatch(logic::BaseAction(id)); };
    const bool design = popcap::debug_design_mode();
    const bool cheat = cv::debug_cheat_enabled.value();
    switch (code) {
    case key_escape: send(ev::want_game_menu); break;
    case key_u:
        if (design) send(ev::user_defined);
        break;
    case key_f1: {
        // The mailer has its own switch, for testers without design or cheat mode, and works only in a window.
        const Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
        // Any link of this chain can be null, and without a running game there is nothing to mail.
        const logic::BaseGamePtr game = screen_->screen_system() && screen_->screen_system()->session()
                                            ? screen_->screen_system()->session()->game()
                                            : nullptr;
        if (cv::debug_saved_game_mailer.value() && app && app->mIsWindowed && game)
            mail_debug_save(*game, app->mProdName, app->mProductVersion);
        break;
    }
    case key_f10:
        if (design)
            if (ActionsDebugger* debugger = ActionsDebugger::instance()) {
                if (debugger->is_shown())
                    debugger->hide();
                else
                    debugger->show();
            }
        break;
    default: break;
    }
    // From here on the keys need cheat mode; Escape and F1 above work without it.
    if (!cheat) return;
    switch (code) {
    case key_f:
        // The report is written before the reset, which would otherwise clear the figures it is
        // about.
        write_profile_report(0.1f);
        reset_profile();
        break;
    case key_g:
        if (lua_State* state = lua_state()) lua_gc(state, LUA_GCCOLLECT, 0);
        break;
    case key_i: send(ev::draw_input_masks); break;
    case key_l: send(ev::load_game); break;
    case key_m:
        if (design) send(ev::reread_layer_positions);
        break;
    case key_n: send(ev::make_scene_objects_name_html); break;
    case key_p:
        // P alone asks for the PSD, Ctrl+P glues the objects, and Ctrl+Alt+P glues them with the
        // action's alt flag set.
        if (held(vk_control))
            actions->dispatch(GlueSceneObjectsAction(held(vk_menu)));
        else
            send(ev::make_psd_from_scene);
        break;
    // Holding Ctrl sets the flag of the restart action.
    case key_r: actions->dispatch(RestartCurrentSceneAction(held(vk_control))); break;
    case key_s: send(ev::save_game); break;
    case key_f11: send(ev::cheat_start_next_scene); break;
    default: break;
    }
}

} // namespace orvex::brisvale
