// Conditions of actions evaluated against a running scene: one row per
// condition type, the list stopping at its first failing node, the chance
// draw, the scene a node is evaluated for, and unknown property data.
#include "ActionsTestSupport.h"

#include "orvex/brisvale/ActionConditions.h"
#include "orvex/brisvale/BlinksSceneObject.h"
#include "orvex/brisvale/CirclesSceneObject.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/TaskManagers.h"
#include "orvex/brisvale/TasksGameObject.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/LuaState.h"

#include <orvex/popcap_game/gui/LoadingScreen.h>
#include <win/crt.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

using namespace actions_test;

namespace {

// Path under which the names of a condition list are looked up: "have_marks_2" is the node base +
// "/have_marks_2". It lies in the hall's level file, so the manager id that goes with it is
// "hall".
const std::string base = "root/scenes/hall/conditions";

// Condition nodes below base, by name.
const char* const hall_level = R"(<?xml version="1.0" encoding="utf-8"?>
<root><scenes><hall><params visit_once="false"/><objects><shelf><circles items="cup; plate"/></shelf><ring><circles items="cup"/></ring></objects><conditions>
<have_marks keys="lit; open"/><have_marks_2/><have_marks_3 keys="lit"/>
<have_not_marks keys="lit; shut"/><have_not_marks_2/>
<have_global_marks keys="won"/><have_global_marks_2/>
<have_not_global_marks keys="won; lost"/>
<item_in_inventory name="key; coin"/><item_in_inventory_2 name="key" exist="false"/><item_in_inventory_3/>
<object_visible/><blink_enabled/><skipable_block_entered entered="false"/>
<random/><random_2 percent="0.125"/><random_3 percent="0.005"/><random_4 percent="1.5"/><random_5 percent="-0.5"/>
<random_6 percent="0.006"/>
<hint_battery_full/><hint_battery_full_2 full="false"/>
<current_scene/><current_scene_2 in_scene="false"/><current_scene_3 name="garden"/>
<survey_mode/>
<item_in_hand name="key"/>
<object_visible_2 name="lamp; vase"/><object_visible_3 name="lamp" visible="false"/>
<object_state object_name="lamp" state_name="lit"/><object_state_2 object_name="lamp" state_name="lit" equal_state="false"/>
<objects_crossing object_name_1="lamp" object_name_2="vase"/>
<objects_crossing_2 object_name_1="lamp" object_name_2="vase" crossing="false"/>
<skipable_block_entered_2 block_name="intro"/><skipable_block_entered_3 block_name="intro" entered="false"/>
<lua_function name="counting"/><lua_function_2 name="absent"/><lua_function_3 name="raising"/>
<group_collected name="pair"/><group_collected_2 name="pair" collected="false"/>
<items_by_name_collected group="pair"/><items_by_name_collected_2 group="pair" items_count="1"/>
<items_by_name_collected_3 group="pair" items_count="2"/>
<item_in_task name="cup"/>
<inventory_item_can_take name="key"/><inventory_item_can_take_2 name="key" can_take="false"/>
<lua_function_4 name="number"/><lua_function_5 name="refusing"/>
<circle_taked name="cup"/><circle_taked_2 name="cup" taked="false"/>
<circle_base_taked name="ring"/><circle_base_taked_2 name="ring" taked="false"/>
<blink_enabled_2 blink_name="lamp"/><blink_enabled_3 blink_name="lamp" enabled="false"/>
<task_active name="find"/><task_active_2 name="find" active="false"/>
<task_complete name="find"/><task_complete_2 name="find" complete="false"/>
</conditions></hall></scenes></root>
)";

