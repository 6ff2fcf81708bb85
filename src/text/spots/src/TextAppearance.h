// Letter-by-letter appearance of a text spot: every step of time_appear
// seconds makes chars_per_time more characters visible, and the next ones
// fade in over the step.
#pragma once

#include "orvex/popcap/TextSpot.h"

#include <cstdint>

namespace orvex::popcap::detail {

struct TextAppearance {
    bool on = false;
    std::int32_t chars_per_time = 0;
    std::int32_t visible = 0;
    std::int32_t appearing = 0;
    float alpha = 0;
    float step_time = 0;
    float time_appear = 0;

    void restart(TextSpot& spot) {
        if (!on) return;
        step_time = 0;
        alpha = 0;
        visible = 0;
        appearing = chars_per_time;
        spot.set_appearing(chars_per_time, 0);
        spot.set_visible_count(0);
    }

    void update(TextSpot& spot, float seconds) {
        if (!on) return;
        step_time += seconds;
        while (step_time > time_appear) {
            step_time -= time_appear;
            visible += chars_per_time;
        }
        alpha = step_time / time_appear;
        spot.set_visible_count(visible);
        spot.set_appearing(appearing, alpha);
    }

    bool finished(const TextSpot& spot) const {
        return visible >= static_cast<std::int32_t>(spot.text().size());
    }
};

} // namespace orvex::popcap::detail
