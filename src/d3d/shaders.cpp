/*
 * Supplies a fixed table of shader constants, the stream format of shader keys and pairs, and the
 * starting state of the per-device processor. Saving a dictionary runs down through its entries:
 * each key writes its three arrays and each pair goes through the stream's shared-pointer helpers.
 * Reading must follow the same order, since the fields carry no tags.
 */
#include "d3d/shaders.h"

#include <m/factory.h>
#include <m/ptr.h>

#include <algorithm>
#include <tuple>

namespace orvex::g::d3d {

const std::vector<ShaderConstant>& shader_constants() {
    // Register numbers repeat between the pvl and ppl rows, so a number alone does not identify a
    // constant. A float4x4 spans four registers: 48 bones from 64 take 64 + 48 * 4 = 256, ending
    // at register 255.
    static const std::vector<ShaderConstant> table = {
        {"light_ambient", "light_ambient", "float4", 4, false},
        {"pvl_pos", "pvl_position", "float4", 5, false},
        {"pvl_dir", "pvl_direction", "float4", 6, false},
        {"pvl_att", "pvl_attenuation", "float4", 7, false},
        {"pvl_diff", "pvl_diffuse", "float4", 8, false},
        {"pvl_spec", "pvl_specular", "float4", 9, false},
        {"pvl_spot", "pvl_spot", "float4", 10, false},
        {"ppl_pos", "ppl_position", "float4", 4, false},
        {"ppl_dir", "ppl_direction", "float4", 5, false},
        {"ppl_att", "ppl_attenuation", "float4", 6, false},
        {"ppl_diff", "ppl_diffuse", "float4", 7, false},
        {"ppl_spec", "ppl_specular", "float4", 8, false},
        {"ppl_spot", "ppl_spot", "float4", 9, false},
        {"v_eye_direction", "v_eye_direction", "float4", 54, false},
        {"p_eye_direction", "p_eye_direction", "float4", 17, false},
        {"v_eye_position", "v_eye_position", "float4", 55, false},
        {"p_eye_position", "p_eye_position", "float4", 18, false},
        {"world_view_projection", "world_view_proj", "float4x4", 0, false},
        {"inp_texture_transform", "inp_texture_transform", "float4x4", 56, false},
        {"bones", "bones[48]", "float4x4", 64, true},
    };
    return table;
}

namespace {

template <std::size_t N>
void write_values(io::OStream& os, const std::array<std::uint32_t, N>& values) {
    for (std::uint32_t v : values) io::write_value(os, v);
}

template <std::size_t N>
void read_values(io::IStream& is, std::array<std::uint32_t, N>& values) {
    for (std::uint32_t& v : values) io::read_value(is, v);
}

// Ties references, so comparing copies no arrays. Both operators use it, which keeps equality
// consistent with the map's ordering.
auto as_tuple(const ShaderType& t) { return std::tie(t.leading, t.further, t.final_values); }

} // namespace

void ShaderType::write(io::OStream& os) const {
    io::write_value(os, std::uint8_t(0));
    write_values(os, leading);
    write_values(os, further);
    write_values(os, final_values);
}

// The version byte must be consumed first to reach the values; it selects no alternative layout.
void ShaderType::read(io::IStream& is) {
    std::uint8_t version = 0;
    io::read_value(is, version);
    read_values(is, leading);
    read_values(is, further);
    read_values(is, final_values);
}

bool operator<(const ShaderType& a, const ShaderType& b) { return as_tuple(a) < as_tuple(b); }
bool operator==(const ShaderType& a, const ShaderType& b) { return as_tuple(a) == as_tuple(b); }

void ShaderPair::write(io::OStream& os) const { io::write_value(os, std::uint8_t(0)); }

void ShaderPair::read(io::IStream& is) {
    std::uint8_t version = 0;
    io::read_value(is, version);
}

void ShadersDictionary::write(io::OStream& os) const {
    io::write_value(os, std::uint8_t(0));
    io::write_value(os, std::uint32_t(pairs.size()));
    for (const auto& [key, pair] : pairs) {
        key.write(os);
        io::write_shared(os, pair);
    }
}

void ShadersDictionary::read(io::IStream& is) {
    std::uint8_t version = 0;
    io::read_value(is, version);
    // Cleared before the count is read, so a failed count leaves an empty dictionary rather than
    // the old entries.
    pairs.clear();
    std::uint32_t count = 0;
    if (!io::read_value(is, count)) return;
    for (std::uint32_t i = 0; i < count && is.good(); ++i) {
        ShaderType key;
        key.read(is);
        boost::shared_ptr<ShaderPair> pair;
        // A failure here keeps the entries read so far.
        if (!io::read_shared(is, pair)) return;
        // A repeated key replaces the earlier pair.
        pairs[key] = pair;
    }
}

ORVEX_REGISTER_CLASS(orvex::g::d3d::ShaderPair);

ShadersProcessor::ShadersProcessor(Device* device_) : device(device_) {
    light_values.fill({0.0f, 0.0f, 0.0f, 1.0f});
    // The first slot points back to this processor, so a copied processor would hold a slot still
    // pointing to the original. Its key is all zeros and its pair null.
    slots.push_back(Slot{device_, this, ShaderType{}, {}});
}

} // namespace orvex::g::d3d
