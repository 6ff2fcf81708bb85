// The hardware images: their drawing slots go to the 3D interface.
#include "d3d/framework/D3DImage.h"

#include "d3d/framework/TextureData.h"

#include "sexy/Graphics.h"
#include "sexy/SexyAppBase.h"

#include <m/clock.h>
#include <m/log.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <mutex>
#include <set>

namespace Sexy {

namespace d3d = orvex::g::d3d;

namespace {

// Every hardware memory image alive, so a departing interface can be forgotten.
std::mutex& live_mutex() {
    // A function-local static is built on first use, so an image constructed during static
    // initialisation of another source file still finds a ready mutex.
    static std::mutex m;
    return m;
}

// Touch this set only while holding live_mutex(), as the constructor, the destructor and
// forget_interface do. It holds plain pointers and owns none of the images.
std::set<D3DImage*>& live_images() {
    static std::set<D3DImage*> images;
    return images;
}

// A sub-image draws from its root: the source rectangle moves by the offsets.
Image* root_source(Image* src, Rect& rect) {
    // Offsets add up level by level for nested sub-images. With a sub-image at (32, 16) inside its
    // root, a source rectangle starting at (4, 4) ends up at (36, 20); its width and height stay
    // the same. A null source comes back as null.
    while (src && src->mParent) {
        rect.mX += src->mOffsetX;
        rect.mY += src->mOffsetY;
        src = src->mParent.get();
    }
    return src;
}

// A one-level render-target texture in the default pool; null when it
// cannot be made.
IDirect3DTexture9* make_render_target(D3DInterface& iface, int width, int height, D3DFORMAT format) {
    // A zero or negative size counts as "cannot be made", so the device is never asked for it. The
    // caller owns the texture it gets and has to Release it.
    if (width <= 0 || height <= 0) return nullptr;
    try {
        // Direct3D 9 accepts render-target usage only in the default pool. Such a texture does not
        // survive a device reset, which is why the owners below can release theirs and make it
        // again on demand.
        return iface.device().create_direct3d_texture(width, height, 1, D3DUSAGE_RENDERTARGET, format,
                                                      D3DPOOL_DEFAULT);
    } catch (const orvex::Exception&) {
        return nullptr;
    }
}

// The drawing slots both the hardware memory image and the screen share.
struct Hardware {
    // Both pointers are borrowed. The slot macros build a Hardware as a temporary for one call,
    // after checking that the interface has a device, so nothing here checks iface again.
    D3DInterface* iface;
    Image* dest;

    Graphics* g() const { return dest->GetGraphics(); }

    // Clips against the destination bounds before drawing, then moves the source start by the
    // amount cut off. A 64x64 source at x = -10, y = 0 on an 800x600 image gives d = (0, 0, 54,
    // 64) and s = (10, 0, 54, 64).
    void blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int mode) const {
        const Rect d = Rect(x, y, srcRect.mWidth, srcRect.mHeight).Intersection(Rect(0, 0, dest->mWidth, dest->mHeight));
        if (d.IsEmpty() || !src) return;
        Rect s(srcRect.mX + (d.mX - x), srcRect.mY + (d.mY - y), d.mWidth, d.mHeight);
        Image* root = root_source(src, s);
        root->mDrawn = true;
        iface->draw_image(root, float(d.mX), float(d.mY), s, color, mode, g(), false);
    }

    // Works out the visible part only to choose a path: nothing visible draws nothing, a fully
    // visible picture takes the plain call, and a partly visible one takes the clipped call.
    void blt_f(Image* src, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
               int mode) const {
        if (!src) return;
        const float l = std::max(x, float(clip.mX)), t = std::max(y, float(clip.mY));
        const float r = std::min(x + float(srcRect.mWidth), float(clip.Right()));
        const float b = std::min(y + float(srcRect.mHeight), float(clip.Bottom()));
        if (r <= l || b <= t) return;
        Rect s = srcRect;
        Image* root = root_source(src, s);
        root->mDrawn = true;
        // The comparison is exact, so the plain path runs only when clipping removes nothing. At x
        // = 10 with width 20 and a clip ending at 25, the visible width is 15 and the clipped call
        // is used; it gets the full position, source and clip, not the reduced edges.
        if (l == x && t == y && r - l == float(srcRect.mWidth) && b - t == float(srcRect.mHeight))
            iface->draw_image(root, x, y, s, color, mode, g(), true);
        else
            iface->draw_image_clipped(root, x, y, s, clip, color, mode, g());
    }

    // Does no clipping of its own: the clip rectangle goes on to the interface, since the area
    // covered depends on the angle and the centre.
    void blt_rotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                     int mode, double angle, float cx, float cy) const {
        if (!src) return;
        Rect s = srcRect;
        Image* root = root_source(src, s);
        root->mDrawn = true;
        iface->draw_image_rotated(root, x, y, clip, color, mode, angle, cx, cy, s, g());
    }

