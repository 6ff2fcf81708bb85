// What each kind of object gives the screen: sprites of texture frames,
// blended morph frames, and nothing for damaged geometry.
#include "A3dTestSupport.h"

#include <orvex/popcap/a3d/Geometry.h>

#include <cfloat>
#include <cmath>

namespace a3dtest {
namespace {

// The screen-space vertices of the one chunk, as (x, y, u, v) text.
std::string chunk_text(a3d::Animation& a, float time) {
    const auto& chunks = a.get_render_chunks(time);
    if (chunks.empty())
        return "no chunk";
    std::string s;
    auto rounded = [](float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", std::round(v * 1000) / 1000 + 0.0);
        return std::string(buf);
    };
    for (const auto& v : chunks[0].vertices)
        s += (s.empty() ? "" : " ") + rounded(v.x) + "," + rounded(v.y) + ":" + rounded(v.u) + "," + rounded(v.v);
    return s;
}

a3d::ObjectPtr sprite(std::vector<a3d::MapFrame> frames, int images) {
    auto object = std::make_shared<a3d::Object>();
    object->kind = a3d::Object::sprite;
    object->name = "sprite";
    a3d::Map& map = object->material.diffuse_map;
    map.frames = std::move(frames);
    for (int i = 0; i < images; ++i)
        map.frame_images.push_back(solid_image(20, 10, 0xFFFFFFFF));
    map.texture = images ? map.frame_images[0] : nullptr;
    // Standing up: the quarter turn about x undone by the default rotation.
    object->transformation.set_rotation({0.70710677f, 0, 0, 0.70710677f});
    return object;
}

TEST(Geometry, SpritesShowTheirFrameOrTheWholePicture) {
    a3d::Animation a;
    a.objects.push_back(sprite({{"whole"}, {"cut", 0.5f, 0, 1, 0.5f, 4, 6, 8, 2}}, 2));
    // Without a size: the picture (20 x 10) centred at the origin.
    EXPECT_EQ(chunk_text(a, 0), "-10.5,-5.5:0,0 9.5,-5.5:1,0 -10.5,4.5:0,1 9.5,4.5:1,1 -10.5,4.5:0,1 9.5,-5.5:1,0");
    // With a size: from (offset - size / 2), as wide as its part of the picture.
    a.objects[0]->material.diffuse_map.set_frame(1);
    a.reset_render_cache();
    EXPECT_EQ(chunk_text(a, 0), "-0.5,4.5:0.5,0 9.5,4.5:1,0 -0.5,9.5:0.5,0.5 9.5,9.5:1,0.5 -0.5,9.5:0.5,0.5 9.5,4.5:1,0");
    // A frame beyond the frames or pictures is skipped, not thrown.
    a.objects[0]->material.diffuse_map.frame_index = 2;
    a.reset_render_cache();
    EXPECT_EQ(a.get_render_chunks(0).size(), 1u);
    EXPECT_TRUE(a.get_render_chunks(0)[0].vertices.empty());
    a3d::Animation few;
    few.objects.push_back(sprite({{"a"}, {"b"}}, 1));
    few.objects[0]->material.diffuse_map.frame_index = 1;
    EXPECT_EQ(chunk_text(few, 0), "");
}

TEST(Geometry, MorphsBlendTheTwoFramesAroundTheirTime) {
    a3d::Animation a;
    auto object = screen_quad(solid_image(1, 1, 0xFFFFFFFF), 0, 0, 1, 1);
    object->kind = a3d::Object::morph_mesh;
    a3d::MeshMorph& morph = object->morph;
    morph.frames = {{{0, 0, 0, 0, 0, 0xFF000000}, {10, 0, 0, 1, 0, 0xFF000000}, {0, -10, 0, 0, 1, 0xFF0000FF}},
                    {{20, 0, 0, 1, 1, 0xFF000080}, {30, 0, 0, 1, 1, 0xFF000000}, {20, -20, 0, 0, 0, 0x00000000}}};
    morph.indices = {0, 1, 2};
    morph.keys.insert({0, 0});
    morph.keys.insert({1, 2});
    auto clock = boost::make_shared<a3d::MorphTimeController>();
    orvex::Ptr<g::LinearInterpolator<g::LinearKey<float>>> times(new g::LinearInterpolator<g::LinearKey<float>>());
    times->insert({0, 0});
    times->insert({2, 2});
    times->set_range(0, 2);
    clock->set_keys(times);
    clock->set_loop_mode(0);
    clock->compute_range();
    morph.add_controller(clock);
    a.objects.push_back(object);
    // Half way: positions and coordinates blend, the colour word as a number.
    EXPECT_EQ(chunk_text(a, 1), "9.5,-0.5:0.5,0.5 19.5,-0.5:1,0.5 9.5,14.5:0,0.5");
    const auto& half = a.get_render_chunks(1)[0].vertices;
    EXPECT_EQ(half[0].color, 0xFF000040u);
    EXPECT_EQ(half[2].color, 0xFF80007Fu); // 0xFF0000FF + (0 - 0xFF0000FF mod 2^32) / 2
    // After the last key: that frame unchanged.
    EXPECT_EQ(chunk_text(a, 5), "19.5,-0.5:1,1 29.5,-0.5:1,1 19.5,19.5:0,0");
    EXPECT_EQ(a.get_render_chunks(5)[0].vertices[0].color, 0xFF000080u);
}

TEST(Geometry, DamagedGeometryDrawsNothing) {
    struct Case {
        const char* name;
        std::function<void(a3d::Object&)> damage;
    };
    const Case cases[] = {
        {"an index past the vertices", [](a3d::Object& o) { o.mesh.indices[4] = 4; }},
        {"a morph frame shorter than the indices",
         [](a3d::Object& o) {
             o.kind = a3d::Object::morph_mesh;
             o.morph.frames = {{{0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}}};
             o.morph.indices = {0, 1, 2};
             o.morph.keys.insert({0, 0});
         }},
        {"a morph key naming a missing frame",
         [](a3d::Object& o) {
             o.kind = a3d::Object::morph_mesh;
             o.morph.frames = {o.mesh.vertices};
             o.morph.indices = {0, 1, 2};
             o.morph.keys.insert({3, 0});
         }},
        {"a morph without keys",
         [](a3d::Object& o) {
             o.kind = a3d::Object::morph_mesh;
             o.morph.frames = {o.mesh.vertices};
             o.morph.indices = {0, 1, 2};
         }},
        {"a vertex at infinity", [](a3d::Object& o) { o.mesh.vertices[1].x = INFINITY; }},
        {"a texture coordinate not a number", [](a3d::Object& o) { o.mesh.vertices[2].v = NAN; }},
        {"nothing to draw", [](a3d::Object& o) { o.kind = a3d::Object::nothing; }},
        {"an unknown kind", [](a3d::Object& o) { o.kind = 9; }},
    };
    for (const Case& c : cases) {
        a3d::Animation a;
        a.objects.push_back(screen_quad(solid_image(1, 1, 0xFFFFFFFF), 0, 0, 4, 4));
        c.damage(*a.objects[0]);
        EXPECT_EQ(chunk_text(a, 0), "") << c.name;
        EXPECT_EQ(a.dimensions(0), a3d::Box{}) << c.name;
        a.hardware_transform = true;
        EXPECT_TRUE(a.get_render_chunks_ut(0, math::Matrix4::identity())[0].vertices.empty()) << c.name;
        EXPECT_EQ(a.get_render_chunks_ut(0, math::Matrix4::identity())[0].depth, 0.0f) << c.name;
    }
}

TEST(Geometry, TextureControllersMoveAndStepTheMap) {
    a3d::Map map;
    // No keys and the defaults: the identity; an offset of 0.25 on u.
    a3d::TextureTransformationController shift;
    map.add_controller(boost::shared_ptr<a3d::TextureTransformationController>(&shift, [](auto*) {}));
    map.set_time(0);
    EXPECT_TRUE(map.texture_matrix == math::Matrix4::identity());
    shift.offset_u = 0.25f;
    map.set_time(1);
    EXPECT_EQ(text(map.texture_matrix), "[1 0 0 0 0 1 0 0 -0.25 0 1 0 0 0 0 1]");
    // Keys win over the default of their channel; a rotation and a scale
    // turn about the centre, which stays in place.
    shift.offset_u_keys.insert({0, 0});
    shift.offset_u_keys.set_range(0, 3);
    shift.angle_keys.insert({1.5707964f, 0});
    shift.angle_keys.set_range(1, 2);
    shift.scale_v = 2;
    map.set_time(2);
    const math::Vector4 centre = math::transform({0.5f, 0.5f, 1, 1}, map.texture_matrix);
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    const math::Vector4 corner = math::transform({0, 0, 1, 1}, map.texture_matrix);
    EXPECT_NEAR(corner.x, 0.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 1.5f, 1e-5f);
    shift.compute_range();
    EXPECT_EQ(shift.begin(), 0.0f); // over the channels holding keys
    EXPECT_EQ(shift.end(), 3.0f);
    // The discrete form counts empty channels too.
    a3d::DiscreteTextureTransformationController discrete;
    discrete.compute_range();
    EXPECT_EQ(discrete.begin(), 100000.0f);
    EXPECT_EQ(discrete.end(), FLT_MIN);

    // Frames step with the switcher; the picture follows when there is one.
    a3d::Map frames;
    frames.frames = {{"a"}, {"b"}};
    frames.frame_images = {solid_image(1, 1, 1), solid_image(1, 1, 2)};
    auto* switcher = new a3d::TextureSwitcher();
    switcher->count = 2;
    switcher->keys.insert({0, 0});
    switcher->keys.insert({1, 1});
    auto stepper = boost::make_shared<a3d::TextureAnimationController>();
    stepper->set_texture_animation(orvex::Ptr<a3d::TextureAnimation>(switcher));
    stepper->set_loop_mode(0);
    frames.add_controller(stepper);
    frames.set_time(1.5f);
    EXPECT_EQ(frames.frame_index, 1);
    EXPECT_EQ(frames.texture, frames.frame_images[1]);
    frames.set_frame(5); // beyond the pictures: the picture stays
    EXPECT_EQ(frames.texture, frames.frame_images[1]);
}

TEST(Geometry, QuadsAndTextureSamples) {
    std::vector<Sexy::TriVertex> quad(7);
    quad[0].color = 0x12345678;
    a3d::make_quad(1, 2, 3, 4, 0.1f, 0.2f, 0.3f, 0.4f, quad);
    ASSERT_EQ(quad.size(), 7u);
    EXPECT_EQ(quad[0].color, 0x12345678u); // entries the list held keep their colour
    EXPECT_EQ(quad[3].x, 3.0f);
    EXPECT_EQ(quad[3].y, -4.0f);
    EXPECT_EQ(quad[5].u2, 0.3f);
    EXPECT_EQ(quad[4].v, 0.4f);

    auto image = std::make_shared<Sexy::MemoryImage>(4, 4);
    for (int i = 0; i < 16; ++i)
        image->GetBits()[i] = static_cast<std::uint32_t>(i);
    const math::Matrix4 identity = math::Matrix4::identity();
    // Pixel ((w - 1) u + 0.5, (h - 1) v + 0.5); wrapped or clamped by flag.
    EXPECT_EQ(a3d::sample_texture(image.get(), identity, 1, 0, true, true), 3u);
    EXPECT_EQ(a3d::sample_texture(image.get(), identity, 1.25f, 0, true, true), 1u);
    EXPECT_EQ(a3d::sample_texture(image.get(), identity, 1.25f, 0, false, true), 3u);
    EXPECT_EQ(a3d::sample_texture(image.get(), identity, -0.25f, 0.5f, true, true), 2u + 8u);
    auto odd = std::make_shared<Sexy::MemoryImage>(3, 4);
    odd->Fill(7);
    odd->GetBits()[2] = 9;
    EXPECT_EQ(a3d::sample_texture(odd.get(), identity, 1.5f, 0, true, true), 9u); // not a power of two: clamped
    EXPECT_EQ(a3d::sample_texture(nullptr, identity, 0, 0, true, true), 0u);
}

} // namespace
} // namespace a3dtest
