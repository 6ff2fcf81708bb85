/*
 * Resizes images, either by copying the nearest source pixel or by averaging the source area under
 * each destination pixel. Image::assign_scaled prepares the destination and locks both images,
 * then the keyed or unkeyed entry point hands two Planes to the dispatcher, which turns the filter
 * number and pixel kind into a template instance. Positions on both axes are 16.16 fixed point,
 * where 65536 is one source pixel.
 */
#include "collector.h"
#include "m/g/raster/image.h"

#include <algorithm>
#include <cstring>

namespace orvex::g {

namespace {

// Serves source and destination alike, so the entry points cast away the source's const; the
// scalers must only read through src.
struct Plane {
    std::uint8_t* bits;
    int pitch;
    int width;
    int height;
};

// Both destination sizes must be at least 1, as they are divisors. Half a step is added to sample
// at the middle of each destination pixel: from 4 columns to 2 the step is 131072, and columns 1
// and 3 are taken. The minimum keeps the index on the last pixel.
template <int Size>
void scale_nearest(const Plane& dst, const Plane& src) {
    const std::int64_t step_x = (std::int64_t(src.width) * 65536) / dst.width;
    const std::int64_t step_y = (std::int64_t(src.height) * 65536) / dst.height;
    for (int i = 0; i < dst.height; ++i) {
        const std::int64_t r = std::min<std::int64_t>((i * step_y + step_y / 2) >> 16, src.height - 1);
        const std::uint8_t* srow = src.bits + std::ptrdiff_t(r) * src.pitch;
        std::uint8_t* drow = dst.bits + std::ptrdiff_t(i) * dst.pitch;
        for (int j = 0; j < dst.width; ++j) {
            const std::int64_t c = std::min<std::int64_t>((step_x / 2 + j * step_x) >> 16, src.width - 1);
            std::memcpy(drow + std::ptrdiff_t(j) * Size, srow + std::ptrdiff_t(c) * Size, Size);
        }
    }
}

// Boundaries of destination pixels on one axis, in 16.16 source units.
inline std::int64_t boundary(std::int64_t j, std::int64_t mapped, std::int64_t d) {
    // Multiplying before dividing keeps rounding from adding up, so boundary d is exactly the
    // mapped size. With 3 mapped pixels over 2, boundary 1 is 98304, or 1.5 pixels.
    return std::int64_t((std::uint64_t(j) * std::uint64_t(mapped) * 65536u) / std::uint64_t(d));
}

template <int Filter, class F, bool Keyed>
void scale_average(const Plane& dst, const Plane& src, std::uint32_t key) {
    // Filter 1 clamps at both edges, 2 wraps across x, 3 across y and 4 across both.
    constexpr bool wrap_x = Filter == 2 || Filter == 4;
    constexpr bool wrap_y = Filter == 3 || Filter == 4;
    const std::int64_t sw = src.width, sh = src.height, dw = dst.width, dh = dst.height;
    const std::int64_t step_x = (sw * 65536) / dw, step_y = (sh * 65536) / dh;
    ColourCollector<F, Keyed> collector(key);
    auto at = [&](std::int64_t c, std::int64_t r) {
        return load_pel<F>(src.bits + std::ptrdiff_t(r) * src.pitch + std::ptrdiff_t(c) * F::size);
    };

    // When both steps are whole, each destination pixel covers a block of complete source pixels
    // and needs no fractional weights. From 4 columns to 2, destination column 1 averages columns
    // 2 and 3.
    const bool fast = (step_x & 0xFFFF) == 0 && sw > 1 && (step_y & 0xFFFF) == 0 && sh > 1;
    if (fast) {
        for (std::int64_t i = 0; i < dh; ++i) {
            const std::int64_t r0 = boundary(i, sh, dh) >> 16, r1 = boundary(i + 1, sh, dh) >> 16;
            std::uint8_t* drow = dst.bits + std::ptrdiff_t(i) * dst.pitch;
            for (std::int64_t j = 0; j < dw; ++j) {
                const std::int64_t c0 = boundary(j, sw, dw) >> 16, c1 = boundary(j + 1, sw, dw) >> 16;
                for (std::int64_t r = r0; r < r1; ++r)
                    for (std::int64_t c = c0; c < c1; ++c)
                        collector.add_pixel(at(c, r));
                store_pel<F>(drow + std::ptrdiff_t(j) * F::size, collector.take_average());
            }
        }
        return;
    }

    // When a clamped axis is not shrunk, it is mapped onto one pixel less, so the right-hand
    // neighbour stays inside the image. Enlarging 3 columns to 6, the last position is 1.67,
    // between columns 1 and 2; with wrapping it is 2.5, between column 2 and column 0.
    const std::int64_t mapped_x = wrap_x ? sw : (step_x <= 65536 ? sw - 1 : sw);
    const std::int64_t mapped_y = wrap_y ? sh : (step_y <= 65536 ? sh - 1 : sh);
    // The neighbour of a position; on a clamped axis one pixel wide the edge
    // pixel stands in for the missing neighbour.
    auto next = [](std::int64_t p, std::int64_t size, bool wrap) {
        return wrap ? (p + 1) % size : std::min(p + 1, size - 1);
    };
    for (std::int64_t i = 0; i < dh; ++i) {
        const std::int64_t y0 = boundary(i, mapped_y, dh), y1 = boundary(i + 1, mapped_y, dh);
        const std::int64_t Y0 = y0 >> 16, fy = y0 & 0xFFFF, Y1 = next(Y0, sh, wrap_y);
        // The end boundary is exclusive. Taking 1 off keeps an end exactly on a pixel edge from
        // pulling in the next row: 131072 gives row 1, not 2.
        const std::int64_t last_row = (y1 - 1) >> 16;
        std::uint8_t* drow = dst.bits + std::ptrdiff_t(i) * dst.pitch;
        for (std::int64_t j = 0; j < dw; ++j) {
            const std::int64_t x0 = boundary(j, mapped_x, dw), x1 = boundary(j + 1, mapped_x, dw);
            const std::int64_t X0 = x0 >> 16, fx = x0 & 0xFFFF, X1 = next(X0, sw, wrap_x);
            const std::int64_t last_col = (x1 - 1) >> 16;
            // The area is sampled in four parts: its corner blends on both axes, the rest of the
            // first row only by fy, the first column of later rows only by fx, and the remaining
            // pixels count whole. When enlarging, often only the corner is left.
            collector.add_bilinear(at(X0, Y0), at(X1, Y0), at(X0, Y1), at(X1, Y1), fx, fy);
            for (std::int64_t c = X0 + 1; c <= last_col; ++c)
                collector.add_lerp(at(c, Y0), at(c, Y1), fy);
            for (std::int64_t r = Y0 + 1; r <= last_row; ++r) {
                collector.add_lerp(at(X0, r), at(X1, r), fx);
                for (std::int64_t c = X0 + 1; c <= last_col; ++c)
                    collector.add_pixel(at(c, r));
            }
            // One collector serves the whole image, so this relies on take_average leaving it
            // empty for the next pixel.
            store_pel<F>(drow + std::ptrdiff_t(j) * F::size, collector.take_average());
        }
    }
}

template <bool Keyed>
void assign_scaled_dispatch(const Plane& dst, int filter, const Plane& src, int kind, std::uint32_t key) {
    if (filter < 0 || filter > 4)
        return;
    // Palette indices cannot be averaged, since a number between two indices may be an unrelated
    // colour, so every valid filter copies the nearest pixel.
    if (kind == kind_index8) {
        scale_nearest<1>(dst, src);
        return;
    }
    if (filter == 0) {
        switch (pel_size(kind)) {
        case 3:
            if (kind == kind_rgb888) scale_nearest<3>(dst, src);
            break;
        case 4:
            if (kind == kind_rgbx8888 || kind == kind_rgba8888) scale_nearest<4>(dst, src);
            break;
        case 2:
            // This range test depends on the numeric order of the kind constants.
            if (kind >= kind_rgb565 && kind <= kind_rgba4444) scale_nearest<2>(dst, src);
            break;
        default: break;
        }
        return;
    }
    with_colour_format(kind, [&](auto tag) {
        using F = typename decltype(tag)::type;
        // The key is cut to the pixel's width, so that stray upper bits cannot spoil a comparison
        // with a loaded pixel.
        std::uint32_t k = key;
        if constexpr (F::size == 3)
            k &= 0x00FFFFFFu;
        else if constexpr (F::size == 2)
            k &= 0xFFFFu;
        if constexpr (F::kind == kind_rgba8888) {
            if (filter == 4)
                k |= 0xFF000000u;
        }
        switch (filter) {
        case 1: scale_average<1, F, Keyed>(dst, src, k); break;
        case 2: scale_average<2, F, Keyed>(dst, src, k); break;
        case 3: scale_average<3, F, Keyed>(dst, src, k); break;
        default: scale_average<4, F, Keyed>(dst, src, k); break;
        }
    });
}

}  // namespace

// Sizes and pointers are not checked here: the caller passes non-null planes with every side at
// least 1. An unknown filter leaves dst untouched.
void assign_scaled_keyed(std::uint8_t* dst, int dst_pitch, int dst_width, int dst_height, int filter,
                         const std::uint8_t* src, int src_pitch, int src_width, int src_height, int kind,
                         std::uint32_t key) {
    assign_scaled_dispatch<true>({dst, dst_pitch, dst_width, dst_height}, filter,
                                 {const_cast<std::uint8_t*>(src), src_pitch, src_width, src_height}, kind, key);
}

void assign_scaled_unkeyed(std::uint8_t* dst, int dst_pitch, int dst_width, int dst_height, int filter,
                           const std::uint8_t* src, int src_pitch, int src_width, int src_height, int kind) {
    assign_scaled_dispatch<false>({dst, dst_pitch, dst_width, dst_height}, filter,
                                  {const_cast<std::uint8_t*>(src), src_pitch, src_width, src_height}, kind, 0);
}

// Gives this image the key of the other and fills it with that key beforehand, so pixels that a
// following copy_from does not write hold the key. The raw key value is used, which suits images
// of the same format.
void Image::fill_with_key_of(const Image& keyed) {
    const int kind = format_.kind();
    if (!format_.palette() && kind >= kind_rgb888 && kind <= kind_rgba4444) {
        fill(keyed.key_, nullptr);
    } else if (kind == kind_index8 && width_ > 0 && height_ > 0) {
        // The fill refuses index images; their key is one byte per pixel.
        Lock lk(*this, lock_read_write);
        lock(lk, nullptr, lock_read_write);
        if (lk.bits)
            for (int y = 0; y < height_; ++y)
                std::memset(lk.bits + std::ptrdiff_t(y) * lk.pitch, int(keyed.key_ & 0xFF), std::size_t(width_));
    }
    has_key_ = 1;
    key_ = keyed.key_;
    key_rgbx_ = keyed.key_rgbx_;
}

void Image::assign_scaled(Image& source, int width, int height, int filter) {
    // Equal sizes need no filter, whatever its number, and an image assigned to itself is already
    // done.
    if (width == source.width_ && height == source.height_) {
        if (&source == this)
            return;
        reset(width, height, source.format_);
        if (source.has_key_)
            fill_with_key_of(source);
        copy_from(0, 0, source, nullptr);
        return;
    }
    // Scaling an image into itself needs a copy first, because the reset below gives this image
    // its new size. Declared ahead of the locks, the copy is destroyed after them.
    std::unique_ptr<ImageRow> temporary;
    Image* read = &source;
    if (&source == this) {
        temporary = std::make_unique<ImageRow>();
        temporary->reset(source.width_, source.height_, source.format_);
        if (source.has_key_)
            temporary->fill_with_key_of(source);
        temporary->copy_from(0, 0, source, nullptr);
        read = temporary.get();
    }
    // From here on only read may be used for the source's size, format and key, as source may be
    // this very image. The reset comes before the size test, so an empty request still leaves the
    // new size and format behind.
    reset(width, height, read->format_);
    if (width < 1 || height < 1 || read->width_ < 1 || read->height_ < 1)
        return;
    Lock dl(*this, lock_write_all);
    lock(dl, nullptr, lock_write_all);
    Lock sl(*read, lock_read_only);
    read->lock(sl, nullptr, lock_read_only);
    if (!dl.bits || !sl.bits)
        return;
    if (read->has_key_)
        assign_scaled_keyed(dl.bits, dl.pitch, width_, height_, filter, sl.bits, sl.pitch, read->width_,
                            read->height_, format_.kind(), read->key_);
    else
        assign_scaled_unkeyed(dl.bits, dl.pitch, width_, height_, filter, sl.bits, sl.pitch, read->width_,
                              read->height_, format_.kind());
}

}  // namespace orvex::g
