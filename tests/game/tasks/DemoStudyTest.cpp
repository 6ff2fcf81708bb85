// The demo's study played headless with the mouse: the four listed items
// found (their group complete), the key taken into the inventory, from
// there into the hand and used on the door (which opens, the key gone), the
// plate dragged onto the shelf, and both coins collected into
// "coin_collected"; a save made mid-way reads back to the same bytes.
#include "GameTestSupport.h"

#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByTypeSceneObject.h"
#include "orvex/brisvale/ObjectInHandSceneObject.h"

#include <orvex/popcap/resources/ImageResources.h>

#include <algorithm>
#include <resources/GroupResourceManager.h>
#include <resources/ResourceManager.h>

using namespace game_test;

namespace {

using Point = orvex::math::Point2<int>;

class DemoStudy : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        fs::copy(BV_DEMO_DIR, work_, fs::copy_options::recursive);
        use_data_resources(grm_);
        session_ = std::make_unique<bv::BrisvaleGameSession>();
        user_ = boost::shared_ptr<logic::User>(new logic::User(L"Ann", "1"));
        session_->set_user(user_);
        // Pictures handed to the render layers advance as the game screen advances them.
        drawn_ = std::make_unique<DrawnPictures>(session_->action_dispatcher());
        game_ = boost::shared_ptr<bv::BrisvaleGame>(new bv::BrisvaleGame());
        ASSERT_TRUE(game_->set_scenario_path("root/brisvale/scenario"));
        ASSERT_TRUE(game_->start_scene(2));
        session_->attach_game(game_, 0);
        frames(3);
        ASSERT_EQ(game_->current_scene()->name(), "study");
        const auto resources = bv::get_scene_resources(study());
        ASSERT_TRUE(resources);
        ASSERT_TRUE(update_until(*session_, [&] { return resources->all_loaded() && !game_->is_loading(); }));
    }
    void TearDown() override {
        drawn_.reset();
        if (session_) session_->detach_game();
        if (game_) game_->wait_loading();
        game_.reset();
        session_.reset();
        orvex::resources::set_resource_manager(nullptr);
        grm_.stop();
        GameFixture::TearDown();
    }
    bv::BrisvaleScene& study() { return static_cast<bv::BrisvaleScene&>(*game_->current_scene()); }
    bv::BrisvaleSceneInputHandler& mouse() {
        return *boost::dynamic_pointer_cast<bv::BrisvaleSceneInputHandler>(study().input_handler());
    }
    template <class T = bv::MaterialSceneObject>
    boost::shared_ptr<T> object(const std::string& name) {
        return bv::find_scene_object<T>(study(), name);
    }
    // A point well inside the object's picture (every demo picture is at least 24 pixels wide).
    Point centre(const bv::RenderableSceneObject& o) const { return {o.position().x + 10, o.position().y + 10}; }
    // One frame: the session's update, then the pictures in the air.
    void frame(float seconds = 0.02f) {
        session_->update(seconds);
        auto& drawn = drawn_->pictures;
        const auto pictures = drawn;
        for (const auto& picture : pictures)
            if (picture && !picture->is_removed()) picture->update(seconds);
        drawn.erase(std::remove_if(drawn.begin(), drawn.end(), [](const auto& p) { return !p || p->is_removed(); }),
                    drawn.end());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // A click as the player makes it, then a few frames; an item in hand
    // finds its target while the cursor rests first.
    void click(Point at, bool rest_first = false) {
        mouse().set_position(at, false);
        if (rest_first) frame();
        mouse().on_select_press(false);
        mouse().on_select_release(false);
        frames(3);
    }
    void click(const std::string& name) {
        const auto o = object<bv::RenderableSceneObject>(name);
        ASSERT_TRUE(o) << name;
        click(centre(*o));
    }
    boost::shared_ptr<bv::InventoryGameObject> inventory() { return bv::find_game_object<bv::InventoryGameObject>(*game_); }
    std::string saved_file() const { return read_file(bv::saved_game_file_name(*user_, 0)); }

    orvex::resources::GroupResourceManager grm_;
    std::unique_ptr<bv::BrisvaleGameSession> session_;
    logic::UserPtr user_;
    std::unique_ptr<DrawnPictures> drawn_;
    boost::shared_ptr<bv::BrisvaleGame> game_;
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
    bv::save_game(game_, user_);
    const std::string saved = saved_file();
    auto loaded = bv::load_game(user_);
    ASSERT_TRUE(loaded);
    bv::save_game(loaded, user_);
    const std::string again = saved_file();
    EXPECT_EQ(again.size(), saved.size());
    const auto differ = std::mismatch(saved.begin(), saved.end(), again.begin(), again.end());
    EXPECT_TRUE(differ.first == saved.end()) << "first difference at byte " << (differ.first - saved.begin());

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