    // Serves StretchBlt and StretchBltMirror alike; the mirror flag is all that differs between
    // the two.
    void stretch(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip, const Color& color,
                 int mode, bool fast, bool mirror) const {
        if (!src) return;
        Rect s = srcRect;
        Image* root = root_source(src, s);
        root->mDrawn = true;
        iface->draw_image_stretched(root, destRect, s, clip, color, mode, fast, g(), mirror);
    }

    void matrix(Image* src, float x, float y, const SexyMatrix3& m, const Rect& clip, const Color& color, int mode,
                const Rect& srcRect, bool blend) const {
        if (!src) return;
        Rect s = srcRect;
        Image* root = root_source(src, s);
        root->mDrawn = true;
        iface->draw_image_transformed(root, &clip, color, mode, s, m, blend, g(), x, y, true);
    }

    void mirror(Image* src, int x, int y, const Rect& srcRect, const Color& color, int mode) const {
        if (!src) return;
        Rect s = srcRect;
        Image* root = root_source(src, s);
        iface->draw_image_mirrored(root, float(x), float(y), s, color, mode, g(), false);
    }

    // Triangle vertices carry texture coordinates relative to the image they were given, but the
    // root is what gets drawn. This passes the window of the root that the image covers, so the
    // interface can map one onto the other.
    void triangles(Image* texture, const TriVertex (*v)[3], int count, const Color& color, int mode, float tx,
                   float ty, bool blend, bool three_d) const {
        if (!texture) return;
        // The first four values describe the texture and the last four the mask, each as start u,
        // start v, width and height in fractions of the root. The default 0, 0, 1, 1 means the
        // whole image.
        float p[8] = {0, 0, 1, 1, 0, 0, 1, 1};
        Image* root = texture;
        if (texture->mParent) {
            root = texture->root_image();
            Rect s(0, 0, 0, 0);
            // Starting from an empty rectangle at the origin makes root_source return the summed
            // offset of the sub-image. An image of 64x32 at (64, 32) in a 256x128 root gives 0.25
            // for all four fractions.
            root_source(texture, s);
            p[0] = float(s.mX) / float(root->mWidth);
            p[1] = float(s.mY) / float(root->mHeight);
            p[2] = float(texture->mWidth) / float(root->mWidth);
            p[3] = float(texture->mHeight) / float(root->mHeight);
        }
        Graphics* graphics = g();
        // A mask that is itself a sub-image gets the same treatment as the texture; its fractions
        // refer to its own root, which can differ in size from the texture's root.
        if (graphics && graphics->mMaskImage && graphics->mMaskImage->mParent) {
            Image* mask = graphics->mMaskImage;
            Image* mask_root = mask->root_image();
            Rect s(0, 0, 0, 0);
            root_source(mask, s);
            p[4] = float(s.mX) / float(mask_root->mWidth);
            p[5] = float(s.mY) / float(mask_root->mHeight);
            p[6] = float(mask->mWidth) / float(mask_root->mWidth);
            p[7] = float(mask->mHeight) / float(mask_root->mHeight);
            graphics->mMaskImage = mask_root;
        }
        root->mDrawn = true;
        if (three_d)
            iface->draw_triangles_3d(v, count, color, mode, root, graphics, tx, ty, blend, p[0], p[1], p[2], p[3], p[4],
                                     p[5], p[6], p[7]);
        else
            iface->draw_triangles(v, count, color, mode, root, graphics, tx, ty, blend, p[0], p[1], p[2], p[3], p[4],
                                  p[5], p[6], p[7]);
    }
};

} // namespace

// ---- RenderTargetSwitch ----

bool RenderTargetSwitch::enter(d3d::Device& device, IDirect3DTexture9* texture, const D3DVIEWPORT9& viewport) {
    // CheckDXError returns true for a failed call. An error or a null surface ends here, before
    // any device state has been read or changed.
    IDirect3DSurface9* level = nullptr;
    if (CheckDXError(texture->GetSurfaceLevel(0, &level), "") || !level) return false;
    try {
        target_ = std::make_unique<d3d::Surface>(level, nullptr);
        // The current viewport has to be read before the target changes, because setting a render
        // target in Direct3D 9 resets the viewport to cover the whole new target.
        saved_viewport_ = device.get_viewport();
        saved_target_ = device.get_render_target(0);
        saved_depth_ = device.get_depth_stencil();
        device.set_render_target(target_.get(), nullptr);
        // For the same reason the wanted viewport is set after the target; in the other order it
        // would be overwritten.
        device.set_viewport(viewport);
        return true;
    } catch (const orvex::Exception& e) {
        ORVEX_LOG(orvex::general_error_channel()) << "Cannot draw into a render target: " << e.what() << std::endl;
        // After a failure no saved surface is kept and active() is false, so a later leave does
        // nothing.
        drop();
        return false;
    }
}

