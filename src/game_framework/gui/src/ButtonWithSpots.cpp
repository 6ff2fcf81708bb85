/*
 * Implements a button whose picture and clickable area are made of separate spots, each asked for
 * its shape and look in the button's current state. Spots are kept sorted by level, but a change
 * just sets a flag and the sorting waits for the next update. The free functions at the end serve
 * spots with property keys per state, alignment, scaling and localised text.
 */
#include "orvex/popcap_game/gui/ButtonWithSpots.h"

#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/popcap/Skin.h"
#include "orvex/properties/PropertyView.h"

#include <m/clock.h>
#include <m/text.h>
#include <sexy/Graphics.h>
#include <sexy/Widget.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace orvex::popcap_game::gui {

void ButtonWithSpots::BaseSpot::update(float, int) {}

void ButtonWithSpots::BaseSpot::set_level(std::int32_t level) {
    if (level == level_) return;
    level_ = level;
    // Marks the order as stale instead of sorting here, so a level may be changed while the owner
    // walks its spots.
    if (owner_) owner_->order_dirty_ = true;
}

ButtonWithSpots::ButtonWithSpots() {
    // Lets spots draw beyond the widget's own rectangle.
    widget()->mClip = false;
    enable_hand_cursor();
}

// Spots are shared and may outlive the button, so their raw owner_ pointers have to be cleared.
ButtonWithSpots::~ButtonWithSpots() { clear_spots(); }

// A point must pass the plain button's test and also hit at least one spot, so a button without
// spots can't be hit. Spots are tested in coordinates relative to the button.
bool ButtonWithSpots::inside(math::Point2<int> point) {
    ORVEX_PROFILE("ButtonWithSpots::inside");
    if (!popcap::BasicButton::inside(point)) return false;
    const math::Point2<int> origin = absolute_position();
    const math::Point2<int> relative{point.x - origin.x, point.y - origin.y};
    const int s = state();
    for (const BaseSpotPtr& spot : spots_)
        if (spot->inside(relative, s)) return true;
    return false;
}

void ButtonWithSpots::on_update(float seconds) {
    ORVEX_PROFILE("ButtonWithSpots::on_update");
    popcap::BasicButton::on_update(seconds);
    if (order_dirty_) {
        // Lower levels come first and are drawn beneath higher ones. The stable sort keeps spots
        // of equal level in the order they were added.
        std::stable_sort(spots_.begin(), spots_.end(),
                         [](const BaseSpotPtr& a, const BaseSpotPtr& b) { return a->level() < b->level(); });
        order_dirty_ = false;
    }
    const int s = state();
    for (const BaseSpotPtr& spot : spots_) spot->update(seconds, s);
}

void ButtonWithSpots::on_draw(Sexy::Graphics* g) {
    ORVEX_PROFILE("ButtonWithSpots::on_draw");
    if (!g) return;
    const int s = state();
    for (const BaseSpotPtr& spot : spots_) spot->draw(*g, s);
}

// Until the next update the new spot stays last, and so is drawn on top whatever its level.
void ButtonWithSpots::add_spot(const BaseSpotPtr& spot) {
    if (!spot) return;
    spot->owner_ = this;
    spots_.push_back(spot);
    order_dirty_ = true;
}

void ButtonWithSpots::clear_spots() {
    for (const BaseSpotPtr& spot : spots_) spot->owner_ = nullptr;
    spots_.clear();
}

void ButtonWithSpots::set_property_holder(std::shared_ptr<popcap::PropertyControlHolder> holder) {
    property_holder_ = std::move(holder);
}

math::Point2<int> ButtonWithSpots::spots_origin() {
    // Starts at the largest value so that any spot lowers it; with no spots, that value is
    // returned as it is.
    math::Point2<int> origin{INT32_MAX, INT32_MAX};
    const int s = state();
    for (const BaseSpotPtr& spot : spots_) {
        const math::Point2<int> p = spot->position(s);
        origin = {std::min(origin.x, p.x), std::min(origin.y, p.y)};
    }
    return origin;
}

// Gives the far corner, not a size: a single spot at (10, 5) measuring 40 by 20 yields (50, 25).
// Subtract spots_origin to get the size. Without spots both coordinates stay INT32_MIN.
math::Point2<int> ButtonWithSpots::spots_extent() {
    math::Point2<int> extent{INT32_MIN, INT32_MIN};
    const int s = state();
    for (const BaseSpotPtr& spot : spots_) {
        const math::Point2<int> p = spot->position(s);
        const math::Dimensions2<int> d = spot->dimensions(s);
        extent = {std::max(extent.x, p.x + d.width), std::max(extent.y, p.y + d.height)};
    }
    return extent;
}

namespace spots {

const char* state_key_prefix(int state) {
    switch (state) {
    case 1: return "active";
    case 2: return "selected";
    case 3: return "disabled";
    default: return "normal";
    }
}

std::string state_key(int state, const char* suffix) { return std::string(state_key_prefix(state)) + suffix; }

// far_side names the word for the far edge, so one function serves both axes. For anchor 100 and
// size 40, the far side gives 60, center gives 80, and anything else, unknown words included,
// gives 100.
int align(int anchor, int size, const std::string& alignment, const char* far_side) {
    if (alignment == far_side) return anchor - size;
    if (alignment == "center") return anchor - size / 2;
    return anchor;
}

math::Point2<int> align(math::Point2<int> anchor, math::Dimensions2<int> size, const std::string& h_align,
                        const std::string& v_align) {
    return {align(anchor.x, size.width, h_align, "right"), align(anchor.y, size.height, v_align, "bottom")};
}

// Halves round away from zero: a scale of 0.5 on a size of 5 gives 3.
int scaled(float scale, int size) { return static_cast<int>(std::round(scale * static_cast<float>(size))); }

math::Dimensions2<int> scaled(float scale, math::Dimensions2<int> size) {
    return {scaled(scale, size.width), scaled(scale, size.height)};
}

void register_alignment_choices(const popcap::PopCapPropertyHolder& holder, bool lines) {
    properties::PropertyValueSelecters* selecters = properties::property_value_selecters();
    if (!selecters) return;
    const std::string& node = holder.properties_name();
    selecters->set(node, "h_align", properties::make_strings_selecter("left; center; right", false, false, false));
    selecters->set(node, "v_align", properties::make_strings_selecter("top; center; bottom", false, false, false));
    if (lines)
        selecters->set(node, "lines_h_align",
                       properties::make_strings_selecter("left; center; right", false, false, false));
}

std::wstring localised_text(const std::string& key, unsigned fallback_code_page) {
    popcap::Skin* look = popcap::skin();
    // Without a skin the key itself is widened and returned, so the caller still has text to show.
    return look ? look->text(key) : widen(key, fallback_code_page);
}

} // namespace spots

} // namespace orvex::popcap_game::gui
