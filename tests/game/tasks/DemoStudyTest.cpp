// The demo's study played headless with the mouse: the four listed items
// found (their group complete), the key taken into the inventory, from
// there into the hand and used on the door (which opens, the key gone), the
// plate dragged onto the shelf, and both coins collected into
// "coin_collected"; a save made mid-way reads back to the same bytes.
#include "DemoSceneFixture.h"

#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByTypeSceneObject.h"
#include "orvex/brisvale/ObjectInHandSceneObject.h"

#include <orvex/popcap/resources/ImageResources.h>

using namespace game_test;

namespace {

class DemoStudy : public DemoSceneFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        start_demo_scene(2, "study");
    }
    bv::BrisvaleScene& study() { return scene(); }
    boost::shared_ptr<bv::InventoryGameObject> inventory() { return bv::find_game_object<bv::InventoryGameObject>(*game_); }
};

TEST_F(DemoStudy, FindTheItemsUseTheKeyDragThePlateAndCollectTheCoins) {
    const auto by_name = bv::find_scene_object<bv::NecessaryObjectsByNameSceneObject>(study());
    const auto groups = bv::find_scene_object<bv::ItemsByNameGroupManagerSceneObject>(study());
    ASSERT_TRUE(by_name && groups);
    EXPECT_TRUE(groups->is_group_enabled("default")) << "the start action";
    ASSERT_EQ(by_name->task_count(), 4u);

    for (const char* name : {"cup", "book", "lamp", "feather"}) click(name);
    frames(90);  // three pulses and the whirl into the panel
    for (const char* name : {"cup", "book", "lamp", "feather"}) EXPECT_FALSE(object(name)) << name << " still there";
    EXPECT_EQ(by_name->task_count(), 0u);
    EXPECT_TRUE(groups->is_group_complete("default")) << "the task is complete";

    click("key");
    frames(80);
    ASSERT_TRUE(inventory()->has_item("key"));
    EXPECT_FALSE(object("key"));

    // A save taken here reads back to the same bytes.
    expect_save_reads_back();

    // From the inventory into the hand, and onto the door.
    dispatch_custom(*session_, action("take_from_inventory", {{"name", "key"}}));
    ASSERT_TRUE(mouse().item_in_hand());
    const auto door = object("door");
    ASSERT_TRUE(door);
    click(centre(*door), true);
    frames(50);
    EXPECT_EQ(door->state(), "open");
    EXPECT_FALSE(inventory()->has_item("key")) << "the key left the inventory";
    EXPECT_FALSE(mouse().item_in_hand());

    // The plate dragged onto the shelf.
    const auto plate = object<bv::ObjectInHandSceneObject>("plate");
    const auto shelf = object("shelf");
    ASSERT_TRUE(plate && shelf);
    mouse().set_position(centre(*plate), false);
    mouse().on_select_press(false);
    frame();
    for (int step = 1; step <= 10; ++step) {
        const Point from = centre(*plate), to = centre(*shelf);
        mouse().set_position({from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10}, false);
        frame();
    }
    mouse().on_select_release(false);
    frames(10);
    EXPECT_EQ(shelf->state(), "filled");

    // Both coins: the counter becomes the collected item.
    const auto by_type = bv::find_scene_object<bv::NecessaryObjectsByTypeSceneObject>(study());
    ASSERT_TRUE(by_type);
    ASSERT_TRUE(by_type->find_type("coin"));
    click("coin_1");
    click("coin_2");
    frames(200);
    EXPECT_TRUE(inventory()->has_item("coin_collected"));
    EXPECT_FALSE(inventory()->has_item("coin"));
}

} // namespace
