/*
 * Swaps between a normal and a hover picture as the cursor crosses the control's edge, and calls a
 * callback at each crossing. Position events set current_image_ and hovered_; on_draw just paints
 * whichever picture is current.
 */
#include "orvex/brisvale/InventoryButton.h"

#include <orvex/popcap/Events.h>

#include <sexy/Graphics.h>
#include <sexy/Image.h>

namespace orvex::brisvale {

InventoryButton::InventoryButton() = default;

InventoryButton::~InventoryButton() = default;

void InventoryButton::set_normal_image(Sexy::Image* image) {
    // The comparison needs the old normal_image_, so it has to come before the assignment; a
    // button showing that picture changes at once.
    if (current_image_ == normal_image_) current_image_ = image;
    normal_image_ = image;
}

void InventoryButton::set_hover_image(Sexy::Image* image) {
    if (current_image_ == hover_image_) current_image_ = image;
    hover_image_ = image;
}

popcap::EventFilterResult InventoryButton::filter_event(const popcap::events::Event& event) {
    return dynamic_cast<const popcap::PositionEvent*>(&event) != nullptr;
}

popcap::EventProcessResult InventoryButton::process_event(const popcap::events::Event& event) {
    const auto* move = dynamic_cast<const popcap::PositionEvent*>(&event);
    if (!move || event.processing_control()) return false;
    const bool in = inside(move->position());
    if (in && !hovered_) {
        // Picture and flag change before the callback, so the callback already finds the button in
        // its hovered state.
        current_image_ = hover_image_;
        hovered_ = true;
        if (on_cursor_enter_) on_cursor_enter_();
    } else if (!in && hovered_) {
        hovered_ = false;
        current_image_ = normal_image_;
        if (on_cursor_leave_) on_cursor_leave_();
    }
    return in;
}

void InventoryButton::on_draw(Sexy::Graphics* g) {
    if (g && current_image_) g->DrawImage(current_image_, 0, 0);
}

} // namespace orvex::brisvale
