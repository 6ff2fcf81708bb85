// The popup on which a player types the name of a new profile: a title, one
// edit box prefilled with the login name, "ok" and "cancel". Accepting a
// name no profile has creates and saves the profile, makes it the session's
// user and the last logged user, and closes the screen. Layout under
// "root/gui/new_player".
#pragma once

#include <orvex/popcap/BasicScreen.h>

#include <memory>
#include <string>

namespace Sexy {
class Image;
}

namespace orvex::popcap {
class BasicSpot;
class EditBox;
class PopCapPropertyHolder;
class PropertySpotHolder;
class ScreenEffect;
class TextSpotProp;
} // namespace orvex::popcap

namespace orvex::popcap_game::gui {
class FaderPushScreenEffect;
class GameScreenSystem;
class StringPushButtonProp;
} // namespace orvex::popcap_game::gui

namespace orvex::brisvale {

class NewPlayerScreen : public popcap::BasicScreen {
public:
    static constexpr const char* node_path = "root/gui/new_player";

    NewPlayerScreen(popcap_game::gui::GameScreenSystem* system, bool cancellable);
    ~NewPlayerScreen() override;

    // Gives the edit box the keyboard focus.
    void on_activate() override;
    // Enables "ok" exactly when the text is not empty and no profile has it.
    void calculate() override;
    // Closes the screen when it is cancellable.
    void on_escape() override;
    void on_enter() override;
    void on_draw(Sexy::Graphics* g) override;
    popcap::ScreenEffect* show_effect() override;

    // Creates the profile of the typed name (only while "ok" is enabled and
    // the name is still free). A profile that cannot be saved is removed
    // again, reported, and the screen stays open.
    void accept();

    bool cancellable() const { return cancellable_; }
    popcap::EditBox& edit_box() { return *edit_; }
    popcap_game::gui::StringPushButtonProp& ok_button() { return *ok_; }
    popcap_game::gui::StringPushButtonProp& cancel_button() { return *cancel_; }

private:
    void set_font(const std::string& name);
    void move_edit(int x, int y);
    void resize_edit(int width, int height);

    popcap_game::gui::GameScreenSystem* system_;
    bool cancellable_;
    std::shared_ptr<Sexy::Image> background_;
    std::unique_ptr<popcap::TextSpotProp> title_;
    std::unique_ptr<popcap_game::gui::StringPushButtonProp> ok_;
    std::unique_ptr<popcap_game::gui::StringPushButtonProp> cancel_;
    std::unique_ptr<popcap_game::gui::FaderPushScreenEffect> effect_;
    std::shared_ptr<popcap::EditBox> edit_;
    std::unique_ptr<popcap::BasicSpot> spot_;
    std::shared_ptr<popcap::PropertySpotHolder> spot_holder_;
    std::shared_ptr<popcap::PopCapPropertyHolder> lang_holder_;
};

} // namespace orvex::brisvale
