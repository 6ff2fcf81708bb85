// Readers of the ".a3d" records, every version of each, and the
// conversions of old records into the current model.
#pragma once

#include "orvex/popcap/a3d/Animation.h"

#include <m/stream.h>

namespace orvex::popcap::a3d {

// The newest animation record version; newer files are read as this one.
inline constexpr std::uint32_t animation_version = 7;

void read_animation(io::IStream& is, Animation& animation);
void read_animation_object(io::IStream& is, Object& object);
void read_mesh(io::IStream& is, Mesh& mesh);
void read_mesh_morph(io::IStream& is, MeshMorph& morph);
void read_material(io::IStream& is, Material& material);
void read_map(io::IStream& is, Map& map);
void read_map_frame(io::IStream& is, MapFrame& frame);
void read_vertex(io::IStream& is, Vertex& vertex);
void read_named_transformations(io::IStream& is, Animation& animation);
void read_cameras(io::IStream& is, Animation& animation);
void read_camera_switch(io::IStream& is, Animation& animation);
void read_fog(io::IStream& is, Fog& fog);
// One record of a sound list.
void read_sound_record(io::IStream& is, Animation::SoundInfo& sound);

// Registers every a3d class factory (done once, also at start-up).
void register_a3d_factories();

} // namespace orvex::popcap::a3d
