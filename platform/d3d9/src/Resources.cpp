// Textures with their CPU copies and GL storage, their surfaces, and vertex
// buffers.

#include "Device.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace d3d9_standin::detail {

namespace {

// Backs Direct3D 9 textures, surfaces and vertex buffers with plain memory and GL objects. An
// ordinary texture keeps its pixels in CPU memory: a lock hands out a pointer into them, the
// unlock marks the level dirty, and gl_texture() uploads dirty levels when the GL name is next
// asked for. A render target has no CPU copy, so its locks read pixels into a staging buffer and
// write them back on unlock. Surfaces are views of one level that forward to their texture and
// keep it alive. The mutex in DeviceShared guards the registry of live objects, the default-pool
// count and the lists of GL names awaiting deletion.
struct GLFormat {
    GLint internal;
    GLenum format, type;
};

// The 32-bit formats leave the driver to choose its storage (an unsized
// internal format): it takes the data's B, G, R, A order, so uploads and
// reads are copies where a sized RGBA8 would reorder every pixel. X8R8G8B8
// alpha is 1 all the same: sampling swizzles it in, and its render targets
// hold 1 there (see TextureImpl::fill_alpha).
GLFormat gl_format(D3DFORMAT f) {
    switch (f) {
    case D3DFMT_A8R8G8B8: return {GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case D3DFMT_X8R8G8B8: return {GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    // Packed this way, blue takes the lowest four bits and alpha the highest, as in Direct3D's
    // 16-bit word: 0xF00A is alpha 15, red 0, green 0, blue 10.
    case D3DFMT_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    // Every format not named above is laid out as 16-bit 5-6-5, so a further format needs a case
    // of its own here.
    default: return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    }
}

// Right and bottom are exclusive, and empty rectangles pass, so callers must cope with zero width
// or height. On a 4x4 level {0,0,4,4} and {4,4,4,4} are valid, while {0,0,5,4} is not.
bool valid_rect(const RECT& r, const Level& l) {
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= LONG(l.width) &&
           r.bottom <= LONG(l.height);
}

// What a texture's own clears change of the GL state, put back when done:
// they may run while a draw binds textures.
class KeptClearState {
public:
    KeptClearState() {
        scissor_ = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_SCISSOR_BOX, box_);
        // Draw and read bindings are saved apart because framebuffer() binds GL_FRAMEBUFFER, which
        // replaces both at once.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_fbo_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_fbo_);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        glGetBooleanv(GL_COLOR_WRITEMASK, mask_);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, colour_);
    }
    KeptClearState(const KeptClearState&) = delete;
    KeptClearState& operator=(const KeptClearState&) = delete;
    ~KeptClearState() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw_fbo_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read_fbo_));
        glBindTexture(GL_TEXTURE_2D, GLuint(texture_));
        glScissor(box_[0], box_[1], box_[2], box_[3]);
        if (scissor_) glEnable(GL_SCISSOR_TEST);
        else glDisable(GL_SCISSOR_TEST);
        glColorMask(mask_[0], mask_[1], mask_[2], mask_[3]);
        glClearColor(colour_[0], colour_[1], colour_[2], colour_[3]);
    }

private:
    GLboolean scissor_ = GL_FALSE, mask_[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint box_[4] = {0, 0, 0, 0}, draw_fbo_ = 0, read_fbo_ = 0, texture_ = 0;
    GLfloat colour_[4] = {0, 0, 0, 0};
};

} // namespace

// ---- Texture ----

