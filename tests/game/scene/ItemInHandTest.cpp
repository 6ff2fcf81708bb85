// The input handler's item in hand: its picture, target tracking with the
// leave and over actions, the target search, the hint, the use with the
// item's settings, containers and inventory items, and the flight back.
#include "SceneTestSupport.h"

#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/FlyBackRenderables.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/ItemInHandRenderables.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <limits>

using namespace scene_test;

namespace {

// The held item is the global "key" (a 40 x 40 picture from the game's
// resources); the game has an inventory that holds it.
class Item : public SceneFixture {
protected:
    // The order matters: the pictures are written before load_pictures reads them, and the key is
    // made and placed in the inventory before either joins the game. The recorded events are
    // cleared last, so a test that compares the whole list sees only what it caused itself.
    void SetUp() override {
        SceneFixture::SetUp();
        write_png("data/gui/inventory/key.png", 40, 40);
        write_png("data/gui/game/item_in_hand_target_hint.png", 8, 8);
        load_pictures();
        make_world();
        give_game_resources();
        key_ = boost::make_shared<bv::GlobalInventoryItemGameObject>("key");
        inventory_ = boost::make_shared<bv::InventoryGameObject>();
        inventory_->place_entry(key_);
        game_->add_object(inventory_);
        game_->add_object(key_);
        recorder_->events.clear();
    }
    // Taking goes through the dispatcher as an action, not by a call on the handler, so each test
    // also covers the handler's own listening for it.
    void take() {
        session_->action_dispatcher().dispatch(bv::InventoryItemAction(logic::events::take_item_from_inventory, key_));
    }
    // The false says that nothing else has handled the move; the hint test passes true to see the
    // other case.
    void move(int x, int y) { handler().set_position({x, y}, false); }
    // The move comes first because the press acts on the target found at the last position. A
    // reset asked for by the click is only pending afterwards; it takes effect at the next game
    // update.
    void click(int x, int y) {
        move(x, y);
        handler().on_select_press(false);
        handler().on_select_release(false);
    }
    // No target reads as "-", so tests can compare plain strings without a null check. The cast is
    // there because handler() is called from a const method.
    std::string target() const {
        const auto t = const_cast<Item*>(this)->handler().item_target();
        return t ? t->name() : "-";
    }
    std::vector<std::string> custom() const { return recorder_->only("custom"); }

    boost::shared_ptr<bv::GlobalInventoryItemGameObject> key_;
    boost::shared_ptr<bv::InventoryGameObject> inventory_;
};

TEST_F(Item, ATakenItemFollowsTheCursorAboveTheInterfaceAndSendsNoCursor) {
    take();
    ASSERT_EQ(handler().item_in_hand(), key_);
    ASSERT_TRUE(boost::dynamic_pointer_cast<bv::GlobalInventoryItemInHandRenderable>(handler().in_hand_renderable()));
    EXPECT_EQ(handler().in_hand_renderable()->image()->GetWidth(), 40);
    // "renderable 2 3" is the picture in hand being added. The vase comes after this check, since
    // the picture of an added object is recorded as well and would spoil the exact list.
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{"renderable 2 3"}));
    // The vase has a cursor of its own, so the empty list below shows that the held item
    // suppresses it, not that there was none to send.
    add("vase", 1, {0, 0}, {10, 10})->set_cursor("hand");
    move(5, 5);
    EXPECT_TRUE(recorder_->only("cursor").empty());
    EXPECT_TRUE(log_.empty());
}

