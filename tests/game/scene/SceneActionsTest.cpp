// The scene's action executor: the chain of action types with their
// required and non-empty parameters, name lists, phantom owners, closed
// containers, rotations, stored blocks and Lua functions.
#include "SceneTestSupport.h"

#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/LuaState.h"
#include "orvex/brisvale/PhantomOwnerSceneObject.h"
#include "orvex/brisvale/SoundsSceneObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <functional>

using namespace scene_test;

namespace {

using Params = std::map<std::string, std::string>;

class Actions : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The level declares what some rows below need: the sound groups birds and wind, and the
        // stored block intro, whose actions attribute names its child elements and whose children
        // carry the parameters.
        make_world("<sounds groups=\"birds; wind\"/><stored_actions><intro actions=\"show_object;set_object_state_2\">"
                   "<show_object name=\"gate\"/><set_object_state_2 object_name=\"gate\" state_name=\"open\"/>"
                   "</intro></stored_actions>");
    }
    void run(const std::string& type, const Params& params) { dispatch(action(type, params)); }
};

// One row: the action with its parameters, the same action with a required
// parameter missing or a non-empty one empty, and what a working call changes.
struct Row {
    std::string type;
    Params good;
    std::vector<Params> bad;
    // Called before and after each run. Text lets flags, numbers, counts and names be compared in
    // the same way.
    std::function<std::string()> state;
};