// Does nothing unless an enter succeeded before it. The target goes back before the viewport,
// since setting the target would reset the viewport.
void RenderTargetSwitch::leave(d3d::Device& device) {
    if (!target_) return;
    try {
        device.set_render_target(saved_target_.get(), saved_depth_.get());
        device.set_viewport(saved_viewport_);
    } catch (const orvex::Exception& e) {
        ORVEX_LOG(orvex::general_error_channel()) << "Cannot set the render target back: " << e.what() << std::endl;
    }
    // Runs after a failed restore as well, so the saved surfaces are not held any longer than the
    // bracket.
    drop();
}

// Surfaces in the default pool that are still referenced make a device reset fail, so the release
// paths of both image classes call this along with releasing their textures.
void RenderTargetSwitch::drop() {
    target_.reset();
    saved_target_.reset();
    saved_depth_.reset();
}

// ---- D3DImage ----

D3DImage::D3DImage(D3DInterface* iface) : mInterface(iface) {
    std::lock_guard<std::mutex> lock(live_mutex());
    live_images().insert(this);
}

D3DImage::~D3DImage() {
    {
        // The image leaves the set before the rest of its destruction, so forget_interface cannot
        // reach a half-destroyed object. The inner block ends the lock before the interface is
        // called.
        std::lock_guard<std::mutex> lock(live_mutex());
        live_images().erase(this);
    }
    if (mInterface) mInterface->remove_image(this);
}

// Afterwards hardware() is false for these images: their slots draw in software and their
// destructors no longer call the departed interface. The mutex is not recursive, so the loop must
// not create or destroy a D3DImage.
void D3DImage::forget_interface(D3DInterface* iface) {
    std::lock_guard<std::mutex> lock(live_mutex());
    for (D3DImage* image : live_images())
        if (image->mInterface == iface) image->mInterface = nullptr;
}

// Gives an image whose interface was forgotten the one that is current now; its next drawing call
// goes to hardware again if that interface has a device.
void D3DImage::reattach() { mInterface = D3DInterface::current(); }

// Chooses the path anew on each call, so an image changes between software and hardware as the
// device comes and goes. The return inside leaves the calling method, which must therefore return
// void. The do/while (0) wrapper makes the macro behave as a single statement.
#define D3D_IMAGE_SLOT(call, software) \
    do {                               \
        if (!hardware()) {             \
            software;                  \
            return;                    \
        }                              \
        Hardware{mInterface, this}.call; \
    } while (0)

// Written out instead of using the macro because it returns a value: the software path gives its
// own result, while the hardware path reports true in every case.
bool D3DImage::PolyFill3D(const Point* vertices, int count, const Rect* clipRect, const Color& color, int drawMode,
                          int tx, int ty) {
    if (!hardware()) return MemoryImage::PolyFill3D(vertices, count, clipRect, color, drawMode, tx, ty);
    mInterface->fill_polygon(vertices, count, clipRect, color, drawMode, tx, ty, mGraphics);
    return true;
}

void D3DImage::FillRect(const Rect& rect, const Color& color, int drawMode) {
    if (!hardware()) return MemoryImage::FillRect(rect, color, drawMode);
    mInterface->fill_rect(rect, color, drawMode, mGraphics);
}

void D3DImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color, int drawMode) {
    if (!hardware()) return MemoryImage::DrawLine(startX, startY, endX, endY, color, drawMode);
    mInterface->draw_line(startX, startY, endX, endY, color, drawMode, mGraphics);
}

// On hardware this makes the same draw_line call as DrawLine; the two differ only when drawing in
// software.
void D3DImage::DrawLineAA(double startX, double startY, double endX, double endY, const Color& color, int drawMode) {
    if (!hardware()) return MemoryImage::DrawLineAA(startX, startY, endX, endY, color, drawMode);
    mInterface->draw_line(startX, startY, endX, endY, color, drawMode, mGraphics);
}

void D3DImage::Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
    D3D_IMAGE_SLOT(blt(src, x, y, srcRect, color, drawMode), MemoryImage::Blt(src, x, y, srcRect, color, drawMode));
}

void D3DImage::BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                    int drawMode) {
    D3D_IMAGE_SLOT(blt_f(src, x, y, srcRect, clipRect, color, drawMode),
                   MemoryImage::BltF(src, x, y, srcRect, clipRect, color, drawMode));
}

