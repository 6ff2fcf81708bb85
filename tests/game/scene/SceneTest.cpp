// The scene object: its frame steps, delayed and once-only actions, drawing
// order, subscriptions, well-known objects and the mini-game life cycle.
#include "SceneTestSupport.h"

#include "orvex/brisvale/BaseMiniGameSceneObject.h"
#include "orvex/brisvale/BlinksSceneObject.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/ScriptSceneObject.h"
#include "orvex/brisvale/TaskManagers.h"

#include "../actions/ActionsTestSupport.h"

#include <orvex/popcap/LanguageText.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/resources/ResourceManifest.h>
#include <win/crt.h>

#include <stdexcept>

using namespace scene_test;

namespace {

class Scene : public SceneFixture {
protected:
    void SetUp() override {
        // The fixture's own set-up has to come first, because make_world writes into the working
        // folder and registers its files with the selecter made there.
        SceneFixture::SetUp();
        make_world();
    }
    std::vector<std::string> custom() const { return recorder_->only("custom "); }
    // Many delays in the tests are chosen to fit this default frame of 0.2 seconds; changing it
    // changes the frame in which their actions fall due.
    void update(float seconds = 0.2f) { game_->update(seconds); }
};

TEST_F(Scene, DelayedActionsRunWhenDueInListOrder) {
    scene_->add_delayed_action(action("minus_one"), -1.0f);
    scene_->add_delayed_action(action("half"), 0.5f);
    scene_->add_delayed_action(action("zero"), 0.0f);
    // Two frames bring it to exactly 0, which is due.
    scene_->add_delayed_action(action("two_frames"), 0.4f);
    // This frame takes 0.2 off each delay. The actions at -1 and 0 are due and run in list order,
    // while half goes to 0.3 and two_frames to 0.2. The second frame leaves them at 0.1 and 0, and
    // the third brings half below 0.
    update();
    EXPECT_EQ(custom(), (std::vector<std::string>{"custom minus_one", "custom zero"}));
    update();
    EXPECT_EQ(custom(), (std::vector<std::string>{"custom minus_one", "custom zero", "custom two_frames"}));
    update();
    EXPECT_EQ(custom().back(), "custom half");
    EXPECT_TRUE(scene_->delayed_actions().empty());
}

TEST_F(Scene, AZeroDelayAddedWhileDelayedActionsRunRunsInTheSameUpdate) {
    logic::PacketActionRegistrator chain(&session_->action_dispatcher());
    // The handler adds to the list of delayed actions while the scene is still working through it,
    // so the scene's loop must cope with a list that grows under it.
    chain.register_action(logic::events::custom_action, [this](const logic::BaseAction& a) {
        if (static_cast<const logic::CustomActionEvent&>(a).properties.name() == "first")
            scene_->add_delayed_action(action("second"), 0.0f);
    });
    scene_->add_delayed_action(action("first"), 0.0f);
    update();
    EXPECT_EQ(custom(), (std::vector<std::string>{"custom first", "custom second"}));
}

// Each run queues the action again with no delay, so without a cap the first update would not end.
// The cap holds for one update: the action left over stays in the list, and the next update runs
// the full number again.
TEST_F(Scene, ASelfRequeuingActionStopsAtTheCapAndTheNextUpdateGoesOn) {
    int runs = 0;
    logic::PacketActionRegistrator loop(&session_->action_dispatcher());
    loop.register_action(logic::events::custom_action, [&](const logic::BaseAction& a) {
        if (static_cast<const logic::CustomActionEvent&>(a).properties.name() != "again") return;
        ++runs;
        scene_->add_delayed_action(action("again"), 0.0f);
    });
    scene_->add_delayed_action(action("again"), 0.0f);
    update();
    EXPECT_EQ(runs, bv::BrisvaleScene::max_delayed_dispatches);
    EXPECT_EQ(scene_->delayed_actions().size(), 1u);
    update();
    EXPECT_EQ(runs, 2 * bv::BrisvaleScene::max_delayed_dispatches);
}

TEST_F(Scene, NothingMovesWhileResourcesLoad) {
    LoadingGate gate;
    auto object = add("vase", 1);
    scene_->add_delayed_action(action("later"), 0.3f);
    scene_->schedule_removal(object);
    gate.close();
    // Two frames make 0.4 seconds, more than the delay of 0.3, so the action would have run if
    // time had counted while the gate was closed. The removal has to wait in the same way.
    update();
    update();
    EXPECT_TRUE(custom().empty());
    EXPECT_FLOAT_EQ(scene_->delayed_actions().front().delay, 0.3f);
    EXPECT_EQ(object->scene(), scene_.get());
    EXPECT_FALSE(scene_->is_started());
    gate.open();
    // The first frame after loading does all the held-back work at once: it starts the scene,
    // takes the object out and counts its own 0.2 off the delay, which leaves 0.1.
    update();
    EXPECT_TRUE(scene_->is_started());
    EXPECT_EQ(object->scene(), nullptr);
    EXPECT_FLOAT_EQ(scene_->delayed_actions().front().delay, 0.1f);
}

TEST_F(Scene, OnceOnlyActionsAreKnownByTheirPropBase) {
    const auto first = action("show_object", {{"prop_base", "a/b"}});
    const auto same = action("hide_object", {{"prop_base", "a/b"}});
    // An action without a prop_base has no key to be remembered by, so marking it gives false and
    // stores nothing. For the others true means marked for the first time, and the action's type
    // plays no part: show_object and hide_object share the key a/b.
    EXPECT_FALSE(scene_->mark_executed_once(action("x")));
    EXPECT_FALSE(scene_->was_executed_once(first));
    EXPECT_TRUE(scene_->mark_executed_once(first));
    EXPECT_TRUE(scene_->was_executed_once(same));
    EXPECT_FALSE(scene_->mark_executed_once(same));
    EXPECT_EQ(scene_->executed_once(), (std::set<std::string>{"a/b"}));
}

TEST_F(Scene, DrawingOrderIsStableByDeepLevelAndFollowsChanges) {
    // Objects of equal level keep the order in which they were added, so a, c and e, all at 5,
    // stay in that order behind b (1) and d (3).
    auto a = add("a", 5), b = add("b", 1), c = add("c", 5), d = add("d", 3), e = add("e", 5);
    EXPECT_EQ(drawing_order(), (std::vector<std::string>{"b", "d", "a", "c", "e"}));
    // Raised to its successor's level it stays; above it, it goes after every
    // object not above the new value.
    d->set_deep_level(5);
    EXPECT_EQ(drawing_order(), (std::vector<std::string>{"b", "d", "a", "c", "e"}));
    d->set_deep_level(6);
    EXPECT_EQ(drawing_order(), (std::vector<std::string>{"b", "a", "c", "e", "d"}));
    // From 1 to 4, b is still not above its successor a (5), so it keeps its place.
    b->set_deep_level(4);
    EXPECT_EQ(drawing_order(), (std::vector<std::string>{"b", "a", "c", "e", "d"}));
    // No other object is at or below 0, so e goes to the very front.
    e->set_deep_level(0);
    EXPECT_EQ(drawing_order(), (std::vector<std::string>{"e", "b", "a", "c", "d"}));
    scene_->remove_object(c.get());
    EXPECT_EQ(drawing_order(), (std::vector<std::string>{"e", "b", "a", "d"}));
    // An object outside the order changes nothing.
    bv::MaterialSceneObject stranger("x", 0);
    scene_->reorder_object(&stranger);
    EXPECT_EQ(drawing_order(), (std::vector<std::string>{"e", "b", "a", "d"}));
}

TEST_F(Scene, DetachAndAttachLeaveOneSubscriptionPerEvent) {
    logic::ActionDispatcher& dispatcher = session_->action_dispatcher();
    namespace ev = logic::events;
    // Only the scene listens to these.
    const std::vector<const logic::ActionId*> own = {&ev::take_object, &ev::draw_input_masks,
                                                     &ev::make_psd_from_scene, &ev::glue_scene_objects,
                                                     &ev::make_scene_objects_name_html, &ev::reread_layer_positions};
    const std::size_t clicks = dispatcher.handler_count(ev::click_material_object);
    const std::size_t customs = dispatcher.handler_count(ev::custom_action);
    // Two rounds show that the counts do not creep up with each visit. A subscription left behind
    // by detaching, or made twice by attaching, would show as a wrong count in one of them.
    for (int visit = 0; visit < 2; ++visit) {
        session_->detach_game();
        for (const auto* id : own) EXPECT_EQ(dispatcher.handler_count(*id), 0u);
        // The recorder listens to clicks as well and keeps its subscription, so the count falls by
        // exactly one, the scene's own.
        EXPECT_EQ(dispatcher.handler_count(ev::click_material_object), clicks - 1);
        session_->attach_game(game_, 0);
        for (const auto* id : own) EXPECT_EQ(dispatcher.handler_count(*id), 1u);
        EXPECT_EQ(dispatcher.handler_count(ev::click_material_object), clicks);
        EXPECT_EQ(dispatcher.handler_count(ev::custom_action), customs);
    }
}

TEST_F(Scene, TheInputHandlerComesAndGoesWithTheGame) {
    // This pointer keeps the handler alive after the scene has let go of it. That makes it
    // possible to check that its link back to the scene is cleared and does not dangle.
    const auto handler = scene_->input_handler();
    ASSERT_TRUE(boost::dynamic_pointer_cast<bv::BrisvaleSceneInputHandler>(handler));
    EXPECT_EQ(handler->scene(), scene_.get());
    session_->detach_game();
    game_->remove_object(scene_.get());
    EXPECT_FALSE(scene_->input_handler());
    EXPECT_EQ(handler->scene(), nullptr);
}

TEST_F(Scene, WellKnownObjectsAreRememberedAndForgotten) {
    auto marks = boost::make_shared<bv::KeyHolderSceneObject>();
    auto groups = boost::make_shared<bv::ItemsByNameGroupManagerSceneObject>();
    auto blinks = boost::make_shared<bv::BlinksSceneObject>();
    auto script = boost::make_shared<bv::ScriptSceneObject>();
    // The place of this file decides the name expected below: under the folder of the hall scene,
    // and without its ending, it is sub_scenes/objects/vase. The file has no content.
    write_file("data/objects/hall/sub_scenes/objects/vase.png", "");
    // The fixture's resources object goes out first, so that the one added below is the only one
    // the scene can remember.
    scene_->remove_object(resources_.get());
    auto resources = boost::make_shared<bv::SceneResourcesObject>();
    for (const logic::BaseSceneObjectPtr& o : std::vector<logic::BaseSceneObjectPtr>{marks, groups, blinks, script, resources})
        scene_->add_object(o);
    EXPECT_EQ(scene_->marks_object().lock(), marks);
    EXPECT_EQ(scene_->items_by_name_group_manager(), groups);
    EXPECT_EQ(scene_->blinks(), blinks);
    EXPECT_EQ(scene_->scene_resources(), resources);
    ASSERT_EQ(scene_->script_objects_count(), 1u);
    EXPECT_EQ(scene_->script_object_at(0), script);
    try {
        scene_->script_object_at(1);
        // Reached only if the call did not throw. An exception of another type would pass the
        // catch below and fail the test too, and the message has to match to the letter.
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
    auto vase = add("vase", 1);
    vase->set_objects_folder("objects");
    // The vase must leave while the resources object is still in the scene, because that object is
    // where the name to unload is noted down.
    scene_->remove_object(vase.get());
    EXPECT_EQ(resources->unloaded_names(), (std::set<std::string>{"sub_scenes/objects/vase"}));
    for (const logic::BaseSceneObjectPtr& o : std::vector<logic::BaseSceneObjectPtr>{marks, groups, blinks, script, resources})
        scene_->remove_object(o.get());
    EXPECT_TRUE(scene_->marks_object().expired());
    EXPECT_FALSE(scene_->items_by_name_group_manager());
    EXPECT_FALSE(scene_->blinks());
    EXPECT_FALSE(scene_->scene_resources());
    EXPECT_EQ(scene_->script_objects_count(), 0u);
}

class Tracing : public bv::BVSceneObject {
public:
    // The log is borrowed, not owned. It belongs to the fixture, which releases the scene and its
    // objects in TearDown, before its own members go.
    explicit Tracing(Log* log) : log_(log) {}
    void on_start() override { log_->push_back("start"); }
    void on_resources_loaded() override { log_->push_back("loaded"); }

private:
    Log* log_;
};

TEST_F(Scene, AnObjectJoiningAStartedSceneIsSetUpAtOnceAndNotStarted) {
    update();
    ASSERT_TRUE(scene_->is_started());
    // The loaded call comes from within add_object, before any further frame. The start call
    // belongs to the scene's own start, which is over, so the late object does not get it, not
    // even with the next update.
    scene_->add_object(boost::make_shared<Tracing>(&log_));
    EXPECT_EQ(log_, (std::vector<std::string>{"loaded"}));
    update();
    EXPECT_EQ(log_, (std::vector<std::string>{"loaded"}));
}

TEST_F(Scene, AttachReadsParamsExitsAndHintActionsAndDetachDropsThem) {
    // The level data is read while attaching, so the scene is detached before the file is replaced
    // and attached again afterwards. Between the two it has no params, and visit_once falls back
    // to true.
    session_->detach_game();
    write_level("hall",
                "<params visit_once=\"false\"><exit_rects rects=\"door\"><door exit_to_scene=\"garden\"/></exit_rects>"
                "</params><stored_actions><on_hint actions=\"show_object_1\"><show_object_1 name=\"key\"/></on_hint>"
                "</stored_actions>");
    EXPECT_TRUE(scene_->visit_once());
    session_->attach_game(game_, 0);
    EXPECT_FALSE(scene_->visit_once());
    ASSERT_TRUE(scene_->params());
    EXPECT_EQ(scene_->params()->properties_name(), "root/scenes/hall/params");
    EXPECT_EQ(scene_->exit_rects_holder().exit_to_scene("door"), "garden");
    ASSERT_EQ(scene_->hint_actions().size(), 1u);
    // The element is called show_object_1, yet the action's name is show_object: the number only
    // tells entries in the list apart.
    EXPECT_EQ(scene_->hint_actions().front()->name(), "show_object");
    // A later edit of the level data reaches the member.
    orvex::popcap::PopCapPropertyHolder("root/scenes/hall/params", "hall")
        .find_or_create_property("visit_once", "")
        ->set_value("true");
    EXPECT_TRUE(scene_->visit_once());
    session_->detach_game();
    EXPECT_FALSE(scene_->params());
    EXPECT_TRUE(scene_->exit_rects_holder().exit_names().empty());
    // Not everything goes with the detach. The params and the exits are emptied, but the hint
    // actions stay in the scene.
    EXPECT_EQ(scene_->hint_actions().size(), 1u);
}

TEST_F(Scene, InDesignModeAttachListensToUserDefinedCommandsAndReadsTheirActions) {
    session_->detach_game();
    // Design mode has to be on before the scene is attached, since attaching is when the extra
    // file is registered and the command subscribed to.
    actions_test::DesignMode design;
    write_file("xml/user_defined.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><common>"
                                       "<user_defined_actions actions=\"show_object\"><show_object name=\"x\"/>"
                                       "</user_defined_actions></common></root>\n");
    session_->attach_game(game_, 0);
    EXPECT_TRUE(selecter_->find("user_defined"));
    EXPECT_EQ(session_->action_dispatcher().handler_count(logic::events::user_defined), 1u);
    ASSERT_EQ(scene_->user_defined_actions().size(), 1u);
    EXPECT_EQ(scene_->user_defined_actions().front()->name(), "show_object");
    // Cleared so that the list below holds only what the command itself sends.
    recorder_->events.clear();
    session_->action_dispatcher().dispatch(logic::BaseAction(logic::events::user_defined));
    EXPECT_EQ(recorder_->only("custom"), (std::vector<std::string>{"custom show_object name=x action_delay=0.00"}));
    // The fallback value absent would come back if nothing had stored the property, so this tells
    // a written false from a missing one.
    EXPECT_EQ(orvex::popcap::PopCapPropertyHolder("root/common/params", orvex::popcap::common_property_manager_id)
                  .property("visit_once", "absent"),
              "false");
    session_->detach_game();
    EXPECT_EQ(session_->action_dispatcher().handler_count(logic::events::user_defined), 0u);
    EXPECT_EQ(scene_->user_defined_actions().size(), 1u);
}

TEST_F(Scene, RandomTextKeysDrawFromTheNumbersThatExist) {
    write_file("skin.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root/>\n");
    write_file("xml_en/en.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><hints hint_1=\"a\" "
                                "hint_2=\"b\" hint_3=\"c\" hint_5=\"e\"/></root>\n");
    orvex::popcap::set_skin_document_path("skin.xml");
    orvex::popcap::set_language_text_path("xml_en/en.xml");
    Sexy::ResourceManager resources;
    orvex::popcap::create_skin(&resources);
    // A fixed seed gives the same draws in each run. With three keys to choose from, 60 even draws
    // are also far more than enough to meet each of them.
    win::crt::srand(7);
    std::set<std::string> drawn;
    for (int i = 0; i < 60; ++i) drawn.insert(bv::random_text_key("root/hints", "hint"));
    // The skin and the language texts outlive a test, so they are put back here. Otherwise the
    // test of the first-number fallback below could find these hints. The skin also has to go
    // before the resource manager on the stack that it was made with.
    orvex::popcap::destroy_skin();
    orvex::popcap::detail::reset_language_texts();
    orvex::popcap::set_skin_document_path("");
    orvex::popcap::set_language_text_path("");
    // The count stops at the first missing number.
    EXPECT_EQ(drawn, (std::set<std::string>{"root/hints/@hint_1", "root/hints/@hint_2", "root/hints/@hint_3"}));
}

TEST_F(Scene, TheDialogControlIsShownWithANormalCursor) {
    scene_->dialog_manager().push_dialog("root/scenes/hall/dialogs/hello", "hall");
    update();
    // The whole list of events is compared, so the cursor must be set before the control is
    // attached, and no other recorded event may come with them.
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{"cursor normal", "attach_control 2 0"}));
}

