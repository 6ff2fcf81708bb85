// The board's callback: cursors over the exit rectangle, a press with an
// item in hand, the exit click, the not-ready actions, refused input, and
// the mini-game's resources under its own folder.
#include "HostTestSupport.h"

#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/MiniGameCallback.h"

#include <orvex/popcap/Events.h>

using namespace host_test;

namespace {

// Records what the callback hands it.
class ItemHost : public FakeBoardHost {
public:
    using FakeBoardHost::FakeBoardHost;
    // Notes the item with the point it was given, as in "key 12,13", and returns what the test set
    // in answer: true when the item was used, false when it was refused.
    bool use_item(const boost::shared_ptr<bv::InventorySlotGameObject>& item, Point point) override {
        used.push_back(item->item_name() + " " + std::to_string(point.x) + "," + std::to_string(point.y));
        return answer;
    }
    std::vector<std::string> used;
    bool answer = true;
};

// Holds one host and the callback under test. The callback has only a raw pointer to the host, and
// since it is declared after host_ it is destroyed before it.
class Callback : public HostFixture {
protected:
    // The order counts: the picture must be on disk before the pictures are loaded, and the world
    // must have its level before the host starts in it. The callback is made last, on a host that
    // has had an update. An empty level gives the mini-game no properties of its own.
    void open(const std::string& level) {
        write_png("data/objects/hall/mini_games/gate/back.png", 3, 2);
        load_pictures();
        world(level);
        host_ = start(boost::make_shared<ItemHost>("gate"));
        update();
        callback_ = std::make_unique<bv::MiniGameCallback>(host_.get());
    }
    // The pointer's place is taken from input_, so it has to be set before the event is sent.
    void move(int x, int y) {
        input_.set_cursor_position({x, y});
        callback_->on_event(orvex::popcap::PositionEvent(&input_, {0, 0}));
    }
    void press(int x, int y) {
        input_.set_cursor_position({x, y});
        callback_->on_event(orvex::popcap::SelectPressEvent(&input_));
    }
    // The item gets a place of its own, (12, 13), unlike the points the tests press, so a test can
    // tell which of the two reaches use_item.
    void hold(const std::string& item) {
        handler().set_item_in_hand(boost::make_shared<bv::InventoryItemGameObject>(item));
        handler().set_position({12, 13}, false);
    }
    std::vector<std::string> cursors() const { return recorder_->only("cursor"); }

    boost::shared_ptr<ItemHost> host_;
    std::unique_ptr<bv::MiniGameCallback> callback_;
    orvex::popcap::Input input_;
};

const char* const exit_level =
    "<mini_games><gate exit_rect_pos=\"10; 20\" exit_rect_dim=\"5; 4\">"
    "<not_ready actions=\"wait\"><wait/></not_ready></gate></mini_games>";

TEST_F(Callback, TheDefaultExitRectangleIsNeverHit) {
    open("");
    EXPECT_EQ(callback_->exit_rect_cursor(), "leave_mini_game");
    for (const Point p : {Point{0, 0}, Point{-1, -1}}) {
        move(p.x, p.y);
        press(p.x, p.y);
    }
    EXPECT_FALSE(host_->is_leave());
    // Four events at two points send the cursor once, because it does not change in between.
    EXPECT_EQ(cursors(), (std::vector<std::string>{"cursor normal"}));
}

TEST_F(Callback, TheExitCursorShowsInsideTheHalfOpenRectangleAndIsSentOncePerChange) {
    open(exit_level);
    struct Case {
        Point at;
        bool inside;
    };
    // The rectangle starts at (10, 20) and is 5 x 4, so it covers x 10 to 14 and y 20 to 23. (14,
    // 23) is its last point; 15 and 24 are the first ones beyond it.
    const Case cases[] = {{{10, 20}, true}, {{14, 23}, true}, {{15, 23}, false}, {{14, 24}, false}, {{9, 20}, false}};
    for (const Case& c : cases) {
        move(c.at.x, c.at.y);
        EXPECT_EQ(callback_->current_cursor(), c.inside ? "leave_mini_game" : "normal") << c.at.x << "," << c.at.y;
    }
    // The last case left the pointer outside with the normal cursor. From there three moves inside
    // send one cursor and two moves outside send one more.
    recorder_->events.clear();
    move(11, 21);
    move(12, 22);
    move(13, 21);
    move(0, 0);
    move(1, 1);
    EXPECT_EQ(cursors(), (std::vector<std::string>{"cursor leave_mini_game", "cursor normal"}));
}

TEST_F(Callback, AnItemOverTheExitKeepsTheNormalCursorAndAPressWithItUsesItWithoutLeaving) {
    open(exit_level);
    hold("key");
    move(11, 21);
    EXPECT_EQ(callback_->current_cursor(), "normal");
    recorder_->events.clear();
    press(11, 21);
    // The point handed over is the item's (12, 13), not the pressed (11, 21). An accepted item
    // leaves the hand.
    EXPECT_EQ(host_->used, (std::vector<std::string>{"key 12,13"}));
    EXPECT_FALSE(handler().item_in_hand());
    EXPECT_FALSE(host_->is_leave());
    // The cursor was emptied first, so "normal" is sent again.
    EXPECT_EQ(cursors(), (std::vector<std::string>{"cursor normal"}));

    // A refused item stays in the hand, and the press still does not count as the exit click it
    // would be with an empty hand.
    host_->answer = false;
    hold("key");
    press(11, 21);
    EXPECT_TRUE(handler().item_in_hand());
    EXPECT_FALSE(host_->is_leave());
}

TEST_F(Callback, APressInTheExitLeavesAndElsewhereRunsTheNotReadyActionsWhileNotReady) {
    open(exit_level);
    // The host is ready at first, so a press outside the exit does nothing at all.
    press(0, 0);
    EXPECT_TRUE(log.empty());
    host_->set_ready(false);
    press(0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"wait"}));
    // The exit works while the host is not ready, and it comes before the not-ready actions: the
    // log keeps its single entry.
    press(10, 20);
    EXPECT_TRUE(host_->is_leave());
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Callback, ALeavingOrCompleteHostOrAnEventProcessedElsewhereIsSwallowed) {
    open(exit_level);
    host_->set_ready(false);
    move(11, 21);
    ASSERT_EQ(callback_->current_cursor(), "leave_mini_game");
    orvex::popcap::Control other;
    input_.set_cursor_position({0, 0});
    const orvex::popcap::SelectPressEvent handled(&input_);
    // The event is marked as already taken by another control. The callback then answers true,
    // empties its cursor and skips the not-ready actions that a press at (0, 0) would otherwise
    // run.
    handled.set_processing_control(&other);
    EXPECT_TRUE(callback_->on_event(handled));
    EXPECT_EQ(callback_->current_cursor(), "");
    EXPECT_TRUE(log.empty());
    for (const bool complete : {true, false}) {
        // One flag is set while the other is cleared, so each round shows that this flag alone is
        // enough to stop input.
        host_->set_complete(complete);
        host_->set_leave(!complete);
        recorder_->events.clear();
        move(0, 0);
        press(0, 0);
        EXPECT_TRUE(cursors().empty());
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(callback_->current_cursor(), "");
    }
}

