#pragma once
// Objects behind the Direct3D 9 stand-in's interfaces.

#include <d3d9.h>
#include <d3d9/standin.h>

#include <atomic>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace d3d9_standin::detail {

// Counts a call (and logs its name when a call log is set).
void count(Method method);
// Writes one line to the library's error log.
void log_fault(const std::string& text);
// D3DERR_INVALIDCALL after logging "<method>: <why>".
HRESULT invalid(Method method, const char* why);

class DeviceImpl;
class TextureImpl;
class VertexBufferImpl;

// What a device shares with its resources, which may be released on any
// thread: the set of live resources and the GL names a release on another
// thread left for the main thread. One small lock guards both.
struct DeviceShared {
    std::mutex mutex;
    bool device_alive = true;
    // Live resources by address: 0 texture, 1 vertex buffer, 2 surface.
    std::unordered_map<const void*, int> live;
    std::vector<unsigned> dead_textures;
    std::vector<unsigned> dead_framebuffers;
    // Set with the lists, so the main thread looks at them only when needed.
    std::atomic<bool> has_dead{false};
    int default_pool_objects = 0;
};

// Reference counting shared by every object.
template <class Base>
class RefCounted : public Base {
public:
    ULONG AddRef() override {
        count(Method::AddRef);
        return add_ref();
    }
    ULONG Release() override {
        count(Method::Release);
        return release();
    }
    ULONG add_ref() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // A new reference unless the last one is already gone.
    bool try_add_ref() {
        ULONG n = refs_.load(std::memory_order_relaxed);
        while (n != 0)
            if (refs_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) return true;
        return false;
    }
    ULONG release() {
        const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

protected:
    ~RefCounted() override = default;
    std::atomic<ULONG> refs_{1};
};

// Bytes taken zeroed from calloc, which hands out fresh pages without
// writing them: a large level costs nothing until it is written. Growing
// adds no zeros of its own, so such a vector is only ever sized once.
template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    // Value-initialised elements are the zeros calloc gave.
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept { return true; }
};

// One mip level of a texture: a CPU copy (every texture but render targets,
// zeroed when made) and, for render targets, a framebuffer and the staging
// of a lock.
struct Level {
    UINT width = 0, height = 0;
    std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>> cpu;
    bool dirty = false;
    bool locked = false;
    DWORD lock_flags = 0;
    RECT lock_rect{};
    std::vector<std::uint8_t> staging;
    unsigned fbo = 0;
};

class SurfaceImpl;

class TextureImpl final : public RefCounted<IDirect3DTexture9> {
public:
    TextureImpl(DeviceImpl* device, std::shared_ptr<DeviceShared> shared, UINT width, UINT height, UINT levels,
                DWORD usage, D3DFORMAT format, D3DPOOL pool, bool back_buffer);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override;
    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT AddDirtyRect(const RECT* rect) override;

    // Used by surfaces and the device.
    HRESULT lock_level(Method method, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT unlock_level(Method method, UINT level);
    void describe(UINT level, D3DSURFACE_DESC* desc) const;
    bool is_render_target() const { return (usage_ & D3DUSAGE_RENDERTARGET) != 0; }
    bool is_back_buffer() const { return back_buffer_; }
    // The GL texture with every dirty level uploaded; 0 when orphaned.
    unsigned gl_texture();
    // The level's framebuffer (created on first use); 0 when orphaned.
    unsigned framebuffer(UINT level);
    // The device died (its lock is held): hands the GL names to it and
    // forgets them.
    void orphan(DeviceShared& shared);
    DeviceImpl* device() const { return device_; }
    D3DFORMAT format() const { return format_; }
    // X8R8G8B8: alpha reads as 1, kept so in the GL storage of its targets
    // (other textures of the format hold the unused byte there).
    bool alpha_is_one() const { return format_ == D3DFMT_X8R8G8B8; }
    void fill_alpha(UINT level, const RECT& rect);
    D3DPOOL pool() const { return pool_; }
    DWORD usage() const { return usage_; }
    UINT levels() const { return static_cast<UINT>(levels_.size()); }
    Level& level(UINT i) { return levels_[i]; }
    int bytes() const { return bytes_; }
    // Writes rows into a level (CPU copy or, for render targets, GL).
    void write_level(UINT level, const RECT& rect, const std::uint8_t* src, int pitch);
    // Reads the level's pixels (CPU copy or GL) into dst.
    void read_level(UINT level, const RECT& rect, std::uint8_t* dst, int pitch);
    // A new reference to the level's surface object.
    SurfaceImpl* acquire_surface(UINT level);
    void surface_gone(SurfaceImpl* surface, UINT level);
    std::thread::id owner() const { return owner_; }

private:
    ~TextureImpl() override;
    void upload(UINT level);
    void clear_new_levels();

    DeviceImpl* device_;
    std::shared_ptr<DeviceShared> shared_;
    DWORD usage_;
    D3DFORMAT format_;
    D3DPOOL pool_;
    bool back_buffer_;
    int bytes_;
    std::vector<Level> levels_;
    std::vector<SurfaceImpl*> surfaces_;
    unsigned texture_ = 0;
    std::thread::id owner_;
};

// A level of a texture; keeps the texture alive.
class SurfaceImpl final : public RefCounted<IDirect3DSurface9> {
public:
    SurfaceImpl(TextureImpl* texture, std::shared_ptr<DeviceShared> shared, UINT level);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    TextureImpl* texture() const { return texture_; }
    UINT level() const { return level_; }

private:
    ~SurfaceImpl() override;
    TextureImpl* texture_;
    std::shared_ptr<DeviceShared> shared_;
    UINT level_;
};

class VertexBufferImpl final : public RefCounted<IDirect3DVertexBuffer9> {
public:
    VertexBufferImpl(DeviceImpl* device, std::shared_ptr<DeviceShared> shared, UINT length, DWORD usage,
                     DWORD fvf, D3DPOOL pool);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override;
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;

    const std::vector<std::uint8_t>& data() const { return data_; }
    void orphan() { device_ = nullptr; }
    UINT locks() const { return locks_; }
    DeviceImpl* device() const { return device_; }

private:
    ~VertexBufferImpl() override;

    DeviceImpl* device_;
    std::shared_ptr<DeviceShared> shared_;
    DWORD usage_;
    D3DPOOL pool_;
    std::vector<std::uint8_t> data_;
    UINT locks_ = 0;
    std::thread::id owner_;
};

// Whether the calling thread is the one that made the object.
inline bool same_thread(std::thread::id owner) { return std::this_thread::get_id() == owner; }

} // namespace d3d9_standin::detail
