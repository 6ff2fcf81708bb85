// Helpers shared by the raster loops: fitting blocks inside their images.
#pragma once

#include "m/g/raster/image.h"

#include <algorithm>
#include <cstdint>

namespace orvex::g::detail {

// Narrows a block of the source rectangle's size placed at (x, y) in the
// target so that it lies inside both images; false when nothing is left.
inline bool fit_block(const Image& target, int& x, int& y, const Image& source, math::Rect2& src) {
    std::int64_t sl = src.left, st = src.top, w = std::int64_t(src.right) - src.left,
                 h = std::int64_t(src.bottom) - src.top, tx = x, ty = y;
    if (w <= 0 || h <= 0)
        return false;
    const std::int64_t dx = std::max<std::int64_t>({0, -sl, -tx});
    const std::int64_t dy = std::max<std::int64_t>({0, -st, -ty});
    sl += dx, tx += dx, w -= dx;
    st += dy, ty += dy, h -= dy;
    w = std::min({w, std::int64_t(source.width()) - sl, std::int64_t(target.width()) - tx});
    h = std::min({h, std::int64_t(source.height()) - st, std::int64_t(target.height()) - ty});
    if (w <= 0 || h <= 0)
        return false;
    x = int(tx);
    y = int(ty);
    src = {int(sl), int(st), int(sl + w), int(st + h)};
    return true;
}

// Narrows a rectangle to the image; false when nothing is left.
inline bool fit_rect(const Image& image, math::Rect2& r) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, image.width());
    r.bottom = std::min(r.bottom, image.height());
    return r.right > r.left && r.bottom > r.top;
}

}  // namespace orvex::g::detail
