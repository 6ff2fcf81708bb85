/*
 * Changes renderables over time: one controller fades a scene object's picture between two alphas,
 * the other whirls an image into a target rectangle while resizing it. The fade is begun by
 * start() and stepped by on_update(), and both end through the same closing step that calls the
 * finish callback. The whirl measures its starting shape once and computes each frame from that,
 * so rounding errors do not add up.
 */
#include "orvex/brisvale/RenderableControllers.h"

#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <orvex/popcap/utils.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvex::brisvale {

void RenderableSceneObjectFadeController::start() {
    from_ = std::clamp(from_, 0.0f, 1.0f);
    to_ = std::clamp(to_, 0.0f, 1.0f);
    current_ = from_;
    apply();
    // Nothing to fade, or a time that makes no progress, ends at once with the callback run inside
    // start(). This also keeps such a time out of the division in on_update().
    if (from_ == to_ || !popcap::makes_progress(time_)) end();
}

void RenderableSceneObjectFadeController::on_update(float seconds) {
    if (is_finished()) return;
    // time_ is the time for a full change of 1, not for this fade: from 0.2 to 0.7 with time_ 2
    // takes one second.
    const float step = seconds / time_;
    current_ = to_ > from_ ? std::min(to_, current_ + step) : std::max(to_, current_ - step);
    apply();
    // The exact comparison works because min and max return to_ itself once the step reaches it.
    if (current_ == to_) end();
}

void RenderableSceneObjectFadeController::apply() {
    // If the object or its picture is gone, only the write is skipped. The fade still runs on and
    // reaches its callback.
    if (RenderableSceneObject* target = object())
        if (const SceneObjectRenderablePtr& picture = target->renderable()) picture->set_alpha(current_);
}

void RenderableSceneObjectFadeController::end() {
    current_ = to_;
    apply();
    // The callback comes last, after the final alpha is set and finish() has been called.
    finish();
    if (finish_) finish_();
}

namespace {

float length(popcap_game::FloatPoint a, popcap_game::FloatPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

} // namespace

WhirlMoveImageRenderableController::WhirlMoveImageRenderableController(
    boost::weak_ptr<popcap_game::ImageRenderable> picture, math::Point2<int> target, math::Dimensions2<int> target_size,
    unsigned turns, float seconds)
    : ImageRenderableTween(std::move(picture), seconds), target_(target), target_size_(target_size), turns_(turns) {}

void WhirlMoveImageRenderableController::measure(popcap_game::ImageRenderable& picture) {
    started_ = true;
    picture.make_quad();
    picture.quad(start_corners_);
    const auto& [a, b, c, d] = start_corners_;
    start_centre_ = picture.centre();
    // The centre is sought where the diagonals a-c and b-d cross, which also fits a quad that is
    // already turned or skewed.
    intersect_lines({a.x, a.y, c.x - a.x, c.y - a.y}, {b.x, b.y, d.x - b.x, d.y - b.y}, start_centre_);
    target_centre_ = {float(target_.x + target_size_.width / 2), float(target_.y + target_size_.height / 2)};
    // An edge of length 0 has no fitting scale: keep the size.
    const float width = length(a, b), height = length(b, c);
    // The smaller ratio makes the image fit whole with its proportions kept: 200 by 100 into 50 by
    // 50 gives min(0.25, 0.5) = 0.25.
    end_scale_ = width > 0 && height > 0
                     ? std::min(float(target_size_.width) / width, float(target_size_.height) / height)
                     : 1.0f;
}

void WhirlMoveImageRenderableController::apply(popcap_game::ImageRenderable& picture, float p) {
    if (!started_) measure(picture);
    const float angle = p * 2.0f * std::numbers::pi_v<float> * float(turns_);
    const popcap_game::FloatPoint centre{start_centre_.x + (target_centre_.x - start_centre_.x) * p,
                                         start_centre_.y + (target_centre_.y - start_centre_.y) * p};
    // k goes from 1 at p = 0 to end_scale_ at p = 1. With end_scale_ 0.25 and p 0.5 it is 0.625,
    // and two turns have then come to one full circle.
    const float k = (1.0f - p) * (1.0f - end_scale_) + end_scale_;
    popcap_game::Quad corners;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        popcap_game::FloatPoint v{start_corners_[i].x - start_centre_.x, start_corners_[i].y - start_centre_.y};
        popcap_game::rotate_vector(v, angle);
        corners[i] = {centre.x + v.x * k, centre.y + v.y * k};
    }
    picture.set_quad(corners);
}

} // namespace orvex::brisvale
