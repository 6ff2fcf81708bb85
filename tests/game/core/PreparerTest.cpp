// Next-scene preparation: the preparer's thread, collecting the neighbours
// of a scene and starting, adopting and skipping their preparations.
#include "GameTestSupport.h"

#include "orvex/brisvale/NextScenePreparer.h"

using namespace game_test;

namespace {

// Fixture with a five-scene scenario. Tests name scenes by their position in the scenario file:
// hall is 0, garden 1, attic 2, cellar 3 and broken 4, so reordering the nodes changes what every
// index below refers to.
class Preparer : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        write_scenes({"hall", "garden", "attic", "cellar"});
        // The broken node has no type attribute, so no builder matches it and create_scene(4)
        // yields nothing. The file has to exist before set_scenario_path(), which reads it.
        write_file("xml/scenario.xml",
                   "<root><brisvale><scenario><scenes><hall type=\"hidden_objects\"/><garden type=\"hidden_objects\"/>"
                   "<attic type=\"hidden_objects\"/><cellar type=\"hidden_objects\"/><broken/>"
                   "</scenes></scenario></brisvale></root>");
        game_ = boost::shared_ptr<StepGame>(new StepGame(false));
        ASSERT_TRUE(game_->set_scenario_path("root/brisvale/scenario"));
    }
    boost::shared_ptr<StepGame> game_;
};

TEST_F(Preparer, CreatesAndLoadsTheSceneThenGivesItUp) {
    game_->plans["garden"].total = 5;
    bv::NextScenePreparer preparer;
    preparer.start(game_->scenario(), 1);
    // Waits at most 2000 rounds of 1 ms. A preparer that never becomes ready fails the assertion
    // below instead of hanging the run.
    for (int i = 0; i < 2000 && !preparer.is_ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(preparer.is_ready());
    auto scene = preparer.take_scene();
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->name(), "garden");
    // The plan's total of 5 equals the loaded count, so ready means that every resource is loaded,
    // not merely that the scene object exists.
    EXPECT_EQ(step_resources(*scene)->loaded_count(), 5);
    // Taking the scene hands it over: the preparer is no longer ready and a second take gives
    // null.
    EXPECT_FALSE(preparer.is_ready());
    EXPECT_FALSE(preparer.take_scene());
}

TEST_F(Preparer, ASceneThatCannotBeCreatedIsNeverReadyAndGivesNothing) {
    bv::NextScenePreparer preparer;
    preparer.start(game_->scenario(), 4);
    // A failed creation sets no state that could be polled for, so the test gives the thread a
    // fixed 20 ms before it looks.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(preparer.is_ready());
    EXPECT_FALSE(preparer.started());
    EXPECT_FALSE(preparer.take_scene());
}

