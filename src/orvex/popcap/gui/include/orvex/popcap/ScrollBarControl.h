// A horizontal or vertical scroll bar: two arrow buttons and a thumb over an
// optional background. The scrolled content is reached through a callback
// that reports its offset and sizes and takes a new offset. It scrolls in
// steps of 20 pixels per arrow press (repeated while held), per wheel notch
// and by dragging the thumb or, on a vertical bar, the content itself.
#pragma once

#include "orvex/popcap/BasicButton.h"

#include <m/geometry.h>

#include <memory>

namespace Sexy {
class Image;
class MemoryImage;
} // namespace Sexy

namespace orvex::popcap {

class ScrollBarControl : public Control {
public:
    enum Orientation { horizontal = 0, vertical = 1 };

    // Implemented by the scrolled content; not owned by the bar.
    class ScrollCallback {
    public:
        virtual ~ScrollCallback() = default;
        // 0 at the start, negative when scrolled.
        virtual math::Point2<int> offset() = 0;
        virtual math::Dimensions2<int> content_size() = 0;
        virtual math::Dimensions2<int> view_size() = 0;
        virtual void set_offset(math::Point2<int> offset) = 0;
        // Whether an absolute cursor point lies over the content.
        virtual bool inside(math::Point2<int> point) = 0;
    };

    explicit ScrollBarControl(int orientation);
    ~ScrollBarControl() override;

    EventFilterResult filter_event(const events::Event& event) override;
    EventProcessResult process_event(const events::Event& event) override;
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics* g) override;
    void on_dimensions_changed() override;
    void on_enabled_changed() override;

    void set_callback(ScrollCallback* callback);
    ScrollCallback* callback() const { return callback_; }
    void layout();
    void layout_arrows();
    // The thumb from the content offset.
    void place_thumb();
    // The content offset from the thumb.
    void scroll_to_thumb();
    // A coordinate along the bar, clamped to the track.
    void move_thumb_to(int coordinate);
    void scroll_by(int x_units, int y_units, bool move_thumb);
    void scroll_to(int pixels);
    bool is_in_view(int coordinate);

    void set_background(std::shared_ptr<Sexy::Image> image) { background_ = std::move(image); }
    const std::shared_ptr<Sexy::Image>& background() const { return background_; }
    // arrow 0 first, 1 second; state as BasicButton::State.
    void set_arrow_image(std::shared_ptr<Sexy::Image> image, int arrow, int state);
    void set_thumb_image(std::shared_ptr<Sexy::Image> image, int state);
    void use_default_images();
    math::Dimensions2<int> preferred_size();

    int orientation() const { return orientation_; }
    int step() const { return step_; }
    ImagePushButton& first_arrow() { return first_arrow_; }
    ImagePushButton& second_arrow() { return second_arrow_; }
    ImagePushButton& thumb() { return thumb_; }
    int track_start();
    int track_length();
    bool is_dragging_thumb() const { return dragging_thumb_; }
    bool is_dragging_content() const { return dragging_content_; }

private:
    // The axis along the bar: x of horizontal, y of vertical bars.
    int along(math::Point2<int> p) const { return orientation_ == horizontal ? p.x : p.y; }
    int along(math::Dimensions2<int> d) const { return orientation_ == horizontal ? d.width : d.height; }
    bool oriented() const { return orientation_ == horizontal || orientation_ == vertical; }

    int orientation_;
    std::shared_ptr<Sexy::Image> background_;
    ScrollCallback* callback_ = nullptr;
    bool laid_out_ = false;
    float first_repeat_delay_ = 0.5f;
    float repeat_interval_ = 0.1f;
    int step_ = 20;
    float repeat_countdown_ = 0;
    int pending_x_ = 0;
    int pending_y_ = 0;
    bool dragging_thumb_ = false;
    math::Point2<int> grab_offset_;
    ImagePushButton first_arrow_;
    ImagePushButton second_arrow_;
    ImagePushButton thumb_;
    bool dragging_content_ = false;
    int last_drag_y_ = 0;
};

// The default 16 x 16 pictures: a grey raised square with a black arrow.
std::shared_ptr<Sexy::MemoryImage> make_scroll_arrow_image(int orientation, int arrow, int state);
std::shared_ptr<Sexy::MemoryImage> make_scroll_thumb_image();

} // namespace orvex::popcap
