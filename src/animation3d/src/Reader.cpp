#include "orvex/popcap/a3d/Reader.h"

#include "orvex/popcap/a3d/Controllers.h"
#include "Support.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

namespace orvex::popcap::a3d {

namespace {

constexpr std::size_t vertex_bytes = 28;

// A vector of u16 indices, or (old records) u32 indices cut to 16 bits.
void read_indices(io::IStream& is, std::vector<std::uint16_t>& indices, bool wide) {
    if (!wide) {
        io::read_sequence(
            is, indices, [](io::IStream& s, std::uint16_t& index) { io::read_value(s, index); }, true, 2);
        return;
    }
    io::read_sequence(
        is, indices,
        [](io::IStream& s, std::uint16_t& index) {
            std::uint32_t value = 0;
            io::read_value(s, value);
            index = static_cast<std::uint16_t>(value & 0xFFFF);
        },
        true, 4);
}

void read_vertices(io::IStream& is, std::vector<Vertex>& vertices) {
    io::read_sequence(is, vertices, [](io::IStream& s, Vertex& v) { read_vertex(s, v); }, true, vertex_bytes);
}

// The middle of the vertices' bounding box; the fallback without vertices.
math::Vector3 box_middle(const std::vector<Vertex>& vertices, const math::Vector3& fallback) {
    if (vertices.empty())
        return fallback;
    math::Vector3 lo{FLT_MAX, FLT_MAX, FLT_MAX};
    math::Vector3 hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const Vertex& v : vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    return {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
}

void frames_from_names(io::IStream& is, std::vector<MapFrame>& frames) {
    std::vector<std::string> names;
    io::read_string_vector(is, names);
    frames.clear();
    for (std::string& name : names) {
        MapFrame frame;
        frame.name = std::move(name);
        frames.push_back(std::move(frame));
    }
}

template <class T>
T* first_controller(const Map& map) {
    for (const g::ControllerPtr& controller : map.controllers())
        if (auto* typed = dynamic_cast<T*>(controller.get()))
            return typed;
    return nullptr;
}

// The old way of animating a flat picture (a quad whose diffuse map steps
// through an atlas, moved by the legacy transformation) as a sprite driven
// by a texture switcher.
void convert_legacy_sprite(Object& object, g::DiscreteTransformationController& legacy) {
    float min_x = FLT_MAX, min_y = FLT_MAX, max_x = -FLT_MAX, max_y = -FLT_MAX;
    for (const Vertex& v : object.mesh.vertices) {
        min_x = std::min(min_x, v.x);
        min_y = std::min(min_y, v.y);
        max_x = std::max(max_x, v.x);
        max_y = std::max(max_y, v.y);
    }
    if (object.mesh.vertices.empty())
        min_x = min_y = max_x = max_y = 0.0f;
    const float box_width = max_x - min_x;
    const float box_height = max_y - min_y;
    object.kind = Object::sprite;

    Map& map = object.material.diffuse_map;
    TextureAnimationController* animation = first_controller<TextureAnimationController>(map);
    auto* switcher = animation ? dynamic_cast<TextureSwitcher*>(animation->texture_animation().get()) : nullptr;
    DiscreteTextureTransformationController* atlas = first_controller<DiscreteTextureTransformationController>(map);

    const math::Matrix4& initial = object.transformation.initial();
    const float tx = initial.m[3][0];
    const float ty = initial.m[3][1];
    const math::Vector3 default_scale = object.transformation.scale();
    const float sign = default_scale.y > 0 ? 1.0f : default_scale.y < 0 ? -1.0f : 0.0f;

    std::vector<MapFrame> frames;
    std::vector<float> times;
    if (const auto& positions = legacy.position_keys()) {
        const auto& scales = legacy.scale_keys();
        for (std::size_t i = 0; i < positions->keys().size(); ++i) {
            const auto& key = positions->keys()[i];
            // Missing scale keys keep the box size.
            math::Vector3 k{1.0f, 1.0f, 1.0f};
            if (scales && i < scales->keys().size())
                k = scales->keys()[i].value;
            MapFrame frame;
            frame.width = saturated_int(k.x * box_width + 0.5f);
            frame.height = saturated_int(k.y * box_height + 0.5f);
            frame.offset_x = -saturated_int(tx - min_x - static_cast<float>(frame.width / 2) - key.value.x + 0.5f);
            frame.offset_y =
                saturated_int((ty - min_y - static_cast<float>(frame.height / 2) - key.value.y) * sign + 0.5f);
            if (animation) {
                const int index = switcher ? switcher->frame_at(key.time) : 0;
                if (index >= 0 && static_cast<std::size_t>(index) < map.frames.size())
                    frame.name = map.frames[static_cast<std::size_t>(index)].name;
            } else {
                frame.name = map.texture_name;
            }
            math::Matrix4 uv = math::Matrix4::identity();
            if (atlas)
                uv = atlas->compose(atlas->local_time(key.time));
            const math::Vector4 top_left = math::transform({0, 0, 1, 1}, uv);
            const math::Vector4 bottom_right = math::transform({1, 1, 1, 1}, uv);
            frame.uv_left = top_left.x;
            frame.uv_top = top_left.y;
            frame.uv_right = bottom_right.x;
            frame.uv_bottom = bottom_right.y;
            frames.push_back(std::move(frame));
            times.push_back(key.time);
        }
    }
    object.transformation.set_scale({default_scale.x, default_scale.y, std::fabs(default_scale.y)});

    if (!animation) {
        auto created = boost::make_shared<TextureAnimationController>();
        animation = created.get();
        map.add_controller(created);
    }
    if (!switcher) {
        auto* created = new TextureSwitcher();
        animation->set_texture_animation(Ptr<TextureAnimation>(created));
        switcher = created;
    }
    animation->set_begin(legacy.begin());
    animation->set_end(legacy.end());
    animation->set_loop_mode(legacy.loop_mode());
    switcher->keys.clear();
    for (std::size_t i = 0; i < times.size(); ++i)
        switcher->keys.insert({static_cast<int>(i), times[i]});
    switcher->count = static_cast<std::int32_t>(frames.size());
    map.frames = std::move(frames);
    if (atlas)
        map.remove_controller(atlas);
    constexpr float quarter_turn = 0.7853981852531433f;
    object.transformation.set_rotation({std::sin(quarter_turn), 0.0f, 0.0f, std::cos(quarter_turn)});
}

} // namespace

void read_vertex(io::IStream& is, Vertex& vertex) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    io::read_value(is, vertex.x);
    io::read_value(is, vertex.y);
    io::read_value(is, vertex.z);
    io::read_value(is, vertex.u);
    io::read_value(is, vertex.v);
    io::read_value(is, vertex.color);
}

void read_mesh(io::IStream& is, Mesh& mesh) {
    std::uint32_t version = 0;
    if (!io::read_value(is, version))
        return;
    read_indices(is, mesh.indices, version <= 1);
    read_vertices(is, mesh.vertices);
    if (version >= 1)
        io::read_value(is, mesh.centre);
    else
        mesh.centre = box_middle(mesh.vertices, mesh.centre);
}

void read_mesh_morph(io::IStream& is, MeshMorph& morph) {
    std::uint32_t version = 0;
    if (!io::read_value(is, version) || version == 0)
        return;
    io::read_sequence(
        is, morph.frames, [](io::IStream& s, std::vector<Vertex>& frame) { read_vertices(s, frame); }, true, 4);
    morph.keys.read(is);
    read_indices(is, morph.indices, version < 3);
    if (version >= 2) {
        io::read_sequence(
            is, morph.centres, [](io::IStream& s, math::Vector3& c) { io::read_value(s, c); }, true, 12);
    } else {
        morph.centres.clear();
        for (const auto& frame : morph.frames)
            morph.centres.push_back(box_middle(frame, {}));
    }
    morph.g::ControlledObj::read(is);
}

void read_map_frame(io::IStream& is, MapFrame& frame) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    is.read_string(frame.name);
    io::read_value(is, frame.uv_left);
    io::read_value(is, frame.uv_top);
    io::read_value(is, frame.uv_right);
    io::read_value(is, frame.uv_bottom);
    io::read_value(is, frame.width);
    io::read_value(is, frame.height);
    io::read_value(is, frame.offset_x);
    io::read_value(is, frame.offset_y);
    if (version == 1) {
        char skipped[16];
        is.read_value_bytes(skipped, sizeof skipped);
    }
}

