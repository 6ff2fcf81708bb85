// Renderable scene objects over a fixture scene: pictures per state from the
// level file, the properties bound at set-up, state changes and the record
// in every version.
#include "SceneObjectsTestSupport.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/ValuePickers.h"

#include <A3dDescription.h>
#include <A3dWriter.h>
#include <orvex/g/Controllers.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/resources/A3dResources.h>
#include <orvex/popcap/xml/Document.h>

#include <cmath>
#include <limits>

using namespace scene_objects_test;

namespace {

constexpr const char* level =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root><scenes><hall><params/><objects>"
    "<cup position=\"10, 20\" deep_level=\"3\" render_layer=\"above_interface\" alpha=\"0.5\">"
    "<states><broken resource_id=\"cup_broken\"/><plain/><noisy resource_id=\"ding\"/></states></cup>"
    "<lamp render_layer=\"somewhere\" visible=\"false\"/>"
    "<jug shadow_offset=\"3, 4\"><states><lid/></states></jug>"
    "</objects></hall></scenes></root>\n";

class RenderableObjects : public HallFixture {
protected:
    void SetUp() override {
        HallFixture::SetUp();
        write_png("data/objects/hall/cup.png", 4, 4, 0xFFFF0000);
        write_png("data/objects/hall/cup_broken.png", 6, 2, 0xFF0000FF);
        write_png("data/objects/hall/lamp.png", 2, 2, 0xFF00FF00);
        write_png("data/objects/hall/shadows/cup_shadow.png", 4, 4, 0x80000000);
        write_png("data/objects/hall/jug.png", 5, 3, 0xFF00FF00);
        write_png("data/objects/hall/shadows/jug_shadow.png", 5, 3, 0x80000000);
        write_file("data/objects/hall/ding.wav", "RIFF");
        open_hall(level);
    }
    void TearDown() override {
        set_design_mode(false);
        HallFixture::TearDown();
    }

