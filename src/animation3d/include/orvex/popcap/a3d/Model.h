// The parts of an a3d animation: objects with their meshes, vertex
// animations (morphs), materials of two texture maps, cameras and fog. Every
// animated part is a controlled object whose controllers write into it when
// the animation's time is set.
#pragma once

#include <orvex/g/Controllers.h>

#include <m/matrix.h>

#include <sexy/Color.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Sexy {
class Image;
}

namespace orvex::popcap::a3d {

class AnimationLoaderBase;

// A colour of four floats 0..1.
struct RgbaF {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    friend constexpr bool operator==(const RgbaF&, const RgbaF&) = default;
};

inline RgbaF interpolate(const RgbaF& x, const RgbaF& y, float f) {
    return {x.r + (y.r - x.r) * f, x.g + (y.g - x.g) * f, x.b + (y.b - x.b) * f, x.a + (y.a - x.a) * f};
}

// A colour channel of 0..1 as 0..255: the integer part of v * 255 + 0.5.
int colour_channel(float v);

struct Vertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float u = 0.0f, v = 0.0f;
    std::uint32_t color = 0; // device colour word, alpha in the top byte

    friend constexpr bool operator==(const Vertex&, const Vertex&) = default;
};

class Mesh {
public:
    virtual ~Mesh() = default;

    void set_vertices(std::vector<Vertex> v) { vertices = std::move(v); }
    void set_indices(std::vector<std::uint16_t> i) { indices = std::move(i); }

    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices; // three per triangle
    math::Vector3 centre{};             // depth point of the mesh
};

using MorphKeys = g::LinearInterpolator<g::LinearKey<int>>;

// Vertex animation: frames of vertices and keys mapping the morph time to a
// frame number; its controller sets the morph time.
class MeshMorph : public g::ControlledObj {
public:
    void set_morph_time(float t) { time = t; }

    std::vector<std::vector<Vertex>> frames;
    MorphKeys keys;
    float time = 0.0f;
    std::vector<std::uint16_t> indices;
    std::vector<math::Vector3> centres; // one per frame
};

struct MapFrame {
    std::string name;
    float uv_left = 0.0f, uv_top = 0.0f, uv_right = 0.0f, uv_bottom = 0.0f;
    std::int32_t offset_x = 0, offset_y = 0;
    std::int32_t width = 0, height = 0;

    friend bool operator==(const MapFrame&, const MapFrame&) = default;
};

// A texture stage: a picture, a video, or one picture per frame of a sprite
// or texture switcher, with its addressing and texture matrix.
class Map : public g::ControlledObj {
public:
    // Called by the texture animation controller: the frame and, when the
    // map has frame pictures, that frame's picture (an index outside them
    // leaves the picture as it is).
    void set_frame(int index);
    void set_texture_matrix(const math::Matrix4& matrix) { texture_matrix = matrix; }
    // A video texture follows the time; any other texture ignores it.
    void set_video_time(float time);
    void set_texture_image(std::shared_ptr<Sexy::Image> image) { texture = std::move(image); }
    // Also switches a video texture's alpha mode.
    void set_alpha_video(bool on);

    // Loads the video, picture or frame pictures of the map (folder ends in
    // '/' unless empty).
    void load_texture(AnimationLoaderBase& loader, const std::string& folder, int report_mode);
    // A map without frames whose texture name matches (letter case ignored,
    // with or without the name's extension) takes the image.
    bool set_texture(const std::string& name, const std::shared_ptr<Sexy::Image>& image);
    bool matches_texture_name(const std::string& name) const;

    std::string texture_name;
    std::string video_name;
    std::vector<MapFrame> frames;
    std::vector<std::shared_ptr<Sexy::Image>> frame_images;
    std::shared_ptr<Sexy::Image> texture;
    std::string folder;
    std::int32_t frame_index = 0;
    bool wrap_u = true;
    bool wrap_v = true;
    bool alpha_video = false;
    math::Matrix4 texture_matrix = math::Matrix4::identity();

private:
    void attach_video_controller(float length, bool loop);
};

class Material : public g::ControlledObj {
public:
    Material() { second_map.alpha_video = true; }

    // Its own controllers, then the diffuse map's and the second map's.
    void set_time(float time) override;

    void set_alpha(float a) { alpha = a; }
    // Red, green and blue from the floats; alpha 255.
    void set_diffuse_color(RgbaF colour);
    void set_blend_mode(int mode) { blend_mode = mode; }
    void set_two_sided(bool on) { two_sided = on; }

    void load_textures(AnimationLoaderBase& loader, const std::string& folder, int report_mode);
    // The diffuse map's name test.
    bool set_texture(const std::string& name, const std::shared_ptr<Sexy::Image>& image) {
        return diffuse_map.set_texture(name, image);
    }

    float alpha = 1.0f;
    Sexy::Color diffuse{0, 0, 0, 255};
    bool two_sided = true;
    std::int32_t blend_mode = 0; // 0 normal, 1 additive, 2 multiplicative
    Map diffuse_map;
    Map second_map;
};

struct Viewport {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;

    friend constexpr bool operator==(const Viewport&, const Viewport&) = default;
};

class Camera : public g::ControlledObj {
public:
    // The camera record.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // Its controllers and transformation at the time, then the matrices.
    void set_time(float time) override;

    // fov and its scaled copy (fov * 0.67).
    void set_fov(float value);

    g::TransformationController transformation;
    Viewport viewport;
    float fov = 0.0f;        // horizontal, radians
    float fov_scaled = 0.0f; // kept, not used by drawing
    float near = 0.0f;
    float far = 0.0f;
    bool orthographic = false;
    math::Matrix4 view = math::Matrix4::identity();
    math::Matrix4 projection = math::Matrix4::identity();
    math::Matrix4 view_projection_viewport = math::Matrix4::identity();
};

class Fog : public g::ControlledObj {
public:
    void set_color(RgbaF colour);
    void set_density(float d) { density = d; }

    float density = 0.0f;
    Sexy::Color color{0, 0, 0, 0};
    bool enabled = false;
};

// One animated scene node.
class Object : public g::ControlledObj {
public:
    enum Kind { static_mesh = 0, morph_mesh = 1, sprite = 2, nothing = 3 };

    void set_name(std::string n) { name = std::move(n); }
    void set_kind(int k) { kind = k; }

    float visibility = 1.0f;
    g::TransformationController transformation;
    Material material;
    Mesh mesh;
    MeshMorph morph;
    std::int32_t depth_bias = 0;
    std::string link_name;
    std::string name;
    std::int32_t kind = nothing;
};

using ObjectPtr = std::shared_ptr<Object>;
using CameraPtr = boost::shared_ptr<Camera>;

} // namespace orvex::popcap::a3d
