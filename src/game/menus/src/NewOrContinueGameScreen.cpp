/*
 * Asks the player whether to start a new game, continue or cancel, and keeps the reply in result_.
 * The three buttons and Escape all lead to answer, which records the value and takes the screen
 * off the stack. The background arrives through the property binding set up in the constructor and
 * is drawn beneath the title.
 */
#include "orvex/brisvale/NewOrContinueGameScreen.h"

#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/MenuSupport.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/TextSpotProp.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/gui/FaderPushScreenEffect.h>
#include <orvex/popcap_game/gui/GameScreenSystem.h>
#include <orvex/properties/ValueUpdater.h>

#include <m/text.h>

#include <sexy/Graphics.h>
#include <sexy/Image.h>

namespace orvex::brisvale {

NewOrContinueGameScreen::NewOrContinueGameScreen(popcap_game::gui::GameScreenSystem* system) : system_(system) {
    const std::string node(node_path);
    // The log name is the part after the last slash; without a slash, npos + 1 wraps to 0 and the
    // whole path is used.
    set_log_name(node.substr(node.rfind('/') + 1));
    popcap::Control& root = *control();
    holder_ = std::make_unique<popcap::PopCapPropertyHolder>(node, popcap::common_property_manager_id);
    title_ = make_menu_text(&root, node + "/title", "root/screens/new_or_continue_game/@title", system);
    const auto resources = menu_resources(system);
    create_window_button(new_, node + "/new", "new_game", resources, root);
    create_window_button(continue_, node + "/continue", "continue_game", resources, root);
    create_window_button(cancel_, node + "/cancel", "cancel", resources, root);
    effect_ = std::make_unique<popcap_game::gui::FaderPushScreenEffect>(this, system, 0.25f);
    bind_screen_size_and_background(*holder_, root, system,
                                    [this](std::shared_ptr<Sexy::Image> picture) { background_ = std::move(picture); });
    new_->set_on_click([this] { answer(new_game); });
    continue_->set_on_click([this] { answer(continue_game); });
    cancel_->set_on_click([this] { answer(cancel); });
}

NewOrContinueGameScreen::~NewOrContinueGameScreen() = default;

void NewOrContinueGameScreen::answer(Result value) {
    // The first answer stands: Escape after a click on continue neither changes the result nor
    // pops a second screen. The result is stored before the pop, so code run by the pop already
    // sees it.
    if (result_ != none) return;
    result_ = value;
    if (screen_system()) screen_system()->pop_top();
}

void NewOrContinueGameScreen::on_escape() { answer(cancel); }

void NewOrContinueGameScreen::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    if (background_) g->DrawImage(background_.get(), 0, 0);
    title_->spot()->draw(g);
}

popcap::ScreenEffect* NewOrContinueGameScreen::show_effect() { return effect_.get(); }

} // namespace orvex::brisvale