// Runs each test in a started game whose hall scene has the level file above. Most tests first
// evaluate the nodes with the needed object missing, then add it and change its state step by
// step.
class Conditions : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        start(hall_level);
    }
    // The random function and the survey flag live outside the fixture. Left as they are, a fixed
    // draw or survey mode would carry over into the next test.
    void TearDown() override {
        win::crt::set_rand_function(nullptr);
        orvex::popcap_game::gui::survey_enabled() = false;
        PlayFixture::TearDown();
    }
    // Evaluates a list for the hall or for another scene. The nodes come from the "hall" manager
    // in both cases, so passing a scene changes what is tested but not the parameters.
    bool holds(const std::string& list, const bv::BrisvaleScene* scene = nullptr) {
        return bv::action_active_(scene ? *scene : hall(), list, base, "hall");
    }
    // Adds the object that keeps the scene's marks. It is not part of the fixture's set-up,
    // because the case without it has to be tested first.
    boost::shared_ptr<bv::KeyHolderSceneObject> add_marks() {
        boost::shared_ptr<bv::KeyHolderSceneObject> marks(new bv::KeyHolderSceneObject());
        hall().add_object(marks);
        return marks;
    }
    // Sets the mark by sending the action through the session, so the tests using it rely on the
    // action's handler as well as on the condition.
    void set_global_mark(const std::string& name) {
        dispatch_custom(*session_, action("set_global_mark", {{"name", name}}));
    }
    boost::shared_ptr<bv::MaterialSceneObject> add_drawn(const std::string& name, int x, int y, int w, int h,
                                                         bool (*opaque)(int, int) = nullptr) {
        // The namespace has to be written out: inside the class the plain name finds this member,
        // which hides the template of the same name.
        return actions_test::add_drawn<bv::MaterialSceneObject>(hall(), name, x, y, w, h, opaque);
    }
    template <class T>
    boost::shared_ptr<T> game_object() {
        // Looks the object up by its type. The tests check the result before they use it.
        return bv::find_game_object<T>(*game_);
    }
};

TEST_F(Conditions, MarksOfTheScene) {
    // No marks object: both kinds fail, even with empty keys.
    for (const char* node : {"have_marks", "have_marks_2", "have_not_marks", "have_not_marks_2"})
        EXPECT_FALSE(holds(node)) << node;
    const auto marks = add_marks();
    EXPECT_TRUE(holds("have_marks_2"));
    EXPECT_TRUE(holds("have_not_marks_2"));
    // With no mark set, "lit; open" fails and "lit; shut" holds, while the empty lists above hold
    // for both kinds.
    EXPECT_FALSE(holds("have_marks"));
    EXPECT_TRUE(holds("have_not_marks"));
    marks->set_mark("lit");
    // The numbered node reads its own keys.
    EXPECT_TRUE(holds("have_marks_3"));
    // With only "lit" set, both kinds fail: have_marks still misses "open", and for have_not_marks
    // one listed mark is enough to fail. The two are therefore not opposites of each other.
    EXPECT_FALSE(holds("have_marks"));
    EXPECT_FALSE(holds("have_not_marks"));
    marks->set_mark("open");
    EXPECT_TRUE(holds("have_marks"));
    // The names in a list are joined by "and": all three nodes have to hold.
    EXPECT_TRUE(holds("have_marks; have_marks_3; have_marks_2"));
}

TEST_F(Conditions, GlobalMarksOfTheGame) {
    // Unlike the marks of the scene, these need no object to be added first: the empty list holds
    // at once.
    EXPECT_TRUE(holds("have_global_marks_2"));
    EXPECT_FALSE(holds("have_global_marks"));
    EXPECT_TRUE(holds("have_not_global_marks"));
    set_global_mark("won");
    EXPECT_TRUE(holds("have_global_marks"));
    // "lost" is still unset, but "won" alone makes the list "won; lost" fail.
    EXPECT_FALSE(holds("have_not_global_marks"));
}

TEST_F(Conditions, ItemsInTheInventory) {
    const auto inventory = game_object<bv::InventoryGameObject>();
    ASSERT_TRUE(inventory);
    EXPECT_TRUE(holds("item_in_inventory_3"));
    EXPECT_FALSE(holds("item_in_inventory"));
    // exist="false" turns the test round: it holds while the key is missing and fails below once
    // the key is placed.
    EXPECT_TRUE(holds("item_in_inventory_2"));
    inventory->place_entry(boost::shared_ptr<bv::InventorySlotGameObject>(new bv::InventoryItemGameObject("key")));
    // Every listed name must be there.
    EXPECT_FALSE(holds("item_in_inventory"));
    EXPECT_FALSE(holds("item_in_inventory_2"));
    inventory->place_entry(boost::shared_ptr<bv::InventorySlotGameObject>(new bv::InventoryItemGameObject("coin")));
    EXPECT_TRUE(holds("item_in_inventory"));
    // Without an inventory object even an empty list fails.
    game_->remove_object(inventory.get());
    // This node has no names and held at the start, so the result comes from the missing inventory
    // alone.
    EXPECT_FALSE(holds("item_in_inventory_3"));
}

