/*
 * Advances timed effects step by step: the manager walks its controllers, and each counts down its
 * own time and finishes itself. Added controllers wait in a second list until the next update
 * starts, and a finished one is dropped when a later walk reaches it. A callback may call clear()
 * during the walk; that only marks the list, and the running update empties it.
 */
#include "orvex/popcap_game/Controllers.h"

#include <m/factory.h>

#include <algorithm>
#include <cmath>

namespace orvex::popcap_game {

namespace {

// Time left that runs out: above 0 and finite. A time that is not a finite
// number (from data) would never run out, so it counts as none.
bool time_remains(float seconds) { return seconds > 0 && std::isfinite(seconds); }

} // namespace

void ControllerManager::update(float seconds) {
    active_.splice(active_.end(), added_);
    updating_ = true;
    cleared_ = false;
    for (auto it = active_.begin(); it != active_.end();) {
        if ((*it)->is_finished()) {
            it = active_.erase(it);
            continue;
        }
        // Holds the controller until its own update returns, whatever its callbacks release.
        const BaseControllerPtr keep = *it;
        keep->update(seconds);
        if (cleared_)
            break; // a callback cleared the manager: the walk ends here
        ++it;
    }
    updating_ = false;
    if (cleared_)
        active_.clear();
}

void ControllerManager::clear() {
    // Pending controllers are taken in first so that they are finished too; one that enters added_
    // after this call is kept for the next update.
    active_.splice(active_.end(), added_);
    for (const BaseControllerPtr& c : active_)
        c->finish();
    if (updating_)
        cleared_ = true; // the running update empties the list when it returns
    else
        active_.clear();
}

ArcController::ArcController(FloatPoint start, FloatPoint end, float duration)
    : start_(start), end_(end), duration_(duration), time_left_(duration) {
    x_curve_.add_key(start.x, 0);
    x_curve_.add_key(end.x, duration);
    y_curve_.add_key(start.y, 0);
    y_curve_.add_key(end.y, duration);
}

// With a duration of 1 and steps of 0.4, positions are reported at 0.4 and 0.8, and the third step
// finishes without reporting one. A zero duration finishes before the curves are read, where both
// keys would share time 0.
void ArcController::on_update(float seconds) {
    if (time_remains(time_left_))
        time_left_ -= seconds;
    if (!time_remains(time_left_)) {
        finish();
        return;
    }
    if (on_position_) {
        const float t = duration_ - time_left_;
        on_position_(FloatPoint{x_curve_.value(t), y_curve_.value(t)});
    }
}

// The callback runs before finish(). A time left of zero, or one that is not finite, fires at the
// next update.
void WaiterController::on_update(float seconds) {
    time_left_ -= seconds;
    if (!time_remains(time_left_)) {
        if (callback_)
            callback_();
        finish();
    }
}

// Also reached when the target has gone, so on_finish_ runs whether or not the end value was
// applied.
void ImageRenderableTween::end() {
    finish();
    if (on_finish_)
        on_finish_();
}

void ImageRenderableTween::on_update(float seconds) {
    const boost::shared_ptr<ImageRenderable> target = target_.lock();
    if (!target || target->is_removed()) {
        end();
        return;
    }
    time_left_ -= seconds;
    if (!time_remains(time_left_)) {
        // The last step usually overshoots the duration, so the end value is set exactly instead
        // of being interpolated.
        apply_end(*target);
        end();
        return;
    }
    // With 0.5 left of a duration of 2 the fraction is 0.75.
    apply(*target, 1.0f - time_left_ / duration_);
}

// With both ends clamped, each alpha interpolated between them also stays within 0 to 1.
AlphaImageRenderableController::AlphaImageRenderableController(boost::weak_ptr<ImageRenderable> target, float from,
                                                               float to, float duration)
    : ImageRenderableTween(std::move(target), duration), from_(std::clamp(from, 0.0f, 1.0f)),
      to_(std::clamp(to, 0.0f, 1.0f)) {}

void AlphaImageRenderableController::apply(ImageRenderable& target, float fraction) {
    target.set_alpha(from_ + (to_ - from_) * fraction);
}

void AlphaImageRenderableController::apply_end(ImageRenderable& target) { target.set_alpha(to_); }

CoordinatesImageRenderableController::CoordinatesImageRenderableController(boost::weak_ptr<ImageRenderable> target,
                                                                           const Quad& from, const Quad& to,
                                                                           float duration)
    : ImageRenderableTween(std::move(target), duration), from_(from), to_(to) {}

void CoordinatesImageRenderableController::apply(ImageRenderable& target, float fraction) {
    Quad q;
    for (std::size_t i = 0; i < 4; ++i)
        q[i] = {from_[i].x + (to_[i].x - from_[i].x) * fraction, from_[i].y + (to_[i].y - from_[i].y) * fraction};
    target.set_quad(q);
}

void CoordinatesImageRenderableController::apply_end(ImageRenderable& target) { target.set_quad(to_); }

} // namespace orvex::popcap_game

ORVEX_REGISTER_CLASS_AS(orvex::g::CubicInterpolator<float>, 3, "class orvex::g::CubicInterpolator<float>");
