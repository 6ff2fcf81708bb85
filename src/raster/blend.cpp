#include "colour_entries.h"
#include "copy_routines.h"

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

template <class S, class T, bool Keyed>
void blend_block(Image& target, int x, int y, Image& source, const math::Rect2& src, std::uint32_t w) {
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
