// The main menu: the first screen of the game, a basic screen over the skin
// path "root/main_menu" (its background and resource group come from the
// skin). It shows the game's title and a "quit" text button; the button and
// Escape leave it, which ends the program.
#pragma once

#include "orvex/popcap/BasicScreen.h"

#include <memory>
#include <string>

namespace Sexy {
class SexyAppBase;
class SysFont;
class Widget;
} // namespace Sexy

namespace orvex::popcap {
class StringPushButton;
}

namespace orvex::brisvale {

class MainMenuScreen : public popcap::BasicScreen {
public:
    static constexpr const char* skin_path_name = "root/main_menu";

    MainMenuScreen(screens::ScreenSystem* system, Sexy::SexyAppBase* app);
    ~MainMenuScreen() override;

    void on_escape() override;
    void on_draw(Sexy::Graphics* g) override;
    // The intro animation played before the menu.
    void set_intro(const std::string& path) { intro_ = path; }
    const std::string& intro() const { return intro_; }
    // The title shown (the application's title).
    std::wstring title() const;
    // Leaves the menu (queued).
    void leave();
    // The menu's root widget.
    Sexy::Widget* widget() const;
    // The "quit" button; null when the skin has no font for it.
    popcap::StringPushButton* quit_button() const { return quit_.get(); }

private:
    void make_quit_button();

    Sexy::SexyAppBase* app_;
    std::unique_ptr<Sexy::SysFont> title_font_;
    std::unique_ptr<Sexy::SysFont> hint_font_;
    std::string intro_;
    std::unique_ptr<popcap::StringPushButton> quit_;
};

} // namespace orvex::brisvale