TEST_F(Conditions, TestsThatHoldOrFailAtOnce) {
    // None of these three nodes names an object or block, and yet they differ: visibility fails,
    // blinking holds, and the block test holds with entered="false".
    EXPECT_FALSE(holds("object_visible"));
    EXPECT_TRUE(holds("blink_enabled"));
    EXPECT_TRUE(holds("skipable_block_entered"));
    // "true" and "false" are condition types of their own and need no node in the file. An empty
    // list holds because nothing in it can fail.
    EXPECT_TRUE(holds("true"));
    EXPECT_FALSE(holds("false"));
    EXPECT_TRUE(holds(""));
    // Types outside the table hold.
    EXPECT_TRUE(holds("wobble; wobble_2"));
}

TEST_F(Conditions, ItemInHand) {
    // The hand belongs to the input handler of this scene type, which is reached through a more
    // general pointer, hence the cast and the check.
    auto* handler = dynamic_cast<bv::BrisvaleSceneInputHandler*>(hall().input_handler().get());
    ASSERT_TRUE(handler);
    EXPECT_FALSE(holds("item_in_hand"));
    handler->set_item_in_hand(boost::make_shared<bv::InventoryItemGameObject>("coin"));
    // An item in the hand is not enough: its name must be the one asked for, "key" and not "coin".
    EXPECT_FALSE(holds("item_in_hand"));
    handler->set_item_in_hand(boost::make_shared<bv::InventoryItemGameObject>("key"));
    EXPECT_TRUE(holds("item_in_hand"));
    handler->set_item_in_hand(nullptr);
}

TEST_F(Conditions, VisibilityAndStateOfObjects) {
    // Missing objects count as hidden and in no state.
    EXPECT_FALSE(holds("object_visible_2"));
    EXPECT_TRUE(holds("object_visible_3"));
    EXPECT_FALSE(holds("object_state"));
    // equal_state="false" holds for a missing object too, so it does not prove that the lamp
    // exists.
    EXPECT_TRUE(holds("object_state_2"));
    const auto lamp = add_drawn("lamp", 0, 0, 4, 4);
    EXPECT_FALSE(holds("object_visible_2")) << "every listed object must be visible";
    EXPECT_FALSE(holds("object_visible_3"));
    const auto vase = add_drawn("vase", 0, 0, 4, 4);
    EXPECT_TRUE(holds("object_visible_2"));
    vase->hide();
    // One hidden object is enough to fail the list "lamp; vase", though the lamp still shows.
    EXPECT_FALSE(holds("object_visible_2"));
    lamp->change_state("lit");
    EXPECT_TRUE(holds("object_state"));
    EXPECT_FALSE(holds("object_state_2"));
}

TEST_F(Conditions, ObjectsCrossingOnTheGrid) {
    EXPECT_FALSE(holds("objects_crossing"));
    // crossing="false" gives the opposite result, and so holds while one or both objects are
    // missing.
    EXPECT_TRUE(holds("objects_crossing_2"));
    const auto lamp = add_drawn("lamp", 0, 0, 16, 16);
    EXPECT_FALSE(holds("objects_crossing")) << "one object missing";
    // Rectangles that only touch at an edge do not cross.
    const auto vase = add_drawn("vase", 16, 0, 16, 16);
    EXPECT_FALSE(holds("objects_crossing"));
    // The vase now covers 8 to 23 both ways and the lamp 0 to 15. They share the square from 8 to
    // 15, which contains the grid point (8, 8).
    vase->set_position({8, 8});
    EXPECT_TRUE(holds("objects_crossing"));
    EXPECT_FALSE(holds("objects_crossing_2"));
    // The last argument chooses the way of testing: false is the grid test, which gives the same
    // result as the condition here.
    EXPECT_TRUE(bv::objects_cross(*lamp, *vase, false));
}

TEST_F(Conditions, AThinOverlapIsMissedOnTheGrid) {
    const auto lamp = add_drawn("lamp", 0, 0, 16, 16);
    // Opaque in columns 3 to 5 only: between the grid's columns 0 and 8.
    const auto vase = add_drawn("vase", 0, 0, 16, 16, [](int x, int) { return x >= 3 && x < 6; });
    EXPECT_FALSE(holds("objects_crossing"));
    EXPECT_FALSE(bv::objects_cross(*lamp, *vase, false));
    // Columns 3 to 5 are opaque in both pictures. The grid looks at columns 0 and 8, where the
    // vase is clear, and finds nothing; with true the overlap is found. The condition follows the
    // grid result, so a narrow object can be missed by it.
    EXPECT_TRUE(bv::objects_cross(*lamp, *vase, true));
}

