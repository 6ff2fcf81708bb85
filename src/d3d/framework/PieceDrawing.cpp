// Drawing the texture pieces of an image: tiles at a point or under a
// matrix, and textured triangle lists streamed through vertex batches.
#include "d3d/framework/BatchRenderer.h"
#include "d3d/framework/D3DInterface.h"
#include "d3d/framework/TextureData.h"

#include "sexy/Graphics.h"

#include <cmath>
#include <optional>

namespace orvex::g::d3d {

namespace {

// Reads the one coordinate a clip pass works on. A value outside the four named cases falls to
// default and reads v.
template <class V>
float component(const V& v, ClipComponent c) {
    switch (c) {
    case ClipComponent::x: return v.x;
    case ClipComponent::y: return v.y;
    case ClipComponent::z: return v.z;
    case ClipComponent::u: return v.u;
    default: return v.v;
    }
}

// Blends two packed colours one 8-bit channel at a time. The result is cut, not rounded: 0 to 255
// at t 0.5 gives 127.5, stored as 127. Equal colours return early, so a polygon of a single colour
// keeps it exactly.
D3DCOLOR lerp_colour(D3DCOLOR a, D3DCOLOR b, float t) {
    if (a == b) return a;
    D3DCOLOR out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float pa = float((a >> shift) & 0xFF), pb = float((b >> shift) & 0xFF);
        const int v = int(pa + t * (pb - pa));
        // The clamp keeps a t slightly outside 0 to 1 from giving a value that would spill into
        // the neighbouring channel's bits.
        out |= D3DCOLOR(std::clamp(v, 0, 255)) << shift;
    }
    return out;
}

template <class V>
void lerp_common(V& r, const V& a, const V& b, float t) {
    r.x = a.x + t * (b.x - a.x);
    r.y = a.y + t * (b.y - a.y);
    r.z = a.z + t * (b.z - a.z);
    r.u = a.u + t * (b.u - a.u);
    r.v = a.v + t * (b.v - a.v);
    r.u2 = a.u2 + t * (b.u2 - a.u2);
    r.v2 = a.v2 + t * (b.v2 - a.v2);
    r.diffuse = lerp_colour(a.diffuse, b.diffuse, t);
}

// Clips a convex polygon against one axis-aligned line by walking its edges, starting with the one
// from the last vertex to the first. An edge that crosses the line adds the crossing point, and a
// current vertex on the kept side is added after it, so the order round the polygon is preserved.
// in and out must be different lists, because out is cleared before in is read. Fewer than two
// vertices give an empty result.
template <class V>
void clip_polygon_impl(const ClipVertices<V>& in, ClipComponent c, float bound, bool keep_at_least,
                       ClipVertices<V>& out) {
    out.clear();
    const int n = in.size();
    if (n < 2) return;
    // A step adds at most two vertices, the crossing and the current one, so twice the input is
    // enough.
    out.reserve(n * 2);
    // The lower bound is inclusive and the upper exclusive. A vertex exactly on an upper bound
    // counts as outside, but the edge leading to it yields a crossing at that same place, so a
    // shape that just touches the bound keeps its outline.
    auto inside = [&](const V& v) { return keep_at_least ? component(v, c) >= bound : component(v, c) < bound; };
    const V* prev = &in[n - 1];
    bool prev_in = inside(*prev);
    for (int i = 0; i < n; ++i) {
        const V& cur = in[i];
        const bool cur_in = inside(cur);
        if (prev_in != cur_in) {
            const float pc = component(*prev, c), cc = component(cur, c);
            // The two ends lie on different sides of the bound, so cc - pc can't be zero here.
            // From 0.5 to 1.5 with bound 1, t is 0.5.
            out.push_back(interpolate_vertex(*prev, cur, (bound - pc) / (cc - pc)));
        }
        if (cur_in) out.push_back(cur);
        prev = &cur;
        prev_in = cur_in;
    }
}

// Four passes swap between list and tmp, since a pass can't write to its own input. The even
// number of passes leaves the result in list, which is empty when nothing lies within the square.
template <class V>
void clip_unit_impl(ClipVertices<V>& list) {
    ClipVertices<V> tmp;
    clip_polygon(list, ClipComponent::u, 0.0f, true, tmp);
    clip_polygon(tmp, ClipComponent::v, 0.0f, true, list);
    clip_polygon(list, ClipComponent::u, 1.0f, false, tmp);
    clip_polygon(tmp, ClipComponent::v, 1.0f, false, list);
}

} // namespace