void D3DImage::BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, int drawMode, double angle, float centerX, float centerY) {
    D3D_IMAGE_SLOT(blt_rotated(src, x, y, srcRect, clipRect, color, drawMode, angle, centerX, centerY),
                   MemoryImage::BltRotated(src, x, y, srcRect, clipRect, color, drawMode, angle, centerX, centerY));
}

void D3DImage::StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, int drawMode, bool fastStretch) {
    D3D_IMAGE_SLOT(stretch(src, destRect, srcRect, clipRect, color, drawMode, fastStretch, false),
                   MemoryImage::StretchBlt(src, destRect, srcRect, clipRect, color, drawMode, fastStretch));
}

void D3DImage::BltMatrix(Image* src, float x, float y, const SexyMatrix3& matrix, const Rect& clipRect,
                         const Color& color, int drawMode, const Rect& srcRect, bool blend) {
    // In the expanded macro the first "matrix" follows a dot and so names the Hardware method,
    // while the one in the argument list is this method's parameter.
    D3D_IMAGE_SLOT(matrix(src, x, y, matrix, clipRect, color, drawMode, srcRect, blend),
                   MemoryImage::BltMatrix(src, x, y, matrix, clipRect, color, drawMode, srcRect, blend));
}

void D3DImage::BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int count, const Rect& clipRect,
                               const Color& color, int drawMode, float tx, float ty, bool blend) {
    // The hardware call takes no clip rectangle; clipRect is used by the software path only.
    // BltTrianglesTex3D below works the same way.
    D3D_IMAGE_SLOT(triangles(texture, vertices, count, color, drawMode, tx, ty, blend, false),
                   MemoryImage::BltTrianglesTex(texture, vertices, count, clipRect, color, drawMode, tx, ty, blend));
}

void D3DImage::BltTrianglesTex3D(Image* texture, const TriVertex (*vertices)[3], int count, const Rect& clipRect,
                                 const Color& color, int drawMode, float tx, float ty, bool blend) {
    D3D_IMAGE_SLOT(triangles(texture, vertices, count, color, drawMode, tx, ty, blend, true),
                   MemoryImage::BltTrianglesTex3D(texture, vertices, count, clipRect, color, drawMode, tx, ty, blend));
}

void D3DImage::BltMirror(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
    D3D_IMAGE_SLOT(mirror(src, x, y, srcRect, color, drawMode),
                   MemoryImage::BltMirror(src, x, y, srcRect, color, drawMode));
}

void D3DImage::StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                                const Color& color, int drawMode, bool fastStretch) {
    D3D_IMAGE_SLOT(stretch(src, destRect, srcRect, clipRect, color, drawMode, fastStretch, true),
                   MemoryImage::StretchBltMirror(src, destRect, srcRect, clipRect, color, drawMode, fastStretch));
}

// ---- RTImage ----

RTImage::RTImage(D3DInterface* iface) : D3DImage(iface) { mSourceOne = true; }

RTImage::~RTImage() {
    // A surface still locked has to be unlocked before its last reference goes. The base
    // destructor knows nothing of these surfaces, so all of them are released here.
    if (mLockedSurface) {
        CheckDXError(mLockedSurface->UnlockRect(), "");
        mLockedSurface->Release();
        mLockedSurface = nullptr;
    }
    // The interface lets go of the image before the textures are released, so texture data that
    // wraps the render target is gone first. The pointer is null if forget_interface has run.
    if (mInterface) {
        mInterface->remove_image(this);
        mInterface->remove_rt_image(this);
    }
    release_surfaces();
}

// Can be called repeatedly, since each pointer is nulled after its Release. It also closes an open
// drawing bracket without restoring the device's target, so a following end_draw returns at once.
void RTImage::release_surfaces() {
    mSwitch.drop();
    if (mReadBack) {
        mReadBack->Release();
        mReadBack = nullptr;
    }
    if (mRenderTarget) {
        mRenderTarget->Release();
        mRenderTarget = nullptr;
    }
    mDrawing = false;
}

void RTImage::Create(int width, int height) {
    ORVEX_PROFILE("RTImage:Create");
    if (!hardware()) {
        MemoryImage::Create(width, height);
        return;
    }
    // A new target: texture data wrapping the old one goes.
    mInterface->remove_image(this);
    release_surfaces();
    // Negative sizes become 0, for which make_render_target returns null; the image then reports
    // is_valid() as false while a device exists.
    width = std::max(width, 0);
    height = std::max(height, 0);
    mRenderTarget = make_render_target(*mInterface, width, height, D3DFMT_A8R8G8B8);
    // A new target starts with a viewport over its whole area and the full depth range, replacing
    // one given earlier through set_viewport.
    mViewport = D3DVIEWPORT9{0, 0, DWORD(width), DWORD(height), 0.0f, 1.0f};
    MemoryImage::Create(width, height);
    // Only an image that really has a target is registered with the interface; its destructor
    // takes it off again.
    if (mRenderTarget) mInterface->add_rt_image(this);
}