TextureImpl::TextureImpl(DeviceImpl* device, std::shared_ptr<DeviceShared> shared, UINT width, UINT height,
                         UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, bool back_buffer)
    : device_(device), shared_(std::move(shared)), usage_(usage), format_(format), pool_(pool),
      back_buffer_(back_buffer), bytes_(stored_format_bytes(format)), owner_(device->owner()) {
    levels_.resize(levels);
    surfaces_.assign(levels, nullptr);
    UINT w = width, h = height;
    // Each level halves the one before and stops at 1 in either direction: 8x2 gives 8x2, 4x1,
    // 2x1, 1x1.
    for (Level& l : levels_) {
        l.width = w;
        l.height = h;
        // A render target's pixels live in GL alone. Its empty cpu vector is also what keeps its
        // levels from being marked dirty elsewhere.
        if (!is_render_target()) l.cpu.resize(std::size_t(w) * h * std::size_t(bytes_));
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // The number tells the kind of object in the registry: 0 for textures, 1 for vertex buffers, 2
    // for surfaces.
    shared_->live.emplace(this, 0);
    // The destructor tests the same condition, and the two must stay alike or the count drifts.
    // Back buffers are left out of it.
    if (pool_ == D3DPOOL_DEFAULT && !back_buffer_) ++shared_->default_pool_objects;
}

TextureImpl::~TextureImpl() {
    std::vector<unsigned> framebuffers;
    for (Level& l : levels_)
        if (l.fbo) framebuffers.push_back(l.fbo);
    bool delete_here = false;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->live.erase(this);
        if (pool_ == D3DPOOL_DEFAULT && !back_buffer_) --shared_->default_pool_objects;
        // After orphan() device_ is null and the GL names have already been handed over, so
        // nothing is left to delete here.
        if (shared_->device_alive && device_) {
            delete_here = same_thread(owner_);
            if (!delete_here) {
                // Released on another thread: the main thread deletes the names.
                if (texture_) shared_->dead_textures.push_back(texture_);
                shared_->dead_framebuffers.insert(shared_->dead_framebuffers.end(), framebuffers.begin(),
                                                  framebuffers.end());
                // Set after the lists are filled, so a thread that sees the flag with an acquire
                // load also sees the names.
                shared_->has_dead.store(true, std::memory_order_release);
            }
        }
    }
    // The GL calls wait until the mutex is released and run on the owner's thread alone, as a GL
    // context is current on one thread at a time.
    if (delete_here && device_->make_current()) {
        if (!framebuffers.empty()) glDeleteFramebuffers(GLsizei(framebuffers.size()), framebuffers.data());
        if (texture_) glDeleteTextures(1, &texture_);
    }
}

// Cuts the texture loose from its device: the GL names move to the shared lists and the CPU copies
// stay lockable. It takes no lock itself, although the destructor fills the same lists under the
// mutex. From here on gl_texture() returns 0, so locking a render target fails.
void TextureImpl::orphan(DeviceShared& shared) {
    if (texture_) shared.dead_textures.push_back(texture_);
    for (Level& l : levels_) {
        if (l.fbo) shared.dead_framebuffers.push_back(l.fbo);
        l.fbo = 0;
        l.dirty = !l.cpu.empty();
    }
    texture_ = 0;
    device_ = nullptr;
}

HRESULT TextureImpl::GetDevice(IDirect3DDevice9** device) {
    count(Method::GetDevice);
    if (!device || !device_) return invalid(Method::GetDevice, "texture without device");
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

D3DRESOURCETYPE TextureImpl::GetType() {
    count(Method::GetType);
    return D3DRTYPE_TEXTURE;
}

DWORD TextureImpl::GetLevelCount() {
    count(Method::GetLevelCount);
    return DWORD(levels_.size());
}

// Does not check the level: GetLevelDesc does so first, and a surface passes the level it was made
// for.
void TextureImpl::describe(UINT level, D3DSURFACE_DESC* desc) const {
    desc->Format = format_;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage_;
    desc->Pool = pool_;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->MultiSampleQuality = 0;
    desc->Width = levels_[level].width;
    desc->Height = levels_[level].height;
}

HRESULT TextureImpl::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    count(Method::GetLevelDesc);
    if (level >= levels_.size() || !desc) return invalid(Method::GetLevelDesc, "no such level");
    describe(level, desc);
    return D3D_OK;
}

