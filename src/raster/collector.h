// Colour collectors of the scaled copy: sums of channel values in 16.16
// fixed point at the format's own channel widths, with an optional colour
// key whose pixels are void and give no colour.
#pragma once

#include "m/g/raster/pel_fmt.h"

#include <cstdint>

namespace orvex::g {

// Each add_ call contributes one sample, its channel values times 65536 added to sums_, and raises
// count_ by one; take_average divides by that count and clears both, so one object can serve many
// averages in turn. With Void set, samples that are wholly key-coloured are not counted.
template <class F, bool Void>
class ColourCollector {
public:
    static constexpr bool has_alpha = F::a_bits != 0;

    // The key is compared only under key_mask, while the untouched value is kept in key_pixel_ as
    // the answer for an empty average.
    explicit ColourCollector(std::uint32_t key = 0) : key_(key & F::key_mask), key_pixel_(key) {}
    virtual ~ColourCollector() = default;

    void add_pixel(std::uint32_t p) {
        if constexpr (Void) {
            if (is_void(p))
                return;
        }
        add(p, one);
        ++count_;
    }

    // f is the weight of p1, from 0 to 65536. Channel values 10 and 20 with f = 16384 add 10 *
    // 49152 + 20 * 16384 = 819200, which is 12.5. If one pixel is void, the other takes the full
    // weight, so the key colour never bleeds in.
    void add_lerp(std::uint32_t p0, std::uint32_t p1, std::int64_t f) {
        if constexpr (Void) {
            const bool v0 = is_void(p0), v1 = is_void(p1);
            if (v0 && v1)
                return;
            if (v0)
                f = one;
            else if (v1)
                f = 0;
        }
        for (int c = 0; c < channels; ++c)
            sums_[c] += channel(p0, c) * (one - f) + channel(p1, c) * f;
        ++count_;
    }

    void add_bilinear(std::uint32_t p00, std::uint32_t p10, std::uint32_t p01, std::uint32_t p11, std::int64_t fx,
                      std::int64_t fy) {
        std::int64_t fu = fx, fl = fx;
        if constexpr (Void) {
            const bool v00 = is_void(p00), v10 = is_void(p10), v01 = is_void(p01), v11 = is_void(p11);
            // A void upper row hands all weight to the lower row; fu then no longer matters, as
            // the upper sum is multiplied by 0.
            if (v00 && v10)
                fy = one;
            else
                fu = v00 ? one : (v10 ? 0 : fx);
            if (v01 && v11) {
                // The lower row is void and holds the full weight, so there is no colour to add.
                if (fy == one)
                    return;
                fy = 0;
            } else {
                fl = v01 ? one : (v11 ? 0 : fx);
            }
        }
        for (int c = 0; c < channels; ++c) {
            const std::int64_t upper = channel(p00, c) * (one - fu) + channel(p10, c) * fu;
            const std::int64_t lower = channel(p01, c) * (one - fl) + channel(p11, c) * fl;
            // Both rows are already in 16.16, so weighting them again doubles the fraction bits;
            // the shift brings the sum back to 16.16.
            sums_[c] += (upper * (one - fy) + lower * fy) >> 16;
        }
        ++count_;
    }

    // The fraction is dropped, not rounded: samples 10 and 13 sum to 1507328, halve to 753664 and
    // shift down to 11.
    std::uint32_t take_average() {
        std::uint32_t out = 0;
        if (count_ == 0) {
            // Returning the key pixel keeps an all-void area void in the result.
            out = Void ? key_pixel_ : 0u;
        } else {
            for (int c = 0; c < channels; ++c)
                out |= std::uint32_t((sums_[c] / std::int64_t(count_)) >> 16) << shift(c);
        }
        for (auto& s : sums_)
            s = 0;
        count_ = 0;
        return out;
    }

private:
    static constexpr std::int64_t one = 65536;
    static constexpr int channels = has_alpha ? 4 : 3;

    static constexpr int shift(int c) {
        return c == 0 ? F::r_shift : c == 1 ? F::g_shift : c == 2 ? F::b_shift : F::a_shift;
    }
    static constexpr int bits(int c) {
        return c == 0 ? F::r_bits : c == 1 ? F::g_bits : c == 2 ? F::b_bits : F::a_bits;
    }
    static std::int64_t channel(std::uint32_t p, int c) { return (p >> shift(c)) & ((1u << bits(c)) - 1); }

    bool is_void(std::uint32_t p) const { return (p & F::key_mask) == key_; }

    void add(std::uint32_t p, std::int64_t weight) {
        for (int c = 0; c < channels; ++c)
            sums_[c] += channel(p, c) * weight;
    }

    std::int64_t sums_[channels] = {};
    std::uint32_t count_ = 0;
    std::uint32_t key_;
    std::uint32_t key_pixel_;
};

// The RGB and RGBA names are the same type; whether alpha is averaged depends on F::a_bits alone.
template <class F>
using RGBCollector = ColourCollector<F, false>;
template <class F>
using RGBACollector = ColourCollector<F, false>;
template <class F>
using RGBCollectorVoid = ColourCollector<F, true>;
template <class F>
using RGBACollectorVoid = ColourCollector<F, true>;

}  // namespace orvex::g
