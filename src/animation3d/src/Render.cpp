/*
 * Turns the animation's objects into textured triangle lists and draws them through
 * Sexy::Graphics, and answers what colour or object lies at a point. Two paths run side by side.
 * One projects vertices to screen space on the CPU and joins similar chunks into batches; the
 * other leaves vertices in object space and hands the matrices to the graphics object. Each path
 * keeps its chunk list in the animation and rebuilds it when the time changes, or for the second
 * path also the view. Chunks hold raw pointers into the objects' materials, so a list must not be
 * used after its objects are gone.
 */
#include "orvex/popcap/a3d/Animation.h"

#include "orvex/popcap/a3d/Geometry.h"
#include "Support.h"

#include <m/clock.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>

namespace orvex::popcap::a3d {

namespace {

// Sizes the shared drawing buffer, and is also the limit above which render_t skips a chunk whole.
constexpr int max_chunk_triangles = 5000;
// A batch holding more than this takes no further chunk. At 1000 triangles it can still accept one
// of 4000, which fills the buffer exactly; at 1001 it is flushed first.
constexpr int max_continued_batch = 1000;

// A quarter turn about the x axis: sprites stand in the x-z plane.
math::Matrix4 quarter_turn_x() {
    // Points are row vectors here, so a quad point (x, y, 0) lands at about (x, 0, y).
    const float a = 1.5707964f;
    math::Matrix4 r = math::Matrix4::identity();
    r.m[1][1] = std::cos(a);
    r.m[1][2] = std::sin(a);
    r.m[2][1] = -std::sin(a);
    r.m[2][2] = std::cos(a);
    return r;
}

// Copies the elements bytewise, so both matrix types must keep the same element type and the same
// row order.
Sexy::SexyMatrix4 to_sexy(const math::Matrix4& m) {
    Sexy::SexyMatrix4 r;
    std::memcpy(r.m, m.m, sizeof r.m);
    return r;
}

// The third and fourth components are both 1, so an offset stored in either row 2 or row 3 of the
// texture matrix moves the point.
math::Vector4 texture_point(float u, float v, const math::Matrix4& m) { return math::transform({u, v, 1, 1}, m); }

// The blend of a morph's two frames around its time (or its one frame).
struct MorphPose {
    // Both pointers refer into the morph's own frames and go stale if that vector changes. A null
    // second means one frame is used unblended.
    const std::vector<Vertex>* first = nullptr;
    const std::vector<Vertex>* second = nullptr;
    // Weight of the second frame: 0 gives the first frame, 1 the second.
    float f = 0.0f;
    std::size_t first_frame = 0;
    std::size_t second_frame = 0;
};

// Accepts a frame that exists and has at least vertex_count vertices, so the morph's indices can
// be used on it without further checks.
bool frame_usable(const MeshMorph& morph, int frame, std::size_t vertex_count) {
    return frame >= 0 && static_cast<std::size_t>(frame) < morph.frames.size() &&
           morph.frames[static_cast<std::size_t>(frame)].size() >= vertex_count;
}

// False when the morph has no keys or its frames cannot serve its indices.
bool morph_pose(const MeshMorph& morph, MorphPose& pose) {
    // The index list must be known non-empty before the largest element is dereferenced below.
    if (morph.keys.empty() || morph.indices.empty())
        return false;
    // The largest index decides how many vertices a frame must have: indices running from 0 to 7
    // need 8.
    const std::size_t needed = static_cast<std::size_t>(*std::max_element(morph.indices.begin(), morph.indices.end())) + 1;
    // The first key is read unchecked, so bracket has to supply one whenever there are keys. The
    // second may be null, which leaves the pose on a single frame.
    const auto [first, second] = morph.keys.bracket(morph.time);
    if (!frame_usable(morph, first->value, needed))
        return false;
    pose.first_frame = static_cast<std::size_t>(first->value);
    pose.first = &morph.frames[pose.first_frame];
    if (!second)
        return true;
    if (!frame_usable(morph, second->value, needed))
        return false;
    pose.second_frame = static_cast<std::size_t>(second->value);
    pose.second = &morph.frames[pose.second_frame];
    // Fraction of the way from the first key to the second: keys at 10 and 20 with time 15 give
    // 0.5. The two key times must differ.
    pose.f = (morph.time - first->time) / (second->time - first->time);
    return true;
}

// Blends position and texture coordinates linearly, so x values 2 and 6 at f = 0.25 give 3. The
// packed colour goes through blend_packed, because blending it as one number would let its
// channels spill into each other.
Vertex morph_vertex(const MorphPose& pose, std::size_t index) {
    const Vertex& a = (*pose.first)[index];
    if (!pose.second)
        return a;
    const Vertex& b = (*pose.second)[index];
    const float f = pose.f;
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f,
            a.u + (b.u - a.u) * f, a.v + (b.v - a.v) * f, math::blend_packed(a.color, b.color, f)};
}

// The centre list may be shorter than the frame list. A missing first centre yields the default
// vector, and a missing second one leaves the first centre unblended.
math::Vector3 morph_centre(const MeshMorph& morph, const MorphPose& pose) {
    if (pose.first_frame >= morph.centres.size())
        return {};
    const math::Vector3& a = morph.centres[pose.first_frame];
    if (!pose.second || pose.second_frame >= morph.centres.size())
        return a;
    return math::lerp(a, morph.centres[pose.second_frame], pose.f);
}

// Checking the largest index once covers the whole list, so mesh_geometry can index the vertices
// directly.
bool mesh_usable(const Mesh& mesh) {
    if (mesh.indices.empty())
        return false;
    const auto largest = *std::max_element(mesh.indices.begin(), mesh.indices.end());
    return largest < mesh.vertices.size();
}

// First gate for both chunk builders. An alpha or visibility that is not a number fails the
// comparison too, so such an object gets no chunk.
bool admitted(const Object& object) {
    return object.material.diffuse_map.texture && object.material.alpha > 0.0f && object.visibility > 0.0f;
}

// Whole triangles of an index list.
std::size_t triangle_indices(std::size_t count) { return count - count % 3; }

// Damaged numbers (infinite, not a number) make a chunk draw nothing.
bool finite(const Sexy::TriVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.rhw) &&
           std::isfinite(v.u) && std::isfinite(v.v) && std::isfinite(v.u2) && std::isfinite(v.v2);
}

