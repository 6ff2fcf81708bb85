/*
 * Lets the player type a name and turns it into a saved profile that becomes the session's current
 * user. The constructor binds the edit box to two property sets, common ones for layout and
 * language ones for font and colours. On each calculate the OK button is enabled or disabled to
 * suit the typed name, and accept relies on that state before it creates, saves and selects the
 * user. Escape closes the screen only if it was made cancellable.
 */
#include "orvex/brisvale/NewPlayerScreen.h"

#include "orvex/brisvale/BrisvaleGameSession.h"
#include "orvex/brisvale/MenuSupport.h"

#include <orvex/popcap/BasicSpot.h>
#include <orvex/popcap/EditBox.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/TextSpotProp.h>
#include <orvex/popcap_game/gui/FaderPushScreenEffect.h>
#include <orvex/popcap_game/gui/GameScreenSystem.h>
#include <orvex/popcap_game/gui/StringPushButtonProp.h>
#include <orvex/properties/ValueUpdater.h>

#include <m/error_report.h>
#include <m/log.h>
#include <m/text.h>

#include <sexy/Graphics.h>
#include <sexy/Image.h>
#include <sexy/SexyAppBase.h>
#include <sexy/WidgetManager.h>

namespace orvex::brisvale {

namespace props = orvex::properties;
using popcap_game::gui::StringPushButtonProp;

NewPlayerScreen::NewPlayerScreen(popcap_game::gui::GameScreenSystem* system, bool cancellable)
    : system_(system), cancellable_(cancellable) {
    const std::string node(node_path);
    set_log_name(node.substr(node.rfind('/') + 1));
    popcap::Control* root = control();
    title_ = make_menu_text(root, node + "/title", "root/screens/new_player/@title", system);
    ok_ = make_menu_button(root, node + "/ok", StringPushButtonProp::menu_style, system);
    ok_->set_on_click([this] { accept(); });
    cancel_ = make_menu_button(root, node + "/cancel", StringPushButtonProp::menu_style, system);
    cancel_->set_on_click([this] { on_escape(); });
    effect_ = std::make_unique<popcap_game::gui::FaderPushScreenEffect>(this, system, 0.25f);
    background_ = menu_image(system, "new_player/background");
    // Without a background picture the root keeps the size it had.
    if (background_) root->resize({background_->GetWidth(), background_->GetHeight()});

    edit_ = std::make_shared<popcap::EditBox>(root->widget());
    spot_ = std::make_unique<popcap::BasicSpot>();
    spot_->set_dimensions({50, 50});
    // The holder gets a raw pointer to the spot, so spot_ has to stay alive until the holder is
    // gone.
    spot_holder_ = std::make_shared<popcap::PropertySpotHolder>(spot_.get(), root, popcap::common_property_manager_id,
                                                                false, node + "/edit");
    // Same node path as the holder above but another property manager, so values that vary by
    // language are kept apart from the layout.
    lang_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(node + "/edit", popcap::lang_property_manager_id);
    edit_->set_on_enter([this](const std::wstring&) { accept(); });

    popcap::PopCapPropertyHolder& common = *spot_holder_;
    popcap::PopCapPropertyHolder& lang = *lang_holder_;
    const int max_chars = common.int_property("max_chars", 12, props::make_property_value_updater<int>([this](int n) {
        edit_->set_max_chars(n);
    }));
    // The property call returns the current limit, which is applied here; the updater serves later
    // changes.
    edit_->set_max_chars(max_chars);
    lang.property("font", "", props::make_property_value_updater<std::string>([this](std::string name) {
        set_font(name);
    }));
    // Applies the current colour and registers the same setter for later changes, so both take one
    // path.
    const auto colour = [](popcap::PopCapPropertyHolder& holder, const char* name, Sexy::Color value,
                           std::function<void(Sexy::Color)> setter) {
        setter(holder.color_property(name, value, props::make_property_value_updater<Sexy::Color>(setter)));
    };
    colour(common, "background_color", Sexy::Color(0, 0, 0, 0), [this](Sexy::Color c) { edit_->set_background_color(c); });
    colour(common, "outline_color", Sexy::Color(0, 0, 0, 0), [this](Sexy::Color c) { edit_->set_outline_color(c); });
    colour(lang, "text_color", Sexy::Color(0, 0, 0, 255), [this](Sexy::Color c) { edit_->set_text_color(c); });
    colour(lang, "hilite_color", Sexy::Color(0, 0, 0, 255), [this](Sexy::Color c) { edit_->set_highlight_color(c); });
    colour(lang, "hilite_text_color", Sexy::Color(255, 255, 255, 255),
           [this](Sexy::Color c) { edit_->set_highlight_text_color(c); });
    // Position and size are separate properties, and each helper keeps the other half. With
    // position 10, 20 and size 200 by 30, the first call moves the box to 10, 20 and the second
    // resizes it there.
    const math::Point2<int> at = common.point_property(
        "position", {0, 0},
        props::make_property_value_updater<math::Point2<int>>([this](math::Point2<int> p) { move_edit(p.x, p.y); }));
    move_edit(at.x, at.y);
    const math::Dimensions2<int> size = common.dimensions_property(
        "dimensions", {50, 50}, props::make_property_value_updater<math::Dimensions2<int>>([this](math::Dimensions2<int> d) {
            resize_edit(d.width, d.height);
        }));
    resize_edit(size.width, size.height);

    // The login name as a suggestion, cut to the limit, the caret after it.
    std::wstring name = login_name();
    if (!name.empty()) {
        // With a limit of 12, a name of 15 characters keeps its first 12 and the caret goes to 12.
        // A negative limit skips the cut, and testing it first keeps the cast from turning it into
        // a huge size.
        if (max_chars >= 0 && name.size() > static_cast<std::size_t>(max_chars)) name.resize(max_chars);
        edit_->set_text(name);
        edit_->mCursorPos = static_cast<int>(name.size());
        edit_->mHilitePos = -1;
    }
    // Stays disabled until calculate has checked the name, so accept does nothing before then.
    ok_->set_enabled(false);
    if (!cancellable_) cancel_->set_enabled(false);
}

// The holders own updaters that call into edit_, so they are released before the box. spot_ is a
// member and outlives this body, as spot_holder_ needs.
NewPlayerScreen::~NewPlayerScreen() {
    lang_holder_.reset();
    spot_holder_.reset();
    edit_.reset();
}

void NewPlayerScreen::set_font(const std::string& name) { edit_->set_font(menu_font(system_, name)); }

void NewPlayerScreen::move_edit(int x, int y) { edit_->Resize(x, y, edit_->mWidth, edit_->mHeight); }

void NewPlayerScreen::resize_edit(int width, int height) { edit_->Resize(edit_->mX, edit_->mY, width, height); }

void NewPlayerScreen::on_activate() {
    BasicScreen::on_activate();
    // Gives the edit box the keyboard on each activation, so the player can type without clicking
    // it first.
    if (Sexy::gSexyAppBase && Sexy::gSexyAppBase->mWidgetManager) Sexy::gSexyAppBase->mWidgetManager->SetFocus(edit_.get());
}

void NewPlayerScreen::calculate() {
    BasicScreen::calculate();
    BrisvaleGameSession* session = menu_session(system_);
    const std::wstring& text = edit_->text();
    // The name must be non-empty and not yet taken; with no game session the button stays
    // disabled.
    ok_->set_enabled(session && !text.empty() && !session->users().exists(text));
}

void NewPlayerScreen::on_escape() {
    if (cancellable_ && screen_system()) screen_system()->pop_top();
}

void NewPlayerScreen::on_enter() { accept(); }

void NewPlayerScreen::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    if (background_) g->DrawImage(background_.get(), 0, 0);
    title_->spot()->draw(g);
}

