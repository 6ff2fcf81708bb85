// The base of every control: one framework widget (Control_Impl_) through
// which the framework positions, updates, draws and feeds mouse callbacks to
// the control, a tree of child controls mirroring the widget tree, input as
// event objects, an optional visibility-change effect, hit masks and, for a
// named control, its rectangle as editable properties.
#pragma once

#include "orvex/VitalityInformer.h"
#include "orvex/popcap/Events.h"
#include "orvex/popcap/PropertyControlHolder.h"
#include "orvex/popcap/a3d/AnimationRender.h"

#include <m/geometry.h>

#include <functional>
#include <memory>
#include <string>

namespace Sexy {
class Graphics;
class Image;
class MemoryImage;
class Widget;
} // namespace Sexy


namespace orvex::popcap {

class Control;
class Control_Impl_;

// Animates a control's showing and hiding; one effect serves every later
// change of the same control.
class ControlVisibilityChangeEffect {
public:
    virtual ~ControlVisibilityChangeEffect() = default;
    virtual void draw(Sexy::Graphics* /*g*/) {}
    virtual void update(float seconds) = 0;
    // Whether the control is also drawn / updated normally while it runs.
    virtual bool draws_control() { return false; }
    virtual bool updates_control() { return false; }
    // Whether the running transition has reached its end.
    virtual bool is_finished() = 0;
    // A transition starts (before the flags are set).
    virtual void prepare(bool /*showing*/) {}
    // Right after the flags are set.
    virtual void on_started() {}

    bool showing = false;
    bool hiding = false;
    Control* control = nullptr;
};

using ControlVisibilityChangeEffectPtr = std::shared_ptr<ControlVisibilityChangeEffect>;

// The rectangle of a named control as the properties "position" and
// "dimensions"; shown to the design-mode editor while the control's content
// flag is set, it is visible and lies on the top screen.
class ControlPropertyHolder : public BasicPropertyControlHolder<Control> {
public:
    ControlPropertyHolder(Control* control, const std::string& manager_id, const std::string& set_name);
    math::Dimensions2<int> dimensions() const override;
    bool is_shown() const override;
};

// The toolkit's instance of the rectangle holder over a control.
using PropertyControlHolder = ControlPropertyHolder;

class Control : public VitalityInformer {
public:
    using FilterHandler = std::function<EventFilterResult(const events::Event&, Control*)>;
    using ProcessHandler = std::function<EventProcessResult(const events::Event&, Control*)>;

    Control();
    Control(const std::string& name, const std::string& property_manager_id);
    Control(Control* parent, const std::string& name, const std::string& property_manager_id);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    // Hit test of an absolute point (widget-manager coordinates): inside the
    // widget, not on a transparent mask pixel, and inside every ancestor.
    virtual bool inside(math::Point2<int> point);
    virtual std::shared_ptr<Control> tooltip();
    virtual bool content_flag();
    virtual EventFilterResult filter_event(const events::Event& event);
    virtual EventProcessResult process_event(const events::Event& event);
    virtual void on_update(float seconds);
    virtual void on_draw(Sexy::Graphics* g);
    // Activates the widget, which reaches every child once.
    virtual void activate();
    virtual void deactivate();
    virtual void on_child_added();
    virtual void on_parent_set();
    virtual void on_removed_from_parent();
    virtual void correct_position(math::Point2<int>& position);
    virtual void on_position_changed();
    virtual void correct_dimensions(math::Dimensions2<int>& dimensions);
    virtual void on_dimensions_changed();
    virtual void on_visibility_changed();
    virtual void on_enabled_changed();
    virtual void on_cursor_move(int x, int y);
    virtual void on_cursor_enter();
    virtual void on_cursor_leave();
    virtual void on_select_press(int x, int y);
    virtual void on_select_release(int x, int y);
    virtual void on_select_double(int x, int y);
    virtual void on_context_press(int x, int y);
    virtual void on_context_release(int x, int y);
    virtual void on_context_double(int x, int y);

    // The tree.
    void add_child(Control* child);
    void remove_from_parent();
    Control* parent() const;
    Sexy::Widget* widget() const;
    const std::string& name() const;
    const std::string& property_manager_id() const;
    ControlPropertyHolder* property_holder() const;

    // Geometry.
    math::Point2<int> position() const;
    math::Point2<int> absolute_position() const;
    math::Dimensions2<int> dimensions() const;
    void move(math::Point2<int> position);
    void resize(math::Dimensions2<int> dimensions);
    void center_in_parent();
    // Moves to the skin node's position when it has "align" and "position".
    void apply_skin_position(const std::string& node);
    void apply_skin_position();

    // Visibility, enabling, cursor.
    bool is_visible() const;
    void set_visible(bool visible);
    void hide() { set_visible(false); }
    bool is_enabled() const;
    void set_enabled(bool enabled);
    void disable();
    void set_hand_cursor(bool on);
    void clear_hand_cursor() { set_hand_cursor(false); }
    void set_content_flag(bool on);
    void mark_dirty();

    // Input and tooltips.
    void set_filter_handler(FilterHandler handler);
    void set_process_handler(ProcessHandler handler);
    EventFilterResult filter_event_or_handler(const events::Event& event);
    EventProcessResult process_event_or_handler(const events::Event& event);
    void set_tooltip(std::shared_ptr<Control> tooltip);
    // Copies the image into a mask of its own; null clears the mask.
    void set_input_mask_image(Sexy::Image* image);
    void set_input_mask_image(std::shared_ptr<Sexy::MemoryImage> image);
    const std::shared_ptr<Sexy::MemoryImage>& input_mask_image() const;
    void set_input_mask_animation(std::shared_ptr<a3d::AnimationRender> render);

    // Effects, activation, drawing, properties.
    void set_visibility_change_effect(ControlVisibilityChangeEffectPtr effect);
    const ControlVisibilityChangeEffectPtr& visibility_change_effect() const;
    bool is_active() const;
    void deactivate_once();
    // When the active flag is clear, sets it and calls activate.
    void activate_once();
    bool is_on_top_screen() const;
    // Draws the control and its children into g translated to (x, y).
    void draw_to(Sexy::Graphics& g, int x, int y);
    void register_properties();

private:
    friend class Control_Impl_;
    Control_Impl_* impl_;
};

// The control of a Control_Impl_, null for any other widget.
Control* control_of_widget(Sexy::Widget* widget);

// The alpha (top byte) of the animation's pixel at a point relative to its
// box; the render is drawn into a scratch image for the read.
std::uint32_t animation_pixel(a3d::AnimationRender& render, math::Point2<int> point);

} // namespace orvex::popcap