bool finite(const math::Matrix4& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

// One bad vertex empties the whole chunk. The chunk itself stays in its list unless the caller
// drops it, and the drawing loops skip it for having no triangles.
template <class Chunk>
void drop_damaged(Chunk& chunk, bool matrix_finite) {
    if (!matrix_finite || !std::all_of(chunk.vertices.begin(), chunk.vertices.end(),
                                       [](const Sexy::TriVertex& v) { return finite(v); }))
        chunk.vertices.clear();
}

// The mesh or morph vertices of an object, one per index, each handed to
// emit, with its depth point; false when it has no such geometry to draw.
template <class Emit>
bool mesh_geometry(const Object& object, std::vector<Sexy::TriVertex>& out, Emit&& emit,
                   math::Vector3& depth_point) {
    // The out vector only has room reserved here; emit is what appends to it, so it must be given
    // the same vector.
    if (object.kind == Object::static_mesh) {
        ORVEX_PROFILE("a3d::Animation::render.create_static_mesh_chunks");
        const Mesh& mesh = object.mesh;
        if (!mesh_usable(mesh))
            return false;
        // Leftover indices that do not fill a triangle are dropped: 8 indices produce 6 vertices.
        const std::size_t count = triangle_indices(mesh.indices.size());
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            emit(mesh.vertices[mesh.indices[i]]);
        depth_point = mesh.centre;
        return true;
    }
    if (object.kind == Object::morph_mesh) {
        ORVEX_PROFILE("a3d::Animation::render.create_morph_mesh_chunks");
        MorphPose pose;
        if (!morph_pose(object.morph, pose))
            return false;
        const std::size_t count = triangle_indices(object.morph.indices.size());
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            emit(morph_vertex(pose, object.morph.indices[i]));
        depth_point = morph_centre(object.morph, pose);
        return true;
    }
    // Sprites end here as well, so callers test the object's kind before building a quad instead.
    return false;
}

// The drawing state render_t and render_ut save and restore.
struct SavedGraphics {
    // Must be constructed before the first state change, as it remembers whatever the graphics
    // object holds at that moment. It keeps a reference, so the graphics object has to outlive it.
    explicit SavedGraphics(Sexy::Graphics& g)
        : g(g), mode(g.mDrawMode), is_3d(g.mIs3D), cull_none(g.mCullNone), wrap_u0(g.mWrapU0), wrap_v0(g.mWrapV0),
          wrap_u1(g.mWrapU1), wrap_v1(g.mWrapV1), fog(g.mFogEnabled), fog_density(g.mFogDensity),
          fog_colour(g.mFogColor) {}
    // Runs on every way out of the drawing function. The mask image is not remembered; it is left
    // null.
    ~SavedGraphics() {
        g.mDrawMode = mode;
        g.mIs3D = is_3d;
        g.mCullNone = cull_none;
        g.SetWrap(0, wrap_u0, wrap_v0);
        g.SetWrap(1, wrap_u1, wrap_v1);
        g.SetFog(fog, fog_density, fog_colour);
        g.SetMaskImage(nullptr);
    }
    Sexy::Graphics& g;
    int mode;
    bool is_3d, cull_none, wrap_u0, wrap_v0, wrap_u1, wrap_v1, fog;
    float fog_density;
    Sexy::Color fog_colour;
};

// What a chunk is drawn with.
struct ChunkState {
    // Doubles as the key for batching: render_t compares the state of the next chunk with that of
    // the pending batch.
    Sexy::Color colour;
    int mode = 0;
    Sexy::Image* texture = nullptr;
    Sexy::Image* second = nullptr;
    bool two_sided = true, wrap_u0 = true, wrap_v0 = true, wrap_u1 = true, wrap_v1 = true;

    // The main texture is not set here, since it is an argument of the draw call. The second
    // texture goes in as the mask image, which the callers clear again after drawing.
    void apply(Sexy::Graphics& g) const {
        g.SetColor(colour);
        g.SetDrawMode(mode);
        g.SetCullNone(two_sided);
        g.SetWrap(0, wrap_u0, wrap_v0);
        g.SetWrap(1, wrap_u1, wrap_v1);
        g.SetMaskImage(second);
    }
};

// False when the chunk is not drawn (filtered, transparent, untextured).
bool chunk_state(const Material& material, float chunk_alpha, const Sexy::Color& c, int draw_mode, int blend_filter,
                 ChunkState& state) {
    // A filter of -1 lets every blend mode through. The test uses the material's own mode, even
    // when draw_mode overrides it for drawing.
    if (blend_filter != -1 && material.blend_mode != blend_filter)
        return false;
    // Caller's alpha times chunk alpha: 128 with a chunk alpha of 0.5 gives 128 * 127.5 / 255 =
    // 64. The alpha of the diffuse colour plays no part.
    const int alpha =
        channel(saturated_int(static_cast<float>(channel(c.mAlpha)) * (chunk_alpha * 255.0f) / 255.0f));
    if (alpha <= 0 || !material.diffuse_map.texture)
        return false;
    const Sexy::Color& d = material.diffuse;
    // Integer product of the two colours, rounded down: 200 and 128 give 25600 / 255 = 100.
    state.colour = Sexy::Color(channel(d.mRed) * channel(c.mRed) / 255, channel(d.mGreen) * channel(c.mGreen) / 255,
                               channel(d.mBlue) * channel(c.mBlue) / 255, alpha);
    state.mode = draw_mode != -1 ? draw_mode : material.blend_mode;
    // Plain pointers borrowed from the material, which must stay alive while this state is in use.
    state.texture = material.diffuse_map.texture.get();
    state.second = material.second_map.texture.get();
    state.two_sided = material.two_sided;
    state.wrap_u0 = material.diffuse_map.wrap_u;
    state.wrap_v0 = material.diffuse_map.wrap_v;
    state.wrap_u1 = material.second_map.wrap_u;
    state.wrap_v1 = material.second_map.wrap_v;
    return true;
}

// The screen-space drawing buffer: 5000 triangles, made once.
std::vector<Sexy::TriVertex>& drawing_buffer() {
    // Shared by every animation and not locked, so two render_t calls must not overlap. It is
    // never grown; the batching limits in render_t keep writes inside it.
    static std::vector<Sexy::TriVertex> buffer(3 * max_chunk_triangles);
    return buffer;
}

// The lock guards both the maker and the image, which get_pixel creates on first need.
struct PixelImage {
    std::mutex lock;
    std::function<std::shared_ptr<Sexy::Image>()> maker;
    std::shared_ptr<Sexy::Image> image;
};

PixelImage& pixel_image() {
    static PixelImage slot;
    return slot;
}

} // namespace

