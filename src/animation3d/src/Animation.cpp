#include "orvex/popcap/a3d/Animation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace orvex::popcap::a3d {

Transform2 Transform2::rotation(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {c, s, -s, c, 0, 0};
}

Transform2 operator*(const Transform2& a, const Transform2& b) {
    Transform2 r;
    r.m00 = a.m00 * b.m00 + a.m01 * b.m10;
    r.m01 = a.m00 * b.m01 + a.m01 * b.m11;
    r.m10 = a.m10 * b.m00 + a.m11 * b.m10;
    r.m11 = a.m10 * b.m01 + a.m11 * b.m11;
    r.tx = a.tx * b.m00 + a.ty * b.m10 + b.tx;
    r.ty = a.tx * b.m01 + a.ty * b.m11 + b.ty;
    return r;
}

Box::operator Sexy::Rect() const {
    const int l = static_cast<int>(std::floor(left));
    const int t = static_cast<int>(std::floor(top));
    const int r = static_cast<int>(std::ceil(right));
    const int b = static_cast<int>(std::ceil(bottom));
    return Sexy::Rect(l, t, std::max(0, r - l), std::max(0, b - t));
}

void TranslationTrack::set_keys(std::vector<TranslationKey> keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const TranslationKey& a, const TranslationKey& b) { return a.time < b.time; });
    keys_ = std::move(keys);
}

TranslationKey TranslationTrack::value_at(float time) const {
    if (keys_.empty())
        return {time, 0, 0, 0};
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const TranslationKey& k) { return t < k.time; });
    TranslationKey out;
    if (next == keys_.begin()) {
        out = keys_.front();
    } else if (next == keys_.end()) {
        out = keys_.back();
    } else {
        const TranslationKey& a = *(next - 1);
        const TranslationKey& b = *next;
        const float f = (time - a.time) / (b.time - a.time);
        out = {time, a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
    }
    out.time = time;
    return out;
}

} // namespace orvex::popcap::a3d

namespace orvex::a3d {

using popcap::a3d::Box;
using popcap::a3d::RenderChunk;
using popcap::a3d::Transform2;

void Animation::add_object(ObjectPtr object) {
    if (!object)
        return;
    objects_.push_back(std::move(object));
    reset_render_cache();
}

void Animation::clear() {
    objects_.clear();
    reset_render_cache();
}

void Animation::reset_render_cache() {
    chunks_.clear();
    last_time_ = -1;
    chunks_time_ = -1;
}

void Animation::set_time(float time) {
    if (time == last_time_)
        return;
    for (const ObjectPtr& object : objects_) {
        // An invisible object, a transparent material or a map without
        // texture keeps its transformation from the last visible time.
        if (object->visibility > 0 && object->material.alpha > 0 && object->material.texture)
            object->current = object->transformation.value_at(time);
    }
    last_time_ = time;
}

float Animation::play_time() const {
    float lo = FLT_MAX;
    float hi = FLT_MIN;
    for (const ObjectPtr& object : objects_) {
        const auto& track = object->transformation;
        if (track.begin() == track.end())
            continue;
        lo = std::min(lo, track.begin());
        hi = std::max(hi, track.end());
    }
    if (hi == FLT_MIN || lo == FLT_MAX)
        return 0;
    return hi;
}

const std::vector<RenderChunk>& Animation::render_chunks(float time) {
    if (time == chunks_time_)
        return chunks_;
    set_time(time);
    chunks_time_ = time;
    chunks_.clear();
    for (const ObjectPtr& object : objects_) {
        const auto& material = object->material;
        if (!material.texture || material.alpha <= 0 || object->visibility <= 0)
            continue;
        RenderChunk chunk;
        chunk.object = object.get();
        chunk.alpha = material.alpha * object->visibility;
        chunk.depth = -1000000;
        const auto& mesh = object->mesh;
        if (object->kind == Object::static_mesh) {
            const auto& t = object->current;
            const std::size_t count = mesh.indices.size() - mesh.indices.size() % 3;
            chunk.vertices.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint16_t index = mesh.indices[i];
                if (index >= mesh.vertices.size()) {
                    // A damaged triangle list: drop the whole chunk's geometry.
                    chunk.vertices.clear();
                    break;
                }
                const auto& v = mesh.vertices[index];
                Sexy::TriVertex out;
                // Animation space has y up; the screen's y grows downward.
                out.x = (v.x + t.x) - 0.5f;
                out.y = -(v.y + t.y) - 0.5f;
                out.z = v.z + t.z;
                out.rhw = 1;
                out.u = out.u2 = v.u;
                out.v = out.v2 = v.v;
                out.color = v.color;
                chunk.depth = std::max(chunk.depth, out.z);
                chunk.vertices.push_back(out);
            }
        }
        chunks_.push_back(std::move(chunk));
    }
    // Far chunks first.
    std::stable_sort(chunks_.begin(), chunks_.end(),
                     [](const RenderChunk& a, const RenderChunk& b) { return a.depth > b.depth; });
    return chunks_;
}

Box Animation::dimensions(float time) {
    const auto& chunks = render_chunks(time);
    float min_x = FLT_MAX, min_y = FLT_MAX;
    // The maxima start at the smallest positive float, so they never end below it.
    float max_x = FLT_MIN, max_y = FLT_MIN;
    bool any = false;
    for (const RenderChunk& chunk : chunks)
        for (const Sexy::TriVertex& v : chunk.vertices) {
            any = true;
            min_x = std::min(min_x, v.x);
            min_y = std::min(min_y, v.y);
            max_x = std::max(max_x, v.x);
            max_y = std::max(max_y, v.y);
        }
    if (!any)
        return {};
    return {min_x, min_y, max_x, max_y};
}

int Animation::render(Sexy::Graphics& g, const Transform2& transform, float time, const Sexy::Color& colour,
                      int draw_mode, int blend_filter) {
    int drawn = 0;
    std::vector<Sexy::TriVertex> buffer;
    for (const RenderChunk& chunk : render_chunks(time)) {
        const auto& material = chunk.object->material;
        if (chunk.vertices.empty() || !material.texture)
            continue;
        if (blend_filter != -1 && material.blend_mode != blend_filter)
            continue;
        const int alpha = static_cast<int>(float(colour.mAlpha) * (chunk.alpha * 255.0f) / 255.0f);
        if (alpha <= 0)
            continue;
        const Sexy::Color c(material.diffuse.mRed * colour.mRed / 255, material.diffuse.mGreen * colour.mGreen / 255,
                            material.diffuse.mBlue * colour.mBlue / 255, alpha);
        const int mode = draw_mode != -1 ? draw_mode : material.blend_mode;
        buffer = chunk.vertices;
        for (Sexy::TriVertex& v : buffer) {
            float x = 0, y = 0;
            transform.apply(v.x, v.y, x, y);
            v.x = x;
            v.y = y;
        }
        const int triangles = static_cast<int>(buffer.size() / 3);
        g.DrawTrianglesTex(material.texture.get(), reinterpret_cast<const Sexy::TriVertex(*)[3]>(buffer.data()),
                           triangles, c, mode, 0, 0, g.mLinearBlend);
        drawn += triangles;
    }
    return drawn;
}

} // namespace orvex::a3d
