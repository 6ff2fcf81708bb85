// Buttons whose look is an a3d animation per state, played on a clock of
// their own that may restart at every state change; the property form takes
// its animations, reset switch and input mask from an editable property set.
#pragma once

#include "orvex/popcap/BasicButton.h"
#include "orvex/popcap/ResourceLoaders.h"

#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap {

class Animation3dButton : public BasicButton {
public:
    using AnimationPtr = std::shared_ptr<a3d::Animation>;

    Animation3dButton();
    explicit Animation3dButton(Control* parent);
    ~Animation3dButton() override;

    bool content_flag() override;
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics* g) override;
    void on_selected() override;
    void on_deselected() override;
    void on_activated() override;
    void on_deactivated() override;

    // By BasicButton::State; the list grows to hold the index.
    void set_animation(int state, AnimationPtr animation);
    AnimationPtr animation(int state) const;
    // The current state's play time, 0 without an animation.
    float duration() const;
    float time() const { return time_; }
    void set_time(float time) { time_ = time; }
    void advance_time(float seconds) { time_ += seconds; }
    bool is_playing() const { return playing_; }
    void set_playing(bool playing) { playing_ = playing; }
    bool resets_time_on_state_change() const { return reset_time_on_state_change_; }
    void set_reset_time_on_state_change(bool reset) { reset_time_on_state_change_ = reset; }

private:
    void state_changed();

    std::vector<AnimationPtr> animations_;
    float time_ = 0;
    bool reset_time_on_state_change_ = false;
    bool playing_ = false;
};

class Animation3dButtonProp : public Animation3dButton {
public:
    Animation3dButtonProp(const std::string& property_manager_id, Animation3dLoaderPtr loader,
                          const std::string& property_set_id);
    Animation3dButtonProp(Control* parent, const std::string& property_manager_id, Animation3dLoaderPtr loader,
                          const std::string& property_set_id);
    ~Animation3dButtonProp() override;

    // The first loader registers "input_mask".
    void set_image_loader(ImageLoaderPtr loader);
    PropertyControlHolder& property_holder() { return holder_; }

private:
    void register_properties();

    Animation3dLoaderPtr animation_loader_;
    ImageLoaderPtr image_loader_;
    bool input_mask_registered_ = false;
    PropertyControlHolder holder_;
};

} // namespace orvex::popcap
