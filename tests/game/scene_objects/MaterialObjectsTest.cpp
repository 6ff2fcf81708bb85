// Material scene objects over a fixture scene: action lists per state from
// the level file, the cursor, the input mask's hit test and editor
// rectangle, and the record in every version.
#include "SceneObjectsTestSupport.h"

#include "appkit/AppKit.h"

#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/ValuePickers.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <cmath>
#include <numbers>

using namespace scene_objects_test;

namespace {

using Point = orvex::math::Point2<int>;

std::string play(const char* node, const char* sound) {
    return std::string("<") + node + " actions=\"play_sound\"><play_sound name=\"" + sound + "\"/></" + node + ">";
}

const std::string level =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root><scenes><hall><params/><objects>"
    "<door position=\"10, 20\" dimensions=\"7, 10\" cursor=\"hand\">" +
    play("actions", "knock") + play("on_over_actions", "creak") + play("on_leave_actions", "bang") +
    "<states><open>" + play("actions", "swing") + "</open></states></door>"
    "<box position=\"100, 100\" input_offset=\"2, 1\" dimensions=\"1, 1\"/>"
    "<plain position=\"0, 0\"/>"
    "<frame position=\"30, 40\" deep_level=\"4\" contour=\"wide\"/>"
    "<lamp blink_enabled=\"true\"><blink blink_type=\"hos\" offset=\"3, 4\" area_dim=\"5, 6\"/></lamp>"
    "</objects></hall></scenes></root>\n";

class MaterialObjects : public HallFixture {
protected:
    void SetUp() override {
        HallFixture::SetUp();
        write_png("data/objects/hall/door.png", 8, 8, 0xFFFFFFFF);
        write_png("data/objects/hall/box.png", 8, 8, 0xFFFFFFFF);
        write_png("data/objects/hall/frame.png", 8, 6, 0xFFFFFFFF);
        write_file("xml/properties.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><gui><contours>"
                                         "<wide depth=\"2\"/><tight depth=\"2\" contour_type=\"inside\"/>"
                                         "</contours></gui></root>\n");
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
            orvex::popcap::common_property_manager_id, "xml/properties.xml");
        // A 4 x 2 mask: clear at (0, 0), barely opaque (alpha 1) elsewhere.
        write_png("data/objects/hall/inputs/box_input.png", 4, 2, 0,
                  [](int x, int y) { return x == 0 && y == 0 ? 0x00FFFFFFu : 0x01000000u; });
        open_hall(level);
        record_custom_actions(played_);
    }
    boost::shared_ptr<bv::MaterialSceneObject> add(const std::string& name) {
        auto object = boost::make_shared<bv::MaterialSceneObject>(name, 1);
        scene_->add_object(object);
        return object;
    }
    // What the dispatched actions played since the last call.
    std::vector<std::string> played() {
        update();
        return std::exchange(played_, {});
    }

    std::vector<std::string> played_;
};

TEST_F(MaterialObjects, EachStateRunsItsOwnListsFromTheLevelFile) {
    auto door = add("door");
    EXPECT_EQ(door->cursor(), "hand");
    door->on_over();
    EXPECT_TRUE(door->hovered());
    EXPECT_EQ(played(), (std::vector<std::string>{"play_sound creak"}));
    door->on_lb_down({12, 22});
    EXPECT_EQ(played(), (std::vector<std::string>{"play_sound knock"}));
    door->on_leave();
    EXPECT_FALSE(door->hovered());
    EXPECT_EQ(played(), (std::vector<std::string>{"play_sound bang"}));

    // A state first met at run time reads its lists on first use; it has no
    // hover list.
    door->change_state("open");
    EXPECT_EQ(door->states().count("open"), 0u);
    door->on_lb_down({12, 22});
    EXPECT_EQ(played(), (std::vector<std::string>{"play_sound swing"}));
    door->on_over();
    EXPECT_TRUE(played().empty());

    // The lists stay bound: an edit of the level file takes effect at once.
    door->change_state("normal");
    orvex::popcap::PopCapPropertyHolder node(door->property_holder()->properties_name() + "/actions", "hall");
    node.properties()->property("actions")->set_value("");
    door->on_lb_down({12, 22});
    EXPECT_TRUE(played().empty());

    // Without a level-file cursor the object's default.
    EXPECT_EQ(add("plain")->cursor(), "normal");
}

