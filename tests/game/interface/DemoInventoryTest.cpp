// The demo's inventory panel played headless in the study: four slots from
// the demo's data; the key mended in the study lies beside the coins; the cursor
// over the panel sets the normal cursor and leaving it deactivates the
// inventory half a second later; a press on the key's slot takes it into
// the hand and the next press there puts it back. The collected coins
// have their picture, and the shelf takes them; the hall's block taken
// from its dialog has its picture in the study too.
#include "DemoSceneFixture.h"

#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventorySlotGameObject.h"
#include "orvex/brisvale/InventorySlotRenderables.h"

#include <orvex/popcap/Events.h>
#include <orvex/popcap_game/logic/Events.h>

using namespace game_test;

namespace {

class DemoInventory : public DemoSceneFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        start_demo_scene_as_played(2, "study");
        if (HasFatalFailure()) return;
        seen_ = boost::make_shared<logic::PacketActionRegistrator>(&session_->action_dispatcher());
        for (const char* name : {"deactivate_inventory", "set_cursor"}) {
            const std::string event = name;
            seen_->register_action(logic::ActionId(name), [this, event](const logic::BaseAction&) { events_.push_back(event); });
        }
    }
    void TearDown() override {
        seen_.reset();
        DemoSceneFixture::TearDown();
    }
    boost::shared_ptr<bv::InventoryGameObject> inventory() { return bv::find_game_object<bv::InventoryGameObject>(*game_); }
    bool move(bv::InventoryControl& panel, Point to) {
        input_.set_cursor_position(to);
        return panel.process_event(orvex::popcap::PositionEvent(&input_, {0, 0}));
    }
    bool press(bv::InventoryControl& panel, Point at) {
        input_.set_cursor_position(at);
        return panel.process_event(orvex::popcap::SelectPressEvent(&input_));
    }
    int count(const std::string& name) const { return static_cast<int>(std::count(events_.begin(), events_.end(), name)); }

    boost::shared_ptr<logic::PacketActionRegistrator> seen_;
    std::vector<std::string> events_;
    orvex::popcap::Input input_;
};

TEST_F(DemoInventory, FourSlotsTheCursorAndTheKeyIntoTheHandAndBack) {
    for (const char* piece : {"key_bow", "key_stem", "key_bit"}) {
        click(piece);
        frames(90);
    }
    const auto bar = inventory();
    ASSERT_TRUE(bar && bar->has_item("key"));
    ASSERT_TRUE(bar->control());
    auto& panel = *bar->control();
    EXPECT_EQ(panel.slots_count(), 4u);
    // The panel hangs from the top edge: the first slot lowest, the fourth at its top.
    EXPECT_EQ(panel.slot_at({36, 3 * 70 + 30}), 0);
    EXPECT_EQ(panel.slot_at({36, 30}), 3) << "the fourth and last spot";
    EXPECT_EQ(panel.slot_at({36, 4 * 70 + 30}), -1);
    EXPECT_EQ(panel.slot_at({3 * 70 + 30, 30}), -1);
    // The coins' counter came first; the key lies in the next slot.
    const int key = static_cast<int>(bar->find_item("key"));
    ASSERT_EQ(key, 1);
    const Point origin = panel.absolute_position();
    const Point key_slot{origin.x + 36, origin.y + (3 - key) * 70 + 30};

    // Over the panel: the normal cursor; away for half a second: deactivated.
    const int cursors = count("set_cursor");
    move(panel, key_slot);
    EXPECT_EQ(count("set_cursor"), cursors + 1);
    move(panel, {500, 300});
    for (int i = 0; i < 20; ++i) panel.on_update(0.02f);
    EXPECT_EQ(count("deactivate_inventory"), 0);
    for (int i = 0; i < 6; ++i) panel.on_update(0.02f);
    EXPECT_EQ(count("deactivate_inventory"), 1);

    // The key into the hand, then back into its slot.
    move(panel, key_slot);
    EXPECT_TRUE(press(panel, key_slot));
    frame();
    ASSERT_TRUE(mouse().item_in_hand());
    EXPECT_EQ(mouse().item_in_hand()->item_name(), "key");
    EXPECT_TRUE(press(panel, key_slot));
    frames(40);
    EXPECT_FALSE(mouse().item_in_hand());
    EXPECT_TRUE(bar->has_item("key")) << "the key went back";
}

// Both coins found: their counter becomes the collected coins, shown with
// the study's own picture of them (not the red stand-in), and the shelf takes them.
TEST_F(DemoInventory, TheCollectedCoinsShowTheirPictureAndGoOntoTheShelf) {
    click("coin_1");
    click("coin_2");
    frames(200);
    const auto bar = inventory();
    ASSERT_TRUE(bar);
    const int slot = bar->find_item("coin_collected");
    ASSERT_GE(slot, 0) << "the counter became the collected coins";
    const auto coins = boost::dynamic_pointer_cast<bv::InventoryItemGameObject>(bar->slot_item(slot));
    ASSERT_TRUE(coins);
    bv::InventorySlotItemRenderable picture(coins);
    const auto image = picture.image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 40) << "the coins' picture, not the 50 x 50 red stand-in";

    dispatch_custom(*session_, action("take_from_inventory", {{"name", "coin_collected"}}));
    ASSERT_TRUE(mouse().item_in_hand()) << "the coins can be taken";
    const auto shelf = object("shelf");
    ASSERT_TRUE(shelf);
    click(centre(*shelf), true);
    frames(50);
    EXPECT_FALSE(bar->has_item("coin_collected")) << "they stay on the shelf";
    EXPECT_FALSE(mouse().item_in_hand());
}

// The block taken from its dialog in the hall is a global entry: its slot
// picture comes from the game's pictures, in the hall and in every later scene.
TEST_F(DemoInventory, TheBlockTakenFromItsDialogShowsItsPictureOutsideTheHall) {
    dispatch_custom(*session_, action("add_global_inventory_item", {{"name", "block_9"}}));
    frames(3);
    const auto bar = inventory();
    ASSERT_TRUE(bar);
    const int slot = bar->find_item("block_9");
    ASSERT_GE(slot, 0);
    const auto block = boost::dynamic_pointer_cast<bv::GlobalInventoryItemGameObject>(bar->slot_item(slot));
    ASSERT_TRUE(block) << "a global entry, as the dialog makes it";
    bv::GlobalInventorySlotItemRenderable picture(block);
    const auto image = picture.image();
    ASSERT_TRUE(image) << "not the red slot with the item's name";
    EXPECT_EQ(image->GetWidth(), 60);
}

} // namespace
