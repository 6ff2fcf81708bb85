// Frame tables of image strips: for each frame, the rectangle of the image
// that holds it and where it is drawn. Regular tables follow the image's cell
// grid; optimized ones come from the image's "_anim.dat" companion.
#pragma once

#include <m/geometry.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Sexy {
class Image;
}

namespace orvex::popcap {

struct AnimationFrame {
    math::Point2<int> offset;
    math::Rect2 source;
};

class AnimationData {
public:
    virtual ~AnimationData() = default;
    virtual int frame_count() const = 0;
    virtual const math::Dimensions2<int>& frame_size() const = 0;
    // Beyond the table: a shared all-zero record (main thread only).
    virtual const AnimationFrame& frame(int index) const = 0;
};

using AnimationDataPtr = std::shared_ptr<AnimationData>;

class AnimationTable : public AnimationData {
public:
    int frame_count() const override { return static_cast<int>(frames_.size()); }
    const math::Dimensions2<int>& frame_size() const override { return frame_size_; }
    const AnimationFrame& frame(int index) const override;
    const std::vector<AnimationFrame>& frames() const { return frames_; }

protected:
    std::vector<AnimationFrame> frames_;
    math::Dimensions2<int> frame_size_;
};

// Numbered down each column: frame c x rows + r is column c, row r.
class AnimationRegularData : public AnimationTable {
public:
    explicit AnimationRegularData(const Sexy::Image* image);
    AnimationRegularData(std::pair<int, int> image_size, std::pair<int, int> cell_grid);

private:
    void build(int width, int height, int columns, int rows);
};

class AnimationOptimizedData : public AnimationTable {
public:
    AnimationOptimizedData() = default;
    // False for a missing, unopenable, short or damaged file.
    bool load(const std::string& path);
    bool save(const std::string& path) const;
    void add_frame(const AnimationFrame& frame) { frames_.push_back(frame); }
    void set_frame_size(std::pair<int, int> size) { frame_size_ = {size.first, size.second}; }
};

} // namespace orvex::popcap