void set_pixel_image_maker(std::function<std::shared_ptr<Sexy::Image>()> maker) {
    PixelImage& slot = pixel_image();
    std::lock_guard lock(slot.lock);
    slot.maker = std::move(maker);
    // Dropping the old image makes the next get_pixel build one with the new maker.
    slot.image.reset();
}

// Keeps the maker, so a later get_pixel can create the image again. A get_pixel already drawing
// holds its own reference and is not disturbed.
void Animation::release_pixel_image() {
    PixelImage& slot = pixel_image();
    std::lock_guard lock(slot.lock);
    slot.image.reset();
}

// ---- Chunks ------------------------------------------------------------------------

bool Animation::sprite_quad(const Object& object, std::vector<Sexy::TriVertex>& quad) {
    const Map& map = object.material.diffuse_map;
    // The index has to be valid in both lists, as the frame gives the placement and the picture
    // gives the size.
    const int index = map.frame_index;
    if (index < 0 || static_cast<std::size_t>(index) >= map.frames.size() ||
        static_cast<std::size_t>(index) >= map.frame_images.size()) {
        // The flag limits the warning to once, instead of repeating it each time the chunks are
        // rebuilt.
        if (!frame_error_logged_) {
            frame_error_logged_ = true;
            ORVEX_LOG(a3d_warning_channel()) << "sprite \"" << object.name << "\": frame " << index << " of "
                                             << map.frames.size() << " frames, " << map.frame_images.size()
                                             << " pictures" << std::endl;
        }
        return false;
    }
    const MapFrame& frame = map.frames[static_cast<std::size_t>(index)];
    const Sexy::Image* image = map.frame_images[static_cast<std::size_t>(index)].get();
    if (!image)
        return false;
    const float width = static_cast<float>(image->mWidth);
    const float height = static_cast<float>(image->mHeight);
    if (frame.width != 0 || frame.height != 0) {
        // Widening to 64 bits keeps the subtraction from overflowing. An offset of 10 with a width
        // of 64 puts the left edge at -22.
        const float left = static_cast<float>(std::int64_t{frame.offset_x} - frame.width / 2);
        const float top = static_cast<float>(std::int64_t{frame.offset_y} - frame.height / 2);
        // The drawn size comes from the texture range, not from the frame's width and height: a
        // range of 0.25 to 0.5 on a picture 256 wide gives 64.
        make_quad(left, top, left + (frame.uv_right - frame.uv_left) * width,
                  top + (frame.uv_bottom - frame.uv_top) * height, frame.uv_left, frame.uv_top, frame.uv_right,
                  frame.uv_bottom, quad);
    } else {
        // A frame without a size shows the whole picture, centred on the origin.
        make_quad(-width / 2, -height / 2, width / 2, height / 2, 0.0f, 0.0f, 1.0f, 1.0f, quad);
    }
    return true;
}

