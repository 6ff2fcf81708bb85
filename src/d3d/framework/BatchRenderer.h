#pragma once
// Vertex types of piece drawing, a writer of pooled dynamic vertex buffers,
// polygon clipping and the render-state guard.

#include "d3d/Device.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace orvex::g::d3d {

// Pre-transformed vertex (D3DFVF_XYZRHW | DIFFUSE | SPECULAR | TEX2).
struct _D3DTLVERTEX {
    static constexpr DWORD fvf = 0x2C4;
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v, u2, v2;
};
static_assert(sizeof(_D3DTLVERTEX) == 40);

// Untransformed vertex (D3DFVF_XYZ | DIFFUSE | SPECULAR | TEX2).
struct _D3DVERTEX {
    static constexpr DWORD fvf = 0x2C2;
    float x, y, z;
    D3DCOLOR diffuse, specular;
    float u, v, u2, v2;
};
static_assert(sizeof(_D3DVERTEX) == 36);

// Restores a render state on scope exit when the cache holds another value.
class SavedRenderState {
public:
    SavedRenderState(Device& device, D3DRENDERSTATETYPE state)
        : device_(device), state_(state), saved_(device.render_state(state)) {}
    SavedRenderState(const SavedRenderState&) = delete;
    SavedRenderState& operator=(const SavedRenderState&) = delete;
    ~SavedRenderState() {
        if (device_.device_p() && device_.render_state(state_) != saved_) device_.set_render_state(state_, saved_);
    }

private:
    Device& device_;
    D3DRENDERSTATETYPE state_;
    DWORD saved_;
};

// Cached setters that call the device only when the cache differs.
inline void set_render_state_if(Device& d, D3DRENDERSTATETYPE s, DWORD v) {
    if (d.render_state(s) != v) d.set_render_state(s, v);
}
inline void set_stage_state_if(Device& d, int stage, D3DTEXTURESTAGESTATETYPE t, DWORD v) {
    if (d.texture_stage_state(stage, t) != v) d.set_texture_stage_state(stage, t, v);
}
inline void set_sampler_state_if(Device& d, int stage, D3DSAMPLERSTATETYPE t, DWORD v) {
    if (d.sampler_state(stage, t) != v) d.set_sampler_state(stage, t, v);
}
inline void set_texture_if(Device& d, int stage, IDirect3DTexture9* t) {
    if (d.texture(stage) != t) d.set_texture(stage, t);
}
inline void set_fvf_if(Device& d, DWORD fvf) {
    if (d.fvf() != fvf) d.set_fvf(fvf);
}

// Streams vertices through a pooled dynamic vertex buffer: no-overwrite
// locks after what earlier batches wrote, a discard when the next lock would
// not fit.
template <class V>
class BatchRenderer {
public:
    BatchRenderer() = default;
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;
    virtual ~BatchRenderer() {
        if (begun_) end();
    }

    void begin(Device* device, int triangles) {
        if (begun_ || !device || !device->device_p()) return;
        device_ = device;
        const long long wanted = 3LL * std::max(triangles, 1);
        capacity_ = wanted < 65535 ? std::uint16_t(wanted) : std::uint16_t(60000);
        buffer_ = device_->dynamic_vertex_buffer(V::fvf, int(sizeof(V)), capacity_, 0);
        set_fvf_if(*device_, V::fvf);
        buffer_->bind(int(sizeof(V)), 0);
        first_ = 0;
        offset_ = 0;
        count_ = 0;
        begun_ = true;
    }

    void lock_next() {
        const int s = int(sizeof(V));
        const int e = buffer_->used();
        const int start_vertex = e / s + 1;
        DWORD flags;
        if ((start_vertex + int(capacity_)) * s < buffer_->size()) {
            offset_ = start_vertex * s;
            first_ = start_vertex;
            flags = D3DLOCK_NOOVERWRITE;
        } else {
            offset_ = 0;
            first_ = 0;
            flags = D3DLOCK_DISCARD;
        }
        memory_ = static_cast<V*>(buffer_->lock(offset_, int(capacity_) * s, flags));
        count_ = 0;
        locked_ = true;
    }

    void draw_pending() {
        int primitives;
        if (primitive_ == D3DPT_LINELIST) primitives = count_ / 2;
        else if (primitive_ == D3DPT_TRIANGLELIST) primitives = count_ / 3;
        else primitives = int(count_) - 2;
        if (primitives <= 0) return;
        // Untextured and tile drawing from user memory unbinds the stream.
        set_fvf_if(*device_, V::fvf);
        buffer_->bind(int(sizeof(V)), 0);
        device_->draw_primitive(D3DPRIMITIVETYPE(primitive_), first_, primitives);
    }

