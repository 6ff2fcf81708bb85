/*
 * Two effects for taking an item. One pulses a picture's corners, then whirls it to a target
 * through a chain of controllers, each started by the end of the one before. The other spawns
 * particles at the centre of a picture it only holds weakly, and outlives that picture until its
 * last particles are gone.
 */
#include "orvex/brisvale/TakeRenderables.h"

#include "orvex/brisvale/RenderableControllers.h"

#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/GameResources.h>
#include <sexy/Image.h>

#include <boost/make_shared.hpp>

#include <array>
#include <cmath>

namespace orvex::brisvale {

// ---- TakeObjectRenderable ---------------------------------------------------------------------

TakeObjectRenderable::TakeObjectRenderable(popcap_game::ImagePtr image, math::Point2<int> start,
                                           math::Point2<int> target, math::Dimensions2<int> target_size,
                                           std::int32_t depth)
    : start_(start), target_(target), target_size_(target_size),
      picture_(boost::make_shared<popcap_game::ImageRenderable>(std::move(image), depth)) {
    picture_->set_position(start);
}

// Builds the whole chain once, on the first update, but adds only the first pulse to controllers_.
// Without an image the width and height are 0 and all four corners fall on the centre.
void TakeObjectRenderable::start_animation() {
    started_ = true;
    const popcap_game::ImagePtr& image = picture_->image();
    const float w = image ? float(image->GetWidth()) : 0.0f, h = image ? float(image->GetHeight()) : 0.0f;
    const float x = float(start_.x), y = float(start_.y);
    const popcap_game::Quad rest{popcap_game::FloatPoint{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const popcap_game::FloatPoint m{x + w * 0.5f, y + h * 0.5f};
    popcap_game::Quad out = rest;
    // Moves each corner outward by push along its line from the centre. In a 60 by 80 picture a
    // corner lies 50 away, so its offset is scaled by (50 + push) / 50.
    for (popcap_game::FloatPoint& p : out) {
        const popcap_game::FloatPoint v{p.x - m.x, p.y - m.y};
        const float l = std::hypot(v.x, v.y);
        // A corner at the centre (an empty picture) stays where it is.
        if (l > 0.0f) p = {m.x + v.x * (l + push) / l, m.y + v.y * (l + push) / l};
    }
    std::array<popcap_game::BaseControllerPtr, 6> pulses;
    // Even pulses go out and odd ones return, so the sixth ends at the rest shape before the whirl
    // begins.
    for (std::size_t i = 0; i < pulses.size(); ++i)
        pulses[i] = boost::make_shared<popcap_game::CoordinatesImageRenderableController>(
            picture_, i % 2 == 0 ? rest : out, i % 2 == 0 ? out : rest, pulse_seconds);
    auto whirl = boost::make_shared<WhirlMoveImageRenderableController>(picture_, target_, target_size_, 1, 0.5f);
    whirl->set_on_finish([this] { finished_ = true; });
    // Each callback holds a shared pointer to its successor, which keeps controllers not yet added
    // alive. The last pulse leads to the whirl.
    for (std::size_t i = 0; i < pulses.size(); ++i) {
        const popcap_game::BaseControllerPtr next = i + 1 < pulses.size() ? pulses[i + 1] : popcap_game::BaseControllerPtr(whirl);
        static_cast<popcap_game::ImageRenderableTween&>(*pulses[i]).set_on_finish([this, next] { controllers_.add(next); });
    }
    controllers_.add(pulses[0]);
}

void TakeObjectRenderable::on_update(float seconds) {
    if (!started_) start_animation();
    controllers_.update(seconds);
    // The whirl sets finished_ during controllers_.update(), so removal waits until that call has
    // returned.
    if (finished_) remove();
}

void TakeObjectRenderable::on_removed() {
    TakeItemByNameRenderable::on_removed();
    // The callbacks capture this as a raw pointer; clearing the list lets go of the pending chain.
    controllers_.clear();
}

// ---- TakeItemParticlesRenderable --------------------------------------------------------------

TakeItemParticlesRenderable::TakeItemParticlesRenderable(const boost::shared_ptr<popcap_game::GameResources>& resources,
                                                         boost::weak_ptr<popcap_game::ImageRenderable> followed,
                                                         int depth_mode)
    : followed_(std::move(followed)), depth_mode_(depth_mode), systems_(0.0f),
      effect_(popcap_game::ParticleEffect::load(popcap_game::psi_folder() + "/take_item.psi")),
      spark_(resources ? resources->get_image("particles/sick_star_2") : nullptr) {
    if (!spark_) {
        remove();
        return;
    }
    if (const auto picture = followed_.lock()) picture->update(0.0f);
}

void TakeItemParticlesRenderable::on_update(float seconds) {
    const auto picture = followed_.lock();
    // Nothing in this method turns emission on again, so losing the picture ends it for good.
    if (!picture || picture->is_removed()) emitting_ = false;
    if (picture && !picture->is_removed()) {
        // Mode 0 keeps the particles one depth below the picture's value, mode 1 one above; other
        // modes leave the depth alone.
        if (depth_mode_ == 0) set_depth(picture->depth() - 1);
        else if (depth_mode_ == 1) set_depth(picture->depth() + 1);
    }
    if (emitting_) {
        // emitting_ still being true means the picture was locked above, so it needs no null test
        // here.
        const popcap_game::FloatPoint at = picture->centre();
        systems_.spawn(spark_, effect_, at.x, at.y);
    }
    systems_.update(seconds);
    if (!emitting_ && !systems_.has_systems()) remove();
}

} // namespace orvex::brisvale
