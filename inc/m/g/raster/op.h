// Raster operations and their process-wide factory. An image runs an
// operation with Image::apply: the entry for the target's kind builds the
// operation for the target format and lets the source (or the target again)
// pick the entry for its own kind, which runs the loop for the pair.
#pragma once

#include "m/g/raster/pel_fmt.h"
#include "m/geometry.h"

#include <cstdint>

namespace orvex::g {

class Image;

// Throws orvex::Exception with "NOT IMPLEMENTED".
[[noreturn]] void not_implemented();

class Op {
public:
    virtual ~Op() = default;

    virtual void on_paletted() {}
    virtual void on_kind12(const void*) {}
    virtual void on_index8(const void*) {}
    virtual void on_kind10(const void*) {}
    virtual void on_kind11(const void*) {}
    virtual void on_rgbx4444(const Rgbx4444*) {}
    virtual void on_rgba4444(const Rgba4444*) {}
    virtual void on_rgbx5551(const Rgbx5551*) {}
    virtual void on_rgba5551(const Rgba5551*) {}
    virtual void on_rgb565(const Rgb565*) {}
    virtual void on_rgb888(const Rgb888*) {}
    virtual void on_rgba8888(const Rgba8888*) {}
    virtual void on_rgbx8888(const Rgbx8888*) {}

    // Null: the whole target.
    const math::Rect2* rect = nullptr;
    Image* target = nullptr;
};

// Touches only the target.
class UOp : public Op {};

// Reads a source image; the target rectangle's top-left is where the source
// rectangle lands.
class BOp : public Op {
public:
    Image* source = nullptr;
    const math::Rect2* source_rect = nullptr;
};

// Copy between formats, honouring the source's colour key.
class OpAssignStd : public BOp {
public:
    void on_paletted() override;
    void on_index8(const void*) override;
    void on_rgbx4444(const Rgbx4444*) override;
    void on_rgba4444(const Rgba4444*) override;
    void on_rgbx5551(const Rgbx5551*) override;
    void on_rgba5551(const Rgba5551*) override;
    void on_rgb565(const Rgb565*) override;
    void on_rgb888(const Rgb888*) override;
    void on_rgba8888(const Rgba8888*) override;
    void on_rgbx8888(const Rgbx8888*) override;
};

// Copy that mixes sources with alpha into the target by each pixel's
// alpha; sources without alpha are copied.
class OpDrawStd : public BOp {
public:
    void on_paletted() override;
    void on_index8(const void*) override;
    void on_rgbx4444(const Rgbx4444*) override;
    void on_rgba4444(const Rgba4444*) override;
    void on_rgbx5551(const Rgbx5551*) override;
    void on_rgba5551(const Rgba5551*) override;
    void on_rgb565(const Rgb565*) override;
    void on_rgb888(const Rgb888*) override;
    void on_rgba8888(const Rgba8888*) override;
    void on_rgbx8888(const Rgbx8888*) override;
};

namespace detail {
// First-stage entries of the operations that run only on colour targets:
// a colour kind calls Self's enter<F>() for that target format F, every
// other kind is refused. Defined in src/raster/colour_entries.h.
template <class Self, class Base>
class ColourEntries : public Base {
public:
    void on_paletted() override;
    void on_kind12(const void*) override;
    void on_index8(const void*) override;
    void on_kind10(const void*) override;
    void on_kind11(const void*) override;
    void on_rgbx4444(const Rgbx4444*) override;
    void on_rgba4444(const Rgba4444*) override;
    void on_rgbx5551(const Rgbx5551*) override;
    void on_rgba5551(const Rgba5551*) override;
    void on_rgb565(const Rgb565*) override;
    void on_rgb888(const Rgb888*) override;
    void on_rgba8888(const Rgba8888*) override;
    void on_rgbx8888(const Rgbx8888*) override;
};

// The line operations share one second stage.
template <class Self>
class LineOp : public ColourEntries<LineOp<Self>, UOp> {
    friend class ColourEntries<LineOp<Self>, UOp>;
    template <class F>
    void enter();
};
}  // namespace detail

// Blend of a source into the target at one opacity (0 keeps the target,
// 255 gives the source), leaving out source pixels equal to its key.
class BOpAlphaK : public detail::ColourEntries<BOpAlphaK, BOp> {
public:
    explicit BOpAlphaK(std::uint32_t alpha) : alpha(alpha) {}

