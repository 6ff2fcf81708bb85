// Push buttons: BasicButton follows the cursor and the left button through
// input events, keeps its pressed and hovered flags, raises six
// notifications (four of them with a state sound), calls click, double-click
// and hover handlers and may narrow its hit area with a mask. It draws
// nothing; ImagePushButton draws one image per state.
#pragma once

#include "orvex/popcap/Control.h"

#include <functional>
#include <memory>
#include <string>

namespace Sexy {
class Image;
class MemoryImage;
} // namespace Sexy

namespace orvex::popcap {

class BasicButton : public Control {
public:
    enum State { normal = 0, active = 1, selected = 2, disabled = 3 };
    using Handler = std::function<void()>;
    using HoverHandler = std::function<void(bool)>;
    using SoundPlayer = std::function<void(const std::string&)>;

    // "normal", "active", "selected", "disabled"; empty for any other value.
    static std::string state_name(int state);

    BasicButton();
    // The name is the skin node: "/input_mask" gives the mask, "/sound" the
    // state sound's path.
    BasicButton(Control* parent, const std::string& name, const std::string& property_manager_id);
    ~BasicButton() override;

    bool inside(math::Point2<int> point) override;
    std::shared_ptr<Control> tooltip() override;
    EventFilterResult filter_event(const events::Event& event) override;
    EventProcessResult process_event(const events::Event& event) override;
    void on_visibility_changed() override;
    void on_enabled_changed() override;

    // Notifications; the first four play their state sound.
    virtual void on_selected();
    virtual void on_deselected();
    virtual void on_activated();
    virtual void on_deactivated();
    virtual void on_click();
    virtual void on_open();

    // 3 disabled, else 2 pressed, else 1 hovered, else 0.
    int state() const;
    bool is_pressed() const;
    bool is_hovered() const;
    // true: on_selected then on_click; false: on_deselected.
    void set_pressed(bool pressed);
    // When pressed: not pressed any more, on_deselected.
    void release();

    void set_on_click(Handler handler);
    void set_on_open(Handler handler);
    void set_on_hover(HoverHandler handler);
    // A path in which "%state%" stands for the notification's name.
    void set_sound(const std::string& path_template);
    const std::string& sound() const;
    // Receives the sound paths instead of the sound service.
    void set_sound_player(SoundPlayer player);
    // A mask switches to the button's own hand cursor.
    void set_input_mask(std::shared_ptr<Sexy::MemoryImage> mask);
    const std::shared_ptr<Sexy::MemoryImage>& input_mask() const;
    void enable_hand_cursor();
    void disable_hand_cursor();
    bool has_own_hand_cursor() const;
    bool is_hand_cursor_shown() const;

    void set_highlight(bool highlight);
    void clear_highlight();
    bool is_highlighted() const;

private:
    void play_state_sound(const char* notification);
    void restore_pointer_cursor();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A button drawing one image per state, stretched to its size.
class ImagePushButton : public BasicButton {
public:
    using ImagePtr = std::shared_ptr<Sexy::Image>;

    ImagePushButton();
    // The images of the name + "/normal", "/active", "/selected", "/disabled".
    ImagePushButton(Control* parent, const std::string& name, const std::string& property_manager_id);
    ~ImagePushButton() override;

    bool content_flag() override;
    void on_draw(Sexy::Graphics* g) override;
    void on_selected() override;
    void on_deselected() override;
    void on_activated() override;
    void on_deactivated() override;

    // Also becomes the current image.
    void set_normal_image(ImagePtr image);
    void set_active_image(ImagePtr image);
    void set_selected_image(ImagePtr image);
    void set_disabled_image(ImagePtr image);
    const ImagePtr& normal_image() const;
    const ImagePtr& active_image() const;
    const ImagePtr& selected_image() const;
    const ImagePtr& disabled_image() const;
    const ImagePtr& current_image() const;

private:
    struct Images;
    std::unique_ptr<Images> images_;
};

} // namespace orvex::popcap