TEST_F(Item, TheTargetRunsLeaveBeforeOverAndStaysWhileEitherObjectIsBusy) {
    auto a = add("a", 1, {0, 0}, {40, 40});
    auto b = add("b", 1, {200, 0}, {40, 40});
    // Each action carries its kind and its object's name, so the recorded list shows both which
    // actions ran and in what order.
    for (const char* name : {"a", "b"}) {
        key_->set_use_target(name, {action(std::string("use_") + name)});
        key_->set_over_actions(name, {action(std::string("over_") + name)});
        key_->set_leave_actions(name, {action(std::string("leave_") + name)});
    }
    take();
    move(20, 20);
    EXPECT_EQ(target(), "a");
    // The 40-pixel picture centred at x 220 spans 200 to 240, exactly b, and has left a, which
    // ends at 40. The leave actions of a must run before the over actions of b.
    move(220, 20);
    EXPECT_EQ(custom(), (std::vector<std::string>{"custom over_a", "custom leave_a", "custom over_b"}));
    // Off a rotating target, or onto one: nothing changes.
    scene_->rotations().add(b, 1.0f, {0.0f, 0.0f}, 10.0f);
    // Here b is the current target and is rotating, so moving onto a must neither change the
    // target nor run leave_b.
    move(20, 20);
    EXPECT_EQ(target(), "b");
    scene_->rotations().clear();
    // Now the object to be entered rotates instead. No update runs in this test, so the rotation
    // lasts until it is cleared, and the same move then succeeds.
    scene_->rotations().add(a, 1.0f, {0.0f, 0.0f}, 10.0f);
    move(20, 20);
    EXPECT_EQ(target(), "b");
    scene_->rotations().clear();
    move(20, 20);
    EXPECT_EQ(target(), "a");
    EXPECT_EQ(custom(), (std::vector<std::string>{"custom over_a", "custom leave_a", "custom over_b", "custom leave_b",
                                                  "custom over_a"}));
    // Off every target.
    move(500, 500);
    EXPECT_EQ(target(), "-");
    EXPECT_EQ(custom().back(), "custom leave_a");
}

TEST_F(Item, OfTwoUncoveredTargetsTheHigherDeepLevelWins) {
    // The two depths of a row and the letter of the object that should win.
    struct Row {
        int a_deep, b_deep;
        const char* expected;
    };
    // The second row swaps the depths and keeps the places and the order of adding, so neither of
    // those can be what decides.
    for (const Row& row : std::vector<Row>{{5, 1, "a"}, {1, 5, "b"}}) {
        SCOPED_TRACE(row.expected);
        // Fresh names: the handler remembers the objects it found by name.
        const std::string a_name = std::string("a_") + row.expected, b_name = std::string("b_") + row.expected;
        auto a = add(a_name, row.a_deep, {0, 0}, {30, 30});
        auto b = add(b_name, row.b_deep, {32, 0}, {30, 30});
        key_->set_use_target(a_name, {action("use_a")});
        key_->set_use_target(b_name, {action("use_b")});
        take();
        // The 40-pixel picture centred at (31, 15) overlaps both.
        move(31, 15);
        // The object's letter is joined to the row's suffix, so the first row expects "a_a" and
        // the second "b_b".
        EXPECT_EQ(target(), std::string(row.expected) + "_" + row.expected);
        // The hand is emptied and both objects leave the scene, so the next row's pair has no
        // rivals at the same place.
        handler().reset_item_in_hand(false);
        scene_->remove_object(a.get());
        scene_->remove_object(b.get());
    }
}

TEST_F(Item, ACoveredTargetIsRefusedAndANameNotFoundIsNotSearchedAgain) {
    auto a = add("a", 1, {0, 0}, {40, 40});
    // The cover has the same rectangle as a and a higher depth, so no part of a is left uncovered.
    auto cover = add("cover", 2, {0, 0}, {40, 40});
    key_->set_use_target("a", {action("use_a")});
    key_->set_use_target("ghost", {action("use_ghost")});
    take();
    move(20, 20);
    EXPECT_EQ(target(), "-");
    cover->hide();
    move(21, 21);
    EXPECT_EQ(target(), "a");
    // "ghost" was looked up once and missed.
    scene_->remove_object(a.get());
    // The test's own reference goes too, so it does not keep the removed object alive.
    a.reset();
    add("ghost", 1, {0, 0}, {40, 40});
    move(20, 20);
    EXPECT_EQ(target(), "-");
}

