// The game's action handler: scene changes, global marks, the drawing
// threshold, forgetting visited scenes, music modes and the endings.
#include "GameTestSupport.h"

#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/NextScenePreparer.h"
#include "orvex/brisvale/RenderableSceneObject.h"

#include <appkit/AppKit.h>
#include <orvex/popcap/ConfigValues.h>
#include <win/user.h>

#include <climits>

using namespace game_test;

namespace {

class Handler : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // The order fixes the scene indexes that the tests rely on: hall 0, garden 1, attic 2,
        // cellar 3. A scene added to the scenario later gets 4. Reordering the names breaks the
        // index checks.
        write_scenes({"hall", "garden", "attic", "cellar"});
        make_session();
        game_ = boost::shared_ptr<StepGame>(new StepGame(false));
        ASSERT_TRUE(game_->set_scenario_path("root/brisvale/scenario"));
        ASSERT_TRUE(game_->start_scene(0));
        // The game is attached only after its first scene has started, and one update runs before
        // each test body so that the start is behind it.
        session_->attach_game(game_, 0);
        session_->update(0.02f);
    }
    // Goes through the session's dispatcher instead of calling the game, so the tests also cover
    // that the handler is subscribed.
    void send(const std::string& type, const std::map<std::string, std::string>& params = {}) {
        dispatch_custom(*session_, action(type, params));
    }
    // Visits the scenes in order (each a synchronous switch).
    void visit(const std::vector<std::string>& scenes) {
        for (const auto& scene : scenes) {
            // The action only sets the pending scene, and the update after it makes the switch. An
            // ASSERT in this helper leaves the helper alone, so the calling test goes on after a
            // failure.
            send("change_scene", {{"name", scene}, {"start_new", "false"}});
            session_->update(0.02f);
            ASSERT_EQ(game_->current_scene()->name(), scene);
        }
    }
    // Gives the current scene an exit to the scene and prepares the neighbours.
    void add_exit(const std::string& to) {
        // The exit is written into the level of the current scene first, because the preparation
        // on the next line looks for neighbours there.
        add_level_exit(game_->current_scene()->name(), "to_" + to, to);
        game_->prepare_next_scenes_resources();
    }
    std::set<std::string> cached() const {
        std::set<std::string> names;
        for (const auto& [name, entry] : game_->scene_cache()) names.insert(name);
        return names;
    }
};

// Four requests that must do nothing: no name, an empty name, a name without start_new, and a name
// that the scenario does not know. start_new has no default, so leaving it out cancels the change.
TEST_F(Handler, ChangeSceneNeedsANameAndStartNew) {
    // The number of scenes built is compared as well, since a scene that was built and then thrown
    // away would not show up as pending.
    const int built = game_->builder->built.load();
    for (const auto& params : std::vector<std::map<std::string, std::string>>{
             {{"start_new", "false"}},
             {{"name", ""}, {"start_new", "false"}},
             {{"name", "garden"}},
             {{"name", "nowhere"}, {"start_new", "false"}}}) {
        send("change_scene", params);
        EXPECT_FALSE(game_->pending_scene());
    }
    EXPECT_EQ(game_->builder->built.load(), built);
    EXPECT_EQ(game_->scene_index(), 0);
}

TEST_F(Handler, ChangeSceneReusesACachedSceneOrStartsANewOne) {
    // Garden is left again, so it sits in the cache with hall as the current scene.
    visit({"garden", "hall"});
    // Copying the pointer keeps the old scene alive. A new scene can then never get the same
    // address, which keeps the inequality below meaningful.
    const auto garden = game_->scene_cache().at("garden").scene;
    send("change_scene", {{"name", "garden"}, {"start_new", "false"}, {"effect", "fade"}});
    EXPECT_EQ(game_->pending_scene(), garden);
    EXPECT_EQ(game_->scene_index(), 1);
    // Sent without an update in between, so it also replaces the pending scene of the previous
    // request. With start_new the cached garden is dropped and a fresh one takes its place.
    send("change_scene", {{"name", "garden"}, {"start_new", "true"}});
    ASSERT_TRUE(game_->pending_scene());
    EXPECT_NE(game_->pending_scene(), garden);
    EXPECT_EQ(game_->scene_cache().count("garden"), 0u);
}