void read_map(io::IStream& is, Map& map) {
    std::uint32_t version = 0;
    if (!io::read_value(is, version))
        return;
    is.read_string(map.texture_name);
    if (version >= 2)
        io::read_sequence(
            is, map.frames, [](io::IStream& s, MapFrame& f) { read_map_frame(s, f); }, true, 44);
    else
        frames_from_names(is, map.frames);
    if (version >= 1) {
        io::read_bool(is, map.wrap_u);
        io::read_bool(is, map.wrap_v);
    } else {
        map.wrap_u = map.wrap_v = true;
    }
    map.g::ControlledObj::read(is);
}

void read_material(io::IStream& is, Material& material) {
    std::uint32_t version = 0;
    if (!io::read_value(is, version))
        return;
    if (version <= 5)
        is.read_string(material.diffuse_map.texture_name);
    io::read_value(is, material.alpha);
    material.blend_mode = 0;
    if (version >= 1) {
        io::read_value(is, material.blend_mode);
        if (version <= 2 && (material.blend_mode < 0 || material.blend_mode > 2))
            material.blend_mode = 0;
    }
    if (version >= 2 && version <= 5)
        frames_from_names(is, material.diffuse_map.frames);
    material.g::ControlledObj::read(is);
    if (version >= 4) {
        std::int32_t skipped = 0, red = 0, green = 0, blue = 0;
        io::read_value(is, skipped);
        io::read_value(is, red);
        io::read_value(is, green);
        io::read_value(is, blue);
        material.diffuse = Sexy::Color(red, green, blue, 255);
    } else {
        material.diffuse = Sexy::Color(255, 255, 255, 255);
    }
    material.two_sided = true;
    if (version >= 5)
        io::read_bool(is, material.two_sided);
    if (version <= 5) {
        // Old materials kept the texture controllers of their diffuse map.
        const std::vector<g::ControllerPtr> list = material.controllers();
        for (const g::ControllerPtr& controller : list) {
            g::Controller* c = controller.get();
            if (dynamic_cast<TextureTransformationController*>(c) || dynamic_cast<TextureAnimationController*>(c) ||
                dynamic_cast<DiscreteTextureTransformationController*>(c)) {
                material.diffuse_map.add_controller(controller);
                material.remove_controller(c);
            }
        }
        return;
    }
    read_map(is, material.diffuse_map);
    read_map(is, material.second_map);
}