TEST_F(Item, AnOpenableContainerIsATargetAndKeepsTheItemInHand) {
    // The key has no use target named "chest": the container is a target by itself, as long as it
    // is enabled.
    auto chest = add<Logged<bv::ContainerSceneObject>>("chest", 1, {0, 0}, {40, 40});
    chest->set_enabled(false);
    take();
    move(20, 20);
    EXPECT_EQ(target(), "-");
    chest->set_enabled(true);
    move(21, 21);
    EXPECT_EQ(target(), "chest");
    handler().on_select_press(false);
    handler().on_select_release(false);
    // The container then opens over its fader.
    ASSERT_FALSE(custom().empty());
    EXPECT_EQ(custom().front(), "custom open_container name=chest");
    EXPECT_FALSE(handler().reset_pending());
    game_->update(0.1f);
    EXPECT_EQ(handler().item_in_hand(), key_);
}

TEST_F(Item, TheUseSettingsDecideTheResetTheFlightAndTheRemoval) {
    auto a = add("a", 1, {0, 0}, {40, 40});
    // The first three fields are the settings given, the last two the expected outcome. A reset is
    // pending when the item is removed after use or from the inventory. It flies back only when
    // remove_after_use and need_fly_back are both set and it stays in the inventory: true, true,
    // false gives a flight, while true, true, true gives a reset without one.
    struct Row {
        bool remove_after_use, need_fly_back, remove_from_inventory;
        bool pending, fly_back;
    };
    const std::vector<Row> rows = {
        {true, true, false, true, true},   {false, true, false, false, false}, {true, false, false, true, false},
        {true, true, true, true, false},   {false, false, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.remove_after_use) + std::to_string(row.need_fly_back) +
                     std::to_string(row.remove_from_inventory));
        // A row that removed the key from the inventory put it out of the
        // game at the update: it comes back, its targets read anew.
        if (!inventory_->has_item("key")) inventory_->place_entry(key_);
        key_->set_use_target("any_click", {action("any")});
        bv::InventorySlotGameObject::UseTarget settings;
        settings.remove_after_use = row.remove_after_use;
        settings.need_fly_back = row.need_fly_back;
        settings.remove_from_inventory = row.remove_from_inventory;
        key_->set_use_target("a", {action("use_a")}, settings);
        take();
        // Taking the item records a "renderable 2 3" of its own. Clearing here leaves only the
        // flight's picture for the count at the end of the row.
        recorder_->events.clear();
        click(20, 20);
        EXPECT_EQ(handler().reset_pending(), row.pending);
        EXPECT_EQ(handler().reset_fly_back(), row.fly_back);
        // The order is fixed: the target's own actions, then the removal from the inventory if
        // asked for, and the any-click actions last.
        std::vector<std::string> expected{"custom use_a"};
        if (row.remove_from_inventory) expected.push_back("custom remove_from_inventory name=key");
        expected.push_back("custom any");
        EXPECT_EQ(custom(), expected);
        // The click only marked the reset; this update carries it out, so the item is gone from
        // the hand exactly in the rows where it was pending.
        game_->update(0.01f);
        EXPECT_EQ(handler().item_in_hand() != nullptr, !row.pending);
        EXPECT_EQ(handler().item_flying_back() == key_, row.fly_back);
        EXPECT_EQ(recorder_->only("renderable 2 3").size(), row.fly_back ? 1u : 0u);
        // A row without a reset, such as false, true, false, still holds the key, so the hand is
        // emptied before the next row takes it again.
        handler().reset_item_in_hand(false);
    }
}

TEST_F(Item, APressOnNothingRunsTheDefaultAndAnyClickActionsAndTheItemFliesBack) {
    key_->set_use_target("default", {action("nothing_here")});
    key_->set_use_target("any_click", {action("any")});
    take();
    // The scene has no objects, so the press finds no target and falls to the "default" actions,
    // with "any_click" after them.
    click(300, 300);
    EXPECT_EQ(custom(), (std::vector<std::string>{"custom nothing_here", "custom any"}));
    // The item is still in hand right after the click, because the reset waits for the update.
    EXPECT_EQ(handler().item_in_hand(), key_);
    game_->update(0.01f);
    EXPECT_FALSE(handler().item_in_hand());
    EXPECT_FALSE(handler().in_hand_renderable());
    ASSERT_TRUE(handler().fly_back_renderable());
    EXPECT_EQ(handler().fly_back_renderable()->item_name(), "key");
    EXPECT_EQ(handler().item_flying_back(), key_);
    // The flight ends: the handler lets go of it at its next update.
    handler().fly_back_renderable()->remove();
    game_->update(0.01f);
    EXPECT_FALSE(handler().fly_back_renderable());
    EXPECT_FALSE(handler().item_flying_back());
}

