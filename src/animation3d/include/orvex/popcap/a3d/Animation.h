// The a3d animation: a small 3D scene of objects, cameras, fog, named
// transformations and a companion sound list, loaded from an ".a3d" file and
// its ".snd" beside it. One Animation is shared by every instance that plays
// it (AnimationRender); only its time-dependent state changes after loading.
#pragma once

#include "orvex/popcap/a3d/Model.h"

#include <orvex/popcap/resources/Sounds.h>

#include <m/geometry.h>
#include <m/matrix.h>

#include <sexy/Color.h>
#include <sexy/Image.h>
#include <sexy/Rect.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Sexy {
class Graphics;
}

namespace orvex::popcap::a3d {

using FloatPoint = math::Point2<float>;

// A float box: left, top, right, bottom.
struct Box {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;

    // Grows to hold the point.
    void extend(float x, float y);
    // The integer rectangle that holds the box.
    operator Sexy::Rect() const;
    friend bool operator==(const Box&, const Box&) = default;
};

// How loading obtains pictures by path (lower case, '/' separators, no
// extension); empty when the picture cannot be had.
class AnimationLoaderBase {
public:
    virtual ~AnimationLoaderBase() = default;
    virtual std::shared_ptr<Sexy::Image> load_image(const std::string& path) = 0;
};

// Pictures from the application's image loading.
class DefaultAnimationLoader : public AnimationLoaderBase {
public:
    std::shared_ptr<Sexy::Image> load_image(const std::string& path) override;
};

class Animation {
public:
    // One sound of the companion list and the loaded variants it picks from.
    struct SoundInfo {
        std::string name;
        std::vector<SoundPtr> sounds;
        bool fade_in = false;
        bool loop = false;
        float start = 0.0f;
        float stop = 0.0f; // 0: to the end
    };
    using SoundInfoPtr = std::shared_ptr<SoundInfo>;

    // Screen-space triangles of one object.
    struct RenderChunk {
        std::vector<Sexy::TriVertex> vertices; // three per triangle
        const Material* material = nullptr;
        float depth = -1000000.0f; // largest projected z
        float alpha = 0.0f;        // material alpha x visibility
    };

    // Untransformed triangles of one object, with its matrices.
    struct RenderChunkUT {
        std::vector<Sexy::TriVertex> vertices;
        const Material* material = nullptr;
        math::Matrix4 world = math::Matrix4::identity();
        const math::Matrix4* diffuse_uv_matrix = nullptr;
        const math::Matrix4* second_uv_matrix = nullptr;
        float depth = 0.0f;
        float alpha = 0.0f;
        Object* object = nullptr;
    };

    using CameraSwitch = g::DiscreteInterpolator<g::DiscreteKey<std::string>>;
    // Offered every hit of pick, with the sampled colour (0xAARRGGBB); the
    // first hit it accepts is the answer.
    using PickFilter = std::function<bool(Object* object, std::uint32_t colour)>;

    Animation() = default;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Reads the file, loads its textures and reads the companion sound list.
    // False when the file is missing, does not open or is damaged.
    bool load(const std::string& path, int report_mode, AnimationLoaderBase& loader);
    // The same with a default loader (a reload in place).
    bool load_with_default_loader(const std::string& path, int report_mode);
    // Drops cameras, the camera switch, objects, named transformations and
    // sounds, then the render caches.
    void clear();
    void load_textures(AnimationLoaderBase& loader, const std::string& folder, int report_mode);
    // Every diffuse map whose name matches takes the image; true when one did.
    bool set_texture(const std::string& name, const std::shared_ptr<Sexy::Image>& image);
    // The same, remembering each replaced texture so that the caller can put
    // it back.
    bool set_texture(const std::string& name, const std::shared_ptr<Sexy::Image>& image,
                     std::vector<std::pair<Map*, std::shared_ptr<Sexy::Image>>>& replaced);
    // The sound list of a ".snd" stream.
    void read_animation_sounds(io::IStream& is);