// No update comes between the two requests. The scene index follows the later one at once (attic
// is 2), before the switch itself takes place.
TEST_F(Handler, ALaterChangeInTheSameFrameReplacesThePendingScene) {
    send("change_scene", {{"name", "garden"}, {"start_new", "false"}});
    send("change_scene", {{"name", "attic"}, {"start_new", "false"}});
    ASSERT_TRUE(game_->pending_scene());
    EXPECT_EQ(game_->pending_scene()->name(), "attic");
    EXPECT_EQ(game_->scene_index(), 2);
    session_->update(0.02f);
    EXPECT_EQ(game_->current_scene()->name(), "attic");
}

TEST_F(Handler, ChangeSceneTakesAPreparingSceneReadyOrNot) {
    // A total of 300 with a step of 1 keeps the loading going long enough for the change request
    // to arrive in the middle of it. A much smaller total could be finished before the check
    // below.
    game_->plans["garden"].total = 300;
    game_->plans["garden"].step_ms = 1;
    add_exit("garden");
    ASSERT_EQ(game_->preparing_scenes().count("garden"), 1u);
    send("change_scene", {{"name", "garden"}, {"start_new", "false"}});
    ASSERT_TRUE(game_->pending_scene());
    EXPECT_EQ(game_->pending_scene()->name(), "garden");
    // The scene moves from the preparer to pending and is held in one place only.
    EXPECT_EQ(game_->preparing_scenes().count("garden"), 0u);
    // The resources are kept in a local so that the same object can be looked at before and after
    // the switch: fewer than 300 loaded at first, exactly 300 afterwards.
    const auto resources = step_resources(*game_->pending_scene());
    EXPECT_LT(resources->loaded_count(), 300);
    // The switch finishes the loading synchronously.
    session_->update(0.02f);
    EXPECT_EQ(game_->current_scene()->name(), "garden");
    EXPECT_EQ(resources->loaded_count(), 300);
}

// A scene can be in the cache and in preparation at the same time. The cached scene object must
// win, and it must end up with the resources the preparation was working on, so that no work is
// lost or done twice.
TEST_F(Handler, ACachedSceneStillPreparingGetsThePreparersResources) {
    visit({"garden", "hall"});
    // Garden is cached but half loaded, so the neighbour preparation continues it.
    const auto garden = game_->scene_cache().at("garden").scene;
    auto half = step_resources(*garden);
    // Puts the loaded garden back into a half-loaded state, which makes the preparation take it up
    // again.
    half->set_counts_for_test(1);
    // The closed gate holds the loading, so garden is certain to be still in preparation when the
    // ASSERT looks. It is opened before the change is sent so that the loading can go on.
    half->close_gate();
    add_exit("garden");
    ASSERT_EQ(game_->preparing_scenes().count("garden"), 1u);
    half->open_gate();
    send("change_scene", {{"name", "garden"}, {"start_new", "false"}});
    EXPECT_EQ(game_->pending_scene(), garden);
    EXPECT_EQ(step_resources(*garden), half);
    EXPECT_EQ(game_->preparing_scenes().count("garden"), 0u);
}

// Setting takes the name whole, so "a;b" becomes one mark, while resetting splits it. After all
// three marks are set, the reset of "a;b" removes a and b and leaves the mark that is really
// called "a;b". Setting without a name adds nothing.
TEST_F(Handler, GlobalMarksSetOneNameAndResetAList) {
    send("set_global_mark", {{"name", "a;b"}});
    EXPECT_TRUE(game_->has_global_mark("a;b"));
    EXPECT_FALSE(game_->has_global_mark("a"));
    send("set_global_mark", {{"name", "a"}});
    send("set_global_mark", {{"name", "b"}});
    send("reset_global_mark", {{"name", "a;b"}});
    EXPECT_EQ(game_->global_marks(), std::set<std::string>{"a;b"});
    send("set_global_mark");
    EXPECT_EQ(game_->global_marks().size(), 1u);
}

