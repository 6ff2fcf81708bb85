// Item-by-name groups: counting at the first update after an attach or a
// read, needs from "need_objects" (the whole group below 1), completion
// actions once per game, the two scenario actions and the design-mode
// warnings about multi-piece items.
#include "TasksTestSupport.h"

#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"

#include <m/error_report.h>
#include <orvex/popcap/ConfigValues.h>
#include <win/user.h>

using namespace tasks_test;

namespace {

using ByName = Bound<bv::ItemByNameSceneObject>;
using Manager = bv::ItemsByNameGroupManagerSceneObject;

// Two groups come out of this level. The five p items name "pair", which needs only 2 of them. The
// d items carry no group attribute and end up in "default", which has no need entry of its own, so
// the 0 under "all" applies and the need becomes the group's full size, 3.
const char* const kLevel = R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <scenes><hall>
    <collect_in_groups><by_name><pair need_objects="2"/><all need_objects="0"/></by_name></collect_in_groups>
    <stored_actions><on_group_complete>
      <pair actions="set_mark"><set_mark name="pair_done"/></pair>
      <default actions="set_mark"><set_mark name="default_done"/></default>
    </on_group_complete></stored_actions>
  </hall></scenes>
  <objects>
    <p1 group="pair"/><p2 group="pair"/><p3 group="pair"/><p4 group="pair"/><p5 group="pair"/>
    <d1/><d2/><d3/>
  </objects>
</root>
)";

// The fixture builds a filled scene but neither attaches it nor gives it a manager. Each test does
// both itself, because the moment of attaching and of the first update decides when the groups are
// counted.
class ItemGroups : public TasksFixture {
protected:
    void SetUp() override {
        TasksFixture::SetUp();
        scene_ = fill(make_scene("hall", kLevel));
    }
    // Starts over with new items on every call. The map keeps its own share of each item, so an
    // item stays usable after a take has removed it from the scene and can be put into a second
    // scene later.
    boost::shared_ptr<bv::BrisvaleScene> fill(boost::shared_ptr<bv::BrisvaleScene> scene) {
        items_.clear();
        for (const char* name : {"p1", "p2", "p3", "p4", "p5", "d1", "d2", "d3"}) {
            items_[name] = boost::shared_ptr<ByName>(new ByName("hall", name));
            scene->add_object(items_[name]);
        }
        return scene;
    }
    // Without a second argument a new manager is made. The tests that load a save pass in the
    // manager that has already read the bytes, so it joins the scene with its restored counts.
    boost::shared_ptr<Manager> add_manager(const boost::shared_ptr<bv::BrisvaleScene>& scene,
                                           boost::shared_ptr<Manager> manager = {}) {
        if (!manager) manager = boost::shared_ptr<Manager>(new Manager());
        scene->add_object(manager);
        return manager;
    }
    // The by-name manager's take: the event, then the item leaves the scene.
    void take(const std::string& name) {
        // at() throws on an unknown name, so a misspelt item fails the test instead of adding an
        // empty pointer to the map.
        const auto item = items_.at(name);
        // The event goes out while the item is still in its scene, so a manager that has to count
        // inside the handler still finds it there. Removing the item first would change that
        // count.
        game_->action_dispatcher()->dispatch(bv::SceneObjectAction(logic::events::take_object_by_name, item));
        if (logic::BaseScene* owner = item->scene()) owner->remove_object(item.get());
    }
    // With an empty map the action is sent without parameters, which is how the tests reach the
    // missing-parameter case.
    void custom(const std::string& type, std::map<std::string, std::string> params) {
        orvex::popcap_game::NamedProperties action(type);
        for (const auto& [key, value] : params) action.set_param(key, value);
        game_->action_dispatcher()->dispatch(logic::CustomActionEvent(action));
    }
    // Lists the names of the recorded set_mark actions in order, duplicates included, so a size of
    // 1 proves that the actions ran once. It sees only what record({"custom_action"}) has
    // captured; a test that leaves out that call gets an empty list.
    std::vector<std::string> marks_set() const {
        std::vector<std::string> marks;
        for (const auto& event : events_) {
            std::string mark;
            if (event.custom.name() == "set_mark" && event.custom.get_param("name", mark)) marks.push_back(mark);
        }
        return marks;
    }
    boost::shared_ptr<bv::BrisvaleScene> scene_;
    std::map<std::string, boost::shared_ptr<ByName>> items_;
};

