// Design-mode help over a scene: the name lists of its clickable objects in
// drawing order, its circles and containers, the inventory's items and the
// task contexts of its takeable objects; old blink settings moving from an
// action node to their object.
#include "ActionsTestSupport.h"

#include "orvex/brisvale/CirclesSceneObject.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <orvex/popcap/PopCapPropertyHolder.h>

using namespace actions_test;

namespace {

class Selecters : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        start("<?xml version=\"1.0\"?><root><scenes><hall><params visit_once=\"false\"/></hall></scenes></root>");
        // The source is asked anew at each use, so it follows the game to whatever scene is
        // current. It captures the fixture, which is why TearDown resets it before anything else.
        // The cast is unchecked and relies on the game holding only scenes of this type.
        bv::set_current_scene_source([this] { return boost::static_pointer_cast<bv::BrisvaleScene>(game_->current_scene()); });
    }
    void TearDown() override {
        bv::set_current_scene_source({});
        PlayFixture::TearDown();
    }
    // The list as the property window reads it.
    static std::vector<std::string> names(orvex::properties::StringListPropertyValueSelecter& selecter) {
        std::vector<std::string> out;
        for (std::size_t i = 0, n = selecter.size(); i < n; ++i) out.push_back(selecter.value(i));
        return out;
    }
    using Names = std::vector<std::string>;
};

// The selecters are created while the scene is still empty and are never rebuilt by the test. The
// names found later show that a list is collected when it is read, not when the selecter is
// created.
TEST_F(Selecters, SceneObjectsByKind) {
    const auto circles = bv::CirclesSceneObjectsPropertyValueSelecter::create(false, false, false);
    const auto containers = bv::ContainersSceneObjectsPropertyValueSelecter::create(false, false, false);
    const auto contexts = bv::TaskContextsPropertyValueSelecter::create();
    EXPECT_EQ(names(*circles), Names{});
    hall().add_object(boost::shared_ptr<bv::CirclesSceneObject>(new bv::CirclesSceneObject("ring", 5)));
    hall().add_object(boost::shared_ptr<bv::ContainerSceneObject>(new bv::ContainerSceneObject("chest", 5)));
    hall().add_object(boost::shared_ptr<bv::CirclesSceneObject>(new bv::CirclesSceneObject("wheel", 5)));
    // The first element is spelled out as std::pair so that the compiler can deduce the type of
    // the bare braces after it. "kitchen" appears twice and "fork" has no context, which covers
    // duplicates and the empty entry.
    for (const auto& [name, context] : {std::pair{"cup", "kitchen"}, {"fork", ""}, {"plate", "kitchen"}, {"map", "study"}}) {
        boost::shared_ptr<bv::ItemByNameSceneObject> item(new bv::ItemByNameSceneObject(name, 5));
        hall().add_object(item);
        item->set_task_context(context);
    }
    // The chest was added between the two, so this also shows that other kinds are passed over and
    // the order of adding is kept.
    EXPECT_EQ(names(*circles), (Names{"ring", "wheel"}));
    EXPECT_EQ(names(*containers), Names{"chest"});
    // Distinct and sorted; an object without a context adds the empty one.
    EXPECT_EQ(names(*contexts), (Names{"", "kitchen", "study"}));
    // Three contexts make 0 to 2 the valid positions. The first one past the end throws instead of
    // returning an empty name.
    EXPECT_THROW(contexts->value(3), std::out_of_range);
}

TEST_F(Selecters, ClickableObjectsInDrawingOrder) {
    const auto material = bv::MaterialSceneObjectsPropertyValueSelecter::create(false, false, false);
    add_drawn<bv::MaterialSceneObject>(hall(), "lamp", 0, 0, 4, 4);
    add_drawn<bv::MaterialSceneObject>(hall(), "vase", 0, 0, 4, 4);
    Names expected;
    // The expected names are taken from the scene's own drawing order and not written out, so the
    // test holds whatever else the scene contains and however equal objects are ordered.
    for (std::size_t i = 0; i < hall().ordered_objects_count(); ++i)
        expected.push_back(hall().ordered_object_at(i)->name());
    EXPECT_EQ(names(*material), expected);
    // Without this check, two empty lists would compare equal and the test would pass without
    // proving anything.
    EXPECT_NE(std::find(expected.begin(), expected.end(), "lamp"), expected.end());
}