TEST_F(Preparer, StopDuringASlowStepReturnsAfterThatStep) {
    // 1000 steps of 100 ms would take 100 seconds, so the loading is certain to be unfinished when
    // stop() is called.
    game_->plans["garden"].total = 1000;
    game_->plans["garden"].step_ms = 100;
    // The scene is created here and handed to the preparer, which lets the test keep the resources
    // object and read its step counter after the stop.
    auto scene = game_->scenario()->create_scene(1);
    auto resources = step_resources(*scene);
    bv::NextScenePreparer preparer;
    preparer.start(scene);
    // Waits until the first step is counted, so that stop() meets a thread that is really loading
    // and not one that has yet to begin.
    for (int i = 0; i < 2000 && resources->steps.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int before = resources->steps.load();
    preparer.stop();
    // The step in progress when stop() is called may still be counted, hence the allowance of one.
    // A second extra step would mean that the loop ignored the request.
    EXPECT_LE(resources->steps.load(), before + 1);
    EXPECT_FALSE(preparer.running());
    EXPECT_FALSE(preparer.take_scene());
}

TEST_F(Preparer, StartAndStopManyTimes) {
    game_->plans["garden"].total = 20;
    bv::NextScenePreparer preparer;
    for (int i = 0; i < 1000; ++i) {
        preparer.start(game_->scenario(), 1);
        // Odd rounds stop and even rounds do not. The start of round 1 therefore meets the
        // preparation of round 0 still in place, while the start of round 2 follows a stop, so
        // both ways of restarting are covered 500 times or nearly so.
        if (i % 2) preparer.stop();
    }
    // Round 999 is odd and has already stopped the preparer, so this call checks that a repeated
    // stop does no harm.
    preparer.stop();
    auto scene = game_->scenario()->create_scene(1);
    preparer.start(scene);
    preparer.start(scene);
    // Starting twice with the same scene must not lose it. There is no wait for is_ready() here,
    // so take_scene() has to hand over a started scene whether or not its loading is complete.
    EXPECT_EQ(preparer.take_scene(), scene);
}

// Level actions and exits are merged into one set. Only the element name change_scene counts:
// change_scene_2 names attic, and attic is missing from the expected result. The action under well
// has no name and can add no more than the empty name that is expected anyway.
TEST_F(Preparer, NeighboursAreChangeSceneActionsOfTheLevelAndExits) {
    write_file("xml/levels/hall.xml",
               level_xml("hall", {{"door", "cellar"}, {"nowhere", ""}},
                         "<door><on_click><change_scene name=\"garden\" start_new=\"false\"/>"
                         "<change_scene_2 name=\"attic\"/></on_click></door>"
                         "<well><change_scene start_new=\"true\"/></well>"));
    // Creating the scene also registers its level file under the name "hall", and the collector
    // finds the actions through that registration.
    auto hall = boost::dynamic_pointer_cast<bv::BrisvaleScene>(game_->scenario()->create_scene(0));
    ASSERT_TRUE(hall);
    // Exits are read while the scene is attached; an exit without a target adds the empty name.
    hall->exit_rects_holder().attach(bv::scene_params_path("hall") + "/exit_rects", "hall");
    // The set starts with a foreign name to show that collecting replaces the contents instead of
    // adding to them.
    std::set<std::string> names{"stale"};
    game_->collect_next_scene_names(*hall, names);
    EXPECT_EQ(names, (std::set<std::string>{"", "cellar", "garden"}));
}

TEST_F(Preparer, ASceneWithoutRegisteredLevelHasNoNeighbours) {
    game_->plans["hall"].exits = {{"door", "cellar"}};
    auto hall = game_->scenario()->create_scene(0);
    // With the level unregistered even the planned exit to cellar is not reported, so a scene
    // without a level yields nothing at all.
    orvex::popcap::PropertyManagerSelecter::instance()->unregister_property_manager("hall");
    std::set<std::string> names{"stale"};
    game_->collect_next_scene_names(*hall, names);
    EXPECT_TRUE(names.empty());
    // The second case goes further: there is no selecter left to ask, and the call still has to
    // return with an empty set.
    orvex::popcap::PropertyManagerSelecter::set_instance(nullptr);
    game_->collect_next_scene_names(*hall, names);
    EXPECT_TRUE(names.empty());
}

// Adds a session that plays the game and a recorder on the session's dispatcher. Tests fill in the
// plans first and then call enter_hall(), because the neighbours are started on entering.
class Neighbours : public Preparer {
protected:
    void SetUp() override {
        Preparer::SetUp();
        session_ = std::make_unique<bv::BrisvaleGameSession>();
        recorder_ = std::make_unique<Recorder>(session_->action_dispatcher());
    }
    void TearDown() override {
        // The recorder was built on the session's dispatcher and goes first. The game is detached
        // before its last reference here is dropped, and the session goes before the base fixture
        // cleans up.
        recorder_.reset();
        session_->detach_game();
        game_.reset();
        session_.reset();
        Preparer::TearDown();
    }
    // Runs exactly one update of 0.02 s, which later clock checks have to count. A failed
    // ASSERT_TRUE leaves this helper but not the calling test.
    void enter_hall() {
        ASSERT_TRUE(game_->start_scene(0));
        session_->attach_game(game_, 0);
        session_->update(0.02f);
    }
    std::unique_ptr<bv::BrisvaleGameSession> session_;
    std::unique_ptr<Recorder> recorder_;
};

TEST_F(Neighbours, EnteringASceneStartsItsNeighboursAndKeepsTheirGroups) {
    game_->plans["hall"].exits = {{"a", "garden"}, {"b", "attic"}, {"c", "orchard"}, {"d", "broken"}};
    enter_hall();
    // The kept groups hold the current scene and every exit target, including those that cannot be
    // prepared. The preparations below are a smaller set: without hall itself and without the
    // unknown orchard.
    EXPECT_EQ(game_->kept_scene_groups(), (std::set<std::string>{"attic", "broken", "garden", "hall", "orchard"}));
    // "orchard" is unknown and skipped; "broken" cannot be created and never gets ready.
    std::set<std::string> preparing;
    for (const auto& [name, p] : game_->preparing_scenes()) preparing.insert(name);
    EXPECT_EQ(preparing, (std::set<std::string>{"attic", "broken", "garden"}));
    // Three cached scenes are hall, garden and attic. Waiting for preparing_scenes() to become
    // empty would not end, as broken stays in it.
    ASSERT_TRUE(update_until(*session_, [&] { return game_->scene_cache().size() == 3; }));
    // A prepared scene enters the cache unvisited, which keeps it distinct from one the player has
    // been in.
    EXPECT_FALSE(game_->scene_cache().at("garden").visited);
    EXPECT_TRUE(step_resources(*game_->scene_cache().at("garden").scene)->all_loaded());
    EXPECT_EQ(game_->preparing_scenes().count("broken"), 1u);
}

TEST_F(Neighbours, CompleteCachedScenesAndNoAutoLoadNamesAreNotPrepared) {
    game_->plans["hall"].exits = {{"a", "garden"}};
    enter_hall();
    ASSERT_TRUE(update_until(*session_, [&] { return game_->preparing_scenes().empty(); }));
    // The builder's count shows whether a scene was created again, which the empty preparing list
    // alone would not reveal.
    const int built = game_->builder->built.load();
    game_->prepare_next_scenes_resources();
    EXPECT_TRUE(game_->preparing_scenes().empty());
    EXPECT_EQ(game_->builder->built.load(), built);
    // A half loaded cached scene is continued.
    step_resources(*game_->scene_cache().at("garden").scene)->set_counts_for_test(1);
    game_->prepare_next_scenes_resources();
    EXPECT_EQ(game_->preparing_scenes().count("garden"), 1u);
    ASSERT_TRUE(update_until(*session_, [&] { return game_->preparing_scenes().empty(); }));
    // Forgotten for good: neither kept nor prepared.
    dispatch_custom(*session_, action("change_scene", {{"name", "garden"}, {"start_new", "false"}}));
    session_->update(0.02f);
    ASSERT_EQ(game_->current_scene()->name(), "garden");
    dispatch_custom(*session_, action("remove_from_visited", {{"name", "current"}, {"next_time_auto_load", "false"}}));
    EXPECT_EQ(game_->no_auto_load(), std::set<std::string>{"garden"});
    dispatch_custom(*session_, action("change_scene", {{"name", "hall"}, {"start_new", "false"}}));
    session_->update(0.02f);
    ASSERT_EQ(game_->current_scene()->name(), "hall");
    // Hall still has its exit to garden, but the no-auto-load entry outweighs it: the group is not
    // kept, no preparation starts and the cached scene is gone.
    EXPECT_EQ(game_->kept_scene_groups(), std::set<std::string>{"hall"});
    EXPECT_TRUE(game_->preparing_scenes().empty());
    EXPECT_EQ(game_->scene_cache().count("garden"), 0u);
}

TEST_F(Neighbours, TheCurrentSceneRunsWhileANeighbourLoads) {
    game_->plans["hall"].exits = {{"a", "garden"}};
    game_->plans["garden"].total = 1000;
    // 1000 steps of 2 ms need at least two seconds, so garden is still loading after the two quick
    // updates below.
    game_->plans["garden"].step_ms = 2;
    enter_hall();
    ASSERT_EQ(game_->preparing_scenes().count("garden"), 1u);
    recorder_->clear();
    session_->update(0.02f);
    session_->update(0.02f);
    EXPECT_EQ(recorder_->custom(), (std::vector<std::string>{"execute on_start", "execute on_visit"}));
    EXPECT_EQ(game_->preparing_scenes().count("garden"), 1u);
    // One update in enter_hall() and two here make 3 * 0.02 = 0.06, so game time runs on during
    // the loading.
    EXPECT_FLOAT_EQ(game_->clock(), 0.06f);
}

} // namespace
