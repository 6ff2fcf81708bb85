// The design-mode name lists over a scene: its clickable objects in drawing
// order, its circles and containers, the inventory's items and the task
// contexts of its takeable objects.
#include "ActionsTestSupport.h"

#include "orvex/brisvale/CirclesSceneObject.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"
#include "orvex/brisvale/ValueSelecters.h"

using namespace actions_test;

namespace {

class Selecters : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        start("<?xml version=\"1.0\"?><root><scenes><hall><params visit_once=\"false\"/></hall></scenes></root>");
    }
    std::vector<std::string> names(const std::shared_ptr<bv::SceneNamesPropertyValueSelecter>& selecter) {
        std::vector<std::string> out;
        selecter->collect(hall(), out);
        return out;
    }
    using Names = std::vector<std::string>;
};

TEST_F(Selecters, SceneObjectsByKind) {
    const auto circles = bv::CirclesSceneObjectsPropertyValueSelecter::create(false, false, false);
    const auto containers = bv::ContainersSceneObjectsPropertyValueSelecter::create(false, false, false);
    const auto contexts = bv::TaskContextsPropertyValueSelecter::create();
    EXPECT_EQ(names(circles), Names{});
    hall().add_object(boost::shared_ptr<bv::CirclesSceneObject>(new bv::CirclesSceneObject("ring", 5)));
    hall().add_object(boost::shared_ptr<bv::ContainerSceneObject>(new bv::ContainerSceneObject("chest", 5)));
    hall().add_object(boost::shared_ptr<bv::CirclesSceneObject>(new bv::CirclesSceneObject("wheel", 5)));
    for (const auto& [name, context] : {std::pair{"cup", "kitchen"}, {"fork", ""}, {"plate", "kitchen"}, {"map", "study"}}) {
        boost::shared_ptr<bv::ItemByNameSceneObject> item(new bv::ItemByNameSceneObject(name, 5));
        hall().add_object(item);
        item->set_task_context(context);
    }
    EXPECT_EQ(names(circles), (Names{"ring", "wheel"}));
    EXPECT_EQ(names(containers), Names{"chest"});
    EXPECT_EQ(names(contexts), (Names{"kitchen", "study"}));
}

TEST_F(Selecters, ClickableObjectsInDrawingOrder) {
    const auto material = bv::MaterialSceneObjectsPropertyValueSelecter::create(false, false, false);
    add_drawn<bv::MaterialSceneObject>(hall(), "lamp", 0, 0, 4, 4);
    add_drawn<bv::MaterialSceneObject>(hall(), "vase", 0, 0, 4, 4);
    Names expected;
    for (std::size_t i = 0; i < hall().ordered_objects_count(); ++i)
        expected.push_back(hall().ordered_object_at(i)->name());
    EXPECT_EQ(names(material), expected);
    EXPECT_NE(std::find(expected.begin(), expected.end(), "lamp"), expected.end());
}

TEST_F(Selecters, ItemsTheInventoryHolds) {
    const auto held = bv::ItemsInInventoryPropertyValueSelecter::create();
    auto inventory = bv::find_game_object<bv::InventoryGameObject>(*game_);
    ASSERT_TRUE(inventory);
    for (const char* item : {"key", "coin", "key"})
        inventory->place_entry(boost::shared_ptr<bv::InventorySlotGameObject>(new bv::InventoryItemGameObject(item)));
    EXPECT_EQ(names(held), (Names{"key", "coin"}));
}

} // namespace
