/*
 * Runs the in-game menu popup, which pauses play while it is active. The constructor builds the
 * texts, buttons and background from the screen's node. Activation sends the pause action to the
 * session's dispatcher and deactivation sends the resume action, so closing the popup needs no
 * resume call of its own. A button stores its result and pops the screen; escape and enter pop it
 * and store nothing.
 */
#include "orvex/brisvale/GameMenuScreen.h"

#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/MenuSupport.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/TextSpotProp.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/gui/FaderPushScreenEffect.h>
#include <orvex/popcap_game/gui/GameScreenSystem.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Events.h>

#include <sexy/Graphics.h>
#include <sexy/Image.h>

namespace orvex::brisvale {

GameMenuScreen::GameMenuScreen(popcap_game::gui::GameScreenSystem* system) : system_(system) {
    const std::string node(node_path);
    // The log name is the part after the last slash; a path without one is kept whole, since npos
    // + 1 wraps to 0.
    set_log_name(node.substr(node.rfind('/') + 1));
    popcap::Control& root = *control();
    title_ = make_menu_text(&root, node + "/title", "root/screens/game_menu/@title", system);
    pause_ = make_menu_text(&root, node + "/pause", "root/screens/game_menu/@pause", system);
    const auto resources = menu_resources(system);
    create_window_button(resume_, node + "/resume", "resume", resources, root);
    create_window_button(options_, node + "/options", "options", resources, root);
    create_window_button(save_and_exit_, node + "/save_and_exit", "save_and_exit", resources, root);
    effect_ = std::make_unique<popcap_game::gui::FaderPushScreenEffect>(this, system, 0.25f);
    background_ = menu_image(system, "game_menu/background");
    if (background_) root.resize({background_->GetWidth(), background_->GetHeight()});
    // These calls dereference the button pointers, so they must come after create_window_button
    // has filled them.
    resume_->set_on_click([this] { choose(resume); });
    options_->set_on_click([this] { choose(options); });
    save_and_exit_->set_on_click([this] { choose(save_and_exit); });
}

GameMenuScreen::~GameMenuScreen() = default;

// Without a screen system or session nothing is sent.
void GameMenuScreen::dispatch(bool pause) {
    if (system_ && system_->session()) {
        namespace ev = popcap_game::logic::events;
        system_->session()->action_dispatcher().dispatch(popcap_game::logic::BaseAction(pause ? ev::pause : ev::resume));
    }
}

void GameMenuScreen::on_activate() {
    BasicScreen::on_activate();
    dispatch(true);
}

void GameMenuScreen::on_deactivate() {
    BasicScreen::on_deactivate();
    dispatch(false);
}

// Stores the result before popping, so it is in place for whatever the pop sets off. pop_top takes
// no screen argument, so this popup must be the top one.
void GameMenuScreen::choose(std::int32_t result) {
    result_ = result;
    if (screen_system()) screen_system()->pop_top();
}

void GameMenuScreen::on_escape() {
    if (screen_system()) screen_system()->pop_top();
}

void GameMenuScreen::on_enter() { on_escape(); }

void GameMenuScreen::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    if (background_) g->DrawImage(background_.get(), 0, 0);
    title_->spot()->draw(g);
    pause_->spot()->draw(g);
}

popcap::ScreenEffect* GameMenuScreen::show_effect() { return effect_.get(); }

} // namespace orvex::brisvale
