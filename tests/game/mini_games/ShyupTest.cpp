// The shyup mini-game: items built from the level data, dragged onto their
// targets, the common target with its meter, the box and the return to the
// start; the closing fade before completion, the leaving fade and a restart
// that fades in again with the items where they were, the record over a
// save, and hints that cost nothing.
#include "HostTestSupport.h"

#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/ShyupMiniGameControl.h"

#include "stream_test_support.h"

#include <orvex/popcap/Events.h>

using namespace host_test;

namespace {

// Both items start inside the 80 by 80 box at the origin, and each item's own target and the
// common target lie outside it, so a drop can be aimed at one place without touching another. The
// text items_count="2" must stay exactly as written, because start_with_items_count searches for
// it.
const char* const toy_level =
    "<mini_games><toy position=\"0; 0\" dimensions=\"400; 300\">"
    "<game position=\"0; 0\" dimensions=\"400; 300\" items_count=\"2\">"
    "<item_1 position=\"10; 10\" dimensions=\"20; 20\" image_id=\"one\" value=\"7\">"
    "<target position=\"100; 100\" dimensions=\"20; 20\"/></item_1>"
    "<item_2 position=\"40; 10\" dimensions=\"20; 20\" image_id=\"two\" value=\"9\">"
    "<target position=\"200; 100\" dimensions=\"20; 20\"/></item_2></game>"
    "<target position=\"300; 200\" dimensions=\"20; 20\"/><box position=\"0; 0\" dimensions=\"80; 80\"/>"
    "<on_complete actions=\"done\"><done/></on_complete></toy></mini_games>";

class Shyup : public HostFixture {
protected:
    // The pictures are written before load_pictures() reads them, and the hint object joins the
    // game before the puzzle starts, so the puzzle can find it. ASSERT_TRUE returns from the
    // function it stands in, which must therefore be void; the puzzle is handed over in toy_
    // instead of being returned. The closing update leaves the board hidden behind its opening
    // fader.
    void open() {
        write_png("data/objects/hall/one.png", 20, 20);
        write_png("data/objects/hall/two.png", 20, 20);
        load_pictures();
        world(toy_level);
        hints_ = boost::make_shared<bv::HintGameObject>();
        game_->add_object(hints_);
        dispatch(action("start_mini_game", {{"type", "shyup"}, {"name", "toy"}}));
        toy_ = boost::dynamic_pointer_cast<bv::ShyupMiniGameSceneObject>(scene_->active_mini_game());
        ASSERT_TRUE(toy_);
        update();
    }
    bv::ShyupMiniGameControl& board() { return *toy_->board(); }
    void send(const orvex::popcap::events::Event& event) { board().process_event(event); }
    // Press at a point, move by the offset, release.
    void drag(Point from, Point by) {
        // The events receive just the address of input_, so the cursor is moved before the event
        // that belongs to it is made. The point must lie on the item, while the item's corner
        // moves by the offset: grabbing at (15, 15) and moving by (95, 95) takes a corner from
        // (10, 10) to (105, 105).
        input_.set_cursor_position(from);
        send(orvex::popcap::SelectPressEvent(&input_));
        input_.set_cursor_position({from.x + by.x, from.y + by.y});
        send(orvex::popcap::PositionEvent(&input_, by));
        send(orvex::popcap::SelectReleaseEvent(&input_));
    }
    Point at(std::size_t item) { return toy_->item(item).position(); }
    // The toy level with another "items_count", started and updated once.
    boost::shared_ptr<bv::ShyupMiniGameSceneObject> start_with_items_count(const std::string& count) {
        // The 15 characters replaced are the whole of items_count="2", quotes included. If the
        // level text no longer held them, find would give npos and replace would throw. Unlike
        // open(), this writes no pictures and adds no hint object.
        std::string level = toy_level;
        level.replace(level.find("items_count=\"2\""), 15, "items_count=\"" + count + "\"");
        world(level);
        dispatch(action("start_mini_game", {{"type", "shyup"}, {"name", "toy"}}));
        const auto toy = boost::dynamic_pointer_cast<bv::ShyupMiniGameSceneObject>(scene_->active_mini_game());
        // A puzzle that did not start comes back null, for the caller's ASSERT_TRUE to report.
        if (toy) update();
        return toy;
    }

