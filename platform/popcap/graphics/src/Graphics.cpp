/*
 * Turns drawing calls in local coordinates into calls on the destination image, adding the
 * translation and passing on the clip rectangle, colour and draw mode. The overloads funnel into a
 * few workers, which return early without a destination, call Bind and then call the image. Filled
 * rectangles and unscaled copies are cut to the clip here, while stretched, rotated, matrix and
 * triangle drawing hands the clip rectangle to the image. PushState and PopState save and restore
 * the GraphicsState base as a whole.
 */
#include "sexy/Graphics.h"

#include "sexy/Font.h"
#include "SoftDraw.h"

#include <cmath>

namespace Sexy {

namespace {

// Reach of the clip used without a destination: its edges run from -536870912 to 536870912, and
// its width of 1073741824 still fits an int.
constexpr int kNoClip = 1 << 29;

Rect dest_bounds(const Image* img) {
    if (!img)
        return Rect(-kNoClip, -kNoClip, 2 * kNoClip, 2 * kNoClip);
    return Rect(0, 0, img->mWidth, img->mHeight);
}

// img is read only when src is null, and must not be null then.
Rect full_rect(Image* img, const Rect* src) {
    return src ? *src : Rect(0, 0, img->mWidth, img->mHeight);
}

} // namespace

Graphics::Graphics() { mClipRect = dest_bounds(nullptr); }

Graphics::Graphics(Image* dest) {
    mDestImage = dest;
    mClipRect = dest_bounds(dest);
}

// Takes over only the GraphicsState base; members of Graphics itself start at their defaults.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics& Graphics::operator=(const Graphics& other) {
    if (this != &other)
        GraphicsState::operator=(other);
    return *this;
}

// The image is unlinked only while it still points at this Graphics, so another one linked to it
// since keeps its place. The image must still be alive here.
Graphics::~Graphics() {
    if (mDestImage && mDestImage->GetGraphics() == this)
        mDestImage->SetGraphics(nullptr);
}

void Graphics::PushState() { mStateStack.push_back(static_cast<const GraphicsState&>(*this)); }

// With nothing saved the current state stays as it is, so an extra PopState changes nothing.
void Graphics::PopState() {
    if (mStateStack.empty())
        return;
    GraphicsState::operator=(mStateStack.back());
    mStateStack.pop_back();
}

// Any stage other than 0 sets the second pair, so stage 2 writes the same flags as stage 1.
void Graphics::SetWrap(int stage, bool u, bool v) {
    if (stage == 0) {
        mWrapU0 = u;
        mWrapV0 = v;
    } else {
        mWrapU1 = u;
        mWrapV1 = v;
    }
}

void Graphics::SetFog(bool enabled, float density, const Color& color) {
    mFogEnabled = enabled;
    mFogDensity = density;
    mFogColor = color;
}

void Graphics::SetAlphaTest(bool enabled, int ref, int func) {
    mAlphaTest = enabled;
    mAlphaRef = ref;
    mAlphaFunc = func;
}

int Graphics::TX(int x) const { return int(std::floor(float(x) + mTransX + 0.5f)); }
int Graphics::TY(int y) const { return int(std::floor(float(y) + mTransY + 0.5f)); }

// Replaces the old clip, so the clip can grow again, up to the destination's bounds. Only the
// position is translated.
void Graphics::SetClipRect(int x, int y, int width, int height) {
    mClipRect = Rect(TX(x), TY(y), width, height).Intersection(dest_bounds(mDestImage));
}

// Can only shrink the clip, since the new rectangle is cut with the present one.
void Graphics::ClipRect(int x, int y, int width, int height) {
    mClipRect = mClipRect.Intersection(Rect(TX(x), TY(y), width, height));
}

void Graphics::ClearClipRect() { mClipRect = dest_bounds(mDestImage); }

// --- Shapes ------------------------------------------------------------------

void Graphics::FillRect(int x, int y, int width, int height) {
    if (!mDestImage)
        return;
    Bind();
    // Cutting to the clip here means the image gets a rectangle that is never empty and never
    // leaves the clip.
    Rect r = Rect(TX(x), TY(y), width, height).Intersection(mClipRect);
    if (r.IsEmpty())
        return;
    mDestImage->FillRect(r, mColor, mDrawMode);
}