// In software there is no target that could be missing, so the image counts as valid.
bool RTImage::is_valid() { return hardware() ? mRenderTarget != nullptr : true; }

void RTImage::set_viewport(int x, int y, int width, int height, float min_z, float max_z) {
    if (!hardware() || !mRenderTarget) return;
    // Remembered as well as applied, because begin_draw passes mViewport to the target switch each
    // time.
    mViewport = D3DVIEWPORT9{DWORD(x), DWORD(y), DWORD(width), DWORD(height), min_z, max_z};
    mInterface->device().set_viewport(mViewport);
}

// Opens a bracket that end_draw closes. A second call inside an open bracket does nothing, so the
// picture is not cleared again. If the target cannot be made or entered, mDrawing stays false and
// the matching end_draw does nothing either.
void RTImage::begin_draw() {
    ORVEX_PROFILE("RTImage:begin_draw");
    if (!hardware()) {
        // Software: the bracket starts cleared and keeps the larger alpha.
        if (!mDrawing) {
            Fill(0);
            mAlphaMax = true;
            mDrawing = true;
        }
        return;
    }
    if (mDrawing) return;
    // Makes the target again after cleanup has released it, at the size the image still remembers.
    if (!mRenderTarget) Create(mWidth, mHeight);
    if (!mRenderTarget) return;
    d3d::Device& device = mInterface->device();
    if (!mSwitch.enter(device, mRenderTarget, mViewport)) return;
    mInterface->apply_graphics_state(mGraphics);
    mInterface->begin_drawing();
    // Clearing comes after the switch so that it hits this image's target and not the one bound
    // before. Colour 0 is fully transparent black. Only the colour target is cleared, as the
    // switch binds no depth surface.
    device.clear(0, nullptr, D3DCLEAR_TARGET, 0, 0, 1.0f);
    // These three states are read before they are changed, so end_draw can put back exactly what
    // was set when the bracket opened.
    mSavedSeparateAlpha = device.render_state(D3DRS_SEPARATEALPHABLENDENABLE);
    mSavedBlendOpAlpha = device.render_state(D3DRS_BLENDOPALPHA);
    mSavedBlendOp = device.render_state(D3DRS_BLENDOP);
    d3d::set_render_state_if(device, D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
    // With separate alpha blending the target keeps the larger alpha instead of a blended one:
    // drawing alpha 128 over a pixel with alpha 200 leaves 200. Colour is still blended with
    // mBlendOp.
    d3d::set_render_state_if(device, D3DRS_BLENDOPALPHA, D3DBLENDOP_MAX);
    d3d::set_render_state_if(device, D3DRS_BLENDOP, mBlendOp);
    mDrawing = true;
}

void RTImage::end_draw() {
    ORVEX_PROFILE("RTImage:end_draw");
    if (!mDrawing) return;
    // Cleared first so that every way out below leaves the bracket closed.
    mDrawing = false;
    if (!hardware()) {
        mAlphaMax = false;
        mDrawnOnce = true;
        BitsChanged();
        return;
    }
    d3d::Device& device = mInterface->device();
    d3d::set_render_state_if(device, D3DRS_SEPARATEALPHABLENDENABLE, mSavedSeparateAlpha);
    d3d::set_render_state_if(device, D3DRS_BLENDOPALPHA, mSavedBlendOpAlpha);
    d3d::set_render_state_if(device, D3DRS_BLENDOP, mSavedBlendOp);
    // Drawing ends while this image's target is still bound; only then does the switch bring back
    // the earlier target, depth surface and viewport.
    mInterface->end_drawing();
    mSwitch.leave(device);
    mDrawnOnce = true;
    BitsChanged();
}

// A render target in the default pool cannot be mapped directly, so its pixels are copied into a
// system-memory texture and that copy is locked. On failure lock.mBits stays null, which the
// caller has to check.
void RTImage::do_lock(Lock& lock, const Rect& rect, int mode) {
    ORVEX_PROFILE("RTImage:do_lock");
    if (!hardware() || !mRenderTarget) {
        MemoryImage::do_lock(lock, rect, mode);
        return;
    }
    lock.mBits = nullptr;
    lock.mPitch = 0;
    const Rect r = rect.Intersection(Rect(0, 0, mWidth, mHeight));
    // Refuses, without clipping, a rectangle that is empty or partly outside, and a second lock
    // while one is held. On a 100x100 image, (90, 0, 20, 10) intersects to (90, 0, 10, 10),
    // differs from the request and is refused.
    if (r != rect || rect.IsEmpty() || mLockedSurface) return;
    d3d::Device& device = mInterface->device();
    // The read-back texture is made on the first lock and reused until release_surfaces. Its size
    // and format must equal the target's, because GetRenderTargetData neither scales nor converts.
    if (!mReadBack) {
        try {
            mReadBack = device.create_direct3d_texture(mWidth, mHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
        } catch (const orvex::Exception&) {
            mReadBack = nullptr;
        }
        if (!mReadBack) return;
    }
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* copy = nullptr;
    mRenderTarget->GetSurfaceLevel(0, &target);
    mReadBack->GetSurfaceLevel(0, &copy);
    bool ok = target && copy;
    if (ok) {
        // Copies the whole surface even for a small rectangle; the call has no way to name a part.
        ORVEX_PROFILE("RTImage:do_lock:CopyRects");
        ok = !CheckDXError(device.device_p()->GetRenderTargetData(target, copy), "");
    }
    D3DLOCKED_RECT locked{};
    if (ok) {
        ORVEX_PROFILE("RTImage:do_lock:LockRect");
        RECT area{rect.mX, rect.mY, rect.mX + rect.mWidth, rect.mY + rect.mHeight};
        ok = !CheckDXError(copy->LockRect(&locked, &area, D3DLOCK_READONLY), "");
    }
    // The target's surface is needed only for the copy, so its reference goes back on success and
    // failure alike.
    if (target) target->Release();
    if (ok) {
        // mBits points at the top-left pixel of the requested rectangle, not of the image, and
        // mPitch is in bytes. The reference to the copy moves to mLockedSurface and is held until
        // do_unlock.
        lock.mRect = rect;
        lock.mBits = static_cast<uint32_t*>(locked.pBits);
        lock.mPitch = locked.Pitch;
        mLockedSurface = copy;
    } else if (copy) {
        copy->Release();
    }
}

// Copies just the locked rectangle from the system-memory copy to the same place in the render
// target. Needs mLockedSurface set and already unlocked. Returns false on failure, and do_unlock
// then does not report changed bits.
bool RTImage::write_back(Lock& lock) {
    IDirect3DSurface9* target = nullptr;
    if (CheckDXError(mRenderTarget->GetSurfaceLevel(0, &target), "") || !target) return false;
    const RECT area{lock.mRect.mX, lock.mRect.mY, lock.mRect.Right(), lock.mRect.Bottom()};
    const POINT at{lock.mRect.mX, lock.mRect.mY};
    const bool ok = !CheckDXError(mInterface->device().device_p()->UpdateSurface(mLockedSurface, &area, target, &at), "");
    target->Release();
    return ok;
}

void RTImage::do_unlock(Lock& lock) {
    // No locked surface means that do_lock took the software path or failed, so the base class
    // finishes the unlock.
    if (!mLockedSurface) {
        MemoryImage::do_unlock(lock);
        return;
    }
    // The unlock must come before write_back, as UpdateSurface does not accept a locked surface.
    CheckDXError(mLockedSurface->UnlockRect(), "");
    // Every mode but read-only writes its rectangle back into the target.
    if (lock.mMode != 1 && hardware() && mRenderTarget && write_back(lock)) BitsChanged();
    mLockedSurface->Release();
    mLockedSurface = nullptr;
}

Color RTImage::do_get_pixel(int x, int y) {
    if (!hardware() || !mRenderTarget) return MemoryImage::do_get_pixel(x, y);
    // Skips the MemoryImage version on purpose: with a device the current pixels are in the render
    // target, and the memory bits may be out of date.
    return Image::do_get_pixel(x, y);
}

uint32_t* RTImage::GetBits() {
    ORVEX_PROFILE("RTImage:GetBits");
    // While a lock is held, do_lock would refuse another one, so the memory bits are returned
    // without being refreshed.
    if (!hardware() || !mRenderTarget || mLockedSurface) return MemoryImage::GetBits();
    uint32_t* bits = MemoryImage::GetBits();
    if (!bits) return nullptr;
    // Mode 1 is read-only, so unlocking writes nothing back to the target. If the lock fails, the
    // caller gets the memory bits as they were.
    Lock lock(this, Rect(0, 0, mWidth, mHeight), 1);
    if (!lock.mBits) return bits;
    // Copied row by row because the surface pitch can be larger than the row. For width 100 and a
    // pitch of 512, row 2 is read from byte 1024, written to pixel 200, and is 400 bytes long.
    for (int row = 0; row < mHeight; ++row)
        std::memcpy(bits + std::size_t(row) * std::size_t(mWidth),
                    reinterpret_cast<const uint8_t*>(lock.mBits) + std::size_t(row) * std::size_t(lock.mPitch),
                    std::size_t(mWidth) * 4);
    return bits;
}

void RTImage::cleanup() {
    ORVEX_PROFILE("RTImage:cleanup");
    // An open lock is ended first, because the locked surface belongs to the read-back texture
    // that release_surfaces lets go of.
    if (mLockedSurface) {
        CheckDXError(mLockedSurface->UnlockRect(), "");
        mLockedSurface->Release();
        mLockedSurface = nullptr;
    }
    release_surfaces();
}

// ---- D3dScreenImage ----

D3dScreenImage::D3dScreenImage(D3DInterface* iface) : mInterface(iface) {}

D3dScreenImage::~D3dScreenImage() { release_targets(); }

// The screen has no software path: without an interface or device the call is simply dropped.
#define D3D_SCREEN_SLOT(call)                               \
    do {                                                     \
        if (!mInterface || !mInterface->has_device()) return; \
        Hardware{mInterface, this}.call;                     \
    } while (0)

// Returns true even when there is no interface, since there is no software fallback to turn to.
bool D3dScreenImage::PolyFill3D(const Point* vertices, int count, const Rect* clipRect, const Color& color,
                                int drawMode, int tx, int ty) {
    if (mInterface) mInterface->fill_polygon(vertices, count, clipRect, color, drawMode, tx, ty, mGraphics);
    return true;
}

void D3dScreenImage::FillRect(const Rect& rect, const Color& color, int drawMode) {
    if (mInterface) mInterface->fill_rect(rect, color, drawMode, mGraphics);
}

void D3dScreenImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                              int drawMode) {
    if (mInterface) mInterface->draw_line(startX, startY, endX, endY, color, drawMode, mGraphics);
}

void D3dScreenImage::DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                                int drawMode) {
    if (mInterface) mInterface->draw_line(startX, startY, endX, endY, color, drawMode, mGraphics);
}

