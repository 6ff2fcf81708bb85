// Screen transitions: an effect a basic screen plays while it comes into
// view or closes, shown by a full-window layer that swallows all input.
#pragma once

#include "orvex/popcap/Control.h"

namespace orvex::popcap {

class BasicScreen;
class ScreenEffectControl;

class ScreenEffect {
public:
    explicit ScreenEffect(BasicScreen* screen = nullptr) : screen_(screen) {}
    virtual ~ScreenEffect() = default;
    virtual void stop() {}
    virtual void start() {}
    // False by default, so an effect that overrides nothing ends at once.
    virtual bool is_running() { return false; }
    virtual void update(float /*seconds*/) {}
    virtual void draw(Sexy::Graphics* /*g*/) {}

    BasicScreen* screen() const { return screen_; }
    ScreenEffectControl* control() const { return control_; }
    void set_control(ScreenEffectControl* control) { control_ = control; }
    void set_active(bool active) { active_ = active; }
    bool is_active() const { return active_; }

private:
    BasicScreen* screen_;
    ScreenEffectControl* control_ = nullptr;
    bool active_ = false;
};

// The base of the effects played when screens are pushed.
class PushScreenEffect : public ScreenEffect {
public:
    using ScreenEffect::ScreenEffect;
};

class ScreenEffectControl : public Control {
public:
    explicit ScreenEffectControl(ScreenEffect* effect = nullptr);

    EventFilterResult filter_event(const events::Event& event) override;
    EventProcessResult process_event(const events::Event& event) override;
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics* g) override;

    void set_effect(ScreenEffect* effect) { effect_ = effect; }
    ScreenEffect* effect() const { return effect_; }

private:
    ScreenEffect* effect_;
};

} // namespace orvex::popcap
