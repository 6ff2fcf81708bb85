// The scene's input handler without an item in hand: hover and cursor
// choice, exits against objects, presses handled by the interface, the
// miss-click rules, dragging with the 20-pixel rule, the disable counters
// and the permanent cursor.
#include "SceneTestSupport.h"

#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/FlyBackRenderables.h"
#include "orvex/brisvale/TakeableSceneObject.h"
#include "orvex/brisvale/TaskManagers.h"

#include <functional>
#include <limits>

using namespace scene_test;

namespace {

// An inventory item whose conditions refuse the take.
class Refusing : public bv::InventoryItemSceneObject {
public:
    using InventoryItemSceneObject::InventoryItemSceneObject;
    bool can_take() const override { return false; }
};

// Counts miss clicks where the base class would play them, so tests can compare numbers.
class CountingHandler : public bv::BrisvaleSceneInputHandler {
public:
    void play_miss_click() override { ++misses; }
    int misses = 0;
};

class CountingScene : public bv::BrisvaleScene {
public:
    using BrisvaleScene::BrisvaleScene;
    // The scene makes its own handler, so this override is how the counting one gets in.
    boost::shared_ptr<logic::BaseInputHandler> create_input_handler() override {
        return boost::make_shared<CountingHandler>();
    }
};

class Input : public SceneFixture {
protected:
    // The cast in misses is unchecked and relies on every scene of this fixture coming from here.
    boost::shared_ptr<bv::BrisvaleScene> create_scene() override { return boost::make_shared<CountingScene>("hall"); }
    int misses() { return static_cast<CountingHandler&>(handler()).misses; }
    // The flag says whether the interface has already taken the event; it has the same meaning for
    // presses and releases.
    void move(int x, int y, bool handled = false) { handler().set_position({x, y}, handled); }
    void press(bool handled = false) { handler().on_select_press(handled); }
    void release(bool handled = false) { handler().on_select_release(handled); }
    // The move comes first because a press carries no position and acts at the one last set.
    void click(int x, int y) {
        move(x, y);
        press();
        release();
    }
    std::vector<std::string> cursors() const { return recorder_->only("cursor "); }
    // The value is passed twice: as the default it serves a property that is created now, and
    // set_value changes one that already exists. The handler picks it up at a later move, without
    // a reload.
    void set_exit(const std::string& name, const std::string& value) {
        orvex::popcap::PopCapPropertyHolder("root/scenes/hall/params/exit_rects/door", "hall")
            .find_or_create_property(name, value)
            ->set_value(value);
    }
};

TEST_F(Input, HoverTellsObjectsWhenTheCursorComesAndGoes) {
    make_world();
    add("low", 1, {0, 0}, {10, 10});
    add("high", 2, {5, 5}, {10, 10})->set_cursor("hand");
    // The first two moves stay on the low object, so it is told once. The point 7, 7 lies in both
    // rectangles, and the one with the higher second argument wins.
    move(2, 2);
    move(3, 3);
    move(7, 7);
    move(50, 50);
    EXPECT_EQ(log_, (Log{"over low", "leave low", "over high", "leave high"}));
    // A cursor is sent only when it changes: the low object and the empty ground both use the
    // normal one, so four moves send three cursors.
    EXPECT_EQ(cursors(), (std::vector<std::string>{"cursor normal", "cursor hand", "cursor normal"}));
    // A move the interface handled forgets the hovered object untold.
    move(7, 7);
    log_.clear();
    // The object gets no leave message, and the cursor name is forgotten with it. The next
    // unhandled move therefore tells the same object again that the cursor is over it.
    move(7, 7, true);
    EXPECT_FALSE(handler().hovered_object());
    EXPECT_EQ(handler().current_cursor(), "");
    move(8, 8);
    EXPECT_EQ(log_, (Log{"over high"}));
}

TEST_F(Input, AnOpenExitWinsOverTheObjectBeneathAClosedOneIsAbsentAnOpenContainerHidesExits) {
    make_world("<params><exit_rects rects=\"door\"><door exit_to_scene=\"garden\" change_scene_effect=\"fade\" "
               "position=\"0; 0\" dimensions=\"100; 100\" actions=\"creak\"><creak/></door></exit_rects></params>");
    add("vase", 1, {10, 10}, {20, 20});
    move(15, 15);
    EXPECT_EQ(handler().hovered_exit(), "door");
    EXPECT_EQ(handler().current_cursor(), "exit_scene_door");
    EXPECT_TRUE(log_.empty());
    press();
    release();
    // The exit's actions at once, the change of scene at the next update; no
    // object took the press, so it counts as a miss.
    EXPECT_EQ(recorder_->only("custom"), (std::vector<std::string>{"custom creak action_delay=0.00"}));
    EXPECT_EQ(recorder_->only("lb_down"), (std::vector<std::string>{"lb_down -"}));
    EXPECT_EQ(misses(), 1);
    // The release goes to the object under the cursor.
    EXPECT_EQ(log_, (Log{"up vase"}));
    log_.clear();
    // Until this update only the exit's own action has been sent; the change of scene comes
    // second.
    game_->update(0.1f);
    ASSERT_EQ(recorder_->only("custom").size(), 2u);
    EXPECT_EQ(recorder_->only("custom").back().rfind("custom change_scene name=garden effect=fade", 0), 0u);

    // With its condition false the exit no longer covers the vase, which gets the hover and the
    // press instead.
    set_exit("conditions", "false");
    move(200, 200);
    move(15, 15);
    EXPECT_EQ(handler().hovered_exit(), "");
    EXPECT_EQ(handler().current_cursor(), "normal");
    press();
    EXPECT_EQ(log_, (Log{"over vase", "down vase"}));

    // The condition is cleared so that the exit is open again, and only the open container can
    // account for its absence below.
    set_exit("conditions", "");
    auto fader = boost::make_shared<bv::ContainerFaderSceneObject>();
    scene_->add_object(fader);
    fader->set_container_name("chest");
    move(200, 200);
    log_.clear();
    move(16, 16);
    EXPECT_EQ(handler().hovered_exit(), "");
    press();
    EXPECT_EQ(log_, (Log{"over vase", "down vase"}));
    // An empty name means that no container is open. The door then takes the hover from the vase
    // at the very next move, although the cursor never left either of them.
    fader->set_container_name("");
    move(17, 17);
    EXPECT_EQ(handler().hovered_exit(), "door");
    EXPECT_EQ(log_.back(), "leave vase");
}

TEST_F(Input, AHandledPressReachesOnlyObjectsAboveTheInterfaceAndSendsNothing) {
    make_world();
    add("below", 1, {0, 0}, {10, 10});
    // The render layer lifts this object above the interface, which is why a press the interface
    // has handled still reaches it and not the other one.
    add("above", 2, {20, 0}, {10, 10})->set_render_layer(2);
    move(5, 5);
    press(true);
    move(25, 5);
    press(true);
    EXPECT_EQ(log_, (Log{"over below", "leave below", "over above", "down above"}));
    EXPECT_TRUE(recorder_->only("lb_down").empty());
    EXPECT_EQ(misses(), 0);
    // The object was told of the press but is not kept as the pressed one, so the handled release
    // that follows finds nobody to tell.
    EXPECT_FALSE(handler().pressed_object());
    // Its release without a pressed object is not the scene's.
    release(true);
    EXPECT_EQ(log_.back(), "down above");
}

TEST_F(Input, AMissClickSoundsUnlessThePressAchievedSomething) {
    make_world();
    // These three decide whether an item is wanted. They have to be in the scene before the first
    // update, when they are looked up.
    auto by_name = boost::make_shared<bv::NecessaryObjectsByNameSceneObject>();
    auto by_type = boost::make_shared<bv::NecessaryObjectsByTypeSceneObject>();
    auto by_contour = boost::make_shared<bv::NecessaryObjectsByContourSceneObject>();
    for (const logic::BaseSceneObjectPtr& o : std::vector<logic::BaseSceneObjectPtr>{by_name, by_type, by_contour})
        scene_->add_object(o);
    // A row builds its object at the given x and states how many misses one click costs and
    // whether the object is told of the press. The two are independent: a plain object is told and
    // still counts as a miss.
    struct Row {
        const char* what;
        std::function<void(int x)> make;
        int misses;
        bool reaches = true;
    };
    // An object achieves something if its state has actions, if it is an item wanted at the moment
    // or one that can be taken, or if it is named as the container's fader, which here is an
    // ordinary test object with that name.
    const std::vector<Row> rows = {
        {"ground", [](int) {}, 1, false},
        {"object without actions", [&](int x) { add("plain", 1, {x, 0}); }, 1},
        {"state with actions", [&](int x) { add("lever", 1, {x, 0})->set_state_actions("normal", {action("pull")}); }, 0},
        {"busy object",
         [&](int x) {
             // The lever above shows that actions alone prevent a miss. Here the running rotation
             // makes the wheel busy, so the press does not reach it and its actions do not count.
             auto o = add("wheel", 1, {x, 0});
             o->set_state_actions("normal", {action("turn")});
             scene_->rotations().add(o, 2.0f, {0.0f, 0.0f}, 10.0f);
         },
         1, false},
        {"container fader", [&](int x) { add("container/fader", 1, {x, 0}); }, 0},
        {"wanted by name",
         [&](int x) {
             add<Logged<bv::ItemByNameSceneObject>>("key", 1, {x, 0});
             // A list of one entry, the key queued for it at the first update.
             for (const auto& [type, key, value] : {std::tuple<const char*, const char*, const char*>{
                                                        "task_list_size", "size", "1"},
                                                    {"push_item_in_task", "name", "key"}}) {
                 orvex::popcap_game::NamedProperties custom(type);
                 custom.set_param(key, value);
                 game_->action_dispatcher()->dispatch(logic::CustomActionEvent(custom));
             }
         },
         0},
        {"unwanted by name", [&](int x) { add<Logged<bv::ItemByNameSceneObject>>("spoon", 1, {x, 0}); }, 1},
        {"wanted by type",
         [&](int x) {
             add<Logged<bv::ItemByTypeSceneObject>>("coin_1", 1, {x, 0})->set_type_name("coin");
             // A second coin away from the clicks keeps the kind open after the take.
             add<Logged<bv::ItemByTypeSceneObject>>("coin_2", 1, {x, 700})->set_type_name("coin");
             // The scenario starts the kind: the manager counts its items.
             orvex::popcap_game::NamedProperties start("items_by_type_task");
             start.set_param("name", "coin");
             game_->action_dispatcher()->dispatch(logic::CustomActionEvent(start));
         },
         0},
        {"unwanted by type",
         [&](int x) { add<Logged<bv::ItemByTypeSceneObject>>("shell_1", 1, {x, 0})->set_type_name("shell"); }, 1},
        {"wanted by contour",
         [&](int x) {
             add<Logged<bv::ItemByContourSceneObject>>("ghost", 1, {x, 0});
             // Queued items enter the list whatever their contour group.
             orvex::popcap_game::NamedProperties push("push_item_in_task");
             push.set_param("name", "ghost");
             game_->action_dispatcher()->dispatch(logic::CustomActionEvent(push));
         },
         0},
        {"unwanted by contour", [&](int x) { add<Logged<bv::ItemByContourSceneObject>>("shade", 1, {x, 0}); }, 1},
        {"takeable inventory item", [&](int x) { add<Logged<bv::InventoryItemSceneObject>>("map", 1, {x, 0}); }, 0},
        {"inventory item not takeable",
         [&](int x) { add<Logged<Refusing>>("rope", 1, {x, 0}); }, 1},
    };
    // Each row has its own column, 20 pixels wide: row 3 builds at x = 60 and is clicked at 65.
    // All are built before the update, so the queued task events and the lookup are done before
    // the first click.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].make(20 * static_cast<int>(i));
    // The task managers are looked up at the first update.
    game_->update(0.1f);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].what);
        // The counter runs on through all rows, so each one is judged by the difference.
        const int before = misses();
        log_.clear();
        // Clearing the recorder lets the check below count the button message of this row alone.
        // It is sent once for every click, even on bare ground.
        recorder_->events.clear();
        click(20 * static_cast<int>(i) + 5, 5);
        EXPECT_EQ(misses() - before, rows[i].misses);
        const bool reached = std::find_if(log_.begin(), log_.end(), [](const std::string& e) {
                                 return e.rfind("down ", 0) == 0;
                             }) != log_.end();
        EXPECT_EQ(reached, rows[i].reaches);
        EXPECT_EQ(recorder_->only("lb_down").size(), 1u);
        if (!rows[i].reaches) EXPECT_FALSE(handler().pressed_object());
    }
}

