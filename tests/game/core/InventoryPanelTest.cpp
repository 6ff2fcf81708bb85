// The inventory panel's show and hide: states, accelerating moves against a
// hand calculation, holds and timed holds.
#include <gtest/gtest.h>

#include "../InventorySlots.h"

#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventoryShowController.h"

#include <algorithm>
#include <cmath>

namespace bv = orvex::brisvale;

namespace {

// Replaces the real cursor test with a plain flag, so a test decides by itself whether the cursor
// is over the panel.
class OverPanel : public bv::InventoryControl {
public:
    bool is_cursor_over() const override { return over; }
    bool over = false;
};

// A panel at y 600, 150 high (its bottom 750), slots at y 20, 60 and 100;
// the controller has brought it to its hidden place, y 599.
class Panel : public ::testing::Test {
protected:
    // The place, size, slots and inventory are set before the controller is made, and settle then
    // lets it finish its move to the hidden place. A test may call this again in its middle to get
    // a fresh controller.
    void SetUp() override {
        control_.move({100, 600});
        control_.resize({400, 150});
        inventory_slots_test::write_inventory_slots({{10, 20}, {10, 60}, {10, 100}}, {0, 0});
        control_.set_inventory(&inventory_);
        controller_ = std::make_unique<bv::BVInventoryShowController>(&control_);
        settle();
        ASSERT_EQ(y(), 599);
    }
    int y() const { return control_.position().y; }
    void settle() {
        // 500 updates of 0.032 are 16 seconds. The limit turns a move that never ends into a
        // failed check instead of a hang.
        for (int i = 0; i < 500 && controller_->moving(); ++i) controller_->update(0.032f);
    }
    void item(const std::string& name) {
        inventory_.place_entry(boost::shared_ptr<bv::InventorySlotGameObject>(new bv::InventoryItemGameObject(name)));
    }
    // Distance covered after n updates of dt from speed v0: the path walker
    // puts the panel at (time walked) x (its speed now); a walker at speed 0
    // does not walk; the speed grows after each update.
    static float covered(int n, float v0, float dt) {
        // With dt 0.032 and v0 0, the speed used is 0, 150, 300, 450, so the distance after each
        // update is 0, 4.8, 19.2, 43.2. With v0 500 it is 16, 41.6, 76.8, 121.6. The whole walked
        // time is multiplied by the present speed, so this is not a sum of separate steps.
        float speed = v0, walked = 0, distance = 0;
        for (int i = 0; i < n; ++i) {
            if (speed > 0) {
                walked += dt;
                distance = walked * speed;
            }
            // The growth is 150 for an update of 0.032 and scales with dt.
            speed += 150.0f * (dt / 0.032f);
        }
        return distance;
    }