TEST_F(Conditions, ObjectsOverlappingInClearPixelsDoNotCross) {
    // The lamp is opaque in columns 0 to 7 only. The vase at 8 shares columns 8 to 15 with the
    // lamp's rectangle, but the lamp is clear there.
    add_drawn("lamp", 0, 0, 16, 16, [](int x, int) { return x < 8; });
    const auto vase = add_drawn("vase", 8, 0, 16, 16);
    EXPECT_FALSE(holds("objects_crossing"));
    // At 0 the vase lies over the opaque half of the lamp, and grid column 0 is opaque in both.
    vase->set_position({0, 0});
    EXPECT_TRUE(holds("objects_crossing"));
}

TEST_F(Conditions, SkipableBlocks) {
    EXPECT_FALSE(holds("skipable_block_entered_2"));
    EXPECT_TRUE(holds("skipable_block_entered_3"));
    // The scene keeps the entered blocks by name. Entering "intro" turns both nodes round, and
    // leaving it ends the first one's hold again.
    hall().skipable_blocks().enter("intro", 5.0f);
    EXPECT_TRUE(holds("skipable_block_entered_2"));
    EXPECT_FALSE(holds("skipable_block_entered_3"));
    hall().skipable_blocks().leave("intro");
    EXPECT_FALSE(holds("skipable_block_entered_2"));
}

TEST_F(Conditions, LuaFunctions) {
    lua_State* lua = bv::lua_state();
    // "counting" returns true only for a userdata argument, so its condition also checks that the
    // scene is handed to the function. It counts its calls so that a skipped call can be told from
    // a failed one.
    ASSERT_EQ(luaL_dostring(lua, R"(
        counted = 0
        function counting(scene) counted = counted + 1; return type(scene) == "userdata" end
        function raising(scene) error("the lamp is broken") end
        function number(scene) return 1 end
        function refusing(scene) return false end)"),
              0);
    // Taken after the script has run, so that the check at the end covers only what the conditions
    // and the counter leave behind.
    const int top = lua_gettop(lua);
    // Pushes the global and pops it again, so reading the counter does not change the stack height
    // compared below.
    auto counted = [&] {
        lua_getglobal(lua, "counted");
        const int n = static_cast<int>(lua_tointeger(lua, -1));
        lua_pop(lua, 1);
        return n;
    };
    EXPECT_TRUE(holds("lua_function"));
    EXPECT_EQ(counted(), 1);
    // A failing node before it: the function is never called.
    EXPECT_FALSE(holds("false; lua_function"));
    EXPECT_EQ(counted(), 1);
    // A missing function, a script error and a result that is no boolean
    // fail the condition without leaving the evaluator.
    for (const char* node : {"lua_function_2", "lua_function_3", "lua_function_4", "lua_function_5"})
        EXPECT_FALSE(holds(node)) << node;
    EXPECT_EQ(lua_gettop(lua), top) << "the Lua stack is left as it was";
}