// Each row proves two things: a call that lacks something changes nothing, and the full call
// changes something.
TEST_F(Actions, EveryTypeNeedsItsParametersAndActsOnItsObject) {
    auto gate = add("gate", 1);
    auto takeable = add<Logged<bv::TakeableSceneObject>>("key", 2);
    auto sounds = boost::make_shared<bv::SoundsSceneObject>();
    scene_->add_object(sounds);
    // Hidden first, because the show_object row must have something to change.
    gate->hide();
    // Reads "none" while the gate has no smoke, otherwise the effect and the x offset, so both
    // adding and removing show up as a change.
    const auto particles = [&] {
        const auto& p = gate->particles();
        return p.count("smoke") ? p.at("smoke").effect + " " + std::to_string(p.at("smoke").offset.x) : "none";
    };
    // The order of the rows matters, since each starts from what the earlier ones left.
    // hide_object needs the gate shown by the row before, leave and close need block b entered,
    // remove_particles needs the smoke added, and reset_takeable goes before set_takeable. intro
    // shows the gate that hide_object hid, and the key is removed last because the cursor row
    // still uses it. In set_object_state an empty state name is accepted, while a missing one is
    // refused.
    const std::vector<Row> rows = {
        {"show_object", {{"name", "gate"}}, {{}}, [&] { return std::to_string(gate->is_visible()); }},
        {"hide_object", {{"name", "gate"}}, {{}}, [&] { return std::to_string(gate->is_visible()); }},
        {"set_animation_time", {{"name", "gate"}, {"time", "2.5"}}, {{{"name", "gate"}}, {{"time", "2.5"}}},
         [&] { return std::to_string(gate->saved_animation_time()); }},
        {"pause_animation", {{"name", "gate"}, {"pause", "true"}}, {{{"name", "gate"}}, {{"pause", "true"}}},
         [&] { return std::to_string(gate->animation_paused()); }},
        {"show_interface", {{"instantly", "true"}}, {{{"instantly", "false"}}},
         [&] { return std::to_string(recorder_->only("layer").size()); }},
        {"hide_interface", {}, {{{"instantly", "no"}}}, [&] { return std::to_string(recorder_->only("layer").size()); }},
        {"enter_skipable_block", {{"name", "b"}, {"time", "3"}}, {{{"name", ""}, {"time", "3"}}, {{"name", "b"}}},
         [&] { return std::to_string(scene_->skipable_blocks().is_entered("b")); }},
        {"leave_skipable_block", {{"name", "b"}}, {{{"name", ""}}, {}},
         [&] { return std::to_string(scene_->skipable_blocks().is_entered("b")); }},
        {"close_skipable_block", {{"name", "b"}}, {{{"name", ""}}},
         [&] { return std::to_string(scene_->skipable_blocks().blocks().count("b")); }},
        {"add_particles",
         {{"obj_name", "gate"}, {"particles_name", "smoke"}, {"image_id", "i"}, {"psi", "fire"}, {"offset", "4; 5"}},
         {{{"obj_name", "gate"}, {"particles_name", "smoke"}, {"image_id", "i"}, {"psi", "fire"}, {"offset", "4"}},
          {{"particles_name", "smoke"}, {"image_id", "i"}, {"psi", "fire"}, {"offset", "4; 5"}}},
         particles},
        {"remove_particles", {{"obj_name", "gate"}, {"particles_name", "smoke"}}, {{{"obj_name", "gate"}}}, particles},
        {"reset_takeable", {{"name", "key"}}, {{}}, [&] { return std::to_string(takeable->takeable()); }},
        {"set_takeable", {{"name", "key"}}, {{}}, [&] { return std::to_string(takeable->takeable()); }},
        {"execute", {{"name", "intro"}}, {{{"name", ""}}}, [&] { return gate->state() + std::to_string(gate->is_visible()); }},
        {"set_object_state", {{"object_name", "gate"}, {"state_name", ""}},
         {{{"object_name", ""}, {"state_name", "x"}}, {{"object_name", "gate"}}}, [&] { return gate->state(); }},
        {"set_sound_group_volume", {{"name", "birds"}, {"volume", "0.5"}, {"time", "2"}},
         {{{"name", "birds"}, {"volume", "0.5"}}, {{"volume", "0.5"}, {"time", "2"}}},
         [&] { return std::to_string(sounds->groups().count("birds") ? sounds->groups().at("birds")->volume : -1.0f); }},
        {"enable_sound_group", {{"name", "wind"}, {"enable", "false"}}, {{{"name", "wind"}}, {{"enable", "false"}}},
         [&] { return sounds->groups().count("wind") ? std::to_string(sounds->groups().at("wind")->enabled) : "none"; }},
        {"drop_object",
         {{"name", "gate"}, {"position", "30; 40"}, {"click_enabled", "false"}, {"time", "1"}, {"x_ra", "0"},
          {"x_rb", "0"}, {"y_ra", "0"}, {"y_rb", "0"}},
         {{{"name", "gate"}, {"position", "30; 40"}, {"click_enabled", "false"}, {"time", "1"}, {"x_ra", "0"},
           {"x_rb", "0"}, {"y_ra", "0"}}},
         [&] { return std::to_string(gate->position().x) + std::to_string(gate->position_changed()); }},
        {"rotate_object",
         {{"name", "gate"}, {"angle", "180"}, {"time", "0"}, {"relative", "false"}, {"rotation_center", "1; 2"}},
         {{{"name", ""}, {"angle", "180"}, {"time", "0"}, {"relative", "false"}, {"rotation_center", "1; 2"}},
          {{"name", "gate"}, {"angle", "180"}, {"time", "0"}, {"relative", "false"}}},
         [&] { return std::to_string(gate->angle()); }},
        {"set_object_cursor", {{"name", "gate; key"}, {"cursor", "hand"}}, {{{"name", "gate"}}},
         [&] { return gate->cursor() + takeable->cursor(); }},
        {"show_sub_scene", {{"name", "night"}}, {{}}, [&] { return scene_->current_sub_scene(); }},
        {"remove_object", {{"name", "key"}}, {{}},
         [&] { return std::to_string(scene_->pending_removals().size()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        const std::string before = row.state();
        // The faulty calls run first, against the same starting state, so one that did act would
        // be caught before the good call hides it.
        for (const Params& bad : row.bad) {
            run(row.type, bad);
            EXPECT_EQ(row.state(), before);
        }
        run(row.type, row.good);
        // A good call that sets a value already held fails here, so a new row has to ask for
        // something different from the state it finds.
        EXPECT_NE(row.state(), before);
    }
}

TEST_F(Actions, ATypeOnlyTheGameKnowsChangesNothingInTheScene) {
    auto gate = add("gate", 1);
    run("set_mark", {{"name", "gate"}});
    // Type names are matched exactly: neither other capitals nor a numbered ending reaches
    // show_object or hide_object.
    run("Show_Object", {{"name", "gate"}});
    run("hide_object_2", {{"name", "gate"}});
    EXPECT_TRUE(gate->is_visible());
    EXPECT_TRUE(scene_->pending_removals().empty());
    // These types do not take the gate from name or object in a way that hides it. The gate's
    // visibility is the one thing checked, whatever else the actions do.
    for (const char* type : {"set_hint", "random_hint", "show_dialog", "show_inventory_item_dialog",
                             "show_game_info_dialog", "current_dialog_next_page", "start_script", "stop_script",
                             "attach_script", "start_trigger", "stop_trigger", "hide_all_zoomed", "zoom_object",
                             "break_drop", "play_sound"})
        run(type, {{"name", "gate"}, {"object", "gate"}});
    EXPECT_TRUE(gate->is_visible());
}

TEST_F(Actions, NameListsTakeBlanksAroundTheSeparatorsAndSkipUnknownNames) {
    auto a = add("a", 1), b = add("b", 1), c = add("c", 1);
    for (auto& o : {a, b, c}) o->hide();
    // Splits into a, nobody, b and c once the blanks are trimmed. The unknown name comes second,
    // so b and c also show that it does not end the walk through the list.
    run("show_object", {{"name", " a ;  nobody ;b  ;c"}});
    EXPECT_TRUE(a->is_visible());
    EXPECT_TRUE(b->is_visible());
    EXPECT_TRUE(c->is_visible());
}

TEST_F(Actions, APhantomOwnerPassesTheActionToItsPhantoms) {
    // The phantoms are ordinary objects in the scene. The owner is told about each one through
    // add_phantom, and the list it passes on follows that order.
    auto owner = add<Logged<bv::PhantomOwnerSceneObject>>("ghost", 1);
    std::vector<boost::shared_ptr<TestObject>> phantoms;
    for (int i = 1; i <= 3; ++i) {
        phantoms.push_back(add("ghost_phantom_" + std::to_string(i), 1));
        owner->add_phantom(phantoms.back());
    }
    run("hide_object", {{"name", "ghost"}, {"hide_time", "0.5"}});
    // The action on the owner is followed by a second one whose name is the phantoms' names joined
    // with "; ". The ordinary name list handling then takes care of them.
    EXPECT_EQ(recorder_->only("custom"),
              (std::vector<std::string>{"custom hide_object name=ghost",
                                        "custom hide_object name=ghost_phantom_1; ghost_phantom_2; ghost_phantom_3"}));
    // Runs the whole hide_time of 0.5, after which the phantoms must be hidden. The owner itself
    // stays visible, since the action went to its phantoms instead.
    game_->update(0.5f);
    for (const auto& p : phantoms) EXPECT_FALSE(p->is_visible());
    EXPECT_TRUE(owner->is_visible());

    // With no phantoms there is nobody to pass the action to: no second action is sent, and the
    // owner still does not act on itself, so it stays hidden.
    auto lonely = add<Logged<bv::PhantomOwnerSceneObject>>("lonely", 1);
    lonely->hide();
    recorder_->events.clear();
    run("show_object", {{"name", "lonely"}});
    EXPECT_EQ(recorder_->only("custom").size(), 1u);
    EXPECT_FALSE(lonely->is_visible());
}

TEST_F(Actions, AnItemOfAClosedContainerStaysHiddenUnlessTheContainerShowsIt) {
    auto chest = add<Logged<bv::ContainerSceneObject>>("chest", 1);
    // The container knows its items by name, so the ring can be listed before it is added to the
    // scene.
    chest->set_items({"ring"});
    auto ring = add("ring", 2);
    ring->hide();
    run("show_object", {{"name", "ring"}});
    EXPECT_FALSE(ring->is_visible());
    // The presence of container_name is what lifts the block, even with an empty value, and the
    // chest is still closed at this point.
    run("show_object", {{"name", "ring"}, {"container_name", ""}});
    EXPECT_TRUE(ring->is_visible());
    ring->hide();
    // Once the chest is open, the plain show_object that was refused above works.
    chest->set_open(true);
    run("show_object", {{"name", "ring"}});
    EXPECT_TRUE(ring->is_visible());
}

TEST_F(Actions, HideWithRemovalTakesTheObjectOutAtTheNextUpdate) {
    auto gate = add("gate", 1);
    run("hide_object", {{"name", "gate"}, {"remove_on_hide", "true"}});
    // The dispatch leaves the gate in the scene; it is taken out during the update. Code that runs
    // after the action in the same frame can still reach the object.
    EXPECT_EQ(gate->scene(), scene_.get());
    game_->update(0.1f);
    EXPECT_EQ(gate->scene(), nullptr);
    EXPECT_TRUE(drawing_order().empty());
}

TEST_F(Actions, RotationTargetsAreInRadiansAndRelativeToTheCurrentAngle) {
    auto gate = add("gate", 1);
    // A starting angle other than 0 tells a relative target from an absolute one: 90 degrees is
    // 1.5707964 radians, so the relative target is 2.0707964.
    gate->set_angle(0.5f);
    const Params relative{{"name", "gate"}, {"angle", "90"}, {"time", "2"}, {"relative", "true"},
                          {"rotation_center", "3; 4"}};
    run("rotate_object", relative);
    ASSERT_EQ(scene_->rotations().entries().size(), 1u);
    // Refers into the scene's table of running rotations, so it must not be used after the turn
    // below empties that table.
    const auto& entry = scene_->rotations().entries().begin()->second;
    EXPECT_FLOAT_EQ(entry.to_angle, 0.5f + 1.5707964f);
    EXPECT_FLOAT_EQ(entry.from_angle, 0.5f);
    EXPECT_FLOAT_EQ(entry.center.x, 3.0f);
    EXPECT_TRUE(gate->angle_changed());
    // One of the two seconds: half of the quarter turn is added to the start, 0.5 + 0.7853982 =
    // 1.2853982.
    game_->update(1.0f);
    EXPECT_FLOAT_EQ(gate->angle(), 0.5f + 1.5707964f / 2);
    Params absolute = relative;
    absolute["relative"] = "false";
    // With no time to run, the turn sets the angle at once, replaces the one still under way and
    // leaves no entry behind.
    absolute["time"] = "0";
    run("rotate_object", absolute);
    EXPECT_FLOAT_EQ(gate->angle(), 1.5707964f);
    EXPECT_TRUE(scene_->rotations().entries().empty());
    // A relative turn asked again halfway adds to the angle reached.
    run("rotate_object", relative);
    game_->update(1.0f);
    run("rotate_object", relative);
    EXPECT_FLOAT_EQ(scene_->rotations().entries().begin()->second.to_angle, 1.5707964f * 2.5f);
    game_->update(2.0f);
    EXPECT_FLOAT_EQ(gate->angle(), 1.5707964f * 2.5f);
}

TEST_F(Actions, SkipBlockWaitsForTheBlockToBeReadyUnlessForced) {
    run("enter_skipable_block", {{"name", "b"}, {"time", "2"}});
    // Asked right after entering, before the block's 2 seconds have passed, so the skip is refused
    // and nothing is recorded.
    run("skip_block", {{"name", "b"}});
    EXPECT_TRUE(recorder_->only("skipped").empty());
    game_->update(2.0f);
    run("skip_block", {{"name", "b"}});
    EXPECT_EQ(recorder_->only("skipped"), (std::vector<std::string>{"skipped b"}));
    run("enter_skipable_block", {{"name", "c"}, {"time", "2"}});
    // No update runs after entering c, so forced alone lets the skip through.
    run("skip_block", {{"name", "c"}, {"forced", "true"}});
    EXPECT_EQ(recorder_->only("skipped").back(), "skipped c");
}

TEST_F(Actions, ClicksAndTakesRunTheirObjectsLists) {
    auto gate = add("gate", 1, {0, 0}, {20, 20});
    // The gate is in its normal state, so the click runs that list in order. The list for open is
    // there to show that another state's actions stay out.
    gate->set_state_actions("normal", {action("first"), action("second")});
    gate->set_state_actions("open", {action("opened")});
    gate->on_lb_down({1, 1});
    auto key = add<Logged<bv::TakeableSceneObject>>("key", 2);
    key->set_take_actions({action("taken")});
    // The take action carries the object itself rather than a name to look up.
    session_->action_dispatcher().dispatch(bv::SceneObjectAction(logic::events::take_object, key));
    EXPECT_EQ(recorder_->only("custom"),
              (std::vector<std::string>{"custom first", "custom second", "custom taken"}));
}

TEST_F(Actions, LuaFunctionsGetTheSceneAndAFailureEndsOnlyThatAction) {
    lua_State* lua = bv::lua_state();
    // The three broken functions raise a string, a table and nil. lua_tostring gives a null
    // pointer for the last two, so the error handling cannot count on a message.
    ASSERT_EQ(luaL_dostring(lua, "function mark_scene(scene) marked = (scene ~= nil) end\n"
                                 "function broken(scene) error('boom') end\n"
                                 "function broken_table(scene) error({}) end\n"
                                 "function broken_nil(scene) error() end"),
              0);
    // The name missing has no function behind it. With a delay of 0 these actions fall due in the
    // same update as the two added after them, which must still run.
    for (const char* name : {"missing", "broken", "broken_table", "broken_nil"})
        scene_->add_delayed_action(action("lua_function", {{"name", name}}), 0.0f);
    scene_->add_delayed_action(action("lua_function", {{"name", "mark_scene"}}), 0.0f);
    scene_->add_delayed_action(action("after"), 0.0f);
    // The stack height is taken before the update and must be the same after it: a failed call
    // that left its error value behind would raise it each time.
    const int top = lua_gettop(lua);
    EXPECT_NO_THROW(game_->update(0.1f));
    EXPECT_EQ(lua_gettop(lua), top);
    // mark_scene sets this global to true only when it was given a scene that is not nil.
    lua_getglobal(lua, "marked");
    EXPECT_TRUE(lua_toboolean(lua, -1));
    lua_pop(lua, 1);
    EXPECT_EQ(recorder_->only("custom").back(), "custom after");
    // Closed at the end, so the functions and the global defined here do not carry over into a
    // later test in the same process.
    bv::close_lua_state();
}

} // namespace
