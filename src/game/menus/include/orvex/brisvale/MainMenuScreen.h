// The main menu: the first screen of the game, over the framework's main
// menu base (the makers' logos, the loading bar, the intro and the
// background). Its content, from the skin node "root/gui/main_menu", shows
// the game's title and a styled "quit" button; the button and Escape leave
// it, which ends the program.
#pragma once

#include "orvex/popcap_game/gui/BaseMainMenuScreen.h"

#include <memory>
#include <string>

namespace Sexy {
class SexyAppBase;
}

namespace orvex::popcap_game::gui {
class StringPushButtonProp;
}

namespace orvex::brisvale {

class MainMenuScreen : public popcap_game::gui::BaseMainMenuScreen {
public:
    static constexpr const char* skin_path_name = "root/gui/main_menu";

    MainMenuScreen(popcap_game::gui::GameScreenSystem* system, Sexy::SexyAppBase* app);
    ~MainMenuScreen() override;

    void on_escape() override;
    void build_content(popcap::Control& content) override;
    // Shows the logos first and, for a path, plays that intro before the menu.
    void set_intro(const std::string& path);
    const std::string& intro() const { return intro_; }
    // The title shown (the application's title).
    std::wstring title() const;
    // Leaves the menu (queued).
    void leave();
    // The menu's root widget.
    Sexy::Widget* widget() const;
    // The "quit" button; null until the content is built.
    popcap_game::gui::StringPushButtonProp* quit_button() const { return quit_.get(); }

private:
    class Title;

    Sexy::SexyAppBase* app_;
    std::string intro_;
    bool skin_loaded_ = false;
    std::unique_ptr<Title> title_;
    std::unique_ptr<popcap_game::gui::StringPushButtonProp> quit_;
};

} // namespace orvex::brisvale
