/*
 * Shows the tasks of a task object as lines of text, lights the line under the cursor and asks
 * that object for a hint when a line is pressed. The constructor binds the look to property
 * setters that take the stored value at once and also serve as updaters for later changes. A new
 * font only raises needs_layout_, and the next on_update rebuilds lines_. Drawing and hit testing
 * both read lines_, whose coordinates are local to the control, and hovered_name_ carries the
 * result of a cursor event over to on_draw.
 */
#include "orvex/brisvale/TasksControl.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/TasksGameObject.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <m/text.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/properties/ValueUpdater.h>

#include <sexy/Font.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>

#include <map>

namespace orvex::brisvale {

namespace {

constexpr const char* panel_node = "root/gui/tasks";

// T has to be spelled out at each call, because it cannot be deduced from a lambda passed as a
// std::function.
template <class T>
properties::PropertyValueUpdaterPtr updater(std::function<void(T)> setter) {
    return properties::make_property_value_updater<T>(std::move(setter));
}

} // namespace

TasksControl::TasksControl(TasksGameObject* task_object) : task_object_(task_object) {
    rect_holder_ = std::make_unique<popcap::PropertyControlHolder>(this, popcap::common_property_manager_id, panel_node);
    // The same node is held through two managers: the background is read through the common one,
    // the font, colours and offsets through the language one.
    prop_holder_ = std::make_unique<popcap::PopCapPropertyHolder>(panel_node, popcap::lang_property_manager_id);
    const auto resources = task_object_ ? get_game_resources_of(*task_object_) : nullptr;

    // An empty name or absent resources clear the picture, and on_draw then leaves the background
    // out.
    const auto set_background = [this, resources](const std::string& name) {
        background_ = resources && !name.empty() ? resources->get_image(name) : nullptr;
    };
    set_background(rect_holder_->property("background", "interface/tasks", updater<std::string>(set_background)));
    const auto set_font = [this, resources](const std::string& name) {
        font_ = resources && !name.empty() ? resources->get_font(name) : nullptr;
        // Line widths and heights are measured with the font, so a new font makes the stored lines
        // stale. The rebuild waits for on_update.
        needs_layout_ = true;
    };
    set_font(prop_holder_->property("font", "", updater<std::string>(set_font)));
    const auto set_color = [this](Sexy::Color color) { color_ = color; };
    set_color(prop_holder_->color_property("color", Sexy::Color(255, 255, 255, 255), updater<Sexy::Color>(set_color)));
    const auto set_active = [this](Sexy::Color color) { active_color_ = color; };
    set_active(prop_holder_->color_property("active_color", Sexy::Color(0, 0, 0, 255), updater<Sexy::Color>(set_active)));
    const auto set_first = [this](math::Vector2<int> offset) { first_line_offset_ = offset; };
    set_first(prop_holder_->vector_property("first_line_offset", {0, 0}, updater<math::Vector2<int>>(set_first)));
    const auto set_step = [this](math::Vector2<int> offset) { line_offset_ = offset; };
    set_step(prop_holder_->vector_property("line_offset", {0, 20}, updater<math::Vector2<int>>(set_step)));
    if (popcap::debug_design_mode())
        register_value_selecter(prop_holder_->properties_name(), "font", FontsPropertyValueSelecter::instance());
}

// The holders go first, while the fields still exist, because the updaters registered through them
// capture this and write to those fields.
TasksControl::~TasksControl() {
    rect_holder_.reset();
    prop_holder_.reset();
}

void TasksControl::on_update(float seconds) {
    popcap::Control::on_update(seconds);
    if (!needs_layout_) return;
    // Lowered even when there is no font: set_font raises it again with the next one, so a layout
    // skipped here still happens later.
    needs_layout_ = false;
    if (font_) layout();
}

// Rebuilds lines_ in the task object's order. It measures with font_ unchecked, so the caller must
// make sure a font is set, as on_update does.
void TasksControl::layout() {
    std::map<std::string, TaskLine> index;
    // The old lines are indexed by name so that their texts can be reused. The key is copied
    // before the line is moved from, since a pair builds its first member before its second.
    for (auto& line : lines_) index.emplace(line.name, std::move(line));
    lines_.clear();
    if (!task_object_) return;
    popcap::Skin* look = popcap::skin();
    bool added = false;
    math::Vector2<int> at = first_line_offset_;
    for (std::size_t i = 0; i < task_object_->task_count(); ++i) {
        TaskLine line;
        line.name = task_object_->task_at(i);
        if (auto found = index.find(line.name); found != index.end()) {
            line.text = found->second.text;
        } else {
            // A task named "cat" has the text key "root/tasks/@cat". A key without a text gets the
            // task's own name, so the line is never left without an entry in the skin.
            const std::string key = "root/tasks/@" + line.name;
            if (look && !look->text_exists(key)) {
                look->set_text(key, widen(line.name));
                added = true;
            }
            line.text = look ? look->text(key) : widen(line.name);
        }
        line.x = at.x;
        line.y = at.y;
        line.width = font_->StringWidth(line.text);
        line.height = font_->GetHeight();
        lines_.push_back(std::move(line));
        // With a first offset of (10, 5) and a step of (0, 20), the third line starts at (10, 45).
        at.x += line_offset_.x;
        at.y += line_offset_.y;
    }
    // Flushed once after the loop rather than for each new text, and only in design mode;
    // otherwise this method leaves the added texts unflushed.
    if (added && look && popcap::debug_design_mode()) look->flush_texts();
}

// Returns a copy of the first line that contains the local point, so the result stays valid when
// layout rebuilds lines_. Where lines overlap, the earlier task wins.
std::optional<TaskLine> TasksControl::find(math::Point2<int> point) const {
    for (const auto& line : lines_)
        if (math::Rect2(line.x, line.y, line.x + line.width, line.y + line.height).inside(point)) return line;
    return std::nullopt;
}

void TasksControl::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    if (background_) g->DrawImage(background_.get(), 0, 0);
    if (!font_) return;
    // Clipped to the application's window rather than a fixed 1024 x 768.
    const math::Dimensions2<int> window = popcap::application_dimensions();
    // A line's y is its top edge, while the text is drawn from its baseline, hence the added
    // ascent. The highlight compares names, not indexes, so it survives a rebuild of the lines.
    for (const auto& line : lines_)
        font_->DrawString(g, line.x, line.y + font_->GetAscent(), line.text,
                          line.name == hovered_name_ ? active_color_ : color_,
                          Sexy::Rect(0, 0, window.width, window.height));
}

