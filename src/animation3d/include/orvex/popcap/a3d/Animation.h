// The a3d animation model: objects with static meshes, materials and keyed
// translations, brought to a time and drawn in screen space. One Animation
// is shared by every instance that plays it (AnimationRender).
//
// The class itself is orvex::a3d::Animation, the name under which the
// resource layer declares it; orvex::popcap::a3d::Animation names the same
// type.
#pragma once

#include <sexy/Color.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>
#include <sexy/Rect.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap::a3d {

// A 2D affine transformation in row-vector form: (x, y) becomes
// (x m00 + y m10 + tx, x m01 + y m11 + ty); a product applies its left
// factor first.
struct Transform2 {
    float m00 = 1, m01 = 0, m10 = 0, m11 = 1, tx = 0, ty = 0;

    static Transform2 translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Transform2 scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // (x, y) turns to (x cos a - y sin a, x sin a + y cos a).
    static Transform2 rotation(float angle);

    void apply(float x, float y, float& ox, float& oy) const {
        ox = x * m00 + y * m10 + tx;
        oy = x * m01 + y * m11 + ty;
    }
    friend Transform2 operator*(const Transform2& a, const Transform2& b);
    friend bool operator==(const Transform2&, const Transform2&) = default;
};

// A bounding box in floats: left, top, right, bottom.
struct Box {
    float left = 0, top = 0, right = 0, bottom = 0;

    // The integer rectangle that holds the box.
    operator Sexy::Rect() const;
    friend bool operator==(const Box&, const Box&) = default;
};

struct Vertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    std::uint32_t color = 0; // device colour word, alpha in the top byte; 0 takes the draw colour
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices; // three per triangle
};

struct Material {
    float alpha = 1;
    Sexy::Color diffuse{0, 0, 0, 255};
    int blend_mode = 0; // 0 normal, 1 additive, 2 multiplicative
    std::shared_ptr<Sexy::Image> texture; // the diffuse map's texture; without one nothing is drawn
};

struct TranslationKey {
    float time = 0;
    float x = 0, y = 0, z = 0;
};

// Translation keys in ascending time, linear between keys, held before the
// first and after the last.
class TranslationTrack {
public:
    void set_keys(std::vector<TranslationKey> keys);
    const std::vector<TranslationKey>& keys() const { return keys_; }
    // The keyed range; begin equals end without keys.
    float begin() const { return keys_.empty() ? 0.0f : keys_.front().time; }
    float end() const { return keys_.empty() ? 0.0f : keys_.back().time; }
    // (0, 0, 0) without keys.
    TranslationKey value_at(float time) const;

private:
    std::vector<TranslationKey> keys_;
};

class Object {
public:
    enum Kind { static_mesh = 0, morph_mesh = 1, sprite = 2, nothing = 3 };

    std::string name;
    int kind = nothing;
    float visibility = 1; // an object at or below 0 is not drawn
    Material material;
    Mesh mesh;
    TranslationTrack transformation;
    // Where set_time left the transformation.
    TranslationKey current;
};

using ObjectPtr = std::shared_ptr<Object>;

// Triangles of one object in screen space.
struct RenderChunk {
    const Object* object = nullptr;
    float alpha = 0; // material alpha times visibility
    float depth = 0;
    std::vector<Sexy::TriVertex> vertices; // three per triangle
};

} // namespace orvex::popcap::a3d

namespace orvex::a3d {

class Animation {
public:
    using Object = popcap::a3d::Object;
    using ObjectPtr = popcap::a3d::ObjectPtr;

    void add_object(ObjectPtr object);
    const std::vector<ObjectPtr>& objects() const { return objects_; }
    // Drops the objects and the cached chunks.
    void clear();

    // Brings every object to the time; nothing for a repeat of the last time.
    void set_time(float time);
    float last_time() const { return last_time_; }
    // The end of the latest keyed range; 0 when no range has length.
    float play_time() const;
    // The box of the screen-space triangles at the time; (0, 0, 0, 0)
    // without any.
    popcap::a3d::Box dimensions(float time);
    // Screen-space triangles at the time, nearest last; rebuilt only when
    // the time changed.
    const std::vector<popcap::a3d::RenderChunk>& render_chunks(float time);
    // Forgets the last time and the chunks, so the next time rebuilds them.
    void reset_render_cache();

    // Draws the triangles at the time, moved by the transformation, with the
    // colour modulating each material. A draw mode of -1 keeps each
    // material's blend mode; a blend filter other than -1 draws only the
    // materials of that mode. The number of triangles drawn.
    int render(Sexy::Graphics& g, const popcap::a3d::Transform2& transform, float time, const Sexy::Color& colour,
               int draw_mode = -1, int blend_filter = -1);

private:
    std::vector<ObjectPtr> objects_;
    float last_time_ = -1;
    float chunks_time_ = -1;
    std::vector<popcap::a3d::RenderChunk> chunks_;
};

} // namespace orvex::a3d

namespace orvex::popcap::a3d {
using Animation = ::orvex::a3d::Animation;
using AnimationPtr = std::shared_ptr<Animation>;
} // namespace orvex::popcap::a3d
