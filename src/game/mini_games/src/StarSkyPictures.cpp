/*
 * Draws the line between two stars as a row of dots that grows from the first star to the second
 * and can fade between colours, and sets up a star's own picture from its properties. on_update()
 * fetches the dot image and then runs the growth and fade clocks; on_draw() only reads them,
 * through growth() and drawn_color(). The connection holds its stars weakly, so it draws nothing
 * once either is gone.
 */
#include "orvex/brisvale/StarSkyPictures.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/properties/ValueUpdater.h>
#include <resources/ResourceManager.h>
#include <resources/GroupResourceManager.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>

#include <cmath>

namespace orvex::brisvale {

StarSkyStarConnectionRenderable::StarSkyStarConnectionRenderable(ScenePictureSource resources,
                                                                 std::string dot_image_name,
                                                                 std::weak_ptr<const StarSkyStar> from,
                                                                 std::weak_ptr<const StarSkyStar> to, float grow_time)
    : resources_(std::move(resources)), dot_image_name_(std::move(dot_image_name)), from_(std::move(from)),
      to_(std::move(to)), grow_time_(grow_time), grow_left_(grow_time) {}

void StarSkyStarConnectionRenderable::on_update(float seconds) {
    if (!dot_image_) {
        const auto* manager = orvex::resources::resource_manager();
        if ((!manager || manager->is_loaded()) && resources_)
            dot_image_ = resources_(dot_image_name_);
        // No time is counted until the image is there, so the growth is seen from its start
        // however long loading takes.
        return;
    }
    if (grow_left_ > 0)
        grow_left_ -= seconds;
    // A fade_time_ above zero is what marks a fade as running. At the end the target becomes the
    // plain colour and both times go back to zero.
    if (fade_time_ > 0) {
        fade_left_ -= seconds;
        if (fade_left_ <= 0) {
            fade_time_ = fade_left_ = 0;
            colour_ = target_colour_;
        }
    }
}

// A fade still running needs no cancelling: with both ends equal it mixes to this same colour.
void StarSkyStarConnectionRenderable::set_color(const Sexy::Color& colour) {
    colour_ = target_colour_ = colour;
}

void StarSkyStarConnectionRenderable::fade_to(const Sexy::Color& colour, float seconds) {
    if (colour == colour_)
        return;
    target_colour_ = colour;
    // Applied at once; fade_time_ stays out of use, so drawn_color() never divides by zero.
    if (seconds <= 0) {
        colour_ = colour;
        fade_time_ = fade_left_ = 0;
        return;
    }
    fade_time_ = fade_left_ = seconds;
}

Sexy::Color StarSkyStarConnectionRenderable::drawn_color() const {
    if (fade_time_ <= 0)
        return colour_;
    // t runs from 0 to 1 as the time left runs out. Red going from 100 to 200 over 2 seconds with
    // 0.5 left gives t = 0.75 and 175; the added 0.5 rounds to the nearest whole value.
    const float t = 1 - fade_left_ / fade_time_;
    auto mix = [t](int from, int to) { return int(float(from) + float(to - from) * t + 0.5f); };
    return Sexy::Color(mix(colour_.mRed, target_colour_.mRed), mix(colour_.mGreen, target_colour_.mGreen),
                       mix(colour_.mBlue, target_colour_.mBlue), mix(colour_.mAlpha, target_colour_.mAlpha));
}

// With a grow time of 2 and 0.5 left this is 0.75. A grow time of zero or less gives the full
// length at once, without dividing by it.
float StarSkyStarConnectionRenderable::growth() const {
    return grow_left_ > 0 ? 1 - grow_left_ / grow_time_ : 1.0f;
}

void StarSkyStarConnectionRenderable::on_draw(Sexy::Graphics& g) {
    const auto from = from_.lock();
    const auto to = to_.lock();
    Sexy::Image* dot = dot_image_.get();
    if (!from || !to || !dot)
        return;
    const float grown = growth();
    // The centres are read at each draw, so the line follows stars that move.
    const math::Point2<int> a_centre = from->centre(), b_centre = to->centre();
    const float ax = float(a_centre.x), ay = float(a_centre.y);
    const float dx = (float(b_centre.x) - ax) * grown, dy = (float(b_centre.y) - ay) * grown;
    const float length = std::sqrt(dx * dx + dy * dy);
    // True at the start of the growth or when both centres coincide; written as a negation, it
    // also stops on a length that is not a number.
    if (!(length > 0))
        return;
    const int half_w = dot->GetWidth() / 2, half_h = dot->GetHeight() / 2;
    const float trans_x = g.mTransX, trans_y = g.mTransY;
    const Sexy::Color saved_colour = g.GetColor();
    const bool saved_colorize = g.GetColorizeImages();
    const int saved_mode = g.GetDrawMode();
    g.SetColor(drawn_color());
    g.SetColorizeImages(true);
    g.SetDrawMode(Sexy::DRAWMODE_NORMAL);
    // The translation is added to each dot's position below, so it is zeroed here or it would
    // count twice.
    g.SetTranslation(0, 0);
    // One dot per pixel of length: a length of 10 draws dots at 0 to 9, the end point itself being
    // left out.
    for (float k = 0; k < length; k += 1) {
        const float px = ax + dx * (k / length), py = ay + dy * (k / length);
        g.DrawImage(dot, int(px + 0.5f - float(half_w) + trans_x), int(py + 0.5f - float(half_h) + trans_y));
    }
    g.SetTranslation(trans_x, trans_y);
    g.SetDrawMode(saved_mode);
    g.SetColorizeImages(saved_colorize);
    g.SetColor(saved_colour);
}

StarSkyStarImageRenderable::StarSkyStarImageRenderable(const popcap::PopCapPropertyHolder& star_data,
                                                       boost::weak_ptr<SceneResourcesObject> resources,
                                                       std::int32_t depth)
    : DelayLoadImageRenderable(std::move(resources), depth),
      properties_(std::make_unique<popcap::PopCapPropertyHolder>(star_data.properties_name(),
                                                                  star_data.property_manager_id())) {
    // The current value is stored directly, there being no picture to drop yet; the updater goes
    // through set_image_name(). Both updaters capture this, so they must not be called after the
    // object is gone.
    image_name_ = properties_->property("image_id", "",
                                        properties::make_property_value_updater<const std::string&>(
                                            [this](const std::string& name) { set_image_name(name); }));
    set_position(properties_->point_property(
        "position", {0, 0},
        properties::make_property_value_updater<const math::Point2<int>&>(
            [this](const math::Point2<int>& p) { set_position(p); })));
}

StarSkyStarImageRenderable::~StarSkyStarImageRenderable() = default;

void StarSkyStarImageRenderable::set_image_name(std::string name) {
    image_name_ = std::move(name);
    // Drops the picture of the former name, which would otherwise stay under the new one.
    set_image(nullptr);
}

} // namespace orvex::brisvale
