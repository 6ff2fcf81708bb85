// The copy routines, shared by the copy and the colour-keyed draw.
#pragma once

#include "block.h"
#include "m/g/raster/image.h"
#include "m/g/raster/op.h"

#include <cstring>
#include <type_traits>

namespace orvex::g::detail {

// Pairs that move the source pixel's bytes unchanged.
template <class S, class T>
inline constexpr bool whole_pixel =
    std::is_same_v<S, T> || (std::is_same_v<S, Rgba8888> && std::is_same_v<T, Rgbx8888>);

// Runs row(target row, source row, width) over a block of the source
// rectangle placed at (x, y) in the target, once both are locked.
template <class Row>
void locked_rows(Image& target, int x, int y, Image& source, math::Rect2 src, Row row) {
    if (!detail::fit_block(target, x, y, source, src))
        return;
    const int w = src.right - src.left, h = src.bottom - src.top;
    const math::Rect2 dst{x, y, x + w, y + h};
    Image::Lock tl(target, lock_read_write);
    target.lock(tl, &dst, lock_read_write);
    if (!tl.bits)
        return;
    Image::Lock sl(source, lock_read_only);
    source.lock(sl, &src, lock_read_only);
    if (!sl.bits)
        return;
    for (int r = 0; r < h; ++r)
        row(tl.bits + std::ptrdiff_t(r) * tl.pitch, sl.bits + std::ptrdiff_t(r) * sl.pitch, w);
}

// Runs step(target pixel, source pixel) over a block of source pixels of
// SSize bytes and target pixels of TSize bytes, once both are locked.
template <int SSize, int TSize, class Step>
void locked_block(Image& target, int x, int y, Image& source, const math::Rect2& src, Step step) {
    locked_rows(target, x, y, source, src, [&](std::uint8_t* tp, const std::uint8_t* sp, int w) {
        for (int col = 0; col < w; ++col, sp += SSize, tp += TSize)
            step(tp, sp);
    });
}

// The same over a pair of formats, leaving out source pixels equal to the
// source's key in the keyed form.
template <class S, class T, bool Keyed, class Step>
void pair_block(Image& target, int x, int y, Image& source, const math::Rect2& src, Step step) {
    const std::uint32_t key = source.key() & S::key_mask;
    locked_block<S::size, T::size>(target, x, y, source, src, [&](std::uint8_t* tp, const std::uint8_t* sp) {
        if constexpr (Keyed) {
            if ((load_pel<S>(sp) & S::key_mask) == key)
                return;
        }
        step(tp, sp);
    });
}

// memcpy of a row in fixed 64-byte pieces: the library's own copy of a
// variable size turns to string instructions that some processors run far
// slower on rows a page apart.
inline void copy_bytes(std::uint8_t* tp, const std::uint8_t* sp, std::size_t n) {
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) std::memcpy(tp + i, sp + i, 64);
    if (i < n) std::memcpy(tp + i, sp + i, n - i);
}

// One pixel as the copy writes it: whole, or converted in place.
template <class S, class T>
inline void copy_pixel(std::uint8_t* tp, const std::uint8_t* sp) {
    if constexpr (whole_pixel<S, T>)
        std::memcpy(tp, sp, S::size);
    else
        convert_into<S, T>(sp, tp);
}

// A colour channel of T after mixing source S at opacity a over target d:
// ((D * (256 - a)) >> 8) + ((S * a) >> 8), S brought to T's width first.
template <class S, class T, int C>
inline std::uint32_t mix_channel(std::uint32_t s, std::uint32_t d, std::uint32_t a) {
    constexpr int s_bits = C == 0 ? S::r_bits : C == 1 ? S::g_bits : S::b_bits;
    constexpr int s_shift = C == 0 ? S::r_shift : C == 1 ? S::g_shift : S::b_shift;
    constexpr int t_bits = C == 0 ? T::r_bits : C == 1 ? T::g_bits : T::b_bits;
    constexpr int t_shift = C == 0 ? T::r_shift : C == 1 ? T::g_shift : T::b_shift;
    const std::uint32_t sc = change_width<s_bits, t_bits>((s >> s_shift) & ((1u << s_bits) - 1));
    const std::uint32_t dc = (d >> t_shift) & ((1u << t_bits) - 1);
    return (((dc * (256 - a)) >> 8) + ((sc * a) >> 8)) << t_shift;
}

