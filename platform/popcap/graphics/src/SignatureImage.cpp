/*
 * Reduces a pass of drawing to a 64-bit value instead of drawing it, and works out which areas
 * differ between two passes. Begin opens a pass; each drawing slot then runs Call, mixes in its
 * arguments and sources, and ends with Done, which records the call's own value and area and folds
 * that value into the pass's. mCertain drops to false as soon as something happens that the value
 * cannot account for. ChangedAreas takes the recorded calls of two passes and returns a short list
 * of rectangles that cover the differences.
 */
#include "sexy/SignatureImage.h"

#include <algorithm>
#include <cstring>

#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"
#include "sexy/SexyMatrix.h"

#include <cmath>
#include <limits>

namespace Sexy {

namespace {

constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
// Pictures up to this many pixels are known by their pixels.
constexpr std::size_t kSmallPicture = 64 * 64;

constexpr uint64_t kSeed = 0x27D4EB2F165667C5ull;
// Bytes names its lanes a to d by hand, so this count cannot change without changing that loop
// too.
constexpr std::size_t kLanes = 4;

// The result depends on order, so the same words mixed in another sequence give another value. The
// rotation brings high bits down, which multiplication alone never does, and the added constant
// keeps a run of zeros from staying at zero.
uint64_t mix_word(uint64_t h, uint64_t v) {
    h ^= v * 0xC2B2AE3D27D4EB4Full;
    h = (h << 31) | (h >> 33);
    return h * kMul + 0x165667B19E3779F9ull;
}

// The whole pixels a box of real coordinates touches, a pixel wider on each
// side; everything when the box is not finite.
Rect cover(double minX, double minY, double maxX, double maxY, int margin) {
    // Small enough that the widest box, from -far to far, is 1 << 30 and still fits an int.
    constexpr double far = 1 << 29;
    if (!(std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY)))
        return Rect(-int(far), -int(far), 2 * int(far), 2 * int(far));
    // Edges are rounded outward before the margin is added: 10.2 to 20.7 with margin 1 becomes 9
    // to 22, a width of 13.
    const double x0 = std::clamp(std::floor(minX) - margin, -far, far);
    const double y0 = std::clamp(std::floor(minY) - margin, -far, far);
    const double x1 = std::clamp(std::ceil(maxX) + margin, -far, far);
    const double y1 = std::clamp(std::ceil(maxY) + margin, -far, far);
    return Rect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

// Where a picture of w x h drawn through forward lands, cut to clip.
Rect transformed_area(const SexyMatrix3& forward, float w, float h, const Rect& clip) {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    // The four corners are enough: while w stays positive the transform keeps the picture inside
    // the shape they span.
    const float cx[4] = {0, w, 0, w}, cy[4] = {0, 0, h, h};
    for (int i = 0; i < 4; ++i) {
        const double px = forward.m[0][0] * cx[i] + forward.m[0][1] * cy[i] + forward.m[0][2];
        const double py = forward.m[1][0] * cx[i] + forward.m[1][1] * cy[i] + forward.m[1][2];
        const double pw = forward.m[2][0] * cx[i] + forward.m[2][1] * cy[i] + forward.m[2][2];
        // A corner with w at or below zero has no usable place after the division, so the whole
        // clip is taken. Written with a negation, the test catches NaN as well.
        if (!(pw > 0)) return clip;
        minX = std::min(minX, px / pw);
        minY = std::min(minY, py / pw);
        maxX = std::max(maxX, px / pw);
        maxY = std::max(maxY, py / pw);
    }
    return cover(minX, minY, maxX, maxY, 1).Intersection(clip);
}

// Where triangles (in target pixels, moved by tx, ty) may draw.
Rect triangles_area(const TriVertex (*vertices)[3], int count, float tx, float ty) {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (int t = 0; t < count; ++t)
        for (int k = 0; k < 3; ++k) {
            minX = std::min(minX, double(vertices[t][k].x) + tx);
            minY = std::min(minY, double(vertices[t][k].y) + ty);
            maxX = std::max(maxX, double(vertices[t][k].x) + tx);
            maxY = std::max(maxY, double(vertices[t][k].y) + ty);
        }
    // With no triangles the bounds are still inside out at 1e300, so an empty rectangle is
    // returned without asking cover.
    return count > 0 ? cover(minX, minY, maxX, maxY, 2) : Rect();
}

} // namespace

void SignatureImage::Begin(int width, int height, const Image* screen) {
    // The previous pass's start must be saved before it is overwritten. If passes began at serials
    // 100 and 250, a picture with serial 180 counts as fresh during the second.
    mFreshFrom = mPassStart;
    mPassStart = Image::NextSerial();
    mWidth = width;
    mHeight = height;
    mValue = kSeed;
    mCertain = true;
    mScreen = screen;
    // The last pass's calls are gone from here on, so whoever wants to compare them must have
    // taken the list before this.
    mCalls.clear();
    // The size goes in first, so equal calls on images of different sizes give different values.
    Mix(uint64_t(uint32_t(width)) << 32 | uint32_t(height));
}

void SignatureImage::Mix(uint64_t value) { mValue = mix_word(mValue, value); }

void SignatureImage::Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint64_t h = mValue;
    // Long runs (a picture's pixels) go through four lanes of their own,
    // which the processor mixes side by side, then fold in order.
    if (size >= kLanes * 8 * 2) {
        // Each lane starts from a different value, so equal words in two lanes do not mix alike.
        uint64_t a = mix_word(h, 0), b = mix_word(h, 1), c = mix_word(h, 2), d = mix_word(h, 3);
        for (; size >= kLanes * 8; p += kLanes * 8, size -= kLanes * 8) {
            uint64_t w[kLanes];
            // Copied out because the data may not be aligned for 64-bit reads.
            std::memcpy(w, p, sizeof w);
            a = mix_word(a, w[0]);
            b = mix_word(b, w[1]);
            c = mix_word(c, w[2]);
            d = mix_word(d, w[3]);
        }
        h = mix_word(mix_word(mix_word(mix_word(h, a), b), c), d);
    }
    for (; size >= 8; p += 8, size -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = mix_word(h, w);
    }
    // At most 7 bytes are left, and their number sits above them in the word, so one zero byte and
    // two zero bytes differ. Of 100 bytes, 96 go through the lanes and 4 end up here. An empty run
    // still mixes one word.
    uint64_t tail = size;
    for (std::size_t i = 0; i < size; ++i) tail = tail << 8 | p[i];
    mValue = mix_word(h, tail);
}