TEST_F(Conditions, ItemByNameGroups) {
    // Removes the scene's manager if it has one, so that the case without a manager is really
    // tested.
    if (const auto existing = hall().items_by_name_group_manager()) hall().remove_object(existing.get());
    ASSERT_FALSE(hall().items_by_name_group_manager());
    // Without a group manager both kinds fail, whatever they expect.
    for (const char* node : {"group_collected", "group_collected_2", "items_by_name_collected_2"})
        EXPECT_FALSE(holds(node)) << node;
    std::vector<boost::shared_ptr<bv::ItemByNameSceneObject>> items;
    for (const char* name : {"p1", "p2", "p3"}) {
        items.emplace_back(new bv::ItemByNameSceneObject(name, 5));
        items.back()->set_group("pair");
        hall().add_object(items.back());
    }
    boost::shared_ptr<bv::ItemsByNameGroupManagerSceneObject> groups(new bv::ItemsByNameGroupManagerSceneObject());
    hall().add_object(groups);
    ASSERT_EQ(hall().items_by_name_group_manager(), groups);
    // Counts the items per group. All three were added before this call, which gives "pair" a need
    // of 3.
    groups->recount_groups();
    ASSERT_EQ(groups->group_need("pair"), 3);
    EXPECT_FALSE(holds("group_collected"));
    EXPECT_TRUE(holds("group_collected_2"));
    // Takes an item by sending the event to the game's dispatcher; the group manager is never told
    // directly.
    auto take = [&](const boost::shared_ptr<bv::ItemByNameSceneObject>& item) {
        game_->action_dispatcher()->dispatch(
            bv::SceneObjectAction(orvex::popcap_game::logic::events::take_object_by_name, item));
    };
    take(items[0]);
    // A count asked for holds only in an enabled group.
    EXPECT_FALSE(holds("items_by_name_collected_2"));
    // The item taken before the group was enabled counts as well: right after this call
    // items_count="1" holds.
    dispatch_custom(*session_, action("enable_group", {{"name", "pair"}}));
    EXPECT_TRUE(holds("items_by_name_collected_2"));
    // One of three items is taken, so a count of 2 fails, and so does the node without a count,
    // which needs all 3.
    EXPECT_FALSE(holds("items_by_name_collected_3"));
    EXPECT_FALSE(holds("items_by_name_collected")) << "no count asked: the whole group";
    take(items[1]);
    take(items[2]);
    EXPECT_TRUE(holds("group_collected"));
    EXPECT_FALSE(holds("group_collected_2"));
    EXPECT_TRUE(holds("items_by_name_collected"));
}

TEST_F(Conditions, InventoryItemsThatCanBeTaken) {
    // No such object: it cannot be taken.
    EXPECT_FALSE(holds("inventory_item_can_take"));
    EXPECT_TRUE(holds("inventory_item_can_take_2"));
    boost::shared_ptr<bv::InventoryItemSceneObject> key(new bv::InventoryItemSceneObject("key", 5));
    // The object alone is enough for the item to be takeable; no mark has been set for the name
    // yet.
    hall().add_object(key);
    EXPECT_TRUE(holds("inventory_item_can_take"));
    EXPECT_FALSE(holds("inventory_item_can_take_2"));
    // The inventory marks the name not takeable.
    orvex::popcap_game::NamedProperties mark("inventory_item_takeable");
    mark.set_param("name", "key");
    mark.set_bool_param("takeable", false);
    game_->action_dispatcher()->dispatch(orvex::popcap_game::logic::CustomActionEvent(mark));
    // The key object is still in the scene. The mark set for its name is what turns both results
    // round.
    EXPECT_FALSE(holds("inventory_item_can_take"));
    EXPECT_TRUE(holds("inventory_item_can_take_2"));
}

TEST_F(Conditions, ItemInTheContourTask) {
    // Without the contour object no item can be in its task, so the condition fails.
    EXPECT_FALSE(holds("item_in_task"));
    boost::shared_ptr<bv::NecessaryObjectsByContourSceneObject> contour(new bv::NecessaryObjectsByContourSceneObject());
    hall().add_object(contour);
    // Items enter the contour list from its queue at its next update.
    const auto list = [&](const char* name) {
        // The order counts: the item must be in the scene when the action names it, and the update
        // has to come last because it moves the queued item into the list.
        hall().add_object(boost::shared_ptr<bv::ItemByContourSceneObject>(new bv::ItemByContourSceneObject(name, 5)));
        dispatch_custom(*session_, action("push_item_in_task", {{"name", name}}));
        contour->update(0.02f);
    };
    list("plate");
    // The task is no longer empty, but it holds "plate" and the node asks for "cup".
    EXPECT_FALSE(holds("item_in_task"));
    list("cup");
    EXPECT_TRUE(holds("item_in_task"));
}