TEST_F(Scene, RandomTextKeysFallBackToTheFirstNumber) {
    EXPECT_EQ(bv::random_text_key("root/hints", "hint"), "root/hints/@hint_1");
    // An empty entry still counts as one, so the text begins with the separator. The separator
    // stands between entries only and does not follow the last.
    EXPECT_EQ(bv::join_list({"", "b", "c"}), "; b; c");
    EXPECT_EQ(bv::join_list({}), "");
    EXPECT_EQ(bv::mini_game_block_name("pipes"), "mini_game_pipes");
}

// ---- Mini-games ---------------------------------------------------------------------------

class MiniGames : public Scene {
protected:
    void SetUp() override {
        // Scene::SetUp is passed over on purpose: it would build a world with an empty level, and
        // these tests need the mini-game data given below.
        SceneFixture::SetUp();
        // Boards take the content's size; a board of no area would close at once.
        orvex::popcap::set_content_dimensions(80, 60);
        make_world("<mini_games><pipes><on_leave actions=\"left\"><left/></on_leave></pipes>"
                   "<tower attached_mini_game_type=\"default\" attached_mini_game_name=\"sky\">"
                   "<on_complete actions=\"done\"><done/></on_complete></tower></mini_games>");
    }
    void TearDown() override {
        // The world is taken down first, while its boards still have an area. The shared size goes
        // back to 0 by 0 only when no game is left to use it.
        SceneFixture::TearDown();
        orvex::popcap::set_content_dimensions(0, 0);
    }
    boost::shared_ptr<bv::BaseMiniGameSceneObject> start(const std::string& name) {
        dispatch(action("start_mini_game", {{"type", "default"}, {"name", name}}));
        // The result is whatever game is active after the dispatch. If the start was ignored, that
        // is the game that was running before.
        return scene_->active_mini_game();
    }
    bool in_scene(const boost::shared_ptr<bv::BaseMiniGameSceneObject>& game) const {
        return game && game->scene() == scene_.get();
    }
    // Plays the running opening or closing picture to its end, as the game
    // screen would.
    static void play_fade(const boost::shared_ptr<bv::BaseMiniGameSceneObject>& game) {
        if (const auto picture = game->control_renderable()) picture->on_update(1.0f);
    }
};