TEST_F(ItemGroups, NeedTwoOfFiveCompletesAfterTwoTakesAndRunsItsActionsOnceEvenAfterARead) {
    auto manager = add_manager(scene_);
    attach(scene_);
    // Attaching alone does not count; the update below does.
    EXPECT_FALSE(manager->counted());
    update();
    ASSERT_TRUE(manager->counted());
    EXPECT_EQ(manager->group_need("pair"), 2);
    EXPECT_EQ(manager->group_need("default"), 3);
    EXPECT_FALSE(manager->is_group_complete("pair"));
    record({"custom_action"});

    take("p1");
    EXPECT_FALSE(manager->is_group_complete("pair"));
    EXPECT_TRUE(marks_set().empty());
    take("p2");
    EXPECT_TRUE(manager->is_group_complete("pair"));
    EXPECT_EQ(marks_set(), (std::vector<std::string>{"pair_done"}));
    // The third take goes past the need of 2. The group is already complete, so the take is
    // counted but no second mark appears.
    take("p3");
    EXPECT_EQ(marks_set().size(), 1u);

    const std::string bytes = saved_bytes(*manager);
    detach(scene_);
    auto loaded = boost::shared_ptr<Manager>(new Manager());
    // Zero bytes left over means that reading consumes exactly what writing produced.
    EXPECT_EQ(bytes_left_after_read(*loaded, bytes), 0u);
    EXPECT_EQ(loaded->completed_groups(), (std::set<std::string>{"pair"}));
    // The count of taken items is saved as it is, not cut down to the need: 3 taken against a need
    // of 2.
    EXPECT_EQ(loaded->group_count("pair"), 3);
    auto again = make_scene("hall", kLevel);
    // Only p4 goes into the second scene. The recorded events are not cleared, so the single mark
    // expected at the end is still the one from the first scene.
    again->add_object(items_["p4"]);
    add_manager(again, loaded);
    attach(again);
    update();
    ASSERT_TRUE(loaded->counted());
    take("p4");
    EXPECT_EQ(marks_set().size(), 1u) << "a completed group never runs its actions again";
}

TEST_F(ItemGroups, AGroupWithoutANeedNeedsTheWholeGroupTakenItemsIncludedAfterARead) {
    auto manager = add_manager(scene_);
    attach(scene_);
    update();
    record({"custom_action"});
    take("d1");
    // One item taken plus two still in the scene makes 3, so a take does not lower the need.
    EXPECT_EQ(manager->group_need("default"), 3);
    const std::string bytes = saved_bytes(*manager);
    detach(scene_);

    // The loaded scene lacks the taken item: the need stays 3.
    auto loaded = boost::shared_ptr<Manager>(new Manager());
    ASSERT_TRUE(read_bytes(*loaded, bytes));
    auto again = make_scene("hall", kLevel);
    for (const char* name : {"d2", "d3"}) again->add_object(items_[name]);
    add_manager(again, loaded);
    attach(again);
    update();
    EXPECT_EQ(loaded->group_need("default"), 3);
    take("d2");
    // Two of three are taken here. Had the need been worked out from the two items in the loaded
    // scene alone, the group would already be complete at this point.
    EXPECT_FALSE(loaded->is_group_complete("default"));
    take("d3");
    EXPECT_TRUE(loaded->is_group_complete("default"));
    EXPECT_EQ(marks_set(), (std::vector<std::string>{"default_done"}));
}

TEST_F(ItemGroups, ATakeInAGroupWithNoCountedItemsCompletesIt) {
    auto manager = add_manager(scene_);
    attach(scene_);
    update();
    // "lost" had no item in the scene at the count.
    items_["p5"]->set_group("lost");
    // A group unknown to the count reads as a need of 0, yet it is not complete until something is
    // taken from it. Changing the item's group directly, as above, causes no new count.
    EXPECT_EQ(manager->group_need("lost"), 0);
    EXPECT_FALSE(manager->is_group_complete("lost"));
    take("p5");
    EXPECT_TRUE(manager->is_group_complete("lost"));
    EXPECT_EQ(manager->completed_groups().count("lost"), 1u);
}

TEST_F(ItemGroups, ATakeBeforeTheFirstCountCountsTheGroupsFirst) {
    // A flight that landed while the scene was away finishes in the first
    // update after attaching, before this manager's own update.
    auto manager = add_manager(scene_);
    attach(scene_);
    record({"custom_action"});
    // No update has run, so the take itself has to trigger the count. With 1 of 3 taken the group
    // must stay open; checking against a need not yet counted, which reads as 0, would complete it
    // at once.
    take("d1");
    EXPECT_TRUE(manager->counted());
    EXPECT_EQ(manager->group_need("default"), 3);
    EXPECT_FALSE(manager->is_group_complete("default"));
    EXPECT_TRUE(manager->completed_groups().empty());
    take("d2");
    take("d3");
    EXPECT_EQ(marks_set(), (std::vector<std::string>{"default_done"}));
}

