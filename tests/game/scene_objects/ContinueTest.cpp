// A scene saved, then read back in a new run (a fresh level tree): its
// objects stand where the layer positions put them, and a new game started
// in that run still finds them there.
#include "SceneObjectsTestSupport.h"

#include "../scene/SceneRecords.h"

#include "orvex/brisvale/HiddenObjectsSceneBuilder.h"
#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <orvex/popcap/PopCapPropertyHolder.h>

#include <map>

using namespace scene_objects_test;

namespace {

// The objects node is empty, so a property a test later reads for an object cannot come from this
// text.
constexpr const char* level = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<root><scenes><hall><objects/></hall></scenes></root>\n";

// The object's own position and its picture's are kept apart, so a picture left behind by its
// object shows up as a difference. Alpha is compared exactly, which works because the fixture uses
// 0.5, 0.25 and 1.0, all exact as floats.
struct Placement {
    orvex::math::Point2<int> position;
    orvex::math::Point2<int> picture_position;
    int deep_level = 0;
    float alpha = 0.0f;
    bool visible = false;
    bool operator==(const Placement&) const = default;
};

// GoogleTest finds this operator through the argument's namespace and prints both placements when
// a comparison fails.
std::ostream& operator<<(std::ostream& os, const Placement& p) {
    return os << "(" << p.position.x << ", " << p.position.y << ") picture (" << p.picture_position.x << ", "
              << p.picture_position.y << ") depth " << p.deep_level << " alpha " << p.alpha
              << (p.visible ? " shown" : " hidden");
}

class Continue : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        for (const char* name : {"cup", "lamp", "box", "sub_scenes/s1/key"})
            write_png(std::string("data/objects/hall/") + name + ".png", 2, 2, 0xFFFFFFFF);
        // Attributes are left out on purpose: cup has no visible and is expected shown, lamp has
        // no alpha and is expected at 1.0.
        write_file("data/objects/hall/layer_positions.xml",
                   "<root><cup object_type=\"material\" deep_level=\"3\" position=\"120; 80\" alpha=\"0.5\" "
                   "draw_mode=\"additive\"/>"
                   "<lamp deep_level=\"7\" position=\"300; 40\" visible=\"false\"/>"
                   "<box object_type=\"container\" deep_level=\"2\" position=\"60; 300\">"
                   "<container items=\"key\"/></box></root>");
        write_file("data/objects/hall/sub_scenes/s1/layer_positions.xml",
                   "<root><key object_type=\"item_by_name\" deep_level=\"9\" position=\"10; 20\"/></root>");
    }

    // A new game's scene: made from its folder by the builder.
    boost::shared_ptr<bv::BrisvaleScene> new_scene() {
        // ASSERT needs a function returning void, so a failed build is only reported here and the
        // scene is returned all the same.
        auto scene = make_scene("hall", level);
        EXPECT_TRUE(bv::HiddenObjectsSceneBuilder().build({}, scene));
        return scene;
    }
    // A new run: the level file is read afresh, nothing of the last run's
    // tree is left.
    void restart() {
        // The instance is replaced first, so that the call below works with the new one. The scene
        // it returns is dropped at once.
        orvex::popcap::PropertyManagerSelecter::set_instance(
            std::make_shared<orvex::popcap::PropertyManagerSelecter>());
        make_scene("hall", level);
    }
    void open(const boost::shared_ptr<bv::BrisvaleScene>& scene) {
        attach(scene);
        set_loaded(true);
        update();
    }
    // Objects that are not renderable are left out, so the builder's managers do not count. Of two
    // objects with one name the later wins. Without a picture the object's own position stands in
    // for the picture's.
    static std::map<std::string, Placement> placements(const bv::BrisvaleScene& scene) {
        std::map<std::string, Placement> out;
        for (const auto& object : scene.objects())
            if (const auto* r = dynamic_cast<const bv::RenderableSceneObject*>(object.get()))
                out[r->name()] = {r->position(), r->renderable() ? r->renderable()->position() : r->position(),
                                  r->deep_level(), r->alpha(), r->is_visible()};
        return out;
    }
    // The object may be a path to a nested node, such as box/container.
    static std::string level_value(const std::string& folder, const std::string& object, const char* key) {
        orvex::popcap::PopCapPropertyHolder holder(bv::scene_object_path("hall", folder, object), "hall");
        const auto* p = holder.properties() ? holder.properties()->own_property(key) : nullptr;
        return p ? p->value() : "<none>";
    }
};

TEST_F(Continue, ASceneReadInANewRunStandsWhereItsFolderPlacesIt) {
    auto first = new_scene();
    open(first);
    const auto made = placements(*first);
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made.at("cup"), (Placement{{120, 80}, {120, 80}, 3, 0.5f, true}));
    EXPECT_EQ(made.at("lamp"), (Placement{{300, 40}, {300, 40}, 7, 1.0f, false}));
    // The key's record has no visible attribute, yet it is expected hidden: it is the item listed
    // in the box's container.
    EXPECT_EQ(made.at("key"), (Placement{{10, 20}, {10, 20}, 9, 1.0f, false}));

    // What the player changed stays as the save holds it.
    auto box = bv::find_scene_object<bv::RenderableSceneObject>(*first, "box");
    ASSERT_TRUE(box);
    box->set_position({500, 500});
    box->set_position_changed(true);
    box->set_alpha(0.25f);
    box->set_alpha_changed(true);
    // Taken after the changes, so the box is expected at (500, 500) with alpha 0.25 and not where
    // its folder puts it.
    auto expected = placements(*first);
    const std::string bytes = scene_records::save(first);
    detach(first);

    restart();
    const auto continued = scene_records::load(bytes);
    ASSERT_TRUE(continued);
    open(continued);
    EXPECT_EQ(placements(*continued), expected);
    // The new run's level text has neither value. Both stand only in the folder's layer positions,
    // so loading has to bring them into the fresh tree.
    EXPECT_EQ(level_value("", "cup", "draw_mode"), "additive");
    EXPECT_EQ(level_value("", "box/container", "items"), "key");
    detach(continued);

    // A new game in the same run.
    auto again = new_scene();
    open(again);
    // The player's change belongs to the save, so here the box is back at (60, 300). The other
    // three were never moved and keep their expected values.
    expected["box"] = made.at("box");
    EXPECT_EQ(placements(*again), expected);
}

} // namespace