TEST_F(MiniGames, ALeftGameIsParkedWithItsBlockAndResumedByName) {
    const auto game = start("pipes");
    ASSERT_TRUE(in_scene(game));
    EXPECT_EQ(scene_->mini_game_name(), "pipes");
    play_fade(game);
    // This update only enters the block and does not count towards its time. The next ones add 10,
    // 1 and 1 seconds, which gives the 12 checked after the game has left.
    update(10.0f);
    EXPECT_TRUE(scene_->skipable_blocks().is_entered("mini_game_pipes"));
    update(10.0f);
    game->set_leave(true);
    update(1.0f);
    // The closing picture keeps the game until it has played.
    EXPECT_TRUE(game->is_closing());
    EXPECT_TRUE(in_scene(game));
    play_fade(game);
    update(1.0f);
    EXPECT_FALSE(scene_->active_mini_game());
    EXPECT_FALSE(in_scene(game));
    EXPECT_EQ(scene_->parked_mini_games().at("pipes"), game);
    // Leaving takes two updates, one to begin closing and one to park the game, but the on_leave
    // action is sent once.
    EXPECT_EQ(custom(), (std::vector<std::string>{"custom start_mini_game name=pipes", "custom left action_delay=0.00"}));
    EXPECT_FALSE(scene_->skipable_blocks().is_entered("mini_game_pipes"));
    EXPECT_FLOAT_EQ(scene_->skipable_blocks().blocks().at("mini_game_pipes").elapsed, 12.0f);

    EXPECT_EQ(start("pipes"), game);
    EXPECT_TRUE(in_scene(game));
    // The flag has to be cleared on the way back in, or the next update would make the resumed
    // game leave again.
    EXPECT_FALSE(game->is_leave());
    EXPECT_TRUE(scene_->parked_mini_games().empty());
    // Entered again at the next update, the block goes on from its elapsed time.
    update(5.0f);
    EXPECT_TRUE(scene_->skipable_blocks().is_entered("mini_game_pipes"));
    // As before, the update that enters the block adds nothing, so only this one counts: 12 + 5 =
    // 17.
    update(5.0f);
    EXPECT_FLOAT_EQ(scene_->skipable_blocks().blocks().at("mini_game_pipes").elapsed, 17.0f);
}

