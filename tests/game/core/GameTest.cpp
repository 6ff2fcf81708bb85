// The game object: the switch between scenes (first scene, restart,
// threaded), what entering a scene queues, the endings and the save format.
#include "GameTestSupport.h"
#include "stream_test_support.h"

#include "orvex/brisvale/GameDifficultRules.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/ScreenCapture.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/DiaryGameObject.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/SceneGameObjects.h"
#include "orvex/brisvale/ShowSceneRenderable.h"

#include <m/ptr.h>
#include <m/stream_file.h>
#include <orvex/popcap_game/logic/LoadingGate.h>

#include <algorithm>
#include <stdexcept>

using namespace game_test;
using orvex::test::Bytes;

namespace {

// The fixture lists three scenes, so "hall", "garden" and "attic" have the indices 0, 1 and 2.
// start() joins "hall" and "garden" by exits in both directions. No exit leads to "attic", so it
// serves as the scene that has not been prepared.
class Game : public SessionFixture {
protected:
    // The base SetUp goes first because it enters the test's own working folder, and write_scenes
    // writes its files by relative paths. No game is made yet: tests that need special plans build
    // their own instead of calling start().
    void SetUp() override {
        SessionFixture::SetUp();
        write_scenes({"hall", "garden", "attic"});
        make_session();
    }
    // A game in "hall", after its first switch; the events so far dropped.
    void start(bool threaded = true) {
        game_ = boost::shared_ptr<StepGame>(new StepGame(threaded));
        // These writes to the plans bypass the lock that set_plan takes, so they have to stay
        // ahead of start_scene. From then on builders may read the map.
        game_->plans["hall"].exits = {{"to_garden", "garden"}};
        game_->plans["garden"].exits = {{"to_hall", "hall"}};
        ASSERT_TRUE(game_->set_scenario_path("root/brisvale/scenario"));
        ASSERT_TRUE(game_->start_scene(0));
        session_->attach_game(game_, 0);
        // With the game watched, the recorder also counts the layer events that arrive while the
        // game is not running.
        recorder_->watched = game_.get();
        session_->update(0.02f);
        ASSERT_TRUE(game_->current_scene());
    }
    // Waits for the neighbours' preparations to be adopted.
    void settle() {
        // Gives up after 2000 updates with a sleep of 1 ms between them, so a preparation that
        // never ends fails the test instead of hanging it.
        ASSERT_TRUE(update_until(*session_, [&] { return game_->preparing_scenes().empty() && !game_->is_loading(); }));
    }
    // Dispatching leaves the target as the pending scene; the session update that follows carries
    // the switch out. Tests look at the state in between, so the helper makes no update itself.
    void change(const std::string& scene, const char* start_new = "false") {
        dispatch_custom(*session_, action("change_scene", {{"name", scene}, {"start_new", start_new}}));
    }
    // Gives "-" while no scene is entered, so a comparison fails with a readable value instead of
    // dereferencing null.
    std::string current() const { return game_->current_scene() ? game_->current_scene()->name() : "-"; }
};

TEST_F(Game, FirstSceneIsEnteredAtOnceAndQueuesStoredActionsOnStartAndOnVisit) {
    game_ = boost::shared_ptr<StepGame>(new StepGame());
    ASSERT_TRUE(game_->set_scenario_path("root/brisvale/scenario"));
    ASSERT_TRUE(game_->start_scene(0));
    EXPECT_EQ(game_->scene_index(), 0);
    // Actions stored for "hall" before it is entered: delays 0 and missing
    // become -1; another delay stays.
    for (const auto& [name, delay] : std::vector<std::pair<std::string, std::string>>{
             {"first", "0"}, {"second", ""}, {"later", "5.00"}}) {
        auto stored = std::make_shared<orvex::popcap_game::NamedProperties>("show_object");
        stored->set_param("name", name);
        stored->set_param("scene_name", "hall");
        // "second" gets no delay parameter at all, which covers the missing value apart from the
        // explicit "0" of "first".
        if (!delay.empty()) stored->set_param("action_delay", delay);
        game_->store_action_for_scene(stored);
    }
    session_->attach_game(game_, 0);
    session_->update(0.02f);
    EXPECT_EQ(current(), "hall");
    EXPECT_FALSE(game_->pending_scene());
    EXPECT_FALSE(game_->is_loading());
    EXPECT_TRUE(game_->stored_actions().empty());
    // events() includes custom actions, so this exact list also shows that the queued actions did
    // not run in the update that entered the scene.
    EXPECT_EQ(recorder_->events(), (std::vector<std::string>{"cursor normal", "attach hall"}));
    EXPECT_TRUE(game_->scene_cache().at("hall").visited);
    // "hall" has no plan here, so the builder uses the default StepPlan with its 3 steps. All of
    // them ran within the one update.
    EXPECT_EQ(step_resources(*game_->current_scene())->loaded_count(), 3);

    auto* hall = static_cast<bv::BrisvaleScene*>(game_->current_scene().get());
    std::vector<std::string> delays;
    for (const auto& d : hall->delayed_actions()) delays.push_back(d.action->name() + " " + std::to_string(d.delay));
    // Three stored actions plus "on_start" and "on_visit" make five. The next update lasts 0.02 s,
    // so it runs four of them and leaves "later", which waits 5 s.
    ASSERT_EQ(delays.size(), 5u);
    EXPECT_EQ(hall->delayed_actions().front().action->params().at("action_delay"), "-1.00");
    recorder_->clear();
    session_->update(0.02f);
    EXPECT_EQ(recorder_->custom(),
              (std::vector<std::string>{"show_object first", "show_object second", "execute on_start", "execute on_visit"}));
}

TEST_F(Game, RestartIsSynchronousWithoutEffectAndKeepsTheLoadedResources) {
    start();
    settle();
    // Holding the old scene keeps its address in use, so the later comparisons cannot take a new
    // scene at a reused address for the old one.
    const auto old_scene = game_->current_scene();
    const auto loaded = step_resources(*old_scene);
    session_->update(0.02f);
    recorder_->clear();
    session_->action_dispatcher().dispatch(bv::RestartCurrentSceneAction(false));
    ASSERT_TRUE(game_->pending_scene());
    EXPECT_NE(game_->pending_scene(), old_scene);
    // The fresh instance holds the resources that were loaded.
    EXPECT_EQ(step_resources(*game_->pending_scene()), loaded);
    // The cache entry goes at the dispatch, before the switch itself. The visited flag goes with
    // it, which is why "on_start" is due again after the restart.
    EXPECT_EQ(game_->scene_cache().count("hall"), 0u);
    session_->update(0.02f);
    EXPECT_FALSE(game_->is_loading());
    // The game was started as threaded, yet the restart shows no effect, and the flow below has no
    // show or freeze events.
    EXPECT_FALSE(game_->show_effect());
    EXPECT_EQ(current(), "hall");
    EXPECT_NE(game_->current_scene(), old_scene);
    EXPECT_EQ(recorder_->flow(), (std::vector<std::string>{"cursor normal", "detach hall", "attach hall"}));
    // The new cache entry is not visited yet, so "on_start" runs again.
    recorder_->clear();
    session_->update(0.02f);
    EXPECT_EQ(recorder_->custom(), (std::vector<std::string>{"execute on_start", "execute on_visit"}));
}

TEST_F(Game, RestartGivesFreshGameObjects) {
    start();
    // Both objects are held across the restart, so the comparisons below are between live objects:
    // the inventory must differ and the diary must be the same one.
    const auto inventory = bv::find_game_object<bv::InventoryGameObject>(*game_);
    const auto diary = bv::find_game_object<bv::DiaryGameObject>(*game_);
    ASSERT_TRUE(inventory && diary);
    session_->action_dispatcher().dispatch(bv::RestartCurrentSceneAction(true));
    EXPECT_NE(bv::find_game_object<bv::InventoryGameObject>(*game_), inventory);
    EXPECT_TRUE(bv::find_game_object<bv::HintGameObject>(*game_));
    EXPECT_TRUE(bv::find_game_object<bv::ZoomedContentFactory>(*game_));
    // The diary survives a restart.
    EXPECT_EQ(bv::find_game_object<bv::DiaryGameObject>(*game_), diary);
    int zooms = 0;
    // Counts every factory, because a lookup by type would also succeed if the restart had added a
    // new one beside the old. The cast gives null for objects of other types.
    for (const auto& o : game_->objects()) zooms += boost::dynamic_pointer_cast<bv::ZoomedContentFactory>(o) ? 1 : 0;
    EXPECT_EQ(zooms, 1);
}

TEST_F(Game, ThreadedSwitchPausesTheGameAndBalancesTheLayers) {
    start();
    settle();
    ASSERT_EQ(game_->scene_cache().count("garden"), 1u);
    // The threaded switch needs the target's resources to be loaded already. Without them the
    // switch takes the blocking path, and the expectations below would not apply.
    ASSERT_TRUE(step_resources(*game_->scene_cache().at("garden").scene)->all_loaded());
    session_->update(0.02f);
    recorder_->clear();

    // The thread waits at the scene's resources until the test has looked.
    auto garden = game_->scene_cache().at("garden").scene;
    auto gate = step_resources(*garden);
    change("garden");
    // The pending scene is the very instance that was prepared in the cache, so the gate taken
    // from it above is the one the loading thread will meet.
    EXPECT_EQ(game_->pending_scene(), garden);
    EXPECT_EQ(game_->scene_index(), 1);
    // Closed before the update that starts the thread. Every load_next call waits at the gate, so
    // the state "loading" lasts until the test opens it.
    gate->close_gate();
    session_->update(0.02f);
    EXPECT_TRUE(game_->is_loading());
    EXPECT_TRUE(orvex::popcap_game::logic::LoadingGate::busy());
    EXPECT_LT(game_->run_level(), 0);
    EXPECT_TRUE(game_->is_changing_scene());
    ASSERT_TRUE(game_->show_effect());
    // Paused: further updates leave the game alone.
    const float clock = game_->clock();
    session_->update(0.02f);
    // An exact comparison of floats is meant here: a paused game must not touch its clock at all.
    EXPECT_EQ(game_->clock(), clock);
    // The gate has to open before wait_loading, since the thread is held at the gate and the wait
    // would not end.
    gate->open_gate();
    game_->wait_loading();
    EXPECT_FALSE(game_->is_loading());
    EXPECT_TRUE(game_->is_running());
    EXPECT_EQ(current(), "garden");

    const auto events = recorder_->flow();
    // The order matters as much as the content: layers are hidden and frozen before "hall" is
    // detached, and they come back after "garden" is attached. Each of the three layers gets a
    // matching pair of show events and of freeze events.
    const std::vector<std::string> expected = {
        "cursor normal",  "renderable 2 3", "show 0 false",  "show 1 false",   "show 2 false",   "freeze 0 true",
        "freeze 1 true",  "freeze 2 true",  "detach hall",   "attach garden",  "show 0 true",    "show 1 true",
        "show 2 true",    "freeze 0 false", "freeze 1 false", "freeze 2 false"};
    EXPECT_EQ(events, expected);
    // The layers are hidden before the game pauses and shown again, once the
    // loaded scene is entered, while it is still paused.
    EXPECT_EQ(recorder_->running_below_zero, 6);
    // The effect fades out after the load and is then dropped.
    ASSERT_TRUE(update_until(*session_, [&] {
        // The predicate itself advances the effect by 0.1 s a pass, beside the session update that
        // update_until makes between passes.
        if (auto e = game_->show_effect()) e->update(0.1f);
        return !game_->show_effect();
    }));
}

// Reads the game's current scene on every update, as the tutorial and the
// panels do, and counts the times it was not a whole scene of the game.
struct SceneWatch {
    int looks = 0, looks_while_loading = 0, broken = 0;
    void look(const logic::BaseGame* game) {
        // The cast gives null both for a null game and for another kind of game. Neither counts as
        // a look, so the tests also check that looks took place.
        const auto* brisvale = dynamic_cast<const bv::BrisvaleGame*>(game);
        if (!brisvale) return;
        ++looks;
        if (brisvale->is_loading()) ++looks_while_loading;
        const auto scene = bv::get_current_scene(*brisvale);
        const auto& objects = brisvale->objects();
        // A whole scene exists, is attached and is among the game's objects. A look that fell
        // between the detach of the old scene and the attach of the new one would fail at least
        // one of these.
        if (!scene || !scene->is_attached() || std::find(objects.begin(), objects.end(), scene) == objects.end())
            ++broken;
    }
};

// Looks from the profile's side, which keeps being updated while the game is paused for a load.
// The watch is held by reference and must exist for as long as the object is updated.
class WatchingProfileObject : public logic::BaseProfileObject {
public:
    explicit WatchingProfileObject(SceneWatch& watch) : BaseProfileObject("watch"), watch_(watch) {}
    void on_update(float) override {
        // Without a session there is no game to ask for. A session without a game passes null,
        // which look() ignores.
        if (session()) watch_.look(session()->game().get());
    }
    void write(orvex::io::OStream&) const override {}
    void read(orvex::io::IStream&) override {}

private:
    SceneWatch& watch_;
};

// Looks from inside the game, so it stands still while the game is paused. Together with the
// profile object it covers both sides of the pause.
class WatchingGameObject : public logic::BaseGameObject {
public:
    explicit WatchingGameObject(SceneWatch& watch) : watch_(watch) {}
    void on_update(float) override { watch_.look(game()); }
    void write(orvex::io::OStream&) const override {}
    void read(orvex::io::IStream&) override {}

private:
    SceneWatch& watch_;
};

TEST_F(Game, ThreadedSwitchesShowEveryUpdatingObjectAWholeScene) {
    start();
    settle();
    SceneWatch profile_watch, game_watch;
    auto user = boost::shared_ptr<logic::User>(new logic::User(L"Ann", "1"));
    user->add_profile_object(logic::BaseProfileObjectPtr(new WatchingProfileObject(profile_watch)));
    session_->set_user(user);
    game_->add_object(logic::BaseGameObjectPtr(new WatchingGameObject(game_watch)));
    recorder_->clear();
    // An even number of switches that alternate from "hall": i = 0 goes to "garden", i = 1 back to
    // "hall", and i = 39 ends in "hall". The target is therefore never the scene the game is
    // already in.
    constexpr int switches = 40;
    for (int i = 0; i < switches; ++i) {
        const std::string target = i % 2 == 0 ? "garden" : "hall";
        change(target);
        // Both conditions are needed. The predicate is tried before the first update, when the
        // switch is still pending and is_loading() is false, so the name is what tells a finished
        // switch from one not yet begun.
        ASSERT_TRUE(update_until(*session_, [&] { return !game_->is_loading() && current() == target; })) << i;
    }
    const auto events = recorder_->flow();
    // A synchronous switch sends no layer events, so one "show 0 false" per switch shows that none
    // fell back to the blocking path.
    EXPECT_EQ(std::count(events.begin(), events.end(), "show 0 false"), switches) << "every switch was threaded";
    // Guards the next check: zero broken looks would mean little if no look had fallen into a
    // load.
    EXPECT_GT(profile_watch.looks_while_loading, 0);
    EXPECT_EQ(profile_watch.broken, 0) << "of " << profile_watch.looks;
    EXPECT_GT(game_watch.looks, switches);
    EXPECT_EQ(game_watch.broken, 0) << "of " << game_watch.looks;
    EXPECT_EQ(game_watch.looks_while_loading, 0) << "the game is paused while the thread loads";
}

TEST_F(Game, SwitchToAnUnloadedSceneBlocksTheFrameInstead) {
    start();
    StepPlan attic;
    // Four steps instead of the default 3, so the count below shows that this plan was used and
    // that all its steps ran.
    attic.total = 4;
    // Preparers for the neighbours of "hall" may be reading the plans by now, so this goes through
    // the locked set_plan.
    game_->set_plan("attic", attic);
    change("attic");
    ASSERT_TRUE(game_->pending_scene());
    recorder_->clear();
    session_->update(0.02f);
    // The game is threaded, but the update returns with the load finished and the scene entered.
    EXPECT_FALSE(game_->is_loading());
    EXPECT_EQ(current(), "attic");
    EXPECT_EQ(step_resources(*game_->current_scene())->loaded_count(), 4);
    EXPECT_FALSE(game_->show_effect());
    EXPECT_EQ(recorder_->flow(), (std::vector<std::string>{"cursor normal", "detach hall", "attach attic"}));
}

TEST_F(Game, LaterVisitsQueueOnlyOnVisit) {
    start(false);
    settle();
    change("garden");
    session_->update(0.02f);
    EXPECT_EQ(current(), "garden");
    change("hall");
    session_->update(0.02f);
    ASSERT_EQ(current(), "hall");
    // The update above entered "hall" and queued its actions; the next one runs them. Clearing in
    // between leaves just those of this second visit.
    recorder_->clear();
    session_->update(0.02f);
    EXPECT_EQ(recorder_->custom(), (std::vector<std::string>{"execute on_visit"}));
}

TEST_F(Game, VisitOnceScenesAreMadeAnewAndNotPreparedUntilEnteredAgain) {
    game_ = boost::shared_ptr<StepGame>(new StepGame(false));
    game_->plans["hall"].exits = {{"to_garden", "garden"}};
    // The flag has to be in the plan before the scenes are made, because the builder writes it
    // into the level data. That is why start() is not used here.
    game_->plans["garden"].visit_once = true;
    game_->plans["garden"].exits = {{"to_hall", "hall"}};
    ASSERT_TRUE(game_->set_scenario_path("root/brisvale/scenario"));
    game_->start_scene(0);
    session_->attach_game(game_, 0);
    session_->update(0.02f);
    settle();
    change("garden");
    session_->update(0.02f);
    ASSERT_EQ(current(), "garden");
    // Entering takes the scene out of the cache and puts its name on the list of scenes not to
    // prepare, so a later visit has to build a new one.
    EXPECT_EQ(game_->scene_cache().count("garden"), 0u);
    EXPECT_EQ(game_->no_auto_load().count("garden"), 1u);
    // Keeps the first instance alive, so the last comparison cannot be misled by a reused address.
    const auto first = game_->current_scene();
    change("hall");
    session_->update(0.02f);
    settle();
    // Back in "hall", whose exit leads to "garden", a preparation would normally fill this entry.
    // settle() has let any preparation finish, so its absence is not a matter of timing.
    EXPECT_EQ(game_->scene_cache().count("garden"), 0u);
    change("garden");
    session_->update(0.02f);
    EXPECT_NE(game_->current_scene(), first);
}

TEST_F(Game, LeavingASceneForGoodUnregistersItsLevelFile) {
    start(false);
    auto* selecter = orvex::popcap::PropertyManagerSelecter::instance();
    // Shows that the file was registered to begin with; otherwise the null at the end would prove
    // nothing.
    ASSERT_NE(selecter->find("hall"), nullptr);
    // The name "current" stands for the scene the game is in. Taking it off the visited scenes
    // makes the next switch a final departure.
    dispatch_custom(*session_, action("remove_from_visited", {{"name", "current"}}));
    change("attic");
    session_->update(0.02f);
    ASSERT_EQ(current(), "attic");
    EXPECT_EQ(selecter->find("hall"), nullptr);
}

TEST_F(Game, FreedTexturesAreReleasedOnceAtTheNextSwitch) {
    int released = 0;
    // Counts the calls of the third service; the other two are left empty. The callback refers to
    // a local variable, so the previous services are put back before the test returns.
    const auto previous = bv::set_display_services({{}, {}, [&] { ++released; }});
    start(false);
    settle();
    // An unknown scene counts as success, but nothing was freed, so no texture release becomes
    // due.
    EXPECT_TRUE(game_->free_scene_resources("nowhere"));
    EXPECT_FALSE(game_->textures_freed());
    EXPECT_TRUE(game_->free_scene_resources("garden"));
    EXPECT_TRUE(game_->textures_freed());
    EXPECT_EQ(step_resources(*game_->scene_cache().at("garden").scene)->loaded_count(), 0);
    change("attic");
    session_->update(0.02f);
    EXPECT_FALSE(game_->textures_freed());
    change("hall");
    session_->update(0.02f);
    // Two switches followed the freeing and the release ran once, because the first one reset the
    // flag.
    EXPECT_EQ(released, 1);
    bv::set_display_services(previous);
}

TEST_F(Game, AHalfLoadedSceneKeepsItsResources) {
    start(false);
    settle();
    auto resources = step_resources(*game_->scene_cache().at("garden").scene);
    // With 1 of 3 steps loaded the scene counts as being in the middle of a load: freeing is
    // refused and no release becomes due. settle() comes first, so no preparer moves the count
    // meanwhile.
    resources->set_counts_for_test(1);
    EXPECT_FALSE(game_->free_scene_resources("garden"));
    EXPECT_FALSE(game_->textures_freed());
}

TEST_F(Game, SurveyEndsTheGameAtTheNextUpdate) {
    start(false);
    auto user = boost::shared_ptr<logic::User>(new logic::User(L"Ann", "1"));
    session_->set_user(user);
    // A saved game must exist first, so that its removal at the end of the game can be seen.
    bv::save_game(session_->game(), user);
    ASSERT_TRUE(bv::has_saved_game(user));
    dispatch_custom(*session_, action("survey"));
    // The action just records the request. The game leaves its scene and the session in the next
    // update, outside the dispatch.
    EXPECT_TRUE(game_->survey_requested());
    recorder_->clear();
    session_->update(0.02f);
    EXPECT_FALSE(game_->survey_requested());
    EXPECT_EQ(game_->scene_index(), -1);
    EXPECT_FALSE(game_->current_scene());
    EXPECT_FALSE(session_->game());
    EXPECT_FALSE(bv::has_saved_game(user));
    const auto events = recorder_->events();
    EXPECT_NE(std::find(events.begin(), events.end(), "detach hall"), events.end());
    // The survey is announced last, after the scene was detached, so a subscriber finds the game
    // already gone from the session.
    EXPECT_EQ(events.back(), "survey");
}

TEST_F(Game, ScenarioCompleteIsAnnouncedAfterTheGameLeftTheSession) {
    start(false);
    bool detached_first = false;
    float clock = -1;
    boost::shared_ptr<logic::BaseGame> announced;
    // A registration of its own, since the recorder keeps text and drops the clock and the game.
    // It is declared after the variables its handler captures, so it is destroyed before them.
    logic::PacketActionRegistrator listen(&session_->action_dispatcher());
    listen.register_action(logic::events::scenario_complete, [&](const logic::BaseAction& a) {
        const auto& e = static_cast<const bv::ScenarioCompleteAction&>(a);
        // Read inside the handler, because after the update the session has no game whichever
        // order was used.
        detached_first = !session_->game();
        clock = e.clock;
        announced = e.game;
    });
    dispatch_custom(*session_, action("scenario_complete"));
    EXPECT_EQ(game_->scene_index(), -1);
    // The index is -1 as soon as the action is handled, while the scene stays until the next
    // update. Code that runs in between can see a scene without a valid index.
    EXPECT_TRUE(game_->current_scene());
    session_->update(0.5f);
    EXPECT_TRUE(detached_first);
    EXPECT_EQ(announced, game_);
    EXPECT_FLOAT_EQ(clock, game_->clock());
    EXPECT_TRUE(game_->scenario_complete_requested());
    EXPECT_FALSE(game_->current_scene());
}

// ---- Save format --------------------------------------------------------------------

std::string null_pointer() {
    // The bytes come from write_shared itself, so the expected data follows the stream's own
    // encoding of a null pointer instead of repeating it by hand.
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    orvex::io::OStream os(&buf);
    orvex::io::write_shared(os, boost::shared_ptr<orvex::io::Object>());
    return buf.str();
}

// The game's fields in the given version: marks a and b, index, one action
// stored for "garden" (from version 2), "attic" not auto-loaded (version 4),
// a cache entry "hall" without scene (visited byte from version 1), clock 1.5,
// the music mode "house" (version 5).
Bytes game_bytes(std::uint32_t version, std::uint32_t index = 0, bool visited = false) {
    Bytes b;
    b.u32(version).u32(0).u32(0);
    if (version >= 3) b.raw(null_pointer());
    b.str("root/brisvale/scenario").u32(2).str("a").str("b").u32(index);
    if (version >= 2)
        b.u32(1).str("garden").u32(1).u32(1).u8(1).u32(0).str("show_object").u32(2).str("name").str("x").str("scene_name").str("garden");
    if (version >= 4) b.u32(1).str("attic");
    b.u32(1).str("hall").raw(null_pointer());
    if (version >= 1) b.u8(visited ? 1 : 0);
    // 0x3FC00000 is 1.5 as a 32-bit float: the exponent field is 127, which means a factor of 1,
    // and the top fraction bit adds one half.
    b.raw(null_pointer()).raw(null_pointer()).u32(0x3FC00000).u8(0);
    if (version >= 5) b.str("house");
    return b;
}

// Reads and writes games directly, without a session. The two scenes make 0 and 1 the valid
// indices of the scenario.
class GameFormat : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        write_scenes({"hall", "garden"});
    }
    void read(bv::BrisvaleGame& game, const Bytes& bytes) {
        orvex::test::OpenedInput in(Bytes().header().add(bytes).s);
        // Failures covered by the mask throw out of game.read instead of leaving a half-filled
        // game behind unnoticed.
        in.is.exceptions(orvex::io::file_stream_exceptions);
        game.read(in.is);
    }
};

