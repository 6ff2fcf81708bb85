// Small geometry value types: points, vectors, sizes and integer rectangles.
// Plain values, stored in object streams as their members in order.
#pragma once

#include <cmath>
#include <type_traits>

namespace orvex::math {

template <class T>
struct Point2 {
    T x{};
    T y{};

    constexpr Point2() = default;
    constexpr Point2(T x_, T y_) : x(x_), y(y_) {}

    friend constexpr bool operator==(const Point2&, const Point2&) = default;
};

template <class T>
struct Vector2 {
    T x{};
    T y{};

    constexpr Vector2() = default;
    constexpr Vector2(T x_, T y_) : x(x_), y(y_) {}

    // Euclidean length, computed in single precision for float vectors.
    T length() const
        requires std::is_floating_point_v<T>
    {
        return std::sqrt(x * x + y * y);
    }

    friend constexpr bool operator==(const Vector2&, const Vector2&) = default;
};

template <class T>
struct Dimensions2 {
    T width{};
    T height{};

    constexpr Dimensions2() = default;
    constexpr Dimensions2(T w, T h) : width(w), height(h) {}

    friend constexpr bool operator==(const Dimensions2&, const Dimensions2&) = default;
};

// Integer rectangle; right and bottom are exclusive.
struct Rect2 {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr Rect2() = default;
    constexpr Rect2(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr Rect2(Point2<int> pos, Dimensions2<int> size)
        : left(pos.x), top(pos.y), right(pos.x + size.width), bottom(pos.y + size.height) {}

    constexpr bool inside(Point2<int> p) const {
        return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
    }
    constexpr Dimensions2<int> dimensions() const { return {right - left, bottom - top}; }

    friend constexpr bool operator==(const Rect2&, const Rect2&) = default;
};

// Turns v by angle radians; a positive angle turns x towards y.
inline void rotate_vector(Vector2<float>& v, float angle) {
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));
    const float x = v.x;
    const float y = v.y;
    v.x = c * x - s * y;
    v.y = c * y + s * x;
}

} // namespace orvex::math
