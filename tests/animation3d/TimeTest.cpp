// Posing an animation at a time: idempotence, cameras, play time, loops and
// named points.
#include "A3dTestSupport.h"

namespace a3dtest {
namespace {

// Counts its updates.
class CountingController : public g::Controller {
public:
    // Only records the call, so a test can tell how often and with which time the animation
    // reached this controller.
    void update(float time) override {
        ++updates;
        last = time;
    }
    int updates = 0;
    // Starts at -1, a time no test here sets, so a controller that was never updated stands out.
    float last = -1;
};

// Builds a linear track whose range runs from its first stored key to its last, so keys at 0.5 and
// 3 give 0.5 .. 3. The list needs at least one key, because front() and back() are read without a
// check.
orvex::Ptr<g::LinearVectorInterpolator> track(std::initializer_list<std::pair<float, math::Vector3>> keys) {
    orvex::Ptr<g::LinearVectorInterpolator> t(new g::LinearVectorInterpolator());
    // The pairs name the time first, while the key takes the value first.
    for (const auto& [time, value] : keys)
        t->insert({value, time});
    t->set_range(t->keys().front().time, t->keys().back().time);
    return t;
}

// Wraps a track in a transformation that moves only its position. compute_range comes last because
// the range is taken from the track, which must be in place by then.
g::TransformationController moving(std::initializer_list<std::pair<float, math::Vector3>> keys, int loop = 0) {
    g::TransformationController t;
    t.set_position_keys(track(keys));
    t.set_loop_mode(loop);
    t.compute_range();
    return t;
}

// The counter shows whether set_time really ran: it stays at 1 for repeats of time 1, then goes to
// 2 after the reset.
TEST(Time, SetTimeIsIdempotentPerTimeUntilTheCacheIsReset) {
    a3d::Animation a;
    // The object has a texture and is visible, since set_time passes over objects without these,
    // as the next test shows.
    auto object = screen_quad(solid_image(1, 1, 0xFFFFFFFF), 0, 0, 1, 1);
    auto counter = boost::make_shared<CountingController>();
    object->add_controller(counter);
    a.objects.push_back(object);
    a.set_time(1);
    a.set_time(1);
    EXPECT_EQ(counter->updates, 1);
    a.get_render_chunks(1); // drawing at the same time updates nothing either
    EXPECT_EQ(counter->updates, 1);
    // The reset puts last_time back to -1, so time 1 counts as new again although it was the last
    // one set.
    a.reset_render_cache();
    EXPECT_EQ(a.last_time, -1.0f);
    a.set_time(1);
    EXPECT_EQ(counter->updates, 2);
    a.set_time(2);
    EXPECT_EQ(counter->last, 2.0f);
}

// The keys move x from 0 to 10 in 10 s, so x equals the time of the last pose. It stays at 2
// through times 5 and 6, which shows that both were skipped.
TEST(Time, InvisibleOrUntexturedObjectsKeepTheirPose) {
    a3d::Animation a;
    auto object = screen_quad(solid_image(1, 1, 0xFFFFFFFF), 0, 0, 1, 1);
    object->transformation = moving({{0, {0, 0, 0}}, {10, {10, 0, 0}}});
    a.objects.push_back(object);
    a.set_time(2);
    // Translation sits in the fourth row of the matrix, so m[3][0] is x: 2/10 of the way to 10 is
    // 2.
    EXPECT_EQ(object->transformation.matrix().m[3][0], 2.0f);
    object->visibility = 0;
    a.set_time(5);
    EXPECT_EQ(object->transformation.matrix().m[3][0], 2.0f);
    // Made visible again, so that only the missing texture can hold the pose back at time 6.
    object->visibility = 1;
    object->material.diffuse_map.texture.reset();
    a.set_time(6);
    EXPECT_EQ(object->transformation.matrix().m[3][0], 2.0f);
}

// A switch key holds until the next one: time 1 falls under "one" (from 0) and time 3 under "gone"
// (from 2), which is not in the cameras map.
TEST(Time, TheCameraSwitchChoosesTheCameraAndAMissingNameChoosesNone) {
    a3d::Animation a;
    a.cameras["one"] = boost::make_shared<a3d::Camera>();
    a.camera_switch = boost::make_shared<a3d::Animation::CameraSwitch>();
    a.camera_switch->insert({"one", 0});
    a.camera_switch->insert({"gone", 2});
    a.fog.enabled = true;
    auto fog_counter = boost::make_shared<CountingController>();
    a.fog.add_controller(fog_counter);
    a.set_time(1);
    EXPECT_EQ(a.camera, a.cameras["one"].get());
    EXPECT_EQ(a.camera_name, "one");
    a.set_time(3);
    EXPECT_EQ(a.camera, nullptr);
    // The name is kept even when no camera has it, so camera_name can be set while camera is null.
    EXPECT_EQ(a.camera_name, "gone");
    // One update for each of the two set_time calls, so the fog also moves on when the camera is
    // missing.
    EXPECT_EQ(fog_counter->updates, 2);
    // A switch without keys leaves the camera alone.
    a.camera_switch->clear();
    // Time 4 has not been set before, so this call cannot be skipped as a repeat.
    a.set_time(4);
    EXPECT_EQ(a.camera_name, "gone");
}

// Each step adds something that ends later, so the expected maximum climbs through 0, 3, 4, 6 and
// 8. A range counts only if its end lies after its begin.
TEST(Time, PlayTimeIsTheLatestEndOfTheRangesWithLength) {
    a3d::Animation a;
    EXPECT_EQ(a.play_time(), 0.0f);
    auto object = screen_quad(nullptr, 0, 0, 1, 1);
    a.objects.push_back(object);
    EXPECT_EQ(a.play_time(), 0.0f); // a transformation without tracks: 100000 .. 0
    object->transformation = moving({{1, {}}, {1, {}}});
    EXPECT_EQ(a.play_time(), 0.0f); // begin equals end
    object->transformation = moving({{0.5f, {}}, {3, {}}});
    EXPECT_EQ(a.play_time(), 3.0f);
    auto late = boost::make_shared<CountingController>();
    late->set_begin(1);
    late->set_end(4);
    // Hung on the second texture map, so play_time must look into the controllers of an object's
    // maps as well as its transformation.
    object->material.second_map.add_controller(late);
    EXPECT_EQ(a.play_time(), 4.0f);
    a.named_transformations["hand"] = moving({{0, {}}, {6, {}}});
    EXPECT_EQ(a.play_time(), 6.0f);
    // Only the camera the switch ends on counts.
    auto first = boost::make_shared<a3d::Camera>();
    // The end of 20 is the largest in the test and would win at once if this camera were counted.
    first->transformation = moving({{0, {}}, {20, {}}});
    auto last = boost::make_shared<a3d::Camera>();
    last->transformation = moving({{0, {}}, {8, {}}});
    a.cameras = {{"first", first}, {"last", last}};
    EXPECT_EQ(a.play_time(), 6.0f); // no switch: no camera
    a.camera_switch = boost::make_shared<a3d::Animation::CameraSwitch>();
    a.camera_switch->insert({"first", 0});
    a.camera_switch->insert({"last", 1});
    // The range ends at 1, the time of the key for "last". That camera's end of 8 beats the 6 from
    // "hand", and the 20 of "first" is ignored.
    a.camera_switch->set_range(0, 1);
    EXPECT_EQ(a.play_time(), 8.0f);
}

TEST(Time, LoopedWhenAnyControllerRepeatsOrRunsBackAndForth) {
    a3d::Animation a;
    auto object = screen_quad(nullptr, 0, 0, 1, 1);
    object->transformation = moving({{0, {}}, {100, {}}}, 0);
    a.objects.push_back(object);
    EXPECT_FALSE(a.is_looped());
    // A length of 100 without a loop does not make the animation endless.
    EXPECT_FALSE(a.is_endless());
    auto blink = boost::make_shared<CountingController>();
    blink->set_loop_mode(2);
    // The controller sits in the morph's own list, which the search for loops has to reach too.
    object->morph.add_controller(blink);
    EXPECT_TRUE(a.is_looped());
    // Back to mode 0, so that only the named transformation, in mode 1, can make the next check
    // true.
    blink->set_loop_mode(0);
    a.named_transformations["spin"] = moving({{0, {}}, {1, {}}}, 1);
    EXPECT_TRUE(a.is_looped());
}

TEST(Time, NamedPointsAndScreenMatrices) {
    a3d::Animation a;
    // A pose at (3, 4, 0) moved by the keys (0, 0, 0) -> (10, 0, 0) over 2 s.
    g::TransformationController hand = moving({{0, {0, 0, 0}}, {2, {10, 0, 0}}});
    math::Matrix4 pose = math::Matrix4::identity();
    math::translate(pose, {3, 4, 0});
    hand.set_initial(pose);
    a.named_transformations["hand"] = hand;
    // initial x (initial_inverse x T(5, 0, 0)) x S(1, -1, 1): the origin
    // lands on (5, 0) -- the pose cancels out.
    const a3d::FloatPoint p = a.get_named_point("hand", 1);
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    const math::Matrix4 m = a.named_screen_matrix("hand", 1);
    // The y scale of -1 turns the model's upward y into the screen's downward y.
    EXPECT_FLOAT_EQ(m.m[1][1], -1.0f);
    EXPECT_TRUE(a.has_named_point("hand"));
    EXPECT_FALSE(a.has_named_point("foot"));
    // An unknown name gives (0, 0), which is also a possible real point. Only has_named_point
    // tells the two apart.
    EXPECT_EQ(a.get_named_point("foot", 1), (a3d::FloatPoint{0, 0}));
    EXPECT_TRUE(a.named_screen_matrix("foot", 1) == math::Matrix4{});
}

// Without a link the given point goes through the given matrix: z 1 + 100 plus the bias 2 is 103.
// With a link the named origin replaces both: 7 + 2 is 9. An unknown link name falls back to 103.
TEST(Time, LinkDepthMeasuresAtTheNamedOriginPlusTheBias) {
    a3d::Animation a;
    g::TransformationController anchor;
    anchor.set_position({0, 0, 7});
    anchor.compute_range();
    a.named_transformations["anchor"] = anchor;
    a3d::Object object;
    object.depth_bias = 2;
    math::Matrix4 far_away = math::Matrix4::identity();
    math::translate(far_away, {0, 0, 100});
    EXPECT_EQ(a.link_depth(object, 0, {0, 0, 1}, far_away), 103.0f);
    object.link_name = "anchor";
    EXPECT_EQ(a.link_depth(object, 0, {0, 0, 1}, far_away), 9.0f);
    object.link_name = "nowhere";
    EXPECT_EQ(a.link_depth(object, 0, {0, 0, 1}, far_away), 103.0f);
}

TEST(Time, MaterialFogAndCameraControllersSetTheirValues) {
    a3d::Animation a;
    auto object = screen_quad(solid_image(1, 1, 0xFFFFFFFF), 0, 0, 1, 1);
    auto colour = boost::make_shared<a3d::MaterialColorController>();
    orvex::Ptr<g::LinearInterpolator<g::LinearKey<a3d::RgbaF>>> colours(
        new g::LinearInterpolator<g::LinearKey<a3d::RgbaF>>());
    colours->insert({{1, 0, 0, 1}, 0});
    colours->insert({{0, 0, 1, 0}, 2});
    colours->set_range(0, 2);
    colour->set_keys(colours);
    colour->set_loop_mode(0);
    colour->compute_range();
    object->material.add_controller(colour);
    auto alpha = boost::make_shared<a3d::MaterialAlphaController>();
    // A controller without keys holds one fixed value, so these checks do not depend on the time.
    alpha->set_value(0.25f);
    object->material.add_controller(alpha);
    a.objects.push_back(object);
    a.fog.enabled = true;
    auto density = boost::make_shared<a3d::FogDensityController>();
    density->set_value(0.5f);
    a.fog.add_controller(density);
    auto tint = boost::make_shared<a3d::FogColorController>();
    tint->set_value({0.2f, 0.4f, 0.6f, 1});
    a.fog.add_controller(tint);
    auto camera = boost::make_shared<a3d::Camera>();
    auto fov = boost::make_shared<a3d::CameraFovController>();
    fov->set_value(2);
    camera->add_controller(fov);
    a.cameras["c"] = camera;
    a.camera_switch = boost::make_shared<a3d::Animation::CameraSwitch>();
    a.camera_switch->insert({"c", 0});
    // Time 0.5 is a quarter of the colour range 0 .. 2, which gives (0.75, 0, 0.25, 0.75). The
    // last 0.75 does not reach diffuse, whose fourth channel stays 255; material.alpha comes from
    // the alpha controller.
    a.set_time(0.5f);
    // (0.75, 0, 0.25) as channels: the integer part of v x 255 + 0.5.
    EXPECT_EQ(object->material.diffuse, Sexy::Color(191, 0, 64, 255));
    EXPECT_EQ(object->material.alpha, 0.25f);
    EXPECT_EQ(a.fog.density, 0.5f);
    // The same rounding as for the material: 0.2 x 255 + 0.5 is 51.5, which becomes 51.
    EXPECT_EQ(a.fog.color, Sexy::Color(51, 102, 153, 255));
    EXPECT_EQ(camera->fov, 2.0f);
    // fov_scaled is updated along with fov, here at 0.67 times its value.
    EXPECT_FLOAT_EQ(camera->fov_scaled, 1.34f);
}

TEST(Time, ObjectsByName) {
    a3d::Animation a;
    a.objects = {screen_quad(nullptr, 0, 0, 1, 1, "eye"), screen_quad(nullptr, 0, 0, 1, 1, "mouth"),
                 screen_quad(nullptr, 0, 0, 1, 1, "eye")};
    std::vector<a3d::ObjectPtr> eyes;
    a.find_objects("eye", eyes);
    // Names need not be unique. Matches come in the order of a.objects, and the pointers
    // themselves are compared.
    EXPECT_EQ(eyes, (std::vector<a3d::ObjectPtr>{a.objects[0], a.objects[2]}));
    int mouths = 0;
    a.for_each_object_named("mouth", [&](const a3d::ObjectPtr&) { ++mouths; });
    EXPECT_EQ(mouths, 1);
    a.clear();
    EXPECT_TRUE(a.objects.empty());
    // clear also forgets the time of the stored chunks, not just the objects.
    EXPECT_EQ(a.chunks_time, -1.0f);
}

} // namespace
} // namespace a3dtest