TEST_F(GameFormat, Version5ReadsAndWritesTheSameBytes) {
    bv::BrisvaleGame game;
    read(game, game_bytes(5));
    EXPECT_EQ(game.scenario_path(), "root/brisvale/scenario");
    EXPECT_EQ(game.global_marks(), (std::set<std::string>{"a", "b"}));
    // An ASSERT, because the next line takes the first stored action for "garden".
    ASSERT_EQ(game.stored_actions().count("garden"), 1u);
    EXPECT_EQ(game.stored_actions().at("garden").front()->params().at("name"), "x");
    EXPECT_EQ(game.no_auto_load(), std::set<std::string>{"attic"});
    EXPECT_FALSE(game.scene_cache().at("hall").visited);
    EXPECT_FLOAT_EQ(game.clock(), 1.5f);
    EXPECT_EQ(game.music_mode(), "house");
    ASSERT_TRUE(game.scenario());
    // The level files of cached scenes and of the current index are registered.
    EXPECT_NE(orvex::popcap::PropertyManagerSelecter::instance()->find("hall"), nullptr);
    const std::string written = orvex::test::write_stream([&](orvex::io::OStream& os) { game.write(os); });
    // Comparing the bytes also covers the fields that have no check above, and their order. The
    // marks are kept sorted, so "a" and "b" come out in the order they were read.
    EXPECT_EQ(written, Bytes().header().add(game_bytes(5)).s);
}