TEST_F(Input, ADraggedObjectDropsAtTwentyPixelsFromThePress) {
    make_world();
    auto plate = add<Logged<bv::ObjectInHandSceneObject>>("plate", 1, {100, 100}, {20, 20});
    // Without place-back every drop moves the object, so each row reads its start anew: 100, 100,
    // then 112, 115, then 124, 131.
    plate->set_place_back(false);
    struct Row {
        int dx, dy;
        bool kept;
    };
    // The distance is measured in a straight line and 20 itself already drops: 12, 15 gives 144 +
    // 225 = 369, below 400, and stays in hand, while 12, 16 gives exactly 400 and drops. A shorter
    // move is taken as a click that picks the object up.
    for (const Row& row : std::vector<Row>{{12, 15, true}, {12, 16, false}, {0, 0, true}, {-20, 0, false}}) {
        SCOPED_TRACE(std::to_string(row.dx) + "," + std::to_string(row.dy));
        const Point start = plate->position();
        // The grip is 10 pixels inside the object, and the picture moves by the cursor's own
        // distance, so the object does not jump to the cursor.
        const Point at{start.x + 10, start.y + 10};
        move(at.x, at.y);
        press();
        ASSERT_EQ(handler().object_in_hand(), plate);
        EXPECT_EQ(plate->state(), "in_hand");
        // The largest depth there is keeps the object in hand in front of the others.
        EXPECT_EQ(plate->renderable()->depth(), std::numeric_limits<std::int32_t>::max());
        move(at.x + row.dx, at.y + row.dy);
        EXPECT_EQ(plate->renderable()->position(), (Point{start.x + row.dx, start.y + row.dy}));
        EXPECT_EQ(handler().current_cursor(), "active_object");
        release();
        EXPECT_EQ(handler().object_in_hand() != nullptr, row.kept);
        if (row.kept) {
            // The next press drops it where it is.
            press();
            release();
            EXPECT_FALSE(handler().object_in_hand());
        }
        // Without place-back the object stays where it was dropped.
        EXPECT_EQ(plate->position(), (Point{start.x + row.dx, start.y + row.dy}));
        EXPECT_TRUE(plate->position_changed());
        EXPECT_EQ(plate->state(), "normal");
    }
    EXPECT_EQ(misses(), 0);
    // Only the pictures of its states, below the interface; no flight.
    EXPECT_TRUE(recorder_->only("renderable 2").empty());
}