TEST_F(MaterialObjects, ARunTimeCursorAndAHoverSurviveASave) {
    auto door = add("door");
    door->set_cursor("wait");
    door->on_over();
    played();
    const std::string bytes = saved_bytes(*door);
    detach(scene_);
    // Detaching a hovered object runs its leave list.
    EXPECT_EQ(played_, (std::vector<std::string>{"play_sound bang"}));
    played_.clear();

    auto loaded = boost::make_shared<bv::MaterialSceneObject>();
    ASSERT_EQ(bytes_left_after_read(*loaded, bytes), 0u);
    EXPECT_TRUE(loaded->hovered());
    attach(scene_);
    scene_->add_object(loaded);
    EXPECT_EQ(loaded->cursor(), "wait");
    EXPECT_FALSE(loaded->hovered());
    EXPECT_EQ(played(), (std::vector<std::string>{"play_sound bang"}));
    // Set up once: a later update runs nothing more.
    EXPECT_TRUE(played().empty());
}

TEST(MaterialRecord, VersionZeroSkipsItsCursorWord) {
    bv::RenderableSceneObject base("jar", 1);
    std::stringbuf buf(std::ios_base::out | std::ios_base::binary);
    orvex::io::OStream os(&buf);
    orvex::io::write_version(os, 0);
    base.write(os);
    orvex::io::write_bool(os, true);
    orvex::io::write_value(os, std::uint32_t(7));

    bv::MaterialSceneObject object;
    ASSERT_EQ(bytes_left_after_read(object, buf.str()), 0u);
    EXPECT_EQ(object.name(), "jar");
    EXPECT_TRUE(object.cursor_changed());
    EXPECT_EQ(object.cursor(), "normal");
    EXPECT_FALSE(object.hovered());

    // The current version round trips with every flag.
    object.set_blink_disabled(true);
    object.set_cursor("hand");
    bv::MaterialSceneObject copy;
    ASSERT_EQ(bytes_left_after_read(copy, saved_bytes(object)), 0u);
    EXPECT_EQ(copy.cursor(), "hand");
    EXPECT_TRUE(copy.blink_disabled());
    EXPECT_FALSE(copy.blink_enabled());
    EXPECT_EQ(saved_bytes(copy), saved_bytes(object));
}

TEST_F(MaterialObjects, TheMaskDecidesTheHitAndTurnsWithTheObject) {
    auto box = add("box");
    ASSERT_TRUE(box->input_mask());
    EXPECT_EQ(box->input_offset(), (Point{2, 1}));
    // The mask spans x 102..105 and y 101..102; the picture 100..107.
    struct Case {
        Point at;
        bool hit;
    };
    for (const Case& c : std::vector<Case>{{{103, 101}, true},
                                           {{102, 101}, false},  // alpha 0 though the picture is opaque
                                           {{105, 102}, true},
                                           {{106, 102}, false},  // the column after the last
                                           {{103, 103}, false},
                                           {{100, 100}, false}}) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        EXPECT_EQ(box->inside(c.at), c.hit);
    }
    // A quarter turn about the object's position: the mask's pixel (3, 1)
    // at offset (5, 2) now lies at (-2, 5).
    box->set_rotation(std::numbers::pi_v<float> / 2, {0.0f, 0.0f});
    EXPECT_TRUE(box->inside({98, 105}));
    EXPECT_FALSE(box->inside({105, 102}));

    // The editor's rectangle is the mask's; a 1 x 1 object moves its mask.
    auto* holder = dynamic_cast<bv::MaterialSceneObjectPropHolder*>(box->property_holder());
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->position(), (Point{102, 101}));
    EXPECT_EQ(holder->dimensions(), (orvex::math::Dimensions2<int>{4, 2}));
    holder->set_position({110, 105});
    EXPECT_EQ(box->input_offset(), (Point{10, 5}));
    EXPECT_EQ(box->position(), (Point{100, 100}));

    // Without a mask the picture decides; a hidden one is never hit.
    auto door = add("door");
    EXPECT_FALSE(door->input_mask());
    EXPECT_TRUE(door->inside({10, 20}));
    EXPECT_FALSE(door->inside({18, 20}));
}

