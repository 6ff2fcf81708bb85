/*
 * Fills a rectangle of an image with one colour value, given in the target's own pixel format. The
 * colour slots lead to UOpFillStd::enter, which applies a second operation to the same target; its
 * slots choose only the pixel width in bytes, and fill_rect writes the rows.
 */
#include "block.h"
#include "colour_entries.h"
#include "m/g/raster/image.h"
#include "m/g/raster/op.h"

#include <cstring>

namespace orvex::g {

namespace {

template <int Size>
void fill_rect(Image& target, math::Rect2 r, std::uint32_t colour) {
    // r is the function's own copy, so fitting it leaves the caller's rectangle as it was.
    if (!detail::fit_rect(target, r))
        return;
    Image::Lock lk(target, lock_read_write);
    target.lock(lk, &r, lock_read_write);
    if (!lk.bits)
        return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // On a little-endian machine the three-byte colour 0x112233 is stored as 33 22 11: low
    // supplies the first two bytes and third the last.
    const std::uint16_t low = std::uint16_t(colour);
    const std::uint8_t third = std::uint8_t(colour >> 16);
    for (int y = 0; y < h; ++y) {
        // Rows are reached by the pitch, which need not equal the width in bytes.
        std::uint8_t* p = lk.bits + std::ptrdiff_t(y) * lk.pitch;
        for (int x = 0; x < w; ++x, p += Size) {
            if constexpr (Size == 4) {
                std::memcpy(p, &colour, 4);
            } else if constexpr (Size == 3) {
                std::memcpy(p, &low, 2);
                p[2] = third;
            } else {
                std::memcpy(p, &low, 2);
            }
        }
    }
}

// The fill for one target format; every kind slot writes pixels of that
// kind's width.
template <class F>
class UOpFillStdImplementation : public UOpFillStd {
public:
    explicit UOpFillStdImplementation(const UOpFillStd& op) : UOpFillStd(op) {}

    void on_rgbx4444(const Rgbx4444*) override { run<2>(); }
    void on_rgba4444(const Rgba4444*) override { run<2>(); }
    void on_rgbx5551(const Rgbx5551*) override { run<2>(); }
    void on_rgba5551(const Rgba5551*) override { run<2>(); }
    void on_rgb565(const Rgb565*) override { run<2>(); }
    void on_rgb888(const Rgb888*) override { run<3>(); }
    void on_rgba8888(const Rgba8888*) override { run<4>(); }
    void on_rgbx8888(const Rgbx8888*) override { run<4>(); }

private:
    template <int Size>
    void run() {
        fill_rect<Size>(*target, *rect, colour);
    }
};

}  // namespace

template <class F>
void UOpFillStd::enter() {
    // The rectangle was already clipped by the first apply, so clipping it again in the second
    // changes nothing.
    UOpFillStdImplementation<F> impl(*this);
    target->apply(impl);
}

// This has to follow the definition of enter, which the instantiated slots call for each colour
// format.
template class detail::ColourEntries<UOpFillStd, UOp>;

}  // namespace orvex::g