// Rasterises the spans in software into a temporary image just large enough for them, then draws
// that image on the screen. Spans (10, 5) of width 20 and (12, 6) of width 30 give left 10, right
// 42, top 5 and bottom 7, so a 32x2 box.
void D3dScreenImage::FillScanLinesWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                               const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                               int coverHeight) {
    if (!spans || count <= 0 || !mInterface) return;
    int left = spans[0].mX, top = spans[0].mY, right = left + spans[0].mWidth, bottom = top + 1;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, spans[i].mX);
        right = std::max(right, spans[i].mX + spans[i].mWidth);
        top = std::min(top, spans[i].mY);
        bottom = std::max(bottom, spans[i].mY + 1);
    }
    if (right <= left || bottom <= top) return;
    // The caller's spans are const, so a copy is shifted to the box's origin; the two spans above
    // become (0, 0) and (2, 1).
    std::vector<Span> moved(spans, spans + count);
    for (Span& s : moved) {
        s.mX -= left;
        s.mY -= top;
    }
    MemoryImage box(right - left, bottom - top);
    // The coverage origin moves by the same amount as the spans, which keeps each pixel matched
    // with its coverage value.
    box.FillScanLinesWithCoverage(moved.data(), count, color, drawMode, coverage, coverX - left, coverY - top,
                                  coverWidth, coverHeight);
    // The colour is already in the box, so it is drawn with white here; passing color again would
    // apply it twice.
    Blt(&box, left, top, Rect(0, 0, box.mWidth, box.mHeight), Color::White, drawMode);
}

