// Pixel kinds, their bit layouts, per-pixel conversions between the colour
// kinds, and the pixel format object with its optional colour table.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace orvex::g {

// Pixel kinds.
enum : int {
    kind_none = 0,
    kind_rgb888 = 1,
    kind_rgbx8888 = 2,
    kind_rgba8888 = 3,
    kind_rgb565 = 4,
    kind_rgbx5551 = 5,
    kind_rgba5551 = 6,
    kind_rgbx4444 = 7,
    kind_rgba4444 = 8,
    kind_index8 = 9,
    kind_opaque16 = 10,
    kind_opaque32 = 11,
    kind_opaque2x8 = 12,
};

inline constexpr std::array<int, 13> bytes_per_pixel = {4, 3, 4, 4, 2, 2, 2, 2, 2, 1, 2, 4, 2};

// Bytes of one pixel of a kind; 0 for kinds outside the table.
constexpr int pel_size(int kind) {
    return kind >= 0 && kind < static_cast<int>(bytes_per_pixel.size()) ? bytes_per_pixel[kind] : 0;
}

// Layout of one colour format: channel widths and shifts inside the pixel
// value, the X bits that carry no colour, and the bits a colour key compares.
template <int Kind, int Size, int RBits, int RShift, int GBits, int GShift, int BBits, int BShift,
          int ABits, int AShift, std::uint32_t XMask, std::uint32_t KeyMask>
struct PelLayout {
    static constexpr int kind = Kind;
    static constexpr int size = Size;
    static constexpr int r_bits = RBits, r_shift = RShift;
    static constexpr int g_bits = GBits, g_shift = GShift;
    static constexpr int b_bits = BBits, b_shift = BShift;
    static constexpr int a_bits = ABits, a_shift = AShift;
    static constexpr std::uint32_t x_mask = XMask;
    static constexpr std::uint32_t key_mask = KeyMask;

    std::uint8_t bytes[Size];
};

struct Rgb888 : PelLayout<1, 3, 8, 16, 8, 8, 8, 0, 0, 0, 0u, 0x00FFFFFFu> {};
struct Rgbx8888 : PelLayout<2, 4, 8, 16, 8, 8, 8, 0, 0, 0, 0xFF000000u, 0x00FFFFFFu> {};
struct Rgba8888 : PelLayout<3, 4, 8, 16, 8, 8, 8, 0, 8, 24, 0u, 0xFFFFFFFFu> {};
struct Rgb565 : PelLayout<4, 2, 5, 11, 6, 5, 5, 0, 0, 0, 0u, 0xFFFFu> {};
struct Rgbx5551 : PelLayout<5, 2, 5, 10, 5, 5, 5, 0, 0, 0, 0x8000u, 0x7FFFu> {};
struct Rgba5551 : PelLayout<6, 2, 5, 10, 5, 5, 5, 0, 1, 15, 0u, 0xFFFFu> {};
struct Rgbx4444 : PelLayout<7, 2, 4, 8, 4, 4, 4, 0, 0, 0, 0xF000u, 0x0FFFu> {};
struct Rgba4444 : PelLayout<8, 2, 4, 8, 4, 4, 4, 0, 4, 12, 0u, 0xFFFFu> {};

// Reads the pixel at p as a value (memory order, least significant first).
template <class F>
inline std::uint32_t load_pel(const std::uint8_t* p) {
    std::uint32_t v = 0;
    if constexpr (F::size == 3) {
        v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
    } else if constexpr (F::size == 4) {
        std::memcpy(&v, p, 4);
    } else {
        std::uint16_t w;
        std::memcpy(&w, p, 2);
        v = w;
    }
    return v;
}

template <class F>
inline void store_pel(std::uint8_t* p, std::uint32_t v) {
    if constexpr (F::size == 3) {
        p[0] = std::uint8_t(v);
        p[1] = std::uint8_t(v >> 8);
        p[2] = std::uint8_t(v >> 16);
    } else if constexpr (F::size == 4) {
        std::memcpy(p, &v, 4);
    } else {
        const std::uint16_t w = std::uint16_t(v);
        std::memcpy(p, &w, 2);
    }
}

namespace detail {

template <int N, int M>
constexpr std::array<std::uint8_t, (1 << N)> make_width_table() {
    std::array<std::uint8_t, (1 << N)> t{};
    constexpr std::uint32_t from = (1u << N) - 1, to = (1u << M) - 1;
    for (std::uint32_t v = 0; v <= from; ++v)
        t[v] = std::uint8_t((2 * v * to + from) / (2 * from));
    return t;
}

template <int N, int M>
inline constexpr auto width_table = make_width_table<N, M>();

}  // namespace detail

// A channel of N bits brought to M bits: the integer nearest to
// v * (2^M - 1) / (2^N - 1).
template <int N, int M>
constexpr std::uint32_t change_width(std::uint32_t v) {
    if constexpr (N == M)
        return v;
    else
        return detail::width_table<N, M>[v];
}