// A call's value is made on its own, then folded into the pass's.
void SignatureImage::Call(int slot) {
    // Starting again from the seed gives equal calls equal values wherever they stand in a pass,
    // which ChangedAreas relies on. There is one mOuter, so calls cannot nest and each Call needs
    // its Done before the next.
    mOuter = mValue;
    mValue = kSeed;
    Mix(uint64_t(slot) + 1);
    State();
}

void SignatureImage::Done(const Rect& area, bool clipsExactly) {
    // The call's own value is recorded before the next line folds it into the pass's. The area is
    // cut to the image, so a call wholly outside leaves an empty one.
    mCalls.push_back({mValue, area.Intersection(Rect(0, 0, mWidth, mHeight)), clipsExactly});
    mValue = mix_word(mOuter, mValue);
}

void SignatureImage::Rectangle(const Rect& r) {
    Mix(uint64_t(uint32_t(r.mX)) << 32 | uint32_t(r.mY));
    Mix(uint64_t(uint32_t(r.mWidth)) << 32 | uint32_t(r.mHeight));
}

void SignatureImage::Colour(const Color& c) {
    // Each component gets 16 bits of its own. The cast keeps a negative one from spreading its
    // sign bits over its neighbours: -1 becomes 0xFFFF in its own field.
    Mix(uint64_t(uint16_t(c.mRed)) << 48 | uint64_t(uint16_t(c.mGreen)) << 32 | uint64_t(uint16_t(c.mBlue)) << 16 |
        uint16_t(c.mAlpha));
}

