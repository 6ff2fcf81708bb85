#pragma once
// Images whose drawing goes to the 3D interface: the hardware memory image,
// the render-target image whose pixels live in a render-target texture, and
// the screen, drawn into an off-screen target stretched into the back buffer
// at the end of the frame. Without a device the memory images draw in
// software (a render-target image then keeps the larger alpha between its
// begin and end of drawing).

#include "d3d/framework/D3DInterface.h"

#include "sexy/MemoryImage.h"

#include <memory>

namespace Sexy {

// Makes level 0 of a render-target texture the device's render target with
// its own viewport and no depth surface, and sets the device's target, depth
// surface and viewport back afterwards.
class RenderTargetSwitch {
public:
    bool enter(orvex::g::d3d::Device& device, IDirect3DTexture9* texture, const D3DVIEWPORT9& viewport);
    void leave(orvex::g::d3d::Device& device);
    // Forgets the surfaces without touching the device.
    void drop();
    bool active() const { return target_ != nullptr; }

private:
    std::unique_ptr<orvex::g::d3d::Surface> target_;
    std::shared_ptr<orvex::g::d3d::Surface> saved_target_;
    std::shared_ptr<orvex::g::d3d::Surface> saved_depth_;
    D3DVIEWPORT9 saved_viewport_{};
};

class D3DImage : public MemoryImage {
public:
    explicit D3DImage(D3DInterface* iface = D3DInterface::current());
    ~D3DImage() override;

    bool PolyFill3D(const Point* vertices, int count, const Rect* clipRect, const Color& color, int drawMode,
                    int tx, int ty) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                  int drawMode) override;
    void DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                    int drawMode) override;
    void Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
              int drawMode) override;
    void BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                    int drawMode, double angle, float centerX, float centerY) override;
    void StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                    const Color& color, int drawMode, bool fastStretch) override;
    void BltMatrix(Image* src, float x, float y, const SexyMatrix3& matrix, const Rect& clipRect,
                   const Color& color, int drawMode, const Rect& srcRect, bool blend) override;
    void BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int count, const Rect& clipRect,
                         const Color& color, int drawMode, float tx, float ty, bool blend) override;
    void BltTrianglesTex3D(Image* texture, const TriVertex (*vertices)[3], int count, const Rect& clipRect,
                           const Color& color, int drawMode, float tx, float ty, bool blend) override;
    void BltMirror(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, int drawMode, bool fastStretch) override;
    bool is_valid() override { return true; }
    void begin_draw() override {}
    void end_draw() override {}
    void reattach() override;

    D3DInterface* interface3d() const { return mInterface; }
    // Drawing goes to the interface (it exists and has a device).
    bool hardware() const { return mInterface && mInterface->has_device(); }

    // The interface is going away: every image on it forgets it.
    static void forget_interface(D3DInterface* iface);

protected:
    D3DInterface* mInterface;
};

class RTImage : public D3DImage {
public:
    explicit RTImage(D3DInterface* iface = D3DInterface::current());
    ~RTImage() override;

    void do_lock(Lock& lock, const Rect& rect, int mode) override;
    void do_unlock(Lock& lock) override;
    Color do_get_pixel(int x, int y) override;
    // Makes the render target (or, without a device, the pixels) of a size.
    void Create(int width, int height) override;
    bool is_valid() override;
    void begin_draw() override;
    void end_draw() override;
    void* own_texture() override { return mRenderTarget; }
    uint32_t* GetBits() override;
    // Releases every device object; the next begin_draw makes them again.
    void cleanup() override;

    void set_viewport(int x, int y, int width, int height, float min_z, float max_z);
    // The colour blend operation used while drawing into the image.
    void set_blend_op(DWORD op) { mBlendOp = op; }
    IDirect3DTexture9* render_target() const { return mRenderTarget; }
    bool drawn() const { return mDrawnOnce; }
    bool drawing() const { return mDrawing; }

private:
    void release_surfaces();
    bool write_back(Lock& lock);

    IDirect3DTexture9* mRenderTarget = nullptr;
    IDirect3DTexture9* mReadBack = nullptr;
    D3DVIEWPORT9 mViewport{0, 0, 0, 0, 0.0f, 1.0f};
    RenderTargetSwitch mSwitch;
    IDirect3DSurface9* mLockedSurface = nullptr;
    DWORD mSavedSeparateAlpha = 0;
    DWORD mSavedBlendOpAlpha = 0;
    DWORD mSavedBlendOp = 0;
    DWORD mBlendOp = D3DBLENDOP_ADD;
    bool mDrawnOnce = false;
    bool mDrawing = false;
};

class D3dScreenImage : public Image {
public:
    explicit D3dScreenImage(D3DInterface* iface);
    ~D3dScreenImage() override;

    bool PolyFill3D(const Point* vertices, int count, const Rect* clipRect, const Color& color, int drawMode,
                    int tx, int ty) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                  int drawMode) override;
    void DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                    int drawMode) override;
    void FillScanLinesWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                   const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                   int coverHeight) override;
    void Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
              int drawMode) override;
    void BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                    int drawMode, double angle, float centerX, float centerY) override;
    void StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                    const Color& color, int drawMode, bool fastStretch) override;
    void BltMatrix(Image* src, float x, float y, const SexyMatrix3& matrix, const Rect& clipRect,
                   const Color& color, int drawMode, const Rect& srcRect, bool blend) override;
    void BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int count, const Rect& clipRect,
                         const Color& color, int drawMode, float tx, float ty, bool blend) override;
    void BltTrianglesTex3D(Image* texture, const TriVertex (*vertices)[3], int count, const Rect& clipRect,
                           const Color& color, int drawMode, float tx, float ty, bool blend) override;
    void BltMirror(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, int drawMode, bool fastStretch) override;
    // Sets the picture size and the content rectangle inside the back buffer.
    void Create(int width, int height) override { set_size(width, height); }
    bool is_valid() override { return true; }
    // Opens drawing into the off-screen target (nothing while a bracket is
    // open or when the picture is drawn straight into the back buffer).
    void begin_draw() override;
    void end_draw() override;

    void set_size(int width, int height);
    void create_target();
    void copy_to_back_buffer();
    void release_targets();

    // left, top, right, bottom inside the back buffer.
    const RECT& content() const { return mContent; }
    IDirect3DTexture9* offscreen_target() const { return mTarget; }
    bool drawing() const { return mDrawing; }

private:
    RECT mContent{0, 0, 0, 0};
    D3DInterface* mInterface;
    IDirect3DTexture9* mTarget = nullptr;
    D3DVIEWPORT9 mViewport{0, 0, 0, 0, 0.0f, 1.0f};
    RenderTargetSwitch mSwitch;
    int mBackBufferWidth = 0;
    int mBackBufferHeight = 0;
    bool mDrawing = false;
};

} // namespace Sexy