// Converts the source pixel at s in place into the target pixel at t; the
// target's X bits keep their value, the source's X bits are never read.
template <class S, class T>
inline void convert_into(const std::uint8_t* s, std::uint8_t* t) {
    const std::uint32_t v = load_pel<S>(s);
    std::uint32_t out = T::x_mask ? (load_pel<T>(t) & T::x_mask) : 0u;
    const std::uint32_t r = (v >> S::r_shift) & ((1u << S::r_bits) - 1);
    const std::uint32_t g = (v >> S::g_shift) & ((1u << S::g_bits) - 1);
    const std::uint32_t b = (v >> S::b_shift) & ((1u << S::b_bits) - 1);
    out |= change_width<S::r_bits, T::r_bits>(r) << T::r_shift;
    out |= change_width<S::g_bits, T::g_bits>(g) << T::g_shift;
    out |= change_width<S::b_bits, T::b_bits>(b) << T::b_shift;
    if constexpr (T::a_bits != 0) {
        std::uint32_t a;
        if constexpr (S::a_bits != 0)
            a = change_width<S::a_bits, T::a_bits>((v >> S::a_shift) & ((1u << S::a_bits) - 1));
        else
            a = (1u << T::a_bits) - 1;
        out |= a << T::a_shift;
    }
    store_pel<T>(t, out);
}

// Calls fn(std::type_identity<F>{}) for the format struct of a colour kind 1
// to 8 and returns true; false for any other kind.
template <class Fn>
inline bool with_colour_format(int kind, Fn&& fn) {
    switch (kind) {
    case kind_rgb888: fn(std::type_identity<Rgb888>{}); return true;
    case kind_rgbx8888: fn(std::type_identity<Rgbx8888>{}); return true;
    case kind_rgba8888: fn(std::type_identity<Rgba8888>{}); return true;
    case kind_rgb565: fn(std::type_identity<Rgb565>{}); return true;
    case kind_rgbx5551: fn(std::type_identity<Rgbx5551>{}); return true;
    case kind_rgba5551: fn(std::type_identity<Rgba5551>{}); return true;
    case kind_rgbx4444: fn(std::type_identity<Rgbx4444>{}); return true;
    case kind_rgba4444: fn(std::type_identity<Rgba4444>{}); return true;
    default: return false;
    }
}

// One pixel of format S read from memory, as a value of the target kind.
// Equal kinds return the value unchanged except that Rgbx8888 loses its X
// byte; other pairs convert onto a zero pixel. Targets outside 1 to 8 give 0.
template <class S>
std::uint32_t convert_pixel(const std::uint8_t* src, int target_kind) {
    std::uint32_t result = 0;
    with_colour_format(target_kind, [&](auto tag) {
        using T = typename decltype(tag)::type;
        if constexpr (std::is_same_v<S, T>) {
            result = load_pel<S>(src);
            if constexpr (S::kind == kind_rgbx8888)
                result &= 0x00FFFFFFu;
        } else {
            std::uint8_t buf[4] = {0, 0, 0, 0};
            convert_into<S, T>(src, buf);
            result = load_pel<T>(buf);
        }
    });
    return result;
}

// The same, choosing the source format by its kind; 0 for sources outside 1 to 8.
std::uint32_t convert_pixel(const std::uint8_t* src, int source_kind, int target_kind);

// A colour table: entries packed in the entry kind's layout, with a cache of
// the entries converted to one other kind.
class Palette {
public:
    Palette() = default;
    Palette(int entry_kind, unsigned count, const std::uint8_t* entries);
    Palette(const Palette& other);
    Palette& operator=(const Palette& other);
    ~Palette() = default;

    int entry_kind() const { return entry_kind_; }
    unsigned count() const { return count_; }
    const std::uint8_t* entries() const { return entries_.empty() ? nullptr : entries_.data(); }
    int cache_kind() const { return cache_kind_; }

    // Entry as bytes R, G, B (and A for Rgba8888 entries); Rgbx8888 leaves
    // the fourth byte alone; other entry kinds and indices past the end give
    // four zero bytes.
    void rgb(std::uint8_t out[4], int index) const;

    // The whole palette converted to a kind, pel_size(kind) bytes per entry.
    // Cached until another kind is asked for or the palette is copied over.
    const std::uint8_t* entries_as(int kind);

    // Index of the entry nearest to an Rgba8888 colour (alpha ignored).
    int nearest_index(const std::uint32_t* colour) const;

    // Entry at an index as a value of the target kind; 0 past the end.
    std::uint32_t entry_as(unsigned index, int target_kind) const;

private:
    int entry_kind_ = 0;
    unsigned count_ = 0;
    std::vector<std::uint8_t> entries_;
    std::vector<std::uint8_t> cache_;
    int cache_kind_ = 0;
};

// A pixel kind with an optional colour table, owned or referred to.
class PelFmt {
public:
    PelFmt() = default;
    explicit PelFmt(int kind) : kind_(kind) {}
    // Refers to a palette owned elsewhere.
    PelFmt(int kind, Palette* palette) : kind_(kind), palette_(palette) {}
    // Copies deep, like assignment.
    PelFmt(const PelFmt& other);
    PelFmt& operator=(const PelFmt& other);
    virtual ~PelFmt();

    int kind() const { return kind_; }
    Palette* palette() const { return palette_; }
    bool owns_palette() const { return owns_palette_ != 0; }

    // A pixel of this format (an index when paletted) as a value of the target kind.
    std::uint32_t convert(std::uint32_t value, int target_kind) const;
    // An Rgba8888 colour as a pixel of this format (the nearest index when paletted).
    std::uint32_t encode(const std::uint32_t* colour) const;

private:
    void drop_palette();

    int kind_ = kind_none;
    Palette* palette_ = nullptr;
    int owns_palette_ = 0;
};

}  // namespace orvex::g