popcap::EventFilterResult TasksControl::filter_event(const popcap::events::Event& event) {
    return dynamic_cast<const popcap::events::CursorEvent*>(&event) != nullptr;
}

popcap::EventProcessResult TasksControl::process_event(const popcap::events::Event& event) {
    // An event that already has a processing control drops the highlight and is not consumed here.
    if (event.processing_control()) {
        hovered_name_.clear();
        return false;
    }
    const auto* cursor = dynamic_cast<const popcap::CursorEvent*>(&event);
    if (!cursor) return false;
    const math::Point2<int> origin = absolute_position();
    // Lines are stored relative to the control: with its origin at (100, 50), a cursor at (130,
    // 65) is tested as (30, 15).
    const math::Point2<int> point{cursor->position().x - origin.x, cursor->position().y - origin.y};
    if (dynamic_cast<const popcap::PositionEvent*>(&event)) {
        const auto line = find(point);
        hovered_name_ = line ? line->name : std::string();
        // Consumed only over a line; anywhere else the highlight is cleared and the event is left
        // to others.
        return line.has_value();
    }
    if (dynamic_cast<const popcap::SelectPressEvent*>(&event)) {
        const auto line = find(point);
        if (!line) return false;
        if (task_object_) task_object_->show_task_hint(line->name);
        return true;
    }
    return false;
}

} // namespace orvex::brisvale
