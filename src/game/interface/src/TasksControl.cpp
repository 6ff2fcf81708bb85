#include "orvex/brisvale/TasksControl.h"

#include "orvex/brisvale/TaskHelpers.h"
#include "orvex/brisvale/TasksGameObject.h"

#include <sexy/Font.h>
#include <sexy/Graphics.h>

namespace orvex::brisvale {

TasksControl::TasksControl(TasksGameObject* tasks) : owner_(tasks) {}

TasksControl::~TasksControl() = default;

void TasksControl::on_update(float seconds) {
    popcap::Control::on_update(seconds);
    if (invalid_) rebuild();
}

void TasksControl::rebuild() {
    invalid_ = false;
    tasks_.clear();
    lines_.clear();
    if (!owner_) return;
    for (std::size_t i = 0; i < owner_->task_count(); ++i) {
        tasks_.push_back(owner_->task_at(i));
        lines_.push_back(skin_text("root/tasks/@" + tasks_.back()));
    }
    resize({line_width, line_height * static_cast<int>(lines_.size())});
}

void TasksControl::on_draw(Sexy::Graphics* g) {
    if (!g || !font_) return;
    g->SetFont(font_.get());
    for (std::size_t i = 0; i < lines_.size(); ++i)
        g->DrawString(lines_[i], 0, line_height * static_cast<int>(i) + font_->GetAscent());
}

void TasksControl::on_select_press(int /*x*/, int y) {
    if (y >= 0) press_line(static_cast<std::size_t>(y / line_height));
}

void TasksControl::press_line(std::size_t line) {
    if (owner_ && line < tasks_.size()) owner_->show_task_hint(tasks_[line]);
}

} // namespace orvex::brisvale
