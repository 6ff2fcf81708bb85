// Objects in video memory registered with the device, and a Direct3D
// surface seen as a software image.
#pragma once

#include <m/g/raster/image.h>

#include <d3d9.h>

#include <cstdint>
#include <memory>

namespace orvex::g::d3d {

class Device;

class Resource {
public:
    explicit Resource(Device* device = nullptr);
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;
    // Leaves the device's list (without release).
    virtual ~Resource();
    // Recreates a missing Direct3D object.
    virtual void restore() {}
    // Frees a default-pool Direct3D object.
    virtual void release() {}
    virtual void on_attach() {}
    virtual void reserved() {}

    // Moves the resource to a device (releasing it from the old one).
    void set_device(Device* device);
    Device* device() const { return device_; }
    // The device was freed: the resource stays, unregistered.
    void detach() { device_ = nullptr; }

protected:
    Device* device_ = nullptr;
};

// A resource wrapping one owned Direct3D object.
class ResourceD3D : public Resource {
public:
    using Resource::Resource;
    ~ResourceD3D() override;

protected:
    // Releases the object and clears it.
    void drop_object();
    IUnknown* object_ = nullptr;
};

class BaseTexture : public ResourceD3D {
public:
    using ResourceD3D::ResourceD3D;
    virtual void bind(int stage) = 0;
    virtual std::int64_t memory_size() const { return 0; }
};

// The pixel kind of a Direct3D format (0 without one).
int pel_kind_of(D3DFORMAT format);

class Surface;

class Texture : public BaseTexture {
public:
    explicit Texture(Device* device);
    ~Texture() override;

    void create(int width, int height, D3DFORMAT format, int levels, D3DPOOL pool, DWORD usage, int filter,
                const Palette* palette);
    void restore() override;
    void release() override;
    void bind(int stage) override;
    std::int64_t memory_size() const override;

    // The level of the system copy, carrying the texture's pixel format.
    std::unique_ptr<Surface> surface(int level);
    void generate_mips();
    // Uploads pending changes of the system copy.
    void flush();
    // Releases both Direct3D textures and the palette number.
    void free();

    IDirect3DTexture9* device_texture() const { return static_cast<IDirect3DTexture9*>(object_); }
    IDirect3DTexture9* system_copy() const { return system_copy_; }
    int palette_number() const { return palette_number_; }
    int levels() const { return levels_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const PelFmt& pel_format() const { return pel_format_; }
    D3DFORMAT format() const { return format_; }
    D3DPOOL pool() const { return pool_; }
    DWORD usage() const { return usage_; }
    int filter() const { return filter_; }
    bool dirty() const { return dirty_; }
    void mark_dirty() { dirty_ = true; }

private:
    IDirect3DTexture9* system_copy_ = nullptr;
    int palette_number_ = -1;
    int levels_ = 0;
    int width_ = 0;
    int height_ = 0;
    PelFmt pel_format_;
    D3DFORMAT format_ = D3DFMT_UNKNOWN;
    Palette palette_;
    D3DPOOL pool_ = D3DPOOL_SYSTEMMEM;
    DWORD usage_ = 0;
    int filter_ = 0;
    bool dirty_ = false;
};

class VertexBuffer : public ResourceD3D {
public:
    explicit VertexBuffer(Device* device);
    ~VertexBuffer() override;

    // Records the size (rounded up to a multiple of 32), usage and pool; the
    // Direct3D buffer is made on first use.
    void create(int size, DWORD usage, D3DPOOL pool);
    void restore() override;
    void release() override;
    void bind(int stride, int offset);
    void* lock(int offset, int size, DWORD flags);
    void unlock();
    // The next writer starts again with a discarding lock.
    void mark_full() { used_ = size_; }

    IDirect3DVertexBuffer9* buffer() const { return static_cast<IDirect3DVertexBuffer9*>(object_); }
    int size() const { return size_; }
    int used() const { return used_; }
    int lock_count() const { return locks_; }
    DWORD usage() const { return usage_; }
    D3DPOOL pool() const { return pool_; }

private:
    int used_ = 0;
    DWORD usage_ = 0;
    D3DPOOL pool_ = D3DPOOL_DEFAULT;
    int size_ = 0;
    int locks_ = 0;
};

// A Direct3D surface as a software image: raster operations run on its locks.
class Surface : public Image {
public:
    // Takes over the reference; the pixel format is the given one or the
    // kind of the surface's format.
    Surface(IDirect3DSurface9* surface, const PelFmt* format);
    ~Surface() override;

    std::unique_ptr<Image> clone() override;
    void allocate() override {}
    void release() override {}
    void lock(Lock& lock, const math::Rect2* rect, int mode) override;
    void unlock(Lock& lock) override;

    IDirect3DSurface9* surface() const { return surface_; }
    D3DFORMAT d3d_format() const { return d3d_format_; }
    DWORD usage() const { return usage_; }

private:
    IDirect3DSurface9* surface_;
    D3DFORMAT d3d_format_ = D3DFMT_UNKNOWN;
    DWORD usage_ = 0;
};

} // namespace orvex::g::d3d