popcap::ScreenEffect* NewPlayerScreen::show_effect() { return effect_.get(); }

// Reached from the OK button, Enter in the edit box and Enter on the screen, so the conditions are
// tested here and not in the callers. The name is tested again because the text may have changed
// since the last calculate.
void NewPlayerScreen::accept() {
    if (!ok_->is_enabled()) return;
    BrisvaleGameSession* session = menu_session(system_);
    if (!session) return;
    const std::wstring name = edit_->text();
    popcap_game::logic::Users& users = session->users();
    if (name.empty() || users.exists(name)) return;
    const popcap_game::logic::UserPtr user = users.create_new_user(name);
    if (!user || !users.save_user(*user)) {
        // A profile that is not on disk is no profile: take the record back.
        ORVEX_LOG(general_error_channel()) << "new player: the profile \"" << utf16_to_utf8(to_utf16(name))
                                           << "\" could not be saved" << std::endl;
        // Without the removal the name would still count as taken, and a second try with it would
        // be refused. The screen stays open for that try.
        if (user) users.remove_user(name);
        show_message_box("Error", "The new player could not be saved.", box_buttons_ok);
        return;
    }
    // The session and the last logged user change only after the save has succeeded, so a failure
    // leaves the former player selected.
    session->set_user(user);
    users.set_last_logged_user(name);
    // Disabled before the pop, so a further Enter returns at the first test in accept.
    ok_->set_enabled(false);
    if (screen_system()) screen_system()->pop_top();
}

} // namespace orvex::brisvale
