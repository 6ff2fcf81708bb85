// Definitions of detail::ColourEntries; a source file includes this, defines
// its Self::enter<F>() and instantiates ColourEntries<Self, Base> explicitly.
#pragma once

#include "m/g/raster/op.h"

namespace orvex::g::detail {

// Paletted, index and opaque kinds throw here, so an operation that keeps these defaults accepts
// only the eight colour formats below.
template <class S, class B> void ColourEntries<S, B>::on_paletted() { not_implemented(); }
template <class S, class B> void ColourEntries<S, B>::on_kind12(const void*) { not_implemented(); }
template <class S, class B> void ColourEntries<S, B>::on_index8(const void*) { not_implemented(); }
template <class S, class B> void ColourEntries<S, B>::on_kind10(const void*) { not_implemented(); }
template <class S, class B> void ColourEntries<S, B>::on_kind11(const void*) { not_implemented(); }

// The pointer is never read, and Image::apply passes null; its type alone says which format was
// met. The cast is valid only if this object really is an S, so S must derive from
// ColourEntries<S, B>. It turns a virtual call, which cannot be a template, into a call of enter
// with the format as a compile-time argument. The seven slots below work the same way.
template <class S, class B> void ColourEntries<S, B>::on_rgbx4444(const Rgbx4444*) {
    static_cast<S&>(*this).template enter<Rgbx4444>();
}
template <class S, class B> void ColourEntries<S, B>::on_rgba4444(const Rgba4444*) {
    static_cast<S&>(*this).template enter<Rgba4444>();
}
template <class S, class B> void ColourEntries<S, B>::on_rgbx5551(const Rgbx5551*) {
    static_cast<S&>(*this).template enter<Rgbx5551>();
}
template <class S, class B> void ColourEntries<S, B>::on_rgba5551(const Rgba5551*) {
    static_cast<S&>(*this).template enter<Rgba5551>();
}
template <class S, class B> void ColourEntries<S, B>::on_rgb565(const Rgb565*) {
    static_cast<S&>(*this).template enter<Rgb565>();
}
template <class S, class B> void ColourEntries<S, B>::on_rgb888(const Rgb888*) {
    static_cast<S&>(*this).template enter<Rgb888>();
}
template <class S, class B> void ColourEntries<S, B>::on_rgba8888(const Rgba8888*) {
    static_cast<S&>(*this).template enter<Rgba8888>();
}
template <class S, class B> void ColourEntries<S, B>::on_rgbx8888(const Rgbx8888*) {
    static_cast<S&>(*this).template enter<Rgbx8888>();
}

}  // namespace orvex::g::detail
