// The playing instance: clock and sounds, placement, attachments, overrides
// and hit tests.
#include "A3dTestSupport.h"

#include "RecordingGraphics.h"

#include <appkit/AppKit.h>

#include <sexy/Graphics.h>
#include <win/crt.h>

namespace a3dtest {
namespace {

int next_random = 0;
int scripted_rand() { return next_random; }

struct Instance : ::testing::Test {
    std::shared_ptr<FakeSounds> sounds = std::make_shared<FakeSounds>();
    void SetUp() override {
        a3d::set_animation_sound_service(sounds);
        win::crt::set_rand_function(&scripted_rand);
        next_random = 0;
    }
    void TearDown() override {
        win::crt::set_rand_function(nullptr);
        a3d::set_animation_sound_service(nullptr);
    }

    // An animation playing `length` seconds with the sounds.
    static a3d::AnimationPtr with_sounds(float length, std::vector<a3d::Animation::SoundInfo> list, bool loop) {
        auto a = std::make_shared<a3d::Animation>();
        auto object = screen_quad(nullptr, 0, 0, 1, 1);
        orvex::Ptr<g::LinearVectorInterpolator> keys(new g::LinearVectorInterpolator());
        keys->insert({{}, 0});
        keys->set_range(0, length);
        object->transformation.set_position_keys(keys);
        object->transformation.compute_range();
        a->objects.push_back(object);
        for (auto& info : list)
            a->sounds.push_back(std::make_shared<a3d::Animation::SoundInfo>(std::move(info)));
        a->loop_sounds = loop;
        return a;
    }
    static a3d::Animation::SoundInfo sound(const std::string& name, float start, std::vector<int> ids,
                                           bool loop = false, float stop = 0, bool fade_in = false) {
        a3d::Animation::SoundInfo info;
        info.name = name;
        info.start = start;
        info.stop = stop;
        info.loop = loop;
        info.fade_in = fade_in;
        for (int id : ids)
            info.sounds.push_back(std::make_shared<orvex::popcap::Sound>(id));
        return info;
    }
};

TEST_F(Instance, UpdateStartsSoundsWhoseStartItPasses) {
    struct Case {
        const char* name;
        bool loop_sounds;
        std::vector<std::vector<std::string>> calls_per_update; // eight updates of 0.5 s
    };
    const std::vector<std::string> none;
    const std::vector<std::string> started{"play 7 -> 100"};
    const Case cases[] = {
        {"once, in the update from 1.0 to 1.5", false, {none, none, started, none, none, none, none, none}},
        {"wrapped at the play time 2", true,
         {none, none, started, none, none, none, {"play 7 -> 101"}, none}},
    };
    for (const Case& c : cases) {
        sounds->next = 100;
        sounds->take();
        a3d::AnimationRender instance;
        instance.set_animation(with_sounds(2, {sound("hit", 1.0f, {7})}, c.loop_sounds));
        for (std::size_t i = 0; i < c.calls_per_update.size(); ++i) {
            instance.update(0.5f);
            EXPECT_EQ(sounds->take(), c.calls_per_update[i]) << c.name << ", update " << i;
        }
        EXPECT_EQ(instance.time(), 4.0f) << c.name; // the clock itself never wraps
    }
}

TEST_F(Instance, LoopingSoundsStartOnceStopTimesStopAndVariantsAreDrawn) {
    a3d::AnimationRender instance;
    instance.set_animation(with_sounds(
        2, {sound("hum", 0.5f, {3}, true, 0, true), sound("drop", 0.5f, {4, 5, 6}, false, 1.25f)}, true));
    next_random = 7; // 7 % 3 = 1: the second variant
    instance.update(0.75f);
    EXPECT_EQ(sounds->take(), (std::vector<std::string>{"play 3 loop -> 100", "fade_in 100 0.00800000038",
                                                        "play 5 -> 101"}));
    instance.update(0.75f); // passes the stop time of "drop"
    EXPECT_EQ(sounds->take(), (std::vector<std::string>{"stop 101"}));
    for (int i = 0; i < 6; ++i)
        instance.update(0.5f);
    // Round the loop (2.5 to 3.0 holds 0.5): "drop" again, "hum" not a
    // second time; every recorded "drop" meets its stop time again.
    EXPECT_EQ(sounds->take(), (std::vector<std::string>{"play 5 -> 102", "stop 101", "stop 102"}));
    EXPECT_EQ(instance.playing_sounds().size(), 3u);
}

TEST_F(Instance, UpdatesDrawVariantsFromTheApplicationsGenerator) {
    // With an application its generator chooses, seeded by SRand; the
    // runtime's generator (scripted here) is not asked.
    appkit::FakeApp app;
    auto variants = [&] {
        a3d::AnimationRender instance;
        instance.set_animation(with_sounds(1, {sound("tick", 0.05f, {1, 2, 3, 4, 5, 6, 7})}, true));
        for (int i = 0; i < 40; ++i)
            instance.update(0.1f);
        std::vector<std::string> calls;
        for (const std::string& c : sounds->take())
            if (c.rfind("play", 0) == 0)
                calls.push_back(c.substr(0, c.find(" ->")));
        return calls;
    };
    app.SRand(5);
    const std::vector<std::string> first = variants();
    EXPECT_EQ(first.size(), 4u); // once a pass of the 1 s loop
    app.SRand(5);
    EXPECT_EQ(variants(), first);
    app.SRand(6);
    EXPECT_NE(variants(), first);
}

TEST_F(Instance, SetTimeResumesTheSoundsPlayingThen) {
    struct Case {
        float length;
        bool loop;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {1, false, {}},
        {2, false, {"play 9 -> 100", "position 100 1.5", "fade_in 100 0.00800000038"}},
        {1, true, {"play 9 loop -> 100", "position 100 1.5", "fade_in 100 0.00800000038"}},
    };
    for (const Case& c : cases) {
        sounds->next = 100;
        sounds->lengths[9] = c.length;
        a3d::AnimationRender instance;
        instance.set_animation(with_sounds(4, {sound("song", 1.0f, {9}, c.loop)}, false));
        sounds->take();
        instance.set_time(2.5f);
        EXPECT_EQ(sounds->take(), c.calls) << c.length << c.loop;
        EXPECT_EQ(instance.time(), 2.5f);
    }
}

TEST_F(Instance, SoundsOffStopsAndStartsNothingButUpdatesStillPlay) {
    sounds->lengths[9] = 10;
    a3d::AnimationRender instance;
    instance.set_animation(with_sounds(4, {sound("song", 1.0f, {9})}, false));
    instance.set_time(2);
    sounds->take();
    instance.set_sounds_enabled(false);
    instance.set_time(1.5f);
    EXPECT_EQ(sounds->take(), (std::vector<std::string>{"stop 100"}));
    instance.set_time(0.5f);
    instance.update(0.75f);
    EXPECT_EQ(sounds->take(), (std::vector<std::string>{"play 9 -> 101"}));
}

TEST_F(Instance, DestructionFadesItsSoundsOut) {
    {
        a3d::AnimationRender instance;
        instance.set_animation(with_sounds(4, {sound("a", 0, {1}), sound("b", 0, {2})}, false));
        instance.update(0.1f);
        sounds->take();
    }
    EXPECT_EQ(sounds->take(), (std::vector<std::string>{"fade_out 100 stop 0.00800000038",
                                                        "fade_out 101 stop 0.00800000038"}));
}

TEST_F(Instance, PlayOverAfterThePlayTime) {
    a3d::AnimationRender instance;
    EXPECT_TRUE(instance.is_play_over());
    EXPECT_EQ(instance.play_time(), 0.0f);
    EXPECT_FALSE(instance.is_looped());
    instance.set_animation(with_sounds(2, {}, false));
    instance.set_time(2);
    EXPECT_FALSE(instance.is_play_over());
    instance.update(0.001f);
    EXPECT_TRUE(instance.is_play_over());
}

TEST_F(Instance, TransformationOfScaleMirrorRotationAndPosition) {
    a3d::AnimationRender instance;
    instance.set_scale(2);
    instance.set_mirrored(true);
    instance.set_position({30, 40});
    math::Matrix4 m;
    instance.get_transformation(m);
    math::Matrix4 expected = math::Matrix4::identity();
    expected.m[0][0] = -2;
    expected.m[1][1] = 2;
    expected.m[2][2] = 2;
    expected.m[3][0] = 30;
    expected.m[3][1] = 40;
    EXPECT_TRUE(m == expected);
    // A quarter turn about the pivot (1, 0) of the scaled space.
    instance.set_mirrored(false);
    instance.set_rotation(1.5707964f, {1, 0});
    instance.get_transformation(m);
    const math::Vector3 p = math::transform_point({1, 0, 0}, m); // scaled to (2, 0), one right of the pivot
    EXPECT_NEAR(p.x, 31, 1e-5f);
    EXPECT_NEAR(p.y, 41, 1e-5f);
}

TEST_F(Instance, AttachmentsFollowTheNamedPointOfTheParent) {
    auto parent_animation = std::make_shared<a3d::Animation>();
    g::TransformationController hand;
    hand.set_position({10, -20, 0}); // (10, 20) on screen
    hand.compute_range();
    parent_animation->named_transformations["hand"] = hand;
    a3d::AnimationRender parent;
    parent.set_animation(parent_animation);
    parent.set_position({100, 200});
    parent.set_scale(2);
    a3d::AnimationRender child;
    child.set_animation(with_sounds(1, {}, false));
    child.set_position({1, 1});
    child.attach(&parent, "hand");
    math::Matrix4 m;
    child.get_transformation(m);
    // (1, 1) through the named point's screen matrix (y flipped about the
    // point (10, 20)), scaled by 2, + (100, 200).
    const math::Vector3 p = math::transform_point({0, 0, 0}, m);
    EXPECT_FLOAT_EQ(p.x, 2 * (1 + 10) + 100.0f);
    EXPECT_FLOAT_EQ(p.y, 2 * (20 - 1) + 200.0f);
    // A missing name: the zero matrix, and the instance is hidden.
    child.attach(&parent, "foot");
    child.get_transformation(m);
    EXPECT_TRUE(m == math::Matrix4{});
    test_kit::RecordingGraphics rec;
    child.animation()->objects[0]->material.diffuse_map.texture = test_kit::make_named_image("t", 4, 4);
    EXPECT_EQ(child.render(rec.graphics()), 0);
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(child.hit_test(0, 0), nullptr);
    EXPECT_EQ(child.out_box(), a3d::Box{});
    child.attach(nullptr, "");
    EXPECT_EQ(child.render(rec.graphics()), 2);
}

TEST_F(Instance, TextureOverridesLastOneDraw) {
    auto shared = std::make_shared<a3d::Animation>();
    auto own = test_kit::make_named_image("own", 4, 4);
    shared->objects.push_back(screen_quad(own, 0, 0, 4, 4, "skin"));
    a3d::AnimationRender dressed, plain;
    dressed.set_animation(shared);
    plain.set_animation(shared);
    dressed.set_texture_override("skin", test_kit::make_named_image("other", 4, 4));
    test_kit::RecordingGraphics rec;
    dressed.render(rec.graphics());
    plain.render(rec.graphics());
    EXPECT_EQ(rec.drawn_images(), (std::vector<std::string>{"other", "own"}));
    EXPECT_EQ(shared->objects[0]->material.diffuse_map.texture, own);
    // An override of a map without texture shows it for that draw only.
    shared->objects[0]->material.diffuse_map.texture.reset();
    rec.clear();
    dressed.render(rec.graphics());
    plain.render(rec.graphics());
    EXPECT_EQ(rec.drawn_images(), (std::vector<std::string>{"other"}));
    dressed.set_texture_override("skin", nullptr);
    rec.clear();
    dressed.render(rec.graphics());
    EXPECT_TRUE(rec.calls().empty());
}

TEST_F(Instance, BoxesHitTestsAndPixelsFollowThePlacement) {
    auto texture = solid_image(2, 2, 0xFF112233);
    texture->GetBits()[1] = 0; // the top right quarter is clear
    auto a = std::make_shared<a3d::Animation>();
    a->objects.push_back(screen_quad(texture, 0, 0, 10, 10));
    a3d::AnimationRender instance;
    instance.set_animation(a);
    instance.set_position({100, 50});
    instance.set_scale(2);
    const a3d::Box box = instance.out_box();
    EXPECT_EQ(box, (a3d::Box{99, 49, 119, 69}));
    EXPECT_EQ(static_cast<Sexy::Rect>(box), Sexy::Rect(99, 49, 20, 20));
    EXPECT_NE(instance.hit_test(104, 54), nullptr);
    EXPECT_EQ(instance.hit_test(116, 54), nullptr); // the clear quarter
    EXPECT_EQ(instance.hit_test(90, 54), nullptr);
    EXPECT_EQ(instance.get_pixel({2, 2}), 0xFF112233u);
    EXPECT_EQ(instance.get_pixel({7, 2}), 0u);
    instance.set_mirrored(true);
    EXPECT_EQ(instance.get_pixel({-2, 2}), 0xFF112233u);
    a3d::AnimationRender empty;
    EXPECT_EQ(empty.get_pixel({0, 0}), 0u);
    EXPECT_EQ(empty.hit_test(0, 0), nullptr);
    test_kit::RecordingGraphics rec;
    EXPECT_EQ(empty.render(rec.graphics()), 0);
}

TEST_F(Instance, HitTestsThroughAPerspectiveCamera) {
    // The camera of the pixel test: the quad covers the pixels 40 to 59.
    auto a = std::make_shared<a3d::Animation>();
    auto camera = boost::make_shared<a3d::Camera>();
    camera->viewport = {0, 0, 100, 100};
    camera->set_fov(1.5707964f);
    camera->near = 1;
    camera->far = 1000;
    a->cameras["main"] = camera;
    a->camera_switch = boost::make_shared<a3d::Animation::CameraSwitch>();
    a->camera_switch->insert({"main", 0});
    auto quad = screen_quad(solid_image(2, 2, 0xFF00FF00u), -2, -2, 4, 4);
    for (auto& v : quad->mesh.vertices) {
        v.z = v.y;
        v.y = -10;
    }
    a->objects.push_back(quad);
    a3d::AnimationRender instance;
    instance.set_animation(a);
    a->set_time(0);
    EXPECT_NE(instance.hit_test(50, 50), nullptr);
    EXPECT_NE(instance.hit_test(42, 57), nullptr);
    EXPECT_EQ(instance.hit_test(30, 50), nullptr);
    EXPECT_EQ(instance.hit_test(50, 65), nullptr);
}

} // namespace
} // namespace a3dtest