const std::vector<Animation::RenderChunk>& Animation::get_render_chunks(float time) {
    ORVEX_PROFILE("a3d::Animation::get_render_chunks");
    // The list is reused only for exactly the same time. The returned reference is to the member,
    // so the next rebuild changes it under the caller.
    if (time == chunks_time)
        return chunks;
    set_time(time);
    chunks_time = time;
    const math::Matrix4 screen = screen_matrix();
    // Counts the slots kept so far. Old chunks are overwritten in place, which lets their vertex
    // vectors keep their memory between frames.
    std::size_t used = 0;
    std::vector<Sexy::TriVertex> quad;
    for (const ObjectPtr& pointer : objects) {
        Object& object = *pointer;
        if (!admitted(object))
            continue;
        if (used == chunks.size())
            chunks.emplace_back();
        RenderChunk& chunk = chunks[used];
        chunk.vertices.clear();
        chunk.material = &object.material;
        chunk.alpha = object.material.alpha * object.visibility;
        // Starts far below ordinary depths so that the first vertex replaces it. A chunk with no
        // vertices keeps this value and is therefore dropped when there is a camera.
        chunk.depth = -1000000.0f;
        const Map& diffuse = object.material.diffuse_map;
        const Map& second = object.material.second_map;
        const bool second_coordinates = !second.texture_name.empty() || !second.frames.empty();
        // Applies the object's matrix first, then the screen matrix. It is captured by reference
        // below, so the change made for sprites reaches emit.
        math::Matrix4 o = object.transformation.matrix() * screen;
        auto emit = [&](float x, float y, float z, float u, float v, std::uint32_t colour) {
            const math::Vector4 p = math::transform({x, y, z, 1.0f}, o);
            // Perspective division. A w of zero makes this infinite, and drop_damaged then empties
            // the chunk.
            const float r = 1.0f / p.w;
            Sexy::TriVertex out;
            // Shifts by half a pixel, so 100 becomes 99.5. When there is no camera, render_ut uses
            // a shift matrix for its half-pixel offset.
            out.x = p.x * r - 0.5f;
            out.y = p.y * r - 0.5f;
            out.z = p.z * r;
            out.rhw = r;
            const math::Vector4 t0 = texture_point(u, v, diffuse.texture_matrix);
            out.u = t0.x;
            out.v = t0.y;
            if (second_coordinates) {
                const math::Vector4 t1 = texture_point(u, v, second.texture_matrix);
                out.u2 = t1.x;
                out.v2 = t1.y;
            }
            out.color = colour;
            // The chunk is placed by its largest z, the value used for both the camera test and
            // the sort.
            chunk.depth = std::max(chunk.depth, out.z);
            chunk.vertices.push_back(out);
        };
        math::Vector3 depth_point;
        const bool mesh = mesh_geometry(
            object, chunk.vertices, [&](const Vertex& v) { emit(v.x, v.y, v.z, v.u, v.v, v.color); }, depth_point);
        if (!mesh && object.kind == Object::sprite && sprite_quad(object, quad)) {
            // The sprite's flat quad is turned upright and given its initial transformation before
            // the object and screen matrices apply.
            o = quarter_turn_x() * object.transformation.initial() * o;
            for (const Sexy::TriVertex& v : quad)
                emit(v.x, v.y, 0.0f, v.u, v.v, 0);
        }
        // No separate matrix check is needed, because the matrices are already multiplied into the
        // vertices and any damage shows there.
        drop_damaged(chunk, true);
        // Entirely behind the camera.
        if (camera && chunk.depth < 0.0f)
            continue;
        // Reached only for a chunk that is kept; otherwise the next object reuses the same slot.
        ++used;
    }
    chunks.resize(used);
    // Larger depth comes first, so nearer chunks are drawn over farther ones. The stable sort
    // keeps object order between equal depths.
    std::stable_sort(chunks.begin(), chunks.end(),
                     [](const RenderChunk& a, const RenderChunk& b) { return a.depth > b.depth; });
    return chunks;
}

