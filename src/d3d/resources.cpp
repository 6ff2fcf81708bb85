/*
 * Wraps Direct3D 9 textures, vertex buffers and surfaces so that default-pool objects can be
 * dropped with release() and made again by restore() on the next use. A Resource lists itself in
 * its device's context for as long as it is attached. Textures are edited through a system-memory
 * copy, and dirty_ tells flush() that the device texture must be refreshed from it before drawing.
 */
#include "d3d/resources.h"

#include "d3d/Device.h"

#include <algorithm>
#include <cstring>

namespace orvex::g::d3d {

// ---- Resource ----

Resource::Resource(Device* device) {
    if (device) set_device(device);
}

Resource::~Resource() {
    // Leaving the list here keeps the context from holding a pointer to a destroyed resource.
    if (!device_) return;
    auto& list = device_->context().resources;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Resource::set_device(Device* device) {
    // A null device is ignored, so this call can move a resource to another device but not detach
    // it.
    if (device == device_ || !device) return;
    if (device_) {
        // The old object is released while device_ still names the device that made it.
        release();
        auto& list = device_->context().resources;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    device_ = device;
    device_->context().resources.push_back(this);
    on_attach();
}

ResourceD3D::~ResourceD3D() { drop_object(); }

void ResourceD3D::drop_object() {
    if (object_) object_->Release();
    // Clearing the pointer lets release(), free() and the destructors call this one after another
    // without a second Release.
    object_ = nullptr;
}

int pel_kind_of(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R8G8B8: return kind_rgb888;
    case D3DFMT_X8R8G8B8: return kind_rgbx8888;
    case D3DFMT_A8R8G8B8: return kind_rgba8888;
    case D3DFMT_R5G6B5: return kind_rgb565;
    case D3DFMT_X1R5G5B5: return kind_rgbx5551;
    case D3DFMT_A1R5G5B5: return kind_rgba5551;
    case D3DFMT_X4R4G4B4: return kind_rgbx4444;
    case D3DFMT_A4R4G4B4: return kind_rgba4444;
    case D3DFMT_P8: return kind_index8;
    // Formats without a case, D3DFMT_DXT1 for example, have no pixel kind here.
    default: return kind_none;
    }
}

// ---- Texture ----

Texture::Texture(Device* device) : BaseTexture(device) {}

Texture::~Texture() { free(); }

void Texture::create(int width, int height, D3DFORMAT format, int levels, D3DPOOL pool, DWORD usage, int filter,
                     const Palette* palette) {
    device_->adjust_texture_size(width, height);
    format = device_->format_equivalent(format, usage);
    // The old textures and palette number must go before the fields that name them are
    // overwritten.
    free();
    usage_ = usage;
    filter_ = filter;
    levels_ = levels;
    pool_ = pool;
    width_ = width;
    height_ = height;
    format_ = format;
    system_copy_ = nullptr;
    dirty_ = false;
    if (pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM) {
        IDirect3DTexture9* t = device_->create_direct3d_texture(width, height, levels, usage, format, pool);
        object_ = t;
        // One texture serves as both device object and system copy here. Each pointer needs its
        // own reference, because free() releases both.
        t->AddRef();
        system_copy_ = t;
    } else if (!(usage & D3DUSAGE_DEPTHSTENCIL)) {
        // Only the system copy is made now; the device texture waits for restore().
        system_copy_ = device_->create_direct3d_texture(width, height, levels, 0, format, D3DPOOL_SYSTEMMEM);
    }
    // A level count of 0 asks Direct3D for the full chain, so the real number is read back: 9 for
    // a 256 by 256 texture.
    levels_ = system_copy_ ? int(system_copy_->GetLevelCount()) : 1;
    if (format == D3DFMT_P8 && palette && palette->count() >= 1) {
        palette_ = *palette;
        PALETTEENTRY table[256];
        // Entries beyond the palette's count keep 0xFF in all their bytes; a 16-colour palette
        // sets only entries 0 to 15.
        std::memset(table, 0xFF, sizeof table);
        for (unsigned i = 0; i < palette_.count() && i < 256; ++i)
            palette_.rgb(reinterpret_cast<std::uint8_t*>(&table[i]), int(i));
        palette_number_ = device_->pal_add(table);
        // The format gets the address of the member copy, not of the caller's palette.
        pel_format_ = PelFmt(kind_index8, &palette_);
    } else {
        pel_format_ = PelFmt(pel_kind_of(format));
    }
}

void Texture::restore() {
    if (pool_ == D3DPOOL_MANAGED || object_ || !device_) return;
    object_ = device_->create_direct3d_texture(width_, height_, levels_, usage_, format_, pool_);
    flush();
}

void Texture::release() {
    if (pool_ != D3DPOOL_DEFAULT) return;
    drop_object();
    // The next device texture starts without these pixels, so the flush() in restore() has to
    // upload the system copy again.
    dirty_ = true;
}

void Texture::flush() {
    if (!system_copy_ || !dirty_) return;
    dirty_ = false;
    // UpdateTexture copies only regions marked dirty, so the whole texture is marked first.
    system_copy_->AddDirtyRect(nullptr);
    // A managed or system-memory texture is its own copy and needs no upload.
    if (static_cast<IUnknown*>(system_copy_) != object_ && object_)
        check_res(device_->device_p()->UpdateTexture(system_copy_, device_texture()));
}

void Texture::bind(int stage) {
    // The device texture must exist before flush() below, which clears dirty_ even when there is
    // nothing to upload to.
    restore();
    if (format_ == D3DFMT_P8) device_->set_current_palette(palette_number_);
    flush();
    if (device_->texture(stage) != device_texture()) device_->set_texture(stage, device_texture());
}

std::int64_t Texture::memory_size() const {
    IDirect3DTexture9* t = device_texture();
    if (!t) return 0;
    std::int64_t total = 0;
    for (DWORD i = 0; i < t->GetLevelCount(); ++i) {
        D3DSURFACE_DESC desc;
        check_res(t->GetLevelDesc(UINT(i), &desc));
        // At 4 bytes a pixel, a 256 by 256 texture with two levels adds 262144 and 65536.
        total += std::int64_t(n_bytes(desc.Format)) * desc.Width * desc.Height;
    }
    return total;
}

std::unique_ptr<Surface> Texture::surface(int level) {
    IDirect3DSurface9* s = nullptr;
    // GetSurfaceLevel adds a reference that the returned Surface gives back in its destructor. The
    // texture must have a system copy, and changes made through the surface reach a separate
    // device texture only once dirty_ is set.
    check_res(system_copy_->GetSurfaceLevel(UINT(level), &s));
    return std::make_unique<Surface>(s, &pel_format_);
}

void Texture::generate_mips() {
    const bool compressed = format_ == D3DFMT_DXT1 || format_ == D3DFMT_DXT2 || format_ == D3DFMT_DXT3 ||
                            format_ == D3DFMT_DXT4 || format_ == D3DFMT_DXT5;
    if (levels_ < 2 || compressed || !system_copy_) return;
    std::unique_ptr<Surface> previous = surface(0);
    int w = width_, h = height_;
    for (int level = 1; level < levels_; ++level) {
        // Each level is scaled from the one before, and a side stops at 1 while the other goes on
        // halving: 64 by 16 reaches 4 by 1, then 2 by 1.
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        std::unique_ptr<Surface> next = surface(level);
        next->assign_scaled(*previous, w, h, filter_);
        previous = std::move(next);
    }
    dirty_ = true;
    system_copy_->AddDirtyRect(nullptr);
}

void Texture::free() {
    drop_object();
    // This gives back the system copy's own reference, separate from the one drop_object()
    // released.
    if (system_copy_) system_copy_->Release();
    system_copy_ = nullptr;
    if (palette_number_ >= 0 && device_) device_->pal_release(palette_number_);
    palette_number_ = -1;
}

// ---- VertexBuffer ----

VertexBuffer::VertexBuffer(Device* device) : ResourceD3D(device) {}

// release() drops only default-pool buffers; the base destructor drops the others.
VertexBuffer::~VertexBuffer() { release(); }

void VertexBuffer::create(int size, DWORD usage, D3DPOOL pool) {
    // The size is rounded up to a multiple of 32: 100 becomes 128, and 128 stays 128. The buffer
    // itself is made by the first restore().
    size_ = ((size - 1) | 31) + 1;
    usage_ = usage;
    pool_ = pool;
    used_ = 0;
}

void VertexBuffer::restore() {
    if (object_ || !device_) return;
    object_ = device_->create_vertex_buffer(size_, usage_, 0, pool_);
}

void VertexBuffer::release() {
    if (object_ && pool_ == D3DPOOL_DEFAULT) drop_object();
}

void VertexBuffer::bind(int stride, int offset) {
    restore();
    device_->set_stream_source_if_changed(0, this, stride, offset);
}

void* VertexBuffer::lock(int offset, int size, DWORD flags) {
    restore();
    void* data = nullptr;
    check_res(buffer()->Lock(UINT(offset), UINT(size), &data, flags));
    ++locks_;
    // Appending callers can continue from used_: a lock at offset 256 for 64 bytes leaves it at
    // 320.
    if (flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) used_ = offset + size;
    return data;
}

void VertexBuffer::unlock() {
    check_res(buffer()->Unlock());
    --locks_;
}

// ---- Surface ----

Surface::Surface(IDirect3DSurface9* surface, const PelFmt* format) : surface_(surface) {
    if (surface_) {
        D3DSURFACE_DESC desc;
        check_res(surface_->GetDesc(&desc));
        width_ = int(desc.Width);
        height_ = int(desc.Height);
        d3d_format_ = desc.Format;
        usage_ = desc.Usage;
    }
    format_ = format ? *format : PelFmt(pel_kind_of(d3d_format_));
}

Surface::~Surface() {
    if (surface_) surface_->Release();
}

std::unique_ptr<Image> Surface::clone() { throw Exception("NOT IMPLEMENTED"); }

void Surface::lock(Lock& lock, const math::Rect2* rect, int mode) {
    if (!surface_) return;
    DWORD flags = 0;
    // Direct3D allows the discard flag only on dynamic resources, so other surfaces are locked
    // with no flags.
    if (mode == lock_write_all) flags = (usage_ & D3DUSAGE_DYNAMIC) ? D3DLOCK_DISCARD : 0;
    else if (mode == lock_read_only) flags = D3DLOCK_READONLY;
    const math::Rect2 r = rect ? *rect : math::Rect2(0, 0, width_, height_);
    RECT d3d_rect{r.left, r.top, r.right, r.bottom};
    D3DLOCKED_RECT locked;
    check_res(surface_->LockRect(&locked, rect ? &d3d_rect : nullptr, flags));
    lock.left = r.left;
    lock.top = r.top;
    lock.right = r.right;
    lock.bottom = r.bottom;
    // With a rectangle given, bits points at its top left pixel, not at the surface's.
    lock.bits = static_cast<std::uint8_t*>(locked.pBits);
    lock.pitch = locked.Pitch;
}

void Surface::unlock(Lock&) {
    if (surface_) check_res(surface_->UnlockRect());
}

} // namespace orvex::g::d3d