SurfaceImpl* TextureImpl::acquire_surface(UINT level) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        // A surface whose count has reached zero can still sit in the slot until its destructor
        // clears it. try_add_ref() then refuses, and a new surface is made instead of reviving the
        // dying one.
        if (surfaces_[level] && surfaces_[level]->try_add_ref()) return surfaces_[level];
    }
    // Built outside the lock because the SurfaceImpl constructor takes the same mutex, which is
    // not recursive; holding it here would deadlock.
    auto* s = new SurfaceImpl(this, shared_, level);
    std::lock_guard<std::mutex> lock(shared_->mutex);
    surfaces_[level] = s;
    return s;
}

void TextureImpl::surface_gone(SurfaceImpl* surface, UINT level) {
    // The slot may already hold a newer surface for this level, so it is cleared only if it still
    // names the one going away. ~SurfaceImpl calls this with the mutex held.
    if (surfaces_[level] == surface) surfaces_[level] = nullptr;
}

HRESULT TextureImpl::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    count(Method::GetSurfaceLevel);
    if (!same_thread(owner_)) return invalid(Method::GetSurfaceLevel, "called off the main thread");
    if (level >= levels_.size() || !surface) return invalid(Method::GetSurfaceLevel, "no such level");
    *surface = acquire_surface(level);
    return D3D_OK;
}

HRESULT TextureImpl::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    count(Method::TextureLockRect);
    return lock_level(Method::TextureLockRect, level, locked, rect, flags);
}

HRESULT TextureImpl::UnlockRect(UINT level) {
    count(Method::TextureUnlockRect);
    return unlock_level(Method::TextureUnlockRect, level);
}

// Serves both texture and surface locks, so a level locked through one counts as locked for the
// other. All checks come before any state changes, and a failed lock leaves the level unlocked.
HRESULT TextureImpl::lock_level(Method method, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (!same_thread(owner_)) return invalid(method, "called off the main thread");
    if (level >= levels_.size() || !locked) return invalid(method, "no such level");
    Level& l = levels_[level];
    if (l.locked) return invalid(method, "level already locked");
    RECT r = rect ? *rect : RECT{0, 0, LONG(l.width), LONG(l.height)};
    if (!valid_rect(r, l)) return invalid(method, "lock outside the surface");
    if (pool_ == D3DPOOL_DEFAULT && !is_render_target() && !(usage_ & D3DUSAGE_DYNAMIC))
        return invalid(method, "default-pool texture is not dynamic");
    if (device_) device_->flush();
    if (is_render_target()) {
        if (!device_ || !device_->make_current() || !framebuffer(level)) return invalid(method, "released object");
        const int pitch = int(r.right - r.left) * bytes_;
        // Staging holds just the locked rectangle, tightly packed: 10 pixels of a 32-bit format
        // give a pitch of 40, whatever the level's width.
        l.staging.assign(std::size_t(pitch) * std::size_t(r.bottom - r.top), 0);
        // A discarding lock skips the slow read from GL and hands out zeros. The unlock writes the
        // whole rectangle back, so pixels the caller leaves alone become zero.
        if (!(flags & D3DLOCK_DISCARD) && pitch > 0) read_level(level, r, l.staging.data(), pitch);
        locked->pBits = l.staging.data();
        locked->Pitch = pitch;
    } else {
        const int pitch = int(l.width) * bytes_;
        // The pointer goes straight into the level's own memory, so the pitch is that of the full
        // level. With 64 pixels of 4 bytes the pitch is 256, and a rectangle at left 8, top 2
        // starts at byte 2 * 256 + 8 * 4 = 544.
        locked->pBits = l.cpu.data() + std::size_t(r.top) * pitch + std::size_t(r.left) * bytes_;
        locked->Pitch = pitch;
    }
    l.locked = true;
    l.lock_flags = flags;
    l.lock_rect = r;
    return D3D_OK;
}