void read_animation_object(io::IStream& is, Object& object) {
    object = Object();
    std::uint32_t version = 0;
    if (!io::read_value(is, version))
        return;
    read_mesh(is, object.mesh);
    read_mesh_morph(is, object.morph);
    read_material(is, object.material);
    object.transformation.read(is);
    g::DiscreteTransformationController legacy;
    bool legacy_sprite = false;
    if (version >= 1 && version <= 6) {
        legacy.read(is);
        io::read_bool(is, legacy_sprite);
    }
    if (version >= 2 && version <= 5) {
        boost::shared_ptr<VisibilityController> visibility;
        io::read_shared(is, visibility);
        if (visibility)
            object.add_controller(visibility);
    }
    if (version >= 3) {
        io::read_value(is, object.depth_bias);
        is.read_string(object.link_name);
    }
    if (version >= 4)
        is.read_string(object.name);
    if (version >= 5) {
        if (!io::read_value(is, object.kind))
            object.kind = Object::nothing;
    } else {
        object.kind = !object.mesh.indices.empty()    ? Object::static_mesh
                      : !object.morph.indices.empty() ? Object::morph_mesh
                                                      : Object::nothing;
    }
    if (version >= 6) {
        io::read_value(is, object.visibility);
        object.g::ControlledObj::read(is);
    }
    if (version <= 6 && legacy_sprite && !is.fail())
        convert_legacy_sprite(object, legacy);
}

namespace {

// A counted list of (name, record); each record read is stored under its name.
template <class ReadRecord>
void read_named_records(io::IStream& is, ReadRecord read_record) {
    std::uint32_t count = 0;
    if (!io::read_count(is, count, false, 8))
        return;
    for (std::uint32_t i = 0; i < count && !is.fail(); ++i) {
        std::string name;
        is.read_string(name);
        read_record(name);
    }
}

} // namespace

