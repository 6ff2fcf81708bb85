// Writes a3d animations and their sound lists: the newest record of each
// part (animation 7, objects 7, meshes 2, morphs 3, materials 6, maps 2,
// cameras 1, sound lists 3). For the tests and the demo data; the game only
// reads these files.
#pragma once

#include <orvex/popcap/a3d/Animation.h>

#include <m/stream.h>

#include <string>

namespace orvex::a3d_tools {

namespace a3d = popcap::a3d;

void write_vertex(io::OStream& os, const a3d::Vertex& vertex);
void write_mesh(io::OStream& os, const a3d::Mesh& mesh);
void write_mesh_morph(io::OStream& os, const a3d::MeshMorph& morph);
void write_map_frame(io::OStream& os, const a3d::MapFrame& frame);
void write_map(io::OStream& os, const a3d::Map& map);
void write_material(io::OStream& os, const a3d::Material& material);
void write_animation_object(io::OStream& os, const a3d::Object& object);
void write_fog(io::OStream& os, const a3d::Fog& fog);
// The animation record (after the stream header).
void write_animation(io::OStream& os, const a3d::Animation& animation);
// The sound list record.
void write_animation_sounds(io::OStream& os, const a3d::Animation& animation);

// Whole files with the stream header; false (and a reason) on failure.
bool save_animation(const std::string& path, const a3d::Animation& animation, std::string* error = nullptr);
bool save_animation_sounds(const std::string& path, const a3d::Animation& animation,
                           std::string* error = nullptr);
// The bytes of a whole ".a3d" file.
std::string animation_bytes(const a3d::Animation& animation);

} // namespace orvex::a3d_tools