    // Unlocks and draws what the current lock holds.
    void end_lock() {
        if (!locked_) return;
        buffer_->unlock();
        locked_ = false;
        memory_ = nullptr;
        if (count_ > 0) draw_pending();
        count_ = 0;
    }

    void end() {
        if (!begun_) return;
        end_lock();
        begun_ = false;
        buffer_.reset();
    }

    // Adds n vertices; a list larger than one lock goes in chunks of whole
    // triangles, each drawn when its lock ends.
    void add(const V* vertices, int n) {
        if (!begun_) return;
        while (n > 0) {
            if (int(capacity_) < int(count_) + n) {
                if (int(capacity_) < n) capacity_ = std::uint16_t(std::min(n, largest_lock()));
                end_lock();
                lock_next();
            } else if (!locked_) {
                lock_next();
            }
            int take = std::min(n, int(capacity_) - int(count_));
            if (take < n && primitive_ == D3DPT_TRIANGLELIST) take -= take % 3;
            if (take <= 0) {
                end_lock();
                continue;
            }
            std::memcpy(memory_ + count_, vertices, std::size_t(take) * sizeof(V));
            count_ = std::uint16_t(count_ + take);
            vertices += take;
            n -= take;
        }
    }

    void set_primitive_type(int type) { primitive_ = type; }
    bool begun() const { return begun_; }
    bool locked() const { return locked_; }
    int capacity() const { return capacity_; }
    int first_vertex() const { return first_; }

private:
    // Whole triangles that fit one lock of the buffer and the 16-bit count.
    int largest_lock() const {
        const int vertices = std::min(65535, buffer_->size() / int(sizeof(V)) - 1);
        return std::max(3, vertices - vertices % 3);
    }

    Device* device_ = nullptr;
    std::uint16_t capacity_ = 0;
    int first_ = 0;
    int offset_ = 0;
    std::uint16_t count_ = 0;
    int primitive_ = D3DPT_TRIANGLELIST;
    bool begun_ = false;
    std::shared_ptr<VertexBuffer> buffer_;
    V* memory_ = nullptr;
    bool locked_ = false;
};

// A vertex list with room for 100 vertices inside the object.
template <class V>
class ClipVertices {
public:
    static constexpr int inline_capacity = 100;

    ClipVertices() = default;
    ClipVertices(const ClipVertices& other) { assign(other.data(), other.size()); }
    ClipVertices& operator=(const ClipVertices& other) {
        if (this != &other) assign(other.data(), other.size());
        return *this;
    }

    void clear() { size_ = 0; }
    void reserve(int n) {
        if (n <= capacity()) return;
        std::vector<V> grown(static_cast<std::size_t>(n));
        std::copy(data(), data() + size_, grown.begin());
        heap_ = std::move(grown);
    }
    void push_back(const V& v) {
        if (size_ == capacity()) reserve(capacity() * 2);
        data()[size_++] = v;
    }
    void assign(const V* v, int n) {
        size_ = 0;
        reserve(n);
        std::copy(v, v + n, data());
        size_ = n;
    }
    int size() const { return size_; }
    int capacity() const { return heap_.empty() ? inline_capacity : int(heap_.size()); }
    bool on_heap() const { return !heap_.empty(); }
    V* data() { return heap_.empty() ? local_ : heap_.data(); }
    const V* data() const { return heap_.empty() ? local_ : heap_.data(); }
    V& operator[](int i) { return data()[i]; }
    const V& operator[](int i) const { return data()[i]; }

private:
    V local_[inline_capacity];
    std::vector<V> heap_;
    int size_ = 0;
};

// Components a polygon is clipped on.
enum class ClipComponent { x, y, z, u, v };

_D3DTLVERTEX interpolate_vertex(const _D3DTLVERTEX& a, const _D3DTLVERTEX& b, float t);
_D3DVERTEX interpolate_vertex(const _D3DVERTEX& a, const _D3DVERTEX& b, float t);

// Keeps the part of a polygon whose component is >= bound (keep_at_least)
// or < bound; fewer than 2 input vertices write nothing.
void clip_polygon(const ClipVertices<_D3DTLVERTEX>& in, ClipComponent component, float bound, bool keep_at_least,
                  ClipVertices<_D3DTLVERTEX>& out);
void clip_polygon(const ClipVertices<_D3DVERTEX>& in, ClipComponent component, float bound, bool keep_at_least,
                  ClipVertices<_D3DVERTEX>& out);
// Clips u and v to [0, 1).
void clip_to_unit_square(ClipVertices<_D3DTLVERTEX>& list);
void clip_to_unit_square(ClipVertices<_D3DVERTEX>& list);

// Clips to the rectangle (left, top, width, height) and draws what is left
// as a fan.
void draw_clipped_fan(float left, float top, float width, float height, const ClipVertices<_D3DTLVERTEX>& list,
                      Device& device);

} // namespace orvex::g::d3d
