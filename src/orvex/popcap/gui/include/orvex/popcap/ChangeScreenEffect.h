// An a3d transition around a change of the top screen: played forwards until
// the old screen is covered, then, after the change, backwards to uncover
// the new one. Installed in the framework screen system's change-effect slot.
#pragma once

#include <sexy/Color.h>

#include <functional>
#include <memory>
#include <string>

namespace orvex::screens {
class Screen;
class ScreenSystem;
} // namespace orvex::screens

namespace orvex::popcap::a3d {
class Animation;
}

namespace orvex::popcap {

class Control;

class ChangeScreenEffect {
public:
    ChangeScreenEffect(screens::ScreenSystem* system, const std::string& animation_path);
    // The same over an animation already loaded.
    ChangeScreenEffect(screens::ScreenSystem* system, std::shared_ptr<orvex::popcap::a3d::Animation> animation);
    ~ChangeScreenEffect();

    void set_change_callback(std::function<void()> callback);
    bool is_enabled() const;
    void set_enabled(bool enabled);
    bool is_running() const;
    // 0 idle, 1 playing before the change, 2 waiting for it, 3 playing after it.
    int phase() const;
    float progress() const;
    void set_play_before_once(bool value, bool restore);
    void set_colour_once(const Sexy::Color& colour, bool restore);
    // The control that draws the animation.
    Control* control() const;

    // Hooks of the screen system.
    void on_commands_executed();
    void on_screen_popping(screens::Screen* screen);
    bool can_execute_commands();
    void step(float seconds);

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace orvex::popcap
