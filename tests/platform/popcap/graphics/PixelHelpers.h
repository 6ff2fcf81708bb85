#pragma once

#include "sexy/MemoryImage.h"

#include <cstdint>
#include <memory>

// Small helpers shared by the graphics tests.
namespace pix {

inline uint32_t at(Sexy::MemoryImage& img, int x, int y) {
    return img.GetBits()[size_t(y) * size_t(img.mWidth) + size_t(x)];
}

inline void put(Sexy::MemoryImage& img, int x, int y, uint32_t v) {
    img.GetBits()[size_t(y) * size_t(img.mWidth) + size_t(x)] = v;
}

// An image whose pixel (x, y) is 0xFF000000 | (x << 8) | y: every pixel tells where it came from.
inline std::unique_ptr<Sexy::MemoryImage> coords(int w, int h) {
    auto img = std::make_unique<Sexy::MemoryImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(*img, x, y, 0xFF000000u | (uint32_t(x) << 8) | uint32_t(y));
    return img;
}

inline std::unique_ptr<Sexy::MemoryImage> solid(int w, int h, uint32_t v) {
    auto img = std::make_unique<Sexy::MemoryImage>(w, h);
    img->Fill(v);
    return img;
}

} // namespace pix
