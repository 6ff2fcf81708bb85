/*
 * Holds a colour as four int channels and converts it to and from packed 32-bit values.
 * Constructors store int arguments as given, so a channel can lie outside 0..255 until ToInt
 * clamps it.
 */
#pragma once

#include <cstdint>

namespace Sexy {

// An 8-bit-per-channel colour; channels are kept as ints (0..255).
struct Color {
    // The defaults make opaque black.
    int mRed = 0;
    int mGreen = 0;
    int mBlue = 0;
    int mAlpha = 255;

    constexpr Color() = default;
    constexpr Color(int r, int g, int b) : mRed(r), mGreen(g), mBlue(b), mAlpha(255) {}
    constexpr Color(int r, int g, int b, int a) : mRed(r), mGreen(g), mBlue(b), mAlpha(a) {}
    // From a packed 0xAARRGGBB value.
    constexpr explicit Color(uint32_t argb)
        : mRed(int((argb >> 16) & 0xFF)), mGreen(int((argb >> 8) & 0xFF)), mBlue(int(argb & 0xFF)),
          mAlpha(int(argb >> 24)) {}
    // From 0x00RRGGBB and a separate alpha.
    constexpr Color(uint32_t rgb, int a)
        : mRed(int((rgb >> 16) & 0xFF)), mGreen(int((rgb >> 8) & 0xFF)), mBlue(int(rgb & 0xFF)), mAlpha(a) {}

    constexpr int GetRed() const { return mRed; }
    constexpr int GetGreen() const { return mGreen; }
    constexpr int GetBlue() const { return mBlue; }
    constexpr int GetAlpha() const { return mAlpha; }

    // Packed 0xAARRGGBB; each channel is clamped to 0..255 first.
    constexpr uint32_t ToInt() const {
        // Clamping stops an oversized channel from spilling into its neighbour: a green of 300 is
        // packed as 255 and leaves red alone.
        return (uint32_t(clamp(mAlpha)) << 24) | (uint32_t(clamp(mRed)) << 16) |
               (uint32_t(clamp(mGreen)) << 8) | uint32_t(clamp(mBlue));
    }

    // Compares the stored ints, so reds of 300 and 255 differ although both pack to the same
    // value.
    constexpr bool operator==(const Color& o) const {
        return mRed == o.mRed && mGreen == o.mGreen && mBlue == o.mBlue && mAlpha == o.mAlpha;
    }
    constexpr bool operator!=(const Color& o) const { return !(*this == o); }

    // Defined after the class, because Color is still incomplete here and can't be constructed.
    static const Color White;
    static const Color Black;

private:
    static constexpr int clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
};

inline constexpr Color Color::White{255, 255, 255, 255};
inline constexpr Color Color::Black{0, 0, 0, 255};

} // namespace Sexy