class Sticky : public Logged<bv::ObjectInHandSceneObject> {
public:
    using Logged::Logged;
    // The old value is compared before it is raised, so the first use returns false and keeps the
    // object in hand, and later ones return true and let it go.
    bool use() override { return uses++ > 0; }
    int uses = 0;
};

TEST_F(Input, AnObjectThatStaysInHandIgnoresTheNextReleaseAndAPlacedBackOneFlies) {
    make_world();
    auto plate = add<Sticky>("plate", 1, {100, 100}, {20, 20});
    plate->set_place_back(true);
    move(110, 110);
    press();
    // A move of 30, 30 is about 42 pixels, well over the limit, so the release below counts as a
    // drop and tries the object's use.
    move(140, 140);
    // Its use keeps it in hand; the next press tries again and its release
    // does not.
    release();
    EXPECT_EQ(handler().object_in_hand(), plate);
    press();
    release();
    EXPECT_FALSE(handler().object_in_hand());
    // One use came from the first release and one from the second press. A third would mean that
    // the release after that press had tried again.
    EXPECT_EQ(plate->uses, 2);
    // Placed back: a flight from the drop point to its place, above the
    // interface, while the object keeps its position.
    EXPECT_EQ(plate->position(), (Point{100, 100}));
    EXPECT_FALSE(plate->position_changed());
    ASSERT_TRUE(handler().object_fly_back());
    EXPECT_EQ(recorder_->only("renderable 2"), (std::vector<std::string>{"renderable 2 3"}));
    EXPECT_EQ(handler().object_fly_back()->depth(), std::numeric_limits<std::int32_t>::max());
}