HRESULT TextureImpl::unlock_level(Method method, UINT level) {
    if (!same_thread(owner_)) return invalid(method, "called off the main thread");
    if (level >= levels_.size() || !levels_[level].locked) return invalid(method, "level not locked");
    Level& l = levels_[level];
    l.locked = false;
    // A read-only lock promises no changes, so neither an upload nor a write back to GL is needed.
    if (l.lock_flags & D3DLOCK_READONLY) return D3D_OK;
    if (is_render_target()) {
        const int pitch = int(l.lock_rect.right - l.lock_rect.left) * bytes_;
        if (pitch > 0) write_level(level, l.lock_rect, l.staging.data(), pitch);
        l.staging.clear();
    } else {
        // Marks the level as a whole, whatever rectangle was locked, since upload() sends full
        // levels.
        l.dirty = true;
    }
    return D3D_OK;
}

HRESULT TextureImpl::AddDirtyRect(const RECT* rect) {
    count(Method::AddDirtyRect);
    if (rect && !valid_rect(*rect, levels_[0])) return invalid(Method::AddDirtyRect, "rectangle outside the texture");
    if (device_) device_->flush();
    // The rectangle is checked but not stored: every level with a CPU copy is uploaded again in
    // full.
    for (Level& l : levels_)
        if (!l.cpu.empty()) l.dirty = true;
    return D3D_OK;
}

// Creates the GL texture on first use and brings it up to date on every call; 0 means there is no
// device or its context can't be made current. The texture is not necessarily left bound, so
// callers bind the returned name themselves.
unsigned TextureImpl::gl_texture() {
    if (!device_ || !device_->make_current()) return 0;
    const GLFormat f = gl_format(format_);
    if (!texture_) {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        for (UINT i = 0; i < levels_.size(); ++i) {
            glTexImage2D(GL_TEXTURE_2D, GLint(i), f.internal, GLsizei(levels_[i].width), GLsizei(levels_[i].height), 0,
                         f.format, f.type, nullptr);
            levels_[i].dirty = !levels_[i].cpu.empty();
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        // GL's default maximum level is 1000, and a chain that ends before 1x1 would then be
        // incomplete for mipmapped sampling. Three levels give a maximum of 2.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels_.size()) - 1);
        if (alpha_is_one()) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        // Reaches framebuffer(), which calls gl_texture() again. That inner call finds texture_
        // set and no dirty levels, so it returns at once; texture_ must therefore be assigned
        // before this point.
        if (is_render_target()) clear_new_levels();
    }
    for (UINT i = 0; i < levels_.size(); ++i)
        if (levels_[i].dirty) upload(i);
    return texture_;
}

// A new render target starts black, as Direct3D's do in practice: each level
// is cleared through a framebuffer of its own (the driver fills it where it
// draws), or zeroed by an upload where the format cannot be drawn to.
void TextureImpl::clear_new_levels() {
    const GLFormat f = gl_format(format_);
    const KeptClearState kept;
    // Scissor and colour mask both limit glClear, so a setting left over from drawing would leave
    // part of the level uncleared.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, alpha_is_one() ? 1.0f : 0.0f);
    for (UINT i = 0; i < levels_.size(); ++i) {
        if (const unsigned fbo = framebuffer(i)) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glClear(GL_COLOR_BUFFER_BIT);
            continue;
        }
        std::vector<std::uint8_t> zero(std::size_t(levels_[i].width) * levels_[i].height * bytes_, 0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexSubImage2D(GL_TEXTURE_2D, GLint(i), 0, 0, GLsizei(levels_[i].width), GLsizei(levels_[i].height),
                        f.format, f.type, zero.data());
    }
}

// Puts alpha 1 into a rectangle of a render target's level after a copy or
// a write brought other alpha in; the GL state is kept.
void TextureImpl::fill_alpha(UINT level, const RECT& r) {
    if (!is_render_target() || r.left >= r.right || r.top >= r.bottom) return;
    // Taken before framebuffer(), which may bind a newly made framebuffer; saved later, the wrong
    // binding would be restored.
    const KeptClearState kept;
    const unsigned fbo = framebuffer(level);
    if (!fbo) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glEnable(GL_SCISSOR_TEST);
    // No vertical flip: row 0 of the texture is the top row as uploaded, so Direct3D's top serves
    // as GL's y here and in the reads and writes.
    glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // With the colour channels masked off, the clear changes alpha and leaves the picture alone.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void TextureImpl::upload(UINT level) {
    Level& l = levels_[level];
    const GLFormat f = gl_format(format_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Rows are packed without padding. A 16-bit level 3 pixels wide has 6-byte rows, where GL's
    // default alignment of 4 would step 8 bytes and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(l.width), GLsizei(l.height), f.format, f.type,
                    l.cpu.data());
    l.dirty = false;
}

// Returns the level's framebuffer, made on first use, or 0 if it can't be had. It is bound only in
// the call that creates it, so callers must bind the result. A failure is not remembered: the next
// call tries, and logs, again.
unsigned TextureImpl::framebuffer(UINT level) {
    if (!gl_texture()) return 0;
    Level& l = levels_[level];
    if (!l.fbo) {
        glGenFramebuffers(1, &l.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, l.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, GLint(level));
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log_fault("framebuffer of a " + std::string(format_short_name(format_)) + " texture is incomplete");
            glDeleteFramebuffers(1, &l.fbo);
            l.fbo = 0;
        }
    }
    return l.fbo;
}

