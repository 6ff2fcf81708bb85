#pragma once

#include "sexy/Color.h"
#include "sexy/Image.h"
#include "sexy/Rect.h"
#include "sexy/SexyMatrix.h"

#include <list>
#include <string>

namespace Sexy {

class Font;

// Direct3D 9 values carried by the drawing state.
namespace d3d9 {
constexpr int BLEND_ZERO = 1, BLEND_ONE = 2, BLEND_SRCCOLOR = 3, BLEND_INVSRCCOLOR = 4,
              BLEND_SRCALPHA = 5, BLEND_INVSRCALPHA = 6, BLEND_DESTALPHA = 7, BLEND_INVDESTALPHA = 8,
              BLEND_DESTCOLOR = 9, BLEND_INVDESTCOLOR = 10;
constexpr int TOP_DISABLE = 1, TOP_SELECTARG1 = 2, TOP_SELECTARG2 = 3, TOP_MODULATE = 4,
              TOP_MODULATE2X = 5, TOP_MODULATE4X = 6, TOP_ADD = 7;
constexpr int CMP_NEVER = 1, CMP_LESS = 2, CMP_EQUAL = 3, CMP_LESSEQUAL = 4, CMP_GREATER = 5,
              CMP_NOTEQUAL = 6, CMP_GREATEREQUAL = 7, CMP_ALWAYS = 8;
} // namespace d3d9

// The state part of a Graphics, saved and restored by PushState / PopState.
class GraphicsState {
public:
    Image* mDestImage = nullptr;
    float mTransX = 0;
    float mTransY = 0;
    Rect mClipRect;          // in destination pixels
    Color mColor = Color::White;
    Font* mFont = nullptr;
    int mDrawMode = DRAWMODE_NORMAL;
    bool mColorizeImages = false;
    bool mFastStretch = false;
    bool mLinearBlend = false;
    bool mWireframe = false;

    // Texture stage 0 operations and blend factors (Direct3D values).
    int mColorOp = d3d9::TOP_MODULATE;
    int mAlphaOp = d3d9::TOP_MODULATE;
    int mSrcBlend = d3d9::BLEND_SRCALPHA;
    int mDestBlend = d3d9::BLEND_INVSRCALPHA;
    // Triangles of either winding are drawn; when false, counter-clockwise
    // ones (on a y-down screen) are dropped.
    bool mCullNone = true;
    bool mFogEnabled = false;
    Color mFogColor = Color::White;
    float mFogDensity = 0;
    // Wrapping (true) or clamping per texture stage and axis; only textures
    // whose sides are both powers of two wrap.
    bool mWrapU0 = false;
    bool mWrapV0 = false;
    bool mWrapU1 = false;
    bool mWrapV1 = false;
    bool mAlphaTest = false;
    int mAlphaRef = 0;
    int mAlphaFunc = d3d9::CMP_GREATER;
    // Stage-1 image: its alpha multiplies the result's alpha.
    Image* mMaskImage = nullptr;
    SexyMatrix4 mWorldMatrix;      // object matrix
    SexyMatrix4 mViewMatrix;       // view-world matrix
    SexyMatrix4 mProjectionMatrix;
    SexyMatrix4 mTextureMatrix0;
    SexyMatrix4 mTextureMatrix1;
    bool mIs3D = false;
    FRect mFrameRect;              // set by the 3D interface at each frame start

    void CopyStateFrom(const GraphicsState& other) { *this = other; }
};

// Draws into an image: translation, clip, colour and mode apply to every
// call. Every call first makes this Graphics the destination's current one.
class Graphics : public GraphicsState {
public:
    Graphics();
    explicit Graphics(Image* dest);
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics& other);
    virtual ~Graphics();

    Graphics* Create() { return new Graphics(*this); }

    void PushState();
    void PopState();

    // State
    void SetFont(Font* font) { mFont = font; }
    Font* GetFont() const { return mFont; }
    void SetColor(const Color& c) { mColor = c; }
    const Color& GetColor() const { return mColor; }
    void SetDrawMode(int mode) { mDrawMode = mode; }
    int GetDrawMode() const { return mDrawMode; }
    void SetColorizeImages(bool on) { mColorizeImages = on; }
    bool GetColorizeImages() const { return mColorizeImages; }
    void SetFastStretch(bool on) { mFastStretch = on; }
    bool GetFastStretch() const { return mFastStretch; }
    void SetLinearBlend(bool on) { mLinearBlend = on; }
    bool GetLinearBlend() const { return mLinearBlend; }
    void SetWireframe(bool on) { mWireframe = on; }
    void Set3D(bool on) { mIs3D = on; }
    bool Get3D() const { return mIs3D; }
    void SetMaskImage(Image* mask) { mMaskImage = mask; }
    Image* GetMaskImage() const { return mMaskImage; }
    void SetCullNone(bool on) { mCullNone = on; }
    void SetWrap(int stage, bool u, bool v);
    void SetFog(bool enabled, float density, const Color& color);
    void SetAlphaTest(bool enabled, int ref, int func);

