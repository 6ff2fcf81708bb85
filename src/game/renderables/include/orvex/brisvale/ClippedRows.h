// The rows a brush centred on a point covers in a picture.
#pragma once

#include <m/geometry.h>
#include <sexy/Image.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace orvex::brisvale {

// Calls rows(picture_row, brush_row, width) for each picture row the brush
// centred on the point covers, both clipped to the overlap (the picture read
// and written, the brush read). Nothing when they miss each other or either
// cannot be locked.
template <class Rows>
void for_each_clipped_row(Sexy::Image& picture, Sexy::Image& brush, math::Point2<int> centre, Rows&& rows) {
    const int bw = brush.GetWidth(), bh = brush.GetHeight();
    const int left = centre.x - bw / 2, top = centre.y - bh / 2;
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 = std::min(left + bw, picture.GetWidth()), y1 = std::min(top + bh, picture.GetHeight());
    if (x1 - x0 < 1 || y1 - y0 < 1) return;
    Sexy::Image::Lock target(&picture, Sexy::Rect(x0, y0, x1 - x0, y1 - y0), 3);
    Sexy::Image::Lock source(&brush, Sexy::Rect(x0 - left, y0 - top, x1 - x0, y1 - y0), 1);
    if (!target.mBits || !source.mBits) return;
    for (int row = 0; row < y1 - y0; ++row)
        rows(reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(target.mBits) +
                                              std::ptrdiff_t(row) * target.mPitch),
             reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(source.mBits) +
                                                    std::ptrdiff_t(row) * source.mPitch),
             x1 - x0);
}

} // namespace orvex::brisvale
