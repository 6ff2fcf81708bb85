/*
 * Supplies the integer and float point and rectangle arithmetic used for clipping, hit tests and
 * layout. Rectangles are plain values: Offset changes its object in place, while Intersection,
 * Union and Inflate return a new one. Sizes are stored unchecked, so a negative width or height
 * can occur, and IsEmpty counts it as empty.
 */
#pragma once

#include <algorithm>

namespace Sexy {

template <typename T>
struct TPoint {
    T mX = 0;
    T mY = 0;

    constexpr TPoint() = default;
    constexpr TPoint(T x, T y) : mX(x), mY(y) {}

    constexpr bool operator==(const TPoint& o) const { return mX == o.mX && mY == o.mY; }
    constexpr bool operator!=(const TPoint& o) const { return !(*this == o); }
    constexpr TPoint operator+(const TPoint& o) const { return TPoint(mX + o.mX, mY + o.mY); }
    constexpr TPoint operator-(const TPoint& o) const { return TPoint(mX - o.mX, mY - o.mY); }
};

using Point = TPoint<int>;
using FPoint = TPoint<float>;

// An axis-aligned rectangle: corner (mX, mY), size mWidth x mHeight; the
// right and bottom edges are exclusive.
template <typename T>
struct TRect {
    T mX = 0;
    T mY = 0;
    T mWidth = 0;
    T mHeight = 0;

    constexpr TRect() = default;
    constexpr TRect(T x, T y, T w, T h) : mX(x), mY(y), mWidth(w), mHeight(h) {}

    constexpr T Right() const { return mX + mWidth; }
    constexpr T Bottom() const { return mY + mHeight; }
    constexpr bool IsEmpty() const { return mWidth <= 0 || mHeight <= 0; }

    // Edges that only touch do not count: (0, 0, 10, 10) and (10, 0, 5, 5) give false because 10
    // >= 10.
    constexpr bool Intersects(const TRect& o) const {
        return !(o.mX + o.mWidth <= mX || o.mY + o.mHeight <= mY || o.mX >= mX + mWidth ||
                 o.mY >= mY + mHeight);
    }

    // The common part; an empty rectangle (zero size) when they do not meet.
    constexpr TRect Intersection(const TRect& o) const {
        T x1 = std::max(mX, o.mX);
        T y1 = std::max(mY, o.mY);
        T x2 = std::min(mX + mWidth, o.mX + o.mWidth);
        T y2 = std::min(mY + mHeight, o.mY + o.mHeight);
        // Tested before subtracting so the size never goes negative. (0, 0, 4, 4) with (10, 0, 4,
        // 4) has x1 = 10 and x2 = 4, giving (10, 0, 0, 0): the corner is kept, not reset to zero.
        if (x2 <= x1 || y2 <= y1)
            return TRect(x1, y1, 0, 0);
        return TRect(x1, y1, x2 - x1, y2 - y1);
    }

    // The bounding box of both. An empty operand's corner still counts: (0, 0, 0, 0) with (10, 10,
    // 5, 5) gives (0, 0, 15, 15).
    constexpr TRect Union(const TRect& o) const {
        T x1 = std::min(mX, o.mX);
        T y1 = std::min(mY, o.mY);
        T x2 = std::max(mX + mWidth, o.mX + o.mWidth);
        T y2 = std::max(mY + mHeight, o.mY + o.mHeight);
        return TRect(x1, y1, x2 - x1, y2 - y1);
    }

    constexpr bool Contains(T x, T y) const {
        return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
    }
    constexpr bool Contains(const TPoint<T>& p) const { return Contains(p.mX, p.mY); }

    constexpr void Offset(T dx, T dy) { mX += dx; mY += dy; }
    // Grows every side, so the size changes by twice the amount: (10, 10, 20, 20) by (2, 3)
    // becomes (8, 7, 24, 26). Negative amounts shrink it.
    constexpr TRect Inflate(T dx, T dy) const {
        return TRect(mX - dx, mY - dy, mWidth + 2 * dx, mHeight + 2 * dy);
    }

    // Compares the fields exactly, so two empty rectangles at different corners are unequal.
    constexpr bool operator==(const TRect& o) const {
        return mX == o.mX && mY == o.mY && mWidth == o.mWidth && mHeight == o.mHeight;
    }
    constexpr bool operator!=(const TRect& o) const { return !(*this == o); }
};

using Rect = TRect<int>;
using FRect = TRect<float>;

} // namespace Sexy
