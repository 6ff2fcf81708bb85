// Shared helpers of the raster tests: memory images with given pixels.
#pragma once

#include "m/g/raster/image.h"
#include "m/g/raster/op.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace raster_test {

using orvex::g::ImageRow;
using orvex::g::PelFmt;

// Writes a raw pixel value at (x, y) of a memory image.
inline void put(ImageRow& img, int x, int y, std::uint32_t v) {
    const int size = orvex::g::pel_size(img.kind());
    std::uint8_t* p = img.bits() + std::ptrdiff_t(y) * img.pitch() + std::ptrdiff_t(x) * size;
    for (int b = 0; b < size; ++b)
        p[b] = std::uint8_t(v >> (8 * b));
}

// Reads the raw pixel value at (x, y), every byte of it (X bits included).
inline std::uint32_t raw(const ImageRow& img, int x, int y) {
    const int size = orvex::g::pel_size(img.kind());
    const std::uint8_t* p = img.bits() + std::ptrdiff_t(y) * img.pitch() + std::ptrdiff_t(x) * size;
    std::uint32_t v = 0;
    for (int b = 0; b < size; ++b)
        v |= std::uint32_t(p[b]) << (8 * b);
    return v;
}

inline std::unique_ptr<ImageRow> make(int w, int h, const PelFmt& fmt, std::uint32_t value = 0) {
    auto img = std::make_unique<ImageRow>();
    img->reset(w, h, fmt);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(*img, x, y, value);
    return img;
}

inline std::unique_ptr<ImageRow> make(int w, int h, int kind, std::uint32_t value = 0) {
    return make(w, h, PelFmt(kind), value);
}

// Runs a binary operation made by the context over the whole source onto the
// target at (x, y), and hands the operation back also when it throws.
template <class MakeOp>
void blit_whole(orvex::g::Image& target, orvex::g::Image& source, MakeOp make_op, int x = 0, int y = 0) {
    orvex::g::ImageContext& ctx = target.context();
    orvex::g::BOp* op = make_op(ctx);
    const orvex::math::Rect2 t{x, y, x + source.width(), y + source.height()};
    try {
        target.blit(t, source, nullptr, *op);
    } catch (...) {
        ctx.release_op(op);
        throw;
    }
    ctx.release_op(op);
}

}  // namespace raster_test