const std::vector<Animation::RenderChunkUT>& Animation::get_render_chunks_ut(float time, const math::Matrix4& view) {
    ORVEX_PROFILE("a3d::Animation::get_render_chunks_ut");
    // The view is part of the key, so a pick between two renders normally forces a rebuild. A
    // reused list comes back in the order its last user sorted it, which is why render_ut and pick
    // both sort after this call.
    if (time == chunks_ut_time && view == render_matrix)
        return chunks_ut;
    render_matrix = view;
    set_time(time);
    chunks_ut_time = time;
    std::size_t used = 0;
    std::vector<Sexy::TriVertex> quad;
    for (const ObjectPtr& pointer : objects) {
        Object& object = *pointer;
        if (!admitted(object))
            continue;
        if (used == chunks_ut.size())
            chunks_ut.emplace_back();
        // Every admitted object takes a slot here, even if it ends up with no vertices; the users
        // of the list skip those.
        RenderChunkUT& chunk = chunks_ut[used++];
        chunk.vertices.clear();
        chunk.material = &object.material;
        chunk.alpha = object.material.alpha * object.visibility;
        chunk.object = &object;
        // Vertices stay in object space and this matrix travels with them, for render_ut to pass
        // on and pick to invert.
        chunk.world = object.transformation.matrix();
        // Points at the live matrices in the material, so texture coordinates remain untransformed
        // until drawing or sampling.
        chunk.diffuse_uv_matrix = &object.material.diffuse_map.texture_matrix;
        chunk.second_uv_matrix = &object.material.second_map.texture_matrix;
        chunk.depth = 0.0f;
        auto emit = [&chunk](const Vertex& v) {
            Sexy::TriVertex out;
            out.x = v.x;
            out.y = v.y;
            out.z = v.z;
            out.rhw = 1.0f;
            // Both coordinate sets start out equal; the two texture matrices make them differ
            // later.
            out.u = out.u2 = v.u;
            out.v = out.v2 = v.v;
            out.color = v.color;
            chunk.vertices.push_back(out);
        };
        math::Vector3 depth_point{};
        const bool mesh = mesh_geometry(object, chunk.vertices, emit, depth_point);
        if (!mesh && object.kind == Object::sprite && sprite_quad(object, quad)) {
            chunk.world = quarter_turn_x() * object.transformation.initial() * chunk.world;
            for (const Sexy::TriVertex& v : quad) {
                chunk.vertices.push_back(v);
                chunk.vertices.back().color = 0;
                chunk.vertices.back().rhw = 1.0f;
            }
        }
        // The matrices have not been applied yet, so damage in them would not show in the vertices
        // and must be tested separately.
        drop_damaged(chunk, finite(chunk.world) && finite(*chunk.diffuse_uv_matrix) && finite(*chunk.second_uv_matrix));
        if (!chunk.vertices.empty())
            chunk.depth = link_depth(object, time, depth_point, chunk.world);
    }
    chunks_ut.resize(used);
    return chunks_ut;
}

