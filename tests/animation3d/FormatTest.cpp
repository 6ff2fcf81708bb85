// The ".a3d" and ".snd" records, pinned by fixtures spelled out byte by byte.
#include "A3dTestSupport.h"

#include <cfloat>

namespace a3dtest {
namespace {

const char* const quaternion_track = "class orvex::g::LinearInterpolator<struct orvex::g::LinearKey<class "
                                     "orvex::math::Quaternion<float> > >";
const char* const vector_track = "class orvex::g::LinearInterpolator<struct orvex::g::LinearKey<class "
                                 "orvex::math::Vector3<float> > >";

void vertex(Bytes& b, float x, float y, float z, float u, float v, std::uint32_t colour) {
    b.u32(0).floats({x, y, z, u, v}).u32(colour);
}

// A morph of the newest record without frames.
void empty_morph(Bytes& b) {
    b.u32(3).u32(0);
    b.u32(0xFFFFFF01).f32(FLT_MAX).f32(FLT_MIN).u32(0);
    b.u32(0).u32(0).u32(0);
}

void map_record(Bytes& b, const std::string& texture, bool wrap_u, bool wrap_v) {
    b.u32(2).str(texture).u32(0).u8(wrap_u).u8(wrap_v).u32(0);
}

// Defaults (position, rotation, scale) and an identity pose.
void transformation_defaults(Bytes& b) { b.floats({0, 0, 0, 0, 0, 0, 1, 1, 1, 1}).identity(); }

// The model the version-7 fixture holds: fog, one mesh whose material has
// two maps, and two transformations sharing one rotation track.
void v7_model(a3d::Animation& a) {
    orvex::Ptr<g::LinearQuaternionInterpolator> spin(new g::LinearQuaternionInterpolator());
    spin->insert({{0, 0, 0, 1}, 0});
    spin->insert({{0, 0, 0.70710677f, 0.70710677f}, 2});
    spin->set_range(0, 2);
    orvex::Ptr<g::LinearVectorInterpolator> place(new g::LinearVectorInterpolator());
    place->insert({{1, 2, 3}, 0.5f});
    place->set_range(0.5f, 0.5f);

    auto object = std::make_shared<a3d::Object>();
    object->name = "box";
    object->kind = a3d::Object::static_mesh;
    object->mesh.vertices = {{0, 0, 0, 0, 0, 0xFFFFFFFF}, {10, 0, 0, 1, 0, 0xFF00FF00}, {0, 10, 0, 0, 1, 0x80FF0000}};
    object->mesh.indices = {0, 1, 2};
    object->mesh.centre = {5, 5, 0};
    object->material.alpha = 0.5f;
    object->material.blend_mode = 1;
    object->material.diffuse = Sexy::Color(10, 20, 30, 255);
    object->material.two_sided = false;
    object->material.diffuse_map.texture_name = "wall";
    object->material.diffuse_map.wrap_v = false;
    object->material.second_map.texture_name = "mask";
    object->material.second_map.wrap_u = false;
    object->transformation.set_loop_mode(0);
    object->transformation.set_rotation_keys(spin);
    object->transformation.compute_range();
    a.objects.push_back(object);

    g::TransformationController hand;
    hand.set_loop_mode(1);
    hand.set_position_keys(place);
    hand.set_rotation_keys(spin);
    hand.compute_range();
    a.named_transformations["hand"] = hand;

    a.fog.enabled = true;
    a.fog.density = 0.25f;
    a.fog.color = Sexy::Color(0xFF102030u);
}

std::string v7_fixture() {
    Bytes b;
    b.header();
    b.u32(7).u32(1);
    // The object.
    b.u32(7);
    b.u32(2).u32(3).u16(0).u16(1).u16(2).u32(3);
    vertex(b, 0, 0, 0, 0, 0, 0xFFFFFFFF);
    vertex(b, 10, 0, 0, 1, 0, 0xFF00FF00);
    vertex(b, 0, 10, 0, 0, 1, 0x80FF0000);
    b.floats({5, 5, 0});
    empty_morph(b);
    b.u32(6).f32(0.5f).i32(1).u32(0).i32(0).i32(10).i32(20).i32(30).u8(0);
    map_record(b, "wall", true, false);
    map_record(b, "mask", false, true);
    b.controller_base(0, 0, 2).u32(0xFFFFFF02);
    b.null_pointer();
    b.object(2, quaternion_track, [](Bytes& t) {
        t.u32(0xFFFFFF01).floats({0, 2}).u32(2);
        t.floats({0, 0, 0, 1, 0});
        t.floats({0, 0, 0.70710677f, 0.70710677f, 2});
    });
    b.count(3);
    b.null_pointer();
    transformation_defaults(b);
    b.i32(0).str("").str("box").i32(0).f32(1).u32(0);
    // Named transformations: "hand" shares the rotation track.
    b.u32(1).str("hand");
    b.controller_base(1, 0, 2).u32(0xFFFFFF02);
    b.object(4, vector_track, [](Bytes& t) { t.u32(0xFFFFFF01).floats({0.5f, 0.5f}).u32(1).floats({1, 2, 3, 0.5f}); });
    b.count(5);
    b.reference(2).reference(3);
    b.null_pointer();
    transformation_defaults(b);
    // No cameras, no switch, software transform, reserved words, fog.
    b.u32(0).null_pointer().u8(0).i32(-1).i32(-1);
    b.u32(0).u32(0).u8(1).f32(0.25f).u32(0xFF102030);
    return b.str();
}

TEST(Format, Version7FixtureReadsIntoTheModelAndTheWriterReproducesIt) {
    a3d::Animation expected;
    v7_model(expected);
    a3d::Animation read;
    ASSERT_TRUE(read_model(v7_fixture(), read));
    EXPECT_EQ(model_text(read), model_text(expected));
    // One rotation track for both transformations.
    ASSERT_EQ(read.objects.size(), 1u);
    EXPECT_TRUE(read.objects[0]->transformation.rotation_keys());
    EXPECT_EQ(read.objects[0]->transformation.rotation_keys().get(),
              read.named_transformations.at("hand").rotation_keys().get());
    EXPECT_EQ(read.objects[0]->transformation.rotation_keys().use_count(), 2);
    EXPECT_EQ(orvex::a3d_tools::animation_bytes(expected), v7_fixture());
    EXPECT_EQ(orvex::a3d_tools::animation_bytes(read), v7_fixture());
}

TEST(Format, Version0HoldsOnlyObjects) {
    Bytes b;
    b.header();
    b.u32(0).u32(1);
    b.u32(0);
    // Mesh 0: 32-bit indices cut to 16 bits, the centre from the box.
    b.u32(0).u32(3).u32(0).u32(1).u32(0x10002).u32(3);
    vertex(b, -4, 0, 0, 0, 0, 0xFFFFFFFF);
    vertex(b, 4, 2, 0, 1, 0, 0xFFFFFFFF);
    vertex(b, 0, 6, 2, 0, 1, 0xFFFFFFFF);
    b.u32(0);                                // morph 0: nothing follows
    b.u32(0).str("skin.png").f32(1).u32(0); // material 0
    // The oldest controller base (enabled word, untagged null target), then
    // a transformation of version 0xFFFFFF00.
    b.u32(1).u32(0).u32(0xFFFFFF00).null_pointer().null_pointer().null_pointer();
    transformation_defaults(b);
    a3d::Animation a;
    ASSERT_TRUE(read_model(b.str(), a));
    ASSERT_EQ(a.objects.size(), 1u);
    const a3d::Object& o = *a.objects[0];
    EXPECT_EQ(o.kind, a3d::Object::static_mesh); // derived from the indices
    EXPECT_EQ(o.mesh.indices, (std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_EQ(o.mesh.centre, (math::Vector3{0, 3, 1}));
    EXPECT_EQ(o.material.diffuse_map.texture_name, "skin.png");
    EXPECT_EQ(o.material.diffuse, Sexy::Color(255, 255, 255, 255));
    EXPECT_TRUE(o.material.two_sided);
    EXPECT_EQ(o.material.blend_mode, 0);
    EXPECT_EQ(o.visibility, 1.0f);
    EXPECT_TRUE(o.transformation.enabled());
    EXPECT_EQ(o.transformation.loop_mode(), 1);
    EXPECT_TRUE(a.cameras.empty());
    EXPECT_FALSE(a.camera_switch);
    EXPECT_TRUE(a.named_transformations.empty());
    EXPECT_FALSE(a.fog.enabled);
    EXPECT_FALSE(a.hardware_transform);
    EXPECT_EQ(a.reserved[0], -1);
    EXPECT_EQ(a.reserved[1], -1);
}

// Version 2: no objects, no named transformations, then the camera flag.
std::string v2_fixture(bool has_camera) {
    Bytes b;
    b.header();
    b.u32(2).u32(0).u32(0).u8(has_camera);
    if (has_camera) {
        b.u8(0).u32(0); // camera 0, no controllers
        b.controller_base(0, 100000, 0).u32(0xFFFFFF02).null_pointer().null_pointer().null_pointer();
        b.floats({0, 0, 0, 0, 0, 0, 1, 1, 1, 1}).floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 50, -200, 1});
        b.floats({0, 0, 640, 480}).floats({1.2f, 0.804f, 1, 1000});
    }
    return b.str();
}

TEST(Format, Version2CameraBecomesCameraOneWithASwitchKeyAtZero) {
    a3d::Animation none;
    ASSERT_TRUE(read_model(v2_fixture(false), none));
    EXPECT_TRUE(none.cameras.empty());
    EXPECT_FALSE(none.camera_switch);

    a3d::Animation a;
    ASSERT_TRUE(read_model(v2_fixture(true), a));
    ASSERT_EQ(a.cameras.size(), 1u);
    const a3d::Camera& camera = *a.cameras.at("camera_1");
    EXPECT_EQ(camera.viewport, (a3d::Viewport{0, 0, 640, 480}));
    EXPECT_EQ(camera.fov, 1.2f);
    EXPECT_EQ(camera.fov_scaled, 0.804f);
    EXPECT_EQ(camera.near, 1.0f);
    EXPECT_EQ(camera.far, 1000.0f);
    EXPECT_FALSE(camera.orthographic);
    EXPECT_EQ(camera.transformation.initial().m[3][2], -200.0f);
    ASSERT_TRUE(a.camera_switch);
    ASSERT_EQ(a.camera_switch->size(), 1u);
    EXPECT_EQ(a.camera_switch->keys()[0].value, "camera_1");
    EXPECT_EQ(a.camera_switch->keys()[0].time, 0.0f);
}

TEST(Format, ControllerListKeepsAliasedClassesAndLeavesUnknownOnesEmpty) {
    Bytes b;
    b.u32(3);
    b.object(2, "class orvex::g::VisibilityController",
             [](Bytes& c) { c.controller_base(0, 0, 0).u32(0).null_pointer(); });
    b.object(4, "class orvex::Unknown", [](Bytes& c) { c.u32(7).u32(8).str("ignored"); });
    b.object(5, "class orvex::g::MethodLinearController<class orvex::popcap::a3d::Fog,float,{public: void __cdecl "
                "orvex::popcap::a3d::Fog::set_density(float) __ptr64,0}>",
             [](Bytes& c) { c.controller_base(0, 0, 0).u8(0).null_pointer().f32(0.5f); });
    a3d::Object owner;
    ASSERT_TRUE(read_bytes(b.str(), [&](io::IStream& is) { owner.g::ControlledObj::read(is); }));
    ASSERT_EQ(owner.controllers().size(), 3u);
    EXPECT_TRUE(dynamic_cast<a3d::VisibilityController*>(owner.controllers()[0].get()));
    EXPECT_EQ(owner.controllers()[0]->target(), &owner);
    EXPECT_FALSE(owner.controllers()[1]);
    auto* density = dynamic_cast<a3d::FogDensityController*>(owner.controllers()[2].get());
    ASSERT_TRUE(density);
    EXPECT_EQ(density->value(), 0.5f);
    // Written back under this build's names.
    EXPECT_EQ(orvex::stored_class_name(typeid(*density)),
              "class orvex::g::MethodLinearController<class orvex::popcap::a3d::Fog,float,{public: void __thiscall "
              "orvex::popcap::a3d::Fog::set_density(float),0}>");
}

TEST(Format, AControllerOfAListIsNotTakenASecondTimeByAPointer) {
    // A list holding a visibility controller, then a texture animation
    // controller whose animation points at that same record.
    Bytes b;
    b.u32(2);
    b.object(2, "class orvex::popcap::a3d::VisibilityController",
             [](Bytes& c) { c.controller_base(0, 0, 0).u32(0).null_pointer(); });
    b.object(3, "class orvex::popcap::a3d::TextureAnimationController",
             [](Bytes& c) { c.controller_base(0, 0, 0).reference(2).count(4); });
    {
        a3d::Object owner;
        EXPECT_FALSE(read_bytes(b.str(), [&](io::IStream& is) { owner.g::ControlledObj::read(is); }));
        ASSERT_FALSE(owner.controllers().empty());
        EXPECT_TRUE(dynamic_cast<a3d::VisibilityController*>(owner.controllers()[0].get()));
    } // the list's controller is freed once, with its owner
}

TEST(Format, OlderRecordForms) {
    // Mesh 1: 32-bit indices cut, stored centre; the vector count escape.
    a3d::Mesh mesh;
    Bytes m1;
    m1.u32(1).u32(0xFFFFFFFE).u32(2).u32(0x1FFFF).u32(3).u32(0).floats({7, 8, 9});
    ASSERT_TRUE(read_bytes(m1.str(), [&](io::IStream& is) { a3d::read_mesh(is, mesh); }));
    EXPECT_EQ(mesh.indices, (std::vector<std::uint16_t>{0xFFFF, 3}));
    EXPECT_EQ(mesh.centre, (math::Vector3{7, 8, 9}));

    // Map frames: version 1 carries 16 bytes more, version 2 does not.
    a3d::Map map;
    Bytes frames;
    frames.u32(2).str("atlas").u32(2);
    frames.u32(1).str("a").floats({0, 0, 0.5f, 1}).i32(16).i32(32).i32(-2).i32(3).raw(std::string(16, '\x7F'));
    frames.u32(2).str("b").floats({0.5f, 0, 1, 1}).i32(16).i32(32).i32(0).i32(0);
    frames.u8(0).u8(1).u32(0);
    ASSERT_TRUE(read_bytes(frames.str(), [&](io::IStream& is) { a3d::read_map(is, map); }));
    ASSERT_EQ(map.frames.size(), 2u);
    EXPECT_EQ(map.frames[0], (a3d::MapFrame{"a", 0, 0, 0.5f, 1, -2, 3, 16, 32}));
    EXPECT_EQ(map.frames[1].name, "b");
    EXPECT_FALSE(map.wrap_u);

    // Materials 4 and 5 store a colour; 2 forces odd blend modes to 0; up to
    // 5 the frames are names and texture controllers move to the map.
    for (std::uint32_t version : {2u, 4u, 5u}) {
        Bytes b;
        b.u32(version).str("tex").f32(0.75f).i32(7).u32(1).str("f0");
        b.u32(1).object(2, "class orvex::popcap::a3d::TextureAnimationController",
                        [](Bytes& c) { c.controller_base(1, 0, 0).null_pointer(); });
        if (version >= 4)
            b.i32(99).i32(10).i32(20).i32(30);
        if (version >= 5)
            b.u8(0);
        a3d::Material material;
        ASSERT_TRUE(read_bytes(b.str(), [&](io::IStream& is) { a3d::read_material(is, material); })) << version;
        EXPECT_EQ(material.blend_mode, version == 2 ? 0 : 7) << version;
        EXPECT_EQ(material.diffuse, version >= 4 ? Sexy::Color(10, 20, 30, 255) : Sexy::Color(255, 255, 255, 255));
        EXPECT_EQ(material.two_sided, version < 5) << version;
        EXPECT_TRUE(material.controllers().empty()) << version;
        ASSERT_EQ(material.diffuse_map.controllers().size(), 1u) << version;
        EXPECT_EQ(material.diffuse_map.controllers()[0]->target(), &material.diffuse_map);
        ASSERT_EQ(material.diffuse_map.frames.size(), 1u);
        EXPECT_EQ(material.diffuse_map.frames[0].name, "f0");
    }
}

TEST(Format, DeeplyNestedRecordsFailTheStreamInsteadOfTheStack) {
    // A material whose controller list holds a texture animation controller
    // whose animation is a material ..., 100,000 levels deep, in a stream
    // without data lengths: the levels are prefixes, the innermost list and
    // the count records that close them.
    constexpr int levels = 100000;
    const std::string material = "class orvex::popcap::a3d::Material";
    const std::string controller = "class orvex::popcap::a3d::TextureAnimationController";
    auto le = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // Factory ids in the order of first use: the controller 1, the material 2, "long" 3.
    auto header = [&](std::uint32_t key, const std::string& name, std::uint32_t id, bool first) {
        const std::string h = le(0xFFFFFF01) + le(key) + le(0);
        return h + (first ? le(0) + le(static_cast<std::uint32_t>(name.size())) + name : le(id));
    };
    Bytes base;
    base.controller_base(1, 0, 1);
    std::string bytes = "orvex::io::Stream" + le(0);
    std::vector<std::string> closing;
    for (int i = 0; i < levels; ++i) {
        const auto key = static_cast<std::uint32_t>(2 + 3 * i);
        bytes += le(1) + header(key + 1, controller, 1, i == 0) + base.str() + header(key + 2, material, 2, i == 0);
        closing.push_back(header(key + 3, "long", 3, i == levels - 1) + le(4) + le(0));
    }
    bytes += le(0);
    for (auto it = closing.rbegin(); it != closing.rend(); ++it)
        bytes += *it;
    std::stringbuf buffer(bytes);
    io::IStream is(&buffer);
    is.open();
    a3d::Material outer;
    outer.g::ControlledObj::read(is);
    EXPECT_TRUE(is.fail());
}

TEST(Format, NewerAnimationVersionsReadAsSeven) {
    std::string bytes = v7_fixture();
    bytes[21] = 9; // the version word after the header
    a3d::Animation a;
    ASSERT_TRUE(read_model(bytes, a));
    EXPECT_TRUE(a.fog.enabled);
    EXPECT_EQ(a.objects.size(), 1u);
}

TEST(Format, SoundListsOfEveryVersion) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> body;
        std::string expected;
    };
    const Case cases[] = {
        {"version 0 keeps the first name of a time, by time",
         [](Bytes& b) { b.u32(0).u32(3).f32(2).str("b").f32(1).str("a").f32(2).str("c").u8(1); },
         "sounds loop=1 [a 1..0 loop=0 fade=0] [b 2..0 loop=0 fade=0]"},
        {"version 1 takes the time of the list",
         [](Bytes& b) { b.u32(1).u32(1).f32(3).u32(2).str("x").f32(9).u8(1).u8(1).u8(0); },
         "sounds loop=0 [x 3..0 loop=0 fade=0]"},
        {"version 2 with the count escape and records of every version",
         [](Bytes& b) {
             b.u32(2).u32(0xFFFFFFFE).u32(2);
             b.u32(1).str("old");
             b.u32(3).str("new").f32(1.5f).u8(1).u8(1).f32(4);
             b.u8(0);
         },
         "sounds loop=0 [old 0..0 loop=0 fade=0] [new 1.5..4 loop=1 fade=1]"},
        {"version 3", [](Bytes& b) { b.u32(3).u32(1).u32(2).str("y").f32(0.5f).u8(0).u8(1).u8(1); },
         "sounds loop=1 [y 0.5..0 loop=0 fade=1]"},
    };
    for (const Case& c : cases) {
        Bytes b;
        c.body(b);
        a3d::Animation a;
        ASSERT_TRUE(read_bytes(b.str(), [&](io::IStream& is) { a.read_animation_sounds(is); })) << c.name;
        const std::string t = model_text(a);
        EXPECT_EQ(t.substr(t.find("sounds")), c.expected) << c.name;
    }
}

