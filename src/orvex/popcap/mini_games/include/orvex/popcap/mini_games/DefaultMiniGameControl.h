// The stand-in board of a mini-game that has none of its own: a darkened
// screen, a plain panel with the mini-game's name and two buttons that
// declare the mini-game complete or leave it.
#pragma once

#include "orvex/popcap/mini_games/BaseMiniGameControl.h"

#include <orvex/popcap/WinPushButton.h>

#include <string>

namespace orvex::popcap::mini_games {

class DefaultMiniGameControl : public BaseMiniGameControl {
public:
    explicit DefaultMiniGameControl(std::string name);
    ~DefaultMiniGameControl() override;

    void on_draw(Sexy::Graphics* g) override;
    void init() override;

    const std::string& name() const { return name_; }
    WinPushButton& complete_button() { return complete_button_; }
    WinPushButton& leave_button() { return leave_button_; }

private:
    std::string name_;
    WinPushButton complete_button_;
    WinPushButton leave_button_;
};

} // namespace orvex::popcap::mini_games
