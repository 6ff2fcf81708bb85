/*
 * Draws one image over another, mixing by source alpha where the source format has it. As in the
 * copy, the target's kind picks T in the first stage and the source's kind picks S in the second.
 * Sources without alpha go through the plain or keyed copy, and the others run draw_pixel on each
 * pixel that the key does not exclude.
 */
#include "copy_routines.h"

namespace orvex::g {

namespace {

// Source alpha as an 8-bit value.
template <class S>
inline std::uint32_t alpha8(std::uint32_t v) {
    return change_width<S::a_bits, 8>((v >> S::a_shift) & ((1u << S::a_bits) - 1));
}

// Mixes one source pixel with alpha into a target pixel in place.
template <class S, class T>
inline void draw_pixel(std::uint8_t* tp, const std::uint8_t* sp) {
    const std::uint32_t s = load_pel<S>(sp);
    const std::uint32_t a = alpha8<S>(s);
    // Mixing at 0 would give the target's own value back, so the load and store are spared.
    if (a == 0)
        return;
    // Full alpha must not go through the mix, which falls short of the source: 255 over 0 would
    // give (255 * 255) >> 8 = 254.
    if (a == 255) {
        detail::copy_pixel<S, T>(tp, sp);
        return;
    }
    // With a = 128, a source value of 200 over 100 in 8-bit channels gives 50 + 100 = 150.
    detail::mix_colour<S, T>(tp, s, a);
}

// The draw into one target format T, entered by the source's kind.
template <class T>
class OpDrawStdImplementation : public OpDrawStd {
public:
    explicit OpDrawStdImplementation(const OpDrawStd& op) : OpDrawStd(op) {}

    void on_paletted() override { detail::copy_paletted_entry<T>(*this); }
    void on_kind12(const void*) override { not_implemented(); }
    void on_index8(const void*) override { not_implemented(); }
    void on_kind10(const void*) override { not_implemented(); }
    void on_kind11(const void*) override { not_implemented(); }
    // Formats with X bits or no spare bits have no alpha to mix, so their pixels replace the
    // target's.
    void on_rgbx4444(const Rgbx4444*) override { detail::copy_pair_entry<Rgbx4444, T>(*this); }
    void on_rgba4444(const Rgba4444*) override { draw<Rgba4444>(); }
    void on_rgbx5551(const Rgbx5551*) override { detail::copy_pair_entry<Rgbx5551, T>(*this); }
    void on_rgba5551(const Rgba5551*) override { draw<Rgba5551>(); }
    void on_rgb565(const Rgb565*) override { detail::copy_pair_entry<Rgb565, T>(*this); }
    void on_rgb888(const Rgb888*) override { detail::copy_pair_entry<Rgb888, T>(*this); }
    void on_rgba8888(const Rgba8888*) override { draw<Rgba8888>(); }
    void on_rgbx8888(const Rgbx8888*) override { detail::copy_pair_entry<Rgbx8888, T>(*this); }

private:
    // The key is tested before the alpha, so a key-coloured pixel is skipped even when it is
    // opaque.
    template <class S>
    void draw() {
        detail::by_key(*this, [&](auto keyed) {
            detail::pair_block<S, T, decltype(keyed)::value>(*target, rect->left, rect->top, *source, *source_rect,
                                                             draw_pixel<S, T>);
        });
    }
};

template <class T>
void draw_stage2(OpDrawStd& op) {
    OpDrawStdImplementation<T> impl(op);
    op.source->apply(impl);
}

}  // namespace

// Index values cannot be mixed, so only an index8 source is drawn here, as a copy that honours its
// key.
void OpDrawStd::on_paletted() { detail::copy_into_index_target(*this); }
void OpDrawStd::on_index8(const void*) { detail::copy_into_index_target(*this); }
void OpDrawStd::on_rgbx4444(const Rgbx4444*) { draw_stage2<Rgbx4444>(*this); }
void OpDrawStd::on_rgba4444(const Rgba4444*) { draw_stage2<Rgba4444>(*this); }
void OpDrawStd::on_rgbx5551(const Rgbx5551*) { draw_stage2<Rgbx5551>(*this); }
void OpDrawStd::on_rgba5551(const Rgba5551*) { draw_stage2<Rgba5551>(*this); }
void OpDrawStd::on_rgb565(const Rgb565*) { draw_stage2<Rgb565>(*this); }
void OpDrawStd::on_rgb888(const Rgb888*) { draw_stage2<Rgb888>(*this); }
void OpDrawStd::on_rgba8888(const Rgba8888*) { draw_stage2<Rgba8888>(*this); }
void OpDrawStd::on_rgbx8888(const Rgbx8888*) { draw_stage2<Rgbx8888>(*this); }

}  // namespace orvex::g
