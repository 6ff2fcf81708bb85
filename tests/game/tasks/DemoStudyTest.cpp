// The demo's study played headless with the mouse: the four listed items
// found, the key's three pieces found (their group complete) and the mended
// key gone into the inventory, from
// there into the hand and used on the door (which opens, the key gone), the
// plate dragged onto the shelf, and both coins collected into
// "coin_collected"; a save made mid-way reads back to the same bytes. With
// the game's pictures: a listed item whirls into its panel slot, a coin flies
// into its slot trailing sparks, and the key in hand over the door shows its
// contour. The opened door shows its open picture.
#include "DemoSceneFixture.h"

#include "orvex/brisvale/FlyRenderables.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/ItemInHandRenderables.h"
#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameControl.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByTypeSceneObject.h"
#include "orvex/brisvale/ObjectInHandSceneObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"
#include "orvex/brisvale/TakeRenderables.h"

#include <orvex/popcap/resources/ImageResources.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <cmath>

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
    // The first picture in the air of that kind.
    template <class T>
    boost::shared_ptr<T> in_the_air() const {
        for (const auto& picture : drawn_->pictures)
            if (auto found = boost::dynamic_pointer_cast<T>(picture)) return found;
        return {};
    }
};

TEST_F(DemoStudy, FindTheItemsUseTheKeyDragThePlateAndCollectTheCoins) {
    const auto by_name = bv::find_scene_object<bv::NecessaryObjectsByNameSceneObject>(study());
    const auto groups = bv::find_scene_object<bv::ItemsByNameGroupManagerSceneObject>(study());
    ASSERT_TRUE(by_name && groups);
    EXPECT_TRUE(groups->is_group_enabled("default")) << "the start action";
    ASSERT_EQ(by_name->task_count(), 5u);

    for (const char* name : {"cup", "book", "lamp", "feather"}) click(name);
    frames(90);  // three pulses and the whirl into the panel
    for (const char* name : {"cup", "book", "lamp", "feather"}) EXPECT_FALSE(object(name)) << name << " still there";
    EXPECT_EQ(by_name->task_count(), 1u) << "the broken key";
    EXPECT_FALSE(groups->is_group_complete("default"));

    // The key's three pieces: the last one mends it into the inventory.
    for (const char* piece : {"key_bow", "key_stem", "key_bit"}) {
        click(piece);
        frames(90);
    }
    ASSERT_TRUE(inventory()->has_item("key"));
    EXPECT_FALSE(object("key"));
    EXPECT_EQ(by_name->task_count(), 0u);
    EXPECT_TRUE(groups->is_group_complete("default")) << "the task is complete";

    // A save taken here reads back to the same bytes.
    expect_save_reads_back();

    // From the inventory into the hand, and onto the door.
    dispatch_custom(*session_, action("take_from_inventory", {{"name", "key"}}));
    ASSERT_TRUE(mouse().item_in_hand());
    const auto door = object("door");
    ASSERT_TRUE(door);
    const auto shut = bv::renderable_image(door->renderable());
    click(centre(*door), true);
    frames(50);
    EXPECT_EQ(door->state(), "open");
    {
        // The open door's own picture: the dark way through its middle.
        const auto picture = bv::renderable_image(door->renderable());
        auto* bits = dynamic_cast<Sexy::MemoryImage*>(picture.get());
        ASSERT_TRUE(bits) << "a picture for the open state";
        EXPECT_NE(picture, shut) << "the open state shows a picture of its own";
        const uint32_t middle = bits->GetBits()[60 * bits->mWidth + 70];
        for (int shift : {0, 8, 16}) EXPECT_LT((middle >> shift) & 0xFFu, 0x50u) << "the opening is dark";
    }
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

// With what the build makes of the demo (its fonts) on the game's screen,
// so the listed items' panel lays out its slots at a draw.
class DemoStudyOnScreen : public DemoStudy {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        with_built_data_ = true;
        start_demo_scene_on_screen(2, "study");
    }
};

