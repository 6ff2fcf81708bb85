#include "orvex/brisvale/TakeRenderables.h"

#include "orvex/brisvale/InventoryControl.h"

#include <sexy/Image.h>

namespace orvex::brisvale {

void FinishingFlightRenderable::on_update(float seconds) {
    if (is_finished()) {
        remove();
        return;
    }
    set_target(current_target());
    const bool arrived = advance(seconds);
    on_advanced();
    if (!arrived) return;
    // The callback may release this flight's owner: take it out first.
    FinishCallback finish = std::move(finish_);
    finish_ = nullptr;
    if (finish) finish();
    remove();
}

TakeObjectRenderable::TakeObjectRenderable(popcap_game::ImagePtr picture, math::Point2<int> start,
                                           math::Point2<int> target, math::Dimensions2<int> size, int /*flag*/)
    : FinishingFlightRenderable(picture, start), target_(target), size_(size) {
    if (picture && picture->GetWidth() > 0) end_scale_ = float(size.width) / float(picture->GetWidth());
    set_target(target);
}

void TakeObjectRenderable::on_advanced() { set_scale(1.0f + (end_scale_ - 1.0f) * progress()); }

FlyToInventorySlotRenderable::FlyToInventorySlotRenderable(popcap_game::ImagePtr picture, math::Point2<int> start,
                                                           boost::shared_ptr<InventoryControl> control,
                                                           int slot_in_page)
    : FinishingFlightRenderable(std::move(picture), start), control_(std::move(control)), slot_(slot_in_page) {
    set_target(current_target());
}

math::Point2<int> FlyToInventorySlotRenderable::current_target() const {
    const auto control = control_.lock();
    if (!control) return {0, 0};
    const math::Point2<int> origin = control->absolute_position();
    const math::Point2<int> slot = control->slot_position(slot_);
    return {origin.x + slot.x, origin.y + slot.y};
}

} // namespace orvex::brisvale
