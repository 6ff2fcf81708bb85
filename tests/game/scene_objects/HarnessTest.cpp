// A scene built by the hidden-objects builder from a fixture folder and level
// file, attached while the resources still load: its objects set up once
// loading ends, show their state pictures, hit-test through their masks and
// read back their records.
#include "SceneObjectsTestSupport.h"

#include "orvex/brisvale/HiddenObjectsSceneBuilder.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

using namespace scene_objects_test;

namespace {

class Harness : public SceneFixture {};

TEST_F(Harness, ABuiltSceneSetsUpOnceItsResourcesAreLoaded) {
    write_png("data/objects/hall/door.png", 8, 8, 0xFFFFFFFF);
    write_png("data/objects/hall/door_open.png", 12, 8, 0xFFFFFFFF);
    // The mask: only the left half of the door answers.
    write_png("data/objects/hall/inputs/door_input.png", 8, 8, 0, [](int x, int) { return x < 4 ? 0xFF000000u : 0u; });
    write_png("data/objects/hall/wall.png", 4, 4, 0xFF808080);
    write_file("data/objects/hall/layer_positions.xml",
               "<root><door object_type=\"material\" position=\"10; 20\" deep_level=\"2\"/><wall/></root>");
    auto scene = make_scene("hall", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><hall><objects>"
                                    "<door><states><open resource_id=\"door_open\"/></states></door>"
                                    "</objects></hall></scenes></root>\n");
    ASSERT_TRUE(bv::HiddenObjectsSceneBuilder().build({}, scene));
    auto resources = boost::dynamic_pointer_cast<bv::SceneResourcesObject>(scene->objects().front());
    ASSERT_TRUE(resources);
    boost::shared_ptr<bv::MaterialSceneObject> door;
    for (const auto& object : scene->objects())
        if (auto material = boost::dynamic_pointer_cast<bv::MaterialSceneObject>(object); material && material->name() == "door")
            door = material;
    ASSERT_TRUE(door);
    resources->load_all();

    int pictures_added = 0;
    game_->action_dispatcher()->subscribe(logic::events::add_renderable, [&](const logic::BaseAction& a) {
        if (static_cast<const logic::AddRenderableAction&>(a).renderable == door->renderable()) ++pictures_added;
    });
    set_loaded(false);
    attach(scene);
    update();
    EXPECT_FALSE(door->renderable());
    set_loaded(true);
    update();
    update();
    ASSERT_TRUE(door->renderable());
    EXPECT_EQ(pictures_added, 1);
    EXPECT_EQ(door->position(), (orvex::math::Point2<int>{10, 20}));

    // The mask decides the hit, not the opaque picture.
    EXPECT_TRUE(door->inside({11, 21}));
    EXPECT_FALSE(door->inside({16, 21}));

    // The state's picture, kept over a save and shown again after it.
    door->change_state("open");
    const auto* open = dynamic_cast<bv::SceneObjectRenderable*>(door->renderable().get());
    ASSERT_TRUE(open && open->image());
    EXPECT_EQ(open->image()->GetWidth(), 12);
    const std::string bytes = saved_bytes(*door);
    detach(scene);
    scene->remove_object(door.get());
    auto copy = boost::make_shared<bv::MaterialSceneObject>();
    ASSERT_EQ(bytes_left_after_read(*copy, bytes), 0u);
    EXPECT_EQ(saved_bytes(*copy), bytes);
    attach(scene);
    scene->add_object(copy);
    update();
    const auto* shown = dynamic_cast<bv::SceneObjectRenderable*>(copy->renderable().get());
    ASSERT_TRUE(shown && shown->image());
    EXPECT_EQ(shown->image()->GetWidth(), 12);
    EXPECT_TRUE(copy->inside({11, 21}));
}

} // namespace