TEST_F(DemoStudyOnScreen, AListedItemWhirlsIntoItsSlotACoinTrailsSparksAndTheKeyInHandShowsItsContour) {
    for (int i = 0; i < 5; ++i) frame_with_by_name_panel();
    // The cup: three pulses where it lay, then one turn into its slot.
    click("cup");
    const auto take = in_the_air<bv::TakeObjectRenderable>();
    ASSERT_TRUE(take);
    const orvex::popcap_game::FloatPoint goal{float(take->target().x) + float(take->target_size().width) / 2,
                                              float(take->target().y) + float(take->target_size().height) / 2};
    float most_turned = 0; // |sin| of the top edge's angle
    orvex::popcap_game::Quad last{};
    for (int i = 0; i < 100 && !take->is_removed(); ++i) {
        frame_with_by_name_panel();
        orvex::popcap_game::Quad quad;
        if (!take->picture()->quad(quad)) continue;
        last = quad;
        const float dx = quad[1].x - quad[0].x, dy = quad[1].y - quad[0].y;
        most_turned = std::max(most_turned, std::abs(dy) / std::hypot(dx, dy));
    }
    EXPECT_TRUE(take->is_removed()) << "the flight ended";
    EXPECT_GT(most_turned, 0.9f) << "the picture turned on its way";
    EXPECT_NEAR((last[0].x + last[2].x) / 2, goal.x, 1.0f) << "it ended on its slot";
    EXPECT_NEAR((last[0].y + last[2].y) / 2, goal.y, 1.0f);
    frames(20);
    EXPECT_FALSE(object("cup"));

    // A coin flies into its slot with the sparks behind it, which die out after it landed.
    click("coin_1");
    const auto flight = in_the_air<bv::FlyToInventorySlotRenderable>();
    const auto sparks = in_the_air<bv::TakeItemParticlesRenderable>();
    ASSERT_TRUE(flight && sparks);
    int flying_frames = 0, frames_with_sparks = 0;
    for (int i = 0; i < 40 && !flight->is_removed(); ++i) {
        ++flying_frames;
        int live = 0;
        for (int s = 0; s < sparks->systems().count(); ++s) live += sparks->systems().system(s)->live_count();
        if (live > 0) ++frames_with_sparks;
        EXPECT_LT(sparks->depth(), flight->depth()) << "behind the flying coin";
        frame();
    }
    ASSERT_TRUE(flight->is_removed());
    EXPECT_NEAR(flight->position().x, float(flight->target_point().x), 1.0f) << "it landed on its slot";
    EXPECT_NEAR(flight->position().y, float(flight->target_point().y), 1.0f);
    EXPECT_GE(frames_with_sparks, flying_frames - 1) << "sparks while it flies";
    EXPECT_FALSE(sparks->is_emitting());
    frames(100);
    EXPECT_TRUE(sparks->is_removed()) << "the last sparks died out";
    const auto bar = inventory();
    ASSERT_TRUE(bar && bar->has_item("coin")) << "the coin's counter is in the panel";

    // The key in hand over the door: its picture under the cursor, ringed with the contour's colour.
    for (const char* piece : {"key_bow", "key_stem", "key_bit"}) {
        click(piece);
        frames(90);
    }
    ASSERT_TRUE(bar->has_item("key"));
    dispatch_custom(*session_, action("take_from_inventory", {{"name", "key"}}));
    ASSERT_TRUE(mouse().item_in_hand());
    const auto door = object("door");
    ASSERT_TRUE(door);
    const Point at = centre(*door);
    mouse().set_position(at, false);
    frames(15);
    const auto hand = mouse().in_hand_renderable();
    ASSERT_TRUE(hand && hand->image());
    EXPECT_TRUE(hand->over_target());
    EXPECT_EQ(hand->contour_alpha(), 1.0f);
    Sexy::MemoryImage screen(1024, 768);
    {
        Sexy::Graphics g(&screen);
        g.SetColor(Sexy::Color(0, 0, 0, 255));
        g.FillRect(0, 0, 1024, 768);
        hand->draw(g);
    }
    const int w = hand->image()->GetWidth(), h = hand->image()->GetHeight();
    const int left = at.x - w / 2, top = at.y - h / 2;
    int ring = 0, inside = 0;
    for (int y = top - 12; y < top + h + 12; ++y)
        for (int x = left - 12; x < left + w + 12; ++x) {
            const std::uint32_t p = screen.GetBits()[y * 1024 + x];
            const bool in_picture = x >= left && x < left + w && y >= top && y < top + h;
            if (in_picture) inside += (p & 0xFFFFFFu) != 0;
            // Outside it: the contour's colour (255, 200, 100), faded over the black.
            else if (const int r = int(p >> 16 & 0xFF);
                     r >= 40 && std::abs(int(p >> 8 & 0xFF) * 255 - r * 200) <= 3 * 255 &&
                     std::abs(int(p & 0xFF) * 255 - r * 100) <= 3 * 255)
                ++ring;
        }
    EXPECT_GT(inside, 0) << "the key's picture at the cursor";
    EXPECT_GT(ring, 2 * (w + h)) << "the contour's colour all round the picture";
}

// The broken key is one name in the list, titled with the count of its
// pieces left while more than one is, kept so by a save; the last piece
// found takes the name and brings the mended key, hidden till then, into the
// inventory.
TEST_F(DemoStudyOnScreen, TheKeysPiecesAreOneCountedNameAndTheLastMendsTheKey) {
    const auto listed = [&] {
        const auto by_name = bv::find_scene_object<bv::NecessaryObjectsByNameSceneObject>(study());
        const auto broken = object<bv::MultiItemByNameSceneObject>("broken_key");
        return by_name && broken && by_name->find_task_item(broken.get()) == broken;
    };
    const auto title = [&] { return object<bv::MultiItemByNameSceneObject>("broken_key")->task_title(); };
    for (int i = 0; i < 5; ++i) frame_with_by_name_panel();
    ASSERT_TRUE(listed());
    EXPECT_EQ(object<bv::MultiItemByNameSceneObject>("broken_key")->pieces().size(), 3u);
    EXPECT_EQ(title(), L"Broken key (3)");
    const auto key = object<bv::InventoryItemSceneObject>("key");
    ASSERT_TRUE(key);
    EXPECT_FALSE(key->is_visible()) << "the whole key shows only when mended";

    click("key_bow");
    frames(90);
    EXPECT_FALSE(object("key_bow"));
    EXPECT_EQ(title(), L"Broken key (2)");
    EXPECT_FALSE(inventory()->has_item("key"));

    save_and_play_the_loaded_game();
    ASSERT_TRUE(listed()) << "the loaded game lists the broken key";
    EXPECT_EQ(title(), L"Broken key (2)");
    EXPECT_FALSE(object("key_bow"));

    click("key_stem");
    frames(90);
    ASSERT_TRUE(listed());
    EXPECT_EQ(title(), L"Broken key") << "one piece left: the plain name";
    click("key_bit");
    frames(120);
    EXPECT_FALSE(object("broken_key")) << "the name is found";
    EXPECT_TRUE(inventory()->has_item("key"));
}

} // namespace
