// The main menu: the first screen of the game. It shows the game's title on
// the menu's background; Escape leaves it, which ends the program.
#pragma once

#include "orvex/popcap/ScreenSystem.h"

#include <memory>
#include <string>

namespace Sexy {
class SexyAppBase;
class Widget;
}

namespace orvex::brisvale {

class MainMenuWidget;

class MainMenuScreen : public popcap::screens::Screen {
public:
    MainMenuScreen(popcap::screens::ScreenSystem* system, Sexy::SexyAppBase* app);
    ~MainMenuScreen() override;

    void on_pushed() override;
    void on_popped() override;
    // The intro animation played before the menu.
    void set_intro(const std::string& path) { intro_ = path; }
    const std::string& intro() const { return intro_; }
    // The title shown (the application's title).
    std::wstring title() const;
    // Leaves the menu (queued).
    void leave();
    // The menu's widget while the menu is on the stack.
    Sexy::Widget* widget() const;

private:
    popcap::screens::ScreenSystem* system_;
    Sexy::SexyAppBase* app_;
    std::unique_ptr<MainMenuWidget> widget_;
    std::string intro_;
};

} // namespace orvex::brisvale