    orvex::popcap::Input input_;
    boost::shared_ptr<bv::HintGameObject> hints_;
    boost::shared_ptr<bv::ShyupMiniGameSceneObject> toy_;
};

TEST_F(Shyup, TheLastPlacedItemCompletesTheUpdateAfterTheClosingFade) {
    open();
    ASSERT_EQ(toy_->item_count(), 2u);
    EXPECT_EQ(at(0), (Point{10, 10}));
    EXPECT_EQ(toy_->item(1).image_id(), "two");
    EXPECT_EQ(toy_->item(1).value(), 9);
    ASSERT_TRUE(toy_->opening_fader());
    EXPECT_FALSE(board().is_visible());
    EXPECT_FLOAT_EQ(toy_->opening_fader()->total_time(), 1.0f);
    // The fader is driven by hand for its full second, which shows the board at once; the fader
    // itself is dropped by the next update of the scene.
    toy_->opening_fader()->update(1.0f);
    EXPECT_TRUE(board().is_visible());
    update();
    EXPECT_FALSE(toy_->opening_fader());
    // Hints cost nothing while the puzzle runs.
    ASSERT_TRUE(hints_->custom_hint_handler());
    EXPECT_FLOAT_EQ(hints_->custom_hint_handler()(logic::BaseAction(logic::events::custom_action)), 0.0f);

    // The corner lands on (105, 105), five pixels off the target in both directions, so the exact
    // (100, 100) checked next proves the snap.
    drag({15, 15}, {95, 95});
    EXPECT_EQ(at(0), (Point{100, 100}));
    EXPECT_TRUE(toy_->item(0).is_placed());
    update();
    // One item of two is placed, so an update must not start the closing fade yet.
    EXPECT_FALSE(toy_->closing_fader());
    // From (40, 10) the corner goes to (200, 105) and snaps to the second target at (200, 100).
    drag({45, 15}, {160, 95});
    EXPECT_TRUE(toy_->all_placed());
    update();
    ASSERT_TRUE(toy_->closing_fader());
    EXPECT_FLOAT_EQ(toy_->closing_fader()->total_time(), 2.0f);
    // 1.9 of the 2 seconds leave the puzzle incomplete; the further 0.2 take the fade past its
    // end, and the next update marks the puzzle complete. It takes one more update for the puzzle
    // to leave the scene with its action logged and its hint handler gone.
    toy_->closing_fader()->update(1.9f);
    update();
    EXPECT_FALSE(toy_->is_complete());
    toy_->closing_fader()->update(0.2f);
    update();
    EXPECT_TRUE(toy_->is_complete());
    update();
    EXPECT_FALSE(in_scene(toy_));
    EXPECT_EQ(log.back(), "done");
    EXPECT_FALSE(hints_->custom_hint_handler());
}

TEST_F(Shyup, DropsSnapToFreeTargetsTheCommonTargetOrTheBoxAndOtherwiseReturn) {
    open();
    toy_->opening_fader()->update(1.0f);
    // On the other item's target: there, but not placed.
    drag({15, 15}, {185, 95});
    // The corner was dropped at (195, 105) and still moved to the target's (200, 100). Being on a
    // target is not enough: an item counts as placed on its own target.
    EXPECT_EQ(at(0), (Point{200, 100}));
    EXPECT_FALSE(toy_->item(0).is_placed());
    // Near that occupied target, far from the rest: back to the start.
    drag({45, 15}, {160, 90});
    // The drop was exactly on (200, 100), the second item's own target, but the first item still
    // lies there. An occupied target takes nothing, not even its rightful item.
    EXPECT_EQ(at(1), (Point{40, 10}));
    // The common target shows the value on the meter until it is dragged away.
    drag({45, 15}, {260, 190});
    EXPECT_EQ(at(1), (Point{300, 200}));
    update();
    EXPECT_EQ(board().game()->meter(), L"9");
    input_.set_cursor_position({305, 205});
    // Picking the item up is enough to clear the meter at the next update; the release without a
    // move comes after the check.
    send(orvex::popcap::SelectPressEvent(&input_));
    update();
    EXPECT_EQ(board().game()->meter(), L"");
    send(orvex::popcap::SelectReleaseEvent(&input_));
    // Inside the box it stays where it was dropped.
    drag({205, 105}, {-150, -80});
    // (200, 100) moved by (-150, -80) gives (50, 20). The 20 pixel item then spans 50 to 70 and 20
    // to 40, wholly inside the box and far from the targets, so no snap changes the numbers.
    EXPECT_EQ(at(0), (Point{50, 20}));
}

TEST_F(Shyup, LeavingFadesOutAndARestartFadesInWithTheItemsKept) {
    open();
    toy_->opening_fader()->update(1.0f);
    drag({15, 15}, {95, 95});
    // (450, 350) lies outside the 400 by 300 board, and a press there asks to leave.
    input_.set_cursor_position({450, 350});
    send(orvex::popcap::SelectPressEvent(&input_));
    EXPECT_TRUE(board().leave_requested());
    update();
    ASSERT_TRUE(toy_->leave_fader());
    EXPECT_FLOAT_EQ(toy_->leave_fader()->total_time(), 0.5f);
    toy_->leave_fader()->update(0.5f);
    update();
    EXPECT_FALSE(in_scene(toy_));
    // The object that left is parked under its name rather than destroyed. The same start action
    // then brings this very object back, which is why the placed item is still in position.
    EXPECT_EQ(scene_->parked_mini_games().at("toy"), toy_);

    dispatch(action("start_mini_game", {{"type", "shyup"}, {"name", "toy"}}));
    update();
    EXPECT_TRUE(in_scene(toy_));
    EXPECT_TRUE(toy_->opening_fader());
    EXPECT_EQ(at(0), (Point{100, 100}));
    EXPECT_TRUE(toy_->item(0).is_placed());
    // The request must be cleared on the way back in, or the restarted puzzle would leave again.
    EXPECT_FALSE(board().leave_requested());
}

TEST_F(Shyup, ARestoredGameKeepsItsItemsAndShowsTheBoardAtOnce) {
    open();
    toy_->opening_fader()->update(1.0f);
    drag({15, 15}, {95, 95});
    const std::string bytes = orvex::test::write_stream([&](orvex::io::OStream& os) { toy_->write(os); });
    scene_->remove_object(toy_.get());
    // Removing the object is followed by emptying the scene's active mini-game, so that the copy
    // can take that place.
    scene_->set_active_mini_game({}, {});

    const auto copy = boost::make_shared<bv::ShyupMiniGameSceneObject>();
    orvex::test::OpenedInput in(bytes);
    copy->read(in.is);
    ASSERT_EQ(copy->item_count(), 2u);
    EXPECT_TRUE(copy->item(0).is_placed());
    EXPECT_EQ(copy->item(0).name(), "root/scenes/hall/mini_games/toy/game/item_1");
    EXPECT_THROW(copy->item(2), std::out_of_range);
    start(copy);
    EXPECT_FALSE(copy->opening_fader());
    EXPECT_TRUE(copy->board()->is_visible());
    EXPECT_EQ(copy->item(0).position(), (Point{100, 100}));
    // The picture on the board is checked apart from the item's own position, since the board
    // builds its pictures anew from the restored items.
    EXPECT_EQ(copy->board()->items()[0]->picture->rounded_position(), (Point{100, 100}));
}

TEST_F(Shyup, AnItemCountBeyondTheLargestMakesTheLargest) {
    const auto toy = start_with_items_count("1000000000");
    ASSERT_TRUE(toy);
    // The count asked for is cut to the limit instead of being refused, so the puzzle still starts
    // and the warning names both numbers.
    EXPECT_EQ(toy->item_count(), static_cast<std::size_t>(bv::ShyupMiniGameSceneObject::max_items));
    EXPECT_EQ(toy->item(1).image_id(), "two") << "the listed items keep their data";
    EXPECT_NE(game_test_folders::logged_text().find("data warning: root/scenes/hall/mini_games/toy/game asks for "
                                                    "1000000000 items; 256 are made"),
              std::string::npos);
}

TEST_F(Shyup, NoItemsAreLoggedAndNothingCanBePlaced) {
    const auto toy = start_with_items_count("0");
    ASSERT_TRUE(toy);
    EXPECT_EQ(toy->item_count(), 0u);
    // A plain test that no item is left unplaced would hold for an empty list, so the empty case
    // needs its own answer.
    EXPECT_FALSE(toy->all_placed()) << "an empty puzzle is never solved";
    const std::string logged = game_test_folders::logged_text();
    EXPECT_NE(logged.find("data warning: root/scenes/hall/mini_games/toy/game has no items"), std::string::npos)
        << logged;
}

} // namespace
