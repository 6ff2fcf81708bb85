// The story task list: tasks opened and completed by the scenario, the
// conditions that ask for them, the panel shown by interface mode, the
// hint of a task costing the whole charge, and the save record.
#include "../actions/ActionsTestSupport.h"

#include "orvex/brisvale/ActionConditions.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/TasksControl.h"
#include "orvex/brisvale/TasksGameObject.h"

using namespace actions_test;

namespace {

// Task A has a hint and two conditions, and C has a condition but is never opened. The "_2" only
// keeps the second task_complete node apart from the first.
const char* const hall_level = R"(<?xml version="1.0" encoding="utf-8"?>
<root><scenes><hall><params visit_once="false"/>
<conditions><task_active name="A"/><task_complete name="A"/><task_complete_2 name="C"/></conditions>
<tasks><A><hint actions="set_hint"><set_hint name="root/hints/@door"/></hint></A></tasks>
</hall></scenes></root>
)";

class TaskList : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        start(hall_level);
        tasks_ = bv::find_game_object<bv::TasksGameObject>(*game_);
        ASSERT_TRUE(tasks_);
        hint_ = bv::find_game_object<bv::HintGameObject>(*game_);
        ASSERT_TRUE(hint_);
    }
    void act(const std::string& type, const std::string& name) {
        // The parameter is called "mode" for the interface switch and "name" for the other
        // actions, so one helper serves both.
        dispatch_custom(*session_, action(type, {{type == "switch_interface_mode" ? "mode" : "name", name}}));
    }
    std::vector<std::string> open() const {
        std::vector<std::string> names;
        // Walks the open tasks by index, so the result keeps the order in which they were opened.
        for (std::size_t i = 0; i < tasks_->task_count(); ++i) names.push_back(tasks_->task_at(i));
        return names;
    }
    bool holds(const std::string& node) {
        // Evaluates one node of the level's conditions set. The argument is the node name, such as
        // task_complete_2, not the name of a task.
        return bv::action_active_(hall(), node, "root/scenes/hall/conditions", "hall");
    }
    boost::shared_ptr<bv::TasksGameObject> tasks_;
    boost::shared_ptr<bv::HintGameObject> hint_;
};

TEST_F(TaskList, TasksOpenOnceAndACompletedTaskCannotReturn) {
    act("activate_task", "A");
    act("activate_task", "B");
    act("activate_task", "A");
    act("activate_task", "");
    // Opening A again and opening a task with an empty name both leave the list as it was.
    EXPECT_EQ(open(), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(holds("task_active"));
    EXPECT_FALSE(holds("task_complete"));
    act("set_task_complete", "A");
    // C is completed without having been opened, which must have no effect, not even on a
    // condition that asks for it.
    act("set_task_complete", "C");
    EXPECT_EQ(open(), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(tasks_->is_task_complete("A"));
    EXPECT_FALSE(tasks_->is_task_complete("C")) << "a task never opened is not recorded";
    EXPECT_TRUE(holds("task_complete"));
    EXPECT_FALSE(holds("task_complete_2"));
    // Completion is final: A is remembered as done and is refused when it is opened again.
    act("activate_task", "A");
    EXPECT_EQ(open(), (std::vector<std::string>{"B"}));
    // One task is open, so index 0 is the last valid one, and 1 throws instead of giving an empty
    // name.
    EXPECT_THROW(tasks_->task_at(1), std::out_of_range);
}

TEST_F(TaskList, ThePanelFollowsTheInterfaceModes) {
    int attached = 0;
    // Declared after the counter that its callback refers to, so it is destroyed before the
    // counter.
    orvex::popcap_game::logic::PacketActionRegistrator attaches(game_->action_dispatcher());
    attaches.register_action(orvex::popcap_game::logic::events::attach_control,
                             [&](const orvex::popcap_game::logic::BaseAction&) { ++attached; });
    act("switch_interface_mode", "inventory");
    EXPECT_TRUE(tasks_->hidden());
    act("switch_interface_mode", "inventory");
    EXPECT_TRUE(tasks_->hidden());
    // Hiding the panel attaches nothing, and neither does repeating the mode.
    EXPECT_EQ(attached, 0);
    act("switch_interface_mode", "inventory; tasks");
    EXPECT_FALSE(tasks_->hidden());
    act("switch_interface_mode", "inventory; tasks");
    // The attach comes only with the change from hidden to shown. The second switch to the same
    // modes adds no other panel.
    EXPECT_EQ(attached, 1);
}

TEST_F(TaskList, AHintBelowAFullChargeOnlyTellsOfTheLowBattery) {
    act("activate_task", "A");
    hint_->add_charge(-1.0f);
    // Emptied first, then filled to just under the full charge of 1, so the refusal is tested
    // right at its limit.
    hint_->add_charge(0.999f);
    recorder_->clear();
    tasks_->show_task_hint("A");
    EXPECT_EQ(recorder_->custom(), (std::vector<std::string>{"set_hint root/hints/@cant_hint_low_battery"}));
    // The refused hint costs nothing.
    EXPECT_FLOAT_EQ(hint_->charge(), 0.999f);

    hint_->add_charge(1.0f);
    recorder_->clear();
    tasks_->show_task_hint("A");
    EXPECT_EQ(recorder_->custom(), (std::vector<std::string>{"set_hint root/hints/@door"}));
    // A granted hint takes the whole charge, not a fixed part of it.
    EXPECT_FLOAT_EQ(hint_->charge(), 0.0f);

    // A task without hint actions costs nothing.
    act("activate_task", "B");
    // The hint before used everything up, so the charge is filled again; otherwise an unspent
    // charge could not be seen.
    hint_->add_charge(1.0f);
    recorder_->clear();
    tasks_->show_task_hint("B");
    EXPECT_TRUE(recorder_->custom().empty());
    EXPECT_FLOAT_EQ(hint_->charge(), 1.0f);
}

TEST_F(TaskList, ASaveKeepsOrderCompletionAndHiddenState) {
    act("activate_task", "B");
    act("activate_task", "A");
    act("activate_task", "D");
    // D leaves the open list but must stay known as completed, so the record needs both lists.
    act("set_task_complete", "D");
    act("switch_interface_mode", "inventory");
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    orvex::io::OStream os(&buf);
    tasks_->write(os);
    // A bare object outside any game, so its state after the read comes from the record alone.
    bv::TasksGameObject loaded;
    orvex::io::IStream is(&buf);
    loaded.read(is);
    ASSERT_FALSE(is.fail());
    EXPECT_EQ(loaded.task_count(), 2u);
    // B was opened before A, and that order must survive; a list sorted by name would fail here.
    EXPECT_EQ(loaded.task_at(0), "B");
    EXPECT_EQ(loaded.task_at(1), "A");
    EXPECT_TRUE(loaded.is_task_complete("D"));
    EXPECT_TRUE(loaded.hidden());
}

} // namespace