// The state the drawing slots read from the Graphics drawing into the image.
void SignatureImage::State() {
    // Any Graphics field that starts to affect drawing has to be mixed in here, or calls that
    // differ only in that field will look the same.
    const Graphics* g = GetGraphics();
    if (!g) return Mix(0);
    Value(g->mTransX);
    Value(g->mTransY);
    Rectangle(g->mClipRect);
    Colour(g->mColor);
    Mix(uint64_t(g->mDrawMode) << 32 | uint64_t(g->mColorizeImages) << 8 | uint64_t(g->mFastStretch) << 9 |
        uint64_t(g->mLinearBlend) << 10 | uint64_t(g->mWireframe) << 11 | uint64_t(g->mCullNone) << 12 |
        uint64_t(g->mFogEnabled) << 13 | uint64_t(g->mWrapU0) << 14 | uint64_t(g->mWrapV0) << 15 |
        uint64_t(g->mWrapU1) << 16 | uint64_t(g->mWrapV1) << 17 | uint64_t(g->mAlphaTest) << 18 |
        uint64_t(g->mIs3D) << 19);
    Mix(uint64_t(uint8_t(g->mColorOp)) << 40 | uint64_t(uint8_t(g->mAlphaOp)) << 32 |
        uint64_t(uint8_t(g->mSrcBlend)) << 24 | uint64_t(uint8_t(g->mDestBlend)) << 16 |
        uint64_t(uint8_t(g->mAlphaFunc)) << 8 | uint8_t(g->mAlphaRef));
    // Fog settings and the 3D matrices count only while their switch is on, so changing them while
    // unused does not mark a call as changed. The switches themselves are mixed above.
    if (g->mFogEnabled) {
        Colour(g->mFogColor);
        Value(g->mFogDensity);
    }
    if (g->mIs3D) {
        Value(g->mWorldMatrix);
        Value(g->mViewMatrix);
        Value(g->mProjectionMatrix);
    }
    Value(g->mTextureMatrix0);
    Value(g->mTextureMatrix1);
    // The mask is followed like any other source, so new mask pixels change every call made under
    // it.
    Source(g->mMaskImage);
}

// A source by its place in its parent picture and that picture's identity:
// its serial and the version of its pixels, or, for a small picture or one
// made since the previous pass began (made anew for every frame, as some
// texts are), its pixels themselves.
// Pictures that aren't memory images can't be followed.
void SignatureImage::Source(Image* src) {
    if (!src) return Mix(0);
    Mix(uint64_t(uint32_t(src->mWidth)) << 32 | uint32_t(src->mHeight));
    Image* root = src;
    // Mixes the offset at each level, so two views of one picture at different places differ.
    // Afterwards root is the topmost parent, which holds the pixels.
    for (Image* i = src; i->mParent; i = i->mParent.get()) {
        Mix(uint64_t(uint32_t(i->mOffsetX)) << 32 | uint32_t(i->mOffsetY));
        root = i->mParent.get();
    }
    // Drawing from the screen given to Begin makes the whole pass uncertain, even though the
    // source is still mixed in.
    if (mScreen && root == mScreen) mCertain = false;
    Mix(uint64_t(root->mHasAlpha) | uint64_t(root->mHasTrans) << 1 | uint64_t(src->mSourceOne) << 2 |
        uint64_t(uint32_t(root->mD3DFlags)) << 8);
    Mix(uint64_t(uint32_t(root->mWidth)) << 32 | uint32_t(root->mHeight));
    const auto* memory = dynamic_cast<const MemoryImage*>(root);
    if (!memory) {
        mCertain = false;
        return Mix(root->mSerial);
    }
    // Negative sizes become 0 first; converted directly to size_t they would turn into huge
    // counts.
    const std::size_t pixels = std::size_t(std::max(root->mWidth, 0)) * std::size_t(std::max(root->mHeight, 0));
    // Going by pixels lets a picture rebuilt with the same content keep its value in spite of a
    // new serial. A 100 x 50 picture has 5000 pixels, over the limit of 4096, so it is read only
    // while fresh. Pictures without mBits or with colour indices go by serial and version.
    if ((pixels <= kSmallPicture || root->mSerial >= mFreshFrom) && memory->mBits && !memory->mColorIndices &&
        pixels > 0) {
        Bytes(memory->mBits, pixels * 4);
        return;
    }
    Mix(root->mSerial);
    Mix(memory->GetBitsVersion());
}

void SignatureImage::Line(int slot, double startX, double startY, double endX, double endY, const Color& color,
                          int drawMode) {
    Call(slot);
    const double ends[4] = {startX, startY, endX, endY};
    Value(ends);
    Colour(color);
    Mix(uint32_t(drawMode));
    // The ends may come in either order, hence min and max. Passing false makes settle widen any
    // area that cuts the line until it holds the whole line.
    Done(cover(std::min(startX, endX), std::min(startY, endY), std::max(startX, endX), std::max(startY, endY), 2),
         false);
}