TEST_F(MaterialObjects, ALargerObjectMovesSoThatItsMaskLandsThere) {
    auto box = add("box");
    box->property_holder()->properties()->property("dimensions")->set_value("8; 8");
    dynamic_cast<bv::MaterialSceneObjectPropHolder&>(*box->property_holder()).set_position({110, 105});
    EXPECT_EQ(box->position(), (Point{108, 104}));
    EXPECT_EQ(box->input_offset(), (Point{2, 1}));
}

TEST_F(MaterialObjects, TheEditorsScreenPlaceLeavesOutTheContentOffset) {
    // A window larger than the game's content shows it 40 by 30 in.
    appkit::FakeApp app;
    app.mContentOffset = {40, 30};
    auto* box = dynamic_cast<bv::MaterialSceneObjectPropHolder*>(add("box")->property_holder());
    auto* door = dynamic_cast<bv::MaterialSceneObjectPropHolder*>(add("door")->property_holder());
    ASSERT_TRUE(box && door);
    EXPECT_EQ(box->absolute_position(), (Point{102 - 40, 101 - 30})) << "the mask's place";
    EXPECT_EQ(door->absolute_position(), (Point{10 - 40, 20 - 30}));
    app.mContentOffset = {0, 0};
    EXPECT_EQ(door->absolute_position(), (Point{10, 20}));
}

TEST_F(MaterialObjects, BlinkSettingsComeFromTheLevelFileAndTheSwitchIsSaved) {
    auto lamp = add("lamp");
    ASSERT_TRUE(lamp->blink_data());
    EXPECT_EQ(lamp->blink_data()->blink_type, "hos");
    EXPECT_EQ(lamp->blink_data()->offset, (orvex::math::Vector2<int>{3, 4}));
    EXPECT_EQ(lamp->blink_data()->area_dim, (orvex::math::Dimensions2<int>{5, 6}));
    orvex::popcap::PopCapPropertyHolder node(lamp->property_holder()->properties_name() + "/blink", "hall");
    node.properties()->property("offset")->set_value("8; 9");
    EXPECT_EQ(lamp->blink_data()->offset, (orvex::math::Vector2<int>{8, 9}));

    // Switched off by an action: it stays off over a save, whatever the
    // level file says.
    lamp->disable_blink();
    EXPECT_FALSE(lamp->blink_data());
    // Switched on at run time without a "/blink" node: the centre of the
    // object's dimensions, halved toward zero.
    auto door = add("door");
    EXPECT_FALSE(door->blink_data());
    door->enable_blink();
    ASSERT_TRUE(door->blink_data());
    EXPECT_EQ(door->blink_data()->blink_type, "small");
    EXPECT_EQ(door->blink_data()->offset, (orvex::math::Vector2<int>{3, 5}));
    EXPECT_EQ(door->blink_data()->area_dim, (orvex::math::Dimensions2<int>{0, 0}));

    const std::string lamp_bytes = saved_bytes(*lamp);
    const std::string door_bytes = saved_bytes(*door);
    detach(scene_);
    EXPECT_FALSE(door->blink_data());
    auto lamp_copy = boost::make_shared<bv::MaterialSceneObject>();
    auto door_copy = boost::make_shared<bv::MaterialSceneObject>();
    ASSERT_TRUE(read_bytes(*lamp_copy, lamp_bytes));
    ASSERT_TRUE(read_bytes(*door_copy, door_bytes));
    attach(scene_);
    scene_->add_object(lamp_copy);
    scene_->add_object(door_copy);
    EXPECT_FALSE(lamp_copy->blink_data());
    ASSERT_TRUE(door_copy->blink_data());
    EXPECT_EQ(door_copy->blink_data()->offset, (orvex::math::Vector2<int>{3, 5}));
}

