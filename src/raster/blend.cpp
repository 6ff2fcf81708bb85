#include "colour_entries.h"
#include "copy_routines.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace orvex::g {

namespace {

// Rgb565 over Rgb565: D + floor((S - D) * w / 256) per channel.
inline void interpolate_565(std::uint8_t* tp, std::uint32_t s, std::uint32_t w) {
    const std::int32_t d = std::int32_t(load_pel<Rgb565>(tp));
    const std::int32_t sv = std::int32_t(s), wv = std::int32_t(w);
    auto lerp = [&](int shift, std::int32_t mask) {
        const std::int32_t dc = (d >> shift) & mask, sc = (sv >> shift) & mask;
        return std::uint32_t((dc + (((sc - dc) * wv) >> 8)) & mask) << shift;
    };
    store_pel<Rgb565>(tp, lerp(11, 0x1F) | lerp(5, 0x3F) | lerp(0, 0x1F));
}

// Blends one source pixel (or a palette entry already in T's format) into
// a target pixel at opacity w.
template <class S, class T>
inline void blend_pixel(std::uint8_t* tp, const std::uint8_t* sp, std::uint32_t w) {
    constexpr bool same = std::is_same_v<S, T>;
    if constexpr (same && T::kind == kind_rgb565) {
        interpolate_565(tp, load_pel<S>(sp), w);
    } else if constexpr (same && T::kind == kind_rgbx8888) {
        detail::mix_colour<S, T>(tp, load_pel<S>(sp), w);
    } else {
        if (w == 0)
            return;
        if (w == 255) {
            detail::copy_pixel<S, T>(tp, sp);
            return;
        }
        detail::mix_colour<S, T>(tp, load_pel<S>(sp), w);
    }
}

// Formats of four bytes whose colour channels are whole bytes 0, 1 and 2.
template <class F>
inline constexpr bool byte_channels = F::size == 4 && F::r_bits == 8 && F::g_bits == 8 && F::b_bits == 8 &&
                                      F::g_shift == 8 && F::r_shift + F::b_shift == 16 && F::r_shift % 16 == 0;

// blend_pixel<F, F> for n pixels of those formats: red and blue mixed
// together in one word, green beside them; each channel rounds as
// mix_channel does and the top byte stays.
template <int N>
inline void blend_bytes(std::uint8_t* tp, const std::uint8_t* sp, int n, std::uint32_t w) {
    std::uint32_t d[N], s[N];
    std::memcpy(d, tp, std::size_t(n) * 4);
    std::memcpy(s, sp, std::size_t(n) * 4);
    const std::uint32_t keep = 256 - w;
    for (int i = 0; i < N; ++i) {
        const std::uint32_t rb =
            (((d[i] & 0x00FF00FFu) * keep >> 8) & 0x00FF00FFu) + (((s[i] & 0x00FF00FFu) * w >> 8) & 0x00FF00FFu);
        const std::uint32_t g =
            (((d[i] & 0x0000FF00u) * keep >> 8) & 0x0000FF00u) + (((s[i] & 0x0000FF00u) * w >> 8) & 0x0000FF00u);
        d[i] = (d[i] & 0xFF000000u) | rb | g;
    }
    std::memcpy(tp, d, std::size_t(n) * 4);
}

// A row of those pixels; four at a time in 16-bit lanes where SSE2 is
// there (the same products, shifts and sums per channel).
inline void blend_row_bytes(std::uint8_t* tp, const std::uint8_t* sp, int n, std::uint32_t w) {
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_set1_epi16(short(256 - w)), weight = _mm_set1_epi16(short(w));
    const __m128i top = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tp + i * 4));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + i * 4));
        auto mix = [&](__m128i dh, __m128i sh) {
            return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(dh, keep), 8),
                                 _mm_srli_epi16(_mm_mullo_epi16(sh, weight), 8));
        };
        const __m128i lo = mix(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
        const __m128i hi = mix(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
        const __m128i out = _mm_or_si128(_mm_and_si128(d, top), _mm_andnot_si128(top, _mm_packus_epi16(lo, hi)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(tp + i * 4), out);
    }
#endif
    for (; i + 8 <= n; i += 8) blend_bytes<8>(tp + i * 4, sp + i * 4, 8, w);
    for (; i < n; ++i) blend_bytes<1>(tp + i * 4, sp + i * 4, 1, w);
}

template <class S, class T, bool Keyed>
void blend_block(Image& target, int x, int y, Image& source, const math::Rect2& src, std::uint32_t w) {
    // Whole rows, except within one image: there the blend goes pixel by
    // pixel, reading pixels it wrote.
    if constexpr (std::is_same_v<S, T> && byte_channels<T> && !Keyed) {
        if (&target != &source) {
            // The plain form's opacities 0 and 255 skip and copy.
            if (T::kind != kind_rgbx8888 && (w == 0 || w == 255)) {
                if (w == 255)
                    detail::copy_block<S, T, false>(target, x, y, source, src);
                return;
            }
            detail::locked_rows(target, x, y, source, src,
                                [w](std::uint8_t* tp, const std::uint8_t* sp, int n) { blend_row_bytes(tp, sp, n, w); });
            return;
        }
    }
    detail::pair_block<S, T, Keyed>(target, x, y, source, src,
                                    [w](std::uint8_t* tp, const std::uint8_t* sp) { blend_pixel<S, T>(tp, sp, w); });
}

template <class T, int IndexSize, bool Keyed>
void blend_paletted_block(Image& target, int x, int y, Image& source, const math::Rect2& src, std::uint32_t w) {
    Palette& palette = *source.format().palette();
    const std::uint8_t* entries = palette.entries_as(T::kind);
    const std::uint32_t count = palette.count();
    const std::uint32_t key = source.key();
    detail::locked_block<IndexSize, T::size>(
        target, x, y, source, src, [&](std::uint8_t* tp, const std::uint8_t* sp) {
            std::uint32_t index = 0;
            std::memcpy(&index, sp, IndexSize);
            if constexpr (Keyed) {
                if (index == key)
                    return;
            }
            // An index past the palette's end leaves the target pixel alone.
            if (index < count)
                blend_pixel<T, T>(tp, entries + std::size_t(index) * T::size, w);
        });
}

template <class T, bool Keyed>
void blend_paletted(Image& target, int x, int y, Image& source, const math::Rect2& src, std::uint32_t w) {
    detail::with_index_size(source.kind(), [&](auto size) {
        blend_paletted_block<T, decltype(size)::value, Keyed>(target, x, y, source, src, w);
    });
}

// The blend into one target format T, entered by the source's kind.
template <class T>
class BOpAlphaKImplementation : public BOpAlphaK {
public:
    explicit BOpAlphaKImplementation(const BOpAlphaK& op) : BOpAlphaK(op) {}

    void on_paletted() override {
        detail::by_key(*this, [&](auto keyed) {
            blend_paletted<T, decltype(keyed)::value>(*target, rect->left, rect->top, *source, *source_rect, alpha);
        });
    }
    void on_rgbx4444(const Rgbx4444*) override { run<Rgbx4444>(); }
    void on_rgba4444(const Rgba4444*) override { run<Rgba4444>(); }
    void on_rgbx5551(const Rgbx5551*) override { run<Rgbx5551>(); }
    void on_rgba5551(const Rgba5551*) override { run<Rgba5551>(); }
    void on_rgb565(const Rgb565*) override { run<Rgb565>(); }
    void on_rgb888(const Rgb888*) override { run<Rgb888>(); }
    void on_rgba8888(const Rgba8888*) override { run<Rgba8888>(); }
    void on_rgbx8888(const Rgbx8888*) override { run<Rgbx8888>(); }

private:
    template <class S>
    void run() {
        detail::by_key(*this, [&](auto keyed) {
            blend_block<S, T, decltype(keyed)::value>(*target, rect->left, rect->top, *source, *source_rect, alpha);
        });
    }
};

}  // namespace

template <class T>
void BOpAlphaK::enter() {
    BOpAlphaKImplementation<T> impl(*this);
    source->apply(impl);
}

template class detail::ColourEntries<BOpAlphaK, BOp>;

}  // namespace orvex::g
