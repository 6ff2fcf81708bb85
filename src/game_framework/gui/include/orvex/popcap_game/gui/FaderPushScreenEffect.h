// The show effect of the menu-type screens: while the screen is pushed, the
// screen below is darkened to half and a picture of the new screen fades in,
// centred in the window, by the logic step at every screen update.
#pragma once

#include "orvex/popcap/ScreenEffect.h"

#include <memory>

namespace Sexy {
class MemoryImage;
}

namespace orvex::popcap_game::gui {

class GameScreenSystem;

class FaderPushScreenEffect : public popcap::PushScreenEffect {
public:
    // speed = 1 / fade time; the step is the screen system's logic step.
    FaderPushScreenEffect(popcap::BasicScreen* screen, GameScreenSystem* system, float fade_seconds);
    ~FaderPushScreenEffect() override;

    // Progress 0 and a new picture of the screen.
    void start() override;
    // One step; true while the progress is below 1.
    bool is_running() override;
    void draw(Sexy::Graphics* g) override;

    float progress() const { return progress_; }
    float speed() const { return speed_; }
    float step() const { return step_; }
    Sexy::MemoryImage* picture() const { return picture_.get(); }

private:
    GameScreenSystem* system_;
    float step_;
    std::unique_ptr<Sexy::MemoryImage> picture_;
    float progress_ = 0;
    float speed_;
};

} // namespace orvex::popcap_game::gui
