// The game's list of open story tasks: opened and completed by scenario
// actions, shown by the task list control, hinted by a click on a line.
#pragma once

#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <set>
#include <string>
#include <vector>

namespace orvex::brisvale {

class TasksControl;

class TasksGameObject : public popcap_game::logic::BaseGameObject {
public:
    // Hidden unless "tasks" is an enabled interface mode.
    TasksGameObject();
    ~TasksGameObject() override;

    // u32 version 0, the open tasks in order, the completed set, hidden.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_game_attached() override;
    void on_game_detached() override;

    virtual boost::shared_ptr<TasksControl> create_control();
    // "attach_control" with the control, layer 1, priority 1.
    virtual void attach_control(popcap_game::logic::ActionDispatcher& dispatcher,
                                const boost::shared_ptr<TasksControl>& control);

    std::size_t task_count() const { return tasks_.size(); }
    // std::out_of_range "invalid vector<T> subscript" at or past the count.
    const std::string& task_at(std::size_t index) const;
    bool is_task_active(const std::string& name) const;
    bool is_task_complete(const std::string& name) const { return completed_tasks_.count(name) != 0; }
    // The hint of an open task: the whole charge, or the low-battery text.
    void show_task_hint(const std::string& name);
    void on_action(const popcap_game::logic::BaseAction& action);

    bool hidden() const { return hidden_; }
    const boost::shared_ptr<TasksControl>& control() const { return control_; }

private:
    std::vector<std::string> tasks_;
    std::set<std::string> completed_tasks_;
    bool hidden_ = true;
    boost::shared_ptr<TasksControl> control_;
    popcap_game::logic::PacketActionRegistratorPtr registrator_;
};

} // namespace orvex::brisvale