// In design mode the cursor and the blink's type get their lists and the
// blink's offset is picked from the object's place.
TEST_F(MaterialObjects, DesignModeOffersTheCursorsAndPicksTheBlinkOffsetFromTheObjectsPlace) {
    DesignMode design;
    auto door = add("door");
    door->enable_blink();
    const std::string node = door->property_holder()->properties_name();
    EXPECT_TRUE(design.registered<bv::CursorsPropertyValueSelecter>(node, "cursor"));
    const auto types = design.registered<orvex::properties::StringListPropertyValueSelecter>(node + "/blink", "blink_type");
    ASSERT_TRUE(types);
    ASSERT_EQ(types->size(), 2u);
    EXPECT_EQ(types->value(1), "hos");
    const auto offset =
        design.registered<orvex::popcap::PositionOnWindowPropertyValueSelecter>(node + "/blink", "offset");
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->origin(), (Point{10, 20}));
}

TEST_F(MaterialObjects, TheHoverOutlineFadesInAndOutFromWhereItGot) {
    auto frame = add("frame");
    frame->on_over();
    auto in = frame->contour_picture();
    ASSERT_TRUE(in && in->image());
    // "outside": larger by the depth on every side, placed up and left.
    EXPECT_EQ(in->image()->GetWidth(), 12);
    EXPECT_EQ(in->image()->GetHeight(), 10);
    EXPECT_EQ(in->rounded_position(), (Point{28, 38}));
    EXPECT_EQ(in->depth(), 5);
    EXPECT_EQ(layers_.back(), 0);
    EXPECT_FLOAT_EQ(in->start_alpha(), 0.0f);
    EXPECT_FLOAT_EQ(in->total_time(), 0.25f);
    EXPECT_FALSE(in->removes_when_done());

    update(0.02f);  // the screen takes it
    update(0.1f);
    const float reached = in->alpha();
    EXPECT_NEAR(reached, 0.4f, 0.1f);
    frame->on_leave();
    auto out = frame->contour_picture();
    ASSERT_TRUE(out);
    EXPECT_TRUE(in->is_removed());
    EXPECT_EQ(out->image(), in->image());
    EXPECT_EQ(out->rounded_position(), (Point{28, 38}));
    EXPECT_FLOAT_EQ(out->start_alpha(), reached);
    EXPECT_FLOAT_EQ(out->end_alpha(), 0.0f);
    EXPECT_FLOAT_EQ(out->total_time(), reached * 0.25f);
    EXPECT_TRUE(out->removes_when_done());

    // Re-entering while it fades out starts a new fade-in from 0.
    frame->on_over();
    EXPECT_TRUE(out->is_removed());
    ASSERT_TRUE(frame->contour_picture());
    EXPECT_FLOAT_EQ(frame->contour_picture()->start_alpha(), 0.0f);

    // "inside": the picture's own size, exactly on the picture.
    frame->property_holder()->properties()->property("contour")->set_value("tight");
    frame->on_over();
    ASSERT_TRUE(frame->contour_picture());
    EXPECT_EQ(frame->contour_picture()->image()->GetWidth(), 8);
    EXPECT_EQ(frame->contour_picture()->rounded_position(), (Point{30, 40}));

    // Detaching takes the outline off the screen; an object without a
    // style shows none.
    auto shown = frame->contour_picture();
    detach(scene_);
    EXPECT_TRUE(shown->is_removed());
    EXPECT_FALSE(frame->contour_picture());
    attach(scene_);
    auto door = add("door");
    door->on_over();
    EXPECT_FALSE(door->contour_picture());
}

} // namespace