void SignatureImage::Blit(int slot, Image* src, int x, int y, const Rect& srcRect, const Color& color,
                          int drawMode) {
    Call(slot);
    Source(src);
    Mix(uint64_t(uint32_t(x)) << 32 | uint32_t(y));
    Rectangle(srcRect);
    Colour(color);
    Mix(uint32_t(drawMode));
    // A blit is not scaled, so the source's size is also the size of the area it covers.
    Done(Rect(x, y, srcRect.mWidth, srcRect.mHeight));
}

void SignatureImage::Stretch(int slot, Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                             const Color& color, int drawMode, bool fastStretch) {
    Call(slot);
    Source(src);
    Rectangle(destRect);
    Rectangle(srcRect);
    Rectangle(clipRect);
    Colour(color);
    Mix(uint64_t(uint32_t(drawMode)) << 1 | uint64_t(fastStretch));
    Done(destRect.Intersection(clipRect));
}

void SignatureImage::Triangles(int slot, Image* texture, const TriVertex (*vertices)[3], int count,
                               const Rect& clipRect, const Color& color, int drawMode, float tx, float ty,
                               bool blend) {
    Call(slot);
    Source(texture);
    if (vertices && count > 0) Bytes(vertices, sizeof(TriVertex) * 3 * std::size_t(count));
    Rectangle(clipRect);
    Colour(color);
    const float at[2] = {tx, ty};
    Value(at);
    // The three values do not overlap: blend takes bit 0, the count bits 1 to 32, and the mode
    // starts at bit 33.
    Mix(uint64_t(uint32_t(drawMode)) << 33 | uint64_t(uint32_t(count)) << 1 | uint64_t(blend));
    // Triangles through the 3D matrices may land anywhere.
    Done(slot == 12 || !vertices ? Rect(0, 0, mWidth, mHeight) : triangles_area(vertices, count, tx, ty), false);
}

bool SignatureImage::PolyFill3D(const Point* vertices, int count, const Rect* clipRect, const Color& color,
                                int drawMode, int tx, int ty) {
    // The slot number is mixed first and differs for each drawing method, so two methods given the
    // same arguments never start from the same state.
    Call(1);
    if (count > 0) Bytes(vertices, sizeof(Point) * std::size_t(count));
    if (clipRect) Rectangle(*clipRect);
    Colour(color);
    Mix(uint64_t(uint32_t(drawMode)) << 32 | uint32_t(count));
    Mix(uint64_t(uint32_t(tx)) << 32 | uint32_t(ty));
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (int i = 0; i < count; ++i) {
        minX = std::min(minX, double(vertices[i].mX) + tx);
        minY = std::min(minY, double(vertices[i].mY) + ty);
        maxX = std::max(maxX, double(vertices[i].mX) + tx);
        maxY = std::max(maxY, double(vertices[i].mY) + ty);
    }
    // The clip rectangle does not shrink this area, so it may be larger than what is really drawn.
    Done(count > 0 ? cover(minX, minY, maxX, maxY, 1) : Rect(), false);
    return true;
}

void SignatureImage::do_lock(Lock& lock, const Rect& rect, int mode) {
    // Pixels written straight into the target are not followed.
    mCertain = false;
    Image::do_lock(lock, rect, mode);
}

Color SignatureImage::do_get_pixel(int, int) {
    // There are no pixels to read here, so the answer is a fixed transparent black, and whatever
    // the caller draws because of it cannot be relied on.
    mCertain = false;
    return Color(0, 0, 0, 0);
}

void SignatureImage::FillRect(const Rect& rect, const Color& color, int drawMode) {
    Call(2);
    Rectangle(rect);
    Colour(color);
    Mix(uint32_t(drawMode));
    Done(rect);
}

void SignatureImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                              int drawMode) {
    Line(3, startX, startY, endX, endY, color, drawMode);
}

void SignatureImage::DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                                int drawMode) {
    Line(4, startX, startY, endX, endY, color, drawMode);
}

