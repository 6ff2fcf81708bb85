/*
 * Lays controls out in a row or column and magnifies those near the cursor. cursor_moved() only
 * sets each item's target scale and flags; on_update() then moves the scales towards the targets,
 * shrinks resting items when the row is too long, and moves and resizes the controls. Scales are
 * relative to the panel's thickness, its height when horizontal and its width when vertical.
 * items_ carries the state between the two, in the order the controls were added.
 */
#include "orvex/popcap/MacOSLikePanel.h"

#include <orvex/properties/PropertyView.h>
#include <orvex/properties/ValueUpdater.h>

#include <algorithm>
#include <cmath>

namespace orvex::popcap {

namespace {

// Scales this close to their target jump to it: 1.42 goes straight to 1.5 instead of creeping in.
constexpr float snap_distance = 0.085f;
// These texts must stay equal to those in the selecter list in read_properties(); panel_type_of()
// compares exactly and treats any text but the vertical one as horizontal.
constexpr const char* horizontal_name = "horiziontal_panel_type";
constexpr const char* vertical_name = "vertical_panel_type";

} // namespace

int MacOSLikePanel::panel_type_of(const std::string& text) { return text == vertical_name ? vertical : horizontal; }

int MacOSLikePanel::alignment_of(const std::string& text) {
    if (text == "left") return align_left;
    if (text == "right") return align_right;
    return align_center;
}

MacOSLikePanel::MacOSLikePanel() = default;

MacOSLikePanel::MacOSLikePanel(const std::string& name, const std::string& property_manager_id)
    : Control(name, property_manager_id) {
    set_content_flag(true);
    read_properties();
}

MacOSLikePanel::~MacOSLikePanel() = default;

void MacOSLikePanel::read_properties() {
    ControlPropertyHolder* holder = property_holder();
    if (!holder) return;
    using properties::make_property_value_updater;
    // The number and flag reads pass the field's present value as the default, and an updater that
    // writes later changes into the same field.
    control_offset_ = holder->float_property("control_offset", control_offset_,
                                             make_property_value_updater<float>([this](float v) { control_offset_ = v; }));
    scaled_count_ = holder->int_property("scaled_count", scaled_count_,
                                         make_property_value_updater<int>([this](int v) { scaled_count_ = v; }));
    start_scale_ = holder->float_property("start_scale", start_scale_,
                                          make_property_value_updater<float>([this](float v) { start_scale_ = v; }));
    max_scale_ = holder->float_property("max_scale", max_scale_,
                                        make_property_value_updater<float>([this](float v) { max_scale_ = v; }));
    anim_speed_koef_ = holder->float_property(
        "anim_speed_koef", anim_speed_koef_, make_property_value_updater<float>([this](float v) { anim_speed_koef_ = v; }));
    flipped_ = holder->bool_property("flipped", flipped_,
                                     make_property_value_updater<bool>([this](bool v) { flipped_ = v; }));
    centered_ = holder->bool_property("centered", centered_,
                                      make_property_value_updater<bool>([this](bool v) { centered_ = v; }));
    type_ = panel_type_of(holder->property(
        "type_panel", horizontal_name,
        make_property_value_updater<const std::string&>([this](const std::string& v) { type_ = panel_type_of(v); })));
    content_alignment_ = alignment_of(holder->property(
        "content_aligment", "center", make_property_value_updater<const std::string&>([this](const std::string& v) {
            content_alignment_ = alignment_of(v);
        })));
    if (properties::PropertyValueSelecters* selecters = properties::property_value_selecters()) {
        const std::string& set = holder->properties_name();
        selecters->set(set, "type_panel",
                       properties::make_strings_selecter("horiziontal_panel_type; vertical_panel_type", false, false,
                                                         false));
        selecters->set(set, "content_aligment",
                       properties::make_strings_selecter("left; center; right", false, false, false));
    }
}

void MacOSLikePanel::add_control(Control* control) {
    if (!control) return;
    add_child(control);
    Item item;
    // Scale and target start equal, so a new item is at rest; its place and size are the control's
    // own until on_update() lays out the row.
    item.scale = item.target = start_scale_;
    item.control = control;
    const math::Dimensions2<int> size = control->dimensions();
    const math::Point2<int> at = control->position();
    item.width = static_cast<float>(size.width);
    item.height = static_cast<float>(size.height);
    item.x = static_cast<float>(at.x);
    item.y = static_cast<float>(at.y);
    items_.push_back(item);
}

void MacOSLikePanel::clear() { items_.clear(); }

math::Rect2 MacOSLikePanel::item_rect(const Control* control) const {
    // The rectangle holds left, top, right and bottom, so x 10 and width 40 give a right edge of
    // 50. After a layout it is relative to content_offset_.
    for (const Item& item : items_)
        if (item.control == control)
            return {static_cast<int>(item.x), static_cast<int>(item.y), static_cast<int>(item.x + item.width),
                    static_cast<int>(item.y + item.height)};
    return {};
}

EventFilterResult MacOSLikePanel::filter_event(const events::Event& event) {
    return dynamic_cast<const PositionEvent*>(&event) != nullptr;
}

EventProcessResult MacOSLikePanel::process_event(const events::Event& event) {
    const auto* move = dynamic_cast<const PositionEvent*>(&event);
    if (move && !event.processing_control()) cursor_moved(move->position());
    return false;
}

void MacOSLikePanel::cursor_moved(math::Point2<int> cursor) {
    cursor_inside_ = inside(cursor);
    auto rest = [this](Item& item) {
        item.in_zone = false;
        if (item.target != start_scale_) {
            item.target = start_scale_;
            item.animating = true;
        }
    };
    if (!cursor_inside_) {
        for (Item& item : items_) rest(item);
        return;
    }
    const bool across_is_height = type_ != vertical;
    const math::Dimensions2<int> panel = dimensions();
    const float across = static_cast<float>(across_is_height ? panel.height : panel.width);
    // Reach of the magnifier on either side of the cursor: with scaled_count_ 3, control_offset_
    // 10 and thickness 50 it is 2 * 10 + 50 * 3 = 170 pixels.
    const float zone = static_cast<float>(scaled_count_ - 1) * control_offset_ + across * static_cast<float>(scaled_count_);
    for (Item& item : items_) {
        const math::Point2<int> at = item.control->absolute_position();
        const math::Dimensions2<int> size = item.control->dimensions();
        const float offset = across_is_height ? static_cast<float>(at.x) + size.width / 2.0f - cursor.x
                                              : static_cast<float>(at.y) + size.height / 2.0f - cursor.y;
        const float distance = std::trunc(std::sqrt(offset * offset));
        // Falls from 1 under the cursor to 0 at the zone's edge: distance 34 of 170 gives 0.8, and
        // with max_scale_ 1.5 a target of 1.2. A result not above start_scale_ counts as outside
        // the zone.
        const float f = 1.0f - distance / zone;
        if (f > 0 && f * max_scale_ > start_scale_) {
            item.target = f * max_scale_;
            if (!item.in_zone) {
                item.in_zone = true;
                const float present = static_cast<float>(across_is_height ? size.height : size.width);
                // A resting item may be drawn smaller than its scale says, because on_update()
                // applies k to it. Taking the scale from the size on screen, say 40 / 50 = 0.8,
                // avoids a jump when k stops applying.
                item.scale = across > 0 ? present / across : item.scale;
                item.recompute = false;
            }
            item.animating = true;
        } else {
            rest(item);
        }
    }
}

void MacOSLikePanel::on_update(float seconds) {
    const bool horizontal_panel = type_ != vertical;
    const math::Dimensions2<int> panel = dimensions();
    // Along the row and across it.
    const float length = static_cast<float>(horizontal_panel ? panel.width : panel.height);
    const float across = static_cast<float>(horizontal_panel ? panel.height : panel.width);
    const float half_pixel = horizontal_panel ? 0.5f : 0.0f;
    auto laid_across = [&](const Item& item) { return horizontal_panel ? item.height : item.width; };

    float zone_sum = 0, total = 0;
    for (Item& item : items_) {
        // Scale units per second, higher for larger targets: target 1.2, max_scale_ 1.5 and
        // anim_speed_koef_ 1 give 1.8, so a 0.1 s frame moves the scale by 0.18.
        const float speed = item.target / max_scale_ + anim_speed_koef_;
        if (item.animating && std::fabs(item.scale - item.target) <= snap_distance) {
            item.scale = item.target;
            item.animating = false;
            // The item has come to rest outside the zone, so k applies to it from now on and its
            // scale has to be worked out again below.
            if (!item.in_zone) item.recompute = true;
        } else {
            const float step = speed * seconds;
            if (item.scale < item.target)
                item.scale = std::min(item.scale + step, item.target);
            else
                item.scale = std::max(item.scale - step, item.target);
        }
        // This leaves animating set, so the next update takes the branch above and finishes the
        // change there.
        if (std::fabs(item.scale - item.target) <= snap_distance) item.scale = item.target;
        if (item.in_zone) zone_sum += across * item.scale + half_pixel;
        total += item.recompute ? laid_across(item) : across * item.scale + half_pixel;
    }

    const float gaps = items_.size() >= 2 ? static_cast<float>(items_.size() - 1) * control_offset_ : 0.0f;
    // Shrinks only items outside the zone so that the row fits: with length 400, gaps 20, total
    // 430 and zone_sum 180, k = (400 - 20 - 180) / (430 - 180) = 0.8.
    float k = 1.0f;
    // Nothing to shrink when every item is magnified.
    if (total + gaps > length && total - zone_sum > 0) k = (length - gaps - zone_sum) / (total - zone_sum);

    for (Item& item : items_) {
        if (!item.recompute) continue;
        item.recompute = false;
        const float laid = laid_across(item);
        // Dividing by k cancels the multiplication in the layout, so the item keeps its size: laid
        // 40, k 0.8 and thickness 50 give 1.0, and 1.0 * 0.8 * 50 is 40 again.
        if (laid > 0 && k != 0 && across > 0) item.scale = laid / k / across;
    }

    // Places along (a) and across (c) the row.
    struct Place {
        float a, c, along_size, across_size;
    };
    std::vector<Place> places;
    places.reserve(items_.size());
    float a = 0, edge = 0, tallest = 0;
    for (const Item& item : items_) {
        Place p{a, 0, 0, 0};
        const bool shrunk = !item.animating && !item.in_zone;
        if (shrunk) {
            p.along_size = item.scale * k * across;
            p.across_size = item.scale * k * across + 0.5f;
        } else {
            p.along_size = p.across_size = item.scale * across;
        }
        a += (shrunk ? across * k : across) * item.scale + control_offset_;
        edge = p.a + p.along_size;
        tallest = std::max(tallest, p.across_size);
        places.push_back(p);
    }
    // With tallest 60 and an item of 40, centered_ gives 10, flipped_ gives 20 and neither gives
    // 0; centered_ wins when both are set.
    for (Place& p : places) {
        if (centered_)
            p.c = (p.c + tallest - p.across_size) / 2;
        else if (flipped_)
            p.c = tallest - p.across_size + p.c;
    }
    // Spare length placed before the row: with length 400 and edge 300 it is 50 for centre, 100
    // for right and 0 for left; in a vertical panel right means the bottom end.
    float offset_along = 0;
    if (content_alignment_ == align_center)
        offset_along = (length - edge) / 2;
    else if (content_alignment_ == align_right)
        offset_along = length - edge;
    float offset_across = 0;
    if (centered_)
        offset_across = (across - tallest) / 2;
    else if (flipped_)
        offset_across = across - tallest;
    if (horizontal_panel) {
        content_size_ = {edge, tallest};
        content_offset_ = {offset_along, offset_across};
    } else {
        content_size_ = {tallest, edge};
        content_offset_ = {offset_across, offset_along};
    }

    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        const Place& p = places[i];
        if (horizontal_panel) {
            item.x = p.a;
            item.y = p.c;
            item.width = p.along_size;
            item.height = p.across_size;
        } else {
            item.x = p.c;
            item.y = p.a;
            item.width = p.across_size;
            item.height = p.along_size;
        }
        // Only the control gets whole pixels; the item keeps its fractions, which laid_across()
        // reads in the next update.
        item.control->move({static_cast<int>(content_offset_.x + item.x), static_cast<int>(content_offset_.y + item.y)});
        item.control->resize({static_cast<int>(item.width + 0.5f), static_cast<int>(item.height + 0.5f)});
    }
}

} // namespace orvex::popcap