TEST(Format, LegacySpriteBecomesASpriteOfItsPositionKeys) {
    // An object of version 6 whose quad (20 x 10 at 4, 2) steps through two
    // atlas names, moved by a legacy transformation with two position keys
    // and one scale key.
    Bytes b;
    b.u32(6);
    b.u32(2).u32(6).u16(0).u16(1).u16(2).u16(2).u16(1).u16(3).u32(4);
    vertex(b, 4, 2, 0, 0, 0, 0);
    vertex(b, 24, 2, 0, 1, 0, 0);
    vertex(b, 4, 12, 0, 0, 1, 0);
    vertex(b, 24, 12, 0, 1, 1, 0);
    b.floats({14, 7, 0});
    empty_morph(b);
    // Material 5: names of the atlas frames; a texture switcher (frame 1 from
    // time 1) and a discrete texture transformation that moves the atlas by
    // 0.5 on u from time 1.
    b.u32(5).str("atlas").f32(1).i32(0).u32(2).str("left").str("right");
    b.u32(2);
    b.object(2, "class orvex::popcap::a3d::TextureAnimationController", [](Bytes& c) {
        c.controller_base(1, 0, 2);
        c.object(3, "class orvex::popcap::a3d::TextureSwitcher", [](Bytes& s) {
            s.u8(1).f32(2).u32(0).u8(0).floats({0, 2}).u32(2).i32(0).f32(0).i32(1).f32(1).i32(2).f32(0);
        });
        c.count(4);
    });
    b.object(5, "class orvex::popcap::a3d::DiscreteTextureTransformationController", [](Bytes& c) {
        c.controller_base(0, 0, 2);
        c.u8(0).floats({0, 1}).u32(2).floats({0, 0, 0.5f, 1}); // offset u
        for (int i = 0; i < 4; ++i)
            c.u8(0).f32(FLT_MAX).f32(FLT_MIN).u32(0);
        c.floats({0, 0, 1, 1, 0});
    });
    b.i32(0).i32(255).i32(255).i32(255).u8(1);
    // The object's transformation: pose translated to (10, 5), scale (1, -2, 1).
    b.controller_base(0, 100000, 0).u32(0xFFFFFF02).null_pointer().null_pointer().null_pointer();
    b.floats({0, 0, 0, 0, 0, 0, 1, 1, -2, 1}).floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 5, 0, 1});
    // The legacy transformation: position keys (0, 0) at 0 and (3, 1) at 1,
    // scale (2, 0.5) at 0; then the legacy-sprite flag.
    b.controller_base(1, 0, 2).u32(0);
    b.object(6, "class orvex::g::DiscreteInterpolator<struct orvex::g::DiscreteKey<class "
                "orvex::math::Vector3<float> > >",
             [](Bytes& t) { t.u8(0).floats({0, 1}).u32(2).floats({0, 0, 0, 0}).floats({3, 1, 0, 1}); });
    b.count(7);
    b.null_pointer();
    b.object(8, "class orvex::g::DiscreteInterpolator<struct orvex::g::DiscreteKey<class "
                "orvex::math::Vector3<float> > >",
             [](Bytes& t) { t.u8(0).floats({0, 0}).u32(1).floats({2, 0.5f, 1, 0}); });
    b.count(9);
    transformation_defaults(b);
    b.u8(1);
    b.i32(0).str("").str("walker").i32(0).f32(1).u32(0);

    a3d::Object o;
    ASSERT_TRUE(read_bytes(b.str(), [&](io::IStream& is) { a3d::read_animation_object(is, o); }));
    EXPECT_EQ(o.kind, a3d::Object::sprite);
    const a3d::Map& map = o.material.diffuse_map;
    ASSERT_EQ(map.frames.size(), 2u);
    // Box 20 x 10 from (4, 2); pose (10, 5); sign of the y scale -1.
    // Frame 0: 40 x 5 (scale 2, 0.5), x = -int(10 - 4 - 20 - 0 + 0.5),
    // y = int((5 - 2 - 2 - 0) * -1 + 0.5).
    EXPECT_EQ(map.frames[0], (a3d::MapFrame{"left", 0, 0, 1, 1, 13, 0, 40, 5}));
    // Frame 1: no scale key (1, 1), 20 x 10; the switcher's frame 1 at time
    // 1; the atlas offset by 0.5 on u (the texture moves the other way).
    EXPECT_EQ(map.frames[1], (a3d::MapFrame{"right", -0.5f, 0, 0.5f, 1, 6, 3, 20, 10}));
    ASSERT_EQ(map.controllers().size(), 1u); // the atlas transformation is gone
    auto* animation = dynamic_cast<a3d::TextureAnimationController*>(map.controllers()[0].get());
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->loop_mode(), 1);
    EXPECT_EQ(animation->begin(), 0.0f);
    EXPECT_EQ(animation->end(), 1.0f); // the legacy tracks' range
    auto* switcher = dynamic_cast<a3d::TextureSwitcher*>(animation->texture_animation().get());
    ASSERT_TRUE(switcher);
    EXPECT_EQ(switcher->count, 2);
    EXPECT_EQ(track_text(switcher->keys), "{0..2: 0@0 1@1}");
    EXPECT_EQ(o.transformation.scale(), (math::Vector3{1, -2, 2}));
    EXPECT_FLOAT_EQ(o.transformation.rotation().x, 0.70710677f);
    EXPECT_FLOAT_EQ(o.transformation.rotation().w, 0.70710677f);
}

} // namespace
} // namespace a3dtest
