// The contour task manager: items offered only from enabled contour
// groups, the fade where a clicked item lies, the end of the task, and the
// save record that keeps the queue.
#include "TasksTestSupport.h"

#include "orvex/brisvale/NecessaryObjectsByContourControl.h"
#include "orvex/brisvale/NecessaryObjectsByContourSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <m/ptr.h>

using namespace tasks_test;

namespace {

using Manager = bv::NecessaryObjectsByContourSceneObject;
using Item = bv::ItemByContourSceneObject;
using ItemPtr = boost::shared_ptr<Item>;

// The list holds two items while the fixture adds four, and no contour groups are given here, so
// the tests set them in code.
const char* const kLevel = R"(<?xml version="1.0" encoding="utf-8"?>
<root><scenes><hall><params contour_task_list_size="2"/></hall></scenes>
</root>
)";

// A scene with four items and the manager under test. cat and dog are put in the group "animals",
// while lamp and vase stay in "default_contour". Tests send custom actions, run updates and then
// read the manager's list, the recorded events and the fades caught on their way to the screen.
class ContourTask : public TasksFixture {
protected:
    void SetUp() override {
        TasksFixture::SetUp();
        scene_ = make_scene("hall", kLevel);
        // Plain items, so that a save re-creates them by class name.
        for (const char* name : {"cat", "dog", "lamp", "vase"}) {
            items_[name] = ItemPtr(new Item(name, 0));
            scene_->add_object(items_[name]);
        }
        manager_ = boost::shared_ptr<Manager>(new Manager());
        scene_->add_object(manager_);
        record({"click_takeable_object", "take_object", "take_object_by_contour", "necessary_objects_by_contour_taked"});
        fades_.clear();
        // Keeps the fades out of the added renderables, so a test can inspect them and run them to
        // their end by hand. Other renderables fail the cast and are ignored.
        recorder_->register_action(logic::events::add_renderable, [this](const logic::BaseAction& action) {
            if (auto fade = boost::dynamic_pointer_cast<bv::AlphaFaderImageRenderable>(
                    static_cast<const logic::AddRenderableAction&>(action).renderable))
                fades_.push_back(fade);
        });
        attach(scene_);
        // After the attachment, which reads the level file's (empty) groups.
        for (const char* name : {"cat", "dog"}) items_[name]->set_contour_group("animals");
    }
    void custom(const std::string& type, std::map<std::string, std::string> params) {
        orvex::popcap_game::NamedProperties action(type);
        for (const auto& [key, value] : params) action.set_param(key, value);
        game_->action_dispatcher()->dispatch(logic::CustomActionEvent(action));
    }
    // A set, so the tests do not depend on the order in which the manager picks its items.
    std::set<std::string> listed() const {
        std::set<std::string> names;
        for (const auto& entry : manager_->task_list()) names.insert(entry->name());
        return names;
    }
    boost::shared_ptr<bv::BrisvaleScene> scene_;
    std::map<std::string, ItemPtr> items_;
    boost::shared_ptr<Manager> manager_;
    std::vector<boost::shared_ptr<bv::AlphaFaderImageRenderable>> fades_;
};

TEST_F(ContourTask, NothingIsOfferedBeforeItsContourGroupIsEnabled) {
    EXPECT_EQ(manager_->list_size(), 2u);
    // Updates alone must not fill the list, however many items are free.
    update();
    update();
    EXPECT_TRUE(listed().empty());
    custom("enable_items_by_contour", {{"group", "default_contour"}});
    update();
    EXPECT_EQ(listed(), (std::set<std::string>{"lamp", "vase"}));
    EXPECT_EQ(manager_->control()->contours().size(), 2u);
    // The queue does not ask for groups.
    custom("set_task_context", {{"name", "other"}});
    // cat belongs to "animals", which is not enabled here, yet it is offered because it was
    // pushed. The change of context leaves lamp and vase out of the list.
    custom("push_item_in_task", {{"name", "cat"}});
    update();
    EXPECT_EQ(listed(), (std::set<std::string>{"cat"}));
}