TEST_F(GameFormat, OlderVersionsReadWhatTheyHold) {
    for (std::uint32_t version : {0u, 1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(version);
        bv::BrisvaleGame game;
        // Rules are set beforehand so that the check after reading has something to show: reading
        // must replace them with none, even for versions that hold no such field.
        game.set_difficulty_rules(boost::shared_ptr<bv::GameDifficultRules>(new bv::BVGameDifficultRules(1)));
        read(game, game_bytes(version));
        EXPECT_FALSE(game.difficulty_rules());
        EXPECT_EQ(game.stored_actions().size(), version >= 2 ? 1u : 0u);
        EXPECT_EQ(game.no_auto_load().size(), version >= 4 ? 1u : 0u);
        EXPECT_EQ(game.music_mode(), "") << "no music mode before version 5";
        // Version 0 has no visited byte: every entry counts as visited.
        EXPECT_EQ(game.scene_cache().at("hall").visited, version == 0);
        EXPECT_EQ(game.global_marks().size(), 2u);
        EXPECT_FLOAT_EQ(game.clock(), 1.5f);
    }
}

TEST_F(GameFormat, RulesRoundTrip) {
    bv::BrisvaleGame game;
    game.set_difficulty_rules(boost::shared_ptr<bv::GameDifficultRules>(new bv::BVGameDifficultRules(1)));
    const std::string written = orvex::test::write_stream([&](orvex::io::OStream& os) { game.write(os); });
    // The written text already starts with the header, so it is opened as it is. The fixture's
    // read() would put a second header in front.
    orvex::test::OpenedInput in(written);
    bv::BrisvaleGame back;
    back.read(in.is);
    ASSERT_TRUE(back.difficulty_rules());
    // Checks the value and not just the presence of the rules: those made with 1 must still give
    // the factor 2 after the round trip.
    EXPECT_FLOAT_EQ(bv::difficulty_time_factor(&back), 2.0f);
}

TEST_F(GameFormat, IndexMinusOneIsAGameAfterItsEnd) {
    bv::BrisvaleGame game;
    // 0xFFFFFFFF has all 32 bits set, which reads as -1 in a signed index. It must pass although
    // it is no position in the scenario.
    read(game, game_bytes(4, 0xFFFFFFFFu));
    EXPECT_EQ(game.scene_index(), -1);
}

TEST_F(GameFormat, AnIndexOutsideTheScenarioRejectsTheGame) {
    bv::BrisvaleGame game;
    // With two scenes, 2 is the first index past the end, so this tests the exact boundary.
    EXPECT_THROW(read(game, game_bytes(4, 2)), std::out_of_range);
}

TEST_F(GameFormat, ANewerVersionOrABombedCountIsRefused) {
    {
        bv::BrisvaleGame game;
        EXPECT_ANY_THROW(read(game, game_bytes(6)));
    }
    Bytes bombed;
    // The count claims 0x7FFFFFFF marks, about two thousand million, and no bytes follow it.
    // Reading must throw and leave the set of marks empty.
    bombed.u32(5).u32(0).u32(0).raw(null_pointer()).str("root/brisvale/scenario").u32(0x7FFFFFFF);
    bv::BrisvaleGame game;
    EXPECT_ANY_THROW(read(game, bombed));
    EXPECT_TRUE(game.global_marks().empty());
}

} // namespace