void SignatureImage::FillScanLinesWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                               const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                               int coverHeight) {
    Call(5);
    if (count > 0) Bytes(spans, sizeof(Span) * std::size_t(count));
    Colour(color);
    Mix(uint64_t(uint32_t(drawMode)) << 32 | uint32_t(count));
    const int cover[4] = {coverX, coverY, coverWidth, coverHeight};
    Value(cover);
    // The whole map is mixed in, including parts no span reaches, so a change there also counts as
    // a change of the call.
    if (coverage && coverWidth > 0 && coverHeight > 0)
        Bytes(coverage, std::size_t(coverWidth) * std::size_t(coverHeight));
    Rect area;
    for (int i = 0; i < count; ++i) {
        const Rect row(spans[i].mX, spans[i].mY, spans[i].mWidth, 1);
        // The first row replaces the empty area instead of being joined to it, so the starting
        // rectangle at the origin cannot stretch the result.
        if (!row.IsEmpty()) area = area.IsEmpty() ? row : area.Union(row);
    }
    Done(area);
}

void SignatureImage::Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
    Blit(6, src, x, y, srcRect, color, drawMode);
}

void SignatureImage::BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, int drawMode) {
    Call(7);
    Source(src);
    const float at[2] = {x, y};
    Value(at);
    Rectangle(srcRect);
    Rectangle(clipRect);
    Colour(color);
    Mix(uint32_t(drawMode));
    // The extra pixel on each side leaves room for smooth sampling at the edges: x 10.5 with width
    // 32 covers columns 9 to 43.
    Done(cover(x, y, double(x) + srcRect.mWidth, double(y) + srcRect.mHeight, 1).Intersection(clipRect));
}

void SignatureImage::BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                                const Color& color, int drawMode, double angle, float centerX, float centerY) {
    Call(8);
    Source(src);
    const float at[4] = {x, y, centerX, centerY};
    Value(at);
    Value(angle);
    Rectangle(srcRect);
    Rectangle(clipRect);
    Colour(color);
    Mix(uint32_t(drawMode));
    // As the memory image places it.
    SexyTransform2D m;
    m.Translate(-centerX, -centerY);
    // Must stay in step with MemoryImage::BltRotated; if the order of steps there changes, the
    // area here no longer covers the drawn picture.
    m.RotateRad(float(angle));
    m.Translate(centerX + x, centerY + y);
    Done(transformed_area(m, float(srcRect.mWidth), float(srcRect.mHeight), clipRect));
}

void SignatureImage::StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                                const Color& color, int drawMode, bool fastStretch) {
    Stretch(9, src, destRect, srcRect, clipRect, color, drawMode, fastStretch);
}

void SignatureImage::BltMatrix(Image* src, float x, float y, const SexyMatrix3& matrix, const Rect& clipRect,
                               const Color& color, int drawMode, const Rect& srcRect, bool blend) {
    Call(10);
    Source(src);
    const float at[2] = {x, y};
    Value(at);
    Value(matrix.m);
    Rectangle(clipRect);
    Rectangle(srcRect);
    Colour(color);
    Mix(uint64_t(uint32_t(drawMode)) << 1 | uint64_t(blend));
    SexyTransform2D centre;
    centre.Translate(-srcRect.mWidth * 0.5f, -srcRect.mHeight * 0.5f);
    SexyTransform2D place;
    place.Translate(x, y);
    // The same product as forward in MemoryImage::BltMatrix, and it has to change together with
    // it.
    Done(transformed_area(place * matrix * centre, float(srcRect.mWidth), float(srcRect.mHeight), clipRect));
}

void SignatureImage::BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int count,
                                     const Rect& clipRect, const Color& color, int drawMode, float tx, float ty,
                                     bool blend) {
    Triangles(11, texture, vertices, count, clipRect, color, drawMode, tx, ty, blend);
}

void SignatureImage::BltTrianglesTex3D(Image* texture, const TriVertex (*vertices)[3], int count,
                                       const Rect& clipRect, const Color& color, int drawMode, float tx, float ty,
                                       bool blend) {
    Triangles(12, texture, vertices, count, clipRect, color, drawMode, tx, ty, blend);
}

void SignatureImage::BltMirror(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
    // A slot number of its own keeps a mirrored blit apart from a plain one with equal arguments.
    Blit(13, src, x, y, srcRect, color, drawMode);
}

void SignatureImage::StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect,
                                      const Rect& clipRect, const Color& color, int drawMode, bool fastStretch) {
    Stretch(14, src, destRect, srcRect, clipRect, color, drawMode, fastStretch);
}

} // namespace Sexy