// Starting from a copy of a keeps the fields lerp_common doesn't touch, such as specular. rhw is
// blended here because the other vertex form has none.
_D3DTLVERTEX interpolate_vertex(const _D3DTLVERTEX& a, const _D3DTLVERTEX& b, float t) {
    _D3DTLVERTEX r = a;
    lerp_common(r, a, b, t);
    r.rhw = a.rhw + t * (b.rhw - a.rhw);
    return r;
}

_D3DVERTEX interpolate_vertex(const _D3DVERTEX& a, const _D3DVERTEX& b, float t) {
    _D3DVERTEX r = a;
    lerp_common(r, a, b, t);
    return r;
}

void clip_polygon(const ClipVertices<_D3DTLVERTEX>& in, ClipComponent c, float bound, bool keep_at_least,
                  ClipVertices<_D3DTLVERTEX>& out) {
    clip_polygon_impl(in, c, bound, keep_at_least, out);
}

void clip_polygon(const ClipVertices<_D3DVERTEX>& in, ClipComponent c, float bound, bool keep_at_least,
                  ClipVertices<_D3DVERTEX>& out) {
    clip_polygon_impl(in, c, bound, keep_at_least, out);
}

void clip_to_unit_square(ClipVertices<_D3DTLVERTEX>& list) { clip_unit_impl(list); }
void clip_to_unit_square(ClipVertices<_D3DVERTEX>& list) { clip_unit_impl(list); }

// Clips the polygon to a screen rectangle and draws what is left as a fan. The texture must
// already be set by the caller. The passes go list, a, b, a, b, so the caller's list stays
// unchanged.
void draw_clipped_fan(float left, float top, float width, float height, const ClipVertices<_D3DTLVERTEX>& list,
                      Device& device) {
    ClipVertices<_D3DTLVERTEX> a, b;
    clip_polygon(list, ClipComponent::x, left, true, a);
    clip_polygon(a, ClipComponent::y, top, true, b);
    clip_polygon(b, ClipComponent::x, left + width, false, a);
    clip_polygon(a, ClipComponent::y, top + height, false, b);
    // Two vertices or fewer enclose no area. A fan of n vertices has n - 2 triangles, so this also
    // keeps the count passed to the device above zero.
    if (b.size() <= 2) return;
    set_fvf_if(device, _D3DTLVERTEX::fvf);
    device.draw_primitive_up(D3DPT_TRIANGLEFAN, b.size() - 2, b.data(), int(sizeof(_D3DTLVERTEX)));
}

} // namespace orvex::g::d3d

