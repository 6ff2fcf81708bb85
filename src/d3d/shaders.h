// Shader bookkeeping of the device: the constant table, shader keys, a
// serialisable dictionary of shader pairs and the per-device state holder.
// Nothing in this program creates shaders; these hold data only.
#pragma once

#include <m/stream.h>

#include <boost/shared_ptr.hpp>

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace orvex::g::d3d {

class Device;

struct ShaderConstant {
    std::string name;
    std::string hlsl_name;
    std::string hlsl_type;
    int register_index;
    bool array;
};

// The 20 rows, in order.
const std::vector<ShaderConstant>& shader_constants();

class ShaderType : public io::Object {
public:
    std::array<std::uint32_t, 5> leading{};
    std::array<std::uint32_t, 8> further{};
    std::array<std::uint32_t, 2> final_values{};

    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // Lexicographic over the fifteen values.
    friend bool operator<(const ShaderType& a, const ShaderType& b);
    friend bool operator==(const ShaderType& a, const ShaderType& b);
};

// A vertex and pixel shader pair; stored with its version byte only.
class ShaderPair : public io::Object {
public:
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
};

class ShadersDictionary : public io::Object {
public:
    std::map<ShaderType, boost::shared_ptr<ShaderPair>> pairs;

    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
};

class ShadersProcessor {
public:
    struct Slot {
        Device* device = nullptr;
        ShadersProcessor* processor = nullptr;
        ShaderType key;
        boost::shared_ptr<ShaderPair> pair;
    };
    using Matrix = std::array<float, 16>;

    explicit ShadersProcessor(Device* device);

    Device* device;
    std::array<Matrix, 48> bones{};
    ShaderType key;
    std::list<Slot> slots;
    std::list<Slot> list_a;
    std::list<Slot> list_b;
    std::array<bool, 8> flags{};
    std::array<std::array<float, 4>, 3> light_values;
    std::array<float, 4> light_value{};
    std::array<float, 3> light_direction{-1.0f, 0.0f, 0.0f};
    std::array<float, 3> light_scale{1.0f, 1.0f, 1.0f};
};

} // namespace orvex::g::d3d