namespace Sexy {

namespace {

// Widened before multiplying, as 50000 x 50000 already overflows an int.
long long area_of(const Rect& r) { return r.IsEmpty() ? 0 : (long long)r.mWidth * r.mHeight; }

// Joining two areas that lie this close costs less than a pass more.
constexpr long long kCloseEnough = 128 * 128;

// Grows each area over the inexact calls it cuts and joins the ones that
// meet or lie close, until nothing changes.
void settle(std::vector<Rect>& areas, const std::vector<SignatureImage::Drawn>& now) {
    // Growing one area can bring it into contact with another call or area, so both steps repeat
    // until a full round changes nothing. Areas only grow or merge, and recorded calls lie within
    // the image, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (Rect& a : areas)
            for (const SignatureImage::Drawn& d : now) {
                // An exactly clipped call can be cut by an area's edge without harm; any other
                // must lie wholly inside the area or wholly outside it.
                if (d.clipsExactly || d.area.IsEmpty() || !a.Intersects(d.area)) continue;
                const Rect grown = a.Union(d.area);
                if (grown != a) a = grown, changed = true;
            }
        for (std::size_t i = 0; i < areas.size(); ++i)
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                const Rect joined = areas[i].Union(areas[j]);
                // Areas that overlap are joined at any cost. Two 100 x 100 areas with a gap of 100
                // between them waste 10000 pixels when joined, below the 16384 allowed; with a gap
                // of 300 they waste 30000 and stay apart.
                if (!areas[i].Intersects(areas[j]) &&
                    area_of(joined) - area_of(areas[i]) - area_of(areas[j]) > kCloseEnough)
                    continue;
                areas[i] = joined;
                areas.erase(areas.begin() + std::ptrdiff_t(j));
                changed = true;
                // Restarts the inner loop at i + 1, because the larger area may now reach ones
                // that were passed over before.
                j = i;
            }
    }
}

} // namespace

std::vector<Rect> ChangedAreas(const std::vector<SignatureImage::Drawn>& before,
                               const std::vector<SignatureImage::Drawn>& now, std::size_t maxAreas) {
    std::vector<Rect> areas;
    const std::size_t shorter = std::min(before.size(), now.size());
    std::size_t head = 0;
    while (head < shorter && before[head] == now[head]) ++head;
    // Capped at shorter - head so that no call is matched from both ends. With A before and A A
    // now, the head takes one A, the tail none, and the second A is left as new.
    std::size_t tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == now[now.size() - 1 - tail]) ++tail;
    const std::size_t endBefore = before.size() - tail, endNow = now.size() - tail;
    auto add = [&](const Rect& r) {
        if (!r.IsEmpty()) areas.push_back(r);
    };
    // With equally long middles, calls are compared place by place. Both areas of a changed pair
    // are added, since what the old call covered has to be redrawn too.
    if (endBefore - head == endNow - head) {
        for (std::size_t i = head; i < endNow; ++i)
            if (before[i] != now[i]) add(before[i].area), add(now[i].area);
    } else {
        // With unequal lengths there is no pairing, so the whole middle of both lists counts as
        // changed. Putting X into A B C as A X B C still leaves only X, because A matches from the
        // front and B C from the back.
        for (std::size_t i = head; i < endBefore; ++i) add(before[i].area);
        for (std::size_t i = head; i < endNow; ++i) add(now[i].area);
    }
    settle(areas, now);
    // A maxAreas of 0 is treated as 1. The loop therefore runs only with two or more areas, so the
    // pair 0 and 1 it starts from exists.
    while (areas.size() > std::max<std::size_t>(maxAreas, 1)) {
        // Join the two whose union grows least.
        std::size_t bi = 0, bj = 1;
        long long best = std::numeric_limits<long long>::max();
        for (std::size_t i = 0; i < areas.size(); ++i)
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                const long long growth = area_of(areas[i].Union(areas[j])) - area_of(areas[i]) - area_of(areas[j]);
                if (growth < best) best = growth, bi = i, bj = j;
            }
        areas[bi] = areas[bi].Union(areas[bj]);
        areas.erase(areas.begin() + std::ptrdiff_t(bj));
        // The joined rectangle can cut calls or meet areas that neither part touched, so it has to
        // be settled again before the count is tested.
        settle(areas, now);
    }
    return areas;
}

} // namespace Sexy