void read_named_transformations(io::IStream& is, Animation& animation) {
    read_named_records(is, [&](const std::string& name) {
        g::TransformationController transformation;
        transformation.read(is);
        if (!is.fail())
            animation.named_transformations[name] = std::move(transformation);
    });
}

void read_cameras(io::IStream& is, Animation& animation) {
    read_named_records(is, [&](const std::string& name) {
        CameraPtr camera;
        io::read_shared(is, camera);
        if (!is.fail() && camera)
            animation.cameras[name] = camera;
    });
}

void read_camera_switch(io::IStream& is, Animation& animation) { io::read_shared(is, animation.camera_switch); }

void read_fog(io::IStream& is, Fog& fog) {
    std::uint32_t version = 0;
    if (!io::read_value(is, version))
        return;
    fog.g::ControlledObj::read(is);
    io::read_bool(is, fog.enabled);
    io::read_value(is, fog.density);
    std::uint32_t colour = 0;
    if (io::read_value(is, colour))
        fog.color = Sexy::Color(colour);
}

void read_animation(io::IStream& is, Animation& animation) {
    register_a3d_factories();
    animation.clear();
    animation.chunks_time = -1.0f;
    std::uint32_t version = 0;
    if (!io::read_value(is, version))
        return;
    if (version > animation_version) {
        ORVEX_LOG(a3d_warning_channel()) << "animation version " << version << " read as " << animation_version
                                         << std::endl;
        version = animation_version;
    }
    std::uint32_t count = 0;
    if (!io::read_count(is, count, false, 16))
        return;
    for (std::uint32_t i = 0; i < count && !is.fail(); ++i) {
        auto object = std::make_shared<Object>();
        read_animation_object(is, *object);
        if (!is.fail())
            animation.objects.push_back(std::move(object));
    }
    if (version >= 1)
        read_named_transformations(is, animation);
    if (version == 2) {
        bool has_camera = false;
        io::read_bool(is, has_camera);
        if (has_camera) {
            auto camera = boost::make_shared<Camera>();
            camera->read(is);
            animation.cameras["camera_1"] = camera;
            if (!animation.camera_switch)
                animation.camera_switch = boost::make_shared<Animation::CameraSwitch>();
            animation.camera_switch->insert({"camera_1", 0.0f});
        }
    }
    if (version >= 3) {
        read_cameras(is, animation);
        read_camera_switch(is, animation);
    }
    if (version >= 4)
        io::read_bool(is, animation.hardware_transform);
    if (version >= 6) {
        io::read_value(is, animation.reserved[0]);
        io::read_value(is, animation.reserved[1]);
    }
    if (version >= 7)
        read_fog(is, animation.fog);
}

void read_sound_record(io::IStream& is, Animation::SoundInfo& sound) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    is.read_string(sound.name);
    if (version >= 2) {
        io::read_value(is, sound.start);
        io::read_bool(is, sound.loop);
        io::read_bool(is, sound.fade_in);
    }
    if (version >= 3)
        io::read_value(is, sound.stop);
}

void Animation::read_animation_sounds(io::IStream& is) {
    sounds.clear();
    std::uint32_t version = 0;
    if (!io::read_value(is, version))
        return;
    auto add = [this](Animation::SoundInfo info) { sounds.push_back(std::make_shared<SoundInfo>(std::move(info))); };
    if (version <= 1) {
        // By time, one entry per time (the first one).
        std::map<float, SoundInfo> by_time;
        std::uint32_t count = 0;
        if (io::read_count(is, count, false, 8)) {
            for (std::uint32_t i = 0; i < count && !is.fail(); ++i) {
                float time = 0.0f;
                io::read_value(is, time);
                SoundInfo info;
                if (version == 0) {
                    is.read_string(info.name);
                } else {
                    SoundInfo record;
                    read_sound_record(is, record);
                    info.name = std::move(record.name);
                }
                info.start = time;
                if (!is.fail())
                    by_time.emplace(time, std::move(info));
            }
        }
        for (auto& [time, info] : by_time)
            add(std::move(info));
    } else {
        std::vector<SoundInfo> records;
        io::read_sequence(
            is, records, [](io::IStream& s, SoundInfo& info) { read_sound_record(s, info); }, version == 2, 8);
        for (SoundInfo& info : records)
            add(std::move(info));
    }
    io::read_bool(is, loop_sounds);
}

} // namespace orvex::popcap::a3d