    void Translate(int x, int y) { mTransX += float(x); mTransY += float(y); }
    void TranslateF(float x, float y) { mTransX += x; mTransY += y; }
    void SetTranslation(float x, float y) { mTransX = x; mTransY = y; }

    // Clip rectangles are given in the caller's (translated) coordinates.
    void SetClipRect(int x, int y, int width, int height);
    void SetClipRect(const Rect& r) { SetClipRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    void ClipRect(int x, int y, int width, int height);
    void ClipRect(const Rect& r) { ClipRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    void ClearClipRect();
    // The clip rectangle in destination pixels.
    const Rect& GetClipRect() const { return mClipRect; }

    // Shapes
    void FillRect(int x, int y, int width, int height);
    void FillRect(const Rect& r) { FillRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    // Outline: width + 1 by height + 1 pixels, as the framework draws it.
    void DrawRect(int x, int y, int width, int height);
    void DrawRect(const Rect& r) { DrawRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    void ClearRect(int x, int y, int width, int height);
    void ClearRect(const Rect& r) { ClearRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    void DrawLine(int startX, int startY, int endX, int endY);
    void DrawLineAA(int startX, int startY, int endX, int endY);
    // Even-odd fill of any simple or self-crossing polygon.
    void PolyFill(const Point* vertices, int count, bool convex = false);

    // Images
    void DrawImage(Image* image, int x, int y);
    void DrawImage(Image* image, int x, int y, const Rect& srcRect);
    void DrawImage(Image* image, const Rect& destRect, const Rect& srcRect);
    void DrawImage(Image* image, int x, int y, int width, int height);
    void DrawImageF(Image* image, float x, float y);
    void DrawImageF(Image* image, float x, float y, const Rect& srcRect);
    void DrawImageMirror(Image* image, int x, int y, bool mirror = true);
    void DrawImageMirror(Image* image, int x, int y, const Rect& srcRect, bool mirror = true);
    void DrawImageMirror(Image* image, const Rect& destRect, const Rect& srcRect, bool mirror = true);
    void DrawImageCel(Image* image, int x, int y, int cel);
    void DrawImageCel(Image* image, int x, int y, int col, int row);
    void DrawImageCel(Image* image, const Rect& destRect, int cel);
    void DrawImageAnim(Image* image, int x, int y, int time);
    // Turned by angle (radians, counter-clockwise on screen for a positive
    // angle) about (centerX, centerY) of the source rectangle.
    void DrawImageRotated(Image* image, int x, int y, double angle, const Rect* srcRect = nullptr);
    void DrawImageRotated(Image* image, int x, int y, double angle, int centerX, int centerY,
                          const Rect* srcRect = nullptr);
    void DrawImageRotatedF(Image* image, float x, float y, double angle, const Rect* srcRect = nullptr);
    void DrawImageRotatedF(Image* image, float x, float y, double angle, float centerX, float centerY,
                           const Rect* srcRect = nullptr);
    // The image's centre is put on the matrix's origin, then at (x, y).
    void DrawImageMatrix(Image* image, const SexyMatrix3& matrix, float x = 0, float y = 0);
    void DrawImageMatrix(Image* image, const SexyMatrix3& matrix, const Rect& srcRect, float x = 0,
                         float y = 0);
    void DrawImageTransform(Image* image, const SexyTransform2D& transform, float x = 0, float y = 0);
    void DrawImageTransform(Image* image, const SexyTransform2D& transform, const Rect& srcRect,
                            float x = 0, float y = 0);
    void DrawImageTransformF(Image* image, const SexyTransform2D& transform, float x = 0, float y = 0);
    void DrawImageTransformF(Image* image, const SexyTransform2D& transform, const Rect& srcRect,
                             float x = 0, float y = 0);

    // Textured triangles in screen space (pixel centres at integers);
    // vertex colours of 0 take the call's colour.
    void DrawTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int count);
    void DrawTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int count, const Color& color,
                          int drawMode, float tx, float ty, bool blend);
    // Untransformed triangles: world x view x projection, then the viewport.
    void DrawTrianglesTex3D(Image* texture, const TriVertex (*vertices)[3], int count);
    void DrawTrianglesTex3D(Image* texture, const TriVertex (*vertices)[3], int count, const Color& color,
                            int drawMode, float tx, float ty, bool blend);

    // Text, baseline at y, through the current font in the current colour.
    void DrawString(const std::wstring& text, int x, int y);
    void DrawString(const std::string& text, int x, int y);
    int StringWidth(const std::wstring& text);

private:
    Color ImageColor() const { return mColorizeImages ? mColor : Color::White; }
    void Bind() { if (mDestImage) mDestImage->SetGraphics(this); }
    int TX(int x) const;
    int TY(int y) const;
    void BlitClipped(Image* image, int x, int y, const Rect& srcRect, bool mirror);
    void DrawLineImpl(int startX, int startY, int endX, int endY, bool antialias);
    void DrawImageMatrixImpl(Image* image, const SexyMatrix3& matrix, const Rect& srcRect, float x, float y,
                             bool blend);

    std::list<GraphicsState> mStateStack;
};

} // namespace Sexy
