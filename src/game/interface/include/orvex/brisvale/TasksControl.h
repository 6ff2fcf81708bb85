// The story task list on the screen: one line per task of the task object,
// the language text "root/tasks/@" + name; the line under the cursor in the
// active colour, a press on a line asks for that task's hint.
#pragma once

#include <m/geometry.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <sexy/Color.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Sexy {
class Font;
class Image;
} // namespace Sexy

namespace orvex::brisvale {

class TasksGameObject;

class BaseTasksControl : public popcap::Control {
public:
    virtual void invalidate() = 0;
};

struct TaskLine {
    std::string name;
    std::wstring text;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class TasksControl : public BaseTasksControl {
public:
    // Reads "root/gui/tasks".
    explicit TasksControl(TasksGameObject* task_object);
    ~TasksControl() override;

    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    // Lays out after an invalidation or a font change.
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics* g) override;
    void invalidate() override { needs_layout_ = true; }

    bool needs_layout() const { return needs_layout_; }
    // The line whose rectangle holds the point (relative to the panel).
    std::optional<TaskLine> find(math::Point2<int> point) const;
    const std::vector<TaskLine>& lines() const { return lines_; }
    const std::string& hovered_name() const { return hovered_name_; }
    const std::shared_ptr<Sexy::Font>& font() const { return font_; }
    const Sexy::Color& color() const { return color_; }
    const Sexy::Color& active_color() const { return active_color_; }

private:
    void layout();

    TasksGameObject* task_object_;
    std::shared_ptr<Sexy::Image> background_;
    bool needs_layout_ = true;
    std::shared_ptr<Sexy::Font> font_;
    Sexy::Color color_{255, 255, 255, 255};
    Sexy::Color active_color_{0, 0, 0, 255};
    math::Vector2<int> first_line_offset_{0, 0};
    math::Vector2<int> line_offset_{0, 20};
    std::vector<TaskLine> lines_;
    std::string hovered_name_;
    std::unique_ptr<popcap::PropertyControlHolder> rect_holder_;
    std::unique_ptr<popcap::PopCapPropertyHolder> prop_holder_;
};

} // namespace orvex::brisvale