TEST_F(Selecters, ItemsTheInventoryHolds) {
    const auto held = bv::ItemsInInventoryPropertyValueSelecter::create();
    auto inventory = bv::find_game_object<bv::InventoryGameObject>(*game_);
    ASSERT_TRUE(inventory);
    // "key" is placed twice but listed once, at the position of its first placing: key, coin.
    for (const char* item : {"key", "coin", "key"})
        inventory->place_entry(boost::shared_ptr<bv::InventorySlotGameObject>(new bv::InventoryItemGameObject(item)));
    EXPECT_EQ(names(*held), (Names{"key", "coin"}));
}

TEST_F(Selecters, OldBlinkSettingsMoveToTheObject) {
    register_manager("old", "<n><enable_blink object_name=\"lamp\" blink_name=\"x\" blink_type=\"hos\" offset=\"3; 4\""
                            " area_dim=\"5; 6\" blink_delay_min=\"2\"/>"
                            "<enable_blink_2 object_name=\"vase\" blink_name=\"x\" blink_type=\"hos\"/></n>");
    const auto lamp = add_drawn<bv::MaterialSceneObject>(hall(), "lamp", 0, 0, 4, 4);
    const auto vase = add_drawn<bv::MaterialSceneObject>(hall(), "vase", 0, 0, 4, 4);
    // Both objects need a property holder, because blink_set dereferences it to build the path of
    // their settings.
    ASSERT_TRUE(lamp->property_holder() && vase->property_holder());
    // Opens the blink child of the object's own node, in the object's own manager. The settings
    // are thus looked up where the object keeps them and not in the "old" manager of the action.
    auto blink_set = [](const bv::MaterialSceneObject& object) {
        return orvex::popcap::PopCapPropertyHolder(object.property_holder()->properties_name() + "/blink",
                                                   object.property_holder()->property_manager_id());
    };
    // The vase has its own type already: it stays.
    blink_set(*vase).property("blink_type", "small");
    for (const char* node : {"enable_blink", "enable_blink_2"}) {
        orvex::popcap::PopCapPropertyHolder holder(std::string("root/n/") + node, "old");
        // The comparison goes through std::string because two const char pointers would be
        // compared by address.
        bv::move_blink_settings_to_object(holder, node == std::string("enable_blink") ? "lamp" : "vase", &hall());
    }
    auto lamp_blink = blink_set(*lamp);
    // The default "?" differs from the setting expected, so a value that was not moved cannot pass
    // unnoticed.
    EXPECT_EQ(lamp_blink.property("blink_type", "?"), "hos");
    // The attribute "3; 4" is read as a pair of integers, and "5; 6" in the same way as width and
    // height.
    EXPECT_EQ(lamp_blink.vector_property("offset", {}), (orvex::math::Vector2<int>{3, 4}));
    EXPECT_EQ(lamp_blink.dimensions_property("area_dim", {}), (orvex::math::Dimensions2<int>{5, 6}));
    ASSERT_TRUE(lamp_blink.properties());
    // Looks at the stored properties directly. A read through the holder with a default would
    // create the very key whose absence is checked.
    EXPECT_FALSE(lamp_blink.properties()->property("blink_delay_min")) << "the delays are not moved";
    EXPECT_EQ(blink_set(*vase).property("blink_type", "?"), "small");
    // The object switched on blinks with the moved settings.
    lamp->enable_blink();
    ASSERT_TRUE(lamp->blink_data());
    EXPECT_EQ(lamp->blink_data()->blink_type, "hos");
    // Read in design mode, the node's blink keys leave its file.
    {
        // The flags are looked at only after the node has been read in design mode. The guard ends
        // with the block, before they are checked.
        DesignMode design;
        read_actions("enable_blink", "root/n", "old");
    }
    auto* node = orvex::popcap::PropertyManagerSelecter::instance()->find("old")->find_properties("root/n/enable_blink");
    // blink_delay_min is flagged as well, although its value was not copied to the object. The
    // action's object_name is not a blink setting and stays in the file.
    for (const char* key : {"blink_name", "blink_type", "offset", "area_dim", "blink_delay_min"})
        EXPECT_EQ(node->property(key)->flags(), 1) << key;
    EXPECT_EQ(node->property("object_name")->flags(), 0);
    // Checks the effect on saving apart from the raw flag value, so that a change in the meaning
    // of the flag is noticed.
    for (const char* key : {"blink_name", "blink_type", "offset", "area_dim", "blink_delay_min"})
        EXPECT_TRUE(node->property(key)->is_unsaved()) << key << " is left out of the next save";
    EXPECT_FALSE(node->property("object_name")->is_unsaved());
}

} // namespace