// Copies rows into a level; pitch is in bytes, and the caller must have checked that the rectangle
// fits. Ordinary textures take the rows in CPU memory for a later upload, while render targets
// take them in GL at once.
void TextureImpl::write_level(UINT level, const RECT& r, const std::uint8_t* src, int pitch) {
    Level& l = levels_[level];
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    if (!is_render_target()) {
        const int dpitch = int(l.width) * bytes_;
        for (LONG y = 0; y < h; ++y)
            std::memcpy(l.cpu.data() + std::size_t(r.top + y) * dpitch + std::size_t(r.left) * bytes_,
                        src + std::size_t(y) * pitch, std::size_t(w) * bytes_);
        l.dirty = true;
        return;
    }
    if (!gl_texture()) return;
    const GLFormat f = gl_format(format_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL counts row length in pixels, so the pitch must be a whole number of them: 256 bytes at 4
    // bytes each give 64.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / bytes_);
    glTexSubImage2D(GL_TEXTURE_2D, GLint(level), r.left, r.top, w, h, f.format, f.type, src);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The source's unused byte lands in the alpha channel, so alpha is set back to 1 over the same
    // rectangle.
    if (alpha_is_one()) fill_alpha(level, r);
}

void TextureImpl::read_level(UINT level, const RECT& r, std::uint8_t* dst, int pitch) {
    Level& l = levels_[level];
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    if (!is_render_target()) {
        const int spitch = int(l.width) * bytes_;
        for (LONG y = 0; y < h; ++y)
            std::memcpy(dst + std::size_t(y) * pitch,
                        l.cpu.data() + std::size_t(r.top + y) * spitch + std::size_t(r.left) * bytes_,
                        std::size_t(w) * bytes_);
        return;
    }
    // On failure dst is left as it was; lock_level() has zeroed its staging buffer beforehand, so
    // the caller then sees zeros.
    if (!framebuffer(level)) return;
    const GLFormat f = gl_format(format_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, l.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, pitch / bytes_);
    glReadPixels(r.left, r.top, w, h, f.format, f.type, dst);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

// ---- Surface ----

SurfaceImpl::SurfaceImpl(TextureImpl* texture, std::shared_ptr<DeviceShared> shared, UINT level)
    : texture_(texture), shared_(std::move(shared)), level_(level) {
    // The surface holds a reference on its texture, so texture_ stays valid for the surface's
    // whole life.
    texture_->add_ref();
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->live.emplace(this, 2);
}

SurfaceImpl::~SurfaceImpl() {
    {
        // Leaving the registry and clearing the texture's slot happen under one lock, so
        // acquire_surface() can't pick up a pointer to a surface already destroyed.
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->live.erase(this);
        texture_->surface_gone(this, level_);
    }
    // Comes last and outside the lock: this may drop the texture's final reference, and its
    // destructor takes the same mutex.
    texture_->release();
}

HRESULT SurfaceImpl::GetDevice(IDirect3DDevice9** device) {
    count(Method::GetDevice);
    // The device is asked of the texture each time, so a surface loses it as soon as its texture
    // is orphaned.
    if (!device || !texture_->device()) return invalid(Method::GetDevice, "surface without device");
    texture_->device()->AddRef();
    *device = texture_->device();
    return D3D_OK;
}

D3DRESOURCETYPE SurfaceImpl::GetType() {
    count(Method::GetType);
    return D3DRTYPE_SURFACE;
}

HRESULT SurfaceImpl::GetDesc(D3DSURFACE_DESC* desc) {
    count(Method::GetDesc);
    if (!desc) return invalid(Method::GetDesc, "null description");
    texture_->describe(level_, desc);
    return D3D_OK;
}

HRESULT SurfaceImpl::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    count(Method::SurfaceLockRect);
    return texture_->lock_level(Method::SurfaceLockRect, level_, locked, rect, flags);
}

HRESULT SurfaceImpl::UnlockRect() {
    count(Method::SurfaceUnlockRect);
    return texture_->unlock_level(Method::SurfaceUnlockRect, level_);
}

// ---- Vertex buffer ----

VertexBufferImpl::VertexBufferImpl(DeviceImpl* device, std::shared_ptr<DeviceShared> shared, UINT length,
                                   DWORD usage, DWORD, D3DPOOL pool)
    : device_(device), shared_(std::move(shared)), usage_(usage), pool_(pool), data_(length, 0),
      owner_(device->owner()) {
    // The buffer is zeroed memory with no GL object behind it, which is why its destructor needs
    // neither a context nor the owner's thread.
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->live.emplace(this, 1);
    if (pool_ == D3DPOOL_DEFAULT) ++shared_->default_pool_objects;
}

VertexBufferImpl::~VertexBufferImpl() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->live.erase(this);
    if (pool_ == D3DPOOL_DEFAULT) --shared_->default_pool_objects;
}