Box Animation::dimensions(float time) {
    ORVEX_PROFILE("a3d::Animation::dimensions");
    // Starts inside out so that the first vertex sets all four edges.
    Box box{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    bool any = false;
    for (const RenderChunk& chunk : get_render_chunks(time))
        for (const Sexy::TriVertex& v : chunk.vertices) {
            box.extend(v.x, v.y);
            any = true;
        }
    // With no vertices the inside-out box must not escape, so a default one is returned.
    return any ? box : Box{};
}

// ---- Drawing -----------------------------------------------------------------------

int Animation::render(Sexy::Graphics& g, const math::Matrix4& matrix, float time, const Sexy::Color& colour,
                      int draw_mode, int blend_filter) {
    ORVEX_PROFILE("a3d::Animation::render");
    // Both paths return the number of triangles they handed to the graphics object.
    return hardware_transform ? render_ut(g, matrix, time, colour, draw_mode, blend_filter)
                              : render_t(g, matrix, time, colour, draw_mode, blend_filter);
}

int Animation::render_t(Sexy::Graphics& g, const math::Matrix4& matrix, float time, const Sexy::Color& colour,
                        int draw_mode, int blend_filter) {
    ORVEX_PROFILE("a3d::Animation::render_t");
    SavedGraphics saved(g);
    g.Set3D(true);
    g.SetFog(fog.enabled, fog.density, fog.color);
    const std::vector<RenderChunk>& list = get_render_chunks(time);

    std::vector<Sexy::TriVertex>& buffer = drawing_buffer();
    // Without a destination image the size counts as zero, and a batch is then drawn only if its
    // bounds reach the origin.
    const float image_width = g.mDestImage ? static_cast<float>(g.mDestImage->mWidth) : 0.0f;
    const float image_height = g.mDestImage ? static_cast<float>(g.mDestImage->mHeight) : 0.0f;
    ChunkState batch;
    int count = 0;
    float min_x = 1000000.0f, min_y = 1000000.0f, max_x = -1000000.0f, max_y = -1000000.0f;
    int drawn = 0;
    auto flush = [&] {
        // Skips a batch lying wholly outside the image: with a width of 800, one spanning 810 to
        // 900 fails the third test. Skipped triangles are not counted.
        if (count > 0 && max_x >= 0.0f && max_y >= 0.0f && image_width >= min_x && image_height >= min_y) {
            ORVEX_PROFILE("a3d::Animation::render.DrawTrianglesTex");
            batch.apply(g);
            g.DrawTrianglesTex(batch.texture, reinterpret_cast<const Sexy::TriVertex(*)[3]>(buffer.data()), count);
            g.SetMaskImage(nullptr);
            drawn += count;
        }
        // The reset also happens for a skipped batch, so its triangles and bounds do not carry
        // over into the next one.
        count = 0;
        min_x = min_y = 1000000.0f;
        max_x = max_y = -1000000.0f;
    };
    for (const RenderChunk& chunk : list) {
        const int triangles = static_cast<int>(chunk.vertices.size() / 3);
        // A chunk too large for the buffer is left out whole, not split.
        if (triangles == 0 || triangles > max_chunk_triangles || !chunk.material)
            continue;
        ChunkState state;
        if (!chunk_state(*chunk.material, chunk.alpha, colour, draw_mode, blend_filter, state))
            continue;
        // The pending batch has a texture only once something is in it, so count must be tested
        // before the texture's size is read.
        if (count > 0) {
            // Only neighbours in depth order are joined, which preserves the drawing order. Both
            // texture sides must be powers of two: 256 by 128 may continue a batch, 300 by 128
            // gets a draw call per chunk.
            const bool continued =
                math::is_power_of_two(static_cast<std::uint32_t>(batch.texture->mWidth)) &&
                math::is_power_of_two(static_cast<std::uint32_t>(batch.texture->mHeight)) &&
                batch.colour == state.colour && batch.mode == state.mode && batch.two_sided == state.two_sided &&
                batch.texture == state.texture && batch.second == state.second && count <= max_continued_batch &&
                count + triangles <= max_chunk_triangles;
            if (!continued)
                flush();
        }
        // Has to follow the flush, which still draws with the previous state.
        batch = state;
        ORVEX_PROFILE("a3d::Animation::render.copy_triangles");
        Sexy::TriVertex* out = buffer.data() + 3 * count;
        for (const Sexy::TriVertex& v : chunk.vertices) {
            *out = v;
            // Only x and y pass through the caller's matrix, with its translation in row 3. Depth
            // and rhw keep their projected values.
            out->x = v.x * matrix.m[0][0] + v.y * matrix.m[1][0] + matrix.m[3][0];
            out->y = v.x * matrix.m[0][1] + v.y * matrix.m[1][1] + matrix.m[3][1];
            // The graphics translation enters the bounds for the visibility test but is not
            // written into the vertex.
            min_x = std::min(min_x, out->x + g.mTransX);
            min_y = std::min(min_y, out->y + g.mTransY);
            max_x = std::max(max_x, out->x + g.mTransX);
            max_y = std::max(max_y, out->y + g.mTransY);
            ++out;
        }
        count += triangles;
    }
    // The last batch is still waiting when the loop ends.
    flush();
    return drawn;
}

int Animation::render_ut(Sexy::Graphics& g, const math::Matrix4& matrix, float time, const Sexy::Color& colour,
                         int draw_mode, int blend_filter) {
    ORVEX_PROFILE("a3d::Animation::render_ut");
    const math::Matrix4 camera_view = camera ? camera->view : math::Matrix4::identity();
    get_render_chunks_ut(time, camera_view);
    // Sorts the cached list itself, farthest first, with ties left in their existing order.
    std::stable_sort(chunks_ut.begin(), chunks_ut.end(),
                     [](const RenderChunkUT& a, const RenderChunkUT& b) { return a.depth > b.depth; });
    SavedGraphics saved(g);
    g.Set3D(true);
    g.SetFog(fog.enabled, fog.density, fog.color);

    math::Matrix4 world = matrix;
    math::Matrix4 view;
    if (camera) {
        g.mProjectionMatrix = to_sexy(camera->projection);
        view = camera->view;
    } else {
        const float w = static_cast<float>(g.mClipRect.mWidth);
        const float h = static_cast<float>(g.mClipRect.mHeight);
        // The caller's matrix works in image coordinates with y pointing down, so y is flipped
        // before it and flipped back after it.
        math::Matrix4 flip = math::Matrix4::identity();
        flip.m[1][1] = -1.0f;
        math::Matrix4 shift = flip;
        math::translate(shift, {-0.5f, -0.5f, 0.0f});
        world = shift * matrix;
        // The eye faces the middle of the clip rectangle. For 800 by 600 it stands at (400, -300),
        // which is where the flip puts image point (400, 300).
        view = flip * math::look_at_matrix({w / 2, -h / 2, -10000.0f}, {w / 2, -h / 2, 0.0f}, {0.0f, 1.0f, 0.0f});
        g.mProjectionMatrix = to_sexy(math::orthographic_matrix(0.0f, 1000000.0f, w, h));
    }
    // The caller's matrix is folded into the view because the world matrix is replaced for each
    // chunk below.
    g.mViewMatrix = to_sexy(world * view);

    int drawn = 0;
    // Chunks are drawn one by one, since each brings its own world matrix. They are passed
    // straight from their own vectors, so the buffer limit of render_t does not apply.
    for (const RenderChunkUT& chunk : chunks_ut) {
        const int triangles = static_cast<int>(chunk.vertices.size() / 3);
        if (triangles == 0 || !chunk.material)
            continue;
        ChunkState state;
        if (!chunk_state(*chunk.material, chunk.alpha, colour, draw_mode, blend_filter, state))
            continue;
        ORVEX_PROFILE("a3d::Animation::render.DrawTrianglesTex");
        // Puts the state back after each chunk, so one chunk's mode, culling and wrapping do not
        // reach the next.
        const int mode = g.mDrawMode;
        const bool cull = g.mCullNone, wu0 = g.mWrapU0, wv0 = g.mWrapV0, wu1 = g.mWrapU1, wv1 = g.mWrapV1;
        state.apply(g);
        g.mWorldMatrix = to_sexy(chunk.world);
        g.mTextureMatrix0 = to_sexy(*chunk.diffuse_uv_matrix);
        g.mTextureMatrix1 = to_sexy(*chunk.second_uv_matrix);
        g.DrawTrianglesTex3D(state.texture, reinterpret_cast<const Sexy::TriVertex(*)[3]>(chunk.vertices.data()),
                             triangles);
        drawn += triangles;
        g.mDrawMode = mode;
        g.mCullNone = cull;
        g.SetWrap(0, wu0, wv0);
        g.SetWrap(1, wu1, wv1);
        g.SetMaskImage(nullptr);
    }
    return drawn;
}

int Animation::render_at(Sexy::Graphics& g, float x, float y, float time, float scale, const Sexy::Color& colour,
                         int draw_mode) {
    math::Matrix4 m = math::Matrix4::identity();
    math::scale(m, math::Vector4(scale, scale, scale, 1.0f));
    math::translate(m, {x, y, 0.0f});
    // The filter of -1 draws all blend modes.
    return render(g, m, time, colour, draw_mode, -1);
}

// ---- Pixels and picking ------------------------------------------------------------

std::uint32_t Animation::get_pixel(FloatPoint point, float time, bool software, float scale) {
    ORVEX_PROFILE("a3d::Animation::get_pixel()");
    // Also brings the chunk list to this time, so a following render_t finds it ready.
    const Box box = dimensions(time);
    if (box.right < box.left || box.bottom < box.top)
        return 0;
    // Left and top edges are inside, right and bottom are not: a box from 0 to 10 holds 0 but not
    // 10. Written as a negation, the test also rejects a point that is not a number.
    if (!(box.left <= point.x && point.x < box.right && box.top <= point.y && point.y < box.bottom))
        return 0;
    const Sexy::Color white(255, 255, 255, 255);
    if (!software) {
        PixelImage& slot = pixel_image();
        // Held while the maker runs, so two callers cannot both create the image.
        std::unique_lock lock(slot.lock);
        if (!slot.image && slot.maker)
            slot.image = slot.maker();
        // Taking a copy keeps the image alive after the lock is released, even if
        // release_pixel_image runs meanwhile. If there is no image, the software path below takes
        // over.
        if (std::shared_ptr<Sexy::Image> image = slot.image) {
            lock.unlock();
            ORVEX_PROFILE("Animation::get_pixel() [global]");
            image->begin_draw();
            {
                Sexy::Graphics g(image.get());
                // Moves the wanted point onto pixel (0, 0): point (30, 12) is drawn at (-30, -12).
                // The inner scope ends the graphics object before end_draw and the read.
                render_at(g, -point.x, -point.y, time, scale, white, -1);
            }
            image->end_draw();
            return image->do_get_pixel(0, 0).ToInt();
        }
    }
    Sexy::MemoryImage image(2, 2);
    // Only the first pixel is cleared, as it is the only one read back.
    image.GetBits()[0] = 0;
    {
        Sexy::Graphics g(&image);
        render_at(g, -point.x, -point.y, time, scale, white, -1);
    }
    return image.GetBits()[0];
}

Object* Animation::pick(float time, const math::Vector3& a, const math::Vector3& b, const PickFilter& filter) {
    // The y axis is negated at both ends, so the segment is in the same space as the chunks' world
    // matrices.
    const math::Vector3 start{a.x, -a.y, a.z};
    const math::Vector3 end{b.x, -b.y, b.z};
    get_render_chunks_ut(time, math::look_at_matrix(start, end, {0.0f, -1.0f, 0.0f}));
    // Nearest first, the reverse of drawing, so the first accepted hit belongs to the front chunk
    // by depth. Within a chunk the triangles are tried in list order, without comparing t.
    std::stable_sort(chunks_ut.begin(), chunks_ut.end(),
                     [](const RenderChunkUT& x, const RenderChunkUT& y) { return x.depth < y.depth; });
    for (const RenderChunkUT& chunk : chunks_ut) {
        if (chunk.vertices.size() < 3 || !chunk.material || !chunk.object)
            continue;
        if (saturated_int(chunk.alpha * 255.0f + 0.5f) <= 0 || !chunk.material->diffuse_map.texture)
            continue;
        // Bringing the segment into object space once avoids transforming every vertex of the
        // chunk.
        const math::Matrix4 inverse = math::inverse(chunk.world);
        const math::Vector3 local_start = math::transform_point(start, inverse);
        const math::Vector3 local_end = math::transform_point(end, inverse);
        const Map& diffuse = chunk.material->diffuse_map;
        const Map& second = chunk.material->second_map;
        for (std::size_t i = 0; i + 2 < chunk.vertices.size(); i += 3) {
            const Sexy::TriVertex& v0 = chunk.vertices[i];
            const Sexy::TriVertex& v1 = chunk.vertices[i + 1];
            const Sexy::TriVertex& v2 = chunk.vertices[i + 2];
            float t = 0.0f, u = 0.0f, v = 0.0f;
            if (!math::intersect_segment_triangle(local_start, local_end, {v0.x, v0.y, v0.z}, {v1.x, v1.y, v1.z},
                                                  {v2.x, v2.y, v2.z}, t, u, v))
                continue;
            // Weight of the first corner; u belongs to the second and v to the third. With u and v
            // both 0.25 it is 0.5.
            const float w = 1.0f - u - v;
            const std::uint32_t first =
                sample_texture(diffuse.texture.get(), diffuse.texture_matrix, w * v0.u + u * v1.u + v * v2.u,
                               w * v0.v + u * v1.v + v * v2.v, diffuse.wrap_u, diffuse.wrap_v);
            // A missing second texture counts as opaque white and leaves the first alpha
            // unchanged.
            const std::uint32_t other =
                second.texture ? sample_texture(second.texture.get(), second.texture_matrix,
                                                w * v0.u2 + u * v1.u2 + v * v2.u2, w * v0.v2 + u * v1.v2 + v * v2.v2,
                                                second.wrap_u, second.wrap_v)
                               : 0xFFFFFFFFu;
            // Product of the two alphas scaled back to 0..255: 128 and 128 give 16384 / 255 = 64.
            const std::uint32_t alpha = (first >> 24) * (other >> 24) / 255;
            if (filter) {
                // The filter sees the first texture's colour with the combined alpha. If it
                // declines, the search goes on with the next triangle, so it can look through to
                // objects behind.
                if (filter(chunk.object, (first & 0x00FFFFFFu) | (alpha << 24)))
                    return chunk.object;
            } else if (alpha > 0) {
                return chunk.object;
            }
        }
    }
    return nullptr;
}

} // namespace orvex::popcap::a3d