TEST_F(Item, WithoutAnInventoryOrWhenAskedTheItemLeavesWithoutAFlight) {
    take();
    dispatch(action("reset_item_in_hand", {{"need_fly_back", "false"}}));
    // The action too only asks for the reset; the hand is emptied at the update that follows.
    EXPECT_EQ(handler().item_in_hand(), key_);
    game_->update(0.01f);
    EXPECT_FALSE(handler().item_in_hand());
    EXPECT_FALSE(handler().fly_back_renderable());
    game_->remove_object(inventory_.get());
    take();
    // This time the action says nothing about the flight. With the inventory out of the game there
    // is still none.
    dispatch(action("reset_item_in_hand"));
    game_->update(0.01f);
    EXPECT_FALSE(handler().item_in_hand());
    EXPECT_FALSE(handler().fly_back_renderable());
}

TEST_F(Item, UsedOnAnInventoryItemTheClickComesFirst) {
    add<Logged<bv::InventoryItemSceneObject>>("map", 1, {0, 0}, {40, 40});
    key_->set_use_target("map", {action("use_map")});
    take();
    recorder_->events.clear();
    click(20, 20);
    std::vector<std::string> events;
    // Added pictures are recorded between the events of interest. Searching backwards from
    // position 0 matches only at the start of the text, so just those entries are dropped.
    for (const auto& e : recorder_->events)
        if (e.rfind("renderable", 0) != 0) events.push_back(e);
    // Two entries must exist before they are indexed. Later ones are allowed, as only the order of
    // the first two is the rule here.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "inventory_click map");
    EXPECT_EQ(events[1], "custom use_map");
}

TEST_F(Item, TheHintShowsOverATargetWithActionsAndComesBackAfterItsTime) {
    add("a", 1, {0, 0}, {40, 40});
    add("b", 1, {100, 0}, {40, 40});
    key_->set_use_target("a", {action("use_a")});
    // An empty action list still makes b a target; it only leaves it without a hint.
    key_->set_use_target("b", {});
    // The pictures of the two objects; the hand's and the hint's follow.
    const std::size_t pictures = recorder_->only("renderable").size();
    take();
    // Skips the pictures recorded before the item was taken. The min keeps the erase inside the
    // list if it is shorter than expected.
    const auto since_take = [&] {
        auto shown = recorder_->only("renderable");
        shown.erase(shown.begin(), shown.begin() + std::ptrdiff_t(std::min(pictures, shown.size())));
        return shown;
    };
    move(20, 20);
    const auto hint = handler().target_hint();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->depth(), std::numeric_limits<std::int32_t>::max());
    // Moving within the same target must keep the same hint, so the list below holds one hint
    // picture, not two.
    move(21, 21);
    EXPECT_EQ(handler().target_hint(), hint);
    EXPECT_EQ(since_take(), (std::vector<std::string>{"renderable 2 3", "renderable 0 0"}));
    // The hint outlives 0.2 seconds and is gone by 0.4. The handler lets go of it only at its own
    // next update.
    hint->update(0.2f);
    EXPECT_FALSE(hint->is_removed());
    hint->update(0.2f);
    EXPECT_TRUE(hint->is_removed());
    game_->update(0.01f);
    EXPECT_FALSE(handler().target_hint());
    // The cursor never left a, so a later move over the same target is enough for a new hint, the
    // third picture since the take.
    move(22, 22);
    ASSERT_TRUE(handler().target_hint());
    EXPECT_NE(handler().target_hint(), hint);
    EXPECT_EQ(since_take().size(), 3u);
    // A target without actions shows none; a handled move removes it.
    handler().set_position({120, 20}, true);
    EXPECT_FALSE(handler().target_hint());
    move(120, 20);
    EXPECT_EQ(target(), "b");
    EXPECT_FALSE(handler().target_hint());
}

} // namespace