TEST_F(MiniGames, ACompleteGameClosesItsBlockAfterItsBoardAndHandsOverToItsSuccessor) {
    const auto game = start("tower");
    play_fade(game);
    update();
    EXPECT_TRUE(scene_->skipable_blocks().is_entered("mini_game_tower"));
    // Completion takes two updates. The first makes the successor sky and starts the closing
    // picture, so both games are in the scene; the second, after the picture, removes tower, moves
    // sky into the active place and empties the place for the next game.
    game->set_complete(true);
    update();
    // The successor is made at once; the closing board keeps the game.
    const auto next = scene_->next_mini_game();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->name(), "sky");
    EXPECT_TRUE(in_scene(next));
    EXPECT_EQ(scene_->active_mini_game(), game);
    play_fade(game);
    update();
    EXPECT_FALSE(in_scene(game));
    EXPECT_EQ(scene_->active_mini_game(), next);
    EXPECT_FALSE(scene_->next_mini_game());
    // A completed game's block is deleted, whereas a game that was only left keeps its block and
    // the elapsed time for its return.
    EXPECT_EQ(scene_->skipable_blocks().blocks().count("mini_game_tower"), 0u);
    EXPECT_TRUE(scene_->parked_mini_games().empty());
    EXPECT_EQ(custom().back(), "custom done action_delay=0.00");
}

