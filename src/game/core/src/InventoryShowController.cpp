#include "orvex/brisvale/InventoryShowController.h"

#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/InventoryGameObject.h"

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

namespace {
constexpr float show_speed = 500.0f;
constexpr float hide_speed = 0.0f;
constexpr float speed_step = 150.0f;
constexpr float step_seconds = 0.032f;
} // namespace

void BVInventoryShowController::Mover::advance(float seconds) { travelled += seconds * speed; }

math::Point2<float> BVInventoryShowController::Mover::point() const {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f || travelled >= length) return to;
    const float t = travelled / length;
    return {from.x + dx * t, from.y + dy * t};
}

bool BVInventoryShowController::Mover::at_end() const {
    const float dx = to.x - from.x, dy = to.y - from.y;
    return travelled >= std::sqrt(dx * dx + dy * dy);
}

BVInventoryShowController::BVInventoryShowController(InventoryControl* control)
    : control_(control), bottom_(control->position().y + control->dimensions().height) {
    hide();
}

BVInventoryShowController::~BVInventoryShowController() = default;

void BVInventoryShowController::move_to(math::Point2<int> target, float speed) {
    const math::Point2<int> at = control_->position();
    mover_ = std::make_unique<Mover>();
    mover_->from = {static_cast<float>(at.x), static_cast<float>(at.y)};
    mover_->to = {static_cast<float>(target.x), static_cast<float>(target.y)};
    mover_->speed = speed;
}

void BVInventoryShowController::show() {
    int count = control_->slot_count();
    if (const InventoryGameObject* inventory = control_->inventory()) count = std::min(count, inventory->slots_count());
    reveal(std::max(count, 1));
}

void BVInventoryShowController::hide() {
    if (is_held()) return;
    const math::Point2<int> at = control_->position();
    move_to({at.x, bottom_ - control_->dimensions().height - 1}, hide_speed);
    state_ = hiding;
    shown_count_ = 0;
}

void BVInventoryShowController::hold(int count, float seconds) {
    ++holds_;
    reveal(count);
    if (seconds > 0.0f) timers_.push_back(seconds);
}

void BVInventoryShowController::release() {
    --holds_;
    if (is_held() || control_->cursor_over()) return;
    hide();
}

math::Point2<int> BVInventoryShowController::shown_position(int count) const {
    return {control_->position().x, bottom_ - control_->slot_position(count - 1).y};
}

void BVInventoryShowController::reveal(int count) {
    if (count <= shown_count_) return;
    shown_count_ = count;
    state_ = showing;
    move_to(shown_position(count), show_speed);
}

void BVInventoryShowController::update(float seconds) {
    if (mover_) {
        mover_->advance(seconds);
        mover_->speed += speed_step * (seconds / step_seconds);
        const math::Point2<float> point = mover_->point();
        control_->move({static_cast<int>(std::lround(point.x)), static_cast<int>(std::lround(point.y))});
        if (mover_->at_end()) {
            if (state_ == showing) state_ = shown;
            if (state_ == hiding) state_ = hidden;
            mover_.reset();
        }
    }
    for (auto it = timers_.begin(); it != timers_.end();) {
        *it -= seconds;
        if (*it <= 0.0f) {
            it = timers_.erase(it);
            release();
        } else {
            ++it;
        }
    }
}

} // namespace orvex::brisvale
