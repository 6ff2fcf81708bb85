/*
 * Fades a control in or out by drawing a still picture of it with a changing alpha. prepare takes
 * the picture, update moves the alpha by the elapsed time, is_finished compares it with the end
 * value, and draw does nothing until there is a picture.
 */
#include "orvex/popcap/AlphaFadeControlVisibilityChangeEffect.h"

#include "orvex/popcap/utils.h"

#include <sexy/MemoryImage.h>

namespace orvex::popcap {

AlphaFadeControlVisibilityChangeEffect::AlphaFadeControlVisibilityChangeEffect(float show_time, float hide_time,
                                                                               std::function<void()> on_hidden)
    : show_time_(show_time), hide_time_(hide_time), on_hidden_(std::move(on_hidden)) {}

AlphaFadeControlVisibilityChangeEffect::~AlphaFadeControlVisibilityChangeEffect() = default;

void AlphaFadeControlVisibilityChangeEffect::prepare(bool) {
    image_.reset();
    if (control) image_ = create_control_rt_image(control);
}

void AlphaFadeControlVisibilityChangeEffect::update(float seconds) {
    if (showing) {
        // With a show time of 2, a step of 0.5 seconds adds 0.25. A time of 0 or less jumps
        // straight to the end value, which also avoids the division.
        alpha_ = show_time_ > 0 ? alpha_ + seconds / show_time_ : 1.0f;
        if (alpha_ > 1.0f) alpha_ = 1.0f;
    } else if (hiding) {
        alpha_ = hide_time_ > 0 ? alpha_ - seconds / hide_time_ : 0.0f;
        if (alpha_ <= 0.0f) {
            alpha_ = 0.0f;
            if (on_hidden_) on_hidden_();
        }
    }
}

bool AlphaFadeControlVisibilityChangeEffect::is_finished() {
    // The exact comparison works because update clamps to exactly 1 or 0.
    if (showing) return alpha_ == 1.0f;
    if (hiding) return alpha_ == 0.0f;
    return false;
}

void AlphaFadeControlVisibilityChangeEffect::draw(Sexy::Graphics* g) {
    if (image_) draw_image_alpha(image_.get(), g, 0, 0, alpha_, 0);
}

} // namespace orvex::popcap