// Traced through the saved counter: two disables make 2, the action without its attribute changes
// nothing, and one enable leaves 1, so input is still off. Two more enables make -1; the counter
// may go below zero, and the surplus cancels the next disable, which brings it to 0 with input on.
TEST_F(Input, TheDisableCountersNeedAsManyEnablesAsDisables) {
    make_world();
    add("vase", 1, {0, 0}, {10, 10});
    const auto enable = [&](bool on) { dispatch(action("enable_input", {{"enable", on ? "true" : "false"}})); };
    enable(false);
    enable(false);
    dispatch(action("enable_input"));
    enable(true);
    EXPECT_EQ(handler().saved_disable_count(), 1);
    click(5, 5);
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(recorder_->only("lb_down").empty());
    enable(true);
    enable(true);
    EXPECT_EQ(handler().saved_disable_count(), -1);
    enable(false);
    EXPECT_TRUE(handler().input_enabled());
    // With false as its second argument the call uses the other counter and leaves the saved one
    // at 0. Input is off as long as either of them is above zero.
    handler().enable_input(false, false);
    EXPECT_FALSE(handler().input_enabled());
    EXPECT_EQ(handler().disable_count(), 1);
    EXPECT_EQ(handler().saved_disable_count(), 0);
    handler().enable_input(true, false);
    click(5, 5);
    // The click made while input was off left no trace, not even a hover, so the object hears of
    // the cursor only now.
    EXPECT_EQ(log_, (Log{"over vase", "down vase", "up vase"}));
}