    // The panel's settings live there.
    inventory_slots_test::EmptyCommonData data_;
    OverPanel control_;
    bv::InventoryGameObject inventory_;
    std::unique_ptr<bv::BVInventoryShowController> controller_;
};

TEST_F(Panel, TheFirstHideUpdateStaysPutThenItSpeedsUp) {
    control_.move({100, 400});
    controller_->hide();
    EXPECT_EQ(controller_->state(), bv::BVInventoryShowController::hiding);
    controller_->update(0.032f);
    EXPECT_EQ(y(), 400);
    for (int n = 2; n <= 4; ++n) {
        controller_->update(0.032f);
        // From 400 the rounded places are 405, 419 and 443.
        EXPECT_EQ(y(), static_cast<int>(std::lround(400 + covered(n, 0.0f, 0.032f)))) << n;
    }
    settle();
    EXPECT_EQ(y(), 599);
    EXPECT_EQ(controller_->state(), bv::BVInventoryShowController::hidden);
}

TEST_F(Panel, ShowPositionsAfterEachUpdate) {
    // An empty inventory reveals one slot: y 750 - 20.
    controller_->show();
    EXPECT_EQ(controller_->shown_count(), 1);
    EXPECT_EQ(controller_->state(), bv::BVInventoryShowController::showing);
    EXPECT_EQ(controller_->shown_position(1).y, 730);
    const float distance = 730 - 599;
    for (int n = 1; n <= 4; ++n) {
        controller_->update(0.032f);
        // The panel must stop at its target, so the distance is capped at 131. These four updates
        // stay below that, at 615, 641, 676 and 721.
        EXPECT_EQ(y(), static_cast<int>(std::lround(599 + std::min(distance, covered(n, 500.0f, 0.032f))))) << n;
    }
    settle();
    EXPECT_EQ(y(), 730);
    EXPECT_EQ(controller_->state(), bv::BVInventoryShowController::shown);
}

TEST_F(Panel, ShowRevealsTheSmallerOfPanelAndInventorySlots) {
    item("a");
    item("b");
    // The second "b" shares the slot of the first, so three items fill two slots, fewer than the
    // panel's three.
    item("b");
    controller_->show();
    EXPECT_EQ(controller_->shown_count(), 2);
    for (const char* name : {"c", "d", "e"}) item(name);
    // Showing again while already showing raises the count. The inventory now has five slots, but
    // the panel has only three to reveal.
    controller_->show();
    EXPECT_EQ(controller_->shown_count(), 3);
    // Fewer than shown changes nothing.
    const int target = controller_->shown_position(3).y;
    controller_->hold(1, 0);
    EXPECT_EQ(controller_->shown_count(), 3);
    settle();
    EXPECT_EQ(y(), target);
}

TEST_F(Panel, ATimedHoldShowsThenHidesUnlessTheCursorIsOver) {
    controller_->hold(2, 3.0f);
    EXPECT_TRUE(controller_->is_held());
    settle();
    // Two slots reach down to y 60, so the panel stands at 750 - 60.
    EXPECT_EQ(y(), 690);
    // A held panel ignores hide.
    controller_->hide();
    EXPECT_EQ(controller_->state(), bv::BVInventoryShowController::shown);
    ASSERT_EQ(controller_->timers().size(), 1u);
    // The updates made by settle have already used up part of the three seconds, so the loop
    // starts from what the timer has lost.
    float elapsed = 3.0f - controller_->timers().front();
    while (elapsed < 2.9f) {
        controller_->update(0.1f);
        elapsed += 0.1f;
    }
    EXPECT_TRUE(controller_->is_held());
    // At least 2.9 seconds have passed, so 0.2 more runs the timer out; its end releases the hold
    // and starts the hiding.
    controller_->update(0.2f);
    EXPECT_FALSE(controller_->is_held());
    EXPECT_EQ(controller_->state(), bv::BVInventoryShowController::hiding);

    SetUp();
    control_.over = true;
    controller_->hold(2, 1.0f);
    // Two seconds of updates outlast the one-second hold. The hold ends, but the cursor keeps the
    // panel shown.
    for (int i = 0; i < 20; ++i) controller_->update(0.1f);
    EXPECT_FALSE(controller_->is_held());
    EXPECT_EQ(controller_->state(), bv::BVInventoryShowController::shown);
    control_.over = false;
    // Once the cursor has left, a plain hide works, as the expired hold no longer blocks it.
    controller_->hide();
    EXPECT_EQ(controller_->state(), bv::BVInventoryShowController::hiding);
}

TEST_F(Panel, TwoHoldsNeedTwoReleases) {
    controller_->hold(1, 0);
    controller_->hold(1, 0);
    // Holds are counted, not just flagged: the first release leaves one hold, and only the second
    // starts the hiding and sets the shown count to 0.
    controller_->release();
    EXPECT_TRUE(controller_->is_held());
    EXPECT_NE(controller_->state(), bv::BVInventoryShowController::hiding);
    controller_->release();
    EXPECT_EQ(controller_->state(), bv::BVInventoryShowController::hiding);
    EXPECT_EQ(controller_->shown_count(), 0);
}

TEST_F(Panel, SlotPositionsWrapAround) {
    EXPECT_EQ(control_.slot_position(3).y, 20);
    // Indexes wrap in both directions over the three slots: 3 is slot 0 and -1 is slot 2. The C++
    // remainder of -1 is negative, so it can't serve as an index by itself.
    EXPECT_EQ(control_.slot_position(-1).y, 100);
    // A count of 4 ends at slot index 3, which wraps to slot 0 and gives the same place as a count
    // of 1.
    EXPECT_EQ(controller_->shown_position(4).y, 750 - 20);
}

} // namespace
