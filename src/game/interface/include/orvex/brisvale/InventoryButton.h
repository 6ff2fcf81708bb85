// The hover target on the interface panel that opens the inventory: it
// follows the cursor only and swaps its picture while hovered.
#pragma once

#include <orvex/popcap/Control.h>

#include <functional>
#include <memory>

namespace Sexy {
class Image;
}

namespace orvex::brisvale {

class InventoryButton : public popcap::Control {
public:
    using Callback = std::function<void()>;

    InventoryButton();
    ~InventoryButton() override;

    // Position events only.
    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    // Processed when inside; entering and leaving swap the picture and call back.
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    void on_draw(Sexy::Graphics* g) override;

    // A current picture that was the old one follows.
    void set_normal_image(Sexy::Image* image);
    void set_hover_image(Sexy::Image* image);
    void set_on_cursor_enter(Callback callback) { on_cursor_enter_ = std::move(callback); }
    void set_on_cursor_leave(Callback callback) { on_cursor_leave_ = std::move(callback); }

    Sexy::Image* normal_image() const { return normal_image_; }
    Sexy::Image* hover_image() const { return hover_image_; }
    Sexy::Image* current_image() const { return current_image_; }
    bool is_hovered() const { return hovered_; }
    bool has_on_cursor_enter() const { return static_cast<bool>(on_cursor_enter_); }
    bool has_on_cursor_leave() const { return static_cast<bool>(on_cursor_leave_); }

private:
    Callback on_cursor_enter_;
    Callback on_cursor_leave_;
    Sexy::Image* normal_image_ = nullptr;
    Sexy::Image* hover_image_ = nullptr;
    Sexy::Image* current_image_ = nullptr;
    bool hovered_ = false;
};

} // namespace orvex::brisvale
