/*
 * Turns held arrows, thumb drags, wheel turns and vertical drags over the content into a scroll
 * offset kept by a ScrollCallback. That offset runs from 0 at the start down to view minus content
 * at the end, so it is normally zero or negative. place_thumb carries the offset to the thumb and
 * scroll_to_thumb carries the thumb back to the offset. on_update repeats a held arrow and pulls
 * the offset back when the content has shrunk. The end of the file draws the default arrow and
 * thumb pictures.
 */
#include "orvex/popcap/ScrollBarControl.h"

#include "orvex/popcap/utils.h"

#include <m/clock.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <algorithm>

namespace orvex::popcap {

namespace {

// Truncation towards zero of a float.
int truncated(double value) { return static_cast<int>(value); }

} // namespace

ScrollBarControl::ScrollBarControl(int orientation) : orientation_(orientation) {
    add_child(&first_arrow_);
    add_child(&second_arrow_);
    add_child(&thumb_);
}

ScrollBarControl::~ScrollBarControl() = default;

// The bar keeps the pointer without owning it, so the callback has to stay alive while it is set.
// Null turns scrolling off.
void ScrollBarControl::set_callback(ScrollCallback* callback) {
    callback_ = callback;
    layout_arrows();
    place_thumb();
}

void ScrollBarControl::layout() {
    layout_arrows();
    place_thumb();
}

// Has to run before place_thumb, because the track is measured from the positions of the arrows.
void ScrollBarControl::layout_arrows() {
    first_arrow_.move({0, 0});
    const math::Dimensions2<int> size = dimensions();
    const math::Dimensions2<int> second = second_arrow_.dimensions();
    if (orientation_ == vertical)
        second_arrow_.move({0, size.height - second.height});
    else if (orientation_ == horizontal)
        second_arrow_.move({size.width - second.width, 0});
}

int ScrollBarControl::track_start() {
    return along(first_arrow_.position()) + along(first_arrow_.dimensions());
}

// The distance the thumb's leading edge can travel, not the gap between the arrows. A vertical bar
// 200 high with arrows and thumb of 16 has its second arrow at 184, so the track starts at 16 and
// its length is 184 - 16 - 16 = 152. A bar that is too short gives a negative length.
int ScrollBarControl::track_length() {
    return along(second_arrow_.position()) - along(thumb_.dimensions()) - track_start();
}

// With content 500, view 200 and offset -150 the range is 300 and the ratio 0.5, so on a track of
// 152 from 16 the thumb goes to 16 + 76 = 92. Content that fits the view leaves the ratio at 0 and
// the thumb at the start.
void ScrollBarControl::place_thumb() {
    if (!callback_ || !oriented()) return;
    const int range = along(callback_->content_size()) - along(callback_->view_size());
    float ratio = 0;
    if (range > 0) ratio = static_cast<float>(-static_cast<double>(along(callback_->offset())) / range);
    // Adding 0.5 before the truncation rounds to the nearest pixel.
    const int at = track_start() + truncated(static_cast<float>(track_length()) * ratio + 0.5f);
    const math::Point2<int> first = first_arrow_.position();
    thumb_.move(orientation_ == vertical ? math::Point2<int>(first.x, at) : math::Point2<int>(at, first.y));
}

// The inverse of place_thumb: a thumb at 92 on the track of 152 from 16 gives ratio 0.5, and with
// a range of 300 the offset -150. The component across the bar is passed back unchanged.
void ScrollBarControl::scroll_to_thumb() {
    if (!callback_ || !oriented()) return;
    math::Point2<int> offset = callback_->offset();
    const int range = along(callback_->content_size()) - along(callback_->view_size());
    const int length = track_length();
    // A track without length leaves the offset as it is.
    if (range > 0 && length > 0) {
        const float ratio = static_cast<float>(along(thumb_.position()) - track_start()) / static_cast<float>(length);
        const int value = -truncated(ratio * static_cast<float>(range) + 0.5f);
        (orientation_ == vertical ? offset.y : offset.x) = value;
    }
    callback_->set_offset(offset);
}

// Takes a coordinate relative to the bar and keeps the thumb between the arrows. With the second
// arrow at 184 and a thumb of 16, a request for 175 would end at 191, so it becomes 168.
void ScrollBarControl::move_thumb_to(int coordinate) {
    if (!oriented()) return;
    coordinate = std::max(coordinate, track_start());
    const int end = along(second_arrow_.position()) - along(thumb_.dimensions());
    if (coordinate + along(thumb_.dimensions()) > along(second_arrow_.position())) coordinate = end;
    const math::Point2<int> at = thumb_.position();
    thumb_.move(orientation_ == vertical ? math::Point2<int>(at.x, coordinate) : math::Point2<int>(coordinate, at.y));
    scroll_to_thumb();
}

namespace {

// An offset component limited to the content: not above 0, not beyond the end.
int clamped_offset(int value, int content, int view) {
    if (value > 0) return 0;
    // With content 500 and view 200, an offset of -350 would leave only 150 pixels to show, so it
    // becomes -300. Content no larger than the view goes back to 0.
    if (value + content < view) return content > view ? view - content : 0;
    return value;
}

} // namespace

// A unit is step_ pixels. Positive units move towards the start and negative ones towards the end,
// and both axes are limited whatever the orientation.
void ScrollBarControl::scroll_by(int x_units, int y_units, bool move_thumb) {
    if (!callback_) return;
    const math::Point2<int> offset = callback_->offset();
    const math::Dimensions2<int> content = callback_->content_size();
    const math::Dimensions2<int> view = callback_->view_size();
    const int x = clamped_offset(offset.x + x_units * step_, content.width, view.width);
    const int y = clamped_offset(offset.y + y_units * step_, content.height, view.height);
    callback_->set_offset({x, y});
    if (move_thumb && (x_units != 0 || y_units != 0)) place_thumb();
}

// Takes the distance from the start as a positive number: 120 becomes the offset -120. With
// content 500 and view 200, 400 stops at -300, and a negative distance gives 0.
void ScrollBarControl::scroll_to(int pixels) {
    if (!callback_ || !oriented()) return;
    math::Point2<int> offset = callback_->offset();
    const int content = along(callback_->content_size());
    const int view = along(callback_->view_size());
    int value = pixels < 0 ? 0 : -pixels;
    if (content <= view)
        value = 0;
    else if (value + content < view)
        value = view - content;
    (orientation_ == vertical ? offset.y : offset.x) = value;
    callback_->set_offset(offset);
    place_thumb();
}

bool ScrollBarControl::is_in_view(int coordinate) {
    if (!callback_ || !oriented()) return false;
    const int at = coordinate + along(callback_->offset());
    // A negative value turns into a huge unsigned one, so a single comparison checks both ends.
    // With offset -150 and view 200, coordinates 150 to 349 are in view.
    return static_cast<unsigned>(at) < static_cast<unsigned>(along(callback_->view_size()));
}

void ScrollBarControl::on_update(float seconds) {
    ORVEX_PROFILE("ScrollBarControl::on_update");
    // The first update lays the bar out, even if no layout call came before it.
    if (!laid_out_) {
        laid_out_ = true;
        layout_arrows();
        place_thumb();
    }
    const bool first_held = first_arrow_.state() == BasicButton::selected;
    const bool second_held = second_arrow_.state() == BasicButton::selected;
    bool repeat = false;
    bool released = false;
    if (repeat_countdown_ > 0) {
        if (first_held || second_held) {
            repeat_countdown_ -= seconds;
            if (repeat_countdown_ <= 0) {
                // Set to exactly 0 because the block below compares for equality.
                repeat_countdown_ = 0;
                scroll_by(pending_x_, pending_y_, true);
                pending_x_ = pending_y_ = 0;
                repeat = true;
            }
        } else {
            // Letting go during the wait cancels the pending step, so a short click does not start
            // repeating.
            repeat_countdown_ = 0;
            pending_x_ = pending_y_ = 0;
            released = true;
        }
    }
    if (repeat_countdown_ == 0 && !released) {
        // Only the axis of the bar is driven by the arrows. If both are held, the first one wins.
        int& pending = orientation_ == vertical ? pending_y_ : pending_x_;
        if (oriented()) {
            if (first_held)
                pending = 1;
            else if (second_held)
                pending = -1;
        }
        if (pending_x_ != 0 || pending_y_ != 0) {
            // The wait after the initial press is first_repeat_delay_; once repeating, it is
            // repeat_interval_.
            repeat_countdown_ = repeat ? repeat_interval_ : first_repeat_delay_;
            scroll_by(pending_x_, pending_y_, true);
        }
    }
    if (!callback_ || !oriented()) return;
    const math::Point2<int> offset = callback_->offset();
    const int content = along(callback_->content_size());
    const int view = along(callback_->view_size());
    const int current = along(offset);
    int corrected = current;
    // Content may shrink without any scrolling. If it drops to 260 with view 200 and offset -150,
    // only 110 pixels would remain to show, so the offset becomes -60. Content smaller than the
    // view resets it to 0.
    if (content < view) {
        if (current != 0) corrected = 0;
    } else if (current + content < view) {
        corrected = view - content;
    }
    // The callback is called only for a real change, not on every update.
    if (corrected != current) {
        callback_->set_offset(orientation_ == vertical ? math::Point2<int>(offset.x, corrected)
                                                       : math::Point2<int>(corrected, offset.y));
        place_thumb();
    }
}

EventFilterResult ScrollBarControl::filter_event(const events::Event& event) {
    // Accepts cursor events wherever they happen, since a drag may leave the bar and the wheel
    // also works over the content.
    return dynamic_cast<const events::CursorEvent*>(&event) != nullptr;
}

// Reports only wheel events as processed. Moves, presses and releases update the drag state and
// return false.
EventProcessResult ScrollBarControl::process_event(const events::Event& event) {
    if (!callback_) return false;
    const auto* cursor = dynamic_cast<const CursorEvent*>(&event);
    if (!cursor) return false;
    const math::Point2<int> at = cursor->position();
    if (dynamic_cast<const PositionEvent*>(&event)) {
        if (dragging_thumb_) {
            const math::Point2<int> bar = absolute_position();
            // Subtracting the grab offset keeps the thumb from jumping to the cursor. A thumb at
            // 300 on the screen pressed at 305 gives a grab of 5; moving to 325 with the bar at
            // 208 yields 112, which is 20 further than before.
            move_thumb_to(along(math::Point2<int>(at.x - grab_offset_.x - bar.x, at.y - grab_offset_.y - bar.y)));
        }
        if (dragging_content_) {
            // One unit per 5 pixels, so a move of 12 gives 2. Dragging down is positive and goes
            // towards the start, as if pulling the content along.
            const int units = truncated(static_cast<float>(at.y - last_drag_y_) / 5.0f);
            scroll_by(0, units, true);
            last_drag_y_ = at.y;
        }
        return false;
    }
    if (dynamic_cast<const SelectPressEvent*>(&event)) {
        // The qualified call runs Control's own test, whatever the button class may override.
        if (thumb_.Control::inside(at)) {
            dragging_thumb_ = true;
            const math::Point2<int> corner = thumb_.absolute_position();
            grab_offset_ = {at.x - corner.x, at.y - corner.y};
        }
        if (callback_->inside(at) && orientation_ == vertical) {
            dragging_content_ = true;
            last_drag_y_ = at.y;
        }
        return false;
    }
    // Ends both drags wherever the cursor is, so neither stays active after the button comes up.
    if (dynamic_cast<const SelectReleaseEvent*>(&event)) {
        dragging_thumb_ = false;
        dragging_content_ = false;
        return false;
    }
    if (const auto* wheel = dynamic_cast<const WheelEvent*>(&event)) {
        if (!callback_->inside(at) && !inside(at)) return false;
        // 120 of delta is one notch, and a positive one scrolls towards the start. Smaller deltas
        // divide to 0 units but still count as processed.
        scroll_by(0, wheel->delta() / 120, true);
        return true;
    }
    return false;
}

void ScrollBarControl::on_draw(Sexy::Graphics* g) { draw_image(background_, g, 0, 0); }

void ScrollBarControl::on_dimensions_changed() {
    Control::on_dimensions_changed();
    // The second arrow sits at the far end, so a new size moves it and changes the track.
    layout_arrows();
    place_thumb();
}

void ScrollBarControl::on_enabled_changed() {
    layout_arrows();
    place_thumb();
    const bool enabled = is_enabled();
    thumb_.set_enabled(enabled);
    first_arrow_.set_enabled(enabled);
    second_arrow_.set_enabled(enabled);
}

namespace {

void give_image(ImagePushButton& button, std::shared_ptr<Sexy::Image> image, int state) {
    // Must come before the switch, which moves the image away. A null image leaves the button's
    // size alone, and otherwise the last image given decides it.
    if (image) button.resize({image->GetWidth(), image->GetHeight()});
    switch (state) {
    case BasicButton::normal: button.set_normal_image(std::move(image)); break;
    case BasicButton::active: button.set_active_image(std::move(image)); break;
    case BasicButton::selected: button.set_selected_image(std::move(image)); break;
    case BasicButton::disabled: button.set_disabled_image(std::move(image)); break;
    default: break;
    }
}

} // namespace

// Arrow 0 is the first and 1 the second; other values are ignored.
void ScrollBarControl::set_arrow_image(std::shared_ptr<Sexy::Image> image, int arrow, int state) {
    if (arrow == 0)
        give_image(first_arrow_, std::move(image), state);
    else if (arrow == 1)
        give_image(second_arrow_, std::move(image), state);
}

void ScrollBarControl::set_thumb_image(std::shared_ptr<Sexy::Image> image, int state) {
    give_image(thumb_, std::move(image), state);
}

// Every picture is 16 by 16, so all three buttons are resized to that. The orientation picks the
// arrow directions, while the thumb looks the same in all four states.
void ScrollBarControl::use_default_images() {
    for (int state = 0; state < 4; ++state) {
        set_arrow_image(make_scroll_arrow_image(orientation_, 0, state), 0, state);
        set_arrow_image(make_scroll_arrow_image(orientation_, 1, state), 1, state);
    }
    for (int state = 0; state < 4; ++state) set_thumb_image(make_scroll_thumb_image(), state);
}

// Adds the lengths along the bar and takes the largest size across it. With the default pictures a
// vertical bar gets 16 by 48, which leaves the thumb a track of length 0. Without an orientation
// the result is empty.
math::Dimensions2<int> ScrollBarControl::preferred_size() {
    const math::Dimensions2<int> a = first_arrow_.dimensions(), b = second_arrow_.dimensions(),
                                 t = thumb_.dimensions();
    if (orientation_ == horizontal)
        return {a.width + b.width + t.width, std::max({a.height, b.height, t.height})};
    if (orientation_ == vertical) return {std::max({a.width, b.width, t.width}), a.height + b.height + t.height};
    return {0, 0};
}

// ---- Default pictures --------------------------------------------------------------

namespace {

// The arrow coordinates below are written for this side, so they have to change along with it.
constexpr int picture_side = 16;

struct Line {
    int x1, y1, x2, y2;
};

// The grey square, raised (states 0 and 1), pressed (2) or flat (3).
std::shared_ptr<Sexy::MemoryImage> scroll_square(int state) {
    auto image = std::make_shared<Sexy::MemoryImage>(picture_side, picture_side);
    image->Clear();
    Sexy::Graphics g(image.get());
    const int w = picture_side, h = picture_side;
    g.SetColor(Sexy::Color(212, 208, 200));
    g.FillRect(0, 0, w, h);
    if (state == 0 || state == 1) {
        // White on the top and left with two darker lines on the bottom and right makes the square
        // look raised.
        g.SetColor(Sexy::Color(255, 255, 255));
        g.DrawLine(1, 1, w - 2, 1);
        g.DrawLine(1, 1, 1, h - 2);
        g.SetColor(Sexy::Color(128, 128, 128));
        g.DrawLine(w - 2, h - 2, 1, h - 2);
        g.DrawLine(w - 2, h - 2, w - 2, 1);
        g.SetColor(Sexy::Color(64, 64, 64));
        g.DrawLine(w - 1, h - 1, 0, h - 1);
        g.DrawLine(w - 1, h - 1, w - 1, 0);
    } else if (state == 2) {
        g.SetColor(Sexy::Color(128, 128, 128));
        g.DrawRect(0, 0, w - 1, h - 1);
    }
    return image;
}

} // namespace

std::shared_ptr<Sexy::MemoryImage> make_scroll_arrow_image(int orientation, int arrow, int state) {
    std::shared_ptr<Sexy::MemoryImage> image = scroll_square(state);
    // Each arrow is four lines that lose a pixel at both ends until one is left: up spans x from 4
    // to 10, then 5 to 9, 6 to 8 and finally 7.
    static const Line up[] = {{4, 9, 10, 9}, {5, 8, 9, 8}, {6, 7, 8, 7}, {7, 6, 7, 6}};
    static const Line down[] = {{4, 6, 10, 6}, {5, 7, 9, 7}, {6, 8, 8, 8}, {7, 9, 7, 9}};
    static const Line left[] = {{8, 4, 8, 10}, {7, 5, 7, 9}, {6, 6, 6, 8}, {5, 7, 5, 7}};
    static const Line right[] = {{6, 4, 6, 10}, {7, 5, 7, 9}, {8, 6, 8, 8}, {9, 7, 9, 7}};
    const Line* lines = nullptr;
    if (orientation == ScrollBarControl::vertical && arrow == 0) lines = up;
    if (orientation == ScrollBarControl::vertical && arrow == 1) lines = down;
    if (orientation == ScrollBarControl::horizontal && arrow == 0) lines = left;
    if (orientation == ScrollBarControl::horizontal && arrow == 1) lines = right;
    // An unknown orientation or arrow number gives the plain square.
    if (!lines) return image;
    // The pressed arrow moves one pixel right and down, so it seems to sink with the button.
    const int shift = state == 2 ? 1 : 0;
    Sexy::Graphics g(image.get());
    g.SetColor(Sexy::Color(0, 0, 0));
    for (int i = 0; i < 4; ++i)
        g.DrawLine(lines[i].x1 + shift, lines[i].y1 + shift, lines[i].x2 + shift, lines[i].y2 + shift);
    return image;
}

std::shared_ptr<Sexy::MemoryImage> make_scroll_thumb_image() { return scroll_square(0); }

} // namespace orvex::popcap