    // Drawing: render_ut with hardware_transform, else render_t. draw_mode -1
    // keeps each material's blend mode, another value forces it; blend_filter
    // -1 draws everything, another value only materials of that blend mode.
    // The number of triangles handed to the graphics.
    int render(Sexy::Graphics& g, const math::Matrix4& matrix, float time, const Sexy::Color& colour,
               int draw_mode = -1, int blend_filter = -1);
    int render_t(Sexy::Graphics& g, const math::Matrix4& matrix, float time, const Sexy::Color& colour,
                 int draw_mode, int blend_filter);
    int render_ut(Sexy::Graphics& g, const math::Matrix4& matrix, float time, const Sexy::Color& colour,
                  int draw_mode, int blend_filter);
    // render with S(scale) x T(x, y, 0), every blend mode.
    int render_at(Sexy::Graphics& g, float x, float y, float time, float scale, const Sexy::Color& colour,
                  int draw_mode = -1);
    int render_at(Sexy::Graphics& g, FloatPoint p, float time, float scale, const Sexy::Color& colour,
                  int draw_mode = -1) {
        return render_at(g, p.x, p.y, time, scale, colour, draw_mode);
    }

    // Chunks cached per time (and view).
    const std::vector<RenderChunk>& get_render_chunks(float time);
    const std::vector<RenderChunkUT>& get_render_chunks_ut(float time, const math::Matrix4& view);
    // The box of the screen-space chunks; (0, 0, 0, 0) without any.
    Box dimensions(float time);
    // 0xAARRGGBB of the animation at the point; 0 outside its box.
    std::uint32_t get_pixel(FloatPoint point, float time, bool software, float scale);
    // The object first hit along the segment a-b (animation space, y down).
    Object* pick(float time, const math::Vector3& a, const math::Vector3& b, const PickFilter& filter = {});

    // Time.
    void set_time(float time);
    float play_time();
    bool is_looped() const;
    bool is_endless() const { return is_looped(); }
    FloatPoint get_named_point(const std::string& name, float time);
    // All zero when the name is missing.
    math::Matrix4 named_screen_matrix(const std::string& name, float time);
    bool has_named_point(const std::string& name) const { return named_transformations.count(name) != 0; }
    float link_depth(Object& object, float time, const math::Vector3& point, const math::Matrix4& matrix);
    void for_each_object_named(const std::string& name, const std::function<void(const ObjectPtr&)>& callback) const;
    void find_objects(const std::string& name, std::vector<ObjectPtr>& found) const;
    void reset_render_cache();
    void invalidate_render_cache() { reset_render_cache(); }
    // Frees the process-wide picture of pixel queries.
    static void release_pixel_image();
    std::uint32_t memory_size() const;

    // The model.
    Camera* camera = nullptr;
    std::map<std::string, CameraPtr> cameras;
    boost::shared_ptr<CameraSwitch> camera_switch;
    std::string camera_name;
    std::vector<ObjectPtr> objects;
    std::map<std::string, g::TransformationController> named_transformations;
    float last_time = -1.0f;
    float chunks_time = -1.0f;
    float chunks_ut_time = -1.0f;
    math::Matrix4 render_matrix = math::Matrix4::identity();
    std::vector<RenderChunk> chunks;
    std::vector<RenderChunkUT> chunks_ut;
    bool hardware_transform = false;
    Fog fog;
    std::int32_t reserved[2] = {-1, -1};
    std::vector<SoundInfoPtr> sounds;
    bool loop_sounds = false;

private:
    // The screen mapping of chunks and named points: view, flip, projection
    // and viewport with a camera, the y flip without.
    math::Matrix4 screen_matrix() const;
    bool sprite_quad(const Object& object, std::vector<Sexy::TriVertex>& quad);
    void load_sounds(const std::string& folder, const std::string& stem);

    bool frame_error_logged_ = false;
};

using AnimationPtr = std::shared_ptr<Animation>;

// Entry points: a new animation, or empty when it cannot be loaded. The
// one-argument form reports missing textures in mode 1.
AnimationPtr load_animation(const std::string& path);
AnimationPtr load_animation(const std::string& path, int report_mode);
AnimationPtr load_animation_with_loader(const std::string& path, int report_mode, AnimationLoaderBase& loader);

inline void release_a3d_render_image() { Animation::release_pixel_image(); }

// Installs the a3d backend of the "a3d::animation" resources.
void install_a3d_resource_backend();

// Replaces the process-wide maker of the picture that non-software pixel
// queries draw into (a 2 x 2 render target); without one they draw in
// software.
void set_pixel_image_maker(std::function<std::shared_ptr<Sexy::Image>()> maker);

} // namespace orvex::popcap::a3d