    boost::shared_ptr<bv::RenderableSceneObject> add(const std::string& name, int depth = 0) {
        auto object = boost::make_shared<bv::RenderableSceneObject>(name, depth);
        scene_->add_object(object);
        return object;
    }
    static bv::SceneObjectRenderable* image_picture(const bv::RenderableSceneObject& object) {
        return dynamic_cast<bv::SceneObjectRenderable*>(object.renderable().get());
    }
    static int picture_width(const bv::RenderableSceneObject& object) {
        const auto* picture = image_picture(object);
        return picture && picture->image() ? picture->image()->GetWidth() : -1;
    }
};

TEST_F(RenderableObjects, SetUpBindsTheLevelFileAndShowsTheStatePicture) {
    auto cup = add("cup");
    ASSERT_TRUE(image_picture(*cup));
    EXPECT_TRUE(cup->properties_bound());
    EXPECT_EQ(cup->position(), (orvex::math::Point2<int>{10, 20}));
    EXPECT_EQ(cup->renderable()->position(), (orvex::math::Point2<int>{10, 20}));
    EXPECT_EQ(cup->deep_level(), 3);
    EXPECT_EQ(cup->renderable()->depth(), 3);
    EXPECT_NEAR(cup->renderable()->alpha(), 0.5f, 0.01f);
    EXPECT_EQ(cup->render_layer(), 2);
    EXPECT_EQ(picture_width(*cup), 4);
    ASSERT_TRUE(image_picture(*cup)->shadow_image());
    EXPECT_TRUE(cup->is_visible());

    auto lamp = add("lamp");
    EXPECT_EQ(lamp->render_layer(), 0);
    EXPECT_FALSE(lamp->is_visible());
    EXPECT_FALSE(image_picture(*lamp)->shadow_image());
    EXPECT_EQ(layers_, (std::vector<int>{2, 0}));

    // Editing the level file moves the picture live.
    cup->property_holder()->properties()->property("position")->set_value("7, 8");
    EXPECT_EQ(cup->renderable()->position(), (orvex::math::Point2<int>{7, 8}));
}

TEST_F(RenderableObjects, StatesPickTheirPictureAndKeepTheTurn) {
    auto cup = add("cup");
    cup->set_rotation(0.5f, {1.0f, 2.0f});
    cup->set_position({-2, 5});
    cup->change_state("broken");
    EXPECT_EQ(cup->state(), "broken");
    EXPECT_EQ(picture_width(*cup), 6);
    ASSERT_TRUE(image_picture(*cup));
    EXPECT_FLOAT_EQ(image_picture(*cup)->rotation(), 0.5f);
    EXPECT_EQ(image_picture(*cup)->rotation_centre(), (orvex::popcap_game::FloatPoint{1.0f, 2.0f}));
    EXPECT_EQ(cup->renderable()->position(), (orvex::math::Point2<int>{-2, 5}));
    EXPECT_NEAR(cup->renderable()->alpha(), 0.5f, 0.01f);

    // A state node without "resource_id" shows the normal picture and the
    // object's own shadow.
    cup->change_state("plain");
    EXPECT_EQ(picture_width(*cup), 4);
    EXPECT_TRUE(image_picture(*cup)->shadow_image());

    // A sound used as a picture, or an unknown id, gives the empty picture.
    cup->change_state("noisy");
    EXPECT_TRUE(dynamic_cast<bv::EmptySceneObjectRenderable*>(cup->renderable().get()));
    auto ghost = add("ghost");
    EXPECT_TRUE(dynamic_cast<bv::EmptySceneObjectRenderable*>(ghost->renderable().get()));

    // A hidden object stays hidden over a state change.
    cup->hide();
    cup->change_state("normal");
    EXPECT_EQ(picture_width(*cup), 4);
    EXPECT_FALSE(cup->is_visible());
}

// In design mode the normal picture's size becomes the object's dimensions
// and a state's node starts from the object's shadow offset.
TEST_F(RenderableObjects, DesignModeSizesTheObjectFromItsPictureAndStatesTakeItsShadowOffset) {
    // In play the level file's size (here the default) holds.
    EXPECT_EQ(add("cup")->dimensions(), (orvex::math::Dimensions2<int>{50, 50}));
    set_design_mode(true);
    auto jug = add("jug");
    EXPECT_EQ(jug->dimensions(), (orvex::math::Dimensions2<int>{5, 3}));
    jug->change_state("lid");
    ASSERT_TRUE(image_picture(*jug));
    EXPECT_EQ(image_picture(*jug)->shadow_offset(), (orvex::math::Vector2<int>{3, 4}));
}

// In design mode the place, layer, draw mode and hint offset get their
// pickers; the hint offset is picked from the object's centre.
TEST_F(RenderableObjects, DesignModeOffersPickersForThePlaceLayerDrawModeAndHintOffset) {
    namespace props = orvex::properties;
    using Picker = orvex::popcap::PositionOnWindowPropertyValueSelecter;
    const auto lamp = add("lamp");
    DesignMode design;
    EXPECT_FALSE(design.registered<props::PropertyValueSelecter>(lamp->property_holder()->properties_name(),
                                                                 "render_layer"))
        << "an object set up outside design mode has none";
    auto cup = add("cup");
    const std::string node = cup->property_holder()->properties_name();
    const auto layers = design.registered<props::StringListPropertyValueSelecter>(node, "render_layer");
    const auto modes = design.registered<props::StringListPropertyValueSelecter>(node, "draw_mode");
    ASSERT_TRUE(layers && modes);
    ASSERT_EQ(layers->size(), 2u);
    EXPECT_EQ(layers->value(1), "above_interface");
    ASSERT_EQ(modes->size(), 3u);
    EXPECT_EQ(modes->value(2), "multiplicative");
    const auto place = design.registered<Picker>(node, "position");
    const auto hint = design.registered<Picker>(node, "hint_offset");
    ASSERT_TRUE(place && hint);
    EXPECT_EQ(place->origin(), (orvex::math::Point2<int>{0, 0}));
    // At (10, 20), 4 x 4 in design mode.
    EXPECT_EQ(hint->origin(), (orvex::math::Point2<int>{12, 22}));
    scene_->remove_object(cup.get());
    cup.reset();
    EXPECT_EQ(hint->origin(), (orvex::math::Point2<int>{0, 0})) << "the object is gone";
}

// With the visual editor, Ctrl with the up or down arrow raises or lowers
// the selected object's depth; other keys, or no Ctrl, change nothing.
TEST_F(RenderableObjects, CtrlWithAnArrowMovesTheObjectOneLevelInTheEditor) {
    namespace cv = orvex::popcap::config_values;
    orvex::popcap::PopCapVisualHoldersManager editor;
    orvex::popcap::PopCapVisualHoldersManager::set_instance(&editor);
    orvex::popcap::app_config().set(cv::app_use_visual_property_holders.path(), true);
    cv::app_use_visual_property_holders.load();
    struct Restore {
        ~Restore() {
            orvex::popcap::app_config().set(cv::app_use_visual_property_holders.path(), false);
            cv::app_use_visual_property_holders.load();
            orvex::popcap::PopCapVisualHoldersManager::set_instance(nullptr);
        }
    } restore;
    auto cup = add("cup");
    ASSERT_EQ(cup->deep_level(), 3);
    struct Case {
        int key;
        bool ctrl;
        int depth;
    };
    const Case cases[] = {{0x26, true, 4}, {0x26, true, 5}, {0x28, true, 4}, {0x26, false, 4}, {0x25, true, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // What the editor hands the holder's listeners for a key.
        for (orvex::popcap::PopCapVisualHoldersEventListener* l : editor.listeners(cup->property_holder())) {
            l->set_modifier(c.ctrl);
            l->on_key_down(cup->property_holder(), c.key);
        }
        EXPECT_EQ(cup->deep_level(), c.depth);
        EXPECT_EQ(cup->renderable()->depth(), c.depth);
    }
    scene_->remove_object(cup.get());
}

// A state change while the scene is still loading only names the state: the
// set-up shows its picture, and no earlier picture is left on the screen.
TEST_F(RenderableObjects, AStateChangeBeforeSetUpLeavesNoPictureBehind) {
    set_loaded(false);
    auto cup = add("cup");
    cup->change_state("broken");
    EXPECT_EQ(cup->state(), "broken");
    EXPECT_FALSE(cup->renderable());
    EXPECT_TRUE(layers_.empty());

    set_loaded(true);
    update();
    EXPECT_EQ(picture_width(*cup), 6);
    EXPECT_EQ(layers_.size(), 1u);
}

TEST_F(RenderableObjects, ChangedValuesSurviveASaveAndIgnoreTheLevelFile) {
    auto cup = add("cup");
    cup->set_position({-3, 7});
    cup->set_position_changed(true);
    cup->change_state("broken");
    cup->hide();
    const std::string bytes = saved_bytes(*cup);
    detach(scene_);

    auto loaded = boost::make_shared<bv::RenderableSceneObject>();
    ASSERT_TRUE(read_bytes(*loaded, bytes));
    EXPECT_EQ(loaded->name(), "cup");
    EXPECT_EQ(loaded->state(), "broken");
    attach(scene_);
    scene_->add_object(loaded);
    EXPECT_EQ(loaded->renderable()->position(), (orvex::math::Point2<int>{-3, 7}));
    EXPECT_EQ(picture_width(*loaded), 6);
    // Set up before: the saved visibility holds, not the level file's.
    EXPECT_FALSE(loaded->is_visible());
    loaded->property_holder()->properties()->property("position")->set_value("1, 1");
    EXPECT_EQ(loaded->position(), (orvex::math::Point2<int>{-3, 7}));
}

TEST(RenderableRecord, EveryChangedFlagRoundTrips) {
    struct Case {
        const char* what;
        std::function<void(bv::RenderableSceneObject&)> change;
    };
    const std::vector<Case> cases = {
        {"nothing", [](bv::RenderableSceneObject&) {}},
        {"position", [](bv::RenderableSceneObject& o) { o.set_position({4, -5}); o.set_position_changed(true); }},
        {"angle", [](bv::RenderableSceneObject& o) { o.set_rotation(1.5f, {2.0f, 3.0f}); o.set_angle_changed(true); }},
        {"depth", [](bv::RenderableSceneObject& o) { o.set_deep_level(9); o.set_deep_level_changed(true); }},
        {"alpha", [](bv::RenderableSceneObject& o) { o.set_alpha(0.25f); o.set_alpha_changed(true); }},
        {"scale", [](bv::RenderableSceneObject& o) { o.set_scale(2.0f); o.set_scale_changed(true); }},
        {"time", [](bv::RenderableSceneObject& o) { o.set_animation_time(1.25f); }},
        {"paused", [](bv::RenderableSceneObject& o) { o.pause_animation(true); }},
        {"particles", [](bv::RenderableSceneObject& o) { o.add_particles("smoke", {"fx/smoke", "smoke", {3, -4}}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bv::RenderableSceneObject object("vase", 1);
        object.set_objects_folder("s1");
        object.set_image_id("vase_big");
        c.change(object);
        const std::string bytes = saved_bytes(object);
        bv::RenderableSceneObject copy;
        EXPECT_EQ(bytes_left_after_read(copy, bytes), 0u);
        EXPECT_EQ(saved_bytes(copy), bytes);
        EXPECT_EQ(copy.image_id(), "vase_big");
        EXPECT_EQ(copy.resource_id(), "sub_scenes/s1/vase_big");
    }
    bv::RenderableSceneObject unchanged("vase", 1);
    unchanged.set_alpha(0.25f);
    bv::RenderableSceneObject copy;
    ASSERT_TRUE(read_bytes(copy, saved_bytes(unchanged)));
    EXPECT_FLOAT_EQ(copy.alpha(), 1.0f);  // not changed at run time: not saved
}

// u32 version, then the fields of the oldest records.
std::string old_record(std::uint32_t version, bool position_changed, float x, float y) {
    std::stringbuf buf(std::ios_base::out | std::ios_base::binary);
    orvex::io::OStream os(&buf);
    orvex::io::write_version(os, version);
    if (version >= 2) orvex::io::write_version(os, 0);
    os.write_string("jar");
    orvex::io::write_bool(os, true);
    orvex::io::write_value(os, std::uint32_t(0));
    orvex::io::write_bool(os, position_changed);
    if (position_changed) {
        orvex::io::write_value(os, x);
        orvex::io::write_value(os, y);
    }
    orvex::io::write_bool(os, false);
    if (version >= 1) os.write_string("s1");
    return buf.str();
}

TEST(RenderableRecord, OlderVersionsKeepWhatTheyLack) {
    bv::RenderableSceneObject v2;
    v2.set_rotation(0.75f, {});
    ASSERT_EQ(bytes_left_after_read(v2, old_record(2, false, 0, 0)), 0u);
    EXPECT_EQ(v2.state(), "normal");
    EXPECT_EQ(v2.name(), "jar");
    EXPECT_EQ(v2.image_id(), "jar");
    EXPECT_EQ(v2.objects_folder(), "s1");
    EXPECT_FLOAT_EQ(v2.angle(), 0.75f);

    bv::RenderableSceneObject v0;
    ASSERT_EQ(bytes_left_after_read(v0, old_record(0, true, -2.5f, 2.5f)), 0u);
    EXPECT_EQ(v0.position(), (orvex::math::Point2<int>{-3, 3}));
    EXPECT_TRUE(v0.objects_folder().empty());
}

TEST(RenderableRecord, AHugeParticleCountFailsTheRead) {
    std::string bytes = old_record(0, false, 0, 0);
    // The count after version, name and visibility.
    const std::size_t at = 4 + 4 + 3 + 1;
    bytes[at] = bytes[at + 1] = bytes[at + 2] = char(0x7F);
    bv::RenderableSceneObject object;
    EXPECT_FALSE(read_bytes(object, bytes));
    EXPECT_TRUE(object.particles().empty());
}

TEST_F(RenderableObjects, ParticlesFollowThePictureAndEndedOnesAreForgotten) {
    auto cup = add("cup");
    cup->add_particles("sparks", {"fx/a", "first", {1, 1}});
    cup->add_particles("sparks", {"fx/b", "second", {2, 2}});
    ASSERT_EQ(cup->particle_pictures().size(), 1u);
    EXPECT_EQ(cup->particles().at("sparks").effect, "second");
    EXPECT_EQ(cup->particle_pictures().at("sparks")->offset(), (orvex::math::Point2<int>{2, 2}));
    // A name that leaves the particle folder builds nothing.
    cup->add_particles("bad", {"fx/b", "../../etc/x", {0, 0}});
    EXPECT_EQ(cup->particle_pictures().count("bad"), 0u);
    cup->remove_particles("bad");
    cup->remove_particles("unknown");

    // Without a file the effect ends at once and is not saved.
    for (int i = 0; i < 3; ++i) update();
    EXPECT_TRUE(cup->particles().empty());
    EXPECT_TRUE(cup->particle_pictures().empty());
}

} // namespace

namespace {

namespace a3d = orvex::popcap::a3d;

// A 10 x 10 quad at the origin and one that moves from there to x = 30 over the track's keys.
a3d::AnimationPtr widening_animation(float track_end) {
    auto animation = std::make_shared<a3d::Animation>();
    const auto texture = std::make_shared<Sexy::MemoryImage>(2, 2);
    for (int i = 0; i < 2; ++i) {
        auto quad = std::make_shared<a3d::Object>();
        quad->kind = a3d::Object::static_mesh;
        quad->material.diffuse = Sexy::Color(255, 255, 255, 255);
        quad->material.diffuse_map.texture = texture;
        quad->mesh.vertices = {{0, 0, 0, 0, 0, 0xFFFFFFFF}, {10, 0, 0, 1, 0, 0xFFFFFFFF},
                               {0, -10, 0, 0, 1, 0xFFFFFFFF}, {10, -10, 0, 1, 1, 0xFFFFFFFF}};
        quad->mesh.indices = {0, 1, 2, 3, 2, 1};
        if (i == 1) {
            orvex::Ptr<orvex::g::LinearVectorInterpolator> track(new orvex::g::LinearVectorInterpolator());
            track->insert({{0, 0, 0}, 0.0f});
            track->insert({{30, 0, 0}, 1.0f});
            track->set_range(0.0f, track_end);
            quad->transformation.set_position_keys(track);
            quad->transformation.set_loop_mode(0);
        }
        quad->transformation.compute_range();
        animation->objects.push_back(quad);
    }
    return animation;
}

} // namespace

TEST(AnimationBox, TakesTheLargestBoxOverThePlayTimeAndStopsOnAnEndlessOne) {
    EXPECT_EQ(bv::animation_box(nullptr), (orvex::math::Dimensions2<int>{0, 0}));
    EXPECT_EQ(bv::animation_box(widening_animation(1.0f)).width, 40);
    // An endless track once stepped for ever; its box is the one at time 0.
    const auto endless = widening_animation(std::numeric_limits<float>::infinity());
    ASSERT_TRUE(std::isinf(endless->play_time()));
    EXPECT_EQ(bv::animation_box(endless).width, 10);
}

namespace {

// Objects showing a3d animations: each file a 40 x 20 quad moving 10 pixels
// to the right over half a second, looping or not. (A folder holding a3d
// files lists only those: its pictures are their textures.)
class AnimatedObjects : public HallFixture {
protected:
    void SetUp() override {
        HallFixture::SetUp();
        orvex::popcap::register_a3d_loader_and_localizer(grm_, "");
        a3d::install_a3d_resource_backend();
        for (const char* name : {"door", "smoke", "crate"}) quad_file(name, false);
        for (const char* name : {"fan", "door_open"}) quad_file(name, true);
    }
    void TearDown() override {
        orvex::popcap::set_a3d_animation_backend(nullptr);
        set_design_mode(false);
        HallFixture::TearDown();
    }
    static void quad_file(const std::string& name, bool looped) {
        a3d::Animation animation;
        std::string error;
        ASSERT_TRUE(orvex::a3d_tools::build_animation(
            std::string("<animation><object name=\"q\"><quad box=\"0 0 40 20\"/><transform loop=\"") +
                (looped ? "1" : "0") +
                "\"><position time=\"0\" value=\"0 0 0\"/><position time=\"0.5\" value=\"10 0 0\"/>"
                "</transform></object></animation>",
            animation, error))
            << error;
        fs::create_directories("data/objects/hall");
        ASSERT_TRUE(orvex::a3d_tools::save_animation("data/objects/hall/" + name + ".a3d", animation, &error)) << error;
    }
    void open(const std::string& objects) {
        open_hall("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><hall><params/><objects>" + objects +
                  "</objects></hall></scenes></root>\n");
        record_custom_actions(ran_);
    }
    boost::shared_ptr<bv::RenderableSceneObject> add(const std::string& name) {
        auto object = boost::make_shared<bv::RenderableSceneObject>(name, 0);
        scene_->add_object(object);
        return object;
    }
    // Updates of 0.1 s.
    void play(int tenths) {
        for (int i = 0; i < tenths; ++i) update(0.1f);
    }

    std::vector<std::string> ran_;
};

TEST_F(AnimatedObjects, ANonLoopingAnimationNamesItsNextStateAndGivesWayToItWhenPlayed) {
    open("<door next_state=\"open\"><states><open resource_id=\"door_open\"/></states></door>"
         "<fan next_state=\"open\"/>");
    auto door = add("door");
    auto fan = add("fan");
    ASSERT_TRUE(door->animation_picture());
    ASSERT_TRUE(door->animation_picture()->has_picture());
    EXPECT_FALSE(door->animation_picture()->is_looped());
    // The state names the next one at once, also in a save taken meanwhile.
    EXPECT_EQ(door->state(), "open");
    bv::RenderableSceneObject saved;
    ASSERT_TRUE(read_bytes(saved, saved_bytes(*door)));
    EXPECT_EQ(saved.state(), "open");
    play(3);
    EXPECT_FALSE(door->animation_picture()->is_looped());
    play(4);
    // The open state's own (looping) animation.
    ASSERT_TRUE(door->animation_picture());
    EXPECT_TRUE(door->animation_picture()->is_looped());
    EXPECT_EQ(door->state(), "open");

    // A looping one ignores "next_state".
    EXPECT_EQ(fan->state(), "normal");
}

// Removed once played, after its after-play list ran; detached midway it
// goes on from where it was.
TEST_F(AnimatedObjects, AnAnimationRemovedAfterPlayingRunsItsListAndKeepsItsTimeOverADetach) {
    open("<smoke><animation remove_after_play_over=\"true\" actions_after_play_over_enabled=\"true\">"
         "<actions_after_play_over actions=\"show_object\"><show_object name=\"lamp\"/></actions_after_play_over>"
         "</animation></smoke>");
    auto smoke = add("smoke");
    EXPECT_TRUE(smoke->saves_animation_time());
    play(3);
    detach(scene_);
    EXPECT_NEAR(smoke->saved_animation_time(), 0.3f, 0.11f);
    attach(scene_);
    update(0.0f);
    ASSERT_TRUE(smoke->animation_picture());
    EXPECT_NEAR(smoke->animation_time(), smoke->saved_animation_time(), 1e-4f);
    EXPECT_TRUE(ran_.empty());
    play(4);
    EXPECT_EQ(ran_, std::vector<std::string>{"show_object lamp"});
    EXPECT_FALSE(smoke->scene());
}

// An after-play list that changes the object's own state to another
// animation rebuilds the object's list while it runs: the run goes on over
// the records it started with.
TEST_F(AnimatedObjects, AnAfterPlayListMayTurnItsObjectToAnotherAnimation) {
    open("<smoke><animation remove_after_play_over=\"true\" actions_after_play_over_enabled=\"true\">"
         "<actions_after_play_over actions=\"set_object_state; show_object\">"
         "<set_object_state object_name=\"smoke\" state_name=\"puff\"/><show_object name=\"lamp\"/>"
         "</actions_after_play_over></animation><states><puff resource_id=\"crate\"/></states></smoke>");
    auto smoke = add("smoke");
    const auto before = smoke->actions_after_play_over();
    ASSERT_EQ(before.size(), 2u);
    play(7);
    EXPECT_EQ(ran_, (std::vector<std::string>{"set_object_state ", "show_object lamp"}));
    EXPECT_EQ(smoke->state(), "puff");
    // The list was rebuilt from the level file: new records.
    ASSERT_EQ(smoke->actions_after_play_over().size(), 2u);
    EXPECT_NE(smoke->actions_after_play_over().front(), before.front());
    EXPECT_FALSE(smoke->scene());
}

// In design mode the normal animation's largest box becomes the object's
// dimensions, and the old animation settings move to the "/animation" node
// and leave the file.
TEST_F(AnimatedObjects, DesignModeMeasuresTheAnimationAndMovesOldAnimationSettings) {
    set_design_mode(true);
    open("<crate save_animation_time=\"true\"><animation show_objects_after_play_over=\"lamp\" "
         "remove_after_play_over=\"true\"/></crate>");
    // Without an application the animation's texture is given in memory.
    const auto animation_file = bv::get_scene_resources(*scene_)->get_animation("crate");
    ASSERT_TRUE(animation_file && !animation_file->objects.empty());
    animation_file->objects[0]->material.diffuse_map.texture = std::make_shared<Sexy::MemoryImage>(8, 8);
    auto crate = add("crate");
    ASSERT_EQ(crate->animation_picture()->animation(), animation_file);
    EXPECT_EQ(crate->dimensions(), (orvex::math::Dimensions2<int>{40, 20}));
    EXPECT_TRUE(crate->saves_animation_time());
    play(7);
    EXPECT_EQ(ran_, std::vector<std::string>{"show_object lamp"});

    orvex::popcap::PropertyManagerSelecter::instance()->find("hall")->save();
    orvex::popcap::xml::Document file;
    ASSERT_TRUE(file.load("xml/levels/hall.xml"));
    const auto node = file.find_node("root/scenes/hall/objects/crate");
    const auto animation = file.find_node("root/scenes/hall/objects/crate/animation");
    ASSERT_TRUE(node && animation);
    EXPECT_FALSE(node->attribute("save_animation_time"));
    EXPECT_FALSE(animation->attribute("show_objects_after_play_over"));
    EXPECT_TRUE(animation->attribute("save_animation_time"));
    EXPECT_TRUE(animation->attribute("actions_after_play_over_enabled"));
}

} // namespace