TEST_F(Conditions, CirclesItemsAndCompletion) {
    // No circles object: nothing is taken and nothing finished.
    for (const char* node : {"circle_taked_2", "circle_base_taked_2"}) EXPECT_TRUE(holds(node)) << node;
    for (const char* node : {"circle_taked", "circle_base_taked"}) EXPECT_FALSE(holds(node)) << node;
    // The first circles object listing the item decides, even when a later
    // one has taken it.
    boost::shared_ptr<bv::CirclesSceneObject> first(new bv::CirclesSceneObject("shelf", 5));
    boost::shared_ptr<bv::CirclesSceneObject> ring(new bv::CirclesSceneObject("ring", 5));
    // The shelf is added before the ring, which makes it the first object that lists "cup". By the
    // level file it has "cup; plate" and the ring only "cup".
    hall().add_object(first);
    // The items come from the objects' circles sets in the level file.
    hall().add_object(ring);
    ASSERT_TRUE(first->has_item("plate"));
    ASSERT_EQ(ring->item_count(), 1u);
    const auto cup = add_drawn("cup", 0, 0, 4, 4);
    ring->take_item(cup, true);
    EXPECT_TRUE(ring->find_item("cup"));
    // The ring has the cup, but the shelf is asked first and does not, so the item counts as not
    // taken.
    EXPECT_FALSE(holds("circle_taked"));
    EXPECT_TRUE(holds("circle_taked_2"));
    first->take_item(cup, true);
    EXPECT_TRUE(holds("circle_taked"));
    EXPECT_FALSE(holds("circle_taked_2"));
    // Every item taken: finished only at the object's next update.
    EXPECT_FALSE(holds("circle_base_taked"));
    EXPECT_TRUE(holds("circle_base_taked_2"));
    // Taking its only item is not enough to finish the ring: this update notices that nothing is
    // left, and also switches the object off. Code that asks right after the last take still gets
    // "not finished".
    ring->on_update(0.02f);
    EXPECT_TRUE(ring->is_finished());
    EXPECT_FALSE(ring->is_enabled());
    EXPECT_TRUE(holds("circle_base_taked"));
    EXPECT_FALSE(holds("circle_base_taked_2"));
    // The designer edits the list: the object follows.
    ASSERT_TRUE(first->circles_holder());
    // Changing the property is enough: the item list is new at once, without an update, and "cup"
    // is gone although it had been taken.
    first->circles_holder()->properties()->property("items")->set_value("fork");
    EXPECT_TRUE(first->has_item("fork"));
    EXPECT_FALSE(first->has_item("cup"));
}

TEST_F(Conditions, BlinkingObjects) {
    // As with the group manager, an object the scene may already have is removed first to test the
    // case without one.
    if (const auto blinks = hall().blinks()) hall().remove_object(blinks.get());
    ASSERT_FALSE(hall().blinks());
    // Without a blinks object both hold at once.
    EXPECT_TRUE(holds("blink_enabled_2"));
    EXPECT_TRUE(holds("blink_enabled_3"));
    hall().add_object(boost::make_shared<bv::BlinksSceneObject>());
    ASSERT_TRUE(hall().blinks());
    // A missing object does not blink.
    EXPECT_FALSE(holds("blink_enabled_2"));
    // With a blinks object present, enabled="false" holds for a missing lamp, and the plain node
    // fails. Without the blinks object both held.
    EXPECT_TRUE(holds("blink_enabled_3"));
    const auto lamp = add_drawn("lamp", 0, 0, 4, 4);
    EXPECT_FALSE(holds("blink_enabled_2"));
    // "enable" must be given; anything but "true" switches off.
    dispatch_custom(*session_, action("enable_blink", {{"object_name", "vase; lamp"}}));
    EXPECT_FALSE(lamp->blink_data());
    // "vase" is not in the scene. It is passed over, and the lamp after it in the list still gets
    // its blink data.
    dispatch_custom(*session_, action("enable_blink", {{"object_name", "vase; lamp"}, {"enable", "true"}}));
    ASSERT_TRUE(lamp->blink_data());
    EXPECT_TRUE(holds("blink_enabled_2"));
    EXPECT_FALSE(holds("blink_enabled_3"));
    lamp->hide();
    EXPECT_FALSE(holds("blink_enabled_2")) << "a hidden object does not blink";
    lamp->set_visible(true);
    // The lamp is visible again, so the results below come from the switch and not from hiding.
    // "1" counts as off: the blink data goes and the object is marked as disabled.
    dispatch_custom(*session_, action("enable_blink", {{"object_name", "lamp"}, {"enable", "1"}}));
    EXPECT_FALSE(lamp->blink_data());
    EXPECT_TRUE(lamp->blink_disabled());
    EXPECT_TRUE(holds("blink_enabled_3"));
}