// Four requests leave three entries. The two without a usable number, one missing and one "abc",
// give a single 0 between them. The reset goes down to INT_MIN, below any level an object can
// have.
TEST_F(Handler, MinimumDeepLevel) {
    recorder_->clear();
    send("set_objects_min_deep_level", {{"deep_level", "12"}});
    send("set_objects_min_deep_level");
    send("set_objects_min_deep_level", {{"deep_level", "abc"}});
    send("reset_objects_min_deep_level");
    EXPECT_EQ(recorder_->flow(),
              (std::vector<std::string>{"min_priority 0 0 12", "min_priority 0 0 0",
                                        "min_priority 0 0 " + std::to_string(INT_MIN)}));
}

// An empty name and "current" both mean the current scene, "all" means each scene that was
// entered, and other entries are names split at semicolons and trimmed. A scene that is cached but
// was never entered is not forgotten, even when it is named. With next_time_auto_load "false" the
// forgotten scenes are also noted in no_auto_load.
TEST_F(Handler, RemoveFromVisited) {
    struct Row {
        const char* name;
        const char* auto_load;
        std::set<std::string> left;
        std::set<std::string> no_auto_load;
    };
    // Visited: garden, attic, hall (current); cellar cached but never entered.
    const std::vector<Row> rows = {
        {"", "true", {"attic", "cellar", "garden"}, {}},
        {"current", "false", {"attic", "cellar", "garden"}, {"hall"}},
        {"all;garden", "false", {"cellar"}, {"attic", "garden", "hall"}},
        {"garden", "true", {"attic", "cellar", "hall"}, {}},
        {"cellar", "true", {"attic", "cellar", "garden", "hall"}, {}},
        {" garden ; attic", "true", {"cellar", "hall"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs an untouched game, so the fixture is taken down and set up again by hand.
        // The framework's own pair of calls still surrounds the whole loop.
        TearDown();
        SetUp();
        // Ends in hall, so hall is the current scene and is itself in the cache, as the rows that
        // keep it show.
        visit({"garden", "attic", "hall"});
        // A prepared neighbour: cached, never entered.
        add_exit("cellar");
        // The preparation needs several updates before cellar reaches the cache. Checking the
        // cache straight after add_exit could come too early.
        ASSERT_TRUE(update_until(*session_, [&] { return game_->scene_cache().count("cellar") == 1; }));
        ASSERT_FALSE(game_->scene_cache().at("cellar").visited);
        send("remove_from_visited", {{"name", row.name}, {"next_time_auto_load", row.auto_load}});
        EXPECT_EQ(cached(), row.left);
        EXPECT_EQ(game_->no_auto_load(), row.no_auto_load);
    }
}

TEST_F(Handler, MusicModeGoesToTheSessionsManager) {
    send("enter_music_mode", {{"mode", "forest"}});
    EXPECT_EQ(session_->music_modes_manager().mode(), "forest");
    // Without a mode the action is ignored and does not clear the mode that is set.
    send("enter_music_mode");
    EXPECT_EQ(session_->music_modes_manager().mode(), "forest");
}

TEST_F(Handler, SceneCompleteQueuesOnComplete) {
    // Lets anything still queued from the start of the scene run first, so that the recorder then
    // holds only what scene_complete causes.
    session_->update(0.02f);
    recorder_->clear();
    session_->action_dispatcher().dispatch(logic::BaseAction(logic::events::scene_complete));
    // The on_complete list is queued by the event, so it is looked for only after this update.
    session_->update(0.02f);
    EXPECT_EQ(recorder_->custom(), std::vector<std::string>{"execute on_complete"});
}

TEST_F(Handler, UnknownTypesAreLeftToOthers) {
    const auto marks = game_->global_marks();
    send("show_object", {{"name", "x"}});
    // Types are matched with their exact case, so this is an unknown type although its parameters
    // would make a valid change.
    send("Change_Scene", {{"name", "garden"}, {"start_new", "false"}});
    EXPECT_FALSE(game_->pending_scene());
    EXPECT_EQ(game_->global_marks(), marks);
}

void set_design_mode(bool on) {
    orvex::popcap::app_config().set(orvex::popcap::config_values::debug_design_mode.path(), on);
    // Setting the path changes the configuration only. The load makes the value object take over
    // the new setting.
    orvex::popcap::config_values::debug_design_mode.load();
}

// Goes through three stages with the same unknown scene: not asked outside design mode, asked and
// declined, asked and accepted. The call count separates the stages, and only the last may alter
// the scenario.
TEST_F(Handler, DesignModeOffersToAddAnUnknownScene) {
    appkit::ScriptedMessageBox box;
    box.mEcho = false;
    // Outside design mode nothing is asked.
    send("change_scene", {{"name", "orchard"}, {"start_new", "false"}});
    EXPECT_TRUE(box.mCalls.empty());
    EXPECT_FALSE(game_->pending_scene());

    set_design_mode(true);
    box.Answer(IDNO);
    send("change_scene", {{"name", "orchard"}, {"start_new", "false"}});
    // Stops the test if nothing was asked, because the next lines index the first call.
    ASSERT_EQ(box.mCalls.size(), 1u);
    EXPECT_EQ(box.mCalls[0].caption, "Добавить параметры сцены в сценарий");
    EXPECT_EQ(box.mCalls[0].text, "Добавить параметры в сценарий для сцены orchard?");
    EXPECT_FALSE(game_->pending_scene());
    EXPECT_EQ(game_->scenario()->find_scene_index("orchard"), bv::BrisvaleGameScenario::npos);

    box.Answer(IDYES);
    send("change_scene", {{"name", "orchard"}, {"start_new", "false"}});
    // Design mode is a global setting, so it is switched off before the checks, where a failing
    // ASSERT would leave the function early.
    set_design_mode(false);
    EXPECT_EQ(box.mCalls.size(), 2u);
    // The four scenes written in SetUp take 0 to 3, so the new one is appended as 4. The same
    // request then goes on to start it without being sent again.
    EXPECT_EQ(game_->scenario()->find_scene_index("orchard"), 4u);
    ASSERT_TRUE(game_->pending_scene());
    EXPECT_EQ(game_->pending_scene()->name(), "orchard");
    EXPECT_EQ(game_->scene_index(), 4);
    // The added scene is written to the scenario file at once and not only kept in memory.
    EXPECT_NE(read_file("xml/scenario.xml").find("<orchard"), std::string::npos);
}

// ---- Scene conditions (design mode) ----------------------------------------------

TEST_F(Handler, ConditionRecordsOfThePendingScene) {
    write_file("xml/levels/garden.xml",
               "<root><scenes><garden><params/><objects>"
               "<door visible=\"true\"><conditions><have_marks keys=\"open; key\"/></conditions></door>"
               "<box visible=\"false\"><deep><have_not_global_marks keys=\"lit\"/><object_visible name=\"door;box;gone\"/></deep></box>"
               "<have_global_marks keys=\"day\"/>"
               "</objects></garden></scenes></root>");
    send("set_global_mark", {{"name", "day"}});
    // start_new makes the game build garden anew, after the level file above has been written.
    send("change_scene", {{"name", "garden"}, {"start_new", "true"}});
    ASSERT_TRUE(game_->pending_scene());
    auto marks = boost::shared_ptr<bv::KeyHolderSceneObject>(new bv::KeyHolderSceneObject());
    // Only "key" is set, so the pair "open; key" gives one record of each state.
    marks->set_mark("key");
    game_->pending_scene()->add_object(marks);
    using R = bv::ConditionRecord;
    const std::vector<R> expected = {
        {false, "marks", "open"},          {true, "marks", "key"},
        {true, "global_marks", "day"},     {false, "global_marks", "lit"},
        {false, "object_visibility", "box"}, {true, "object_visibility", "door"},
        {false, "object_visibility", "gone"}};
    auto records = game_->collect_condition_records();
    // Within a kind the names are ascending.
    std::vector<R> sorted = expected;
    // The order is marks, then global marks, then visibility, with names ascending within each.
    // For the marks this puts key before open, although the level lists them the other way round.
    std::stable_sort(sorted.begin(), sorted.end(), [](const R& a, const R& b) {
        auto rank = [](const std::string& k) { return k == "marks" ? 0 : k == "global_marks" ? 1 : 2; };
        return rank(a.kind) != rank(b.kind) ? rank(a.kind) < rank(b.kind) : a.name < b.name;
    });
    EXPECT_EQ(records, sorted);

    // Visibility is stored for the scene's next start, only for a renderable object it holds.
    game_->pending_scene()->add_object(
        boost::shared_ptr<bv::RenderableSceneObject>(new bv::RenderableSceneObject("door", 0)));
    // Garden may already have stored actions, or no entry at all, so the later check counts from
    // here and expects exactly one more.
    const std::size_t stored_before = game_->stored_actions().count("garden") ? game_->stored_actions().at("garden").size() : 0;
    // Turning every record round makes each one a real change: open is set and key removed, day
    // removed and lit set, and the visible door is to be hidden.
    for (auto& r : records) r.enabled = !r.enabled;
    game_->apply_condition_records(records);
    EXPECT_TRUE(marks->has_mark("open"));
    EXPECT_FALSE(marks->has_mark("key"));
    EXPECT_FALSE(game_->has_global_mark("day"));
    EXPECT_TRUE(game_->has_global_mark("lit"));
    ASSERT_EQ(game_->stored_actions().count("garden"), 1u);
    const auto& stored = game_->stored_actions().at("garden");
    ASSERT_EQ(stored.size(), stored_before + 1) << "none for box and gone";
    // The door was visible and has been switched off, hence hide_object. It is addressed to garden
    // and has no delay in hiding, so it takes effect when the scene starts.
    EXPECT_EQ(stored.back()->name(), "hide_object");
    EXPECT_EQ(stored.back()->params(), (orvex::popcap_game::NamedProperties::Params{
                                           {"name", "door"}, {"hide_time", "0.00"}, {"scene_name", "garden"}}));
}

// An item is offered when at least one name in its objects list is in the pending scene. key_item
// matches through the second name of "far; door" and coin directly, while lamp names only an
// object elsewhere and plain has no inventory actions.
TEST_F(Handler, CommonObjectsWhoseInventoryActionsNameAnObjectOfTheSceneAreOffered) {
    write_file("xml/levels/common_scene.xml",
               "<root><scenes><common_scene><objects>"
               "<lamp><inventory_actions objects=\"elsewhere\"/></lamp>"
               "<key_item><inventory_actions objects=\"far; door\"/></key_item>"
               "<coin><inventory_actions objects=\"door\"/></coin>"
               "<plain/>"
               "</objects></common_scene></scenes></root>");
    orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager("common_scene",
                                                                                  "xml/levels/common_scene.xml");
    write_file("xml/levels/garden.xml", "<root><scenes><garden><params/><objects/></garden></scenes></root>");
    send("change_scene", {{"name", "garden"}, {"start_new", "true"}});
    ASSERT_TRUE(game_->pending_scene());
    // The level of garden is empty, so door has to be added as an object. It is what the lists
    // above are matched against.
    game_->pending_scene()->add_object(
        boost::shared_ptr<bv::MaterialSceneObject>(new bv::MaterialSceneObject("door", 0)));
    const auto inventory = bv::find_game_object<bv::InventoryGameObject>(*game_);
    ASSERT_TRUE(inventory);
    using R = bv::ConditionRecord;
    auto records = game_->collect_condition_records();
    // Items come in ascending order, not in the order of the file, and are false while the
    // inventory does not hold them. Garden has no conditions of its own, so no other records
    // appear.
    EXPECT_EQ(records, (std::vector<R>{{false, "global_inventory_items", "coin"}, {false, "global_inventory_items", "key_item"}}));
    // Index 1 is key_item because of that order. coin stays switched off.
    records[1].enabled = true;
    game_->apply_condition_records(records);
    EXPECT_TRUE(inventory->has_item("key_item"));
    // Collecting again reads the state from the inventory, so the item given a moment ago is now
    // reported as held.
    EXPECT_EQ(game_->collect_condition_records()[1], (R{true, "global_inventory_items", "key_item"}));
}

} // namespace
