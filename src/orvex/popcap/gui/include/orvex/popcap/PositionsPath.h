// A polyline of integer pixel positions, taken from a picture (every
// non-empty pixel a point, ordered by its value) or built point by point;
// transformed and saved; walked at a constant speed.
#pragma once

#include <m/geometry.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace Sexy {
class Image;
}

namespace orvex::io {
class IStream;
class OStream;
} // namespace orvex::io

namespace orvex::popcap {

class PositionsPath {
public:
    struct PixelPoint {
        std::uint32_t color = 0;
        int x = 0;
        int y = 0;
    };
    using Order = std::function<bool(const PixelPoint&, const PixelPoint&)>;

    PositionsPath();
    explicit PositionsPath(Sexy::Image* image);
    PositionsPath(Sexy::Image* image, const Order& order);
    PositionsPath(const PositionsPath& other);
    PositionsPath& operator=(const PositionsPath& other);
    ~PositionsPath();

    void rebuild(Sexy::Image* image);
    void rebuild(Sexy::Image* image, const Order& order);
    void rebuild(const std::shared_ptr<Sexy::Image>& image) { rebuild(image.get()); }
    void rebuild(const std::shared_ptr<Sexy::Image>& image, const Order& order) { rebuild(image.get(), order); }

    int size() const;
    bool empty() const;
    // Throws "Attempt to take non-existent positions-path's position".
    math::Point2<int>& position(int index);
    const math::Point2<int>& position(int index) const;
    void add(math::Point2<int> point);
    void append(const math::Point2<int>* first, int count);
    void prepend(math::Point2<int> point);
    void clear();
    int width() const;
    int height() const;

    void mirror_horizontally();
    void mirror_vertically();
    void translate(int dx, int dy);
    void rotate(float angle, math::Point2<int> centre);
    void scale(float sx, float sy, math::Point2<int> centre);
    bool inside(math::Point2<int> corner, math::Dimensions2<int> dimensions) const;

    void write(io::OStream& out) const;
    // False (the path unchanged) for a short or damaged record.
    bool read(io::IStream& in);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class PositionsPathWalker {
public:
    explicit PositionsPathWalker(const PositionsPath* path);
    ~PositionsPathWalker();
    PositionsPathWalker(const PositionsPathWalker&) = delete;
    PositionsPathWalker& operator=(const PositionsPathWalker&) = delete;

    void set_speed(float pixels_per_second);
    float speed() const;
    void set_loop(bool loop);
    // An empty path finishes at once.
    void start(bool backwards);
    void update(float seconds);
    const math::Point2<float>& position() const;
    bool is_finished() const;
    bool is_backwards() const;
    // travelled / total length; 1 for a finished walk of length 0.
    float progress() const;
    void skip_to_end();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvex::popcap