TEST_F(ContourTask, AClickFadesTheItemWhereItLiesAndTheLastTakeEndsTheTask) {
    custom("enable_items_by_contour", {{"group", "animals"}});
    update();
    ASSERT_EQ(listed(), (std::set<std::string>{"cat", "dog"}));
    // An unlisted item ignores clicks.
    items_["lamp"]->on_lb_down({0, 0});
    EXPECT_TRUE(fades_.empty());

    // Moved away from the origin so that the fade's position can be told from a default one.
    items_["cat"]->set_position({12, 34});
    items_["cat"]->on_lb_down({0, 0});
    ASSERT_EQ(fades_.size(), 1u);
    // The item is hidden at once and the fade stands in for it.
    EXPECT_FALSE(items_["cat"]->is_visible());
    EXPECT_FLOAT_EQ(fades_[0]->total_time(), 0.5f);
    EXPECT_FLOAT_EQ(fades_[0]->end_alpha(), 0.0f);
    EXPECT_TRUE(fades_[0]->removes_when_done());
    EXPECT_EQ(fades_[0]->position().x, 12.0f);
    // A second click during the fade starts nothing.
    items_["cat"]->on_lb_down({0, 0});
    EXPECT_EQ(fades_.size(), 1u);

    // Drops what the click itself recorded, leaving the events sent at the end of the fade.
    events_.clear();
    // 0.6 seconds outlast the fade's 0.5, and the take events are sent from within this call.
    fades_[0]->update(0.6f);
    EXPECT_EQ(event_names(), (std::vector<std::string>{"take_object", "take_object_by_contour"}));
    EXPECT_EQ(events_[0].object, items_["cat"]);
    update();
    // The free place stays empty, because lamp and vase belong to a group that is not enabled.
    EXPECT_EQ(listed(), (std::set<std::string>{"dog"}));
    EXPECT_FALSE(items_["cat"]->scene());

    // The rest by actions: listed with a fade, unlisted at once.
    events_.clear();
    custom("take_object", {{"name", "dog"}, {"instantly", "false"}});
    // A listed item taken with instantly set to false behaves as if clicked: the click event and a
    // fade now, the take when the fade ends.
    EXPECT_EQ(event_names(), (std::vector<std::string>{"click_takeable_object"}));
    ASSERT_EQ(fades_.size(), 2u);
    fades_[1]->update(0.6f);
    // One action can name several items, separated by semicolons.
    custom("take_object", {{"name", "lamp; vase"}, {"instantly", "false"}});
    events_.clear();
    // The end of the task is noticed in the update, not in the last take, so it is the one event
    // left after the clear.
    update();
    EXPECT_EQ(event_names(), (std::vector<std::string>{"necessary_objects_by_contour_taked"}));
}

TEST_F(ContourTask, QueuedItemsAndFadesSurviveASave) {
    custom("enable_items_by_contour", {{"group", "animals"}});
    update();
    // Leaves cat in the middle of its fade, so the save has a take in flight to keep.
    items_["cat"]->on_lb_down({0, 0});
    custom("push_item_in_task", {{"name", "lamp; vase"}});
    // No update runs between the push and the save, so both items are still waiting in the queue.
    ASSERT_EQ(manager_->pending_items().size(), 2u);
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    {
        orvex::io::OStream os(&buf);
        // Items go before the manager, and the reading below follows the same order. The manager's
        // references must then lead to these same items and not to copies.
        for (const char* name : {"cat", "dog", "lamp", "vase"}) orvex::io::write_shared(os, items_[name]);
        orvex::io::write_shared(os, manager_);
    }
    // A separate plain record of the manager, used further down to build the old version.
    const std::string bytes = saved_bytes(*manager_);
    detach(scene_);

    orvex::io::IStream is(&buf);
    std::vector<boost::shared_ptr<Item>> items(4);
    for (auto& item : items) ASSERT_TRUE(orvex::io::read_shared(is, item));
    boost::shared_ptr<Manager> loaded;
    ASSERT_TRUE(orvex::io::read_shared(is, loaded));
    ASSERT_EQ(loaded->pending_items().size(), 2u);
    // The items were written as cat, dog, lamp, vase, so index 2 is lamp, the first one pushed.
    // The queue keeps its order.
    EXPECT_EQ(loaded->pending_items().front(), items[2]);
    EXPECT_EQ(loaded->enabled_contour_groups(), (std::set<std::string>{"animals"}));
    ASSERT_EQ(loaded->take_flights().size(), 1u);
    // The flights are keyed by item, and index 0 is the fading cat.
    EXPECT_EQ(loaded->take_flights().begin()->first, items[0]);

    // A version 0 record ends with the detached flag: no queue.
    std::string old = bytes;
    // The first byte of the record is its version.
    old[0] = '\0';
    auto plain = boost::shared_ptr<Manager>(new Manager());
    std::stringbuf old_buf(old, std::ios_base::in | std::ios_base::binary);
    orvex::io::IStream old_is(&old_buf);
    plain->read(old_is);
    // The queue's bytes are still in the buffer but stay unread. The groups come earlier in the
    // record, so they are read as before.
    EXPECT_FALSE(old_is.fail());
    EXPECT_TRUE(plain->pending_items().empty());
    EXPECT_EQ(plain->enabled_contour_groups(), (std::set<std::string>{"animals"}));
}

} // namespace
