// The keys and sub-nodes of other object kinds, left out of the level file
// after an object is made in design mode; the input-mask tool's geometry.
#include "SceneObjectsTestSupport.h"

#include "orvex/brisvale/ObjectRegistrations.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <limits>

using namespace scene_objects_test;

namespace {

// Starts with a space because it is pasted straight after an element's name: "<plain" followed by
// this gives "<plain group=...". "position" stands here as the key outside the per-kind families,
// which has to survive even for an object that keeps none of the others.
constexpr const char* every_key =
    " group=\"g\" multi_object_name=\"m\" type_name=\"t\" contour_group=\"c\" contour_image_id=\"ci\""
    " takeable=\"true\" task_context=\"x\" slot_name=\"s\" cursor=\"hand\" contour=\"gold\" input_offset=\"1; 1\""
    " place_back=\"true\" position=\"1, 2\"";
constexpr const char* every_node =
    "<task dependencies=\"a\"/><on_take_actions actions=\"\"/><can_take a=\"1\"/><cant_take_actions actions=\"\"/>"
    "<actions actions=\"\"/><on_over_actions actions=\"\"/><on_leave_actions actions=\"\"/><circles a=\"1\"/>"
    "<container items=\"x\"/><button a=\"1\"/><use_on_objects a=\"1\"/>";

// Gives three objects of different kinds identical nodes, so a difference in what stays can only
// come from the object passed to the registration.
class Registrations : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        std::string objects;
        for (const char* name : {"plain", "key", "plate"})
            objects += std::string("<") + name + every_key + ">" + every_node + "</" + name + ">";
        // "bare" gets neither keys nor sub-nodes, as the case where there is nothing to flag.
        make_scene("hall", std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><hall><objects>") +
                               objects + "<bare/></objects></hall></scenes></root>\n");
    }
    // Whether the key, or the sub-node when it starts with "/", stays in the file.
    static bool kept(const std::string& object, const std::string& what) {
        // A sub-node's name brings its own slash, so appending it to this path gives the node's
        // full name.
        const std::string path = bv::scene_object_path("hall", "", object);
        orvex::properties::PropertyManager* manager = orvex::popcap::PropertyManagerSelecter::instance()->find("hall");
        if (what[0] == '/') {
            orvex::properties::Properties* set = manager->find_properties(path + what);
            return set && !set->unsaved();
        }
        // A key counts as kept only if it exists, is not marked unsaved and carries no flags at
        // all. The object's own node must exist, since the result of the lookup is used unchecked;
        // that is why the "bare" checks below go to the manager directly.
        orvex::properties::Property* p = manager->find_properties(path)->own_property(what);
        return p && !p->is_unsaved() && p->flags() == 0;
    }
    static void registered(const std::string& name, bv::RenderableSceneObject& object) {
        bv::register_object_properties(bv::scene_object_path("hall", "", name), object, "hall");
    }
};

// All three kinds are registered before the first check, so this also shows that flagging one
// object's keys leaves its neighbours' nodes as they should be.
TEST_F(Registrations, EachKindKeepsOnlyItsOwnFamilies) {
    bv::RenderableSceneObject plain("plain", 0);
    bv::ItemByNameSceneObject key("key", 0);
    bv::ObjectInHandSceneObject plate("plate", 0);
    registered("plain", plain);
    registered("key", key);
    registered("plate", plate);

    const std::vector<std::string> all = {"group",       "multi_object_name", "/task",      "type_name",
                                          "contour_group", "contour_image_id", "takeable",  "task_context",
                                          "/on_take_actions", "slot_name",     "/can_take", "/cant_take_actions",
                                          "cursor",      "contour",           "input_offset", "/actions",
                                          "/on_over_actions", "/on_leave_actions", "/circles", "/container",
                                          "/button",     "place_back",        "/use_on_objects"};
    struct Case {
        const char* object;
        std::set<std::string> keeps;
    };
    // Both non-plain kinds keep the cursor, contour, input offset and the three action lists, and
    // differ in the rest. Six entries of the full list, such as "type_name" and "/circles", are
    // kept by none of the three.
    const std::vector<Case> cases = {
        {"plain", {}},
        {"key",
         {"group", "multi_object_name", "/task", "takeable", "task_context", "/on_take_actions", "cursor", "contour",
          "input_offset", "/actions", "/on_over_actions", "/on_leave_actions"}},
        {"plate",
         {"slot_name", "place_back", "/can_take", "/cant_take_actions", "/use_on_objects", "cursor", "contour",
          "input_offset", "/actions", "/on_over_actions", "/on_leave_actions"}},
    };
    for (const Case& c : cases)
        for (const std::string& what : all) {
            SCOPED_TRACE(std::string(c.object) + " " + what);
            // Compares in both directions: an entry missing from the set must be dropped, and one
            // in it must still be there.
            EXPECT_EQ(kept(c.object, what), c.keeps.count(what) == 1);
        }
    // The generic keys stay; the manager is to be saved.
    EXPECT_TRUE(kept("plain", "position"));
    EXPECT_TRUE(orvex::popcap::PropertyManagerSelecter::instance()->find("hall")->modified());

    // Flagging creates nothing.
    bv::RenderableSceneObject bare("bare", 0);
    registered("bare", bare);
    orvex::properties::PropertyManager* manager = orvex::popcap::PropertyManagerSelecter::instance()->find("hall");
    const orvex::properties::Properties* set = manager->find_properties(bv::scene_object_path("hall", "", "bare"));
    // Either outcome is fine, no property set at all or one without the key; only a newly made
    // "group" would fail.
    EXPECT_TRUE(!set || !set->own_property("group"));
    EXPECT_EQ(manager->find_properties(bv::scene_object_path("hall", "", "bare") + "/task"), nullptr);
}

TEST(MaskGeometry, BoundingBoxAndTranslation) {
    bv::MaskPoint min{1, 1}, max{2, 2};
    EXPECT_FALSE(bv::points_bounding_box({}, min, max));
    bv::MaskPoints points = {{3, -4}, {-7, 9}, {5, 0}};
    ASSERT_TRUE(bv::points_bounding_box(points, min, max));
    // Each axis is taken separately, so a corner need not be one of the points: -7 comes from the
    // second point and -4 from the first.
    EXPECT_EQ(min, (bv::MaskPoint{-7, -4}));
    EXPECT_EQ(max, (bv::MaskPoint{5, 9}));
    // A single extreme point is its own box.
    const bv::MaskPoints far = {{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}};
    // The box must start from the first point, not from zero or from what min and max still hold.
    // Folding in the old max x of 5 would give 5 here instead of the smallest int.
    ASSERT_TRUE(bv::points_bounding_box(far, min, max));
    EXPECT_EQ(min, far[0]);
    EXPECT_EQ(max, far[0]);
    // The offset is subtracted from each point in place, and the number of points is returned:
    // (-7, 9) less (3, -4) becomes (-10, 13).
    EXPECT_EQ(bv::translate_points(points, {3, -4}), 3u);
    EXPECT_EQ(points, (bv::MaskPoints{{0, 0}, {-10, 13}, {2, 4}}));
}

} // namespace