    std::uint32_t alpha;

private:
    friend class detail::ColourEntries<BOpAlphaK, BOp>;
    template <class F>
    void enter();
};

// A horizontal span of length + 1 pixels from the start point (a negative
// length runs left), drawn where bit ((column - start x) mod 32) of the
// pattern is set.
class UOpHLineStd : public detail::LineOp<UOpHLineStd> {
public:
    UOpHLineStd(std::uint32_t colour, math::Point2<int> start, int length, std::uint32_t pattern)
        : colour(colour), start(start), length(length), pattern(pattern) {}

    std::uint32_t colour;
    math::Point2<int> start;
    int length;
    std::uint32_t pattern;
};

// The vertical form of the span: rows instead of columns.
class UOpVLineStd : public detail::LineOp<UOpVLineStd> {
public:
    UOpVLineStd(std::uint32_t colour, math::Point2<int> start, int length, std::uint32_t pattern)
        : colour(colour), start(start), length(length), pattern(pattern) {}

    std::uint32_t colour;
    math::Point2<int> start;
    int length;
    std::uint32_t pattern;
};

// A solid line between two points in floating-point pixel coordinates.
class UOpLineStd : public detail::LineOp<UOpLineStd> {
public:
    UOpLineStd(std::uint32_t colour, float x0, float y0, float x1, float y1, std::uint32_t extra)
        : colour(colour), x0(x0), y0(y0), x1(x1), y1(y1), extra(extra) {}

    std::uint32_t colour;
    float x0, y0, x1, y1;
    // Stored with the line; no drawing reads it.
    std::uint32_t extra;
};

extern template class detail::ColourEntries<detail::LineOp<UOpHLineStd>, UOp>;
extern template class detail::ColourEntries<detail::LineOp<UOpVLineStd>, UOp>;
extern template class detail::ColourEntries<detail::LineOp<UOpLineStd>, UOp>;

// Fill with a native pixel value of the target's kind.
class UOpFillStd : public detail::ColourEntries<UOpFillStd, UOp> {
public:
    explicit UOpFillStd(std::uint32_t colour) : colour(colour) {}

    std::uint32_t colour;

private:
    friend class detail::ColourEntries<UOpFillStd, UOp>;
    template <class F>
    void enter();
};

extern template class detail::ColourEntries<BOpAlphaK, BOp>;
extern template class detail::ColourEntries<UOpFillStd, UOp>;

// Creates and destroys operations; one instance for the whole process.
class ImageContext {
public:
    static ImageContext& instance();

    virtual ~ImageContext() = default;
    virtual UOpFillStd* new_fill(std::uint32_t colour);
    virtual OpAssignStd* new_assign();
    virtual OpDrawStd* new_draw();
    virtual BOpAlphaK* new_alpha_k(std::uint32_t alpha);
    // A null start point or end-point array counts as zeros.
    virtual UOpHLineStd* new_hline(std::uint32_t colour, const math::Point2<int>* start, int length,
                                   std::uint32_t pattern);
    virtual UOpVLineStd* new_vline(std::uint32_t colour, const math::Point2<int>* start, int length,
                                   std::uint32_t pattern);
    virtual UOpLineStd* new_line(std::uint32_t colour, const float* end_points, std::uint32_t extra);

    // Destroys an operation; null is allowed.
    void release_op(Op* op);
};

}  // namespace orvex::g
