#include "block.h"
#include "m/g/raster/image.h"
#include "m/g/raster/op.h"

#include <cstring>
#include <type_traits>

namespace orvex::g {

namespace {

// Pairs that move the source pixel's bytes unchanged.
template <class S, class T>
inline constexpr bool whole_pixel =
    std::is_same_v<S, T> || (std::is_same_v<S, Rgba8888> && std::is_same_v<T, Rgbx8888>);

template <class S, class T, bool Keyed>
void copy_block(Image& target, int x, int y, Image& source, math::Rect2 src) {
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
    const std::uint32_t key = source.key() & S::key_mask;
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* sp = sl.bits + std::ptrdiff_t(row) * sl.pitch;
        std::uint8_t* tp = tl.bits + std::ptrdiff_t(row) * tl.pitch;
        for (int col = 0; col < w; ++col, sp += S::size, tp += T::size) {
            if constexpr (Keyed) {
                if ((load_pel<S>(sp) & S::key_mask) == key)
                    continue;
            }
            if constexpr (whole_pixel<S, T>)
                std::memcpy(tp, sp, S::size);
            else
                convert_into<S, T>(sp, tp);
        }
    }
}

template <class S, class T>
void copy_rect(Image& target, int x, int y, Image& source, const math::Rect2& src) {
    copy_block<S, T, false>(target, x, y, source, src);
}

template <class S, class T>
void copy_rect_keyed(Image& target, int x, int y, Image& source, const math::Rect2& src) {
    copy_block<S, T, true>(target, x, y, source, src);
}

template <int IndexSize>
inline std::uint32_t load_index(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, IndexSize);
    return v;
}

template <class T, int IndexSize, bool Keyed>
void copy_paletted_block(Image& target, int x, int y, Image& source, math::Rect2 src) {
    Palette& palette = *source.format().palette();
    const std::uint8_t* entries = palette.entries_as(T::kind);
    const std::uint32_t count = palette.count();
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
    const std::uint32_t key = source.key();
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* sp = sl.bits + std::ptrdiff_t(row) * sl.pitch;
        std::uint8_t* tp = tl.bits + std::ptrdiff_t(row) * tl.pitch;
        for (int col = 0; col < w; ++col, sp += IndexSize, tp += T::size) {
            const std::uint32_t index = load_index<IndexSize>(sp);
            if constexpr (Keyed) {
                if (index == key)
                    continue;
            }
            // An index past the palette's end leaves the target pixel alone.
            if (index >= count)
                continue;
            std::memcpy(tp, entries + std::size_t(index) * T::size, T::size);
        }
    }
}

template <class T, bool Keyed>
void copy_paletted(Image& target, int x, int y, Image& source, const math::Rect2& src) {
    switch (pel_size(source.kind())) {
    case 1: copy_paletted_block<T, 1, Keyed>(target, x, y, source, src); break;
    case 2: copy_paletted_block<T, 2, Keyed>(target, x, y, source, src); break;
    case 3: copy_paletted_block<T, 3, Keyed>(target, x, y, source, src); break;
    case 4: copy_paletted_block<T, 4, Keyed>(target, x, y, source, src); break;
    default: break;
    }
}

template <class T>
void copy_paletted_rect(Image& target, int x, int y, Image& source, const math::Rect2& src) {
    copy_paletted<T, false>(target, x, y, source, src);
}

template <class T>
void copy_paletted_rect_keyed(Image& target, int x, int y, Image& source, const math::Rect2& src) {
    copy_paletted<T, true>(target, x, y, source, src);
}

template <bool Keyed>
void copy_index_block(Image& target, int x, int y, Image& source, math::Rect2 src) {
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
    const std::uint8_t key = std::uint8_t(source.key());
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* sp = sl.bits + std::ptrdiff_t(row) * sl.pitch;
        std::uint8_t* tp = tl.bits + std::ptrdiff_t(row) * tl.pitch;
        for (int col = 0; col < w; ++col) {
            if constexpr (Keyed) {
                if (sp[col] == key)
                    continue;
            }
            tp[col] = sp[col];
        }
    }
}

void copy_index_rect(Image& target, int x, int y, Image& source, const math::Rect2& src) {
    copy_index_block<false>(target, x, y, source, src);
}

void copy_index_rect_keyed(Image& target, int x, int y, Image& source, const math::Rect2& src) {
    copy_index_block<true>(target, x, y, source, src);
}

// The copy into one target format T, entered by the source's kind.
template <class T>
class OpAssignStdImplementation : public OpAssignStd {
public:
    explicit OpAssignStdImplementation(const OpAssignStd& op) : OpAssignStd(op) {}

    void on_paletted() override {
        if (source->has_key())
            copy_paletted_rect_keyed<T>(*target, rect->left, rect->top, *source, *source_rect);
        else
            copy_paletted_rect<T>(*target, rect->left, rect->top, *source, *source_rect);
    }
    void on_kind12(const void*) override { not_implemented(); }
    void on_index8(const void*) override { not_implemented(); }
    void on_kind10(const void*) override { not_implemented(); }
    void on_kind11(const void*) override { not_implemented(); }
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
        if (source->has_key())
            copy_rect_keyed<S, T>(*target, rect->left, rect->top, *source, *source_rect);
        else
            copy_rect<S, T>(*target, rect->left, rect->top, *source, *source_rect);
    }
};

template <class T>
void assign_stage2(OpAssignStd& op) {
    OpAssignStdImplementation<T> impl(op);
    op.source->apply(impl);
}

}  // namespace

void OpAssignStd::on_paletted() {
    if (source->kind() != kind_index8)
        return;
    if (source->has_key())
        copy_index_rect_keyed(*target, rect->left, rect->top, *source, *source_rect);
    else
        copy_index_rect(*target, rect->left, rect->top, *source, *source_rect);
}

void OpAssignStd::on_index8(const void*) { on_paletted(); }
void OpAssignStd::on_rgbx4444(const Rgbx4444*) { assign_stage2<Rgbx4444>(*this); }
void OpAssignStd::on_rgba4444(const Rgba4444*) { assign_stage2<Rgba4444>(*this); }
void OpAssignStd::on_rgbx5551(const Rgbx5551*) { assign_stage2<Rgbx5551>(*this); }
void OpAssignStd::on_rgba5551(const Rgba5551*) { assign_stage2<Rgba5551>(*this); }
void OpAssignStd::on_rgb565(const Rgb565*) { assign_stage2<Rgb565>(*this); }
void OpAssignStd::on_rgb888(const Rgb888*) { assign_stage2<Rgb888>(*this); }
void OpAssignStd::on_rgba8888(const Rgba8888*) { assign_stage2<Rgba8888>(*this); }
void OpAssignStd::on_rgbx8888(const Rgbx8888*) { assign_stage2<Rgbx8888>(*this); }

}  // namespace orvex::g