// The outline spans width + 1 by height + 1 pixels, and no pixel is painted twice, which would
// show with a translucent colour. For (10, 20, 4, 3) the rows y = 20 and y = 23 cover x = 10 to
// 14, and the columns x = 10 and x = 14 cover only y = 21 to 22.
void Graphics::DrawRect(int x, int y, int width, int height) {
    if (width < 0 || height < 0)
        return;
    FillRect(x, y, width + 1, 1);
    if (height > 0)
        FillRect(x, y + height, width + 1, 1);
    // At height 1 the two rows touch, leaving nothing between them for the sides.
    if (height > 1) {
        FillRect(x, y + 1, 1, height - 1);
        // At width 0 both sides are the same column, so it is drawn once.
        if (width > 0)
            FillRect(x + width, y + 1, 1, height - 1);
    }
}

// Writes transparent black in replace mode whatever the current colour and draw mode are, but
// still honours the clip.
void Graphics::ClearRect(int x, int y, int width, int height) {
    if (!mDestImage)
        return;
    Bind();
    Rect r = Rect(TX(x), TY(y), width, height).Intersection(mClipRect);
    if (!r.IsEmpty())
        mDestImage->FillRect(r, Color(0, 0, 0, 0), DRAWMODE_REPLACE);
}

void Graphics::DrawLineImpl(int startX, int startY, int endX, int endY, bool antialias) {
    if (!mDestImage || mClipRect.IsEmpty())
        return;
    Bind();
    // Lines keep the fraction of the translation, unlike rectangles, which go through TX and TY.
    double x0 = startX + double(mTransX), y0 = startY + double(mTransY);
    double x1 = endX + double(mTransX), y1 = endY + double(mTransY);
    // Pixel centres lie on whole numbers, so a pixel reaches half a unit to each side. A clip from
    // 0 with width 100 gives the range -0.5 to just under 99.5; the 1e-7 keeps an endpoint from
    // rounding to pixel 100, outside the clip.
    if (!soft::clip_segment(x0, y0, x1, y1, mClipRect.mX - 0.5, mClipRect.mY - 0.5, mClipRect.Right() - 0.5 - 1e-7,
                            mClipRect.Bottom() - 0.5 - 1e-7))
        return;
    if (antialias)
        mDestImage->DrawLineAA(x0, y0, x1, y1, mColor, mDrawMode);
    else
        mDestImage->DrawLine(x0, y0, x1, y1, mColor, mDrawMode);
}

void Graphics::DrawLine(int startX, int startY, int endX, int endY) {
    DrawLineImpl(startX, startY, endX, endY, false);
}

void Graphics::DrawLineAA(int startX, int startY, int endX, int endY) {
    DrawLineImpl(startX, startY, endX, endY, true);
}

void Graphics::PolyFill(const Point* vertices, int count, bool convex) {
    (void)convex; // even-odd filling handles every shape
    // Fewer than three vertices enclose no area.
    if (!mDestImage || !vertices || count < 3)
        return;
    Bind();
    // The vertices are passed untouched together with the rounded translation, so the whole shape
    // moves by whole pixels.
    mDestImage->PolyFill3D(vertices, count, &mClipRect, mColor, mDrawMode, TX(0), TY(0));
}

// --- Images ------------------------------------------------------------------

void Graphics::DrawImage(Image* image, int x, int y) {
    if (image)
        DrawImage(image, x, y, Rect(0, 0, image->mWidth, image->mHeight));
}

void Graphics::DrawImage(Image* image, int x, int y, const Rect& srcRect) {
    BlitClipped(image, x, y, srcRect, false);
}

// Shared path of the plain and mirrored unscaled copies. The destination is cut to the clip and
// the source by the same amount, so the image only sees pixels it has to draw.
void Graphics::BlitClipped(Image* image, int x, int y, const Rect& srcRect, bool mirror) {
    if (!mDestImage || !image)
        return;
    Bind();
    int dx = TX(x), dy = TY(y);
    Rect d = Rect(dx, dy, srcRect.mWidth, srcRect.mHeight).Intersection(mClipRect);
    if (d.IsEmpty())
        return;
    // Mirrored, a cut on the left of the picture removes source columns on the right.
    int cutX = mirror ? (dx + srcRect.mWidth) - d.Right() : d.mX - dx;
    // A 10 wide source placed at dx = -3 with the clip starting at 0 keeps 7 columns. Unmirrored,
    // cutX is 3 and source columns 3 to 9 remain; mirrored, cutX is 7 - 7 = 0 and columns 0 to 6
    // remain, as the first columns land on the right.
    Rect s(srcRect.mX + cutX, srcRect.mY + d.mY - dy, d.mWidth, d.mHeight);
    if (mirror)
        mDestImage->BltMirror(image, d.mX, d.mY, s, ImageColor(), mDrawMode);
    else
        mDestImage->Blt(image, d.mX, d.mY, s, ImageColor(), mDrawMode);
}

