/*
 * Turns an in-memory animation into its binary form by walking it depth first: the animation
 * writer calls the object writer, which nests mesh, morph and material, and the material nests its
 * two maps. The records carry no field names, so the order of the write calls is the format and
 * must not be rearranged. Lists go out as a count followed by their items. Sounds go into a
 * separate stream with its own entry point. Both save functions build the whole stream in memory
 * and touch the disk only once that has succeeded.
 */
#include "A3dWriter.h"

#include <orvex/popcap/a3d/Reader.h>

#include <fstream>
#include <sstream>

namespace orvex::a3d_tools {

namespace {

// An empty vector still writes its count, 0, and nothing after it; three items write 3 and then
// the items in order.
template <class T, class Write>
void write_vector(io::OStream& os, const std::vector<T>& items, Write write) {
    // The size of size_t depends on the platform; the cast pins the count to 32 bits.
    io::write_value(os, static_cast<std::uint32_t>(items.size()));
    for (const T& item : items)
        write(os, item);
}

void write_indices(io::OStream& os, const std::vector<std::uint16_t>& indices) {
    write_vector(os, indices, [](io::OStream& s, std::uint16_t index) { io::write_value(s, index); });
}

void write_vertices(io::OStream& os, const std::vector<a3d::Vertex>& vertices) {
    write_vector(os, vertices, [](io::OStream& s, const a3d::Vertex& v) { write_vertex(s, v); });
}

// The stream with its header over a buffer, written whole.
template <class Write>
bool save(const std::string& path, Write write, std::string* error) {
    // The target file is opened, and so truncated, only after the stream has closed without
    // failure. An error while writing the records therefore leaves an existing file at that path
    // as it was.
    std::stringbuf buffer;
    io::OStream os(&buffer);
    os.open();
    write(os);
    os.close();
    if (os.fail()) {
        if (error)
            *error = "the stream failed while writing " + path;
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    const std::string bytes = buffer.str();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers it as well
    // as a failed write.
    if (!out) {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

// The leading zero is repeated for each vertex: a list of 2 vertices is the count 2, then zero and
// fields, then zero and fields again.
void write_vertex(io::OStream& os, const a3d::Vertex& v) {
    io::write_value(os, std::uint32_t{0});
    io::write_value(os, v.x);
    io::write_value(os, v.y);
    io::write_value(os, v.z);
    io::write_value(os, v.u);
    io::write_value(os, v.v);
    io::write_value(os, v.color);
}

void write_mesh(io::OStream& os, const a3d::Mesh& mesh) {
    io::write_value(os, std::uint32_t{2});
    write_indices(os, mesh.indices);
    write_vertices(os, mesh.vertices);
    io::write_value(os, mesh.centre);
}

void write_mesh_morph(io::OStream& os, const a3d::MeshMorph& morph) {
    io::write_value(os, std::uint32_t{3});
    // Counts nest here: two frames of four vertices write 2, then 4 and its vertices, then 4 and
    // its vertices. Each frame has its own count, so frames may differ in length.
    write_vector(os, morph.frames, [](io::OStream& s, const std::vector<a3d::Vertex>& f) { write_vertices(s, f); });
    morph.keys.write(os);
    write_indices(os, morph.indices);
    write_vector(os, morph.centres, [](io::OStream& s, const math::Vector3& c) { io::write_value(s, c); });
    // The qualified call picks the base class's writer and bypasses any virtual override. Its
    // place differs by record: last here, in maps and in objects, but before the colours in a
    // material and right after the leading number in fog.
    morph.g::ControlledObj::write(os);
}

void write_map_frame(io::OStream& os, const a3d::MapFrame& frame) {
    io::write_value(os, std::uint32_t{2});
    os.write_string(frame.name);
    for (float v : {frame.uv_left, frame.uv_top, frame.uv_right, frame.uv_bottom})
        io::write_value(os, v);
    // The loop variable's type decides what is written for each value, and a braced list compiles
    // only while all four fields share one type.
    for (std::int32_t v : {frame.width, frame.height, frame.offset_x, frame.offset_y})
        io::write_value(os, v);
}

void write_map(io::OStream& os, const a3d::Map& map) {
    io::write_value(os, std::uint32_t{2});
    os.write_string(map.texture_name);
    write_vector(os, map.frames, [](io::OStream& s, const a3d::MapFrame& f) { write_map_frame(s, f); });
    io::write_bool(os, map.wrap_u);
    io::write_bool(os, map.wrap_v);
    map.g::ControlledObj::write(os);
}

void write_material(io::OStream& os, const a3d::Material& material) {
    io::write_value(os, std::uint32_t{6});
    io::write_value(os, material.alpha);
    io::write_value(os, material.blend_mode);
    material.g::ControlledObj::write(os);
    // This slot is zero whatever the material holds; the three colour channels come after it, each
    // widened to 32 bits.
    io::write_value(os, std::int32_t{0});
    for (int channel : {material.diffuse.mRed, material.diffuse.mGreen, material.diffuse.mBlue})
        io::write_value(os, static_cast<std::int32_t>(channel));
    io::write_bool(os, material.two_sided);
    // Both maps are written unconditionally, so a material that uses one texture still has two map
    // records.
    write_map(os, material.diffuse_map);
    write_map(os, material.second_map);
}

void write_animation_object(io::OStream& os, const a3d::Object& object) {
    io::write_value(os, std::uint32_t{7});
    write_mesh(os, object.mesh);
    write_mesh_morph(os, object.morph);
    write_material(os, object.material);
    object.transformation.write(os);
    io::write_value(os, object.depth_bias);
    os.write_string(object.link_name);
    os.write_string(object.name);
    io::write_value(os, object.kind);
    io::write_value(os, object.visibility);
    object.g::ControlledObj::write(os);
}

void write_fog(io::OStream& os, const a3d::Fog& fog) {
    io::write_value(os, std::uint32_t{0});
    fog.g::ControlledObj::write(os);
    io::write_bool(os, fog.enabled);
    io::write_value(os, fog.density);
    io::write_value(os, fog.color.ToInt());
}

void write_animation(io::OStream& os, const a3d::Animation& animation) {
    // Called on each write, ahead of the shared cameras and camera switch below, so callers have
    // no setup to remember.
    a3d::register_a3d_factories();
    io::write_value(os, a3d::animation_version);
    io::write_value(os, static_cast<std::uint32_t>(animation.objects.size()));
    // Each pointer is dereferenced without a test, so the list must hold no null objects.
    for (const a3d::ObjectPtr& object : animation.objects)
        write_animation_object(os, *object);
    io::write_value(os, static_cast<std::uint32_t>(animation.named_transformations.size()));
    for (const auto& [name, transformation] : animation.named_transformations) {
        os.write_string(name);
        transformation.write(os);
    }
    io::write_value(os, static_cast<std::uint32_t>(animation.cameras.size()));
    for (const auto& [name, camera] : animation.cameras) {
        os.write_string(name);
        io::write_shared(os, camera);
    }
    io::write_shared(os, animation.camera_switch);
    io::write_bool(os, animation.hardware_transform);
    io::write_value(os, animation.reserved[0]);
    io::write_value(os, animation.reserved[1]);
    write_fog(os, animation.fog);
}

void write_animation_sounds(io::OStream& os, const a3d::Animation& animation) {
    // The list and each sound in it have their own leading 3. Without sounds the record is 3, a
    // count of 0 and the loop flag.
    io::write_value(os, std::uint32_t{3});
    io::write_value(os, static_cast<std::uint32_t>(animation.sounds.size()));
    for (const auto& sound : animation.sounds) {
        io::write_value(os, std::uint32_t{3});
        os.write_string(sound->name);
        io::write_value(os, sound->start);
        io::write_bool(os, sound->loop);
        io::write_bool(os, sound->fade_in);
        io::write_value(os, sound->stop);
    }
    io::write_bool(os, animation.loop_sounds);
}

bool save_animation(const std::string& path, const a3d::Animation& animation, std::string* error) {
    return save(path, [&](io::OStream& os) { write_animation(os, animation); }, error);
}

bool save_animation_sounds(const std::string& path, const a3d::Animation& animation, std::string* error) {
    return save(path, [&](io::OStream& os) { write_animation_sounds(os, animation); }, error);
}

// Follows the same open, write and close sequence as save, but returns the buffer instead of
// putting it in a file.
std::string animation_bytes(const a3d::Animation& animation) {
    std::stringbuf buffer;
    io::OStream os(&buffer);
    os.open();
    write_animation(os, animation);
    os.close();
    return buffer.str();
}

} // namespace orvex::a3d_tools
