// A row (or column) of child controls that magnifies those near the cursor,
// like a dock: each item's scale grows as the cursor nears its centre,
// scales change smoothly over time, and the row shrinks to fit the panel.
#pragma once

#include "orvex/popcap/Control.h"

#include <m/geometry.h>

#include <string>
#include <vector>

namespace orvex::popcap {

class MacOSLikePanel : public Control {
public:
    enum Type { horizontal = 0, vertical = 1 };
    enum Alignment { align_left = 0, align_center = 1, align_right = 2 };

    struct Item {
        bool animating = false;
        float scale = 0;
        bool in_zone = false;
        bool recompute = false;
        Control* control = nullptr;
        float target = 0;
        float width = 0, height = 0, x = 0, y = 0;
    };

    MacOSLikePanel();
    // Reads its keys through the control's property holder.
    MacOSLikePanel(const std::string& name, const std::string& property_manager_id);
    ~MacOSLikePanel() override;

    EventFilterResult filter_event(const events::Event& event) override;
    EventProcessResult process_event(const events::Event& event) override;
    void on_update(float seconds) override;

    // Makes the control a child (not owned).
    void add_control(Control* control);
    void clear();
    int item_count() const { return static_cast<int>(items_.size()); }
    const Item& item(int index) const { return items_[static_cast<std::size_t>(index)]; }
    // The laid-out place and size; zero for a control that is no item.
    math::Rect2 item_rect(const Control* control) const;

    int panel_type() const { return type_; }
    void set_panel_type(int type) { type_ = type; }
    math::Dimensions2<float> content_size() const { return content_size_; }
    math::Point2<float> content_offset() const { return content_offset_; }
    float start_scale() const { return start_scale_; }
    void set_start_scale(float scale) { start_scale_ = scale; }
    float max_scale() const { return max_scale_; }
    void set_max_scale(float scale) { max_scale_ = scale; }
    bool is_cursor_inside() const { return cursor_inside_; }
    bool is_flipped() const { return flipped_; }
    void set_flipped(bool flipped) { flipped_ = flipped; }
    bool is_centered() const { return centered_; }
    void set_centered(bool centered) { centered_ = centered; }
    float control_offset() const { return control_offset_; }
    void set_control_offset(float offset) { control_offset_ = offset; }
    int scaled_count() const { return scaled_count_; }
    void set_scaled_count(int count) { scaled_count_ = count; }
    float anim_speed_koef() const { return anim_speed_koef_; }
    void set_anim_speed_koef(float koef) { anim_speed_koef_ = koef; }
    int content_alignment() const { return content_alignment_; }
    void set_content_alignment(int alignment) { content_alignment_ = alignment; }

    // "horiziontal_panel_type" 0, "vertical_panel_type" 1, other texts 0.
    static int panel_type_of(const std::string& text);
    // "left" 0, "center" 1, "right" 2, other texts 1.
    static int alignment_of(const std::string& text);

private:
    void read_properties();
    void cursor_moved(math::Point2<int> cursor);

    int type_ = horizontal;
    math::Dimensions2<float> content_size_;
    math::Point2<float> content_offset_;
    std::vector<Item> items_;
    float start_scale_ = 0.6f;
    float max_scale_ = 1.0f;
    bool cursor_inside_ = false;
    bool flipped_ = true;
    bool centered_ = false;
    float control_offset_ = 5.0f;
    int scaled_count_ = 3;
    float anim_speed_koef_ = 1.0f;
    int content_alignment_ = align_center;
};

} // namespace orvex::popcap
