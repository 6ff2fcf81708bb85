// Shared helpers of the raster tests: memory images with given pixels.
#pragma once

#include "m/g/raster/image.h"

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

}  // namespace raster_test