void D3dScreenImage::Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
    D3D_SCREEN_SLOT(blt(src, x, y, srcRect, color, drawMode));
}

void D3dScreenImage::BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, int drawMode) {
    D3D_SCREEN_SLOT(blt_f(src, x, y, srcRect, clipRect, color, drawMode));
}

void D3dScreenImage::BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                                const Color& color, int drawMode, double angle, float centerX, float centerY) {
    D3D_SCREEN_SLOT(blt_rotated(src, x, y, srcRect, clipRect, color, drawMode, angle, centerX, centerY));
}

void D3dScreenImage::StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                                const Color& color, int drawMode, bool fastStretch) {
    D3D_SCREEN_SLOT(stretch(src, destRect, srcRect, clipRect, color, drawMode, fastStretch, false));
}

void D3dScreenImage::BltMatrix(Image* src, float x, float y, const SexyMatrix3& matrix, const Rect& clipRect,
                               const Color& color, int drawMode, const Rect& srcRect, bool blend) {
    D3D_SCREEN_SLOT(matrix(src, x, y, matrix, clipRect, color, drawMode, srcRect, blend));
}

void D3dScreenImage::BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int count, const Rect&,
                                     const Color& color, int drawMode, float tx, float ty, bool blend) {
    D3D_SCREEN_SLOT(triangles(texture, vertices, count, color, drawMode, tx, ty, blend, false));
}