TEST_F(Conditions, TasksOfTheGame) {
    const auto tasks = game_object<bv::TasksGameObject>();
    ASSERT_TRUE(tasks);
    EXPECT_FALSE(holds("task_active"));
    EXPECT_TRUE(holds("task_active_2"));
    EXPECT_FALSE(holds("task_complete"));
    EXPECT_TRUE(holds("task_complete_2"));
    dispatch_custom(*session_, action("activate_task", {{"name", "find"}}));
    EXPECT_TRUE(holds("task_active"));
    EXPECT_FALSE(holds("task_active_2"));
    dispatch_custom(*session_, action("set_task_complete", {{"name", "find"}}));
    // Completing a task also ends its active state, so a task is never both here.
    EXPECT_FALSE(holds("task_active"));
    EXPECT_TRUE(holds("task_complete"));
    EXPECT_FALSE(holds("task_complete_2"));
    // Without a task object both kinds fail, whatever they expect.
    game_->remove_object(tasks.get());
    // The nodes with "false" held above for a task that had not been started. With the whole
    // object gone they fail too, so a missing object is not the same as an inactive task.
    for (const char* node : {"task_active", "task_active_2", "task_complete", "task_complete_2"})
        EXPECT_FALSE(holds(node)) << node;
}

TEST_F(Conditions, RandomDraws) {
    // Static, because the function handed over captures nothing and can only reach variables that
    // outlive the call.
    static int next_draw = 0;
    win::crt::set_rand_function([] { return next_draw; });
    struct Case {
        const char* node;
        int below; // the draws 0 .. below - 1 hold
    };
    // The limits are whole draws. No percent gives 25; 0.125 is 12.5 draws and becomes 13, 0.006
    // becomes 1, but 0.005 becomes 0. Values above 1 hold for every draw and negative ones for
    // none.
    const Case cases[] = {{"random", 25}, {"random_2", 13}, {"random_3", 0},
                          {"random_4", 100}, {"random_5", 0}, {"random_6", 1}};
    for (const Case& c : cases)
        for (int draw = 0; draw < 100; ++draw) {
            // rand() % 100: a draw of 300 + d is d.
            next_draw = 300 + draw;
            // All 100 draws are tried, which fixes the limit exactly: for random_2 the value 312
            // gives draw 12 and holds, 313 gives draw 13 and fails.
            EXPECT_EQ(holds(c.node), draw < c.below) << c.node << " draw " << draw;
        }
}

TEST_F(Conditions, AFailingNodeEndsTheList) {
    static int draws;
    // A static keeps its value when the test is run again in the same process, so the count is set
    // back here.
    draws = 0;
    win::crt::set_rand_function([] {
        ++draws;
        return 0;
    });
    // Draw 0 would satisfy the random node, so the list fails because of "false" alone, and the
    // count shows that the node after it was not even evaluated.
    EXPECT_FALSE(holds("false; random"));
    EXPECT_EQ(draws, 0);
    EXPECT_TRUE(holds("true; random"));
    // Exactly one draw for one evaluation. A second draw would change the chance.
    EXPECT_EQ(draws, 1);
}

TEST_F(Conditions, HintCharge) {
    const auto hint = game_object<bv::HintGameObject>();
    ASSERT_TRUE(hint);
    // Takes off a full charge, so the battery is no longer full whatever it held before.
    hint->add_charge(-1.0f);
    EXPECT_FALSE(holds("hint_battery_full"));
    EXPECT_TRUE(holds("hint_battery_full_2"));
    hint->add_charge(0.6f);
    hint->add_charge(0.6f);
    // The two steps add 1.2 in all, but the charge stops at 1.0. The condition asks for this upper
    // limit.
    EXPECT_FLOAT_EQ(hint->charge(), 1.0f);
    EXPECT_TRUE(holds("hint_battery_full"));
    EXPECT_FALSE(holds("hint_battery_full_2"));
    game_->remove_object(hint.get());
    // Without the hint object both nodes fail. full="false" therefore does not hold for a missing
    // battery.
    EXPECT_FALSE(holds("hint_battery_full"));
    EXPECT_FALSE(holds("hint_battery_full_2"));
}