TEST_F(MiniGames, SkippingTheMiniGameBlockCompletesIt) {
    const auto game = start("pipes");
    play_fade(game);
    update(1.0f);
    // A block of another name must not touch the running game, and no skipped event is recorded
    // for it, as the list checked below shows.
    dispatch(action("skip_block", {{"name", "mini_game_other"}, {"forced", "true"}}));
    EXPECT_FALSE(game->is_complete());
    dispatch(action("skip_block", {{"name", "mini_game_pipes"}, {"forced", "true"}}));
    EXPECT_TRUE(game->is_complete());
    EXPECT_EQ(recorder_->only("skipped"), (std::vector<std::string>{"skipped mini_game_pipes"}));
    update();
    play_fade(game);
    update();
    EXPECT_FALSE(scene_->active_mini_game());
    // A skipped game counts as completed, so it is gone for good and not parked for a later start.
    EXPECT_TRUE(scene_->parked_mini_games().empty());
}

TEST_F(MiniGames, AStartWhileOneIsActiveDoesNothing) {
    const auto game = start("pipes");
    // The helper hands back the active game, so getting the same pointer means that no second game
    // took its place. The name check shows that the refused start did not leave its own name
    // behind either.
    EXPECT_EQ(start("other"), game);
    EXPECT_EQ(scene_->mini_game_name(), "pipes");
}

} // namespace