namespace Sexy {

using namespace orvex::g::d3d;

namespace {

// Source factor ONE for an opaque white call on a source-one image.
void source_one_rule(std::optional<SavedRenderState>& guard, Device& device, bool source_one,
                     std::uint32_t colour) {
    // The guard is built before the state changes, so that it sees the earlier value. It lives in
    // the caller's optional and therefore lasts until the caller's draws are done.
    if (source_one && colour == 0xFFFFFFFFu) {
        guard.emplace(device, D3DRS_SRCBLEND);
        set_render_state_if(device, D3DRS_SRCBLEND, D3DBLEND_ONE);
    }
}

// Builds a flat screen vertex: depth 0 and rhw 1 mean no perspective, and both texture coordinate
// sets get the same values.
_D3DTLVERTEX tl_vertex(float x, float y, std::uint32_t colour, float u, float v) {
    return _D3DTLVERTEX{x, y, 0.0f, 1.0f, colour, 0, u, v, u, v};
}

} // namespace

namespace {

// Walks the tiles of a source rectangle, row by row: each is the part of one
// piece from a point on, given with its offset from the rectangle's corner,
// its size and its texture coordinates.
template <class Fn>
void for_each_tile(const TextureData& data, const Rect& source, Fn&& fn) {
    int oy = 0;
    for (int sy = source.mY; sy < source.Bottom();) {
        int ox = 0, row_height = 0;
        for (int sx = source.mX; sx < source.Right();) {
            // The size starts as what remains of the rectangle, and piece_at is relied on to cut
            // it to what the piece holds. With pieces 256 wide, a source from x 200 with width 100
            // gives tiles 56 and 44 wide, at offsets 0 and 56.
            int tw = source.Right() - sx, th = source.Bottom() - sy;
            float u0, v0, u1, v1;
            IDirect3DTexture9* texture = data.piece_at(sx, sy, tw, th, u0, v0, u1, v1);
            // Without a positive size sx would not advance and the loop would never end. The
            // row_height test below does the same for sy when a row yielded no tile.
            if (tw <= 0 || th <= 0) break;
            fn(texture, float(ox), float(oy), float(tw), float(th), u0, v0, u1, v1);
            ox += tw;
            sx += tw;
            // The last tile of the row sets the step down, so the tiles of one row must share
            // their height.
            row_height = th;
        }
        if (row_height <= 0) break;
        oy += row_height;
        sy += row_height;
    }
}

// The strip's two triangles share the edge between vertices 1 and 2, so those must be opposite
// corners of the quad. Both callers put top right and bottom left there.
void draw_strip(Device& device, IDirect3DTexture9* texture, const _D3DTLVERTEX (&strip)[4]) {
    set_texture_if(device, 0, texture);
    set_fvf_if(device, _D3DTLVERTEX::fvf);
    device.draw_primitive_up(D3DPT_TRIANGLESTRIP, 2, strip, int(sizeof(_D3DTLVERTEX)));
}

} // namespace

void TextureData::draw(Device& device, float x, float y, const Rect& source, std::uint32_t colour, Graphics*) {
    if (source.mWidth <= 0 || source.mHeight <= 0 || !device.device_p()) return;
    std::optional<SavedRenderState> guard;
    source_one_rule(guard, device, source_one, colour);
    for_each_tile(*this, source, [&](IDirect3DTexture9* texture, float ox, float oy, float tw, float th, float u0,
                                     float v0, float u1, float v1) {
        // Direct3D 9 puts pixel centres at whole coordinates, so the quad moves back by half a
        // pixel to match texels to pixels. At x 10 a tile 16 wide spans 9.5 to 25.5 and covers
        // pixels 10 to 25.
        const float dx = x + ox - 0.5f, dy = y + oy - 0.5f;
        const _D3DTLVERTEX quad[4] = {tl_vertex(dx, dy, colour, u0, v0), tl_vertex(dx + tw, dy, colour, u1, v0),
                                      tl_vertex(dx, dy + th, colour, u0, v1),
                                      tl_vertex(dx + tw, dy + th, colour, u1, v1)};
        draw_strip(device, texture, quad);
    });
}

void TextureData::draw_transformed(Device& device, const SexyMatrix3& matrix, const Rect& source,
                                   std::uint32_t colour, Graphics*, const Rect* clip, float x, float y,
                                   bool centred) {
    if (source.mWidth <= 0 || source.mHeight <= 0 || !device.device_p()) return;
    std::optional<SavedRenderState> guard;
    source_one_rule(guard, device, source_one, colour);
    // Pixel centres lie half a pixel off the corners for centred pictures too:
    // without the shift a picture drawn at scale 1 would land between pixels.
    const float ox = x - 0.5f, oy = y - 0.5f;
    // The matrix works on coordinates around the local origin, and x and y are added after it. A
    // centred 64 by 32 source starts at -32, -16, so it turns and scales about its middle;
    // otherwise it does so about its top left corner.
    const float left = centred ? -float(source.mWidth) / 2 : 0.0f, top = centred ? -float(source.mHeight) / 2 : 0.0f;
    auto place = [&](float lx, float ly, float u, float v) {
        const SexyVector2 p = matrix * SexyVector2{left + lx, top + ly};
        return tl_vertex(p.x + ox, p.y + oy, colour, u, v);
    };
    // Dereferences clip, so it may be called only after clip is known to be non-null.
    auto outside = [&](const _D3DTLVERTEX& v) {
        return v.x < float(clip->mX) || v.x >= float(clip->mX + clip->mWidth) || v.y < float(clip->mY) ||
               v.y >= float(clip->mY + clip->mHeight);
    };
    for_each_tile(*this, source, [&](IDirect3DTexture9* texture, float lx, float ly, float tw, float th, float u0,
                                     float v0, float u1, float v1) {
        const _D3DTLVERTEX tl = place(lx, ly, u0, v0), bl = place(lx, ly + th, u0, v1),
                           tr = place(lx + tw, ly, u1, v0), br = place(lx + tw, ly + th, u1, v1);
        // A transformed tile is convex, so with its four corners inside the rectangle the whole
        // tile is inside and needs no clipping.
        if (clip && (outside(tl) || outside(bl) || outside(tr) || outside(br))) {
            set_texture_if(device, 0, texture);
            ClipVertices<_D3DTLVERTEX> polygon;
            // The clipper and the fan need the corners in order round the outline, unlike the
            // strip below, which goes in a zigzag.
            for (const _D3DTLVERTEX& v : {tl, bl, br, tr}) polygon.push_back(v);
            draw_clipped_fan(float(clip->mX), float(clip->mY), float(clip->mWidth), float(clip->mHeight), polygon,
                             device);
            return;
        }
        const _D3DTLVERTEX strip[4] = {tl, bl, tr, br};
        draw_strip(device, texture, strip);
    });
}

namespace {

// What make_vertex applies to the vertices of one call. The first texture coordinates are offset
// and scaled, then multiplied by max_u and max_v; the second set gets just its own offset and
// scale.
struct TexParams {
    float max_u, max_v;
    float u_offset, v_offset, u_scale, v_scale;
    float u2_offset, v2_offset, u2_scale, v2_scale;
    std::uint32_t colour;
    float offset_x, offset_y;
};

void set_position(_D3DTLVERTEX& out, const TriVertex& in, const TexParams& p) {
    out.x = in.x + p.offset_x;
    out.y = in.y + p.offset_y;
    out.z = in.z;
    out.rhw = in.rhw;
}

// This form carries no rhw and ignores the screen offsets.
void set_position(_D3DVERTEX& out, const TriVertex& in, const TexParams&) {
    out.x = in.x;
    out.y = in.y;
    out.z = in.z;
}

template <class V>
void make_vertex(V& out, const TriVertex& in, const TexParams& p, bool second) {
    set_position(out, in, p);
    // A vertex colour of 0 means the vertex has none of its own and takes the call's colour.
    out.diffuse = in.color ? in.color : p.colour;
    out.specular = 0;
    out.u = (p.u_offset + p.u_scale * in.u) * p.max_u;
    out.v = (p.v_offset + p.v_scale * in.v) * p.max_v;
    out.u2 = second ? p.u2_offset + p.u2_scale * in.u2 : 0.0f;
    out.v2 = second ? p.v2_offset + p.v2_scale * in.v2 : 0.0f;
}

// The per-piece lists of the several-pieces path, one set per vertex form.
template <class V>
std::vector<std::vector<V>>& piece_lists() {
    // Kept between calls so that the lists can reuse their memory. The contents belong to the call
    // in progress, so two calls with the same vertex form must not overlap.
    static std::vector<std::vector<V>> lists;
    return lists;
}

// Draws a triangle list in one of two ways. An image that fits one texture streams its triangles
// straight into a batch. Otherwise each triangle is cut along the piece borders, the parts are
// gathered per piece, and the pieces are then drawn one after another, so triangles come out in
// piece order rather than in the order given.
template <class V>
void fill_batch(TextureData& data, Device& device, const TriVertex (*tris)[3], int count, Graphics* g,
                const TexParams& p) {
    if (!device.device_p() || count <= 0 || !tris || data.pieces.empty()) return;
    std::optional<SavedRenderState> guard;
    source_one_rule(guard, device, data.source_one, p.colour);
    if (g && g->mWireframe) set_render_state_if(device, D3DRS_FILLMODE, D3DFILL_WIREFRAME);

    if (data.max_u <= 1.0f && data.max_v <= 1.0f) {
        BatchRenderer<V> batch;
        batch.begin(&device, std::min(count, 100));
        set_texture_if(device, 0, data.pieces.front().texture);
        for (int i = 0; i < count; ++i) {
            V v[3];
            for (int k = 0; k < 3; ++k) make_vertex(v[k], tris[i][k], p, true);
            batch.add(v, 3);
        }
        batch.end();
        return;
    }

    auto& lists = piece_lists<V>();
    lists.resize(data.pieces.size());
    for (auto& l : lists) l.clear();
    const float first_w = float(data.pieces.front().width), first_h = float(data.pieces.front().height);
    ClipVertices<V> polygon;
    for (int i = 0; i < count; ++i) {
        V v[3];
        // In this path texture coordinates count pieces: the whole part is the column or row, the
        // fraction the place within it.
        float min_u = data.max_u, min_v = data.max_v, max_u = 0, max_v = 0;
        for (int k = 0; k < 3; ++k) {
            make_vertex(v[k], tris[i][k], p, false);
            min_u = std::min(min_u, v[k].u);
            max_u = std::max(max_u, v[k].u);
            min_v = std::min(min_v, v[k].v);
            max_v = std::max(max_v, v[k].v);
        }
        // The ranges are half-open and limited to existing pieces. A triangle with u from 0.4 to
        // 1.2 gives columns 0 and 1.
        const int c0 = std::max(0, int(std::floor(min_u))), c1 = std::min(data.pieces_across, int(std::ceil(max_u)));
        const int r0 = std::max(0, int(std::floor(min_v))), r1 = std::min(data.pieces_down, int(std::ceil(max_v)));
        for (int r = r0; r < r1; ++r) {
            for (int c = c0; c < c1; ++c) {
                const TextureData::Piece& piece = data.piece(c, r);
                // Starts again from the whole triangle for every piece, because clipping
                // overwrites the polygon.
                polygon.assign(v, 3);
                for (int k = 0; k < 3; ++k) {
                    polygon[k].u -= float(c);
                    polygon[k].v -= float(r);
                    // The last column and row may hold pieces of another size, while coordinates
                    // are counted in sizes of the first piece. With widths 256 and 64, u 1.25
                    // becomes 0.25 in the second piece, and times 256 / 64 it reaches 1, that
                    // piece's right edge.
                    if (c == data.pieces_across - 1) polygon[k].u *= first_w / float(piece.width);
                    if (r == data.pieces_down - 1) polygon[k].v *= first_h / float(piece.height);
                }
                clip_to_unit_square(polygon);
                const int n = polygon.size();
                if (n <= 2) continue;
                auto& list = lists[std::size_t(r * data.pieces_across + c)];
                // Turns the clipped polygon into separate triangles around its first vertex: five
                // vertices give three triangles, nine list entries.
                for (int k = 2; k < n; ++k) {
                    list.push_back(polygon[0]);
                    list.push_back(polygon[k - 1]);
                    list.push_back(polygon[k]);
                }
            }
        }
    }
    BatchRenderer<V> batch;
    batch.begin(&device, 100);
    for (int stage = 0; stage < 2; ++stage) {
        // Clamping stops filtering at a piece's border from blending in texels of the opposite
        // edge, which would show as seams.
        set_sampler_state_if(device, stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        set_sampler_state_if(device, stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    for (std::size_t k = 0; k < lists.size(); ++k) {
        if (lists[k].empty()) continue;
        // Lists were filled at r * pieces_across + c, so pieces must be stored row by row for k to
        // name the matching texture.
        set_texture_if(device, 0, data.pieces[k].texture);
        batch.add(lists[k].data(), int(lists[k].size()));
        // Ends this piece's vertices before the next texture is set, since a draw uses the texture
        // bound at that moment.
        batch.end_lock();
    }
    batch.end();
}

} // namespace

void TextureData::fill_batch_t(D3DInterface& iface, const TriVertex (*triangles)[3], int count,
                               std::uint32_t colour, Graphics* g, float offset_x, float offset_y, float u_offset,
                               float v_offset, float u_scale, float v_scale, float u2_offset, float v2_offset,
                               float u2_scale, float v2_scale) {
    // The values are matched to TexParams by position, so their order must follow its fields.
    const TexParams p{max_u,    max_v,     u_offset,  v_offset,  u_scale, v_scale, u2_offset,
                      v2_offset, u2_scale, v2_scale, colour,    offset_x, offset_y};
    fill_batch<_D3DTLVERTEX>(*this, iface.device(), triangles, count, g, p);
}

// The two unnamed parameters are the screen offsets of fill_batch_t. They have no effect here, as
// this vertex form's set_position adds none.
void TextureData::fill_batch_ut(D3DInterface& iface, const TriVertex (*triangles)[3], int count,
                                std::uint32_t colour, Graphics* g, float, float, float u_offset, float v_offset,
                                float u_scale, float v_scale, float u2_offset, float v2_offset, float u2_scale,
                                float v2_scale) {
    const TexParams p{max_u,    max_v,     u_offset,  v_offset,  u_scale, v_scale, u2_offset,
                      v2_offset, u2_scale, v2_scale, colour,    0.0f,     0.0f};
    fill_batch<_D3DVERTEX>(*this, iface.device(), triangles, count, g, p);
}

} // namespace Sexy