TEST_F(Input, APermanentCursorOverridesEveryChoiceUntilCleared) {
    make_world();
    add("vase", 1, {0, 0}, {10, 10})->set_cursor("hand");
    dispatch(action("set_permanent_cursor", {{"cursor_name", "magnifier"}}));
    move(5, 5);
    // The loading state would pick a cursor of its own, and the permanent one has to win over that
    // as well.
    resources_->set_loaded(0, 1);
    move(50, 50);
    resources_->set_loaded(1, 1);
    // An action without a name leaves the permanent cursor in place, so the move after it sends
    // nothing. An empty name is what clears it, and the next move then chooses the hand of the
    // vase.
    dispatch(action("set_permanent_cursor"));
    move(6, 6);
    dispatch(action("set_permanent_cursor", {{"cursor_name", ""}}));
    move(7, 7);
    EXPECT_EQ(cursors(), (std::vector<std::string>{"cursor magnifier", "cursor hand"}));
}

TEST_F(Input, WhileResourcesLoadHoverAndReleasesWaitAndPressesWaitForTheResourceManager) {
    make_world();
    add("vase", 1, {0, 0}, {10, 10})->set_cursor("hand");
    resources_->set_loaded(0, 1);
    // The press finds the vase without any hover before it, so the log holds neither an over nor
    // an up. The cursor stays normal in spite of the object's hand.
    click(5, 5);
    EXPECT_EQ(log_, (Log{"down vase"}));
    EXPECT_EQ(cursors(), (std::vector<std::string>{"cursor normal"}));
    resources_->set_loaded(1, 1);
    LoadingGate gate;
    gate.close();
    press();
    EXPECT_EQ(log_, (Log{"down vase"}));
    EXPECT_EQ(recorder_->only("lb_down").size(), 1u);
    gate.open();
    // The press made behind the closed gate was dropped, not kept for later: after this new one
    // the count stands at two, not three.
    press();
    EXPECT_EQ(log_.back(), "down vase");
    EXPECT_EQ(recorder_->only("lb_down").size(), 2u);
}

} // namespace