// Mixes the colour of source value s into the target pixel at opacity a;
// the target's alpha or X bits keep their value.
template <class S, class T>
inline void mix_colour(std::uint8_t* tp, std::uint32_t s, std::uint32_t a) {
    const std::uint32_t d = load_pel<T>(tp);
    constexpr std::uint32_t colour_mask = (((1u << T::r_bits) - 1) << T::r_shift) |
                                          (((1u << T::g_bits) - 1) << T::g_shift) |
                                          (((1u << T::b_bits) - 1) << T::b_shift);
    const std::uint32_t out = (d & ~colour_mask) | mix_channel<S, T, 0>(s, d, a) |
                              mix_channel<S, T, 1>(s, d, a) | mix_channel<S, T, 2>(s, d, a);
    store_pel<T>(tp, out);
}

template <class S, class T, bool Keyed>
void copy_block(Image& target, int x, int y, Image& source, const math::Rect2& src) {
    // Within one image the copy goes pixel by pixel, reading pixels it wrote.
    if constexpr (whole_pixel<S, T> && !Keyed) {
        if (&target != &source) {
            locked_rows(target, x, y, source, src, [](std::uint8_t* tp, const std::uint8_t* sp, int w) {
                copy_bytes(tp, sp, std::size_t(w) * S::size);
            });
            return;
        }
    }
    pair_block<S, T, Keyed>(target, x, y, source, src, copy_pixel<S, T>);
}

template <int IndexSize>
inline std::uint32_t load_index(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, IndexSize);
    return v;
}

template <class T, int IndexSize, bool Keyed>
void copy_paletted_block(Image& target, int x, int y, Image& source, const math::Rect2& src) {
    Palette& palette = *source.format().palette();
    const std::uint8_t* entries = palette.entries_as(T::kind);
    const std::uint32_t count = palette.count();
    const std::uint32_t key = source.key();
    locked_block<IndexSize, T::size>(target, x, y, source, src, [&](std::uint8_t* tp, const std::uint8_t* sp) {
        const std::uint32_t index = load_index<IndexSize>(sp);
        if constexpr (Keyed) {
            if (index == key)
                return;
        }
        // An index past the palette's end leaves the target pixel alone.
        if (index < count)
            std::memcpy(tp, entries + std::size_t(index) * T::size, T::size);
    });
}

// Calls fn(std::integral_constant<int, size>{}) with the index size of a
// paletted image's kind.
template <class Fn>
void with_index_size(int kind, Fn&& fn) {
    switch (pel_size(kind)) {
    case 1: fn(std::integral_constant<int, 1>{}); break;
    case 2: fn(std::integral_constant<int, 2>{}); break;
    case 3: fn(std::integral_constant<int, 3>{}); break;
    case 4: fn(std::integral_constant<int, 4>{}); break;
    default: break;
    }
}

template <class T, bool Keyed>
void copy_paletted(Image& target, int x, int y, Image& source, const math::Rect2& src) {
    with_index_size(source.kind(), [&](auto size) {
        copy_paletted_block<T, decltype(size)::value, Keyed>(target, x, y, source, src);
    });
}

template <bool Keyed>
void copy_index_block(Image& target, int x, int y, Image& source, const math::Rect2& src) {
    const std::uint8_t key = std::uint8_t(source.key());
    locked_block<1, 1>(target, x, y, source, src, [&](std::uint8_t* tp, const std::uint8_t* sp) {
        if (!Keyed || *sp != key)
            *tp = *sp;
    });
}

// Calls run(keyed) with std::true_type when the operation's source has a
// colour key, std::false_type otherwise.
template <class Run>
void by_key(const BOp& op, Run&& run) {
    if (op.source->has_key())
        run(std::true_type{});
    else
        run(std::false_type{});
}

// The first-stage entry of the copy and the draw for index and paletted
// targets: only an index source is copied.
inline void copy_into_index_target(BOp& op) {
    if (op.source->kind() != kind_index8)
        return;
    by_key(op, [&](auto keyed) {
        copy_index_block<decltype(keyed)::value>(*op.target, op.rect->left, op.rect->top, *op.source, *op.source_rect);
    });
}

// Runs the keyed or the plain copy of a paletted source into T.
template <class T>
void copy_paletted_entry(BOp& op) {
    by_key(op, [&](auto keyed) {
        copy_paletted<T, decltype(keyed)::value>(*op.target, op.rect->left, op.rect->top, *op.source, *op.source_rect);
    });
}

// Runs the keyed or the plain copy of the pair (S, T).
template <class S, class T>
void copy_pair_entry(BOp& op) {
    by_key(op, [&](auto keyed) {
        copy_block<S, T, decltype(keyed)::value>(*op.target, op.rect->left, op.rect->top, *op.source, *op.source_rect);
    });
}

}  // namespace orvex::g::detail
