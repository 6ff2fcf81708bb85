/*
 * Slides an inventory control between a hidden position and one that uncovers a number of slots.
 * Showing, holding and hiding only set the target, the state and the count; update() has to be
 * called regularly to move the control, finish the slide and run down timed holds. Holds are
 * counted, so overlapping ones keep the control open until the last is released.
 */
#include "orvex/brisvale/InventoryShowController.h"

#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/InventoryGameObject.h"

#include <m/log.h>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

namespace {
constexpr float show_speed = 500.0f;
constexpr float hide_speed = 0.0f;
constexpr float speed_step = 150.0f;
constexpr float step_seconds = 0.032f;

// What a player driving the game from outside waits on.
LogChannel& inventory_info() {
    static LogChannel channel("inventory", log_info);
    return channel;
}
} // namespace

BVInventoryShowController::BVInventoryShowController(InventoryControl* control)
    : control_(control), bottom_(control->position().y + control->dimensions().height) {
    hide();
}

BVInventoryShowController::~BVInventoryShowController() = default;

void BVInventoryShowController::move_to(math::Point2<int> target, float speed) {
    path_ = std::make_unique<popcap::PositionsPath>();
    path_->add(control_->position());
    path_->add(target);
    // The walker gets a raw pointer to path_, so path_ has to outlive it; update() drops them in
    // that order.
    mover_ = std::make_unique<popcap::PositionsPathWalker>(path_.get());
    mover_->set_speed(speed);
    mover_->start(false);
}

void BVInventoryShowController::show() {
    int count = static_cast<int>(control_->slots_count());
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

// With seconds above 0 the hold ends itself through a timer in update(); otherwise the caller must
// pair it with release().
void BVInventoryShowController::hold(int count, float seconds) {
    ++holds_;
    reveal(count);
    if (seconds > 0.0f) timers_.push_back(seconds);
}

void BVInventoryShowController::release() {
    --holds_;
    if (is_held() || control_->is_cursor_over()) return;
    hide();
}

math::Point2<int> BVInventoryShowController::shown_position(int count) const {
    // With bottom_ at 100 and the last wanted slot at y 40, the control goes to y 60. count must
    // be at least 1, which reveal() ensures by refusing anything not above shown_count_.
    return {control_->position().x, bottom_ - control_->slot_position(count - 1).y};
}

void BVInventoryShowController::reveal(int count) {
    // A smaller request does not pull the control back: after hold(3, 0), hold(2, 0) adds a hold
    // but leaves three slots shown.
    if (count <= shown_count_) return;
    shown_count_ = count;
    state_ = showing;
    move_to(shown_position(count), show_speed);
}

void BVInventoryShowController::update(float seconds) {
    if (mover_) {
        mover_->update(seconds);
        // The gain scales with elapsed time: 0.032 s adds 150, 0.064 s adds 300. A closing slide
        // starts at speed 0 and gets under way only through this.
        mover_->set_speed(mover_->speed() + speed_step * (seconds / step_seconds));
        const math::Point2<float> point = mover_->position();
        control_->move({static_cast<int>(std::lround(point.x)), static_cast<int>(std::lround(point.y))});
        if (mover_->is_finished()) {
            if (state_ == showing) {
                state_ = shown;
                ORVEX_LOG(inventory_info()) << "Inventory open: " << shown_count_ << " slots" << std::endl;
            }
            if (state_ == hiding) {
                state_ = hidden;
                ORVEX_LOG(inventory_info()) << "Inventory closed" << std::endl;
            }
            mover_.reset();
            path_.reset();
        }
    }
    for (auto it = timers_.begin(); it != timers_.end();) {
        *it -= seconds;
        if (*it <= 0.0f) {
            // Erased before release(); the hide() that may follow leaves timers_ alone, so the
            // iterator stays valid.
            it = timers_.erase(it);
            release();
        } else {
            ++it;
        }
    }
}

} // namespace orvex::brisvale