HRESULT VertexBufferImpl::GetDevice(IDirect3DDevice9** device) {
    count(Method::GetDevice);
    if (!device || !device_) return invalid(Method::GetDevice, "buffer without device");
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

D3DRESOURCETYPE VertexBufferImpl::GetType() {
    count(Method::GetType);
    return D3DRTYPE_VERTEXBUFFER;
}

HRESULT VertexBufferImpl::Lock(UINT offset, UINT size, void** data, DWORD) {
    count(Method::Lock);
    if (!same_thread(owner_)) return invalid(Method::Lock, "called off the main thread");
    if (!data) return invalid(Method::Lock, "null pointer");
    // In a 100-byte buffer, offset 60 takes size 40 but not 41. Size 0 skips the length test, and
    // an offset equal to the buffer's length is allowed.
    if (offset > data_.size() || (size == 0 ? false : std::size_t(offset) + size > data_.size()))
        return invalid(Method::Lock, "lock past the buffer");
    // Draws copy their vertices, so a discarding or non-overwriting lock
    // may hand out the same memory.
    *data = data_.data() + offset;
    // Locks are counted, so a buffer can be locked again while locked, unlike a texture level;
    // each needs its own Unlock().
    ++locks_;
    return D3D_OK;
}

HRESULT VertexBufferImpl::Unlock() {
    count(Method::Unlock);
    if (!same_thread(owner_)) return invalid(Method::Unlock, "called off the main thread");
    if (locks_ == 0) return invalid(Method::Unlock, "buffer not locked");
    --locks_;
    return D3D_OK;
}

} // namespace d3d9_standin::detail