TEST_F(ItemGroups, EnableGroupAndChangeGroupActions) {
    auto manager = add_manager(scene_);
    attach(scene_);
    // Known before the first count, and enabling does not count.
    custom("enable_group", {{"name", "pair; default"}});
    custom("enable_group", {{"name", "pair"}});
    // Without a name the action enables nothing.
    custom("enable_group", {});
    EXPECT_TRUE(manager->is_group_enabled("pair"));
    EXPECT_TRUE(manager->is_group_enabled("pair; default")) << "one name, not a list";
    EXPECT_FALSE(manager->is_group_enabled("default"));
    EXPECT_FALSE(manager->counted());
    EXPECT_TRUE(manager->group_needs().empty());

    update();
    // A missing parameter or only unknown names change nothing.
    custom("item_by_name_change_group", {{"items", "d1"}});
    custom("item_by_name_change_group", {{"items", "nobody"}, {"group_name", "shelf"}});
    EXPECT_EQ(manager->group_need("shelf"), 0);
    EXPECT_EQ(items_["d1"]->group(), "default");

    // Here the parameter is a list, unlike the name in enable_group. It is split at the
    // semicolons, the blanks around names are dropped, and the unknown name and the trailing
    // semicolon do no harm.
    custom("item_by_name_change_group", {{"items", "d1; nobody; d2;"}, {"group_name", "shelf"}});
    EXPECT_EQ(items_["d1"]->group(), "shelf");
    EXPECT_TRUE(items_["d2"]->group_changed());
    // Counted anew at once: the new group needs its two items.
    EXPECT_EQ(manager->group_need("shelf"), 2);
    // Two of the three default items moved away, which leaves a need of 1. No update() is called
    // in between, so the action itself did the recount.
    EXPECT_EQ(manager->group_need("default"), 1);
}

// Needs are derived from the scene's items and can be counted again after the next attach. Enabled
// groups and taken counts cannot be rebuilt that way, so they must survive the detach.
TEST_F(ItemGroups, DetachDropsNeedsAndListsButKeepsTheRest) {
    auto manager = add_manager(scene_);
    attach(scene_);
    update();
    custom("enable_group", {{"name", "pair"}});
    take("p1");
    detach(scene_);
    EXPECT_TRUE(manager->group_needs().empty());
    EXPECT_FALSE(manager->counted());
    EXPECT_TRUE(manager->is_group_enabled("pair"));
    EXPECT_EQ(manager->group_count("pair"), 1);
    // No longer listening.
    custom("enable_group", {{"name", "late"}});
    EXPECT_FALSE(manager->is_group_enabled("late"));
}

class ItemGroupsInDesignMode : public ItemGroups {
protected:
    void SetUp() override {
        ItemGroups::SetUp();
        set_design_mode(true);
        // The replacement collects the warnings and answers IDOK, so no real box stops the test
        // run. It captures this, so TearDown has to put the previous function back before the
        // fixture goes away.
        previous_box_ = orvex::set_message_box_function([this](const std::string& caption, const std::string& text,
                                                                int) {
            boxes_.push_back(caption + "|" + text);
            return IDOK;
        });
    }
    void TearDown() override {
        orvex::set_message_box_function(previous_box_);
        set_design_mode(false);
        ItemGroups::TearDown();
    }
    // The flag is shared by the whole process, so it must be switched off again for later tests.
    // set() changes the configured value and load() brings it into the flag.
    static void set_design_mode(bool on) {
        namespace cv = orvex::popcap::config_values;
        orvex::popcap::app_config().set(cv::debug_design_mode.path(), on);
        cv::debug_design_mode.load();
    }
    orvex::MessageBoxFunction previous_box_;
    std::vector<std::string> boxes_;
};

TEST_F(ItemGroupsInDesignMode, MultiPieceItemsInAPartGroupOrWithAnEnabledPieceGroupAreReported) {
    auto multi = boost::shared_ptr<bv::MultiItemByNameSceneObject>(new bv::MultiItemByNameSceneObject("plate"));
    multi->set_group("pair");
    multi->add_piece(items_["d1"]);
    scene_->add_object(multi);
    auto manager = add_manager(scene_);
    attach(scene_);
    // The group is enabled before the update because the warnings come from the count. "plate"
    // breaks the first rule, since "pair" needs only 2, and its piece d1 breaks the second, since
    // "default" is now enabled.
    custom("enable_group", {{"name", "default"}});
    update();
    EXPECT_EQ(boxes_, (std::vector<std::string>{
                          "Warning|Multi item group must be whole collected.\nMulti item name - plate\nGroup name - pair",
                          "Warning|Nested multi item object group can't be enabled.\nNested Object name - d1\n"
                          "Nested Object group - default\nOwner multi item name - plate"}));
    // Every count warns again; nothing is changed.
    custom("item_by_name_change_group", {{"items", "d2"}, {"group_name", "other"}});
    // Moving d2 forces a second count, and both faults still stand: 2 boxes from the first count
    // plus 2 from this one.
    EXPECT_EQ(boxes_.size(), 4u);
    EXPECT_EQ(multi->group(), "pair");
}

} // namespace