void D3dScreenImage::BltTrianglesTex3D(Image* texture, const TriVertex (*vertices)[3], int count, const Rect&,
                                       const Color& color, int drawMode, float tx, float ty, bool blend) {
    D3D_SCREEN_SLOT(triangles(texture, vertices, count, color, drawMode, tx, ty, blend, true));
}

void D3dScreenImage::BltMirror(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
    D3D_SCREEN_SLOT(mirror(src, x, y, srcRect, color, drawMode));
}

void D3dScreenImage::StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                                      const Color& color, int drawMode, bool fastStretch) {
    D3D_SCREEN_SLOT(stretch(src, destRect, srcRect, clipRect, color, drawMode, fastStretch, true));
}

// Finds where the picture lies in the back buffer. Without an interface the back buffer is taken
// to be as large as the picture, so the content fills it.
void D3dScreenImage::set_size(int width, int height) {
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    mBackBufferWidth = mInterface ? mInterface->client_width() : mWidth;
    mBackBufferHeight = mInterface ? mInterface->client_height() : mHeight;
    const int W = mBackBufferWidth, H = mBackBufferHeight, w = mWidth, h = mHeight;
    // Aspect ratios less than 0.2 apart are stretched over the whole back buffer, without bars:
    // 1280x800 (1.6) on 1280x720 (about 1.78) fills it. The size checks come first and keep the
    // divisions from dividing by zero.
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0 ||
        std::fabs(float(W) / float(H) - float(w) / float(h)) < 0.2f) {
        mContent = RECT{0, 0, W, H};
        return;
    }
    // The smaller scale makes the whole picture fit, and the rest is split evenly on both sides.
    // For 800x600 on 1920x1080, s = min(1.8, 2.4) = 1.8, the size is 1440x1080, left is 240, and
    // the content is (240, 0, 1680, 1080).
    const float s = std::min(float(H) / float(h), float(W) / float(w));
    const int pw = int(float(w) * s + 0.5f), ph = int(float(h) * s + 0.5f);
    const int left = (W - pw) / 2, top = (H - ph) / 2;
    mContent = RECT{left, top, left + pw, top + ph};
}

void D3dScreenImage::create_target() {
    if (!mInterface || !mInterface->has_device()) return;
    // A picture of exactly the client size needs no scaling, so mTarget stays null and drawing
    // goes straight to the back buffer.
    if (mWidth == mInterface->client_width() && mHeight == mInterface->client_height()) return;
    mTarget = make_render_target(*mInterface, mWidth, mHeight, D3DFMT_X8R8G8B8);
    mViewport = D3DVIEWPORT9{0, 0, DWORD(mWidth), DWORD(mHeight), 0.0f, 1.0f};
}

void D3dScreenImage::begin_draw() {
    if (mDrawing || !mInterface || !mInterface->has_device()) return;
    if (!mTarget) create_target();
    // Null here means either that no off-screen target is needed or that it could not be made.
    // Both leave mDrawing false, so end_draw has nothing to undo.
    if (!mTarget) return;
    if (!mSwitch.enter(mInterface->device(), mTarget, mViewport)) return;
    mInterface->apply_graphics_state(mGraphics);
    mInterface->begin_drawing();
    mDrawing = true;
}

void D3dScreenImage::end_draw() {
    if (!mDrawing) return;
    mDrawing = false;
    if (!mTarget || !mInterface || !mInterface->has_device()) return;
    mSwitch.leave(mInterface->device());
    mInterface->end_drawing();
}

// Call this after end_draw: it takes render target 0 as the back buffer, and inside an open
// bracket that would be the off-screen target itself. Does nothing when the picture was drawn
// directly.
void D3dScreenImage::copy_to_back_buffer() {
    if (!mTarget || !mInterface || !mInterface->has_device()) return;
    d3d::Device& device = mInterface->device();
    IDirect3DSurface9* level = nullptr;
    IDirect3DSurface9* back = nullptr;
    // The whole target is scaled into mContent with linear filtering. The second call runs only if
    // the first succeeded, and the stretch only if both did.
    if (!CheckDXError(mTarget->GetSurfaceLevel(0, &level), "") &&
        !CheckDXError(device.device_p()->GetRenderTarget(0, &back), ""))
        CheckDXError(device.device_p()->StretchRect(level, nullptr, back, &mContent, D3DTEXF_LINEAR), "");
    // Both getters add a reference, so each surface obtained is released, including when a later
    // step failed.
    if (level) level->Release();
    if (back) back->Release();
}

// Frees the default-pool target, which must be gone before a device reset can succeed. The next
// begin_draw makes it again if the sizes still differ.
void D3dScreenImage::release_targets() {
    mDrawing = false;
    mSwitch.drop();
    if (mTarget) {
        mTarget->Release();
        mTarget = nullptr;
    }
}

} // namespace Sexy
