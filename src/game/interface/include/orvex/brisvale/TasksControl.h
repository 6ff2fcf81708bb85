// The story task list on the screen: one line per open task, the skin text
// "root/tasks/@" + name; a press on a line asks for that task's hint.
#pragma once

#include <orvex/popcap/Control.h>

#include <memory>
#include <string>
#include <vector>

namespace Sexy {
class Font;
}

namespace orvex::brisvale {

class TasksGameObject;

class TasksControl : public popcap::Control {
public:
    static constexpr int line_width = 240;
    static constexpr int line_height = 24;

    explicit TasksControl(TasksGameObject* tasks);
    ~TasksControl() override;

    // Rebuilds the lines when invalidated.
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics* g) override;
    // The hint of the task on the pressed line.
    void on_select_press(int x, int y) override;

    void invalidate() { invalid_ = true; }
    bool invalid() const { return invalid_; }
    void rebuild();
    const std::vector<std::string>& line_tasks() const { return tasks_; }
    const std::vector<std::wstring>& lines() const { return lines_; }
    // As a press on the line; nothing past the lines.
    void press_line(std::size_t line);
    void set_font(std::shared_ptr<Sexy::Font> font) { font_ = std::move(font); }

private:
    TasksGameObject* owner_;
    std::vector<std::string> tasks_;
    std::vector<std::wstring> lines_;
    std::shared_ptr<Sexy::Font> font_;
    bool invalid_ = true;
};

} // namespace orvex::brisvale