TEST_F(Callback, ThePointerOverTheInventorysPanelOnScreenIsThePanelsEvenOverTheExit) {
    // The exit strip at the top-left, the panel over part of it.
    open("<mini_games><gate exit_rect_pos=\"0; 0\" exit_rect_dim=\"100; 40\"/></mini_games>");
    const auto inventory = boost::make_shared<bv::InventoryGameObject>();
    game_->add_object(inventory);
    const auto panel = inventory->control();
    ASSERT_TRUE(panel);
    orvex::popcap::Control screen;
    screen.resize({1024, 768});
    // The panel covers x 10 to 69 and y 0 to 199, the exit x 0 to 99 and y 0 to 39. (20, 10) is in
    // both and (80, 10) in the exit only.
    panel->move({10, 0});
    panel->resize({60, 200});
    struct Case {
        const char* what;
        bool on_screen;
        Point at;
        bool panels;
    };
    const Case cases[] = {
        {"over the panel", true, {20, 10}, true},
        {"beside it, in the exit", true, {80, 10}, false},
        {"over a panel off the screen", false, {20, 10}, false},
    };
    for (const Case& c : cases) {
        if (c.on_screen) screen.add_child(panel.get());
        else panel->remove_from_parent();
        input_.set_cursor_position(c.at);
        // False leaves the event to the panel, true means that the callback dealt with it.
        EXPECT_EQ(callback_->on_event(orvex::popcap::PositionEvent(&input_, {0, 0})), !c.panels) << c.what;
        EXPECT_EQ(callback_->on_event(orvex::popcap::SelectPressEvent(&input_)), !c.panels) << c.what;
        EXPECT_EQ(host_->is_leave(), !c.panels) << c.what;
        // Cleared for the next case, since a host that is leaving no longer acts on input.
        host_->set_leave(false);
    }
    // Open, the panel sees the pointer leave it for the board.
    screen.add_child(panel.get());
    input_.set_cursor_position({20, 10});
    panel->process_event(orvex::popcap::PositionEvent(&input_, {0, 0}));
    ASSERT_TRUE(panel->is_active());
    input_.set_cursor_position({300, 300});
    // The point is clear of the panel, yet the active panel still gets this one move, or it would
    // not learn that the pointer has gone. The press at the same point belongs to the board.
    EXPECT_FALSE(callback_->on_event(orvex::popcap::PositionEvent(&input_, {0, 0})));
    EXPECT_TRUE(callback_->on_event(orvex::popcap::SelectPressEvent(&input_)));
    // The panel belongs to the inventory while screen is a local, so the two are parted before
    // screen is destroyed.
    panel->remove_from_parent();
}

TEST_F(Callback, FlagsAndNameReachTheHostAndPicturesComeFromTheMiniGamesFolder) {
    open("");
    callback_->set_ready(false);
    callback_->set_complete(true);
    EXPECT_FALSE(host_->is_ready());
    EXPECT_TRUE(callback_->is_complete());
    EXPECT_EQ(callback_->name(), "gate");
    EXPECT_EQ(callback_->properties(), host_->property_holder());
    const auto& resources = callback_->resources();
    const auto picture = resources->image("back");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetWidth(), 3);
    // The mini-game's folder is put before each name, so the full path of the same picture finds
    // nothing.
    EXPECT_FALSE(resources->image("mini_games/gate/back"));
    EXPECT_FALSE(resources->font("none"));

    // Resources built with two empty arguments, and a copy of them, answer each request with
    // nothing instead of failing.
    const bv::MiniGameSceneResources orphan("mini_games/gate/", {}, {});
    auto copy = orphan;
    EXPECT_FALSE(copy.image("back"));
    EXPECT_FALSE(copy.common_image("back"));
    EXPECT_FALSE(copy.animation("back"));
}

} // namespace
