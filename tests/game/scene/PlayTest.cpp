// A short scripted play on a fixture scene: hovering and clicking objects
// runs their actions, an exit changes the scene at the next update, an
// object is dragged and dropped, an inventory item is used and flies back,
// and the scene saved in the middle reads back to the same bytes.
#include "SceneTestSupport.h"
#include "SceneRecords.h"

#include "orvex/brisvale/FlyBackRenderables.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/ItemInHandRenderables.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include "stream_test_support.h"

#include <m/ptr.h>
#include <m/stream_file.h>

using namespace scene_test;
namespace io = orvex::io;

namespace {

template <class T>
boost::shared_ptr<T> placed(const std::string& name, std::int32_t deep, Point at) {
    auto object = boost::make_shared<T>(name, deep);
    object->set_position(at);
    object->set_renderable(boost::make_shared<bv::SceneObjectRenderable>(
        solid_image(40, 40), nullptr, std::weak_ptr<orvex::properties::PropertyHolder>(), deep));
    return object;
}

using scene_records::save;

class Play : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        write_png("data/gui/inventory/key.png", 40, 40);
        load_pictures();
    }
    void move(int x, int y) {
        handler().set_position({x, y}, false);
        game_->update(0.02f);
    }
    void click(int x, int y) {
        move(x, y);
        handler().on_select_press(false);
        handler().on_select_release(false);
        game_->update(0.02f);
    }
};

TEST_F(Play, HoverClickExitDragUseAndSave) {
    make_world("<params><exit_rects rects=\"door\"><door exit_to_scene=\"garden\" position=\"900; 0\" "
               "dimensions=\"100; 100\"/></exit_rects></params>");
    // The objects' pictures, which their set-up takes from the scene's folder.
    for (const char* name : {"lamp", "plate", "chest"}) write_png(std::string("data/objects/hall/") + name + ".png", 40, 40);
    scene_->remove_object(resources_.get());
    auto scene_resources = boost::make_shared<bv::SceneResourcesObject>();
    scene_->add_object(scene_resources);
    scene_resources->load_all();
    give_game_resources();
    auto lamp = placed<bv::MaterialSceneObject>("lamp", 1, {0, 0});
    auto plate = placed<bv::ObjectInHandSceneObject>("plate", 2, {100, 0});
    auto chest = placed<bv::MaterialSceneObject>("chest", 1, {200, 0});
    for (const auto& o : std::vector<boost::shared_ptr<bv::MaterialSceneObject>>{lamp, plate, chest})
        scene_->add_object(o);
    // Dropped where it is let go.
    plate->set_place_back(false);
    // Set after the attachment, which reads the lists from the level file.
    lamp->set_state_actions("normal", {action("light")});
    auto key = boost::make_shared<bv::GlobalInventoryItemGameObject>("key");
    key->set_use_target("chest", {action("unlock")});
    auto inventory = boost::make_shared<bv::InventoryGameObject>();
    inventory->place_entry(key);
    game_->add_object(inventory);
    game_->add_object(key);

    // Hover and click: the object's actions run.
    move(20, 20);
    EXPECT_EQ(handler().hovered_object(), lamp);
    click(20, 20);
    EXPECT_EQ(recorder_->only("custom"), (std::vector<std::string>{"custom light"}));

    // Drag the plate 60 pixels down and drop it there.
    move(120, 20);
    handler().on_select_press(false);
    EXPECT_EQ(handler().object_in_hand(), plate);
    move(120, 80);
    handler().on_select_release(false);
    EXPECT_FALSE(handler().object_in_hand());
    EXPECT_EQ(plate->position(), (Point{100, 60}));

    // Saved mid-play, read back to the same record.
    const std::string bytes = save(scene_);
    const auto copy = scene_records::load(bytes);
    ASSERT_TRUE(copy);
    EXPECT_EQ(save(copy), bytes);

    // The key, used on the chest, flies back to the inventory.
    session_->action_dispatcher().dispatch(bv::InventoryItemAction(logic::events::take_item_from_inventory, key));
    click(220, 20);
    EXPECT_EQ(recorder_->only("custom").back(), "custom unlock");
    EXPECT_FALSE(handler().item_in_hand());
    EXPECT_EQ(handler().item_flying_back(), key);

    // The exit: the change of scene goes out at the next update.
    click(950, 50);
    const auto changes = recorder_->only("custom change_scene");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.front().rfind("custom change_scene name=garden", 0), 0u);
}

} // namespace