void Graphics::DrawImage(Image* image, const Rect& destRect, const Rect& srcRect) {
    if (!mDestImage || !image)
        return;
    Bind();
    // The destination is left uncut because the scale follows from the two full rectangles;
    // cutting only one of them would distort the picture. The clip goes along as its own argument.
    Rect d(TX(destRect.mX), TY(destRect.mY), destRect.mWidth, destRect.mHeight);
    mDestImage->StretchBlt(image, d, srcRect, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImage(Image* image, int x, int y, int width, int height) {
    if (image)
        DrawImage(image, Rect(x, y, width, height), Rect(0, 0, image->mWidth, image->mHeight));
}

void Graphics::DrawImageF(Image* image, float x, float y) {
    if (image)
        DrawImageF(image, x, y, Rect(0, 0, image->mWidth, image->mHeight));
}

void Graphics::DrawImageF(Image* image, float x, float y, const Rect& srcRect) {
    if (!mDestImage || !image)
        return;
    Bind();
    // The position keeps its fraction, so the picture can sit between whole pixels.
    mDestImage->BltF(image, x + mTransX, y + mTransY, srcRect, mClipRect, ImageColor(), mDrawMode);
}

void Graphics::DrawImageMirror(Image* image, int x, int y, bool mirror) {
    if (image)
        DrawImageMirror(image, x, y, Rect(0, 0, image->mWidth, image->mHeight), mirror);
}

void Graphics::DrawImageMirror(Image* image, int x, int y, const Rect& srcRect, bool mirror) {
    // With mirror false this is the same copy as DrawImage.
    BlitClipped(image, x, y, srcRect, mirror);
}

void Graphics::DrawImageMirror(Image* image, const Rect& destRect, const Rect& srcRect, bool mirror) {
    if (!mirror) {
        DrawImage(image, destRect, srcRect);
        return;
    }
    if (!mDestImage || !image)
        return;
    Bind();
    // As in the unmirrored stretch, the full destination is passed on so that the scale stays
    // right.
    Rect d(TX(destRect.mX), TY(destRect.mY), destRect.mWidth, destRect.mHeight);
    mDestImage->StretchBltMirror(image, d, srcRect, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageCel(Image* image, int x, int y, int cel) {
    if (image)
        DrawImage(image, x, y, image->GetCelRect(cel));
}

void Graphics::DrawImageCel(Image* image, int x, int y, int col, int row) {
    if (image)
        DrawImage(image, x, y, image->GetCelRect(col, row));
}

void Graphics::DrawImageCel(Image* image, const Rect& destRect, int cel) {
    if (image)
        DrawImage(image, destRect, image->GetCelRect(cel));
}

// The time goes through the image's animation data to a cel; an image without such data shows its
// first cel.
void Graphics::DrawImageAnim(Image* image, int x, int y, int time) {
    if (image)
        DrawImage(image, x, y, image->GetAnimCelRect(time));
}

// Without a given centre the picture turns about the middle of the source rectangle: a 30 by 21
// source has its centre at 15, 10.5.
void Graphics::DrawImageRotated(Image* image, int x, int y, double angle, const Rect* srcRect) {
    if (!image)
        return;
    Rect s = full_rect(image, srcRect);
    DrawImageRotatedF(image, float(x), float(y), angle, s.mWidth * 0.5f, s.mHeight * 0.5f, &s);
}

void Graphics::DrawImageRotated(Image* image, int x, int y, double angle, int centerX, int centerY,
                                const Rect* srcRect) {
    DrawImageRotatedF(image, float(x), float(y), angle, float(centerX), float(centerY), srcRect);
}

// Same default centre as DrawImageRotated, for positions with a fraction.
void Graphics::DrawImageRotatedF(Image* image, float x, float y, double angle, const Rect* srcRect) {
    if (!image)
        return;
    Rect s = full_rect(image, srcRect);
    DrawImageRotatedF(image, x, y, angle, s.mWidth * 0.5f, s.mHeight * 0.5f, &s);
}

// The other rotation overloads end here. The centre is counted from the corner of the source
// rectangle, and a null srcRect means the whole image.
void Graphics::DrawImageRotatedF(Image* image, float x, float y, double angle, float centerX, float centerY,
                                 const Rect* srcRect) {
    if (!mDestImage || !image)
        return;
    Bind();
    Rect s = full_rect(image, srcRect);
    mDestImage->BltRotated(image, x + mTransX, y + mTransY, s, mClipRect, ImageColor(), mDrawMode, angle, centerX,
                           centerY);
}

void Graphics::DrawImageMatrixImpl(Image* image, const SexyMatrix3& matrix, const Rect& srcRect, float x, float y,
                                   bool blend) {
    if (!mDestImage || !image)
        return;
    Bind();
    // The translated position is passed beside the matrix, which itself stays unchanged.
    mDestImage->BltMatrix(image, x + mTransX, y + mTransY, matrix, mClipRect, ImageColor(), mDrawMode, srcRect,
                          blend);
}

// The matrix and transform overloads all take their blend flag from mLinearBlend in the current
// state.
void Graphics::DrawImageMatrix(Image* image, const SexyMatrix3& matrix, float x, float y) {
    if (image)
        DrawImageMatrixImpl(image, matrix, Rect(0, 0, image->mWidth, image->mHeight), x, y, mLinearBlend);
}

void Graphics::DrawImageMatrix(Image* image, const SexyMatrix3& matrix, const Rect& srcRect, float x, float y) {
    DrawImageMatrixImpl(image, matrix, srcRect, x, y, mLinearBlend);
}

void Graphics::DrawImageTransform(Image* image, const SexyTransform2D& transform, float x, float y) {
    DrawImageMatrix(image, transform, x, y);
}

void Graphics::DrawImageTransform(Image* image, const SexyTransform2D& transform, const Rect& srcRect, float x,
                                  float y) {
    DrawImageMatrix(image, transform, srcRect, x, y);
}

// Same as DrawImageTransform, whose position is already a float.
void Graphics::DrawImageTransformF(Image* image, const SexyTransform2D& transform, float x, float y) {
    DrawImageMatrix(image, transform, x, y);
}

void Graphics::DrawImageTransformF(Image* image, const SexyTransform2D& transform, const Rect& srcRect, float x,
                                   float y) {
    DrawImageMatrix(image, transform, srcRect, x, y);
}

// --- Triangles -----------------------------------------------------------------

void Graphics::DrawTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int count) {
    // The short form takes colour, draw mode and blending from the current state, with no extra
    // offset.
    DrawTrianglesTex(texture, vertices, count, ImageColor(), mDrawMode, 0, 0, mLinearBlend);
}

// The colour, draw mode and blend flag given here replace those of the state, but the clip and
// translation still apply; tx and ty are added to the translation.
void Graphics::DrawTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int count, const Color& color,
                                int drawMode, float tx, float ty, bool blend) {
    if (!mDestImage || !texture || !vertices || count <= 0)
        return;
    Bind();
    mDestImage->BltTrianglesTex(texture, vertices, count, mClipRect, color, drawMode, tx + mTransX, ty + mTransY,
                                blend);
}

void Graphics::DrawTrianglesTex3D(Image* texture, const TriVertex (*vertices)[3], int count) {
    DrawTrianglesTex3D(texture, vertices, count, ImageColor(), mDrawMode, 0, 0, mLinearBlend);
}

// Differs from DrawTrianglesTex only in the image method it calls.
void Graphics::DrawTrianglesTex3D(Image* texture, const TriVertex (*vertices)[3], int count, const Color& color,
                                  int drawMode, float tx, float ty, bool blend) {
    if (!mDestImage || !texture || !vertices || count <= 0)
        return;
    Bind();
    mDestImage->BltTrianglesTex3D(texture, vertices, count, mClipRect, color, drawMode, tx + mTransX,
                                  ty + mTransY, blend);
}

// --- Text ----------------------------------------------------------------------

void Graphics::DrawString(const std::wstring& text, int x, int y) {
    if (!mFont || !mDestImage)
        return;
    Bind();
    // The font gets the position untranslated, along with this Graphics to draw through.
    mFont->DrawString(this, x, y, text, mColor, Rect(0, 0, 0, 0));
}

void Graphics::DrawString(const std::string& text, int x, int y) {
    // Narrow text is taken as Latin-1, one character per byte.
    std::wstring wide;
    wide.reserve(text.size());
    // Reading the bytes as unsigned keeps those above 127 positive: 0xE9 becomes 233 even where
    // char is signed.
    for (unsigned char c : text)
        wide.push_back(wchar_t(c));
    DrawString(wide, x, y);
}

// Without a font the width is 0.
int Graphics::StringWidth(const std::wstring& text) { return mFont ? mFont->StringWidth(text) : 0; }

} // namespace Sexy