TEST_F(Conditions, CurrentSceneIsTheSceneEvaluatedFor) {
    // A scene that is not the game's current one. It is only passed to the evaluator, which shows
    // that the condition looks at the given scene.
    bv::BrisvaleScene garden("garden");
    // Without "name" the node means whichever scene it is evaluated for.
    EXPECT_TRUE(holds("current_scene"));
    EXPECT_TRUE(holds("current_scene", &garden));
    EXPECT_FALSE(holds("current_scene_2"));
    // A scene is always itself, so in_scene="false" without a name can hold for neither of the
    // two.
    EXPECT_FALSE(holds("current_scene_2", &garden));
    EXPECT_FALSE(holds("current_scene_3"));
    EXPECT_TRUE(holds("current_scene_3", &garden));
    // Nothing was written into the shared node.
    auto* manager = orvex::popcap::PropertyManagerSelecter::instance()->find("hall");
    // Both scenes read the same node. If the first evaluation had stored "hall" as its default
    // name, the later one for the garden would have failed.
    EXPECT_FALSE(manager->find_properties(base + "/current_scene")->property("name"));
}

TEST_F(Conditions, SurveyMode) {
    EXPECT_FALSE(holds("survey_mode"));
    // The function returns a reference to the flag, so assigning to it switches the mode for the
    // whole program until TearDown clears it.
    orvex::popcap_game::gui::survey_enabled() = true;
    EXPECT_TRUE(holds("survey_mode"));
}

TEST_F(Conditions, UnknownPropertyDataGivesTheDefaults) {
    // "nowhere" is no registered manager: every parameter takes its default.
    EXPECT_TRUE(bv::action_active_(hall(), "current_scene; have_global_marks", base, "nowhere"));
    // In the file "current_scene_2" asks for another scene; here it takes "in_scene" true.
    EXPECT_TRUE(bv::action_active_(hall(), "current_scene_2", base, "nowhere"));
    // Defaults do not make every condition hold: without a name object_visible fails, just as its
    // bare node does in the file.
    EXPECT_FALSE(bv::action_active_(hall(), "object_visible", base, "nowhere"));
}

TEST_F(Conditions, RecordsWithoutTheirKeysAreActive) {
    auto record = std::make_shared<orvex::popcap_game::NamedProperties>("show_object");
    EXPECT_TRUE(bv::action_active(record, hall()));
    record->set_param("conditions", "false");
    record->set_param("conditions_prop_base", base);
    // The list and its path are not enough: as long as the record has no "property_manager_id",
    // the conditions are not evaluated and the action counts as active.
    EXPECT_TRUE(bv::action_active(record, hall()));
    record->set_param("property_manager_id", "hall");
    // Now all three keys are there, and the list "false" takes effect.
    EXPECT_FALSE(bv::action_active(record, hall()));
    record->set_param("conditions", "");
    EXPECT_TRUE(bv::action_active(record, hall()));
}

TEST_F(Conditions, AnyActionActiveSkipsActionsRunOnce) {
    // Builds records with all the keys an evaluation needs. "prop_base" differs from record to
    // record, while the condition nodes are shared.
    auto make = [](const std::string& prop_base, const std::string& conditions) {
        auto record = std::make_shared<orvex::popcap_game::NamedProperties>("show_object");
        record->set_param("prop_base", prop_base);
        record->set_param("conditions", conditions);
        record->set_param("conditions_prop_base", base);
        record->set_param("property_manager_id", "hall");
        return record;
    };
    const auto done = make("root/a", "true");
    const auto blocked = make("root/b", "false");
    // One active record is enough, even behind one that is blocked.
    EXPECT_TRUE(bv::any_action_active({blocked, done}, hall()));
    ASSERT_TRUE(hall().mark_executed_once(done));
    // The condition of "done" still holds, but the scene has marked it as run, so it is passed
    // over and only the blocked record is left.
    EXPECT_FALSE(bv::any_action_active({blocked, done}, hall()));
    EXPECT_FALSE(bv::any_action_active({}, hall()));
}

// Needs no fixture, since the names are a fixed table and no game has to run.
TEST(ConditionNames, InTableOrder) {
    const auto& names = bv::condition_type_names();
    // The 24 types that have nodes in the level above, plus "true" and "false". The positions
    // checked below also fix the order.
    ASSERT_EQ(names.size(), 26u);
    EXPECT_EQ(names.front(), "have_marks");
    EXPECT_EQ(names[15], "objects_crossing");
    EXPECT_EQ(names[22], "current_scene");
    EXPECT_EQ(names.back(), "false");
}

} // namespace
