// Exit rectangles: read from the level data while the scene is attached,
// with their common defaults, half-open rectangles, the first name deciding,
// the one-entry condition cache, the busy blocker and the list splitter.
#include "SceneTestSupport.h"

#include "orvex/brisvale/TaskManagers.h"
#include "orvex/brisvale/ValueSelecters.h"

#include "../actions/ActionsTestSupport.h"

using namespace scene_test;

namespace {

// Writes level and common data for the scene "hall" and lets each test ask its exit holder for
// names, values and hits. The data has to be written before the scene is attached, since that is
// when the exits are read, and later edits go through set().
class Exits : public SceneFixture {
protected:
    // Exits a (0,0 100x100, closed by "false" when asked), b (50,50 100x100)
    // and c (no node: defaults); a's rectangle comes from the common data.
    void make(const std::string& a_conditions = "") {
        // The common data is written before make_world() so that it is there when exit a looks for
        // the rectangle and cursor its level node leaves out.
        write_common("<exit_rects><a position=\"0; 0\" dimensions=\"100; 100\" cursor=\"door\"/></exit_rects>");
        make_world("<params><exit_rects rects=\"b; a;c\">"
                   "<a exit_to_scene=\"garden\" change_scene_effect=\"fade\" actions=\"play_sound\" conditions=\"" +
                   a_conditions +
                   "\"><play_sound name=\"creak\"/></a>"
                   "<b exit_to_scene=\"cellar\" position=\"50; 50\" dimensions=\"100; 100\"/></exit_rects></params>");
    }
    bv::SceneExitRectsHolder& exits() { return scene_->exit_rects_holder(); }
    void set(const std::string& node, const std::string& name, const std::string& value) {
        // The path ends in the exit's node, or in the list itself when node is empty. The value is
        // given twice because find_or_create_property() uses it only for a property it has to
        // create, and set_value() changes one that exists.
        orvex::popcap::PopCapPropertyHolder("root/scenes/hall/params/exit_rects" + node, "hall")
            .find_or_create_property(name, value)
            ->set_value(value);
    }
};

TEST_F(Exits, ExitsTakeTheirValuesFromTheLevelTheCommonNodeAndTheDefaults) {
    make();
    // The list in the level data reads "b; a;c", so blanks around a name are dropped and the names
    // come back in alphabetical order.
    EXPECT_EQ(exits().exit_names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(exits().exit_to_scene("a"), "garden");
    EXPECT_EQ(exits().change_scene_effect("a"), "fade");
    EXPECT_EQ(exits().cursor("a"), "door");
    const orvex::math::Rect2 rect = exits().exit_rect("b");
    // Right and bottom are position plus size, 50 + 100 = 150, and are themselves no longer
    // inside.
    EXPECT_EQ(std::vector<int>({rect.left, rect.top, rect.right, rect.bottom}), std::vector<int>({50, 50, 150, 150}));
    ASSERT_TRUE(exits().actions("a"));
    ASSERT_EQ(exits().actions("a")->size(), 1u);
    // The action's parameters come from the child node that bears the action's name.
    EXPECT_EQ(exits().actions("a")->front()->params().at("name"), "creak");
    // A name without a node anywhere.
    EXPECT_EQ(exits().exit_to_scene("c"), "");
    // An exit that is listed but has no data still gets usable defaults: the effect "default", a
    // cursor made from "exit_scene_" and its name, and a rectangle of no size that no point can
    // hit.
    EXPECT_EQ(exits().change_scene_effect("c"), "default");
    EXPECT_EQ(exits().cursor("c"), "exit_scene_c");
    EXPECT_EQ(exits().exit_rect("c").right, 0);
    // Unknown names.
    EXPECT_EQ(exits().cursor("zzz"), "");
    // A name that is not in the list gets no defaults but empty text, and a null action list.
    EXPECT_EQ(exits().change_scene_effect("zzz"), "");
    EXPECT_EQ(exits().actions("zzz"), nullptr);
}

TEST_F(Exits, RectanglesAreHalfOpenAndTheFirstNameDecides) {
    make();
    EXPECT_EQ(exits().exit_rect_inside({0, 0}), "a");
    // The point (99, 99) lies in both rectangles and a comes first. At x = 100 the first rectangle
    // has ended, so b answers.
    EXPECT_EQ(exits().exit_rect_inside({99, 99}), "a");
    EXPECT_EQ(exits().exit_rect_inside({100, 60}), "b");
    EXPECT_EQ(exits().exit_rect_inside({149, 149}), "b");
    EXPECT_EQ(exits().exit_rect_inside({150, 60}), "");
    EXPECT_EQ(exits().exit_rect_inside({60, 150}), "");
    EXPECT_EQ(exits().exit_rect_inside({-1, 0}), "");
}

TEST_F(Exits, AClosedExitHidesTheOtherBeneathIt) {
    make("false_1");
    // The search stops at the first rectangle that holds the point. With a closed the answer is
    // empty, although b also covers (60, 60), while (120, 120) lies in b alone.
    EXPECT_EQ(exits().exit_rect_inside({60, 60}), "");
    EXPECT_EQ(exits().exit_rect_inside({120, 120}), "b");
}

TEST_F(Exits, ConditionsAreEvaluatedWhenThePointEntersTheExit) {
    make();
    EXPECT_EQ(exits().exit_rect_inside({10, 10}), "a");
    set("/a", "conditions", "false");
    // The pointer has not left a, so the result found on entry still counts and the new condition
    // is not looked at.
    EXPECT_EQ(exits().exit_rect_inside({20, 20}), "a");
    // Into another exit and back, or out and back: evaluated again.
    EXPECT_EQ(exits().exit_rect_inside({120, 120}), "b");
    // Only one exit is remembered, so the visit to b pushed a out and its condition is evaluated
    // afresh.
    EXPECT_EQ(exits().exit_rect_inside({20, 20}), "");
    set("/a", "conditions", "");
    // A closed result is remembered just like an open one, and the exit stays shut until the point
    // has left it.
    EXPECT_EQ(exits().exit_rect_inside({20, 20}), "");
    // A point outside every exit also empties the cache, so the next entry sees the changed
    // condition.
    EXPECT_EQ(exits().exit_rect_inside({500, 500}), "");
    EXPECT_EQ(exits().exit_rect_inside({20, 20}), "a");
}

TEST_F(Exits, ABusyFindByNameTaskBlocksEveryExitAndClearsTheCache) {
    // Empties the common data, so that this test's exit a depends on its level node alone.
    write_common("");
    write_level("hall", "<params><exit_rects rects=\"a\"><a position=\"0; 0\" dimensions=\"100; 100\"/>"
                        "</exit_rects></params>");
    make_world("<params><exit_rects rects=\"a\"><a position=\"0; 0\" dimensions=\"100; 100\"/>"
               "</exit_rects></params>",
               false);
    // The task and the item to find are added before the game is attached by hand, which is why
    // make_world() is called with false above.
    auto tasks = boost::make_shared<bv::NecessaryObjectsByNameSceneObject>();
    scene_->add_object(tasks);
    scene_->add_object(boost::make_shared<bv::ItemByNameSceneObject>("key", 0));
    session_->attach_game(game_, 0);
    EXPECT_EQ(exits().exit_rect_inside({10, 10}), "a");
    // A finished take keeps the task busy until the manager's next update.
    orvex::popcap_game::NamedProperties take("take_object");
    take.set_param("name", "key");
    take.set_bool_param("instantly", true);
    // The take is sent through the dispatcher as a custom action and with "instantly" set, so it
    // is over at once, yet the task still counts as busy.
    game_->action_dispatcher()->dispatch(logic::CustomActionEvent(take));
    ASSERT_TRUE(tasks->is_busy());
    EXPECT_EQ(exits().exit_rect_inside({10, 10}), "");
    // Blocking also wipes the remembered exit, so the condition is evaluated again once the task
    // is free.
    EXPECT_EQ(exits().last_exit(), "");
    tasks->update(0.02f);
    ASSERT_FALSE(tasks->is_busy());
    EXPECT_EQ(exits().exit_rect_inside({10, 10}), "a");
}

TEST_F(Exits, EditsOfTheLevelDataFollowThroughTheirUpdaters) {
    make();
    set("/a", "exit_to_scene", "attic");
    set("/b", "dimensions", "10; 10");
    set("/a", "actions", "play_sound;play_sound_2");
    EXPECT_EQ(exits().exit_to_scene("a"), "attic");
    // Only the size was edited, so the position still counts: 50 + 10 = 60.
    EXPECT_EQ(exits().exit_rect("b").right, 60);
    EXPECT_EQ(exits().actions("a")->size(), 2u);
    set("", "rects", "b");
    EXPECT_EQ(exits().exit_names(), (std::vector<std::string>{"b"}));
    set("", "rects", "");
    // An empty list removes the exits altogether and does not fall back to the earlier names.
    EXPECT_TRUE(exits().exit_names().empty());
}

TEST_F(Exits, InDesignModeEachExitOffersItsChoicesAndItsCommonHintOffset) {
    // Design mode is switched on before make(), because the choices are registered while the exits
    // are read. The guard stays alive until the test ends.
    actions_test::DesignMode design;
    make();
    const orvex::properties::PropertyValueSelecters& selecters = *orvex::properties::property_value_selecters();
    for (const std::string exit : {"a", "b", "c"}) {
        SCOPED_TRACE(exit);
        const std::string node = "root/scenes/hall/params/exit_rects/" + exit;
        // The selecter has to be the shared instance itself, not just one of the same type.
        EXPECT_EQ(selecters.get(node, "exit_to_scene"), bv::ScenesPropertyValueSelecter::instance());
        EXPECT_EQ(selecters.get(node, "conditions"), bv::ConditionsPropertyValueSelecter::instance());
        const auto effects = std::dynamic_pointer_cast<orvex::properties::StringListPropertyValueSelecter>(
            selecters.get(node, "change_scene_effect"));
        // The cast gives null when no string list was registered, which stops the test before the
        // list is read.
        ASSERT_TRUE(effects);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < effects->size(); ++i) names.push_back(effects->value(i));
        EXPECT_EQ(names, (std::vector<std::string>{"default", "fade", "zoom", "none"}));
        // Asking with the fallback "absent" tells a property that was really created with "0; 0"
        // from one that is missing.
        EXPECT_EQ(orvex::popcap::PopCapPropertyHolder("root/common/exit_rects/" + exit,
                                                      orvex::popcap::common_property_manager_id)
                      .property("hint_offset", "absent"),
                  "0; 0");
    }
}

TEST_F(Exits, TheActionsUpdaterOfAGoneExitChangesNothing) {
    make();
    const auto data = exits().exits().at("a");
    const boost::weak_ptr<bv::SceneExitRectsHolder::ExitRectData> weak = data;
    // The updater is called directly and gets the exit only as a weak pointer. Empty text clears
    // the record's action list.
    bv::SceneExitRectsHolder::on_exit_actions_changed("", weak);
    EXPECT_TRUE(data->actions.empty());
    session_->detach_game();
    // Detaching the game empties the holder's map. The updater is then called once more with a
    // record the map no longer lists, and it must not throw.
    EXPECT_TRUE(exits().exits().empty());
    EXPECT_NO_THROW(bv::SceneExitRectsHolder::on_exit_actions_changed("play_sound", weak));
}

} // namespace
